// The defend task as mission scripts create it, on the default rules: an American side 1 that a registry watches
// (fog ignored, the whole map guarded) against Arabian soldiers of side 2. When it acts, whom it calls up and in
// which order, where it sends the wounded, how it retrains and mans on the way, how it ends with its registry, its
// saved block, and a fight through the world's tick that is saved and loaded in the middle.
#include "ai/defend_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/task_persistence.h"
#include "ai/tests/task_fixture.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/headless_tick.h"
#include "tests/fixtures/temp_tree.h"
#include "world/bases.h"
#include "world/boarding.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/unit_stats.h"

namespace ai {
namespace {

using world::HumanClass;

constexpr int32_t DefendingSide = 1;
constexpr int32_t AttackingSide = 2;
constexpr int32_t DefendRegistryHandle = 256;  // the first task of every script below
constexpr int32_t DefendSlot = 1;              // the second: slot 1, whose first handle is 1 too
const std::string DefendHandlers =
    "on McDefendTakesUnit(task, unit) do DebugLog(['takes', unit]);\n"
    "on McDefendReturnsUnit(task, unit) do DebugLog(['returns', unit]);\n"
    "on McDone(task, why) do DebugLog(['done', task, why]);\n";

// Humans of some stamina and agility: a defence and a speed above 0, and so a strength.
constexpr fixtures::HumanAttributes FitDefender{.stamina = 10, .agility = 10};

// Map rows are shifted: row y begins at column (y + 1) / 2 + 1.
class DefendTest : public TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        Fresh();
    }
    // A new world: the rules, the map and the depot of side 1's base, which the buildings made later join.
    void Fresh() {
        McClearAll();
        world::ResetWorldState();
        sim::ResetSimulationState();
        LoadDefaultRules();
        MakeFlatMap(48, 40);
        fixtures::MakeBuilding({.side = DefendingSide, .nation = 1, .x = 28, .y = 24},
                               world::FindBuildingType(world::BuildingKind::Depot, 1));
    }

    static std::string U(const world::tmapobject& unit) { return std::to_string(unit.id); }
    static world::tclovek& Human(int32_t x, int32_t y, int32_t humanClass = HumanClass::Soldier) {
        return fixtures::MakeHuman({.side = DefendingSide, .nation = 1, .x = x, .y = y}, humanClass, FitDefender);
    }
    static world::tclovek& Enemy(int32_t x, int32_t y) {
        return fixtures::MakeHuman({.side = AttackingSide, .nation = 2, .x = x, .y = y}, HumanClass::Soldier,
                                   FitDefender);
    }
    // An American building of the kind; a bunker or turret with a machine gun.
    static world::tbuilding& Building(int32_t x, int32_t y, int32_t kind) {
        world::tbuilding& b = fixtures::MakeBuilding({.side = DefendingSide, .nation = 1, .x = x, .y = y},
                                                     world::FindBuildingType(kind, 1));
        if (kind == world::BuildingKind::Bunker || kind == world::BuildingKind::Turret) {
            b.turretWeapon = 2;
            world::RecomputeBuildingStats(b);
        }
        return b;
    }
    // Every base powered, as bunkers and turrets need to be ready.
    static void PowerAll() {
        for (const auto& pool : world::PoolList) pool->powerLevel = 100;
    }
    // A manned American machine-gun car.
    static world::tvehicle& Vehicle(int32_t x, int32_t y) {
        return fixtures::MakeVehicle({.side = DefendingSide, .nation = 1, .x = x, .y = y}, 2, 1, 1, 2);
    }
    static void PutInside(world::tbuilding& b, world::tclovek& h) {
        world::RemoveObjectFromMap(h, false);
        h.x = b.x;
        h.y = b.y;
        h.container = &b;
        b.occupants[++b.occupantCount] = &h;
        world::RecomputeHumanStats(h);
        world::RecomputeBuildingStats(b);
    }
    static void TakeOff(world::tmapobject& object) {
        world::RemoveObjectFromMap(object, false);
        object.placed = false;
    }
    // The letters of the unit's orders, with the place of each move and the target of each order aimed at one.
    static std::string Orders(const world::tmapobject& unit) {
        std::string text;
        for (const world::OrderNode* n = unit.orders; n != nullptr; n = n->next) {
            if (!text.empty()) text += ' ';
            text += static_cast<char>(n->letter);
            if (n->letter == 'M' || n->letter == 'a') text += std::to_string(n->x) + "," + std::to_string(n->y);
            if (n->letter == 'M' && n->x == 0 && n->y == 0) text += "#" + std::to_string(n->param2);
            if (n->letter == '!') text += std::to_string(n->param1);
            if (n->target.get() != nullptr) text += "@" + std::to_string(n->target.get()->id);
        }
        return text;
    }
    static std::string List(std::initializer_list<const world::tmapobject*> units) {
        std::string text;
        for (const world::tmapobject* u : units) text += (text.empty() ? "" : ", ") + U(*u);
        return "[" + text + "]";
    }
    // The registry of side 1 over the whole map, then the defend task of priority 5 with the units and options.
    void Start(const std::string& units, const std::string& options = "[]") {
        PowerAll();
        Run(DefendHandlers + "starting begin McRegistry(1, [[2, [30, 20, 100]], 7]); McDefend(5, 256, " + units + ", " +
            options + "); end;");
        TakeLog();
    }
    std::vector<std::string> Step() {
        ++world::CurrentTick;
        McTick();
        return TakeLog();
    }
    static McDefendState& State() { return *McDefendStateOf(DefendSlot); }
    static std::string Taken(const world::tmapobject& unit) { return "[\"takes\"," + U(unit) + "]"; }
    static std::string Returned(const world::tmapobject& unit) { return "[\"returns\"," + U(unit) + "]"; }
};

TEST_F(DefendTest, TheTaskActsOnlyInTheTicksOfItsRegistrysScansAndLetsAllGoWithoutEnemies) {
    const std::vector<world::tclovek*> soldiers = {&Human(10, 10), &Human(11, 10), &Human(12, 10)};
    world::tclovek& enemy = Enemy(30, 12);
    Start(List({soldiers[0], soldiers[1], soldiers[2]}), "[[1, 1000]]");
    EXPECT_EQ(McRegistryOf(DefendRegistryHandle)->defendCount, 1);
    std::vector<std::string> lines;
    for (int32_t t = 1; t <= 71; ++t) {
        if (t == 20) TakeOff(enemy);
        for (const std::string& line : Step()) lines.push_back(std::to_string(t) + " " + line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"1 " + Taken(*soldiers[0]), "1 " + Taken(*soldiers[1]),
                                               "1 " + Taken(*soldiers[2]), "36 " + Returned(*soldiers[0]),
                                               "36 " + Returned(*soldiers[1]), "36 " + Returned(*soldiers[2])}));
    for (const world::tclovek* s : soldiers) EXPECT_EQ(s->taskHandle, 0);
}

// A breastwork and a bunker between the base and the enemy, each manned by a soldier who reaches the enemy from
// there, and three ready cars of 600, 1000 and 800 lives.
TEST_F(DefendTest, CallingUpStopsOnceTheAdvantageIsReachedAndReadyVehiclesFollowByValue) {
    for (const int32_t advantage : {200, 100000000}) {
        SCOPED_TRACE(advantage);
        Fresh();
        world::tbuilding& breastwork = Building(20, 12, world::BuildingKind::Breastwork);
        world::tbuilding& bunker = Building(20, 16, world::BuildingKind::Bunker);
        world::tclovek& inBreastwork = Human(19, 12);
        PutInside(breastwork, inBreastwork);
        world::tclovek& inBunker = Human(19, 16);
        PutInside(bunker, inBunker);
        world::tclovek& enemy = Enemy(24, 14);
        std::vector<world::tvehicle*> cars = {&Vehicle(12, 6), &Vehicle(14, 12), &Vehicle(16, 18)};
        cars[0]->lives = 600;
        cars[2]->lives = 800;
        Start(List({cars[0], cars[1], cars[2], &breastwork, &bunker, &inBreastwork, &inBunker}),
              "[[1, " + std::to_string(advantage) + "]]");
        const std::vector<std::string> events = Step();
        McStrength positions;
        McAddObjectStrength(positions, bunker);
        McAddObjectStrength(positions, breastwork);
        McStrength found;
        McAddObjectStrength(found, enemy);
        const double ratio = McCompareStrength(positions, found);
        if (advantage == 200) {
            // The positions alone are more than twice the enemy: no car is called up.
            ASSERT_GT(100 * ratio, 200);
            EXPECT_EQ(events, (std::vector<std::string>{Taken(bunker), Taken(inBunker), Taken(inBreastwork)}));
            EXPECT_TRUE(State().enough);
            for (const world::tvehicle* car : cars) EXPECT_EQ(car->taskHandle, 0);
        } else {
            ASSERT_LT(100 * ratio, advantage);
            // Of equal cars the one with more lives is worth more: 1000, 800, 600.
            EXPECT_EQ(events, (std::vector<std::string>{Taken(bunker), Taken(inBunker), Taken(inBreastwork),
                                                        Taken(*cars[1]), Taken(*cars[2]), Taken(*cars[0])}));
            EXPECT_EQ(Orders(*cars[1]), "a24,14");
        }
        EXPECT_EQ(State().ownStrength.sum > 0, true);
        TakeLog();
    }
}

TEST_F(DefendTest, WoundedUnitsGoToTheirRetreatPlaceWhenOneIsSetAndAreNotCalledUp) {
    struct Case {
        const char* name;
        int32_t lives;        // of both
        const char* options;  // after the advantage
        std::string soldierOrders;
        std::string carOrders;
        bool calledUp;
    };
    const Case cases[] = {
        {"249 lives, a circle and an area", 249, ", [7, [5, 6, 2]], [8, 3]", "M5,6", "M0,0#3", false},
        {"249 lives, no places", 249, "", "", "", false},
        {"above the default limit", 280, ", [7, [5, 6, 2]], [8, 3]", "a30,12", "a30,12", true},
        {"below limits raised to 300", 280, ", [5, 300], [6, 300], [7, [5, 6, 2]], [8, 3]", "M5,6", "M0,0#3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        world::tclovek& soldier = Human(10, 10);
        world::tvehicle& car = Vehicle(14, 14);
        world::tclovek* driver = car.driver.get();
        soldier.lives = c.lives;
        car.lives = c.lives;
        Enemy(30, 12);
        world::AddOrder(soldier, false)->letter = 'H';
        Start(List({&soldier, &car}), "[[1, 100000000]" + std::string(c.options) + "]");
        const std::vector<std::string> events = Step();
        EXPECT_EQ(Orders(soldier), c.soldierOrders);
        EXPECT_EQ(Orders(car), c.carOrders);
        if (c.calledUp) {
            EXPECT_EQ(events, (std::vector<std::string>{Taken(car), Taken(soldier)}));
        } else {
            EXPECT_EQ(events, std::vector<std::string>{});
            EXPECT_EQ(soldier.taskHandle, 0);
            EXPECT_EQ(car.taskHandle, 0);
        }
        EXPECT_EQ(driver->taskHandle, 0);
    }
}

// A soldier called up at one scan and wounded before the next goes back, and retreats all the same.
TEST_F(DefendTest, AMemberWoundedSinceTheLastScanGoesBackAndRetreats) {
    world::tclovek& soldier = Human(10, 10);
    world::tclovek& other = Human(12, 10);
    Enemy(30, 12);
    Start(List({&soldier, &other}), "[[1, 100000000], [7, [5, 6, 2]]]");
    ASSERT_EQ(Step(), (std::vector<std::string>{Taken(soldier), Taken(other)}));
    soldier.lives = 249;
    for (int32_t t = 2; t < 36; ++t) Step();
    EXPECT_EQ(Step(), std::vector<std::string>{Returned(soldier)});
    EXPECT_EQ(soldier.taskHandle, 0);
    EXPECT_EQ(Orders(soldier), "M5,6");
    EXPECT_EQ(Orders(other), "a30,12");
}

// An engineer 20 hexes from the enemy, with a barracks or an armoury off the way.
TEST_F(DefendTest, AnEngineerSentToAttackRetrainsInABarracksOrArmouryNearTheWayOrAttacksAsItIs) {
    struct Case {
        const char* name;
        int32_t kind;  // BuildingKind::None: no building
        world::HexPos at;
        int32_t detour;
        bool lasSight;
        std::string orders;  // B: the building's number
    };
    const Case cases[] = {
        {"a barracks 24 hexes off the way", world::BuildingKind::Barracks, {20, 27}, 24, false, "e@B !1"},
        {"a barracks 25 hexes off the way", world::BuildingKind::Barracks, {21, 28}, 25, false, "a30,10"},
        {"a barracks once the laser sight is researched", world::BuildingKind::Barracks, {20, 27}, 24, true, "e@B !5"},
        {"an armoury once the laser sight is researched", world::BuildingKind::Armoury, {20, 27}, 24, true, "e@B !1"},
        {"no building", world::BuildingKind::None, {}, 0, false, "a30,10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        world::tclovek& engineer = Human(10, 10, HumanClass::Engineer);
        Enemy(30, 10);
        std::string orders = c.orders;
        if (c.kind != world::BuildingKind::None) {
            const world::tbuilding& b = Building(c.at.x, c.at.y, c.kind);
            ASSERT_EQ(world::HexDistance(10, 10, b.x, b.y) + world::HexDistance(b.x, b.y, 30, 10) -
                          world::HexDistance(10, 10, 30, 10),
                      c.detour);
            if (const size_t at = orders.find('B'); at != std::string::npos) orders.replace(at, 1, U(b));
        }
        world::SideTechState[12][DefendingSide].researched = c.lasSight ? 1 : 0;
        Start(List({&engineer}), "[[1, 1000]]");
        EXPECT_EQ(Step(), std::vector<std::string>{Taken(engineer)});
        EXPECT_EQ(Orders(engineer), orders);
    }
}

// An empty bunker in reach of the enemy, a soldier, a sniper and an engineer outside, an unmanned car, and a
// workshop in the base; with or without a mechanic.
TEST_F(DefendTest, EmptyBunkersAndVehiclesAreMannedByCategoryAndRetrainingOnTheWay) {
    for (const bool withMechanic : {false, true}) {
        SCOPED_TRACE(withMechanic ? "with a mechanic" : "without a mechanic");
        Fresh();
        world::tbuilding& bunker = Building(20, 14, world::BuildingKind::Bunker);
        world::tbuilding& workshop = Building(18, 20, world::BuildingKind::Workshop);
        world::tclovek& sniper = Human(18, 12, HumanClass::Sniper);
        world::tclovek& soldier = Human(10, 12, HumanClass::Soldier);
        world::tclovek& engineer = Human(12, 18, HumanClass::Engineer);
        world::tvehicle& car = Vehicle(14, 16);
        world::tclovek* driver = car.driver.get();
        ASSERT_NE(driver, nullptr);
        world::LeaveVehicle(*driver, 11, 16);
        TakeOff(*driver);
        world::tclovek& mechanic = Human(20, 24, HumanClass::Mechanic);
        Enemy(26, 14);
        std::vector<const world::tmapobject*> units = {&sniper, &soldier, &engineer, &car, &bunker};
        if (withMechanic) units.push_back(&mechanic);
        std::string list;
        for (const world::tmapobject* u : units) list += (list.empty() ? "" : ", ") + U(*u);
        Start("[" + list + "]", "[[1, 1000000]]");
        const std::vector<std::string> events = Step();
        // The bunker takes category 1 before 2, though the sniper stands nearer.
        EXPECT_EQ(Orders(soldier), "e@" + U(bunker));
        EXPECT_EQ(Orders(sniper), "a26,14");
        if (withMechanic) {
            // The car is manned by the mechanic as it is; the others are sent to attack, in categories 2 and 4.
            EXPECT_EQ(events,
                      (std::vector<std::string>{Taken(soldier), Taken(mechanic), Taken(sniper), Taken(engineer)}));
            EXPECT_EQ(Orders(mechanic), "E@" + U(car));
            EXPECT_EQ(Orders(engineer), "a26,14");
        } else {
            // Without a mechanic the engineer is retrained in the workshop on its way to the car.
            EXPECT_EQ(events, (std::vector<std::string>{Taken(soldier), Taken(engineer), Taken(sniper)}));
            EXPECT_EQ(Orders(engineer), "e@" + U(workshop) + " !3 u E@" + U(car));
        }
    }
}

// An engineer, an empty breastwork in reach of the enemy and a barracks near the way: the engineer becomes a
// soldier there, or the nation's sniper once the laser sight is researched, and goes on into the breastwork.
TEST_F(DefendTest, AnEmptyBreastworkIsMannedByAHumanRetrainedInABarracksOnTheWay) {
    for (const bool lasSight : {false, true}) {
        SCOPED_TRACE(lasSight ? "laser sight" : "no laser sight");
        Fresh();
        world::tbuilding& breastwork = Building(22, 14, world::BuildingKind::Breastwork);
        world::tbuilding& barracks = Building(16, 18, world::BuildingKind::Barracks);
        world::tclovek& engineer = Human(10, 12, HumanClass::Engineer);
        Enemy(28, 14);
        world::SideTechState[12][DefendingSide].researched = lasSight ? 1 : 0;
        Start(List({&engineer, &breastwork}), "[[1, 1000000]]");
        EXPECT_EQ(Step(), std::vector<std::string>{Taken(engineer)});
        EXPECT_EQ(Orders(engineer), "e@" + U(barracks) + (lasSight ? " !5" : " !1") + " u e@" + U(breastwork));
    }
}

// A slow soldier at the wheel of a cargo car (an unarmed vehicle) far from an empty bunker drives there.
TEST_F(DefendTest, AHumanInAVehicleOnTheDrivingRouteDrivesToTheHexFiveStepsInFrontOfItsTarget) {
    world::tbuilding& bunker = Building(30, 8, world::BuildingKind::Bunker);
    bunker.dir = 3;
    world::tvehicle& cargo = fixtures::MakeVehicle({.side = DefendingSide, .nation = 1, .x = 14, .y = 20}, 2, 1, 1, 12);
    world::tclovek& driver = *cargo.driver.get();
    driver.speed = 1;
    Enemy(36, 8);
    Start(List({&driver, &bunker}), "[[1, 1000000]]");
    const McDefendRoute route = McDefendRouteCost(driver, DefendingSide, McDefendRetrain::None, &bunker);
    EXPECT_EQ(route.kind, McDefendRouteKind::DriveAll);
    EXPECT_EQ(route.cost, world::HexDistance(14, 20, 30, 8) * 130 / cargo.speed + 50);
    EXPECT_EQ(Step(), std::vector<std::string>{Taken(driver)});
    EXPECT_EQ(Orders(cargo), "M30,13 U e@" + U(bunker));
}

// DefendHandlers that end the task, its registry, or the unit being taken, in the middle of a plan that calls up a
// bunker with its occupant, a car and humans who man things (run under the sanitizers: nothing freed is read).
TEST_F(DefendTest, HandlersThatEndTasksOrUnitsWhileTheyAreTakenLeaveNoLinkToAnEndedTask) {
    const char* handlers[] = {
        "on McDefendTakesUnit(task, unit) do KillMc(task);",
        "on McDefendTakesUnit(task, unit) do KillMc(256);",
        "on McDefendTakesUnit(task, unit) do DestroyUnit(unit);",
        "on McDefendTakesUnit(task, unit) do if unit mod 2 = 0 then DestroyUnit(unit);",
    };
    for (const char* handler : handlers) {
        SCOPED_TRACE(handler);
        Fresh();
        world::tbuilding& bunker = Building(20, 14, world::BuildingKind::Bunker);
        world::tclovek& inBunker = Human(19, 14);
        PutInside(bunker, inBunker);
        world::tbuilding& empty = Building(22, 18, world::BuildingKind::Bunker);
        world::tvehicle& car = Vehicle(14, 16);
        world::tclovek& soldier = Human(10, 12);
        world::tclovek& engineer = Human(12, 18, HumanClass::Engineer);
        Enemy(26, 14);
        Start(List({&bunker, &inBunker, &empty, &car, &soldier, &engineer}), "[[1, 1000000]]");
        Compile(std::string(handler));
        for (int32_t t = 0; t < 40; ++t) Step();
        for (int32_t n = 1; n <= world::ObjectCount(); ++n) {
            const world::tmapobject* object = world::ObjectAt(n);
            if (object != nullptr) {
                EXPECT_TRUE(object->taskHandle == 0 || McExists(object->taskHandle)) << n;
            }
        }
        EXPECT_EQ(McTasks.stepSlot, -1);
    }
}

TEST_F(DefendTest, AHumanWhoCannotMoveIsNeverSentAndARouteAtSpeedZeroIsNone) {
    world::tbuilding& barracks = Building(14, 14, world::BuildingKind::Barracks);
    world::tclovek& engineer = Human(10, 10, HumanClass::Engineer);
    world::tclovek& enemy = Enemy(30, 10);
    ASSERT_GT(engineer.speed, 0);
    const McDefendRoute walk = McDefendRouteCost(engineer, DefendingSide, McDefendRetrain::Soldier, &enemy);
    EXPECT_EQ(walk.kind, McDefendRouteKind::Walking);
    EXPECT_EQ(walk.building, &barracks);
    const int32_t toBarracks = world::HexDistance(10, 10, 14, 14);
    const int32_t toEnemy = world::HexDistance(14, 14, 30, 10);
    EXPECT_EQ(walk.cost, toBarracks * 100 / engineer.speed + toEnemy * 100 / engineer.speed);
    engineer.speed = 0;
    EXPECT_EQ(McDefendRouteCost(engineer, DefendingSide, McDefendRetrain::Soldier, &enemy).kind,
              McDefendRouteKind::None);
    // Neither sent to man the empty bunker nor to attack.
    Building(20, 10, world::BuildingKind::Bunker);
    Start(List({&engineer}), "[[1, 1000000]]");
    EXPECT_EQ(Step(), std::vector<std::string>{});
    EXPECT_EQ(engineer.orders, nullptr);
}

TEST_F(DefendTest, EndingTheRegistryEndsTheTaskAndEndingTheTaskPutsTheCountBack) {
    world::tclovek& soldier = Human(10, 10);
    Start(List({&soldier}));
    ASSERT_EQ(McRegistryOf(DefendRegistryHandle)->defendCount, 1);
    Run(DefendHandlers + "starting begin McDefend(5, 256, [], []); end;");
    EXPECT_EQ(McRegistryOf(DefendRegistryHandle)->defendCount, 2);
    Run(DefendHandlers + "starting begin KillMc(2); end;");
    EXPECT_EQ(McRegistryOf(DefendRegistryHandle)->defendCount, 1);
    TakeLog();
    Run(DefendHandlers + "starting begin KillMc(256); end;");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"[\"done\",1,-2]", "[\"done\",256,-1]"}));
    EXPECT_FALSE(McExists(DefendSlot));
}

TEST_F(DefendTest, CreationTakesCandidatesOfTheSideOnTheMapOnceEachAndReadsTheOptions) {
    world::tclovek& a = Human(10, 10);
    world::tclovek& b = Human(11, 10);
    world::tclovek& off = Human(12, 10);
    TakeOff(off);
    world::tclovek& enemy = Enemy(30, 10);
    Start("[" + U(b) + ", 0, " + U(a) + ", " + U(b) + ", " + U(off) + ", " + U(enemy) + ", 1999]",
          "[[1, 300], [2, 4], [5, 400], [6], -3, [8, [1, 2, 3]], 99, [7, [1, 2]]]");
    const McDefendState& s = State();
    EXPECT_EQ(s.candidates, (McIntList{b.id, a.id}));
    EXPECT_EQ(s.side, DefendingSide);
    EXPECT_EQ(s.advantage, 300);
    EXPECT_EQ(s.areaDontLeave, (zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 4}));
    EXPECT_EQ(s.retreatLivesPeople, 400);
    EXPECT_EQ(s.retreatLivesVehicles, 250);
    EXPECT_FALSE(s.changeToSoldiers);
    EXPECT_TRUE(s.changeToMechanics);
    EXPECT_EQ(s.retreatAreaVehicles, (zorl::McPlace{.kind = zorl::McPlace::Kind::Circle, .x = 1, .y = 2, .radius = 3}));
    EXPECT_EQ(s.retreatAreaPeople, zorl::McPlace{});
    // The candidates are the task's units for the scripts; an added one goes in front.
    EXPECT_EQ(McGetUnits(DefendSlot, 0), (std::vector<int32_t>{b.id, a.id}));
    EXPECT_TRUE(McAddUnit(DefendSlot, a.id, 0));
    EXPECT_EQ(McGetUnits(DefendSlot, 0), (std::vector<int32_t>{a.id, b.id}));
    EXPECT_TRUE(McRemoveUnit(DefendSlot, b.id, 0));
    EXPECT_EQ(McGetUnits(DefendSlot, 0), (std::vector<int32_t>{a.id}));
}

// The saved block, against its written form.
class DefendBlockTest : public DefendTest {
protected:
    void SetUp() override {
        DefendTest::SetUp();
        platform::SetProgramFolder(tree_.Folder());
    }
    void TearDown() override {
        platform::SetProgramFolder("");
        DefendTest::TearDown();
    }
    static std::string Load(const std::string& text) { return LoadTasksText(text); }
    fixtures::TempTree tree_;
};

const std::string DefendBlockText =
    "  SPECS\r\n"
    "    IDENT 1\r\n"
    "    SIDE 1\r\n"
    "    REGID 256\r\n"
    "    UNITS 2 7 5\r\n"
    "    STRENGTH\r\n"
    "      REFF\r\n"
    "        1 2 3\r\n"
    "        0 0 0\r\n"
    "        4 0 0\r\n"
    "      CEFF 6 0 4\r\n"
    "      SUM 10\r\n"
    "    END_OF_DEFINITION\r\n"
    "    ENOUGH T\r\n"
    "    ADVANTAGE 300\r\n"
    "    CHANGE_TO_SOLDIERS F\r\n"
    "    CHANGE_TO_MECHANICS T\r\n"
    "    AREA_DONT_LEAVE 1 4\r\n"
    "    AREA_RETREAT_PEOPLE 2 5 6 2\r\n"
    "    AREA_RETREAT_VEHICLES 0\r\n"
    "    RETREAT_LIVES_PEOPLE 400\r\n"
    "    RETREAT_LIVES_VEHICLES 250\r\n"
    "  END_OF_SPECS\r\n";

TEST_F(DefendBlockTest, TheBlockIsWrittenAsItsFormSaysAndReadsBackWithItsRegistry) {
    Start("[]", "[[1, 300], [2, 4], [5, 400], -3, [7, [5, 6, 2]]]");
    McDefendState& s = State();
    s.candidates = {7, 5};
    s.ownStrength = {{{{1, 2, 3}, {0, 0, 0}, {4, 0, 0}}}, {6, 0, 4}, 10};
    s.enough = true;
    const std::string saved = SavedTasksText(tree_);
    const size_t at = saved.find("  IDENT 1 4\r\n");
    ASSERT_NE(at, std::string::npos) << saved;
    EXPECT_EQ(saved.substr(at),
              "  IDENT 1 4\r\n  IMPORTANCE 5\r\n" + DefendBlockText + "  LAST\r\nEND_OF_MC_COMMANDS\r\n");
    const uint64_t hash = GroupTaskTableHash();
    ASSERT_EQ(Load(saved), "");
    EXPECT_EQ(GroupTaskTableHash(), hash);
    EXPECT_EQ(State().registry, McRegistryOf(DefendRegistryHandle));
    EXPECT_EQ(SavedTasksText(tree_), saved);
    // Ending the loaded task still puts its registry's count back.
    ASSERT_TRUE(McRelease(DefendSlot));
    EXPECT_EQ(McRegistryOf(DefendRegistryHandle)->defendCount, 0);
}

TEST_F(DefendBlockTest, ARegistryHandleOfNoSlotIsRefusedAndOneOfAnotherTaskLeavesNoReference) {
    Start("[]");
    const std::string saved = SavedTasksText(tree_);
    auto with = [&saved](const std::string& to) {
        std::string text = saved;
        text.replace(text.find("REGID 256"), 9, to);
        return text;
    };
    EXPECT_EQ(Load(with("REGID 128")), "Bad number 128 in REGID");
    EXPECT_EQ(Load(with("REGID 0")), "Bad number 0 in REGID");
    ASSERT_EQ(Load(with("REGID 512")), "");
    EXPECT_EQ(State().registry, nullptr);
    // Its registry is gone: the next step ends it.
    TakeLog();
    McTick();
    EXPECT_FALSE(McExists(DefendSlot));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"[\"done\",1,-2]"});
}

// A fight through the world's tick: the defenders go out, the enemies walk in; a save and load of the task table in
// the middle goes on as the run without one.
class DefendRunTest : public DefendBlockTest {
protected:
    std::vector<std::string> RunWith(int32_t loadAt) {
        Fresh();
        world::CurrentTick = 0;
        world::tbuilding& breastwork = Building(18, 14, world::BuildingKind::Breastwork);
        Building(18, 22, world::BuildingKind::Barracks);
        std::vector<const world::tmapobject*> units;
        units.push_back(&Human(10, 10));
        units.push_back(&Human(11, 12, HumanClass::Engineer));
        units.push_back(&Human(12, 14, HumanClass::Mechanic));
        units.push_back(&Vehicle(16, 18));
        units.push_back(&breastwork);
        for (int32_t k = 0; k < 3; ++k) {
            world::OrderNode* walk = world::AddOrder(Enemy(36 + k, 12 + 2 * k), false);
            walk->letter = 'M';
            walk->x = 24;
            walk->y = 14 + k;
        }
        PowerAll();
        Compile(DefendHandlers + "starting begin McRegistry(1, [[2, [30, 20, 100]], 7]); McDefend(5, 256, " + [&] {
            std::string text;
            for (const world::tmapobject* u : units) text += (text.empty() ? "" : ", ") + U(*u);
            return "[" + text + "]";
        }() + ", [[1, 100000000]]); end;");
        std::vector<std::string> lines;
        for (int32_t t = 1; t <= 120; ++t) {
            ++world::CurrentTick;
            zorl::ZORL_tick();
            McTick();
            fixtures::HeadlessTick();
            --world::CurrentTick;  // the headless tick counted it already
            if (t == loadAt) {
                const uint64_t before = GroupTaskTableHash();
                SaveAndLoad();
                EXPECT_EQ(GroupTaskTableHash(), before) << "tick " << t;
            }
            std::string line = std::to_string(t) + " " + std::to_string(GroupTaskTableHash()) + " " +
                               std::to_string(fixtures::WorldStateHash());
            for (const world::tmapobject* u : units)
                line += " | " + Orders(*u) + " @" + std::to_string(u->x) + "," + std::to_string(u->y);
            lines.push_back(line);
            for (const std::string& event : TakeLog()) lines.push_back(event);
        }
        return lines;
    }
    void SaveAndLoad() {
        const std::string saved = SavedTasksText(tree_);
        ASSERT_EQ(Load(saved), "");
    }
};

TEST_F(DefendRunTest, ASaveAndLoadInTheMiddleOfAFightGoesOnAsTheRunWithoutOne) {
    const std::vector<std::string> plain = RunWith(0);
    EXPECT_GE(std::count_if(plain.begin(), plain.end(),
                            [](const std::string& l) { return l.find("takes") != std::string::npos; }),
              3);
    for (const int32_t loadAt : {1, 35, 36, 50}) {
        SCOPED_TRACE(loadAt);
        const std::vector<std::string> loaded = RunWith(loadAt);
        ASSERT_EQ(loaded.size(), plain.size());
        for (size_t k = 0; k < plain.size(); ++k) ASSERT_EQ(loaded[k], plain[k]) << "line " << k;
    }
}

}  // namespace
}  // namespace ai

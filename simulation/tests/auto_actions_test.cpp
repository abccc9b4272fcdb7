// The automatic actions of idle units: the behaviour lists by class, the cargo vehicle and the building; the post
// keeper's return; the starts of the work and attack activities; and unloading into a base's pool.
#include "simulation/auto_actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "simulation/activity_starters.h"
#include "simulation/auto_choice.h"
#include "simulation/cargo_unloading.h"
#include "simulation/idle_behaviour.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_upgrades.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// Each test places a few objects on a small bare map, sets their counters and fields by hand,
// calls one automatic action or activity starter directly, and reads back the activity, the order
// letters or the base's pool. Only the last test lets the simulation run, to see a vehicle unload
// by itself. The choice letter and object, the upgrade levels and the building definitions are
// globals that the tests write to. Tables that need an untouched world per row call Fresh() first;
// the others reuse their objects and must undo what the row before left on them.
class AutoActionsTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeBareMap(40, 30);
    }
    void TearDown() override {
        // The choice is scratch that no reset clears: the next test finds it as a fresh start leaves it.
        AutoChoiceLetter = ' ';
        // The reference is dropped before the base class's TearDown runs, so that it does not
        // outlast the object it names.
        AutoChoiceObject = ObjectRef();
        SimulationTest::TearDown();
    }

    // A new world for the next case of a table.
    void Fresh() {
        // The rules are loaded after both resets and the map is made last, as in a new test. The
        // noted automatic choice survives this, so a test that uses it must set it itself. Object
        // pointers taken before the call belong to the old world and must be fetched again.
        ResetWorldState();
        ResetSimulationState();
        fixtures::LoadTinyRules();
        MakeBareMap(40, 30);
    }
    // A free hex next to the body of the object, the first in body and direction order.
    static HexPos FreeHexBeside(const tmapobject& object) {
        // A body can cover several hexes, so the neighbours of each one are tried; a neighbour
        // that is itself part of the body is skipped because its cell is occupied.
        for (const HexPos body : ObjectBodyHexes(object)) {
            for (int32_t d = 0; d < 6; ++d) {
                const HexPos h = StepHex(body, d);
                // The bounds test has to come first: the cell may only be read for a hex on the
                // map.
                if (IsHexOnMap(h.x, h.y) && MapCell(h.x, h.y).occupant == nullptr &&
                    MapCell(h.x, h.y).element == nullptr)
                    return h;
            }
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with a
        // default position.
        ADD_FAILURE() << "no free hex beside the object";
        return {};
    }
};

// What a human beside its neighbours takes up by itself on the 15th idle tick: the first letter of its class's
// list that finds a target wins.
TEST_F(AutoActionsTest, TheClassListPicksTheFirstBehaviourThatFindsATarget) {
    struct Case {
        const char* name;
        int32_t humanClass;
        // Runs when all three objects stand on the map, so a row only states how it differs from
        // the common scene: a finished, undamaged friendly depot and an unreserved crate.
        std::function<void(tclovek& unit, tbuilding& building, tcrate& crate)> arrange;
        uint32_t activity;  // 0: none started
        // Compared only when an activity was started; idle rows put 0 here.
        int32_t length;
        std::string orders;
        bool onBuilding;  // the action's target is the building
    };
    const std::vector<Case> cases = {
        // 'o' comes before 'C' in the engineer's list.
        {"engineer: damaged building and crate", tiny::Engineer, [](tclovek&, tbuilding& b, tcrate&) { b.lives = 600; },
         actRepairBuilding, 50, "", true},
        {"engineer: crate only", tiny::Engineer, [](tclovek&, tbuilding&, tcrate&) {}, actIdle, 0, "C", false},
        {"engineer: crate it reserved itself", tiny::Engineer,
         [](tclovek& u, tbuilding&, tcrate& c) { c.reservedBy() = static_cast<uint32_t>(u.id); }, actIdle, 0, "",
         false},
        {"engineer: enemy's damaged building", tiny::Engineer,
         [](tclovek&, tbuilding& b, tcrate& c) {
             b.lives = 600;
             // With 600 lives alone the engineer would repair, as in the first row. On side 2 the
             // building is no target for 'o', so the list goes on to 'C' and the crate.
             b.side = 2;
             c.reservedBy() = 999;  // another unit's reservation does not keep it off
         },
         actIdle, 0, "C", false},
        {"soldier: finished building", tiny::Soldier, [](tclovek&, tbuilding&, tcrate&) {}, actIdle, 0, "", false},
        {"soldier: building under construction", tiny::Soldier,
         [](tclovek&, tbuilding& b, tcrate&) { b.activity = actUnderConstruction; }, actConstruct, 50, "", true},
        {"soldier: damaged building", tiny::Soldier, [](tclovek&, tbuilding& b, tcrate&) { b.lives = 600; }, actIdle, 0,
         "", false},
        // The scientist's list has no 'C': the crate stays where it is.
        {"scientist: crate only", tiny::Scientist, [](tclovek&, tbuilding&, tcrate&) {}, actIdle, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        tbuilding* building = Building({1, tiny::NationA, 12, 12, 0}, tiny::Depot);
        ASSERT_NE(building, nullptr);
        const HexPos at = FreeHexBeside(*building);
        tclovek* unit = Human({1, tiny::NationA, at.x, at.y, 0}, c.humanClass);
        ASSERT_NE(unit, nullptr);
        HexPos crateAt{};
        // There is no break, so the last free direction wins. Bounds are not tested: the depot at
        // (12, 12) lies far enough inside the 40 x 30 map for these hexes to exist.
        for (int32_t d = 0; d < 6; ++d) {
            const HexPos h = StepHex(at, d);
            if (MapCell(h.x, h.y).occupant == nullptr) crateAt = h;
        }
        tcrate* crate = Crate({0, 0, crateAt.x, crateAt.y, 0}, 1, 2);
        ASSERT_NE(crate, nullptr);
        unit->unitMode = false;  // a free unit: a post keeper takes its work up through its return order
        c.arrange(*unit, *building, *crate);
        // The idle counter is set instead of running the ticks: 15 is a behaviour tick, while 14
        // or 16 would leave the unit idle whatever lies beside it.
        unit->activityValue2 = 15;

        // False is expected in every row, also where an activity starts or an order is added, so
        // the result does not tell whether the unit found work.
        EXPECT_FALSE(AutoActions(*unit));

        EXPECT_EQ(unit->activity, c.activity);
        EXPECT_EQ(Letters(*unit), c.orders);
        if (c.activity != actIdle) {
            EXPECT_EQ(unit->activityValue1, c.length);
            // The field that counted the idle ticks now belongs to the activity, so the 15 set
            // above must be gone.
            EXPECT_EQ(unit->activityValue2, 0);
            EXPECT_EQ(unit->state, TrafficState::Standing);
            EXPECT_TRUE(unit->activityFlag);
            // The direction is taken towards the building's own hex, not towards the body hex the
            // unit happens to touch.
            EXPECT_EQ(unit->dir, HexDirection(unit->x, unit->y, building->x, building->y));
        }
        if (c.onBuilding) {
            EXPECT_EQ(unit->actionTarget.get(), building);
        }
        if (c.orders == "C") {
            // The order carries both the crate and its hex; a target without the position, or the
            // reverse, would be half an order.
            EXPECT_EQ(unit->orders->target.get(), crate);
            EXPECT_EQ(unit->orders->x, crate->x);
            EXPECT_EQ(unit->orders->y, crate->y);
        }
    }
}

// Two calls that must do nothing come before the one that repairs: first the damage is missing,
// then the tick is wrong. Only 30 (2 x 15) together with the damage starts the work.
TEST_F(AutoActionsTest, AMechanicRepairsADamagedFriendlyVehicleBesideIt) {
    tvehicle* vehicle =
        Vehicle({1, tiny::NationA, 14, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(vehicle, nullptr);
    const HexPos at = FreeHexBeside(*vehicle);
    tclovek* mechanic = Human({1, tiny::NationA, at.x, at.y, 0}, tiny::Mechanic);
    ASSERT_NE(mechanic, nullptr);
    mechanic->unitMode = false;
    mechanic->activityValue2 = 30;
    AutoActions(*mechanic);
    EXPECT_EQ(mechanic->activity, actIdle) << "the vehicle is not damaged";

    vehicle->lives = 700;
    // 20 is a post keeper's tick, but this mechanic is a free unit, so it gets neither a behaviour
    // nor the return order.
    mechanic->activityValue2 = 20;
    AutoActions(*mechanic);
    EXPECT_EQ(mechanic->activity, actIdle) << "20 is no behaviour tick";

    mechanic->activityValue2 = 30;
    AutoActions(*mechanic);
    EXPECT_EQ(mechanic->activity, actRepairVehicle);
    // A vehicle's repair takes 40 where the building rows above expect 50.
    EXPECT_EQ(mechanic->activityValue1, 40);
    EXPECT_EQ(mechanic->actionTarget.get(), vehicle);
    EXPECT_EQ(mechanic->state, TrafficState::Standing);
}

TEST_F(AutoActionsTest, AScientistHealsAndAnEngineerUnloadsBesideThem) {
    // The levels are fixed here and the expected length is read through UpgradeValue, so the check
    // holds however that function turns a level into a value.
    Upgrades[46].level = {60, 60, 60, 60};
    tclovek* scientist = Human({1, tiny::NationA, 10, 10, 0}, tiny::Scientist);
    tclovek* patient = Human({1, tiny::NationA, 11, 10, 0}, tiny::Soldier);
    tclovek* stranger = Human({2, tiny::NationB, 9, 10, 0}, tiny::Soldier);
    ASSERT_NE(scientist, nullptr);
    ASSERT_NE(patient, nullptr);
    ASSERT_NE(stranger, nullptr);
    scientist->unitMode = false;
    // The stranger is hurt and just as near as the patient, so only its side can keep the
    // scientist from healing it.
    stranger->lives = 300;
    // Set once for both calls: the second one heals only because a call that finds no target
    // leaves the counter on a behaviour tick.
    scientist->activityValue2 = 15;
    AutoActions(*scientist);
    EXPECT_EQ(scientist->activity, actIdle) << "only friends are healed";
    patient->lives = 900;
    AutoActions(*scientist);
    EXPECT_EQ(scientist->activity, actHeal);
    EXPECT_EQ(scientist->activityValue1, UpgradeValue(46, 1));
    EXPECT_EQ(scientist->actionTarget.get(), patient);
    // The patient at (11, 10) is one step east of (10, 10), and east is direction 1.
    EXPECT_EQ(scientist->dir, 1);

    tbuilding* depot = Building({1, tiny::NationA, 20, 20, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    const HexPos at = FreeHexBeside(*depot);
    tclovek* engineer = Human({1, tiny::NationA, at.x, at.y, 0}, tiny::Engineer);
    ASSERT_NE(engineer, nullptr);
    ResourcePool* pool = PoolOfBase(depot->baseNumber);
    ASSERT_NE(pool, nullptr);
    // The pool's stock is noted beforehand and only the gain of 10 is checked, so the test does
    // not depend on what a new base starts with.
    const int32_t cans = pool->cans;
    engineer->unitMode = false;
    engineer->cargoMaterial = Material::Cans;
    engineer->cargoAmount = 10;
    // 45 is 3 x 15, a behaviour tick. The unloading is complete when the call returns: the cans
    // are in the pool and no order is left behind.
    engineer->activityValue2 = 45;
    AutoActions(*engineer);
    EXPECT_EQ(pool->cans, cans + 10);
    EXPECT_EQ(engineer->cargoMaterial, Material::None);
    EXPECT_EQ(engineer->orders, nullptr);
}

// A post keeper is sent back to its post on every 20th idle tick, unless someone tends it, it carries a time lapser
// or it is wild; other units try their behaviours on every 15th.
TEST_F(AutoActionsTest, PostKeepersGetTheReturnOrderOnEvery20thIdleTick) {
    struct Case {
        const char* name;
        int32_t counter;
        std::function<void(tclovek&)> arrange;
        std::string orders;
    };
    // Made before the table because the "tended" row captures it, and shared by the whole loop.
    // For that reason the loop cannot call Fresh().
    tclovek* healer = Human({1, tiny::NationA, 30, 20, 0}, tiny::Scientist);
    ASSERT_NE(healer, nullptr);
    const std::vector<Case> cases = {
        {"20", 20, [](tclovek&) {}, "~"},
        {"40", 40, [](tclovek&) {}, "~"},
        {"19", 19, [](tclovek&) {}, ""},
        {"30", 30, [](tclovek&) {}, ""},
        {"with an order", 40, [](tclovek& u) { AddOrder(u, false)->letter = 'S'; }, "S"},
        {"tended", 20,
         [&](tclovek& u) {
             // The healing is set up from both ends: the patient names its healer, and the healer
             // is busy healing with this patient as its target. The lowered lives give the healing
             // a reason.
             u.tendedBy = ObjectRef(healer);
             u.lives = 400;
             healer->activity = actHeal;
             healer->actionTarget = ObjectRef(&u);
         },
         ""},
        {"wild", 20,
         [](tclovek& u) {
             u.side = 0;
             u.humanClass = tiny::Apeman;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Units of earlier rows stay on the map, so each row gets its own hex: the index of the
        // case, 0 to 6, gives rows 10 to 16. The subtraction works only while c is a reference
        // into the vector; a copy would have an unrelated address.
        tclovek* unit = Human({1, tiny::NationA, 10, 10 + static_cast<int32_t>(&c - cases.data()), 0}, tiny::Soldier);
        ASSERT_NE(unit, nullptr);
        unit->unitMode = true;
        // The post is well away from every unit's hex, so none of them is already standing on it.
        unit->postX = 2;
        unit->postY = 2;
        c.arrange(*unit);
        // Set after arrange, so the row's counter holds whatever the arrangement did. 30 is a
        // behaviour tick for free units but no multiple of 20, so a post keeper gets nothing.
        unit->activityValue2 = c.counter;
        AutoActions(*unit);
        EXPECT_EQ(Letters(*unit), c.orders);
    }
}

TEST_F(AutoActionsTest, AVehicleWithATimeLapserIsNotSentBackToItsPost) {
    tvehicle* vehicle =
        Vehicle({1, tiny::NationA, 20, 20, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(vehicle, nullptr);
    vehicle->unitMode = true;
    vehicle->activityValue2 = 40;
    AutoActions(*vehicle);
    EXPECT_EQ(Letters(*vehicle), "~");
    // Without this the '~' of the first call would still be queued and the second check would
    // fail. The counter is not set again, so the weapon is the only intended difference between
    // the calls.
    ClearOrders(vehicle);
    vehicle->weapon = TimeLapserWeapon;
    AutoActions(*vehicle);
    EXPECT_EQ(Letters(*vehicle), "");
}

// The automatic choice of order execution carried out: the letter and object the choice noted.
TEST_F(AutoActionsTest, KindOrderActionCarriesOutTheChoice) {
    tbuilding* depot = Building({1, tiny::NationA, 12, 12, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    tcrate* crate = Crate({0, 0, 25, 20, 0}, 2, 3);
    ASSERT_NE(crate, nullptr);
    struct Case {
        const char* name;
        bool vehicle;
        char letter;
        tmapobject* object;
        int32_t carried;
        std::string orders;
        uint32_t activity;
    };
    // The choice is carried out as noted, without asking again whether it makes sense: 'h' starts
    // construction work even on a finished depot. 'C' depends on the load: empty hands get an
    // order to the crate, full ones unload at once. 'l' leaves the vehicle with no new order.
    const std::vector<Case> cases = {
        {"human <", false, '<', depot, 0, "<", actIdle},
        {"human C, carrying nothing", false, 'C', crate, 0, "C", actIdle},
        {"human C, carrying oil", false, 'C', depot, Material::Oil, "", actIdle},
        {"human h on a finished building", false, 'h', depot, 0, "", actConstruct},
        {"vehicle C", true, 'C', crate, 0, "C", actIdle},
        {"vehicle v", true, 'v', depot, 0, "v", actIdle},
        {"vehicle l", true, 'l', depot, 0, "", actIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmapobject* unit = nullptr;
        if (c.vehicle) {
            unit = Vehicle({1, tiny::NationA, 30, 8, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual,
                           tiny::CargoBay);
        } else {
            tclovek* human = Human({1, tiny::NationA, 30, 8, 0}, tiny::Engineer);
            if (human != nullptr) {
                human->cargoMaterial = c.carried;
                // A carried value of 0 means empty hands, so the amount has to be 0 as well.
                human->cargoAmount = c.carried != 0 ? 10 : 0;
            }
            unit = human;
        }
        ASSERT_NE(unit, nullptr);
        // Stands for the order that was running when the choice was made. A new order must go in
        // front of it: '<' gives "</", and a choice that adds no order leaves "/" alone.
        AddOrder(*unit, false)->letter = '/';
        // Written by hand in place of the target search, which would otherwise note the letter and
        // the object.
        AutoChoiceLetter = c.letter;
        AutoChoiceObject = ObjectRef(c.object);
        KindOrderAction(*unit);
        // The order it came from stays behind the new one.
        EXPECT_EQ(Letters(*unit), c.orders + "/");
        if (!c.orders.empty()) {
            EXPECT_EQ(unit->orders->target.get(), c.object);
            EXPECT_EQ(unit->orders->param1, 0);
        }
        if (c.orders == "C") {
            EXPECT_EQ((HexPos{unit->orders->x, unit->orders->y}), (HexPos{crate->x, crate->y}));
        }
        EXPECT_EQ(unit->activity, c.activity);
        // The engineer stands at (30, 8), far from the depot at (12, 12), and still unloads: the
        // action relies on the choice for nearness.
        if (c.carried != 0) {
            EXPECT_EQ(As<tclovek>(unit)->cargoMaterial, Material::None) << "unloaded into the depot's base";
        }
        // The next row puts its unit on the same hex, so this one must leave the map. A manned
        // vehicle brings a driver who is an object of his own and is removed too; he is reached
        // through the vehicle after its removal.
        RemoveObjectFromMap(*unit, false);
        if (auto* v = As<tvehicle>(unit); v != nullptr && v->driver.get() != nullptr) {
            RemoveObjectFromMap(*v->driver.get(), false);
        }
    }
}

// The bunker does not look for an enemy itself: the order comes from the fireTarget already noted
// on it. The enemy is 6 hexes east, inside the range of 8.
TEST_F(AutoActionsTest, ABuildingWithRangeAndAFireTargetGetsTheAttackOrder) {
    tbuilding* bunker = Building({1, tiny::NationA, 10, 10, 0}, tiny::Bunker);
    tclovek* enemy = Human({2, tiny::NationB, 16, 10, 0}, tiny::Soldier);
    ASSERT_NE(bunker, nullptr);
    ASSERT_NE(enemy, nullptr);
    struct Case {
        const char* name;
        int32_t maxRange;
        tmapobject* target;
        std::string orders;
    };
    const Case cases[] = {
        {"range and target", 8, enemy, "A"},
        {"no range", 0, enemy, ""},
        {"no target", 8, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same bunker serves all rows, so the 'A' of the first would otherwise show up in the
        // rows that expect nothing.
        ClearOrders(bunker);
        bunker->maxRange = static_cast<uint8_t>(c.maxRange);
        bunker->fireTarget = ObjectRef(c.target);
        bunker->activityValue2 = 15;
        AutoActions(*bunker);
        EXPECT_EQ(Letters(*bunker), c.orders);
        if (!c.orders.empty()) {
            EXPECT_EQ(bunker->orders->target.get(), enemy);
        }
    }
}

// ---- Starters

TEST_F(AutoActionsTest, StartAttackTurnsWaitsOrAims) {
    struct Case {
        const char* name;
        int32_t humanClass;
        int32_t targetX;  // the shooter stands at (15, 10) facing 0
        int32_t targetY;
        bool crawl;
        uint32_t activity;
        int32_t length;  // of a started activity
        bool keepsTarget;
    };
    // A turn lasts 4 and an aim 2. The crawling human aims at once although its target is not
    // ahead. The tiger only waits and the apeman starts nothing even when facing its target, and
    // neither keeps the target.
    const Case cases[] = {
        // East is direction 1: (1 - 0 + 6) mod 6 = 1, the near side.
        {"human, target east", tiny::Soldier, 20, 10, false, actAimTurnRight, 4, true},
        // West is direction 4: the far side.
        {"human, target west", tiny::Soldier, 10, 10, false, actAimTurnLeft, 4, true},
        {"human facing it", tiny::Soldier, 15, 5, false, actAim, 2, true},
        {"crawling human", tiny::Soldier, 20, 10, true, actAim, 2, true},
        {"tiger", tiny::Tiger, 20, 10, false, actWait, 2, false},
        {"apeman facing it", tiny::Apeman, 15, 5, false, actIdle, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        tclovek* shooter = Human({1, tiny::NationA, 15, 10, 0}, c.humanClass);
        tclovek* target = Human({2, tiny::NationB, c.targetX, c.targetY, 0}, tiny::Soldier);
        ASSERT_NE(shooter, nullptr);
        ASSERT_NE(target, nullptr);
        shooter->crawl = c.crawl;
        StartAttack(*shooter, *target);
        EXPECT_EQ(shooter->activity, c.activity);
        if (c.activity != actIdle) {
            EXPECT_EQ(shooter->activityValue1, c.length);
            // The counter begins at 1 here, for turns, aims and the wait alike, whereas a turn
            // begun by StartAimAtHex in the next test begins at 0.
            EXPECT_EQ(shooter->activityValue2, 1);
        }
        EXPECT_EQ(shooter->actionTarget.get(), c.keepsTarget ? target : nullptr);
        EXPECT_EQ(shooter->state, TrafficState::Standing);
    }
}

TEST_F(AutoActionsTest, StartAimAtHexTurnsFirstAndAimsWhenFacing) {
    tclovek* soldier = Human({1, tiny::NationA, 10, 10, 0}, tiny::Soldier);
    tbuilding* bunker = Building({1, tiny::NationA, 20, 20, 0}, tiny::Bunker);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(bunker, nullptr);
    // From (10, 10) the hex (5, 10) lies west, direction 4. The soldier faces 0, and (4 - 0 + 6)
    // mod 6 = 4 is the far side, so it turns left. False says that the aim has not begun; the call
    // must be repeated after the turn.
    EXPECT_FALSE(StartAimAtHex(*soldier, 5, 10));
    EXPECT_EQ(soldier->activity, actAimTurnLeft);
    EXPECT_EQ(soldier->activityValue1, 4);
    EXPECT_EQ(soldier->activityValue2, 0);

    // Puts the soldier in the state after a finished turn: idle and facing west.
    soldier->activity = actIdle;
    soldier->dir = 4;
    EXPECT_TRUE(StartAimAtHex(*soldier, 5, 10));
    EXPECT_EQ(soldier->activity, actAim);
    EXPECT_EQ(soldier->activityValue1, 2);
    EXPECT_EQ(soldier->activityValue2, 1);
    // The aim is at a hex, so there is no target object, even though the activity is the same as
    // in an attack on a unit.
    EXPECT_EQ(soldier->actionTarget.get(), nullptr);

    // A building starts nothing here, so a false result can mean "turning first" as well as
    // "nothing started"; the activity tells them apart.
    EXPECT_FALSE(StartAimAtHex(*bunker, 25, 20));
    EXPECT_EQ(bunker->activity, actIdle);
}

TEST_F(AutoActionsTest, TheTakeOverLastsByTheBuildingsKindAndTheEngineeringSkill) {
    struct Case {
        const char* name;
        int32_t kind;
        int32_t skill;
        int32_t length;
    };
    // Kind and skill both change from row to row. The lab takes 29 at skill 9 and also at 12,
    // which counts as 10, so one more level need not shorten the work.
    const Case cases[] = {
        {"warehouse, skill 3", BuildingKind::Warehouse, 3, 59},
        {"lab, skill 9", BuildingKind::Lab, 9, 29},
        {"depot, skill 0", BuildingKind::Depot, 0, 54},
        {"factory, skill 10", BuildingKind::Factory, 10, 50},
        // Levels above 10 read as 10.
        {"lab, skill 12", BuildingKind::Lab, 12, 29},
    };
    tbuilding* building = Building({2, tiny::NationB, 20, 12, 0}, tiny::Depot + 10);
    tclovek* engineer = Human({1, tiny::NationA, 17, 12, 0}, tiny::Engineer);
    ASSERT_NE(building, nullptr);
    ASSERT_NE(engineer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind is changed in the rules table for a building that already stands, so the length
        // must be worked out from the table when the take-over starts.
        DefBuildings.building[building->buildingType].kind = c.kind;
        engineer->skillLevel[2] = static_cast<uint8_t>(c.skill);
        // The row before left the engineer capturing; it has to be idle again for the start to be
        // a fresh one.
        engineer->activity = actIdle;
        StartTakeOver(*engineer, *building);
        EXPECT_EQ(engineer->activity, actCapture);
        EXPECT_EQ(engineer->activityValue1, c.length);
        EXPECT_EQ(engineer->actionTarget.get(), building);
        EXPECT_EQ(engineer->dir, 1) << "it faces the building";
    }
}

TEST_F(AutoActionsTest, TheOtherStartersSetTheirActivityAndLength) {
    tclovek* worker = Human({1, tiny::NationA, 10, 10, 0}, tiny::Scientist);
    tclovek* patient = Human({1, tiny::NationA, 10, 11, 0}, tiny::Soldier);
    tvehicle* vehicle =
        Vehicle({1, tiny::NationA, 20, 20, 2}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(patient, nullptr);
    ASSERT_NE(vehicle, nullptr);
    Upgrades[46].level = {77, 77, 77, 77};
    patient->crawl = true;
    StartHealing(*worker, *patient);
    EXPECT_EQ(worker->activity, actHeal);
    EXPECT_EQ(worker->activityValue1, UpgradeValue(46, 1));
    // The patient's crawling is noted on the healer when the healing starts, which is why it is
    // set before the call.
    EXPECT_EQ(worker->activityParam1, 1) << "the patient crawled";
    EXPECT_EQ(worker->dir, 3);

    // The worker is still healing from the step above; the link replaces that activity, its length
    // and its target.
    StartLink(*worker, *vehicle);
    EXPECT_EQ(worker->activity, actLink);
    EXPECT_EQ(worker->activityValue1, 100);
    EXPECT_EQ(worker->activityValue2, 1);
    EXPECT_EQ(worker->dir, 2);
    EXPECT_EQ(worker->moveFacing, 2);
    // (20, 20) lies in direction 2 from (10, 10), one step of which is (+1, +1), so the
    // previous-position fields hold the hex in front of the worker, (11, 11), and not one it came
    // from.
    EXPECT_EQ(worker->prevX, 11);
    EXPECT_EQ(worker->prevY, 11);
    EXPECT_EQ(worker->actionTarget.get(), vehicle);
}

// ---- Unloading

TEST_F(AutoActionsTest, UnloadCarriedFillsThePoolOnlyOfABuildingWithABase) {
    struct Case {
        const char* name;
        bool withBase;
        int32_t material;
        int32_t poolOil;  // after
        int32_t carried;  // the material still carried
    };
    // Two different reasons leave the load in hand: a depot without a base has no pool to fill,
    // and an artefact is not taken into the pool even where there is one.
    const Case cases[] = {
        {"base", true, Material::Oil, 10, Material::None},
        {"no base", false, Material::Oil, 0, Material::Oil},
        {"artefact", true, Material::Artefact, 0, Material::Artefact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        tbuilding* depot = Building({1, tiny::NationA, 12, 12, 0}, tiny::Depot);
        tclovek* engineer = Human({1, tiny::NationA, 20, 20, 0}, tiny::Engineer);
        ASSERT_NE(depot, nullptr);
        ASSERT_NE(engineer, nullptr);
        // The pool must be fetched while the depot still has its base number; afterwards there
        // would be no number to find it by, and the "no base" row needs it to show that nothing
        // arrived.
        ResourcePool* pool = PoolOfBase(depot->baseNumber);
        ASSERT_NE(pool, nullptr);
        pool->oil = 0;
        if (!c.withBase) depot->baseNumber = 0;
        engineer->cargoMaterial = c.material;
        engineer->cargoAmount = 10;
        engineer->transport = ObjectRef(depot);
        UnloadCarried(*engineer, *depot);
        EXPECT_EQ(pool->oil, c.poolOil);
        EXPECT_EQ(engineer->cargoMaterial, c.carried);
        // The link to the served building is cleared in every row, also when nothing could be
        // unloaded.
        EXPECT_EQ(engineer->transport.get(), nullptr);
    }
}

// The cargo vehicle unloads by itself into a depot beside it; a depot that joined no base takes nothing, raises
// nothing, and the vehicle keeps its load through a long run.
TEST_F(AutoActionsTest, ACargoVehicleUnloadsOnlyIntoADepotWithABase) {
    for (const bool withBase : {true, false}) {
        SCOPED_TRACE(withBase ? "base" : "no base");
        Fresh();
        tbuilding* depot = Building({1, tiny::NationA, 12, 12, 0}, tiny::Depot);
        ASSERT_NE(depot, nullptr);
        ResourcePool* pool = PoolOfBase(depot->baseNumber);
        ASSERT_NE(pool, nullptr);
        pool->cans = 0;
        if (!withBase) depot->baseNumber = 0;
        // The seven-hex chassis three hexes east of the seven-hex depot: the depot's hex lies two hexes west.
        tvehicle* carrier =
            Vehicle({1, tiny::NationA, 15, 12, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::CargoBay);
        ASSERT_NE(carrier, nullptr);
        // Checks the geometry first: if the two bodies did not touch, the "no base" case would
        // pass without testing anything.
        ASSERT_EQ(AdjacentDepot(*carrier), depot);
        // As a post keeper the vehicle would be sent to its post instead of trying its behaviours.
        carrier->unitMode = false;
        // Slot 1 is the cans, as the pool shows afterwards. The total is stored separately and
        // must be set to the same sum.
        carrier->cargo[1] = 100;
        carrier->cargoTotal = 100;
        // At one try every 15 idle ticks, 1000 ticks leave room for about 66, so the depot without
        // a base is met again and again and not just once.
        EXPECT_NO_THROW(RunTicks(1000));
        if (withBase) {
            EXPECT_EQ(pool->cans, 100);
            EXPECT_EQ(carrier->cargo[1], 0);
            EXPECT_EQ(carrier->cargoTotal, 0);
        } else {
            // The depot must still be without a base after the run, or the checks below would no
            // longer describe this case.
            EXPECT_EQ(depot->baseNumber, 0);
            EXPECT_EQ(carrier->cargo[1], 100);
            EXPECT_EQ(carrier->cargoTotal, 100);
            EXPECT_EQ(pool->cans, 0);
        }
    }
}

}  // namespace
}  // namespace sim

// Target choice: the scan's filters and tie-break, its cadence, the head-order rules, the aim, the turret that
// follows its carrier, and the ranking of attack targets with the group task's exemption.
#include "simulation/target_choice.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/target_candidates.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// A group task's attack state: none, or its finishing flag.
class FakeAttackState final : public SimHooks {
public:
    std::optional<bool> state;
    std::optional<bool> McAttackState(int32_t) override { return state; }
};

class TargetChoiceTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        Fresh();
    }
    // The world of every test: a 60 x 50 flat map, side 1 the player's in a single-player game.
    void Fresh() {
        ResetWorldState();
        sim::ResetSimulationState();
        fixtures::LoadTinyRules();
        MakeFlatMap(60, 50);
        PlayerSide = 1;
        CurrentTick = 100;
    }
    // A placed soldier of the side at (x, y) with an indirect-fire weapon of ranges 0..r.
    tclovek* Gunner(int32_t side, int32_t x, int32_t y, int32_t r = 40) {
        tclovek* h = Human({side, tiny::NationA, x, y, 1}, tiny::Soldier);
        if (h == nullptr) return nullptr;
        h->shotKind = 7;
        h->minRange = 0;
        h->maxRange = static_cast<uint8_t>(r);
        return h;
    }
    // A placed soldier of the side that the side-1 team sees.
    tclovek* Seen(int32_t side, int32_t x, int32_t y) {
        tclovek* h = Human({side, tiny::NationA, x, y, 4}, tiny::Soldier);
        if (h != nullptr) h->seenBy[SideTeam[1]] = 1;
        return h;
    }
    static OrderNode* Order(tmapobject& o, uint8_t letter, int32_t x, int32_t y, tmapobject* target = nullptr) {
        OrderNode* node = AddOrder(o, false);
        node->letter = letter;
        node->x = x;
        node->y = y;
        node->target = target;
        return node;
    }
    // Takes the object off the map, as a removal does.
    static void Unplace(tmapobject& o) {
        TakeOffMap(o, true);
        o.placed = false;
    }
    static std::string Letters(const tmapobject& o) {
        std::string s;
        for (const OrderNode* n = o.orders; n != nullptr; n = n->next) s += static_cast<char>(n->letter);
        return s;
    }
};

TEST_F(TargetChoiceTest, TheScanTakesOnlyOpenEnemiesWithinReach) {
    // The shooter (side 1) at (20, 20); the candidate of side 2 (side 3 for friends) 6 hexes along the row.
    struct Case {
        const char* candidate;
        std::function<void(tclovek& c, tclovek& shooter)> change;
        bool chosen;
    };
    const Case cases[] = {
        {"an enemy in view", [](tclovek&, tclovek&) {}, true},
        {"unseen", [](tclovek& c, tclovek&) { c.seenBy[SideTeam[1]] = 0; }, false},
        {"seen by another team", [](tclovek& c, tclovek&) { c.seenBy[SideTeam[1]] = 0, c.seenBy[SideTeam[2]] = 1; },
         false},
        {"unseen, all revealed", [](tclovek& c, tclovek&) { c.seenBy[SideTeam[1]] = 0, RevealAll = 2; }, false},
        {"37 hexes away", [](tclovek& c, tclovek&) { c.x = 57; }, true},
        {"38 hexes away", [](tclovek& c, tclovek&) { c.x = 58; }, false},
        {"beyond the weapon", [](tclovek&, tclovek& s) { s.maxRange = 5; }, false},
        {"inside a vehicle", [](tclovek& c, tclovek&) { c.container = Put<tvehicle>(30, 2, 26, 20); }, false},
        {"taken off the map", [](tclovek& c, tclovek&) { Unplace(c); }, false},
        {"hiding", [](tclovek& c, tclovek&) { c.activity = actHide, c.activityParam1 = 1; }, false},
        {"marked -2 by the shooter's side", [](tclovek& c, tclovek&) { c.sideMark[1] = -2; }, false},
        {"a friend", [](tclovek&, tclovek&) { SideAttitudes[1][3] = Attitude::Friend; }, false},
        {"a friend marked 0 by the shooter's side",
         [](tclovek& c, tclovek&) { SideAttitudes[1][3] = Attitude::Friend, c.sideMark[1] = 0; }, true},
        {"a friend marked 0 by another side",
         [](tclovek& c, tclovek&) { SideAttitudes[1][3] = Attitude::Friend, c.sideMark[3] = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.candidate);
        Fresh();
        tclovek* shooter = Gunner(1, 20, 20);
        const bool friendly = std::string(c.candidate).find("friend") != std::string::npos;
        tclovek* candidate = Seen(friendly ? 3 : 2, 26, 20);
        ASSERT_NE(shooter, nullptr);
        ASSERT_NE(candidate, nullptr);
        c.change(*candidate, *shooter);
        EXPECT_EQ(FindNearestTarget(*shooter), c.chosen ? candidate : nullptr);
    }
}

TEST_F(TargetChoiceTest, TheLowestScoreWinsAndTheEarlierObjectOnATie) {
    tclovek* shooter = Gunner(1, 20, 20);
    tclovek* a = Seen(2, 26, 20);
    tclovek* b = Seen(2, 26, 21);  // 6 hexes too
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_LT(a->id, b->id);
    EXPECT_EQ(FindNearestTarget(*shooter), a);
    a->importance = 5;
    b->importance = 4;  // one lower: the later candidate wins
    EXPECT_EQ(FindNearestTarget(*shooter), b);
    a->importance = 4;
    EXPECT_EQ(FindNearestTarget(*shooter), a);
    // A mark replaces the ranking, the distance still counts: an enemy of importance 100 marked 0 at 10 hexes wins
    // over the near ones of importance 50.
    a->importance = 50;
    b->importance = 50;
    tclovek* far = Seen(2, 30, 20);
    ASSERT_NE(far, nullptr);
    far->importance = 100;
    far->sideMark[1] = 0;
    EXPECT_EQ(FindNearestTarget(*shooter), far);
}

TEST_F(TargetChoiceTest, TheScanRunsOnItsTicksAndKeepsATargetBetween) {
    tclovek* enemy = Human({2, tiny::NationA, 30, 20, 4}, tiny::Soldier);  // object 1, seen from tick 101
    tclovek* nearer = Human({2, tiny::NationA, 24, 20, 4}, tiny::Soldier);
    tclovek* three = Gunner(1, 20, 20);
    tclovek* four = Gunner(1, 20, 22);
    ASSERT_NE(four, nullptr);
    ASSERT_EQ(three->id, 3);
    ASSERT_EQ(four->id, 4);
    // The gunners' own eyes would see the nearer soldier as they are placed: the test says who is seen when.
    nearer->seenBy[SideTeam[1]] = 0;
    enemy->seenBy[SideTeam[1]] = 0;
    int32_t firstOfThree = 0, firstOfFour = 0;
    for (int32_t t = 95; t <= 115; ++t) {
        CurrentTick = t;
        if (t == 101) enemy->seenBy[SideTeam[1]] = 1;
        ChooseTarget(*three, false);
        ChooseTarget(*four, false);
        if (firstOfThree == 0 && three->fireTarget == enemy) firstOfThree = t;
        if (firstOfFour == 0 && four->fireTarget == enemy) firstOfFour = t;
        if (firstOfThree != 0) {
            EXPECT_EQ(three->fireTarget, enemy) << "lost at tick " << t;
        }
    }
    EXPECT_EQ(firstOfThree, 101);
    EXPECT_EQ(firstOfFour, 108);
    EXPECT_EQ(three->fireTargetId, enemy->id);

    // The kept target stays without a test (it is not even seen now) until (3 + t) mod 10 = 0.
    nearer->seenBy[SideTeam[1]] = 1;
    enemy->seenBy[SideTeam[1]] = 0;
    CurrentTick = 116;
    ChooseTarget(*three, false);
    EXPECT_EQ(three->fireTarget, enemy);
    CurrentTick = 117;
    ChooseTarget(*three, false);
    EXPECT_EQ(three->fireTarget, nearer);
    EXPECT_EQ(three->fireTargetId, nearer->id);
    // With force the scan runs at once.
    CurrentTick = 116;
    ChooseTarget(*four, true);
    EXPECT_EQ(four->fireTarget, nearer);
    // A kept target that left the map is dropped, and nothing is found off the scan's ticks.
    Unplace(*nearer);
    CurrentTick = 118;  // (3 + 118) mod 8 = 1
    ChooseTarget(*three, false);
    EXPECT_EQ(three->fireTarget, nullptr);
    EXPECT_EQ(three->fireTargetId, 0);
}

TEST_F(TargetChoiceTest, HeadOrdersDecideFirst) {
    // The shooter (side 1, facing direction 1) at (20, 20); the hex and the target 4 hexes along the row at (24, 20).
    struct Case {
        const char* order;
        std::function<void(tclovek& s, tclovek& t)> set;
        bool fireAtTarget;
        bool fireAtHex;
        int32_t fireMode;
        const char* ordersLeft;
    };
    const Case cases[] = {
        {"A", [](tclovek& s, tclovek& t) { Order(s, 'A', 0, 0, &t); }, true, false, 1, "A"},
        {"A at a target hidden by another side",
         [](tclovek& s, tclovek& t) { Order(s, 'A', 0, 0, &t), t.activity = actHide, t.activityParam1 = 1; }, false,
         false, 1, "A"},
        {"A out of reach", [](tclovek& s, tclovek& t) { Order(s, 'A', 0, 0, &t), s.maxRange = 2; }, false, false, 1,
         "A"},
        {"A with a fire mode of the selected attack",
         [](tclovek& s, tclovek& t) { Order(s, 'A', 0, 0, &t), s.selectedAttack = 3; }, true, false, 3, "A"},
        {"| at an empty hex", [](tclovek& s, tclovek&) { Order(s, '|', 24, 21); }, false, true, 1, "|"},
        {"% facing the hex", [](tclovek& s, tclovek&) { Order(s, '%', 24, 20); }, false, true, 2, "%"},
        {"% not facing it: the scan", [](tclovek& s, tclovek&) { Order(s, '%', 24, 20), s.dir = 0; }, true, false, 1,
         "%"},
        {"& at its target's hex", [](tclovek& s, tclovek& t) { Order(s, '&', 5, 5, &t); }, false, true, 3, "&"},
        {"& at an unplaced target", [](tclovek& s, tclovek& t) { Order(s, '&', 0, 0, &t), Unplace(t); }, false, false,
         1, ""},
        {"n", [](tclovek& s, tclovek& t) { Order(s, 'n', 0, 0, &t), s.actionTarget = &t; }, true, false, 2, "n"},
        {"Y next to the target",
         [](tclovek& s, tclovek& t) { Order(s, 'Y', 21, 20), s.shotKind = 11, s.actionTarget = &t; }, true, false, 1,
         "Y"},
        {"Y out of reach", [](tclovek& s, tclovek& t) { Order(s, 'Y', 24, 20), s.shotKind = 11, s.actionTarget = &t; },
         false, false, 1, "Y"},
        {"A on an unplaced target, then |",
         [](tclovek& s, tclovek& t) { Order(s, 'A', 0, 0, &t), Order(s, '|', 24, 21), Unplace(t); }, false, true, 1,
         "|"},
        {"an aim in activity 32", [](tclovek& s, tclovek& t) { s.activity = actAim, s.actionTarget = &t; }, true, false,
         1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Fresh();
        tclovek* s = Gunner(1, 20, 20);
        tclovek* t = Human({2, tiny::NationA, 24, 20, 4}, tiny::Soldier);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(s->id, 1);
        t->seenBy[SideTeam[1]] = 1;
        CurrentTick = 103;  // (1 + 103) mod 8 = 0: where no rule decides, the scan finds the target
        c.set(*s, *t);
        ChooseTarget(*s, false);
        EXPECT_EQ(s->fireTarget.get(), c.fireAtTarget ? t : nullptr);
        const HexPos hex = c.fireAtHex
                               ? (s->orders != nullptr && s->orders->letter == '|' ? HexPos{24, 21} : HexPos{24, 20})
                               : HexPos{0, 0};
        EXPECT_EQ((HexPos{s->fireX, s->fireY}), hex);
        EXPECT_EQ(s->fireMode, c.fireMode);
        EXPECT_EQ(Letters(*s), c.ordersLeft);
        EXPECT_EQ(s->fireTargetId, c.fireAtTarget ? t->id : 0);
    }
}

TEST_F(TargetChoiceTest, AnUnplacedTargetLosesEveryReference) {
    tclovek* s = Gunner(1, 20, 20);
    tclovek* other = Gunner(1, 20, 24);
    tclovek* t = Human({2, tiny::NationA, 24, 20, 4}, tiny::Soldier);
    ASSERT_NE(t, nullptr);
    t->seenBy[SideTeam[1]] = 1;
    Order(*s, 'A', 0, 0, t);
    Order(*s, 'M', 30, 30);
    Order(*other, 'A', 0, 0, t);
    other->actionTarget = t;
    Unplace(*t);
    ChooseTarget(*s, false);
    EXPECT_EQ(Letters(*s), "M");
    EXPECT_EQ(Letters(*other), "");
    EXPECT_EQ(other->actionTarget, nullptr);
    EXPECT_EQ(s->fireTarget, nullptr);
}

TEST_F(TargetChoiceTest, AnAttackOnAHexEndsAtOnceOnALastingElement) {
    for (const bool destroyable : {false, true}) {
        SCOPED_TRACE(destroyable ? "destroyable" : "lasting");
        Fresh();
        fixtures::PutObstacles({24, 20, 24, 20});
        DefEnvironments.element[1].destroyable = destroyable;
        tclovek* s = Gunner(1, 20, 20);
        ASSERT_NE(s, nullptr);
        Order(*s, '|', 24, 20);
        ChooseTarget(*s, false);
        EXPECT_EQ((HexPos{s->fireX, s->fireY}), (destroyable ? HexPos{24, 20} : HexPos{0, 0}));
        EXPECT_EQ(Letters(*s), destroyable ? "|" : "");
    }
}

TEST_F(TargetChoiceTest, AHumanInAVehicleIsOnlyAttackedByOrder) {
    tclovek* s = Gunner(1, 20, 20);
    tvehicle* v = Vehicle({2, tiny::NationA, 25, 20, 4}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, 12);
    ASSERT_NE(v, nullptr);
    tclovek* driver = v->driver.get();
    ASSERT_NE(driver, nullptr);
    v->lives = 250;  // no target itself
    driver->seenBy[SideTeam[1]] = 1;
    v->seenBy[SideTeam[1]] = 1;
    EXPECT_EQ(FindNearestTarget(*s), nullptr);
    Order(*s, 'A', 0, 0, driver);
    ChooseTarget(*s, false);
    EXPECT_EQ(s->fireTarget, driver);
    EXPECT_EQ(Letters(*s), "A");
}

TEST_F(TargetChoiceTest, ABuildingGivesUpAnAttackItCannotCarryOut) {
    tbuilding* bunker = Building({1, tiny::NationA, 20, 20, 0}, tiny::Bunker);
    tclovek* t = Human({2, tiny::NationA, 30, 20, 4}, tiny::Soldier);
    ASSERT_NE(bunker, nullptr);
    ASSERT_NE(t, nullptr);
    bunker->shotKind = 7;
    bunker->maxRange = 5;
    t->seenBy[SideTeam[1]] = 1;
    Order(*bunker, 'A', 0, 0, t);
    Order(*bunker, 'A', 0, 0, t);
    ChooseTarget(*bunker, false);
    EXPECT_EQ(Letters(*bunker), "A");
    bunker->maxRange = 12;
    ChooseTarget(*bunker, false);
    EXPECT_EQ(bunker->fireTarget, t);
}

TEST_F(TargetChoiceTest, TimeLapsersNeverScan) {
    tclovek* s = Gunner(1, 20, 20);
    tclovek* t = Seen(2, 24, 20);
    ASSERT_NE(t, nullptr);
    s->shotKind = 23;
    ChooseTarget(*s, true);
    EXPECT_EQ(s->fireTarget, nullptr);
    s->shotKind = 7;
    ChooseTarget(*s, true);
    EXPECT_EQ(s->fireTarget, t);
}

TEST_F(TargetChoiceTest, ATurretFollowsItsCarrier) {
    // A turret record standing with its carrier at (20, 20); the carrier gives the aim.
    tvehicle* carrier = Put<tvehicle>(0, 1, 20, 20);
    tvehicle* turret = Put<tvehicle>(0, 1, 20, 20);
    tclovek* t = Seen(2, 24, 20);
    tclovek* nearer = Seen(2, 22, 20);
    ASSERT_NE(nearer, nullptr);
    turret->chassis = TurretVehicleChassis;
    turret->rotateType = RotateType::Free;
    turret->shotKind = 7;
    turret->maxRange = 20;
    turret->parentVehicle() = carrier;
    struct Case {
        const char* carrierDoes;
        std::function<void()> set;
        tmapobject* fireTarget;
        HexPos fireHex;
    };
    const Case cases[] = {
        {"A", [&] { Order(*carrier, 'A', 0, 0, t); }, t, {0, 0}},
        {"| at an empty hex", [&] { Order(*carrier, '|', 24, 22); }, nullptr, {24, 22}},
        {"| at an occupied hex", [&] { Order(*carrier, '|', 24, 20); }, t, {0, 0}},
        {"aims", [&] { carrier->activity = actAim, carrier->actionTarget = t; }, t, {0, 0}},
        {"nothing", [] {}, nearer, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carrierDoes);
        ClearOrders(carrier);
        carrier->activity = 0;
        carrier->actionTarget = nullptr;
        c.set();
        ChooseTarget(*turret, true);
        EXPECT_EQ(turret->fireTarget.get(), c.fireTarget);
        EXPECT_EQ((HexPos{turret->fireX, turret->fireY}), c.fireHex);
    }
}

TEST_F(TargetChoiceTest, AttackApproachCostRanksByKindAndDistance) {
    // The attacker (side 1) at (10, 10); every target 4 hexes along the row at (14, 10).
    DefBuildings.building[50].kind = BuildingKind::Turret;
    FakeAttackState fake;
    platform::ScopedDevice<SimHooks> guard(&CurrentSimHooks, &SetSimHooks, &fake);
    struct Case {
        const char* target;
        std::function<tmapobject*()> make;
        std::optional<bool> attackState;  // of the attacker's group task
        int32_t cost;
    };
    // Marks are those of side 1 unless `markSide` names another.
    auto human = [](int32_t lives, int16_t mark = -1, int32_t sleep = 0, int32_t markSide = 1) {
        tclovek* h = Put<tclovek>(0, 2, 14, 10);
        h->importance = 10;
        h->lives = lives;
        h->sideMark.Fill(-1);
        h->sideMark[markSide] = mark;
        h->sleepTicks = sleep;
        return h;
    };
    auto vehicle = [](int32_t lives, uint8_t range, int16_t mark = -1) {
        tvehicle* v = Put<tvehicle>(0, 2, 14, 10);
        v->lives = lives;
        v->maxRange = range;
        v->sideMark.Fill(-1);
        v->sideMark[1] = mark;
        return v;
    };
    auto building = [](int32_t type, int32_t occupants, int16_t base = 0, int32_t lives = 1000) {
        tbuilding* b = Put<tbuilding>(0, 2, 14, 10);
        b->buildingType = static_cast<uint8_t>(type);
        b->occupantCount = static_cast<uint8_t>(occupants);
        b->baseNumber = base;
        b->lives = lives;
        b->sideMark.Fill(-1);
        return b;
    };
    const Case cases[] = {
        {"a human of 300 lives", [&] { return human(300); }, std::nullopt, 14},
        {"a human of 200 lives", [&] { return human(200); }, std::nullopt, 264},
        {"a sleeping human", [&] { return human(300, -1, 9); }, std::nullopt, 264},
        {"an armed vehicle", [&] { return vehicle(1000, 8); }, std::nullopt, 74},
        {"an unarmed vehicle", [&] { return vehicle(1000, 0); }, std::nullopt, 224},
        {"a vehicle of 250 lives", [&] { return vehicle(250, 8); }, std::nullopt, -1},
        {"a manned bunker", [&] { return building(tiny::Bunker, 1); }, std::nullopt, 124},
        {"an empty bunker", [&] { return building(tiny::Bunker, 0); }, std::nullopt, -1},
        {"a manned bunker of 250 lives", [&] { return building(tiny::Bunker, 1, 0, 250); }, std::nullopt, -1},
        {"an empty turret of base 2", [&] { return building(50, 0, 2); }, std::nullopt, 124},
        {"an empty turret of no base", [&] { return building(50, 0); }, std::nullopt, -1},
        {"a manned depot", [&] { return building(tiny::Depot, 1); }, std::nullopt, 204},
        {"an empty depot", [&] { return building(tiny::Depot, 0, 2); }, std::nullopt, -1},
        {"a crate",
         [] {
             tcrate* k = Put<tcrate>(0, 0, 14, 10);
             k->sideMark.Fill(-1);
             return k;
         },
         std::nullopt, -1},
        {"a human marked 5", [&] { return human(300, 5); }, std::nullopt, 9},
        {"a human marked -2", [&] { return human(300, -2); }, std::nullopt, -1},
        {"a human marked 5 by another side", [&] { return human(300, 5, 0, 2); }, std::nullopt, 14},
        {"a badly hurt human marked -2, the task attacking", [&] { return human(200, -2); }, false, 264},
        {"a badly hurt human marked -2, the task finishing off", [&] { return human(200, -2); }, true, -1},
        {"a badly hurt vehicle marked 5, the task finishing off", [&] { return vehicle(200, 8, 5); }, true, -1},
        {"a badly hurt vehicle marked 5, no task", [&] { return vehicle(200, 8, 5); }, std::nullopt, 9},
        {"a fit human marked -2, the task attacking", [&] { return human(300, -2); }, false, -1},
        {"a burning depot marked 5, the task attacking",
         [&] {
             tbuilding* b = building(tiny::Depot, 0, 2, 200);
             b->sideMark[1] = 5;
             return b;
         },
         false, -1},
        {"a building site of 200 lives marked 5, the task attacking",
         [&] {
             tbuilding* b = building(tiny::Depot, 0, 2, 200);
             b->activity = actUnderConstruction;
             b->sideMark[1] = 5;
             return b;
         },
         false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        tclovek* attacker = Put<tclovek>(0, 1, 10, 10);
        attacker->taskHandle = c.attackState.has_value() ? 7 : 0;
        fake.state = c.attackState;
        tmapobject* target = c.make();
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(ObjectDistance(*attacker, *target), 4);
        EXPECT_EQ(AttackApproachCost(*attacker, *target), c.cost);
    }
    // Without an attack state the task exempts nothing.
    tclovek* attacker = Put<tclovek>(0, 1, 10, 10);
    attacker->taskHandle = 7;
    fake.state = std::nullopt;
    EXPECT_EQ(AttackApproachCost(*attacker, *human(200, -2)), -1);
}

TEST_F(TargetChoiceTest, TheWeaponPassChoosesEachTick) {
    tclovek* s = Gunner(1, 20, 20);
    tclovek* t = Gunner(2, 24, 20);
    ASSERT_NE(t, nullptr);
    t->seenBy[SideTeam[1]] = 1;
    s->seenBy[SideTeam[2]] = 1;
    RunTicks(8);  // one of them is each soldier's scan tick
    EXPECT_EQ(s->fireTargetId, t->id);
    EXPECT_EQ(t->fireTargetId, s->id);
}

// The scan reads the team's candidate lists near the shooter; the walk over the whole table is the plain form it
// must agree with, at every scan of a battle in which units move, are seen and lost, die and leave their vehicles
// (the lists are built once a tick and again after each such change), and in a world whose sight the test sets by
// hand with random values.
class TargetScanAgreementTest : public TargetChoiceTest {
protected:
    void TearDown() override {
        SetTargetScanCheck(false);
        TargetChoiceTest::TearDown();
    }
};

TEST_F(TargetScanAgreementTest, TheListsChooseAsTheTableWalkInABattle) {
    Fresh();
    PlayerSide = 0;
    // Two armies facing each other across the middle of the map, every other hex of every third row, with a few
    // rifle vehicles (their drivers get out when they are lost) and side-0 creatures between them.
    std::vector<tmapobject*> units;
    for (int32_t side = 1; side <= 2; ++side) {
        for (int32_t k = 0; k < 48; ++k) {
            const int32_t row = 4 + 3 * (k % 14);
            const int32_t column = side == 1 ? 26 - 2 * (k / 14) : 34 + 2 * (k / 14);
            const int32_t x = (row + 1) / 2 + column;
            tmapobject* u =
                k % 12 == 5 ? static_cast<tmapobject*>(Vehicle({side, 1, x, row, side == 1 ? 1 : 4}, tiny::SmallChassis,
                                                               tiny::Combustion, tiny::Manual, tiny::Rifle))
                            : Human({side, side, x, row, side == 1 ? 1 : 4}, tiny::Soldier, {10, 11});
            if (u != nullptr) units.push_back(u);
        }
    }
    for (int32_t k = 0; k < 4; ++k) Gunner(0, (12 * k + 9) / 2 + 30, 6 + 12 * k, 6);
    ASSERT_GT(units.size(), 80u);
    int64_t lives = 0;
    for (const tmapobject* u : units) lives += u->lives;
    SetTargetScanCheck(true);
    ClearTargetScanCounts();
    int32_t chosen = 0;
    for (int32_t t = 0; t < 300; ++t) {
        if (t % 100 == 0) {
            // Every unit sees every other one now and then, as the sight of a moving army comes and goes.
            for (const tmapobject* u : units) {
                if (tmapobject* o = ObjectAt(u->id); o != nullptr && o == u && o->placed)
                    o->seenBy[t % 200 ? 1 : 2] = 1;
            }
            NoteCandidateChange();
        }
        RunTicks(1);
        for (const tmapobject& o : TableObjects()) chosen += o.fireTarget != nullptr;
    }
    const TargetScanStats counts = TargetScanCounts();
    EXPECT_GT(counts.checked, 1000);
    EXPECT_EQ(counts.disagreements, 0);
    EXPECT_GT(chosen, 0);
    int64_t livesAfter = 0;
    for (const tmapobject* u : units) {
        const tmapobject* o = ObjectAt(u->id);
        if (o == u) livesAfter += o->lives;
    }
    EXPECT_LT(livesAfter, lives) << "the armies never fought";
}

TEST_F(TargetScanAgreementTest, TheListsChooseAsTheTableWalkOnRandomSight) {
    std::mt19937 random(199);
    for (int32_t round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Fresh();
        PlayerSide = 0;
        std::vector<tclovek*> soldiers;
        for (int32_t k = 0; k < 120; ++k) {
            const auto row = static_cast<int32_t>(random() % 48) + 1;
            const auto x = (row + 1) / 2 + static_cast<int32_t>(random() % 58) + 1;
            const auto side = static_cast<int32_t>(random() % 4);
            if (!IsHexFree(x, row)) continue;
            if (tclovek* h = Gunner(side, x, row, static_cast<int32_t>(random() % 40))) soldiers.push_back(h);
        }
        // Sight, marks and attitudes at random; the lists are told of the change as the sight code tells them.
        for (tclovek* h : soldiers) {
            for (int32_t team = 0; team < SideCount; ++team) h->seenBy[team] = random() % 3 == 0;
            h->sideMark[1 + random() % 3] = static_cast<int16_t>(static_cast<int32_t>(random() % 5) - 2);
            h->importance = static_cast<int32_t>(random() % 4);
        }
        SideAttitudes[1][3] = Attitude::Friend;
        SideAttitudes[3][2] = Attitude::Neutral;
        NoteCandidateChange();
        SetTargetScanCheck(true);
        ClearTargetScanCounts();
        int32_t found = 0;
        for (tclovek* h : soldiers) found += FindNearestTarget(*h) != nullptr;
        // In the same tick, a few soldiers change side as a script makes them (off the map and on again) and a few
        // step to a neighbouring hex, without sight, so that only their placing tells the lists; the scans after must
        // see them where and what they are now.
        for (size_t k = 0; k < soldiers.size(); k += 7) {
            tclovek& h = *soldiers[k];
            RemoveMovingObject(h, false);
            if (k % 2 == 0) {
                h.side = static_cast<uint8_t>((h.side + 1) % 4);
            } else if (IsHexFree(h.x + 1, h.y)) {
                ++h.x;
            }
            PlaceMovingObject(h, false);
        }
        for (tclovek* h : soldiers) found += FindNearestTarget(*h) != nullptr;
        EXPECT_EQ(TargetScanCounts().disagreements, 0);
        EXPECT_GT(found, 0);
    }
}

}  // namespace
}  // namespace sim

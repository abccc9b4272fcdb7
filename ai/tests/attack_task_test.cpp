// The attack task as mission scripts run it: roaming while the watch reports nothing, the end when the fight is
// over, the ratings written into the enemies' attack priorities (goldens from watch_task_goldens.py), the murder
// option as the target choice sees it, retreat and fuel, a vehicle left without its driver, the end with the watch, and
// its options.
#include "ai/attack_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tests/watch_task_fixture.h"
#include "platform/scoped_hook.h"
#include "simulation/sim_hooks.h"
#include "simulation/target_choice.h"
#include "world/boarding.h"
#include "world/game_state.h"
#include "world/map_areas.h"

namespace ai {
namespace {

class AttackTaskTest : public WatchTaskTest {
protected:
    static McAttackState& Attack(int32_t handle) {
        McAttackState* state = McAttackStateOf(handle % McHandleStep);
        EXPECT_NE(state, nullptr);
        return *state;
    }
    static int16_t MarkOf(const world::tmapobject& object) { return object.sideMark[Watcher]; }
};

TEST_F(AttackTaskTest, TheTaskCommandsTheListedUnitsItHoldsAndTakesItsOptions) {
    world::tclovek& a = Own(15, 10);
    world::tclovek& held = Own(16, 10);
    world::tclovek& off = Own(17, 10);
    world::tclovek& enemy = Enemy(18, 10);
    world::RemoveObjectFromMap(off, false);
    off.placed = false;
    Start("McRegistry(2, [" + GuardedCircle + "]); McCustom(9, " + Ids({&held}) + "); McAttack(5, 256, " +
          Ids({&a, &held, &enemy, &off, &a}) +
          ", [10, -10, 12, [2, 3], [5, 300], [6, 400], [7, 4], [8, [1, 2, 3]], [9, 50], [11, 1], [5], 11]);");
    const McAttackState& state = Attack(2);
    // A unit that a stronger task holds, a unit of another side and one off the map are no attackers.
    EXPECT_EQ(state.attackers, McIntList{a.id});
    EXPECT_EQ(held.taskHandle, 1);
    EXPECT_FALSE(state.noStop);
    EXPECT_TRUE(state.murder);
    EXPECT_TRUE(state.waiting);
    EXPECT_EQ(state.keepIn, (zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 3}));
    EXPECT_EQ(state.retreatLivesPeople, 300);
    EXPECT_EQ(state.retreatLivesVehicles, 400);
    EXPECT_EQ(state.retreatPeople, (zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 4}));
    EXPECT_EQ(state.retreatVehicles, (zorl::McPlace{.kind = zorl::McPlace::Kind::Circle, .x = 1, .y = 2, .radius = 3}));
    EXPECT_EQ(state.fuelLimit, 50);
    TickTo(1);
    EXPECT_EQ(held.orders, nullptr);
    // Handed over when the stronger task ends, the unit becomes an attacker; taken by a stronger one, it leaves.
    Start("KillMc(1);");
    EXPECT_EQ(state.attackers, (McIntList{a.id, held.id}));
    Start("McCustom(9, " + Ids({&a}) + ");");
    EXPECT_EQ(state.attackers, McIntList{held.id});
}

TEST_F(AttackTaskTest, WhileTheWatchReportsNothingIdleAttackersRoamFreeHexesOfTheGuardedArea) {
    world::tclovek& a = Own(15, 10);
    world::tclovek& b = Own(16, 10);
    Start("McRegistry(2, [" + GuardedCircle + "]); McAttack(5, 256, " + Ids({&a, &b}) + ", []);");
    ASSERT_EQ(Attack(1).attackers, (McIntList{a.id, b.id}));
    TickTo(1);
    for (const world::tclovek* unit : {&a, &b}) {
        ASSERT_NE(unit->orders, nullptr);
        EXPECT_EQ(unit->orders->next, nullptr);
        EXPECT_EQ(unit->orders->letter, 'a');
        EXPECT_LE(world::HexDistance(unit->orders->x, unit->orders->y, 6, 4), 2);
    }
    // Between scans nothing happens; at the next scan only the attacker without orders gets one.
    const std::vector<std::string> bOrders = Orders(b);
    world::ClearOrders(&a);
    TickTo(35);
    EXPECT_EQ(a.orders, nullptr);
    TickTo(36);
    EXPECT_EQ(Orders(a).size(), 1u);
    EXPECT_EQ(Orders(b), bOrders);
    // Only a free hex will do: an occupied one, or one with an element or a blocked mark, is drawn again.
    BlockAround(6, 4, 2, {{7, 4}, {5, 3}});
    world::tclovek& standing = Own(5, 3);
    world::ClearOrders(&a);
    world::ClearOrders(&b);
    TickTo(71);
    EXPECT_EQ(Orders(a), std::vector<std::string>{Order('a', 7, 4)});
    EXPECT_EQ(Orders(b), std::vector<std::string>{Order('a', 7, 4)});
    // With no free hex left, 100 draws fail and no order is given.
    world::MapCell(7, 4).blocked = 1;
    world::ClearOrders(&a);
    world::ClearOrders(&b);
    TickTo(400);
    EXPECT_EQ(a.orders, nullptr);
    EXPECT_EQ(b.orders, nullptr);
    EXPECT_EQ(standing.orders, nullptr);
    EXPECT_TRUE(McExists(1));
    EXPECT_TRUE(Attack(1).waiting);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(AttackTaskTest, TheFirstReportEndsTheWaitingAndTheTaskEndsWhenTheEnemiesAreGone) {
    struct Case {
        const char* options;
        bool ends;
    };
    const Case cases[] = {{"[]", true}, {"[10]", false}, {"[10, -10]", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        world::ResetWorldState();
        fixtures::LoadTinyRules();
        MakeFlatMap(24, 16);
        McClearAll();
        tick = 0;
        world::tclovek& a = Own(15, 10);
        world::tclovek& b = Own(16, 10);
        world::tclovek& enemy = Enemy(6, 4, false);
        // Leaving the area, an enemy is forgotten at the next scan.
        Start("McRegistry(2, [" + GuardedCircle + ", [6, 35]]); McAttack(5, 256, " + Ids({&a, &b}) + ", " + c.options +
              ");");
        EXPECT_EQ(Watch().attackCount, 1);
        TickTo(1);
        EXPECT_TRUE(Attack(1).waiting);
        Seen(enemy, true);
        TickTo(36);
        EXPECT_FALSE(Attack(1).waiting);
        EXPECT_EQ(Orders(a), std::vector<std::string>{Order('a', 6, 4)});
        EXPECT_EQ(Orders(b), std::vector<std::string>{Order('a', 6, 4)});
        EXPECT_EQ(MarkOf(enemy), 100);
        EXPECT_EQ(Attack(1).marked, McIntList{enemy.id});

        MoveTo(enemy, 20, 12);
        world::ClearOrders(&a);
        TickTo(71);
        EXPECT_EQ(MarkOf(enemy), -1);
        if (c.ends) {
            EXPECT_EQ(TakeLog(), std::vector<std::string>{"[\"done\",256,2]"});
            EXPECT_FALSE(McExists(1));
            EXPECT_EQ(a.taskHandle, 0);
            EXPECT_EQ(Watch().attackCount, 0);
            continue;
        }
        // With no stop it stays, waiting no more, and without enemies it gives no orders.
        TickTo(300);
        EXPECT_TRUE(TakeLog().empty());
        EXPECT_TRUE(McExists(1));
        EXPECT_FALSE(Attack(1).waiting);
        EXPECT_EQ(a.orders, nullptr);
        EXPECT_EQ(a.taskHandle, 1);
    }
}

TEST_F(AttackTaskTest, TheTaskEndsWhenItsAttackersAreSpent) {
    world::tclovek& a = Own(15, 10);
    world::tclovek& enemy = Enemy(6, 4);
    Start("McRegistry(2, [" + GuardedCircle + "]); McAttack(5, 256, " + Ids({&a}) + ", []);");
    TickTo(1);
    EXPECT_EQ(MarkOf(enemy), 100);
    a.lives = 100;  // no longer ready for duty
    TickTo(36);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"[\"done\",256,0]"});
    EXPECT_FALSE(McExists(1));
    EXPECT_EQ(MarkOf(enemy), -1);
}

TEST_F(AttackTaskTest, AVehicleWhoseDriverGotOutIsNoAttacker) {
    world::tvehicle& tank =
        fixtures::MakeVehicle({.side = Watcher, .nation = 2, .x = 14, .y = 12}, fixtures::tiny::SmallChassis,
                              fixtures::tiny::Combustion, fixtures::tiny::Manual, fixtures::tiny::Gun);
    Enemy(6, 4);
    Start("McRegistry(2, [" + GuardedCircle + "]); McAttack(5, 256, " + Ids({&tank}) + ", []);");
    TickTo(1);
    ASSERT_EQ(Orders(tank).size(), 1u);
    EXPECT_EQ(tank.orders->letter, 'a');
    world::LeaveVehicle(*world::As<world::tclovek>(tank.driver.get()), 15, 13);
    TickTo(36);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"[\"done\",256,0]"});
    EXPECT_FALSE(McExists(1));
}

// The weights of these tests' comparison, fighters against the found strength (watch_task_goldens.py).
std::array<double, 3> GoldenWeights() {
    McStrength fighters;
    fighters.reff = {{{400, 240, 0}, {100, 300, 60}, {0, 0, 0}}};
    McStrength found;
    found.reff = {{{120, 0, 30}, {60, 300, 90}, {20, 10, 50}}};
    fighters.sum = found.sum = 1;
    McCompareStrength(fighters, found);
    return McWeights.w2;
}

TEST(AttackRatingTest, ThePrioritiesMatchTheGoldens) {
    const std::array<double, 3> w2 = GoldenWeights();
    EXPECT_DOUBLE_EQ(w2[0], 0.25202593249525107);
    EXPECT_DOUBLE_EQ(w2[1], 0.68726146222302698);
    EXPECT_DOUBLE_EQ(w2[2], 0.060712605281721885);
    struct Case {
        const char* name;
        std::array<double, 3> w2;
        std::vector<McAttackTarget> targets;
        std::vector<int32_t> priorities;
    };
    const McAttackTarget worker{.canFight = false, .lives = 1000, .defence = 10, .human = true};
    const Case cases[] = {
        {"a worker among fighters: (highest + 1) x 1.2 and the best",
         w2,
         {{true, 1000, 30, {5, 3, 0}, true, 0}, worker, {true, 600, 20, {2, 8, 1}, false, 0}},
         {83, 100, 61}},
        {"fighters only: the best rates 100", w2, {{true, 700, 25, {4, 4, 4}}, {true, 1000, 40, {6, 1, 0}}}, {80, 100}},
        {"no defence rates 100", w2, {{true, 1000, 0, {9, 9, 9}}, {true, 300, 10, {1, 1, 1}}}, {3, 100}},
        {"a human adds round(age / 5)",
         w2,
         {{true, 900, 30, {5, 3, 0}, true, 12}, {true, 900, 30, {5, 3, 0}, true, 38}, {true, 900, 30, {5, 3, 0}}},
         {102, 108, 100}},
        {"no attack values rate 1", w2, {{true, 1000, 30, {0, 0, 0}}, {true, 1000, 30, {5, 3, 0}}}, {0, 100}},
        {"before any comparison the weights are 0: every fighter rates 100",
         {0, 0, 0},
         {{true, 1000, 30, {0, 0, 0}}, {true, 500, 30, {5, 3, 0}}, worker},
         {83, 83, 100}},
        {"only workers", w2, {worker, worker}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(McAttackPriorities(c.targets, c.w2), c.priorities);
    }
}

TEST_F(AttackTaskTest, ABuildingThatCannotFightGetsTheTopPriorityAndTheMarksGoBackAtTheNextStep) {
    world::tclovek& a = Own(15, 10);
    world::tclovek& b = Own(16, 10);
    world::tclovek& enemy = Enemy(5, 3);
    world::tbuilding& depot = fixtures::MakeBuilding({.side = 1, .nation = 1, .x = 7, .y = 6}, fixtures::tiny::Depot);
    Seen(depot, true);
    Start("McRegistry(2, [" + GuardedCircle + ", 9, [6, 35]]); McAttack(5, 256, " + Ids({&a, &b}) + ", [10]);");
    TickTo(1);
    EXPECT_EQ(MarkOf(depot), 100);
    EXPECT_GE(MarkOf(enemy), 0);
    EXPECT_LT(MarkOf(enemy), 100);
    // Both fighters head for the first target of the found list.
    const world::tmapobject& first = enemy.id < depot.id ? static_cast<world::tmapobject&>(enemy) : depot;
    EXPECT_EQ(Orders(a), std::vector<std::string>{Order('a', first.x, first.y)});
    // The enemy walks away and is forgotten: its mark goes back at the next step, the depot's is written again.
    MoveTo(enemy, 20, 12);
    TickTo(36);
    EXPECT_EQ(MarkOf(enemy), -1);
    EXPECT_EQ(MarkOf(depot), 100);
    EXPECT_EQ(Orders(a), std::vector<std::string>{Order('a', depot.x, depot.y)});
    // The release takes the marks back too.
    Start("KillMc(1);");
    EXPECT_EQ(MarkOf(depot), -1);
}

TEST_F(AttackTaskTest, WithMurderADisabledTargetKeepsItsMarkOutOfTheReset) {
    for (const bool murder : {false, true}) {
        SCOPED_TRACE(murder ? "murder" : "no murder");
        world::ResetWorldState();
        fixtures::LoadTinyRules();
        MakeFlatMap(24, 16);
        McClearAll();
        tick = 0;
        world::tclovek& a = Own(15, 10);
        world::tclovek& sleeper = Enemy(6, 4);
        world::tclovek& awake = Enemy(7, 4);
        sleeper.sleepTicks = 500;  // it still fights when woken, so the watch finds it
        Start("McRegistry(2, [" + GuardedCircle + ", [6, 35]]); McAttack(5, 256, " + Ids({&a}) + ", [10" +
              (murder ? ", 12" : "") + "]);");
        TickTo(1);
        EXPECT_GE(MarkOf(sleeper), 0);
        EXPECT_EQ(Attack(1).marked.size(), murder ? 1u : 2u);
        MoveTo(sleeper, 20, 12);
        MoveTo(awake, 21, 12);
        TickTo(36);
        EXPECT_EQ(MarkOf(awake), -1);
        EXPECT_EQ(MarkOf(sleeper) >= 0, murder);
    }
}

// The simulation's questions about attack tasks, answered by the task table.
class AttackStateHooks final : public sim::SimHooks {
public:
    std::optional<bool> McAttackState(int32_t handle) override { return McAttackMurder(handle); }
};

TEST_F(AttackTaskTest, TheTargetChoiceKeepsTheMarksOfBadlyHurtHumansOnlyForAttackersThatMurder) {
    AttackStateHooks hooks;
    platform::ScopedDevice<sim::SimHooks> installed(sim::CurrentSimHooks, sim::SetSimHooks, &hooks);
    world::tclovek& attacker = Own(10, 8);
    world::tclovek& loner = Own(10, 9);
    world::tclovek& target = Enemy(12, 8);
    target.sideMark[Watcher] = 7;
    target.lives = 200;
    const int32_t distance = world::HexDistance(attacker.x, attacker.y, target.x, target.y);
    const int32_t unmarked = target.importance + 250 + distance;  // badly hurt
    struct Case {
        const char* options;
        int32_t cost;
    };
    const Case cases[] = {{"[]", unmarked}, {"[12]", 7 + distance}, {"[12, -12]", unmarked}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        McClearAll();
        attacker.taskHandle = 0;
        Start("McRegistry(2, []); McAttack(5, 256, " + Ids({&attacker}) + ", " + c.options + ");");
        ASSERT_EQ(attacker.taskHandle, 1);
        EXPECT_EQ(McAttackMurder(1), std::optional<bool>(std::string(c.options) == "[12]"));
        EXPECT_EQ(sim::AttackApproachCost(attacker, target), c.cost);
        // A unit of no attack task follows the mark.
        EXPECT_EQ(sim::AttackApproachCost(loner, target), 7 + world::HexDistance(loner.x, loner.y, 12, 8));
    }
    EXPECT_EQ(McAttackMurder(256), std::nullopt);
    EXPECT_EQ(McAttackMurder(0), std::nullopt);
}

TEST_F(AttackTaskTest, WoundedAttackersFallBackAndVehiclesLowOnFuelAreReported) {
    // A human is able below 250 lives only while stimulated.
    world::SideTechState[5][Watcher].researched = 1;
    const int32_t area = world::NewArea("retreat", 0, false, ' ', 18, 10, 2, 2);
    world::AreaAt(area)->hexes.At(0, 0) = 1;
    world::tclovek& fighter = Own(15, 10);
    world::tclovek& toArea = Own(16, 10);
    world::tclovek& stops = Own(17, 10);
    world::tvehicle& tank =
        fixtures::MakeVehicle({.side = Watcher, .nation = 2, .x = 14, .y = 12}, fixtures::tiny::SmallChassis,
                              fixtures::tiny::Combustion, fixtures::tiny::Manual, fixtures::tiny::Gun);
    toArea.lives = 240;
    stops.lives = 240;
    tank.fuel = 40;
    // The second task has no retreat place: its wounded only stop.
    Start("McRegistry(2, [" + GuardedCircle + "]); McAttack(5, 256, " + Ids({&fighter, &toArea, &tank}) + ", [[7, " +
          std::to_string(area) + "], [6, 600], [8, [12, 12, 3]], [9, 41]]); McAttack(5, 256, " + Ids({&stops}) +
          ", []);");
    world::OrderNode* walk = world::AddOrder(stops, false);
    walk->letter = 'M';
    walk->x = 3, walk->y = 3;
    TickTo(1);
    EXPECT_EQ(Orders(toArea), std::vector<std::string>{"M area " + std::to_string(area)});
    EXPECT_EQ(stops.orders, nullptr);
    ASSERT_EQ(Orders(fighter).size(), 1u);
    EXPECT_EQ(fighter.orders->letter, 'a');
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"[\"fuel\",256," + std::to_string(tank.id) + "]"});
    // A vehicle below its retreat lives heads for the centre of its circle, and is no fighter to report.
    world::ClearOrders(&fighter);
    tank.lives = 500;
    TickTo(36);
    EXPECT_EQ(Orders(tank), std::vector<std::string>{Order('M', 12, 12)});
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(Orders(fighter).size(), 1u);
}

}  // namespace
}  // namespace ai

// The automatic target choice: what a soldier, an engineer, a scientist and a vehicle paint and note, the tasks by
// class and head order, the caution of wounded player units, the retreat of attacked ones and the values held below
// "no goal" while attacked.
#include "simulation/auto_target.h"

#include <gtest/gtest.h>

#include <string>

#include "simulation/firing_positions.h"
#include "simulation/path_search.h"
#include "simulation/target_choice.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/boarding.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_removal.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/side_options.h"

namespace sim {
namespace {

using fixtures::MakeAt;
namespace tiny = fixtures::tiny;
using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

// The search limit of these tests: a work radius of 20 hexes, an attack radius of the range + 22.
constexpr int32_t Limit = 500;

class AutoTargetTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(60, 30);
        world::PlayerSide = 1;
    }
    void TearDown() override {
        world::PlayerSide = 0;
        world::SideWoundedRetreat.Fill(0);
        world::SideNonSoldierRetreat.Fill(0);
        SimulationTest::TearDown();
    }

    static tclovek* Man(int32_t side, int32_t humanClass, int32_t x, int32_t y) {
        tclovek* h = Human(MakeAt{side, side == 2 ? tiny::NationB : tiny::NationA, x, y, 0}, humanClass);
        if (h != nullptr) h->state = world::TrafficState::Moving;
        return h;
    }
    // An enemy soldier every team sees.
    static tclovek* Enemy(int32_t x, int32_t y) {
        tclovek* e = Man(2, tiny::Soldier, x, y);
        if (e != nullptr) e->seenBy.Fill(1);
        return e;
    }
    static tbuilding* Site(int32_t side, int32_t x, int32_t y) {
        tbuilding* b = Building(MakeAt{side, tiny::NationA, x, y, 0}, tiny::Depot);
        if (b != nullptr) {
            b->activity = world::actUnderConstruction;
            b->lives = 300;
        }
        return b;
    }
    static void Order(tmapobject& unit, uint8_t letter) {
        world::OrderNode* o = world::SetOrder(unit, false);
        o->letter = letter;
    }
    static uint8_t GoalAt(int32_t x, int32_t y, int32_t facing = 6) { return PathSearch().Goal(x, y, facing); }
};

// The soldier stands at (20, 15), two steps east of the ring of a building site of its side at (16, 15). An enemy
// 10 hexes east costs 10 (importance 0 + distance): its positions within range 5 get 10 div 5 = 2 and the ring 30.
// Hand-checked: the nearest position of byte 2, (26, 15), is 6 steps east and scores 6 x 25 + 5 x 2 = 160; the ring's
// (18, 15) scores 2 x 25 + 5 x 30 = 200, so the soldier goes east (move code 2, twice). An enemy 14 hexes east puts
// its nearest positions 9 or 10 steps away, 260, and the ring wins: west (code 5, twice).
TEST_F(AutoTargetTest, ASoldierPaintsAnEnemyAndABuildingSiteAndGoesToTheCheaper) {
    const struct {
        const char* name;
        int32_t enemyX;
        int32_t result;
    } cases[] = {
        {"a near enemy", 30, 0x22},
        {"a far enemy", 34, 0x55},
    };
    tclovek* s = Man(1, tiny::Soldier, 20, 15);
    tbuilding* b = Site(1, 16, 15);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(b, nullptr);
    s->minRange = 1;
    s->maxRange = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* e = Enemy(c.enemyX, 15);
        ASSERT_NE(e, nullptr);
        Order(*s, '~');
        EXPECT_EQ(FindAutoTargetPath(*s, Limit), c.result);
        const int32_t cost = AttackApproachCost(*s, *e);
        EXPECT_EQ(cost, c.enemyX - 20);
        EXPECT_EQ(GoalAt(c.enemyX - 4, 15), cost / 5) << "a position well within range";
        EXPECT_EQ(GoalAt(18, 15), 30) << "the ring";
        EXPECT_EQ(GoalAt(20, 15), tpathsearch::NoGoal);
        world::RemoveGameObject(*e, false);
    }
}

// A wounded unit of the player does not go hunting: it takes an enemy it can hit from where it stands, and the
// search ends there without a charge. A scientist keeps to its other tasks when it painted any.
TEST_F(AutoTargetTest, AWoundedPlayerUnitOnlyFiresFromWhereItStands) {
    const struct {
        const char* name;
        int32_t humanClass;
        int32_t lives;
        int32_t enemyX;
        bool site;
        int32_t result;
        char letter;
        bool enemyChosen;
        uint8_t goalMarked;
        bool charged;
    } cases[] = {
        {"wounded soldier, enemy in reach", tiny::Soldier, 400, 24, false, 0, 'A', true, 0, false},
        {"wounded soldier, enemy out of reach", tiny::Soldier, 400, 28, false, -1, ' ', false, 0, false},
        {"wounded soldier beside a site", tiny::Soldier, 400, 24, true, 0, 'A', true, 1, false},
        {"wounded scientist beside a site", tiny::Scientist, 400, 24, true, 0x55, 'h', false, 1, true},
        {"a soldier of 501 lives hunts", tiny::Soldier, 501, 24, false, 0, 'A', true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* u = Man(1, c.humanClass, 20, 15);
        tclovek* e = Enemy(c.enemyX, 15);
        tbuilding* b = c.site ? Site(1, 16, 15) : nullptr;
        ASSERT_NE(u, nullptr);
        ASSERT_NE(e, nullptr);
        u->lives = c.lives;
        u->shotKind = e->shotKind;
        u->minRange = 1;
        u->maxRange = 5;
        Order(*u, '~');
        PathSearchBudget = 4000;
        EXPECT_EQ(FindAutoTargetPath(*u, Limit), c.result);
        EXPECT_EQ(AutoChoiceLetter, c.letter);
        EXPECT_EQ(AutoChoiceObject == e, c.enemyChosen);
        EXPECT_EQ(PathSearch().goalMarked, c.goalMarked);
        EXPECT_EQ(PathSearch().immediateTarget, 0);
        EXPECT_EQ(PathSearchBudget != 4000, c.charged);
        for (tmapobject* o : {static_cast<tmapobject*>(u), static_cast<tmapobject*>(e), static_cast<tmapobject*>(b)})
            if (o != nullptr) world::RemoveGameObject(*o, false);
    }
}

// An engineer of the player hit by another side's soldier 4 hexes east, its side letting wounded units run: the
// escape vector is twice (-4, 0), so the goal lies 5 hexes west. Beside its own empty vehicle it has no goal: it is
// to get in instead. Either way the attack is forgotten, so it runs once per attack.
TEST_F(AutoTargetTest, AnAttackedEngineerRetreatsOnceAlongTheEscapeVector) {
    world::SideWoundedRetreat[1] = 1;
    tclovek* u = Man(1, tiny::Engineer, 20, 15);
    tclovek* attacker = Enemy(24, 15);
    tvehicle* car =
        Vehicle(MakeAt{1, tiny::NationA, 22, 20, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(attacker, nullptr);
    ASSERT_NE(car, nullptr);
    world::LeaveVehicle(*car->driver.get(), 26, 22);
    const struct {
        const char* name;
        bool ownVehicle;
        int32_t goalX;
        int32_t goalY;
        uint8_t goalMarked;
        int32_t result;
    } cases[] = {
        {"in the open", false, 15, 15, 1, 0x55},
        {"beside its own empty vehicle", true, 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u->lives = 450;
        u->lastAttackerId = attacker->id;
        u->lastHitTick = 7;
        u->postX = c.ownVehicle ? -1 : 0;
        u->postY = c.ownVehicle ? car->id : 0;
        Order(*u, '~');
        EXPECT_EQ(FindAutoTargetPath(*u, Limit), c.result);
        EXPECT_EQ(AutoChoiceLetter, '{');
        EXPECT_EQ(AutoChoiceObject, nullptr);
        EXPECT_EQ(PathSearch().goalX, c.goalX);
        EXPECT_EQ(PathSearch().goalY, c.goalY);
        EXPECT_EQ(PathSearch().goalMarked, c.goalMarked);
        if (c.goalMarked != 0) EXPECT_EQ(GoalAt(c.goalX, c.goalY), 0);
        EXPECT_EQ(u->lastAttackerId, 0);
        EXPECT_EQ(u->lastHitTick, 0);
    }
    // Attacked by its own side, or with the option off, it is no retreat.
    for (const bool ownSide : {true, false}) {
        SCOPED_TRACE(ownSide ? "hit by its own side" : "the option off");
        u->postX = 0;
        u->lastAttackerId = ownSide ? car->id : attacker->id;
        world::SideWoundedRetreat[1] = ownSide ? 1 : 0;
        Order(*u, '~');
        FindAutoTargetPath(*u, Limit);
        EXPECT_NE(AutoChoiceLetter, '{');
        EXPECT_NE(u->lastAttackerId, 0);
    }
}

// A computer side's engineer with 900 lives hit while its side lets wounded units run: every task counts a hundred
// times, so the building site's ring (10) would be 1,000 and is held at 254; the attack (0) keeps its cost div 5.
// With that much life and goals painted it does not run; with 450 lives it paints the same (a computer side's unit
// is never cautious) and then runs.
TEST_F(AutoTargetTest, AnAttackedComputerEngineerHoldsItsValuesBelowNoGoal) {
    tclovek* u = Man(2, tiny::Engineer, 20, 15);
    tbuilding* b = Building(MakeAt{2, tiny::NationB, 16, 15, 0}, 11);
    tclovek* attacker = Man(1, tiny::Soldier, 30, 15);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(attacker, nullptr);
    b->activity = world::actUnderConstruction;
    b->lives = 300;
    attacker->seenBy.Fill(1);
    u->shotKind = attacker->shotKind;
    u->minRange = 1;
    u->maxRange = 5;
    u->lives = 900;
    world::SideWoundedRetreat[2] = 1;
    const int32_t cost = AttackApproachCost(*u, *attacker);
    ASSERT_EQ(cost, 10);

    u->lastAttackerId = attacker->id;
    Order(*u, '~');
    FindAutoTargetPath(*u, Limit);
    EXPECT_EQ(GoalAt(18, 15), 254) << "the ring";
    EXPECT_EQ(GoalAt(17, 17), tpathsearch::NoGoal) << "the entrance, 264, is not painted";
    EXPECT_EQ(GoalAt(26, 15), cost / 5) << "a firing position";
    EXPECT_NE(AutoChoiceLetter, '{');
    EXPECT_EQ(u->lastAttackerId, attacker->id);

    // Wounded, it paints the same and runs all the same: a computer side's unit is never cautious.
    u->lives = 450;
    Order(*u, '~');
    FindAutoTargetPath(*u, Limit);
    EXPECT_EQ(GoalAt(18, 15), 254);
    EXPECT_EQ(GoalAt(26, 15), cost / 5);
    EXPECT_EQ(AutoChoiceLetter, '{');
    EXPECT_EQ(u->lastAttackerId, 0);
}

}  // namespace
}  // namespace sim

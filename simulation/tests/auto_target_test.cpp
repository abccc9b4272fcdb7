// The automatic target choice: what a soldier, an engineer, a scientist and a vehicle paint and note, the tasks by
// class and head order, the caution of wounded player units, the retreat of attacked ones and the values held below
// "no goal" while attacked.
#include "simulation/auto_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "simulation/delayed_events.h"
#include "simulation/firing_positions.h"
#include "simulation/goal_maps.h"
#include "simulation/path_search.h"
#include "simulation/target_choice.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/bases.h"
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
        world::SideVehicleRetreat.Fill(0);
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
        if (c.goalMarked != 0) {
            EXPECT_EQ(GoalAt(c.goalX, c.goalY), 0);
        }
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

// The scene of the class tasks: the unit at (20, 15), a building site two steps west of it (ring hex (18, 15)), a
// vehicle of its side at 600 lives (a hex beside its body: (28, 15)) and a soldier of its side at 600 lives (a hex
// beside it: (21, 20)). Each class type paints its own tasks at their base values, the friends' at base + 20.
TEST_F(AutoTargetTest, EachClassTypeTakesItsOwnTasksAndTheHeadOrderLeavesSomeOut) {
    tbuilding* site = Site(1, 16, 15);
    tvehicle* car =
        Vehicle(MakeAt{1, tiny::NationA, 26, 15, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    tclovek* friendly = Man(1, tiny::Soldier, 20, 20);
    ASSERT_NE(site, nullptr);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(friendly, nullptr);
    car->lives = 600;
    friendly->lives = 600;
    const struct {
        const char* name;
        int32_t humanClass;
        uint8_t letter;
        int32_t ring;
        int32_t vehicle;
        int32_t human;
    } cases[] = {
        {"soldier", tiny::Soldier, '~', 30, 255, 255},
        {"engineer", tiny::Engineer, '~', 10, 255, 255},
        {"mechanic", tiny::Mechanic, '~', 30, 20, 255},
        {"scientist", tiny::Scientist, '~', 30, 255, 20},
        {"engineer, '^' leaves out building", tiny::Engineer, '^', 255, 255, 255},
        {"mechanic, '/' only repairs vehicles", tiny::Mechanic, '/', 255, 20, 255},
        {"scientist, '/'", tiny::Scientist, '/', 255, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* u = Man(1, c.humanClass, 20, 15);
        ASSERT_NE(u, nullptr);
        Order(*u, c.letter);
        PathSearch().goalMarked = 1;
        PathSearch().Goal(18, 15) = 77;
        FindAutoTargetPath(*u, Limit);
        const bool painted = c.ring != 255 || c.vehicle != 255 || c.human != 255;
        EXPECT_EQ(PathSearch().goalMarked, painted ? 1 : 0);
        if (painted) {
            EXPECT_EQ(GoalAt(18, 15), c.ring);
            EXPECT_EQ(GoalAt(28, 15), c.vehicle);
            EXPECT_EQ(GoalAt(21, 20), c.human);
        }
        world::RemoveGameObject(*u, false);
    }
}

// A scientist's goals beside a friend by the friend's lives: 20 from 500, 10 from 250, 5 below (0 for a scientist);
// none at full lives.
TEST_F(AutoTargetTest, AFriendsNeedRanksItsCare) {
    tclovek* u = Man(1, tiny::Scientist, 20, 15);
    ASSERT_NE(u, nullptr);
    const struct {
        const char* name;
        int32_t humanClass;
        int32_t lives;
        int32_t value;
    } cases[] = {
        {"full lives", tiny::Soldier, 1000, 255},
        {"999", tiny::Soldier, 999, 20},
        {"500", tiny::Soldier, 500, 20},
        {"499", tiny::Soldier, 499, 10},
        {"250", tiny::Soldier, 250, 10},
        {"249", tiny::Soldier, 249, 5},
        {"a scientist at 249", tiny::Scientist, 249, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* f = Man(1, c.humanClass, 24, 15);
        ASSERT_NE(f, nullptr);
        f->lives = c.lives;
        Order(*u, '~');
        FindAutoTargetPath(*u, Limit);
        EXPECT_EQ(c.value == 255 ? PathSearch().goalMarked : GoalAt(23, 15), c.value == 255 ? 0 : c.value);
        world::RemoveGameObject(*f, false);
    }
}

// A vehicle of side 1 at (20, 15) with a weapon fixed ahead, range 1..5, notes an enemy only while it stands on one
// of that enemy's positions at its own facing; the positions of an enemy 4 hexes east face east (1).
TEST_F(AutoTargetTest, AVehicleNotesACandidateOnlyWhereItStandsOnAGoal) {
    tvehicle* v =
        Vehicle(MakeAt{1, tiny::NationA, 20, 15, 1}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(v, nullptr);
    v->rotateType = world::RotateType::Firm;
    v->minRange = 1;
    v->maxRange = 5;
    const struct {
        const char* name;
        int32_t enemyX;
        uint8_t dir;
        char letter;
    } cases[] = {
        {"in range, facing it", 24, 1, 'A'},
        {"in range, facing away", 24, 4, ' '},
        {"out of range", 34, 1, ' '},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* e = Enemy(c.enemyX, 15);
        ASSERT_NE(e, nullptr);
        v->dir = c.dir;
        Order(*v, '~');
        FindAutoTargetPath(*v, Limit);
        EXPECT_EQ(PathSearch().goalMarked, 1);
        EXPECT_EQ(AutoChoiceLetter, c.letter);
        EXPECT_EQ(AutoChoiceObject == e, c.letter == 'A');
        world::RemoveGameObject(*e, false);
    }
    // Two enemies in range: the cheaper second one replaces the first, unless the vehicle fires at the first.
    v->dir = 1;
    tclovek* first = Enemy(24, 15);
    tclovek* second = Enemy(23, 15);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->importance = 50;  // 54 div 5: the vehicle's hex gets 10 from the first, 0 from the second
    for (const bool firing : {false, true}) {
        SCOPED_TRACE(firing ? "firing at the first" : "firing at nothing");
        v->fireTargetId = firing ? first->id : 0;
        Order(*v, '~');
        FindAutoTargetPath(*v, Limit);
        EXPECT_EQ(AutoChoiceObject.get(), firing ? first : second);
    }
}

// A crane (weapon 13) of side 1 at (20, 15) works on the building site and the damaged building of its side within
// its reach: their work positions at 0, the same as the work order paints. The sound building and the other side's
// site get nothing.
TEST_F(AutoTargetTest, ACranePaintsTheWorkPositionsOfSitesAndDamagedBuildings) {
    tvehicle* crane =
        Vehicle(MakeAt{1, tiny::NationA, 20, 15, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    tbuilding* site = Site(1, 28, 15);
    tbuilding* damaged = Building(MakeAt{1, tiny::NationA, 14, 22, 0}, tiny::Workshop);
    tbuilding* sound = Building(MakeAt{1, tiny::NationA, 30, 24, 0}, tiny::Factory);
    tbuilding* theirs = Building(MakeAt{2, tiny::NationB, 12, 8, 0}, 11);
    ASSERT_NE(crane, nullptr);
    ASSERT_NE(site, nullptr);
    ASSERT_NE(damaged, nullptr);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(theirs, nullptr);
    crane->weapon = 13;
    damaged->lives = 600;
    theirs->activity = world::actUnderConstruction;

    tpathsearch& search = PathSearch();
    ResetVehicleSearch(search);
    PaintWorkPositions(search, *crane, site, 0);
    PaintWorkPositions(search, *crane, damaged, 0);
    const std::vector<uint8_t> expected(search.goalDistance, search.goalDistance + sizeof(search.goalDistance));
    Order(*crane, '~');
    FindAutoTargetPath(*crane, Limit);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), search.goalDistance));
    EXPECT_EQ(GoalAt(25, 15, 4), 0) << "three hexes west of the site";
    // Under '^' a crane hunts, and its weapon attacks nothing: no goals.
    Order(*crane, '^');
    FindAutoTargetPath(*crane, Limit);
    EXPECT_EQ(search.goalMarked, 0);
}

// A damaged vehicle of the player hit by another side, its side letting damaged vehicles run: 7 hexes away from the
// attacker, once.
TEST_F(AutoTargetTest, ARetreatingVehiclePaintsItsRetreatGoal) {
    world::SideVehicleRetreat[1] = 1;
    tvehicle* v =
        Vehicle(MakeAt{1, tiny::NationA, 20, 15, 1}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    tclovek* attacker = Enemy(24, 15);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(attacker, nullptr);
    v->lives = 400;
    v->lastAttackerId = attacker->id;
    v->lastHitTick = 3;
    Order(*v, '~');
    EXPECT_GT(FindAutoTargetPath(*v, Limit), 0);
    EXPECT_EQ(AutoChoiceLetter, '{');
    EXPECT_EQ(AutoChoiceObject, nullptr);
    EXPECT_EQ(PathSearch().goalX, 13);
    EXPECT_EQ(PathSearch().goalY, 15);
    for (int32_t f = 0; f < tpathsearch::Facings; ++f) EXPECT_EQ(GoalAt(13, 15, f), 0) << f;
    EXPECT_EQ(v->lastAttackerId, 0);
    EXPECT_EQ(v->lastHitTick, 0);
    world::SideVehicleRetreat[1] = 0;
}

// A depot of side 1 at (26, 15) that uses cans, its base holding some: a carrier goes to its entrance (27, 17) to
// fetch them, unless it serves that depot already or is under attack; a cargo vehicle paints its own entrance goals.
TEST_F(AutoTargetTest, ACarrierFetchesMaterialForABuildingThatUsesIt) {
    tbuilding* user = Building(MakeAt{1, tiny::NationA, 26, 15, 0}, tiny::Depot);
    ASSERT_NE(user, nullptr);
    user->transport = user;
    user->buildingMaterial = world::Material::Cans;
    world::ResourcePool* pool = world::PoolOfBase(user->baseNumber);
    ASSERT_NE(pool, nullptr);
    pool->cans = 30;
    tclovek* u = Man(1, tiny::Engineer, 20, 15);
    tclovek* attacker = Enemy(50, 5);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(attacker, nullptr);
    attacker->seenBy.Fill(0);
    const struct {
        const char* name;
        bool serves;
        bool attacked;
        bool painted;
    } cases[] = {
        {"a building to serve", false, false, true},
        {"the building it serves", true, false, false},
        {"under attack", false, true, false},
    };
    world::SideWoundedRetreat[1] = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u->transport = c.serves ? user : nullptr;
        u->lastAttackerId = c.attacked ? attacker->id : 0;
        Order(*u, '~');
        FindAutoTargetPath(*u, Limit);
        EXPECT_EQ(PathSearch().goalMarked == 1 && GoalAt(27, 17) == 0, c.painted);
        if (c.painted) {
            EXPECT_EQ(AutoChoiceLetter, '<');
        }
    }
    world::RemoveGameObject(*u, false);

    tvehicle* bay = Vehicle(MakeAt{1, tiny::NationA, 16, 22, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual,
                            tiny::CargoBay);
    ASSERT_NE(bay, nullptr);
    tpathsearch& search = PathSearch();
    ResetVehicleSearch(search);
    PaintVehicleEntranceGoals(search, *bay, *user);
    const std::vector<uint8_t> expected(search.goalDistance, search.goalDistance + sizeof(search.goalDistance));
    Order(*bay, '~');
    FindAutoTargetPath(*bay, Limit);
    EXPECT_EQ(search.goalMarked, 1);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), search.goalDistance));
}

}  // namespace
}  // namespace sim

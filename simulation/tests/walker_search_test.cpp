// The walker search: its results and expansions against an independent model (walker_search_model.py), the first-
// moves packing, the tie-break, the expansion cap and the budget, the arrival rule, the goal maps of the orders and
// the step costs of occupied hexes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "simulation/auto_choice.h"
#include "simulation/delayed_events.h"
#include "simulation/goal_maps.h"
#include "simulation/path_search.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"

namespace sim {
namespace {

using fixtures::HexRect;
using fixtures::MakeAt;
namespace tiny = fixtures::tiny;
using world::tbuilding;
using world::tclovek;

class WalkerSearchTest : public fixtures::SimulationTest {
protected:
    void TearDown() override {
        world::MicroLogicParams = savedParams;
        world::PlayerSide = 0;
        SimulationTest::TearDown();
    }

    // A soldier of side 1 at (x, y), moving, not nervous.
    tclovek* Walker(int32_t x, int32_t y, int32_t side = 1) {
        tclovek* h = Human(MakeAt{side, 1, x, y, 0}, tiny::Soldier);
        if (h != nullptr) {
            h->state = world::TrafficState::Moving;
            h->stateValue = 0;
        }
        return h;
    }
    static void MoveTo(tclovek& h, int32_t x, int32_t y) {
        world::RemoveObjectFromMap(h, false);
        h.x = x;
        h.y = y;
        world::PlaceObjectOnMap(h, false);
    }
    static world::OrderNode& Order(world::tmapobject& object, uint8_t letter, int32_t x, int32_t y) {
        world::OrderNode* o = world::SetOrder(object, false);
        o->letter = letter;
        o->x = x;
        o->y = y;
        return *o;
    }
    static void WallIn(int32_t x, int32_t y) {
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t nx = x + world::HexDx[static_cast<size_t>(d)];
            const int32_t ny = y + world::HexDy[static_cast<size_t>(d)];
            fixtures::PutWall(HexRect{nx, ny, nx, ny});
        }
    }
    // The first hex within r of (cx, cy) whose goal byte differs from the expected one, or "".
    static std::string GoalMismatch(int32_t cx, int32_t cy, int32_t r,
                                    const std::function<int32_t(int32_t, int32_t)>& expected) {
        tpathsearch& search = PathSearch();
        for (int32_t y = cy - r; y <= cy + r; ++y) {
            for (int32_t x = cx - r; x <= cx + r; ++x) {
                if (!world::IsHexOnMap(x, y) || world::HexDistance(x, y, cx, cy) > r) continue;
                const int32_t got = search.Goal(x, y);
                if (got != expected(x, y)) {
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(got) +
                           ", expected " + std::to_string(expected(x, y));
                }
            }
        }
        return "";
    }

    world::tmicrologic savedParams = world::MicroLogicParams;
};

// Against the model: a 40 x 40 bare map with a wall across row 20 and a gap at column 15.
TEST_F(WalkerSearchTest, MoveOrdersGiveTheModelsResultsAndExpansions) {
    MakeBareMap(40, 40);
    fixtures::PutWall(HexRect{0, 20, 14, 20});
    fixtures::PutWall(HexRect{16, 20, 60, 20});
    tclovek* h = Walker(30, 30);
    ASSERT_NE(h, nullptr);
    struct Case {
        const char* name;
        world::HexPos start;
        world::HexPos goal;
        int32_t result;
        int32_t expansions;
        int32_t bestScore;
    };
    // Printed by simulation/tests/walker_search_model.py.
    const Case cases[] = {
        {"through the gap", {30, 30}, {30, 10}, 102, 761, 1000},
        {"back through the gap", {40, 15}, {22, 28}, 85, 310, 950},
        {"open ground", {25, 25}, {28, 27}, 51, 12, 75},
        {"beside the wall", {20, 21}, {24, 21}, 34, 9, 100},
        {"start on the goal", {20, 5}, {20, 5}, 0, 1, 0},
        {"goal in the wall", {30, 30}, {35, 20}, -1, 0, 32767},
        {"goal off the map", {30, 30}, {0, 30}, -1, 0, 32767},
        {"goal on the edge", {20, 10}, {20, 0}, 17, 30, 220},
        {"goal in the gap", {18, 25}, {15, 20}, 102, 20, 125},
    };
    for (const Case& c : cases) {
        MoveTo(*h, c.start.x, c.start.y);
        Order(*h, 'M', c.goal.x, c.goal.y);
        PathSearchBudget = 4000;
        EXPECT_EQ(FindPath(*h, 32000), c.result) << c.name;
        EXPECT_EQ(PathSearch().expansions, c.expansions) << c.name;
        EXPECT_EQ(PathSearch().bestScore, c.bestScore) << c.name;
        // A goal in the wall or off the map ends the search before it runs, and costs nothing.
        const bool searched = c.expansions > 0;
        EXPECT_EQ(PathSearchBudget, searched ? 4000 - c.expansions - 1000 : 4000) << c.name;
    }
}

TEST_F(WalkerSearchTest, MinPlanDecidesHowManyMovesArePacked) {
    MakeBareMap(40, 40);
    tclovek* h = Walker(20, 30);
    ASSERT_NE(h, nullptr);
    // Six steps east, each move code 2.
    const struct {
        int32_t minPlan;
        int32_t result;
    } cases[] = {{16, 0x22}, {256, 0x222}, {4096, 0x2222}, {65536, 0x2222}, {5, 0x22}, {2, 0x2}};
    for (const auto& c : cases) {
        world::MicroLogicParams.minPlan = c.minPlan;
        Order(*h, 'M', 26, 30);
        EXPECT_EQ(FindPath(*h, 32000), c.result) << "MIN_PLAN " << c.minPlan;
    }
}

// Two goals at the same cost: the one scored first (directions in the order 0, 5, 1, 3, 2, 4) stays the best.
TEST_F(WalkerSearchTest, EqualScoresKeepTheFirstScored) {
    MakeBareMap(40, 40);
    tclovek* h = Walker(20, 20);
    ASSERT_NE(h, nullptr);
    const struct {
        world::HexPos around;  // the neighbours of this hex are the goals
        int32_t result;
    } cases[] = {
        {{21, 19}, 1},  // directions 0 and 1 reach a goal
        {{18, 19}, 6},  // directions 5 and 4
        {{21, 22}, 4},  // directions 3 and 2
    };
    for (const auto& c : cases) {
        Order(*h, 'C', c.around.x, c.around.y);
        EXPECT_EQ(FindPath(*h, 32000), c.result) << c.around.x << ", " << c.around.y;
        EXPECT_EQ(PathSearch().bestScore, 25);
    }
}

// The largest open map: each hex is expanded once at the cost at which it settles, so a walker's search stays
// below the expansion cap wherever its goal lies. A goal walled in ends with the whole map searched and no path; one
// held by a standing unit gives the first moves towards its substitute ring; the automatic search runs its five
// passes over the same map. Either charges its expansions and 1,000.
TEST_F(WalkerSearchTest, TheLargestMapIsSearchedWithinTheExpansionCap) {
    MakeBareMap(161, 200);
    WallIn(140, 180);
    WallIn(105, 195);
    tclovek* standing = Walker(105, 195, 2);
    tclovek* h = Walker(20, 10);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(standing, nullptr);
    standing->state = world::TrafficState::Standing;
    world::MicroLogicParams.substTargetCount = 2;
    world::MicroLogicParams.substTargetIncr = 127;
    struct Case {
        const char* name;
        world::HexPos start;
        world::HexPos goal;
        bool automatic;
        int32_t result;
        int32_t expansions;
        int32_t bestScore;
    };
    // Printed by simulation/tests/walker_search_model.py.
    const Case cases[] = {
        {"walled in", {20, 10}, {140, 180}, false, -1, 31531, 32767},
        {"passed a substitute ring", {155, 3}, {105, 195}, false, 0x44, 25536, 7270},
        {"automatic, walled in", {20, 10}, {140, 180}, true, -1, 31469, 32767},
    };
    for (const Case& c : cases) {
        MoveTo(*h, c.start.x, c.start.y);
        Order(*h, 'M', c.goal.x, c.goal.y);
        PathSearchBudget = 4000;
        EXPECT_EQ(c.automatic ? FindAutoTargetPath(*h, 32000) : FindPath(*h, 32000), c.result) << c.name;
        EXPECT_EQ(PathSearch().aborted, 0) << c.name;
        EXPECT_EQ(PathSearch().expansions, c.expansions) << c.name;
        EXPECT_EQ(PathSearch().bestScore, c.bestScore) << c.name;
        EXPECT_EQ(PathSearchBudget, 4000 - c.expansions - 1000) << c.name;
    }
}

TEST_F(WalkerSearchTest, TheAutomaticSearchChargesNothingWithoutAGoalOrForATargetAtHand) {
    MakeBareMap(40, 40);
    fixtures::PutWall(HexRect{0, 20, 14, 20});
    fixtures::PutWall(HexRect{16, 20, 60, 20});
    tclovek* h = Walker(30, 30);
    ASSERT_NE(h, nullptr);
    h->maxRange = 5;
    Order(*h, '~', 0, 0);
    PathSearchBudget = 4000;
    // The automatic choice painted nothing: no path.
    EXPECT_EQ(FindAutoTargetPath(*h, 100), -1);
    EXPECT_EQ(PathSearchBudget, 4000);
    // The reach of the choice: limit div 25, and for the attack the range and (24 x (level + 8) + 30) div 86.
    EXPECT_EQ(WorkRadius, 4);
    EXPECT_EQ(AttackRadius, 5 + 4 + 2);
    // A target that can be attacked from here.
    PathSearch().immediateTarget = 1;
    EXPECT_EQ(FindAutoTargetPath(*h, 100), 0);
    EXPECT_EQ(PathSearch().immediateTarget, 0);
    EXPECT_EQ(PathSearchBudget, 4000);
    // A head order that paints runs the five passes; the model finds the same.
    Order(*h, 'M', 30, 10);
    EXPECT_EQ(FindAutoTargetPath(*h, 32000), 102);
    EXPECT_EQ(PathSearch().expansions, 1407);
    EXPECT_EQ(PathSearch().bestScore, 1000);
}

// What one search leaves behind is not read by the next: each entry point sets its own settings.
TEST_F(WalkerSearchTest, EveryEntryPointStartsFromItsDefaults) {
    MakeBareMap(40, 40);
    tclovek* h = Walker(20, 20);
    ASSERT_NE(h, nullptr);
    struct FakeHooks : SimHooks {
        uint8_t McTaskKind(int32_t handle) override { return handle == 7 ? 2 : 1; }
    } fake;
    platform::ScopedDevice<SimHooks> guard(&CurrentSimHooks, &SetSimHooks, &fake);
    const struct {
        const char* name;
        int32_t taskHandle;
        std::function<int32_t()> search;
        uint8_t pushThrough;
        int32_t result;
    } cases[] = {
        {"FindPath in a move task", 7, [&] { return FindPath(*h, 32000); }, 1, 0x22},
        {"FindPath in another task", 8, [&] { return FindPath(*h, 32000); }, 0, 0x22},
        {"FindAutoTargetPath", 7, [&] { return FindAutoTargetPath(*h, 250); }, 0, 0x22},
        {"FindMakeWayPath", 7, [&] { return FindMakeWayPath(*h, 250); }, 0, 0x22},
    };
    for (const auto& c : cases) {
        tpathsearch& search = PathSearch();
        search.pushThrough = 1 - c.pushThrough;
        search.clearing = 1;
        search.facingDepthLimit = tpathsearch::FullFacingDepth;
        h->taskHandle = c.taskHandle;
        Order(*h, 'M', 23, 20);
        EXPECT_EQ(c.search(), c.result) << c.name;
        EXPECT_EQ(search.pushThrough, c.pushThrough) << c.name;
        EXPECT_EQ(search.clearing, 0) << c.name;
        EXPECT_EQ(search.facingDepthLimit, tpathsearch::LimitedFacingDepth) << c.name;
    }
    // A make-way order paints nothing yet: no goal reached, which the make-way search answers with 0.
    Order(*h, '>', 0, 0);
    PathSearchBudget = 0;
    EXPECT_EQ(FindMakeWayPath(*h, 250), 0);
    EXPECT_EQ(PathSearchBudget, -PathSearch().expansions - 1000);
    // A retreat without a retreat hex: nothing to do, and nothing charged.
    Order(*h, '{', 0, 0);
    PathSearchBudget = 0;
    EXPECT_EQ(FindPath(*h, 32000), 0);
    EXPECT_EQ(PathSearchBudget, 0);
}

// An M onto a hex someone holds ends close to it, as far as the search got.
TEST_F(WalkerSearchTest, AMoveCloseToAHeldHexIsDone) {
    MakeBareMap(40, 40);
    tclovek* holder = Walker(20, 20, 2);
    tclovek* h = Walker(24, 20);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(h, nullptr);
    holder->postX = 0;
    holder->postY = 0;
    struct Case {
        const char* name;
        int32_t x;  // the walker at (x, 20)
        uint8_t holderState;
        bool walledIn;  // the search then fails
        int32_t playerSide;
        int32_t result;
    };
    const Case cases[] = {
        {"4 hexes, no path", 24, world::TrafficState::Standing, true, 0, 0},
        {"5 hexes, no path", 25, world::TrafficState::Standing, true, 0, -1},
        {"5 hexes, a path to the substitute ring", 25, world::TrafficState::Standing, false, 0, 0x55},
        {"4 hexes, the player's side", 24, world::TrafficState::Standing, true, 1, 0},
        {"4 hexes, another side's walker", 24, world::TrafficState::Standing, true, 2, -1},
        {"4 hexes, the holder moving", 24, world::TrafficState::Moving, true, 0, -1},
    };
    for (const Case& c : cases) {
        MoveTo(*h, c.x, 20);
        holder->state = c.holderState;
        if (c.walledIn) WallIn(c.x, 20);
        world::PlayerSide = static_cast<uint8_t>(c.playerSide);
        Order(*h, 'M', 20, 20);
        EXPECT_EQ(FindPath(*h, 32000), c.result) << c.name;
        if (c.walledIn) {
            for (int32_t d = 0; d < 6; ++d)
                world::MapCell(c.x + world::HexDx[static_cast<size_t>(d)], 20 + world::HexDy[static_cast<size_t>(d)])
                    .blocked = 0;
        }
    }
    // The holder heading for its own hex, or posted there, holds it too.
    holder->state = world::TrafficState::Moving;
    WallIn(24, 20);
    MoveTo(*h, 24, 20);
    Order(*h, 'M', 20, 20);
    holder->postX = 20;
    holder->postY = 20;
    EXPECT_EQ(FindPath(*h, 32000), 0);
    holder->postX = 0;
    Order(*holder, 'M', 20, 20);
    EXPECT_EQ(FindPath(*h, 32000), 0);
}

TEST_F(WalkerSearchTest, GoalBytesOfTheOrders) {
    MakeBareMap(40, 40);
    tclovek* h = Walker(10, 10);
    tclovek* standing = Walker(20, 20, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(standing, nullptr);
    standing->state = world::TrafficState::Standing;
    tpathsearch& search = PathSearch();
    auto setUp = [&](uint8_t letter, int32_t x, int32_t y, int32_t param1 = 0) {
        Order(*h, letter, x, y).param1 = param1;
        SetUpWalkerGoals(search, *h);
    };
    auto byRing = [](int32_t cx, int32_t cy, std::function<int32_t(int32_t)> byte) {
        return [=](int32_t x, int32_t y) { return byte(world::HexDistance(x, y, cx, cy)); };
    };

    setUp('M', 25, 25);
    EXPECT_EQ(GoalMismatch(25, 25, 4, byRing(25, 25, [](int32_t r) { return r == 0 ? 0 : 255; })), "") << "free hex";
    // Held by a standing unit: SUBST_TARGET_COUNT 2 rings of SUBST_TARGET_INCR 2.
    setUp('M', 20, 20);
    EXPECT_EQ(GoalMismatch(20, 20, 4, byRing(20, 20, [](int32_t r) { return r <= 2 ? 2 * r : 255; })), "")
        << "standing unit";
    setUp('+', 25, 25, 3);
    EXPECT_EQ(
        GoalMismatch(25, 25, 5, byRing(25, 25, [](int32_t r) { return r <= 3 ? (r == 0 ? 250 : 250 - 20 * r) : 255; })),
        "")
        << "flee with 3 rings";
    // Past twelve rings the values stay at the lowest approximate goal.
    setUp('+', 20, 20, 14);
    EXPECT_EQ(GoalMismatch(
                  20, 20, 15,
                  byRing(20, 20, [](int32_t r) { return r == 0    ? 250
                                                        : r <= 12 ? 250 - 20 * r
                                                        : r <= 14 ? 1
                                                                  : 255; })),
              "")
        << "flee with 14 rings";
    EXPECT_EQ(search.heuristicWeight, 25);
    EXPECT_EQ(search.goalX, 20);
    EXPECT_EQ(search.goalY, 20);
}

TEST_F(WalkerSearchTest, GoalBytesAroundABuilding) {
    MakeBareMap(40, 40);
    tclovek* h = Walker(10, 10);
    tbuilding* b = Building(MakeAt{1, 1, 25, 25, 0}, tiny::Workshop);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_FALSE(b->entrances.Empty());
    tpathsearch& search = PathSearch();
    auto inShape = [&](const world::tshape& s, int32_t x, int32_t y) {
        for (const world::ShapeEntry& e : s.entries)
            if (b->x + e.dx == x && b->y + e.dy == y) return true;
        return false;
    };
    // A repair: the ring, its entrances 10 worse.
    world::OrderNode& repair = Order(*h, 'G', 0, 0);
    repair.target = b;
    SetUpWalkerGoals(search, *h);
    EXPECT_EQ(repair.x, b->x);
    EXPECT_EQ(GoalMismatch(25, 25, 5,
                           [&](int32_t x, int32_t y) {
                               if (!inShape(b->ring, x, y)) return 255;
                               return inShape(b->entrances, x, y) ? 10 : 0;
                           }),
              "");
    // Entering: the entrances a walker can step on.
    world::OrderNode& enter = Order(*h, '<', 0, 0);
    enter.target = b;
    SetUpWalkerGoals(search, *h);
    EXPECT_EQ(GoalMismatch(25, 25, 5, [&](int32_t x, int32_t y) { return inShape(b->entrances, x, y) ? 0 : 255; }), "");
    // Every entrance walled up: the substitute rings around the building's hex.
    for (const world::ShapeEntry& e : b->entrances.entries)
        fixtures::PutWall(HexRect{b->x + e.dx, b->y + e.dy, b->x + e.dx, b->y + e.dy});
    SetUpWalkerGoals(search, *h);
    EXPECT_EQ(GoalMismatch(25, 25, 5,
                           [&](int32_t x, int32_t y) {
                               const int32_t r = world::HexDistance(x, y, 25, 25);
                               return r >= 1 && r <= 2 ? 2 * r : 255;
                           }),
              "");
}

// The painters of targets: around a vehicle's body (also for its driver inside), near a target, behind a vehicle and
// at its corners, and an area.
TEST_F(WalkerSearchTest, GoalBytesAroundTargets) {
    MakeBareMap(40, 40);
    tclovek* h = Walker(5, 5);
    world::tvehicle* v =
        Vehicle(MakeAt{2, 1, 20, 20, 1}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->driver);
    const std::vector<world::HexPos> body = world::ObjectBodyHexes(*v);
    ASSERT_GT(body.size(), 1u);
    auto inBody = [&](int32_t x, int32_t y) {
        for (const world::HexPos& p : body)
            if (p.x == x && p.y == y) return true;
        return false;
    };
    auto besideBody = [&](int32_t x, int32_t y) {
        if (inBody(x, y)) return false;
        for (const world::HexPos& p : body)
            if (world::HexDistance(x, y, p.x, p.y) == 1) return true;
        return false;
    };
    // The area: a 3 x 2 bitmap at (30, 8) with two hexes left out.
    const int32_t area = world::NewArea("yard", 0, false, ' ', 30, 8, 3, 2);
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 3; ++i) world::AreaAt(area)->hexes.At(i, j) = (i + j) % 3 == 1 ? 0 : 1;

    tpathsearch& search = PathSearch();
    struct Case {
        const char* name;
        uint8_t letter;
        world::tmapobject* target;
        int32_t param2;
        world::HexPos centre;  // of the window checked
        int32_t radius;
        std::function<int32_t(int32_t, int32_t)> expected;
    };
    const int32_t c = v->dir;
    auto step = [](world::HexPos p, int32_t d, int32_t n = 1) { return world::StepHex(p, d, n); };
    const world::HexPos at{v->x, v->y};
    const world::HexPos behind = step(at, c + 3, 2);
    const Case cases[] = {
        {"around a vehicle", 'M', v, 0, at, 4, [&](int32_t x, int32_t y) { return besideBody(x, y) ? 0 : 255; }},
        {"around its driver", 'M', v->driver.get(), 0, at, 4,
         [&](int32_t x, int32_t y) { return besideBody(x, y) ? 0 : 255; }},
        {"near a target", 'T', v, 0, at, 11,
         [&](int32_t x, int32_t y) {
             const int32_t r = world::HexDistance(x, y, at.x, at.y);
             return r == 0 || r > 9 ? 255 : r == 9 ? 10 : 0;
         }},
        {"behind a vehicle", ',', v, 0, at, 4,
         [&](int32_t x, int32_t y) {
             const world::HexPos p{x, y};
             if (p == behind) return 0;
             return p == step(behind, c + 1) || p == step(behind, c + 5) ? 50 : 255;
         }},
        {"at a vehicle's corners", 'E', v, 0, at, 4,
         [&](int32_t x, int32_t y) {
             for (int32_t i = 0; i < 6; ++i)
                 if (world::HexPos{x, y} == step(step(at, c + i), c + i + 5)) return 0;
             return 255;
         }},
        {"an area",
         'M',
         nullptr,
         area,
         {31, 9},
         3,
         [&](int32_t x, int32_t y) { return world::AreaAt(area)->hexes.Holds(x, y) ? 0 : 255; }},
    };
    for (const Case& k : cases) {
        world::OrderNode& o = Order(*h, k.letter, 0, 0);
        o.target = k.target;
        o.param2 = k.param2;
        SetUpWalkerGoals(search, *h);
        EXPECT_EQ(GoalMismatch(k.centre.x, k.centre.y, k.radius, k.expected), "") << k.name;
    }
    // The flood's marks are taken out of the cost table again.
    EXPECT_EQ(search.Cost(v->x, v->y), tpathsearch::Unreached);
}

TEST_F(WalkerSearchTest, OnlyVehiclesModelTheirFacingAllTheWayNearTheGoal) {
    world::tvehicle* v = Put<world::tvehicle>(1, 1, 5, 5);
    world::tvehicle* far = Put<world::tvehicle>(2, 1, 5, 18);
    tclovek* h = Put<tclovek>(3, 1, 5, 6);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(h, nullptr);
    const struct {
        bool treeFlag;
        int32_t distance;
        bool wants;
    } cases[] = {{false, 12, true}, {false, 13, false}, {true, 29, true}, {true, 30, false}};
    for (const auto& c : cases) {
        v->treeFlag = c.treeFlag;
        EXPECT_EQ(WantsFullFacing(*v, c.distance), c.wants) << c.treeFlag << " " << c.distance;
    }
    v->treeFlag = false;
    EXPECT_FALSE(WantsFullFacing(*v, *far));  // 13 hexes apart
    v->treeFlag = true;
    EXPECT_TRUE(WantsFullFacing(*v, *far));
    EXPECT_FALSE(WantsFullFacing(*h, 1));
}

TEST_F(WalkerSearchTest, StepCostsOfOccupiedHexes) {
    MakeBareMap(40, 40);
    tclovek* h = Walker(20, 20);
    tclovek* other = Walker(21, 20, 2);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(other, nullptr);
    h->stateValue = 7;
    tpathsearch& search = PathSearch();
    struct Case {
        const char* name;
        uint8_t state;
        uint32_t activity;
        int32_t otherTeam;
        uint8_t pushThrough;
        int32_t cost;
    };
    const Case cases[] = {
        {"moving", world::TrafficState::Moving, 0, 2, 0, 25 + 7},
        {"waiting", world::TrafficState::BlockedWaiting, 0, 2, 0, 25 + 3 * 7},
        {"giving way", world::TrafficState::IdleGivingWay, 0, 2, 0, 25 + 7},
        {"standing", world::TrafficState::Standing, 0, 2, 0, 0},
        {"standing, in a move task", world::TrafficState::Standing, 0, 2, 1, 25 + 8 * 7 + 3000},
        {"a hiding enemy", world::TrafficState::Standing, 43, 2, 0, 25},
        {"a hiding team-mate", world::TrafficState::Standing, 43, 1, 0, 0},
        {"a team-mate not hiding", world::TrafficState::Moving, 42, 1, 0, 25 + 7},
    };
    for (const Case& c : cases) {
        other->state = c.state;
        other->activity = c.activity;
        world::SideTeam[2] = c.otherTeam;
        search.pushThrough = c.pushThrough;
        EXPECT_EQ(WalkerStepCost(search, *h, 21, 20, 1), c.cost) << c.name;
    }
    // A sum above 16 bits wraps.
    other->state = world::TrafficState::Standing;
    other->activity = 0;
    search.pushThrough = 1;
    h->stateValue = 8000;
    EXPECT_EQ(WalkerStepCost(search, *h, 21, 20, 1), (25 + 8 * 8000 + 3000) & 0xFFFF);
    EXPECT_EQ(WalkerStepCost(search, *h, 0, 20, 1), 0) << "off the map";
}

// The open list: a bucket gives its cheapest entry first; an entry that a cheaper
// push superseded is skipped.
TEST_F(WalkerSearchTest, TheBucketsOrderAndTheStaleEntries) {
    MakeBareMap(40, 40);
    tpathsearch& search = PathSearch();
    ResetWalkerSearch(search);
    const int32_t limit = 16;
    PushSearchState(search, {5, 5}, true, 50, 1, 0, limit, false);
    PushSearchState(search, {6, 5}, true, 60, 2, 0, limit, false);
    PushSearchState(search, {7, 5}, true, 70, 3, 0, limit, false);
    PushSearchState(search, {8, 5}, false, 80, 4, 0, limit, false);
    PushSearchState(search, {6, 5}, true, 55, 5, 0, limit, false);  // supersedes the 60
    PushSearchState(search, {7, 5}, true, 75, 6, 0, limit, false);  // not cheaper: dropped
    std::string order;
    tpathsearch::Entry e{};
    while (PopSearchState(search, e)) order += std::to_string(e.x) + ":" + std::to_string(e.cost) + " ";
    EXPECT_EQ(order, "5:50 6:55 7:70 ");
    EXPECT_TRUE(CurrentBucketEmpty(search));
    search.phase = 0;
    EXPECT_FALSE(CurrentBucketEmpty(search));
    ASSERT_TRUE(PopSearchState(search, e));
    EXPECT_EQ(e.x, 8);
    // A goal is scored but not pushed; an approximate goal is scored and pushed.
    search.Goal(9, 5) = 0;
    search.Goal(10, 5) = 3;
    PushSearchState(search, {10, 5}, true, 40, 1, 0, limit, false);
    EXPECT_EQ(search.bestScore, 55);
    PushSearchState(search, {9, 5}, true, 50, 2, 0x1, limit, false);
    EXPECT_EQ(search.bestScore, 50);
    EXPECT_EQ(search.bestMoves, 0x21);
    ASSERT_TRUE(PopSearchState(search, e));
    EXPECT_EQ(e.x, 10);
    EXPECT_FALSE(PopSearchState(search, e));
}

// Both buckets against a plain open list on random pushes and pops, deep enough for many levels of the heaps: the
// cheapest live entry comes first, of equal costs the later push, and superseded entries never come out.
TEST_F(WalkerSearchTest, TheBucketsGiveWhatAPlainOpenListGives) {
    MakeBareMap(40, 40);
    tpathsearch& search = PathSearch();
    ResetWalkerSearch(search);
    struct Plain {
        int32_t x, y, cost, order;
    };
    std::vector<Plain> plain[2];  // by bucket: 1 the low one
    std::vector<int32_t> best(tpathsearch::Columns * tpathsearch::Rows, tpathsearch::Unreached);
    std::mt19937 random(199);
    int32_t pushes = 0;
    for (int32_t step = 0; step < 40000; ++step) {
        if (random() % 3 != 0) {
            const int32_t x = static_cast<int32_t>(random() % 200), y = static_cast<int32_t>(random() % 150);
            const int32_t cost = static_cast<int32_t>(random() % 400);
            const bool current = random() % 4 != 0;
            PushSearchState(search, {x, y}, current, cost, 1, 0, 16, false);
            int32_t& b = best[static_cast<size_t>(tpathsearch::HexIndex(x, y))];
            if (cost < b) {
                b = cost;
                plain[current == (search.phase == 1) ? 1 : 0].push_back({x, y, cost, ++pushes});
            }
            continue;
        }
        if (random() % 50 == 0) search.phase ^= 1;
        // The plain list's next: the cheapest live entry, of equal costs the later push; the stale ones are dropped.
        std::vector<Plain>& open = plain[search.phase == 1 ? 1 : 0];
        std::optional<Plain> expected;
        while (!open.empty()) {
            auto next = std::min_element(open.begin(), open.end(), [](const Plain& a, const Plain& b) {
                return a.cost != b.cost ? a.cost < b.cost : a.order > b.order;
            });
            const Plain p = *next;
            open.erase(next);
            if (p.cost == best[static_cast<size_t>(tpathsearch::HexIndex(p.x, p.y))]) {
                expected = p;
                break;
            }
        }
        tpathsearch::Entry e{};
        ASSERT_EQ(PopSearchState(search, e), expected.has_value()) << step;
        if (!expected) continue;
        ASSERT_EQ((std::vector<int32_t>{e.x, e.y, e.cost, e.order}),
                  (std::vector<int32_t>{expected->x, expected->y, expected->cost, expected->order}))
            << step;
    }
}

TEST(FirstMovesPacking, MovesGoIntoTheNextFreeGroupWhileBelowTheLimit) {
    const struct {
        int32_t parent;
        int32_t limit;
        bool seven;
        int32_t result;
    } cases[] = {
        {0, 16, false, 3},
        {0x2, 16, false, 0x32},
        {0x12, 16, false, 0x12},           // at the limit: unchanged
        {0x212, 0x10000, false, 0x3212},   // four moves
        {0x4212, 0x10000, false, 0x4212},  // a walker packs no fifth
        {0x4212, 0x1000000, true, 0x34212},
        {0x654321, 0x1000000, true, 0x3654321},  // the seventh
        {0x7654321, 0x1000000, true, 0x7654321},
    };
    for (const auto& c : cases) EXPECT_EQ(AppendMove(c.parent, 3, c.limit, c.seven), c.result) << std::hex << c.parent;
}

}  // namespace
}  // namespace sim

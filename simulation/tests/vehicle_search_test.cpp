// The vehicle search: results and expansions against an independent model (vehicle_search_model.py), the moves of a
// vehicle on foot, out of fuel and in reverse, the change between wheels and tracks, the Behemoth's body, the
// traffic of a hex where several occupants meet, and the painters of hexes at facings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "simulation/delayed_events.h"
#include "simulation/goal_maps.h"
#include "simulation/path_search.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/movement_tables.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"
#include "world/rules_shapes.h"
#include "world/shape.h"

namespace sim {
namespace {

using fixtures::HexRect;
using fixtures::MakeAt;
namespace tiny = fixtures::tiny;
using world::HexPos;
using world::tclovek;
using world::tvehicle;

// A movement-table index that the bare map does not use, for hexes of a cost of the test's own.
constexpr int32_t OwnIndex = 1000;

class VehicleSearchTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        savedSpeed = world::VehicleSpeed;
    }
    void TearDown() override {
        world::MicroLogicParams = savedParams;
        world::VehicleSpeed = savedSpeed;
        SimulationTest::TearDown();
    }

    // A vehicle of side 1 at (x, y) facing dir, moving, not nervous.
    tvehicle* Car(int32_t x, int32_t y, int32_t dir, int32_t chassis = tiny::SmallChassis) {
        tvehicle* v = Vehicle(MakeAt{1, 1, x, y, dir}, chassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
        if (v != nullptr) {
            v->state = world::TrafficState::Moving;
            v->stateValue = 0;
            v->treeFlag = false;
        }
        return v;
    }
    tclovek* Walker(int32_t x, int32_t y, uint8_t state) {
        tclovek* h = Human(MakeAt{2, 1, x, y, 0}, tiny::Soldier);
        if (h != nullptr) h->state = state;
        return h;
    }
    static void MoveTo(world::tmapobject& o, int32_t x, int32_t y, int32_t dir) {
        world::RemoveObjectFromMap(o, false);
        o.x = x;
        o.y = y;
        o.dir = static_cast<uint8_t>(dir);
        world::PlaceObjectOnMap(o, false);
    }
    // The vehicle off the grid at (x, y), leaving a building, say: its own body is not in its way.
    static void OffGridAt(world::tmapobject& o, int32_t x, int32_t y, int32_t dir) {
        world::RemoveObjectFromMap(o, false);
        o.x = x;
        o.y = y;
        o.dir = static_cast<uint8_t>(dir);
    }
    static world::OrderNode& Order(world::tmapobject& object, uint8_t letter, int32_t x, int32_t y,
                                   world::tmapobject* target = nullptr) {
        world::OrderNode* o = world::SetOrder(object, false);
        o->letter = letter;
        o->x = x;
        o->y = y;
        o->target = target;
        return *o;
    }
    // Every direction into (x, y) uses the test's own index.
    static void OwnCostAt(int32_t x, int32_t y) {
        for (int16_t& index : world::MapCell(x, y).moveIndex) index = OwnIndex;
    }
    // The facings of (x, y) whose goal byte is `value`, as a string of digits.
    static std::string FacingsWith(int32_t x, int32_t y, int32_t value) {
        std::string s;
        for (int32_t f = 0; f < tpathsearch::Facings; ++f)
            if (PathSearch().Goal(x, y, f) == value) s += std::to_string(f);
        return s;
    }
    // The hexes of the window around (cx, cy) with any goal byte other than 255, as "x,y:facings=value ...".
    static std::string PaintedHexes(int32_t cx, int32_t cy, int32_t r) {
        std::string s;
        for (int32_t y = cy - r; y <= cy + r; ++y) {
            for (int32_t x = cx - 2 * r; x <= cx + 2 * r; ++x) {
                if (!world::IsHexOnMap(x, y)) continue;
                for (int32_t value = 0; value < 255; ++value) {
                    const std::string f = FacingsWith(x, y, value);
                    if (!f.empty())
                        s += std::to_string(x) + "," + std::to_string(y) + ":" + f + "=" + std::to_string(value) + " ";
                }
            }
        }
        return s;
    }
    static bool HasReverseCode(int32_t moves) {
        for (; moves != 0; moves >>= 4)
            if ((moves & 0xF) >= 4 && (moves & 0xF) <= 6) return true;
        return false;
    }

    world::tmicrologic savedParams = world::MicroLogicParams;
    world::VehicleSpeedTable savedSpeed{};
};

struct McMoveHooks : SimHooks {
    uint8_t McTaskKind(int32_t handle) override { return handle == 7 ? 2 : 1; }
};

// Against the model: the 40 x 40 bare map with a wall across row 20 and a gap at column 15. The searches that model
// facing all the way push through in a group move task and last had it (`treeFlag`), so they keep it to 29 hexes.
TEST_F(VehicleSearchTest, MoveOrdersGiveTheModelsResultsAndExpansions) {
    MakeBareMap(40, 40);
    fixtures::PutWall(HexRect{0, 20, 14, 20});
    fixtures::PutWall(HexRect{16, 20, 60, 20});
    tvehicle* small = Car(30, 30, 0);
    tvehicle* long_ = Car(10, 10, 0, tiny::LongChassis);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(long_, nullptr);
    ASSERT_EQ(small->unitSize, 3);
    ASSERT_EQ(long_->unitSize, 4);
    MoveTo(*long_, 35, 5, 0);
    McMoveHooks hooks;
    platform::ScopedDevice<SimHooks> guard(&CurrentSimHooks, &SetSimHooks, &hooks);
    struct Case {
        const char* name;
        int32_t size;
        int32_t facing;
        bool full;
        HexPos start;
        HexPos goal;
        int32_t result;
        int32_t expansions;
        int32_t bestScore;
    };
    // Printed by simulation/tests/vehicle_search_model.py.
    const Case cases[] = {
        {"through the gap", 3, 0, false, {30, 30}, {30, 10}, 8737, 1197, 1010},
        {"open ground", 3, 0, false, {25, 25}, {29, 27}, 8995, 8, 120},
        {"behind", 3, 0, false, {25, 25}, {25, 28}, 1365, 30, 150},
        {"to the side of the wall", 3, 0, false, {20, 22}, {26, 22}, 8739, 8, 160},
        {"next to the edge", 3, 0, false, {30, 30}, {30, 38}, 8468, 37, 250},
        {"through the gap", 3, 0, true, {30, 30}, {30, 10}, 33, 2814, 1050},
        {"open ground", 3, 0, true, {25, 25}, {29, 27}, 35, 8, 120},
        {"behind", 3, 0, true, {25, 25}, {25, 28}, 85, 30, 150},
        {"to the side of the wall", 3, 0, true, {20, 22}, {26, 22}, 35, 8, 160},
        {"next to the edge", 3, 0, true, {30, 30}, {30, 38}, 20, 37, 250},
        {"through the gap", 3, 3, false, {30, 30}, {30, 10}, 8995, 1197, 1020},
        {"open ground", 3, 3, false, {25, 25}, {29, 27}, 8481, 8, 120},
        {"behind", 3, 3, false, {25, 25}, {25, 28}, 546, 4, 75},
        {"to the side of the wall", 3, 3, false, {20, 22}, {26, 22}, 8721, 77, 205},
        {"next to the edge", 3, 3, false, {30, 30}, {30, 38}, 8738, 10, 170},
        {"through the gap", 3, 3, true, {30, 30}, {30, 10}, 35, 2936, 1040},
        {"open ground", 3, 3, true, {25, 25}, {29, 27}, 33, 8, 120},
        {"behind", 3, 3, true, {25, 25}, {25, 28}, 34, 4, 75},
        {"to the side of the wall", 3, 3, true, {20, 22}, {26, 22}, 17, 75, 205},
        {"next to the edge", 3, 3, true, {30, 30}, {30, 38}, 34, 9, 170},
        {"through the gap", 4, 0, false, {30, 30}, {30, 10}, 8737, 1374, 1010},
        {"open ground", 4, 0, false, {25, 25}, {29, 27}, 8995, 8, 120},
        {"behind", 4, 0, false, {25, 25}, {25, 28}, 1365, 37, 150},
        {"to the side of the wall", 4, 0, false, {20, 22}, {26, 22}, 8739, 8, 160},
        {"next to the edge", 4, 0, false, {30, 30}, {30, 38}, 8468, 62, 250},
        {"through the gap", 4, 0, true, {30, 30}, {30, 10}, 33, 2694, 1050},
        {"open ground", 4, 0, true, {25, 25}, {29, 27}, 35, 8, 120},
        {"behind", 4, 0, true, {25, 25}, {25, 28}, 85, 37, 150},
        {"to the side of the wall", 4, 0, true, {20, 22}, {26, 22}, 35, 8, 160},
        {"next to the edge", 4, 0, true, {30, 30}, {30, 38}, 20, 64, 250},
        {"through the gap", 4, 3, false, {30, 30}, {30, 10}, 8995, 1378, 1020},
        {"open ground", 4, 3, false, {25, 25}, {29, 27}, 8481, 8, 120},
        {"behind", 4, 3, false, {25, 25}, {25, 28}, 546, 4, 75},
        {"to the side of the wall", 4, 3, false, {20, 22}, {26, 22}, 8721, 64, 205},
        {"next to the edge", 4, 3, false, {30, 30}, {30, 38}, 8738, 10, 170},
        {"through the gap", 4, 3, true, {30, 30}, {30, 10}, 35, 2801, 1040},
        {"open ground", 4, 3, true, {25, 25}, {29, 27}, 33, 8, 120},
        {"behind", 4, 3, true, {25, 25}, {25, 28}, 34, 4, 75},
        {"to the side of the wall", 4, 3, true, {20, 22}, {26, 22}, 17, 62, 205},
        {"next to the edge", 4, 3, true, {30, 30}, {30, 38}, 34, 9, 170},
    };
    tvehicle* parked = nullptr;  // the other vehicle, out of the way
    for (const Case& c : cases) {
        tvehicle& v = c.size == 3 ? *small : *long_;
        parked = c.size == 3 ? long_ : small;
        MoveTo(*parked, 35, 5, 0);
        MoveTo(v, c.start.x, c.start.y, c.facing);
        v.taskHandle = c.full ? 7 : 0;
        Order(v, 'M', c.goal.x, c.goal.y);
        v.treeFlag = c.full;  // a new order clears it
        PathSearchBudget = 40000;
        const std::string name = std::string(c.name) + ", size " + std::to_string(c.size) + ", facing " +
                                 std::to_string(c.facing) + (c.full ? ", all the way" : ", limited");
        EXPECT_EQ(FindPath(v, 32000), c.result) << name;
        EXPECT_EQ(PathSearch().expansions, c.expansions) << name;
        EXPECT_EQ(PathSearch().bestScore, c.bestScore) << name;
        EXPECT_EQ(v.treeFlag, c.full) << name;
        EXPECT_EQ(PathSearchBudget, 40000 - c.expansions - 1000) << name;
        // A result holds at most four moves, though the limited search packs seven.
        EXPECT_EQ(c.result, PathSearch().bestMoves & 0xFFFF) << name;
        if (c.expansions > 1000 && !c.full) {
            EXPECT_GT(PathSearch().bestMoves, 0xFFFFF) << name;
        }
        MoveTo(v, 10 + 20 * (c.size - 3), 10, 0);
    }
}

// The same against the model for a vehicle that changes between wheels and tracks (the limited search goes on
// tracks beyond the facing depth), starting on either.
TEST_F(VehicleSearchTest, TwoModeMoveOrdersGiveTheModelsResultsAndExpansions) {
    MakeBareMap(40, 40);
    fixtures::PutWall(HexRect{0, 20, 14, 20});
    fixtures::PutWall(HexRect{16, 20, 60, 20});
    tvehicle* v = Car(30, 30, 0);
    ASSERT_NE(v, nullptr);
    McMoveHooks hooks;
    platform::ScopedDevice<SimHooks> guard(&CurrentSimHooks, &SetSimHooks, &hooks);
    struct Case {
        const char* name;
        int32_t mode;
        bool full;
        HexPos start;
        HexPos goal;
        int32_t result;
        int32_t expansions;
        int32_t bestScore;
    };
    // Printed by simulation/tests/vehicle_search_model.py.
    const Case cases[] = {
        {"through the gap", 1, false, {30, 30}, {30, 10}, 8737, 1846, 1241},
        {"open ground", 1, false, {25, 25}, {29, 27}, 8995, 8, 120},
        {"behind", 1, false, {25, 25}, {25, 28}, 1365, 40, 150},
        {"through the gap", 1, true, {30, 30}, {30, 10}, 33, 5306, 1050},
        {"open ground", 1, true, {25, 25}, {29, 27}, 35, 8, 120},
        {"behind", 1, true, {25, 25}, {25, 28}, 85, 40, 150},
        {"through the gap", 2, false, {30, 30}, {30, 10}, 8737, 1906, 1290},
        {"open ground", 2, false, {25, 25}, {29, 27}, 8995, 77, 148},
        {"behind", 2, false, {25, 25}, {25, 28}, 21850, 218, 180},
        {"through the gap", 2, true, {30, 30}, {30, 10}, 26, 6593, 1080},
        {"open ground", 2, true, {25, 25}, {29, 27}, 35, 77, 148},
        {"behind", 2, true, {25, 25}, {25, 28}, 90, 222, 180},
    };
    for (const Case& c : cases) {
        MoveTo(*v, c.start.x, c.start.y, 0);
        v->movementType = static_cast<uint8_t>(c.mode + 4);
        v->taskHandle = c.full ? 7 : 0;
        Order(*v, 'M', c.goal.x, c.goal.y);
        v->treeFlag = c.full;
        const std::string name =
            std::string(c.name) + ", mode " + std::to_string(c.mode) + (c.full ? ", all the way" : ", limited");
        EXPECT_EQ(FindPath(*v, 32000), c.result) << name;
        EXPECT_EQ(PathSearch().expansions, c.expansions) << name;
        EXPECT_EQ(PathSearch().bestScore, c.bestScore) << name;
        EXPECT_EQ(v->movementType, c.mode + 4) << name;
    }
}

// One move onto a neighbour: forward at the step cost, the sides 10 more, reverse twice, its sides 10 more again.
TEST_F(VehicleSearchTest, TheCostOfEachMove) {
    MakeBareMap(40, 40);
    tvehicle* v = Car(25, 25, 0);
    ASSERT_NE(v, nullptr);
    OffGridAt(*v, 25, 25, 0);
    const struct {
        int32_t direction;  // of the goal from the vehicle facing 0
        int32_t result;
        int32_t bestScore;
    } cases[] = {{0, 2, 25}, {5, 1, 35}, {1, 3, 35}, {3, 5, 50}, {2, 4, 60}, {4, 6, 60}};
    for (const auto& c : cases) {
        const HexPos goal = world::StepHex({25, 25}, c.direction);
        Order(*v, 'M', goal.x, goal.y);
        EXPECT_EQ(FindPath(*v, 32000), c.result) << c.direction;
        EXPECT_EQ(PathSearch().bestScore, c.bestScore) << c.direction;
    }
}

// A vehicle on foot goes only straight: it turns on the spot first. Out of fuel one never reverses in the moves
// whose facing is modelled.
TEST_F(VehicleSearchTest, OnFootItTurnsFirstAndOutOfFuelItNeverReverses) {
    MakeBareMap(40, 40);
    tvehicle* v = Car(20, 20, 0);
    ASSERT_NE(v, nullptr);
    v->movementType = 4;
    OffGridAt(*v, 20, 20, 0);
    const struct {
        int32_t direction;
        int32_t result;
    } sides[] = {{1, 0x28}, {5, 0x27}, {2, 0x288}, {4, 0x277}};
    for (const auto& c : sides) {
        const HexPos side = world::StepHex({20, 20}, c.direction);
        Order(*v, 'M', side.x, side.y);
        EXPECT_EQ(FindPath(*v, 32000), c.result) << c.direction;
        EXPECT_EQ(PathSearch().bestScore, 25 * (1 + (c.result > 0xFF ? 2 : 1))) << c.direction;
    }
    v->movementType = 1;
    v->outOfFuel = true;
    McMoveHooks hooks;
    platform::ScopedDevice<SimHooks> guard(&CurrentSimHooks, &SetSimHooks, &hooks);
    for (const bool full : {false, true}) {
        OffGridAt(*v, 25, 25, 0);
        v->taskHandle = full ? 7 : 0;
        Order(*v, 'M', 25, 28);
        const int32_t result = FindPath(*v, 32000);
        ASSERT_GT(result, 0) << full;
        EXPECT_FALSE(HasReverseCode(full ? result : PathSearch().bestMoves)) << std::hex << PathSearch().bestMoves;
        EXPECT_EQ(PathSearch().facingDepthLimit, full ? tpathsearch::FullFacingDepth : tpathsearch::LimitedFacingDepth);
    }
    // With fuel it backs up.
    v->outOfFuel = false;
    v->taskHandle = 0;
    Order(*v, 'M', 25, 28);
    FindPath(*v, 32000);
    EXPECT_TRUE(HasReverseCode(PathSearch().bestMoves));
}

// A vehicle on foot on the hex next to a standing unit: each turn there would cost -1, so turns on it are not
// made, and the search drives straight off instead of circling between its facings to the cap.
TEST_F(VehicleSearchTest, TurnsBesideAStandingUnitAreNotMade) {
    MakeBareMap(40, 40);
    tclovek* standing = Walker(20, 20, world::TrafficState::Standing);
    tvehicle* v = Car(10, 10, 1);
    ASSERT_NE(standing, nullptr);
    ASSERT_NE(v, nullptr);
    v->movementType = 4;
    OffGridAt(*v, 21, 20, 1);
    tpathsearch& search = PathSearch();
    search.pushThrough = 0;
    EXPECT_EQ(VehicleMoveCost(search, *v, 21, 20, 6), -1);
    Order(*v, 'M', 28, 20);
    // Printed by simulation/tests/vehicle_search_model.py.
    EXPECT_EQ(FindPath(*v, 32000), 0x2222);
    EXPECT_EQ(search.expansions, 20);
    EXPECT_EQ(search.bestScore, 175);
    EXPECT_EQ(search.aborted, 0);
}

// The next hex takes tracks only (as does every hex of its column, which no path can go round): a vehicle on
// wheels changes on the spot first, then steps.
TEST_F(VehicleSearchTest, ATwoModeVehicleChangesToTracksForAHexOnlyTracksTake) {
    MakeBareMap(40, 40);
    tvehicle* v = Car(20, 20, 1);
    ASSERT_NE(v, nullptr);
    world::VehicleSpeed[5][OwnIndex] = 0;
    world::VehicleSpeed[6][OwnIndex] = 32;
    for (int32_t y = 0; y < 40; ++y)
        if (world::IsHexOnMap(21, y)) OwnCostAt(21, y);
    world::MicroLogicParams.minPlan = 4096;
    McMoveHooks hooks;
    platform::ScopedDevice<SimHooks> guard(&CurrentSimHooks, &SetSimHooks, &hooks);
    for (const bool full : {false, true}) {
        v->movementType = 5;
        v->taskHandle = full ? 7 : 0;
        Order(*v, 'M', 22, 20);
        EXPECT_EQ(FindPath(*v, 32000), 0x22A) << full;
        EXPECT_EQ(PathSearch().bestScore, 30 + 32 + 32) << full;
        EXPECT_EQ(PathSearch().layout, SearchLayout::TwoMode);
        EXPECT_EQ(PathSearch().facingDepthLimit, full ? tpathsearch::FullFacingDepth : tpathsearch::LimitedFacingDepth);
        // The movement type is put back.
        EXPECT_EQ(v->movementType, 5);
        // On tracks already: straight on.
        v->movementType = 6;
        Order(*v, 'M', 22, 20);
        EXPECT_EQ(FindPath(*v, 32000), 0x22) << full;
        EXPECT_EQ(PathSearch().bestScore, 32 + 32) << full;
    }
}

// Stepping: the Behemoth's body after the step must stay on the map; a size-4 vehicle reverses at the mean of the
// step from the hex behind and the step straight back.
TEST_F(VehicleSearchTest, TheBehemothsBodyAndTheLongVehiclesReverse) {
    MakeBareMap(40, 40);
    tvehicle* v = Car(30, 30, 0, tiny::LongChassis);
    ASSERT_NE(v, nullptr);
    tpathsearch& search = PathSearch();
    search.clearing = 0;
    search.pushThrough = 0;
    // (20, 4) north: the body after the step reaches row 2 (the first a vehicle takes); from (20, 3) it reaches
    // row 1.
    v->vehicleType = world::VehicleType::Behemoth;
    EXPECT_EQ(VehicleMoveCost(search, *v, 20, 4, 0), 25);
    EXPECT_EQ(VehicleMoveCost(search, *v, 20, 3, 0), 0);
    EXPECT_EQ(VehicleMoveCost(search, *v, 20, 3, 3), 25);
    // A standing unit beside the body after the step stops it; pushing through it costs 3000 more.
    tclovek* standing = Walker(21, 12, world::TrafficState::Standing);
    ASSERT_NE(standing, nullptr);
    EXPECT_EQ(VehicleMoveCost(search, *v, 20, 8, 3), 25);
    EXPECT_EQ(VehicleMoveCost(search, *v, 20, 9, 3), -1);
    search.pushThrough = 1;
    // Two of its seven hexes are next to the unit: each one's penalty.
    EXPECT_EQ(VehicleMoveCost(search, *v, 20, 9, 3), 25 + 2 * 3000);
    search.pushThrough = 0;
    v->vehicleType = world::VehicleType::Combined;

    // Facing 0 at (20, 30): the hex behind is (20, 31); move 4 steps from there in direction 2 onto (21, 32).
    world::VehicleSpeed[2][OwnIndex] = 40;
    OwnCostAt(21, 32);
    EXPECT_EQ(LongVehicleReverseCost(search, *v, 20, 30, 2, 0), (40 + 25) / 2);
    fixtures::PutWall(HexRect{21, 32, 21, 32});
    EXPECT_EQ(LongVehicleReverseCost(search, *v, 20, 30, 2, 0), 0);
    fixtures::PutWall(HexRect{20, 31, 20, 31});
    EXPECT_EQ(LongVehicleReverseCost(search, *v, 20, 30, 3, 0), 0);
}

// Three occupants meet in a hex: its own and two neighbours' whose bodies reach into it.
TEST_F(VehicleSearchTest, TheTrafficWhereSeveralOccupantsMeet) {
    MakeBareMap(40, 40);
    tvehicle* v = Car(10, 10, 0);
    tclovek* own = Walker(20, 20, world::TrafficState::Moving);
    tclovek* east = Walker(21, 20, world::TrafficState::Moving);
    tclovek* south = Walker(20, 21, world::TrafficState::BlockedWaiting);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(east, nullptr);
    ASSERT_NE(south, nullptr);
    v->stateValue = 7;
    OccupantCounts counts;
    EXPECT_EQ(VehicleOccupantState(20, 20, counts), -1);
    EXPECT_EQ(counts.moving, 2);
    EXPECT_EQ(counts.waiting, 1);
    EXPECT_EQ(counts.idle, 0);
    EXPECT_EQ(counts.standing, 0);
    tpathsearch& search = PathSearch();
    search.clearing = 0;
    search.pushThrough = 0;
    // Stepping onto (20, 20) from (20, 19).
    EXPECT_EQ(VehicleMoveCost(search, *v, 20, 19, 3), 25 + 7 * 2 + 3 * 7);
    // A hex where one occupant reaches: its state.
    EXPECT_EQ(VehicleOccupantState(22, 20, counts), world::TrafficState::Moving);
    EXPECT_EQ(VehicleOccupantState(30, 30, counts), 0);
    south->state = world::TrafficState::Standing;
    EXPECT_EQ(VehicleOccupantState(20, 20, counts), -1);
    EXPECT_EQ(counts.standing, 1);
    EXPECT_EQ(VehicleMoveCost(search, *v, 20, 19, 3), -1);
    search.pushThrough = 1;
    EXPECT_EQ(VehicleMoveCost(search, *v, 20, 19, 3), 25 + 8 * 7 + 3000);
}

// The painters of hexes at facings; facing 6 mirrors each.
TEST_F(VehicleSearchTest, PaintersOfHexesAtFacings) {
    MakeBareMap(40, 40);
    tvehicle* small = Car(35, 35, 0);
    tvehicle* long_ = Car(30, 30, 0, tiny::LongChassis);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(long_, nullptr);
    tpathsearch& search = PathSearch();
    // The facing ring: one step out for size 3, two for size 4, facing away.
    ResetVehicleSearch(search);
    PaintFacingRing(search, *small, 20, 20, 5);
    EXPECT_EQ(PaintedHexes(20, 20, 3), "19,19:56=5 20,19:06=5 19,20:46=5 21,20:16=5 20,21:36=5 21,21:26=5 ");
    ResetVehicleSearch(search);
    PaintFacingRing(search, *long_, 20, 20, 5);
    EXPECT_EQ(PaintedHexes(20, 20, 3), "18,18:56=5 20,18:06=5 18,20:46=5 22,20:16=5 20,22:36=5 22,22:26=5 ");
    // Lower: a higher value leaves the byte.
    PaintFacingRing(search, *long_, 20, 20, 9);
    EXPECT_EQ(FacingsWith(22, 20, 5), "16");

    // Docking with a vehicle facing 1 at (20, 10): four ahead facing it, four (five for size 4) ahead facing as it.
    tvehicle* other = Car(20, 10, 1);
    ASSERT_NE(other, nullptr);
    ResetVehicleSearch(search);
    PaintDockingGoal(search, *small, *other, 0);
    EXPECT_EQ(PaintedHexes(22, 10, 4), "24,10:146=0 ");
    ResetVehicleSearch(search);
    PaintDockingGoal(search, *long_, *other, 0);
    EXPECT_EQ(PaintedHexes(22, 10, 4), "24,10:46=0 25,10:16=0 ");

    // Work positions around a size-3 vehicle: three out for a size-3 searcher, facing away from it.
    ResetVehicleSearch(search);
    PaintWorkPositions(search, *small, other, 0);
    EXPECT_EQ(PaintedHexes(20, 10, 4), "17,7:56=0 20,7:06=0 17,10:46=0 23,10:16=0 20,13:36=0 23,13:26=0 ");
    // Around a human: two out, lower.
    tclovek* human = Walker(30, 10, world::TrafficState::Moving);
    ASSERT_NE(human, nullptr);
    ResetVehicleSearch(search);
    PaintWorkPositions(search, *small, human, 3);
    EXPECT_EQ(PaintedHexes(30, 10, 3), "28,8:56=3 30,8:06=3 28,10:46=3 32,10:16=3 30,12:36=3 32,12:26=3 ");
    ResetVehicleSearch(search);
    PaintWorkPositions(search, *small, nullptr, 0);
    EXPECT_EQ(PaintedHexes(30, 10, 3), "");
}

// A move order's goals for a vehicle: a free hex at every facing; a hex held by a standing unit with the
// substitute rings; around another vehicle the hexes two steps from its body; a flee's rings held at 1 past the
// twelfth.
TEST_F(VehicleSearchTest, GoalBytesOfAVehiclesMoveAndFlee) {
    MakeBareMap(40, 40);
    tvehicle* v = Car(10, 10, 0);
    tvehicle* target = Car(25, 25, 0);
    tclovek* standing = Walker(20, 30, world::TrafficState::Standing);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(standing, nullptr);
    tpathsearch& search = PathSearch();
    auto byDistance = [&](int32_t cx, int32_t cy, int32_t r, const std::function<int32_t(int32_t)>& byte) {
        std::string mismatch;
        for (int32_t y = cy - r; y <= cy + r; ++y) {
            for (int32_t x = cx - r; x <= cx + r; ++x) {
                const int32_t d = world::HexDistance(x, y, cx, cy);
                if (!world::IsHexOnMap(x, y) || d > r) continue;
                for (int32_t f = 0; f < tpathsearch::Facings && mismatch.empty(); ++f) {
                    if (search.Goal(x, y, f) != byte(d))
                        mismatch = std::to_string(x) + "," + std::to_string(y) + " facing " + std::to_string(f) + ": " +
                                   std::to_string(search.Goal(x, y, f));
                }
            }
        }
        return mismatch;
    };
    Order(*v, 'M', 30, 12);
    SetUpVehicleGoals(search, *v);
    EXPECT_EQ(byDistance(30, 12, 3, [](int32_t d) { return d == 0 ? 0 : 255; }), "");
    Order(*v, 'M', 20, 30);
    SetUpVehicleGoals(search, *v);
    EXPECT_EQ(byDistance(20, 30, 3, [](int32_t d) { return d <= 2 ? 2 * d : 255; }), "");
    // The target's body is its hex and the six around it: the goals lie at distance 3, the marks are gone.
    Order(*v, 'M', 0, 0, target);
    SetUpVehicleGoals(search, *v);
    EXPECT_EQ(byDistance(25, 25, 4, [](int32_t d) { return d == 3 ? 0 : 255; }), "");
    Order(*v, '+', 30, 20).param1 = 13;
    SetUpVehicleGoals(search, *v);
    EXPECT_EQ(search.Goal(30, 20, 3), 250);
    EXPECT_EQ(search.Goal(18, 20, 6), 10);   // ring 12
    EXPECT_EQ(search.Goal(17, 20, 6), 1);    // ring 13
    EXPECT_EQ(search.Goal(16, 20, 6), 1);    // ring 14, one past the count for size 3
    EXPECT_EQ(search.Goal(15, 20, 6), 255);  // ring 15
    EXPECT_EQ(search.Goal(17, 20, 0), 1);    // the side of the ring west of the place runs north
    EXPECT_EQ(search.Goal(17, 20, 1), 255);
}

// Work positions along a building's outer ring: each hex whose hex k back in a direction is the building's gets
// that facing; a size-4 searcher stands one ring farther out and k = 3 back.
TEST_F(VehicleSearchTest, WorkPositionsAlongABuilding) {
    MakeBareMap(40, 40);
    world::tbuilding* b = Building(MakeAt{1, 1, 20, 20, 0}, tiny::Workshop);
    tvehicle* small = Car(35, 35, 0);
    tvehicle* long_ = Car(30, 30, 0, tiny::LongChassis);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(long_, nullptr);
    tpathsearch& search = PathSearch();
    for (tvehicle* v : {small, long_}) {
        ResetVehicleSearch(search);
        search.goalMarked = 0;
        PaintWorkPositions(search, *v, b, 0);
        EXPECT_EQ(search.goalMarked, 1);
        const int32_t k = v->unitSize == 3 ? 2 : 3;
        int32_t painted = 0;
        for (int32_t y = 10; y <= 30; ++y) {
            for (int32_t x = 5; x <= 40; ++x) {
                for (int32_t f = 0; f < 6; ++f) {
                    const HexPos back = world::StepHex({x, y}, f + 3, k);
                    const bool on = world::MapCell(back.x, back.y).occupant == b;
                    if (search.Goal(x, y, f) == 0) {
                        ++painted;
                        EXPECT_TRUE(on) << x << "," << y << " facing " << f;
                        EXPECT_EQ(search.Goal(x, y, 6), 0);
                    }
                }
            }
        }
        EXPECT_GT(painted, 0) << v->unitSize;
    }
}

// The set-ups: a docking or a facing order without a target paints nothing and starts nothing; a two-mode vehicle
// starts in the mode of its movement type; painters near the goal raise the facing depth.
TEST_F(VehicleSearchTest, SetUpsStartsAndTheFacingDepth) {
    MakeBareMap(40, 40);
    tvehicle* v = Car(20, 20, 2);
    tvehicle* other = Car(20, 30, 0);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(other, nullptr);
    tpathsearch& search = PathSearch();
    for (const uint8_t letter : {'Q', 'q'}) {
        Order(*v, letter, 25, 25);
        SetUpVehicleGoals(search, *v);
        EXPECT_EQ(search.lowTop, 1) << letter;
        EXPECT_EQ(PaintedHexes(25, 25, 6), "") << letter;
        EXPECT_EQ(FindPath(*v, 32000), -1) << letter;
    }
    // With the target 10 hexes away: painted, started, and facing modelled all the way.
    Order(*v, 'q', 0, 0, other);
    search.facingDepthLimit = tpathsearch::LimitedFacingDepth;
    SetUpVehicleGoals(search, *v);
    EXPECT_EQ(search.lowTop, 2);
    EXPECT_EQ(search.entries[1].facing, 2);
    EXPECT_EQ(search.goalX, 20);
    EXPECT_EQ(search.goalY, 30);
    EXPECT_EQ(FacingsWith(20, 28, 0), "36");  // two north of it, facing south onto it
    EXPECT_EQ(search.facingDepthLimit, tpathsearch::FullFacingDepth);
    // 13 hexes away without the full facing last time: limited.
    MoveTo(*other, 20, 33, 0);
    search.facingDepthLimit = tpathsearch::LimitedFacingDepth;
    SetUpVehicleGoals(search, *v);
    EXPECT_EQ(search.facingDepthLimit, tpathsearch::LimitedFacingDepth);
    // A vehicle that clears its way models its facing all the way, and keeps that in mind for the next search.
    v->shotKind = 12;
    Order(*v, 'M', 30, 12);
    EXPECT_GT(FindPath(*v, 32000), 0);
    EXPECT_EQ(search.clearing, 1);
    EXPECT_EQ(search.facingDepthLimit, tpathsearch::FullFacingDepth);
    EXPECT_TRUE(v->treeFlag);
    v->shotKind = 0;
    // The approach of a hex: straight out from the ring, 10 worse beside it.
    Order(*v, 'C', 30, 20);
    SetUpVehicleGoals(search, *v);
    EXPECT_EQ(FacingsWith(32, 20, 0), "16");
    EXPECT_EQ(FacingsWith(31, 19, 10), "016");  // beside the ring hexes of facings 0 and 1
    EXPECT_EQ(search.goalMarked, 1);
    // Two-mode: the start's mode is the movement type's.
    for (const uint8_t type : {5, 6}) {
        v->movementType = type;
        Order(*v, 'M', 25, 25);
        SetUpTwoModeGoals(search, *v);
        EXPECT_EQ(search.layout, SearchLayout::TwoMode);
        ASSERT_EQ(search.lowTop, 2);
        EXPECT_EQ(search.entries[1].mode, type - 4);
        EXPECT_EQ(search.Cost(20, 20, 6, 1), 0);
        EXPECT_EQ(search.Cost(20, 20, 6, 2), 0);
    }
    // A flee: the place at every facing, the rings at the facing their side runs in.
    v->movementType = 1;
    Order(*v, '+', 25, 25).param1 = 1;
    SetUpVehicleGoals(search, *v);
    EXPECT_EQ(FacingsWith(25, 25, 250), "0123456");
    EXPECT_EQ(FacingsWith(24, 25, 230), "06");  // ring 1 starts west of the place, its first side runs north
    EXPECT_EQ(FacingsWith(23, 25, 210), "06");
    EXPECT_EQ(PaintedHexes(25, 25, 4).find("=190"), std::string::npos);
}

}  // namespace
}  // namespace sim

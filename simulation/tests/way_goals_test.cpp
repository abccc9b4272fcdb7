// The goals of making way for a mover, of a building site and of a retreat, in the walker and the vehicle layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "simulation/delayed_events.h"
#include "simulation/goal_maps.h"
#include "simulation/path_search.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_shapes.h"

namespace sim {
namespace {

using fixtures::HexRect;
using fixtures::MakeAt;
namespace tiny = fixtures::tiny;
using world::HexPos;
using world::tclovek;
using world::tvehicle;

class WayGoalsTest : public fixtures::SimulationTest {
protected:
    void TearDown() override {
        world::ShapeDefinitions = savedShapes;
        SimulationTest::TearDown();
    }

    tclovek* Walker(int32_t x, int32_t y, int32_t side = 1, int32_t humanClass = tiny::Soldier) {
        tclovek* h = Human(MakeAt{side, side, x, y, 0}, humanClass);
        if (h != nullptr) h->state = world::TrafficState::Moving;
        return h;
    }
    tvehicle* Car(int32_t x, int32_t y, int32_t dir, int32_t chassis = tiny::SmallChassis) {
        tvehicle* v = Vehicle(MakeAt{1, 1, x, y, dir}, chassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
        if (v != nullptr) {
            v->state = world::TrafficState::Moving;
            v->treeFlag = false;
        }
        return v;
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
    // A request of the owner along the path, which the server obeys.
    static world::tmakeway* Request(world::tmapobject& owner, world::tmapobject& server,
                                    const std::vector<HexPos>& path) {
        world::tmakeway* request = world::NewMakeWayRequest(owner);
        world::SetMakeWayPointCount(*request, static_cast<int32_t>(path.size()));
        for (size_t i = 0; i < path.size(); ++i)
            world::SetMakeWayPoint(*request, static_cast<int32_t>(i), path[i].x, path[i].y);
        server.serveFor = request;
        return request;
    }
    static int32_t DistanceTo(const std::vector<HexPos>& hexes, int32_t x, int32_t y) {
        int32_t best = 1 << 20;
        for (const HexPos& h : hexes) best = std::min(best, world::HexDistance(x, y, h.x, h.y));
        return best;
    }
    // The first hex of the window (every facing in the vehicle layouts) whose byte differs from the expected one.
    static std::string GoalMismatch(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                    const std::function<int32_t(int32_t, int32_t, int32_t)>& expected) {
        tpathsearch& search = PathSearch();
        const int32_t facings = search.layout == SearchLayout::Walker ? 1 : tpathsearch::Facings;
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                if (!world::IsHexOnMap(x, y)) continue;
                for (int32_t f = 0; f < facings; ++f) {
                    const int32_t facing = facings == 1 ? 6 : f;
                    const int32_t want = expected(x, y, facing);
                    const int32_t got = search.Goal(x, y, facing);
                    if (got != want) {
                        return "(" + std::to_string(x) + ", " + std::to_string(y) + ") facing " +
                               std::to_string(facing) + ": " + std::to_string(got) + ", expected " +
                               std::to_string(want);
                    }
                }
            }
        }
        return "";
    }
    static std::function<int32_t(int32_t, int32_t, int32_t)> GoalsAtDistance(const std::vector<HexPos>& path,
                                                                             int32_t d) {
        return [=](int32_t x, int32_t y, int32_t) { return DistanceTo(path, x, y) == d ? 0 : 255; };
    }

    std::array<world::tshape, world::MaxShapeDefinition + 1> savedShapes = world::ShapeDefinitions;
};

// Four hexes straight east from (20, 20).
std::vector<HexPos> StraightPath() {
    return {{20, 20}, {21, 20}, {22, 20}, {23, 20}};
}

// The goals lie just beyond the clearance that the owner's size asks for, and every mark is taken out again.
TEST_F(WayGoalsTest, MakingWayEndsBeyondTheOwnersClearance) {
    MakeBareMap(60, 60);
    tclovek* server = Walker(40, 40);
    tclovek* walkerOwner = Walker(19, 20);
    tvehicle* vehicleOwner = Car(40, 30, 0);
    ASSERT_NE(server, nullptr);
    ASSERT_NE(walkerOwner, nullptr);
    ASSERT_NE(vehicleOwner, nullptr);
    Order(*server, '>', 0, 0);
    tpathsearch& search = PathSearch();
    const std::vector<HexPos> path = StraightPath();

    struct Case {
        const char* what;
        world::tmapobject* owner;
        int32_t ownerSize;
        int32_t distance;
    };
    const Case cases[] = {
        {"walker owner", walkerOwner, 1, 1},
        {"owner of size 3", vehicleOwner, 3, 2},
        {"owner of size 5", vehicleOwner, 5, 3},
    };
    for (const Case& c : cases) {
        c.owner->unitSize = static_cast<uint8_t>(c.ownerSize);
        world::tmakeway* request = Request(*c.owner, *server, path);
        SetUpWalkerGoals(search, *server);
        EXPECT_EQ(GoalMismatch(10, 12, 34, 28, GoalsAtDistance(path, c.distance)), "") << c.what;
        EXPECT_EQ(search.goalX, 40) << c.what;
        EXPECT_EQ(search.heuristicWeight, 0) << c.what;
        world::FreeMakeWayRequest(request, true);
    }
    vehicleOwner->unitSize = 3;

    // On the path, the search of a walker making way for a walker steps straight off it.
    world::RemoveObjectFromMap(*server, false);
    server->x = 21;
    server->y = 20;
    world::PlaceObjectOnMap(*server, false);
    world::tmakeway* request = Request(*walkerOwner, *server, path);
    const int32_t moves = FindMakeWayPath(*server, 250);
    ASSERT_GE(moves, 1);
    ASSERT_LE(moves, 6);
    const HexPos off = world::StepHex({21, 20}, moves - 1);
    EXPECT_EQ(DistanceTo(path, off.x, off.y), 1);
    world::FreeMakeWayRequest(request, true);

    // A request freed while the server still holds it paints nothing.
    Request(*walkerOwner, *server, path);
    world::FreeMakeWayRequest(server->serveFor.get(), true);
    SetUpWalkerGoals(search, *server);
    EXPECT_EQ(GoalMismatch(10, 12, 34, 28, [](int32_t, int32_t, int32_t) { return 255; }), "");
}

// A vehicle keeps its own clearance as well as the owner's, and ends one hex beyond it at every facing.
TEST_F(WayGoalsTest, AVehicleMakingWayKeepsItsOwnClearanceToo) {
    MakeBareMap(60, 60);
    tvehicle* server = Car(45, 45, 0, tiny::LongChassis);
    tvehicle* owner = Car(40, 30, 0);
    tclovek* walkerOwner = Walker(19, 20);
    ASSERT_NE(server, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(walkerOwner, nullptr);
    ASSERT_EQ(server->unitSize, 4);
    Order(*server, '>', 0, 0);
    tpathsearch& search = PathSearch();
    const std::vector<HexPos> path = StraightPath();

    struct Case {
        const char* what;
        int32_t serverSize;
        world::tmapobject* owner;
        int32_t ownerSize;
        int32_t rings;
    };
    const Case cases[] = {
        {"size 4 for a size-3 owner", 4, owner, 3, 3},
        {"size 3 for a walker", 3, walkerOwner, 1, 1},
        {"size 3 for a size-5 owner", 3, owner, 5, 3},
        {"size 5 for a size-4 owner", 5, owner, 4, 3},
    };
    for (const Case& c : cases) {
        server->unitSize = static_cast<uint8_t>(c.serverSize);
        c.owner->unitSize = static_cast<uint8_t>(c.ownerSize);
        world::tmakeway* request = Request(*c.owner, *server, path);
        SetUpVehicleGoals(search, *server);
        EXPECT_EQ(GoalMismatch(8, 12, 36, 28, GoalsAtDistance(path, c.rings + 1)), "") << c.what;
        world::FreeMakeWayRequest(request, true);
    }
    server->unitSize = 4;
    owner->unitSize = 3;
}

// A long bent path with the widest clearance meets far more hexes than a walker's 100 or a vehicle's 300: every one
// of them is kept, so no hex stays marked and no false goal appears.
TEST_F(WayGoalsTest, ALongPathWithAWideClearanceKeepsEveryHex) {
    MakeBareMap(80, 80);
    tclovek* server = Walker(70, 70);
    tvehicle* vehicleServer = Car(75, 5, 0);
    tvehicle* owner = Car(60, 75, 0);
    ASSERT_NE(server, nullptr);
    ASSERT_NE(vehicleServer, nullptr);
    ASSERT_NE(owner, nullptr);
    owner->unitSize = 5;
    // 31 hexes: 16 east along row 20, then 15 down column 35.
    std::vector<HexPos> path;
    for (int32_t x = 20; x <= 35; ++x) path.push_back({x, 20});
    for (int32_t y = 21; y <= 35; ++y) path.push_back({35, y});
    ASSERT_EQ(path.size(), 31u);
    tpathsearch& search = PathSearch();

    Order(*server, '>', 0, 0);
    world::tmakeway* request = Request(*owner, *server, path);
    SetUpWalkerGoals(search, *server);
    EXPECT_EQ(GoalMismatch(10, 10, 45, 45, GoalsAtDistance(path, 3)), "") << "walker";
    world::FreeMakeWayRequest(request, true);

    vehicleServer->unitSize = 5;
    Order(*vehicleServer, '>', 0, 0);
    request = Request(*owner, *vehicleServer, path);
    SetUpVehicleGoals(search, *vehicleServer);
    EXPECT_EQ(GoalMismatch(10, 10, 45, 45, GoalsAtDistance(path, 5)), "") << "vehicle of size 5";
    world::FreeMakeWayRequest(request, true);
    vehicleServer->unitSize = 3;
    owner->unitSize = 3;
}

// The depot's footprint is its hex and the six around it: its ring is the ring of radius 2 around (20, 20).
TEST_F(WayGoalsTest, ABuildingSiteIsApproachedFromTheRingAroundItsFootprint) {
    MakeBareMap(40, 40);
    fixtures::PutWater(HexRect{30, 5, 36, 12});
    tclovek* engineer = Walker(10, 10, 1, tiny::Engineer);
    ASSERT_NE(engineer, nullptr);
    tpathsearch& search = PathSearch();
    const auto ring = [](int32_t cx, int32_t cy) {
        return [=](int32_t x, int32_t y, int32_t) { return world::HexDistance(x, y, cx, cy) == 2 ? 0 : 255; };
    };
    const auto nothing = [](int32_t, int32_t, int32_t) { return 255; };

    Order(*engineer, 'B', 20, 20).param1 = tiny::Depot;
    SetUpWalkerGoals(search, *engineer);
    EXPECT_EQ(GoalMismatch(12, 12, 28, 28, ring(20, 20)), "") << "free site";
    EXPECT_EQ(search.goalX, 20);
    EXPECT_EQ(search.heuristicWeight, 25);

    // A friendly unit that can make way stands on the site: the site still counts.
    tclovek* idle = Walker(21, 20);
    ASSERT_NE(idle, nullptr);
    idle->state = world::TrafficState::IdleGivingWay;
    SetUpWalkerGoals(search, *engineer);
    EXPECT_EQ(GoalMismatch(12, 12, 28, 28, ring(20, 20)), "") << "site with a unit on it";

    engineer->orders->x = 33;
    engineer->orders->y = 8;
    SetUpWalkerGoals(search, *engineer);
    EXPECT_EQ(GoalMismatch(25, 0, 40, 16, nothing), "") << "site on water";

    // Type and facing out of range: no site at all.
    struct Bad {
        int32_t type;
        int32_t facing;
    };
    for (const Bad& b : {Bad{0, 0}, Bad{tiny::Depot, 9}, Bad{world::MaxBuilding + 1, 0}, Bad{tiny::Depot, -1}}) {
        engineer->orders->x = 20;
        engineer->orders->y = 20;
        engineer->orders->param1 = b.type;
        engineer->orders->param2 = b.facing;
        SetUpWalkerGoals(search, *engineer);
        EXPECT_EQ(GoalMismatch(12, 12, 28, 28, nothing), "") << "type " << b.type << " facing " << b.facing;
    }
}

// A size-3 builder stands two rings out facing the footprint; its body, turned as it stands now, reaches two hexes
// ahead of its hex (direction 1, east) and must stay off the footprint.
TEST_F(WayGoalsTest, AVehicleBuilderStandsWhereItsBodyKeepsOffTheFootprint) {
    MakeBareMap(40, 40);
    world::ShapeDefinitions[4] = world::tshape{{{0, 0}, {2, 0}}};
    tvehicle* builder = Car(10, 10, 0);
    ASSERT_NE(builder, nullptr);
    Order(*builder, 'f', 20, 20).param1 = tiny::Depot;
    tpathsearch& search = PathSearch();
    SetUpVehicleGoals(search, *builder);

    const HexPos centre{20, 20};
    const auto inFootprint = [&](int32_t x, int32_t y) { return world::HexDistance(x, y, centre.x, centre.y) <= 1; };
    const auto expected = [&](int32_t x, int32_t y, int32_t facing) {
        if (world::HexDistance(x, y, centre.x, centre.y) != 3 || inFootprint(x + 2, y)) return 255;
        bool any = false;
        for (int32_t j = 0; j < 6; ++j) {
            const HexPos back = world::StepHex({x, y}, j, -2);
            const bool faces = inFootprint(back.x, back.y);
            any = any || faces;
            if (j == facing && faces) return 0;
        }
        return facing == 6 && any ? 0 : 255;
    };
    EXPECT_EQ(GoalMismatch(12, 12, 28, 28, expected), "");
    // Three west of the site the body would reach into it; three east the vehicle faces east, the site behind it.
    EXPECT_EQ(search.Goal(17, 20, 1), 255);
    EXPECT_EQ(search.Goal(23, 20, 1), 0);
    EXPECT_EQ(search.facingDepthLimit, tpathsearch::FullFacingDepth) << "the nearest stand is within 12 hexes";
}

// Three hexes east of the threat, with an enemy at 4 hexes north and one at 6 north-west whose pull east is cut:
// V = 2 (-3, 0) + (0, 60 x 4 div 10) + (0, 40 x 3 div 10) = (-6, 36), HexDistance(0, 0, -6, 36) = 42.
TEST_F(WayGoalsTest, TheRetreatRunsAlongTheEscapeVector) {
    MakeBareMap(40, 40);
    world::SideAttitudes[2][1] = world::Attitude::Enemy;
    tclovek* unit = Walker(20, 20);
    tclovek* threat = Walker(23, 20, 2);
    tclovek* near = Walker(20, 16, 2);
    tclovek* far = Walker(14, 17, 2);
    tclovek* unseen = Walker(19, 21, 2);
    tclovek* friendly = Walker(21, 21);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(threat, nullptr);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(unseen, nullptr);
    ASSERT_NE(friendly, nullptr);
    for (tclovek* o : {threat, near, far, unseen, friendly}) {
        o->maxRange = 6;
        o->seenBy[1] = o == unseen ? 0 : 1;
    }
    ASSERT_EQ(world::HexDistance(20, 20, 20, 16), 4);
    ASSERT_EQ(world::HexDistance(20, 20, 14, 17), 6);
    tpathsearch& search = PathSearch();

    // Walkers go 5 hexes: (20 + (-6 x 5) div 42, 20 + 36 x 5 div 42) = (20, 24).
    Order(*unit, '{', 0, 0, threat);
    SetUpWalkerGoals(search, *unit);
    EXPECT_EQ(search.goalX, 20);
    EXPECT_EQ(search.goalY, 24);
    EXPECT_EQ(search.Goal(20, 24), 0);
    EXPECT_EQ(search.goalMarked, 1);
    EXPECT_EQ(GoalMismatch(10, 10, 30, 30, [](int32_t x, int32_t y, int32_t) { return x == 20 && y == 24 ? 0 : 255; }),
              "");

    // Vehicles go 7: (20 + (-42) div 42, 20 + 252 div 42) = (19, 26), at every facing.
    tvehicle* car = Car(30, 30, 0);
    ASSERT_NE(car, nullptr);
    world::RemoveObjectFromMap(*car, false);
    car->x = 20;
    car->y = 20;
    ResetVehicleSearch(search);
    PaintRetreatGoal(search, *car, threat, 0, 0);
    EXPECT_EQ(search.goalX, 19);
    EXPECT_EQ(search.goalY, 26);
    EXPECT_EQ(GoalMismatch(10, 10, 30, 30, [](int32_t x, int32_t y, int32_t) { return x == 19 && y == 26 ? 0 : 255; }),
              "");
}

// Standing on the threat's hex with nothing else to flee from, the retreat has no way to go: nothing is painted and
// the search answers 0 at no charge, whatever the search before it aimed at.
TEST_F(WayGoalsTest, ARetreatWithoutAWayToGoIsNothingToDo) {
    MakeBareMap(40, 40);
    tclovek* unit = Walker(20, 20);
    tvehicle* car = Car(40, 30, 0);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(car, nullptr);
    tpathsearch& search = PathSearch();
    for (world::tmapobject* o : {static_cast<world::tmapobject*>(unit), static_cast<world::tmapobject*>(car)}) {
        Order(*o, 'M', 25, 25);
        ASSERT_GT(FindPath(*o, 32000), 0);
        ASSERT_EQ(search.goalX, 25);
        Order(*o, '{', o->x, o->y);
        PathSearchBudget = 1234;
        EXPECT_EQ(FindPath(*o, 32000), 0) << o->unitSize;
        EXPECT_EQ(PathSearchBudget, 1234) << o->unitSize;
        EXPECT_EQ(search.goalX, 0) << o->unitSize;
        EXPECT_EQ(search.goalY, 0) << o->unitSize;
    }
    EXPECT_EQ(GoalMismatch(10, 10, 30, 30, [](int32_t, int32_t, int32_t) { return 255; }), "");
}

}  // namespace
}  // namespace sim

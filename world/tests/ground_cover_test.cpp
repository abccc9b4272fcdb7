// The ground cover of the nodes: lowering, wearing, clearing and scarring, relief, the trample patterns and the
// regrowth walk. The expected values were worked out by hand (the regrowth from the first draws of stream 1).
#include "world/ground_cover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/random_streams.h"
#include "tests/fixtures/world_state.h"
#include "world/movement_data.h"
#include "world/object_table.h"
#include "world/rules_vehicles.h"

namespace world {
namespace {

class GroundCoverTest : public fixtures::WorldTest {
protected:
    // The middle hex of the 9 x 9 flat maps of these tests.
    static constexpr int32_t X = 5;
    static constexpr int32_t Y = 4;

    // Every node at the given cover and growth bytes.
    static void SetAllNodes(uint8_t cover, uint8_t growth) {
        ForEachNode([&](int32_t nx, int32_t ny) {
            MapNode(nx, ny).cover = cover;
            MapNode(nx, ny).growth = growth;
        });
    }

    static tmapnode& Corner(int32_t x, int32_t y, int32_t corner) {
        const NodePos p = HexCornerNode(x, y, corner);
        return MapNode(p.nx, p.ny);
    }
};

TEST_F(GroundCoverTest, LowerAndWearKeepTheOtherBits) {
    MakeFlatMap(9, 9);
    const NodePos p = HexToNode(X, Y);
    tmapnode& n = MapNode(p.nx, p.ny);
    struct Lower {
        uint8_t cover, growth;
        int32_t a;
        uint8_t newCover, newGrowth;
    };
    const Lower lowers[] = {
        {0xA5, 0x3B, 10, 0xA4, 0x39},  // G 43 -> 33
        {0xA5, 0x3B, 50, 0xA0, 0x38},  // not below 0
        {0x0F, 0xFF, 0, 0x0F, 0xFF},
    };
    for (const Lower& c : lowers) {
        n.cover = c.cover;
        n.growth = c.growth;
        LowerNodeCover(p.nx, p.ny, c.a);
        EXPECT_EQ(n.cover, c.newCover) << c.a;
        EXPECT_EQ(n.growth, c.newGrowth) << c.a;
    }
    struct Wear {
        int32_t growth, a, b, expected;
    };
    const Wear wears[] = {
        {31, 9, 25, 22}, {31, 3, 25, 25},  // above b: b
        {26, 1, 25, 23}, {24, 0, 25, 23},  // b and b - 1: b - 2
        {23, 0, 25, 23}, {5, 9, 25, 0},    // a above the growth: 0
        {31, 3, 15, 15}, {14, 0, 15, 13},
    };
    for (const Wear& c : wears) {
        n.growth = static_cast<uint8_t>(c.growth << 3 | 5);
        WearNodeGrowth(p.nx, p.ny, c.a, c.b);
        EXPECT_EQ(n.growth, c.expected << 3 | 5) << c.growth << " " << c.a << " " << c.b;
    }
    LowerNodeCover(-4, -4, 1);  // off the map: nothing
    WearNodeGrowth(-4, -4, 1, 25);
}

TEST_F(GroundCoverTest, HexOperationsReachTheirNodes) {
    MakeFlatMap(9, 9);
    struct Case {
        const char* what;
        void (*op)();
        int32_t corners[6], centre;  // the cover levels afterwards, from 127
    };
    const Case cases[] = {
        {"reduce by 20", [] { ReduceHexGrass(X, Y, 20); }, {107, 107, 127, 127, 127, 127}, 107},
        {"trample", [] { TrampleGrassAt(X, Y); }, {124, 124, 124, 124, 124, 124}, 118},
        {"clear", [] { ClearGrassAt(X, Y); }, {0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SetAllNodes(0x0F, 0xFF);
        c.op();
        for (int32_t corner = 0; corner < 6; ++corner)
            EXPECT_EQ(NodeCoverLevel(Corner(X, Y, corner)), c.corners[corner]) << c.what << " corner " << corner;
        EXPECT_EQ(NodeCoverLevel(Corner(X, Y, 6)), c.centre) << c.what;
    }
    EXPECT_EQ(Corner(X, Y, 6).growth, 0) << "clearing takes the growth too";
}

TEST_F(GroundCoverTest, ScarGroundAtCornerWorkedByHand) {
    MakeFlatMap(9, 9);
    SetAllNodes(0x0F, 0xFF);
    // Towards (6, 4) the direction is 1: corner 1 goes bare, corners 2 and 0 and the centre are scarred.
    Corner(X, Y, 6).cover = 0x0C, Corner(X, Y, 6).growth = 0xFC;  // G 100: capped at 70, then 40
    Corner(X, Y, 2).cover = 0x38, Corner(X, Y, 2).growth = 0x54;  // G 68: 38
    Corner(X, Y, 0).cover = 0x02, Corner(X, Y, 0).growth = 0x04;  // G 20: 0
    ScarGroundAtCorner(X, Y, X + 1, Y);
    struct Expect {
        int32_t corner;
        uint8_t cover, growth;
    };
    const Expect expects[] = {
        {1, 0x00, 0x00}, {6, 0x05, 0x88}, {2, 0x34, 0x06}, {0, 0x00, 0x00},
        {3, 0x0F, 0xFF}, {4, 0x0F, 0xFF}, {5, 0x0F, 0xFF},
    };
    for (const Expect& e : expects) {
        EXPECT_EQ(Corner(X, Y, e.corner).cover, e.cover) << e.corner;
        EXPECT_EQ(Corner(X, Y, e.corner).growth, e.growth) << e.corner;
    }
}

TEST_F(GroundCoverTest, SetNodeReliefDrawsOnceOnEveryCall) {
    MakeFlatMap(9, 9);
    const NodePos p = HexToNode(X, Y);
    // Seed 0 makes the draw 0 (always rounds away from zero), seed 1298181734 makes it 99 (never does).
    constexpr uint32_t DrawsZero = 0;
    constexpr uint32_t DrawsNinetyNine = 1298181734;
    struct Case {
        int32_t v;
        uint32_t seed;
        int32_t relief;
    };
    const Case cases[] = {
        {100, DrawsZero, 1},          {100, DrawsNinetyNine, 1},   {250, DrawsZero, 3}, {250, DrawsNinetyNine, 2},
        {-250, DrawsZero, -3},        {-250, DrawsNinetyNine, -2}, {199, DrawsZero, 2}, {199, DrawsNinetyNine, 1},
        {-50, DrawsZero, -1},         {50, DrawsNinetyNine, 0},    {0, DrawsZero, 0},   {500, DrawsZero, 3},
        {-1000, DrawsNinetyNine, -3},
    };
    for (const Case& c : cases) {
        core::SetRandomStreamSeed(core::RandomStreamOf::GroundCover, c.seed);
        MapNode(p.nx, p.ny).relief = 0;
        SetNodeRelief(p.nx, p.ny, c.v);
        EXPECT_EQ(MapNode(p.nx, p.ny).relief, c.relief) << c.v << " seed " << c.seed;
        EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::GroundCover), c.seed * 134775813u + 1u)
            << "one draw for " << c.v;
    }
    core::SetRandomStreamSeed(core::RandomStreamOf::GroundCover, 0);
    SetNodeRelief(-5, -5, 100);
    EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::GroundCover), 1u) << "also off the map";
}

TEST_F(GroundCoverTest, DeepenNodeReliefOnlyDeepens) {
    MakeFlatMap(9, 9);
    const NodePos p = HexToNode(X, Y);
    struct Case {
        int32_t relief, v, expected;
    };
    const Case cases[] = {
        {0, -200, -2}, {-2, -200, -2}, {1, -100, 0}, {0, 150, 0}, {-3, -400, -3}, {2, -150, 1}, {0, -99, 0},
    };
    for (const Case& c : cases) {
        MapNode(p.nx, p.ny).relief = static_cast<int8_t>(c.relief);
        DeepenNodeRelief(p.nx, p.ny, c.v);
        EXPECT_EQ(MapNode(p.nx, p.ny).relief, c.expected) << c.relief << " " << c.v;
    }
}

TEST_F(GroundCoverTest, HexReliefTouchesTheCentreAndCornersZeroAndOne) {
    MakeFlatMap(9, 9);
    ForEachNode([](int32_t nx, int32_t ny) { MapNode(nx, ny).relief = 0; });
    SetHexNodesRelief(X, Y, 300);
    AddHexNodesRelief(X + 2, Y, -200);
    SetHexNodesRelief(-3, -3, 300);
    for (int32_t corner = 0; corner <= 6; ++corner) {
        const bool touched = corner == 6 || corner == 0 || corner == 1;
        EXPECT_EQ(Corner(X, Y, corner).relief, touched ? 3 : 0) << corner;
        EXPECT_EQ(Corner(X + 2, Y, corner).relief, touched ? -2 : 0) << corner;
    }
}

TEST_F(GroundCoverTest, BigChassisLowersExactlyItsPatternAndItsNeighbours) {
    MakeFlatMap(9, 9);
    DefVehicles.chassis[7].trampleType = 3;               // big
    DefVehicles.chassis[7].trampleValues = {2, 5, 1, 2};  // cover 2 and 5, growth 1 and 2 for weights 1 and 2
    // Cover lost by each node around the centre node for facing 0: 3 x the cover value at each point of the
    // pattern, the cover value at each of its six neighbours.
    const std::map<std::pair<int32_t, int32_t>, int32_t> losses = {
        {{-2, -2}, 2}, {{-1, -2}, 7}, {{0, -2}, 5},  {{-2, -1}, 4}, {{-1, -1}, 18}, {{0, -1}, 24},
        {{1, -1}, 7},  {{-2, 0}, 4},  {{-1, 0}, 20}, {{0, 0}, 33},  {{1, 0}, 18},   {{2, 0}, 2},
        {{-2, 1}, 2},  {{-1, 1}, 18}, {{0, 1}, 33},  {{1, 1}, 20},  {{2, 1}, 4},    {{-1, 2}, 7},
        {{0, 2}, 24},  {{1, 2}, 18},  {{2, 2}, 4},   {{0, 3}, 5},   {{1, 3}, 7},    {{2, 3}, 2},
    };
    for (int32_t facing : {0, 3}) {  // facing 3 turns the pattern half round
        SCOPED_TRACE(facing);
        SetAllNodes(0x0F, 0xFF);
        ForEachHex([](int32_t x, int32_t y) { MapCell(x, y).groundValue = 99; });
        tvehicle* tank = Put<tvehicle>(0, 1, X, Y);
        tank->chassis = 7;
        tank->unitSize = 3;
        TrampleGroundUnder(tank, X, Y, facing);
        const NodePos c = HexToNode(X, Y);
        const int32_t sign = facing == 0 ? 1 : -1;
        ForEachNode([&](int32_t nx, int32_t ny) {
            const auto it = losses.find({sign * (nx - c.nx), sign * (ny - c.ny)});
            const int32_t loss = it == losses.end() ? 0 : it->second;
            EXPECT_EQ(NodeCoverLevel(MapNode(nx, ny)), 127 - loss) << nx - c.nx << "," << ny - c.ny;
            if (loss == 0) {
                EXPECT_EQ(NodeCoverGrowth(MapNode(nx, ny)), 31) << nx - c.nx << "," << ny - c.ny;
            }
        });
        // The centre node's growth: worn by 2, 1, 1, 2, 1, 1 as a neighbour (31 held to 15, then 13, 12, 10, 9,
        // 8) and by 6 as a point of weight 2.
        EXPECT_EQ(NodeCoverGrowth(MapNode(c.nx, c.ny)), 2);
        // Unit size 3 rebuilds the slopes of the hexes within 2 (the move indexes one ring further).
        ForEachHex([&](int32_t x, int32_t y) {
            EXPECT_EQ(MapCell(x, y).groundValue != 99, HexDistance(x, y, X, Y) <= 2) << x << "," << y;
        });
        ReleaseObjectRecord(tank);
    }
}

TEST_F(GroundCoverTest, HumansCratesAndBuildingsWearTheGroundToo) {
    MakeFlatMap(9, 9);
    for (uint8_t kind : {ObjectKind::Human, ObjectKind::Crate}) {
        SetAllNodes(0x0F, 0xFF);
        tmapobject* object = kind == ObjectKind::Human ? static_cast<tmapobject*>(Put<tclovek>(0, 1, X, Y))
                                                       : static_cast<tmapobject*>(Put<tcrate>(0, 0, X, Y));
        TrampleGroundUnder(object, X, Y, 2);
        EXPECT_EQ(NodeCoverLevel(Corner(X, Y, 6)), 124) << int{kind};
        EXPECT_EQ(NodeCoverGrowth(Corner(X, Y, 6)), 22) << int{kind};
        for (int32_t corner = 0; corner < 6; ++corner) {
            EXPECT_EQ(NodeCoverLevel(Corner(X, Y, corner)), 126) << int{kind} << " " << corner;
            EXPECT_EQ(NodeCoverGrowth(Corner(X, Y, corner)), 25) << int{kind} << " " << corner;
        }
        ReleaseObjectRecord(object);
    }
    SetAllNodes(0x0F, 0xFF);
    tbuilding* depot = Put<tbuilding>(0, 1, X, Y);
    depot->footprint.entries = {{0, 0}, {1, 0}};
    depot->ring = ShapeRing(depot->footprint);
    TrampleGroundUnder(depot, X, Y, 0);
    for (int32_t corner = 0; corner <= 6; ++corner) {
        EXPECT_EQ(Corner(X, Y, corner).cover, 0) << corner;
        EXPECT_EQ(Corner(X + 1, Y, corner).growth, 0) << corner;
    }
    // The ring hex to the left is scarred towards the building: its centre from 127 to 70, then to 40.
    EXPECT_EQ(NodeCoverLevel(Corner(X - 1, Y, 6)), 40);
}

TEST_F(GroundCoverTest, GrowGrassStepGrowsTheNodesTheStreamPicks) {
    MakeFlatMap(10, 6);
    SetAllNodes(0x01, 0x00);
    // Stream 1 seeded with 35 draws 3 (a = 63) and then 4 of 63: positions 4 and 67 of the walk, which are hex
    // (4, 0) in the first row (its centre only) and hex (11, 5) of the last row (centre, corner 5 and corner 0).
    core::SetRandomStreamSeed(core::RandomStreamOf::GroundCoverRegrowth, 35);
    GrowGrassStep();
    std::vector<NodePos> grown = {HexToNode(4, 0), HexToNode(11, 5), HexCornerNode(11, 5, 5), HexCornerNode(11, 5, 0)};
    ForEachNode([&](int32_t nx, int32_t ny) {
        const bool expected = std::find(grown.begin(), grown.end(), NodePos{nx, ny}) != grown.end();
        EXPECT_EQ(MapNode(nx, ny).growth, expected ? 8 : 0) << nx << "," << ny;
    });
}

TEST_F(GroundCoverTest, RegrowAtSkipsOccupiedBareAndFullNodes) {
    MakeFlatMap(9, 9);
    struct Case {
        const char* what;
        int32_t kind;
        uint8_t cover;
        int32_t growth;
        HexPos occupied;
        int32_t expected;
    };
    const HexPos none{0, 0};
    const Case cases[] = {
        {"centre", 0, 0x01, 3, none, 4},
        {"occupied hex", 0, 0x01, 3, {X, Y}, 3},
        {"no cover", 0, 0xF0, 3, none, 3},
        {"full", 0, 0x01, 31, none, 31},
        {"30 to 31", 0, 0x01, 30, none, 31},
        {"corner 5", 1, 0x01, 3, none, 4},
        {"corner 5, occupied above", 1, 0x01, 3, {X, Y - 1}, 3},
        {"corner 5, occupied upper left", 1, 0x01, 3, {X - 1, Y - 1}, 3},
        {"corner 5, occupied left", 1, 0x01, 3, {X - 1, Y}, 4},
        {"corner 0", 2, 0x01, 3, none, 4},
        {"corner 0, occupied left", 2, 0x01, 3, {X - 1, Y}, 3},
        {"corner 0, occupied above", 2, 0x01, 3, {X, Y - 1}, 4},
    };
    tclovek* human = Put<tclovek>(0, 1, 0, 0);
    for (const Case& c : cases) {
        const NodePos p = HexCornerNode(X, Y, c.kind == 0 ? 6 : c.kind == 1 ? 5 : 0);
        MapNode(p.nx, p.ny).cover = c.cover;
        MapNode(p.nx, p.ny).growth = static_cast<uint8_t>(c.growth << 3);
        if (c.occupied != none) MapCell(c.occupied.x, c.occupied.y).occupant = human;
        RegrowAt(X, Y, c.kind);
        EXPECT_EQ(NodeCoverGrowth(MapNode(p.nx, p.ny)), c.expected) << c.what;
        if (c.occupied != none) MapCell(c.occupied.x, c.occupied.y).occupant = nullptr;
    }
}

TEST_F(GroundCoverTest, GrowthReachingEightRebuildsTheHexAndItsEighteenNeighbours) {
    MakeFlatMap(9, 9);
    const NodePos p = HexToNode(X, Y);
    for (int32_t growth : {6, 7}) {
        SCOPED_TRACE(growth);
        MapNode(p.nx, p.ny).cover = 0x01;
        MapNode(p.nx, p.ny).growth = static_cast<uint8_t>(growth << 3);
        ForEachHex([](int32_t x, int32_t y) { MapCell(x, y).groundValue = 99; });
        RegrowAt(X, Y, 0);
        ForEachHex([&](int32_t x, int32_t y) {
            const bool rebuilt = growth + 1 == 8 && HexDistance(x, y, X, Y) <= 2;
            EXPECT_EQ(MapCell(x, y).groundValue != 99, rebuilt) << x << "," << y;
        });
    }
    // Growth class 1 at the centre (weight 3) and 3 at the six corners: 16 x (21 div 9); the trace of cover
    // rounds away (3 div 9).
    EXPECT_EQ(MapCell(X, Y).groundValue, 32);
}

TEST_F(GroundCoverTest, ResetGroundMarksAtTheEdgeZeroesItsNodeAndHalvesOnlyNeighboursOnTheMap) {
    MakeFlatMap(9, 9);
    const tmapgrid& g = *MapGrid;
    // The first node of the first node row: some of its neighbours lie off the map.
    const int32_t nx = g.nodeRowFirst[g.firstNodeRow];
    const int32_t ny = g.firstNodeRow;
    RevealAll = 1;
    int32_t onMap = 0;
    for (size_t i = 0; i < 6; ++i) {
        const int32_t x = nx + HexDx[i];
        const int32_t y = ny + HexDy[i];
        if (IsNodeOutOfMap(x, y)) continue;
        ++onMap;
        MapNode(x, y).cover = 0xA7;   // terrain bits A, level bits 7
        MapNode(x, y).growth = 0xF5;  // growth 30, low level bits 5
    }
    ASSERT_GT(onMap, 0);
    ASSERT_LT(onMap, 6);
    MapNode(nx, ny).cover = 0x3F;
    MapNode(nx, ny).growth = 0x0E;
    ResetGroundMarks(nx, ny);
    EXPECT_EQ(MapNode(nx, ny).cover, 0x30);
    EXPECT_EQ(MapNode(nx, ny).growth, 0x08);
    for (size_t i = 0; i < 6; ++i) {
        const int32_t x = nx + HexDx[i];
        const int32_t y = ny + HexDy[i];
        if (IsNodeOutOfMap(x, y)) continue;
        const tmapnode& n = MapNode(x, y);
        EXPECT_EQ(n.cover, 0xA3) << i;
        EXPECT_EQ(n.growth, 0xF2) << i;
        // The remembered look caught up with the new one (the map is revealed).
        EXPECT_EQ(n.rememberedCover, n.cover) << i;
        EXPECT_EQ(n.rememberedGrowth & 7, n.growth & 7) << i;
    }
    // Off the map: nothing at all, and no fault.
    ResetGroundMarks(-50, -50);
}

// A saved game holds the nodes, and its load computes every hex's ground value afresh from them: whatever changes
// a node's cover or growth must leave the ground values (and the move indexes) that a fresh computation gives, on
// every hex the node belongs to, without a rebuild of its own.
TEST_F(GroundCoverTest, EveryChangeOfTheGrassLeavesTheGroundValuesAFreshComputationGives) {
    MakeFlatMap(9, 9);
    struct Case {
        const char* what;
        void (*op)();
    };
    const Case cases[] = {
        {"reduce hex grass", [] { ReduceHexGrass(X, Y, 20); }},
        {"ground marks at a centre", [] { ResetGroundMarks(HexToNode(X, Y).nx, HexToNode(X, Y).ny); }},
        {"ground marks at a corner", [] { ResetGroundMarks(HexCornerNode(X, Y, 1).nx, HexCornerNode(X, Y, 1).ny); }},
        {"lower one corner", [] { LowerNodeCover(HexCornerNode(X, Y, 4).nx, HexCornerNode(X, Y, 4).ny, 40); }},
        {"wear one corner", [] { WearNodeGrowth(HexCornerNode(X, Y, 3).nx, HexCornerNode(X, Y, 3).ny, 20, 25); }},
        {"trample", [] { TrampleGrassAt(X, Y); }},
        {"clear", [] { ClearGrassAt(X, Y); }},
        {"scar", [] { ScarGroundAtCorner(X, Y, X + 1, Y); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAllNodes(0x0F, 0xFF);
        RebuildSlopeData();
        const uint8_t before = MapCell(X, Y).groundValue;
        c.op();
        std::map<std::pair<int32_t, int32_t>, tmapcell> kept;
        ForEachHex([&](int32_t x, int32_t y) { kept[{x, y}] = MapCell(x, y); });
        RebuildSlopeData();
        int32_t changed = 0;
        ForEachHex([&](int32_t x, int32_t y) {
            const tmapcell& was = kept[{x, y}];
            EXPECT_EQ(was.groundValue, MapCell(x, y).groundValue) << x << "," << y;
            EXPECT_EQ(was.moveIndex, MapCell(x, y).moveIndex) << x << "," << y;
            changed += was.groundValue != before;
        });
        EXPECT_GT(changed, 0) << "the change reaches a ground value";
    }
}

}  // namespace
}  // namespace world

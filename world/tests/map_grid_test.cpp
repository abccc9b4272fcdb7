// The map grid: sizes, rows and node ranges, node kinds, relief, the on-map tests and the screen positions with
// heights. Expected values were worked out by hand and with a separate model of the grid.
#include "world/map_grid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "core/edition.h"
#include "core/random_streams.h"
#include "world/map_preparation.h"

namespace world {
namespace {

using core::EditionKind;
using core::Rectangle;

// Builds small, extreme and refused maps with CreateMapGrid and compares the global MapGrid, and
// the functions that read it, with tables of expected values. The grid, the edition and the random
// streams are shared state, so the fixture resets them around each test. Creation takes pixel
// bounds from the edition in use and relief from a random stream, so an edition or a seed has to
// be set before the map is made. Tests that need heights call RaisedHexMap, which sets the levels
// and prepares the terrain before a screen position is read.
class MapGridTest : public testing::Test {
protected:
    // Creating a grid draws random relief, so a fixed seed makes each test start from the same
    // numbers. The edition reset brings back the small edition, which the tests that set no
    // edition count on.
    void SetUp() override {
        ResetMapGrid();
        core::ResetEdition();
        core::SeedRandomStreams(12345);
    }
    void TearDown() override {
        ResetMapGrid();
        core::ResetEdition();
        core::ResetRandomStreams();
    }
};

// A row's columns shift right by one every second row, so the last row ends at column w + h / 2 -
// 1, and that may be at most 260. This refuses 261 x 2 and 162 x 200, which both end at 261,
// although 261 columns and 200 rows are accepted in other combinations.
TEST_F(MapGridTest, RefusesSizesTheGridCannotHold) {
    tmapgrid* before = CreateMapGrid(3, 3);
    // Read after the 3 x 3 map is made, because that creation has itself drawn from stream 3. A
    // later change of the seed would show that a refused size got as far as drawing relief.
    const uint32_t stream3 = core::RandomStreamSeed(3);
    const std::pair<int32_t, int32_t> sizes[] = {{0, 1},   {1, 0},   {-1, 5},    {5, -1},      {1, 201},
                                                 {262, 1}, {261, 2}, {162, 200}, {INT_MAX, 1}, {INT_MIN, 4}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        try {
            CreateMapGrid(w, h);
            ADD_FAILURE() << "accepted";
        } catch (const MapSizeError& e) {
            EXPECT_THAT(e.what(),
                        testing::StartsWith("Map size out of range: " + std::to_string(w) + " x " + std::to_string(h)));
        }
        // Nothing happened: the map in use stays and no relief was drawn.
        EXPECT_EQ(MapGrid, before);
        EXPECT_EQ(core::RandomStreamSeed(3), stream3);
    }
}

// The sizes sit on the edge of what is accepted: 261 x 1, 260 x 2 and 161 x 200 end at column 260,
// for example 161 + 200 / 2 - 1 = 260, and the three-digit row count is also tried with a single
// column.
TEST_F(MapGridTest, TheLargestSizesReachTheLastCellOfARow) {
    const std::pair<int32_t, int32_t> sizes[] = {{261, 1}, {260, 2}, {161, 200}, {1, 200}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        tmapgrid* g = CreateMapGrid(w, h);
        EXPECT_EQ(g->lastRow, h - 1);
        const int32_t last = g->rowLastColumn[g->lastRow];
        EXPECT_EQ(last, w + h / 2 - 1);
        EXPECT_TRUE(IsHexOnMap(last, h - 1));
        EXPECT_EQ(MapCell(last, h - 1).borderClass, 1);
        // The centre node of the last hex and the bottom corner are in use.
        const NodePos c = HexToNode(last, h - 1);
        EXPECT_EQ(MapNode(c.nx, c.ny).kind, NodeCentre);
        EXPECT_LT(g->lastNodeRow, NodeRowCount);
        EXPECT_LT(g->lastNodeColumn, NodesPerRow);
    }
}

// The node count of a size, known without a grid (a saved game's node file is judged by it before the grid in use is
// given up), is that of the grid of the size; it draws nothing and refuses what the grid refuses.
TEST_F(MapGridTest, TheNodeCountOfASizeIsThatOfItsGrid) {
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 3}, {24, 20}, {130, 100}, {261, 1}, {161, 200}, {1, 200}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const uint32_t stream3 = core::RandomStreamSeed(3);
        // Counted before the grid of this size exists: in the first round there is no grid at all,
        // and later the grid in use still has the previous size, so the count cannot be taken from
        // MapGrid.
        const size_t counted = MapGridNodeCount(w, h);
        EXPECT_EQ(core::RandomStreamSeed(3), stream3);
        const tmapgrid* g = CreateMapGrid(w, h);
        size_t nodes = 0;
        for (int32_t ny = g->firstNodeRow; ny <= g->lastNodeRow; ++ny) {
            // A node row's range includes both its ends, hence the + 1. For 1 x 1 the three rows
            // give 2 + 3 + 2 = 7 nodes.
            nodes += static_cast<size_t>(g->nodeRowLast[ny] - g->nodeRowFirst[ny] + 1);
        }
        EXPECT_EQ(counted, nodes);
    }
    EXPECT_EQ(MapGridNodeCount(1, 1), 7u);
    EXPECT_THROW(MapGridNodeCount(162, 200), MapSizeError);
}

TEST_F(MapGridTest, OneHexMapHasSevenNodesAndEdgeCorners) {
    tmapgrid* g = CreateMapGrid(1, 1);
    ASSERT_EQ(MapGrid, g);
    EXPECT_EQ(g->firstRow, 0);
    EXPECT_EQ(g->lastRow, 0);
    EXPECT_EQ(g->rowFirstColumn[0], 0);
    EXPECT_EQ(g->rowLastColumn[0], 0);
    EXPECT_EQ(g->firstNodeRow, 0);
    EXPECT_EQ(g->lastNodeRow, 2);
    EXPECT_EQ(g->firstNodeColumn, 0);
    EXPECT_EQ(g->lastNodeColumn, 2);

    const int16_t rowFirst[] = {0, 0, 1}, rowLast[] = {1, 2, 2};
    for (int ny = 0; ny < 3; ++ny) {
        EXPECT_EQ(g->nodeRowFirst[ny], rowFirst[ny]) << ny;
        EXPECT_EQ(g->nodeRowLast[ny], rowLast[ny]) << ny;
        // The node columns happen to use the same ranges of rows.
        EXPECT_EQ(g->nodeColumnFirstRow[ny], rowFirst[ny]) << ny;
        EXPECT_EQ(g->nodeColumnLastRow[ny], rowLast[ny]) << ny;
    }
    // A row without nodes holds an empty range, its first column above its last, so a loop from
    // first to last does not run and no column falls inside it.
    EXPECT_EQ(g->nodeRowFirst[3], 32767);
    EXPECT_EQ(g->nodeRowLast[3], 0);

    // Going round the hex, the corners alternate between two kinds: 0, 2 and 4 have 8, while 1, 3
    // and 5 have 16. The centre has 4.
    struct Kind {
        int nx, ny;
        uint8_t kind;
    };
    // Node rows in order: corner 5, corner 0; corner 4, centre, corner 1; corner 3, corner 2.
    const Kind kinds[] = {{0, 0, 16}, {1, 0, 8}, {0, 1, 8}, {1, 1, 4}, {2, 1, 16}, {1, 2, 16}, {2, 2, 8}};
    int inUse = 0;
    for (int ny = g->firstNodeRow; ny <= g->lastNodeRow; ++ny) {
        for (int nx = g->nodeRowFirst[ny]; nx <= g->nodeRowLast[ny]; ++nx) {
            SCOPED_TRACE(testing::Message() << "node " << nx << "," << ny);
            // Ends the test before an eighth node could read past the table of seven.
            ASSERT_LT(inUse, 7);
            EXPECT_EQ(nx, kinds[inUse].nx);
            EXPECT_EQ(ny, kinds[inUse].ny);
            EXPECT_EQ(MapNode(nx, ny).kind, kinds[inUse].kind);
            EXPECT_TRUE(IsNodeOnMap(nx, ny));
            ++inUse;
        }
    }
    EXPECT_EQ(inUse, 7);
    EXPECT_EQ(HexCornerNode(0, 0, 0), (NodePos{1, 0}));
}

// Row y starts at column (y + 1) / 2 in whole numbers and ends w - 1 further on. With four
// columns, row 5 runs from 3 to 6.
TEST_F(MapGridTest, RowsStartAndEndWhereTheRowShiftPutsThem) {
    tmapgrid* g = CreateMapGrid(4, 6);
    const int16_t first[] = {0, 1, 1, 2, 2, 3};
    const int16_t last[] = {3, 4, 4, 5, 5, 6};
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(g->rowFirstColumn[y], first[y]) << y;
        EXPECT_EQ(g->rowLastColumn[y], last[y]) << y;
    }
    EXPECT_EQ(g->lastRow, 5);
}

// Relief is left out of the node values here because creation fills it from the random stream; the
// next test covers it.
TEST_F(MapGridTest, FreshCellsAndNodesHoldTheirStartValues) {
    CreateMapGrid(3, 2);
    const tmapcell& c = MapCell(2, 1);
    EXPECT_EQ(c.borderClass, 1);
    EXPECT_EQ(c.ground, 1);
    EXPECT_EQ(c.fog, 130);
    EXPECT_EQ(c.sectorLink1, -1);
    EXPECT_EQ(c.sectorLink2, -1);
    EXPECT_THAT(c.lastSeenKind, testing::Each(255));
    EXPECT_THAT(c.vision, testing::Each(0));
    EXPECT_THAT(c.moveIndex, testing::Each(0));
    EXPECT_EQ(c.heightLevel, 0);
    EXPECT_EQ(c.slope, 0);
    EXPECT_EQ(c.occupant, nullptr);
    EXPECT_EQ(c.element, nullptr);
    EXPECT_EQ(c.debugValue, 0);

    const tmapnode& n = MapNode(3, 3);
    EXPECT_EQ(n.height, 0);
    EXPECT_EQ(n.cover, 0);
    EXPECT_EQ(n.growth, 255);
    EXPECT_EQ(n.rememberedGrowth, 255);
    EXPECT_EQ(n.rememberedCover, 0);
    EXPECT_EQ(n.shade, 0);
    EXPECT_EQ(n.lightSum, 0);
    EXPECT_THAT(n.spare, testing::Each(0));
}

// The seven nodes take fourteen draws, so both the number and the order of the draws are part of
// the result: another draw, or another walk through the nodes, would change the reliefs or the
// final seed. Stream 6 has to stay where it was.
TEST_F(MapGridTest, ReliefTakesTwoDrawsPerNodeFromStreamThreeInRowOrder) {
    core::SeedRandomStreams(2024);
    const uint32_t stream6 = core::RandomStreamSeed(6);
    CreateMapGrid(1, 1);
    // Node rows in order, each the first draw minus the second.
    const int8_t relief[] = {0, -1, -1, 1, 1, 0, -1};
    const std::pair<int, int> nodes[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(MapNode(nodes[i].first, nodes[i].second).relief, relief[i]) << i;
    EXPECT_EQ(core::RandomStreamSeed(3), 3431102949u);
    EXPECT_EQ(core::RandomStreamSeed(6), stream6);

    // Negative relief becomes 0, while 0 and 1 stay as they are.
    ClearNodeDepressions();
    const int8_t cleared[] = {0, 0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(MapNode(nodes[i].first, nodes[i].second).relief, cleared[i]) << i;
}

TEST_F(MapGridTest, PixelBoundsInBothEditions) {
    // The right edge comes from the last hex of the last row. Small, 5 x 4: that hex is (6, 3),
    // its centre at (2 * 6 - 3) * 9 = 81; adding the margin of 36 gives 117, made even as 116. The
    // bottom is 3 * 12 + 64 = 100. The scroll bounds take the side margin off again, 116 - 36 =
    // 80, but keep top and bottom.
    struct Case {
        EditionKind edition;
        int32_t w, h;
        Rectangle pixel, scroll;
    };
    const Case cases[] = {
        {EditionKind::Small, 1, 1, {-36, -64, 36, 64}, {0, -64, 0, 64}},
        {EditionKind::Small, 5, 3, {-36, -64, 108, 88}, {0, -64, 72, 88}},
        // An odd last row ends on an odd pixel, which the even alignment takes back.
        {EditionKind::Small, 5, 4, {-36, -64, 116, 100}, {0, -64, 80, 100}},
        {EditionKind::Small, 161, 200, {-36, -64, 2924, 2452}, {0, -64, 2888, 2452}},
        {EditionKind::Full, 1, 1, {-56, -96, 56, 96}, {0, -96, 0, 96}},
        {EditionKind::Full, 5, 3, {-56, -96, 168, 132}, {0, -96, 112, 132}},
        {EditionKind::Full, 5, 4, {-56, -96, 182, 150}, {0, -96, 126, 150}},
        {EditionKind::Full, 161, 200, {-56, -96, 4550, 3678}, {0, -96, 4494, 3678}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << core::EditionConstantsOf(c.edition).name << " " << c.w << " x " << c.h);
        core::ScopedEdition edition(c.edition);
        tmapgrid* g = CreateMapGrid(c.w, c.h);
        EXPECT_EQ(g->pixelBounds, c.pixel);
        EXPECT_EQ(g->scrollBounds, c.scroll);
    }
}

TEST_F(MapGridTest, HexAndNodeTestsAnswerFalseOutsideTheMap) {
    // Without a map nothing is on it.
    EXPECT_FALSE(IsHexOnMap(0, 0));
    EXPECT_TRUE(IsOutOfMap(0, 0));
    EXPECT_TRUE(IsInvalidHex(0, 0));
    EXPECT_FALSE(IsNodeOnMap(1, 1));
    EXPECT_TRUE(IsNodeOutOfMap(1, 1));

    CreateMapGrid(4, 5);  // rows 0..4 start at columns 0, 1, 1, 2, 2
    struct Hex {
        int32_t x, y;
        bool on;
    };
    // Whether a column is on the map depends on its row: column 4 is off in row 0 and on in row 1.
    // The huge and negative values must get a plain false, without being used as an index into the
    // row ranges.
    const Hex hexes[] = {{0, 0, true},
                         {3, 0, true},
                         {4, 0, false},
                         {0, 1, false},
                         {1, 1, true},
                         {4, 1, true},
                         {5, 1, false},
                         {1, 4, false},
                         {2, 4, true},
                         {5, 4, true},
                         {6, 4, false},
                         {2, 5, false},
                         {-1, 0, false},
                         {0, -1, false},
                         {100000, 3, false},
                         {3, 100000, false},
                         {-100000, -100000, false},
                         {INT_MIN, INT_MIN, false}};
    for (const Hex& h : hexes) {
        SCOPED_TRACE(testing::Message() << "hex " << h.x << "," << h.y);
        EXPECT_EQ(IsHexOnMap(h.x, h.y), h.on);
        EXPECT_EQ(IsOutOfMap(h.x, h.y), !h.on);
        EXPECT_EQ(IsInvalidHex(h.x, h.y), !h.on);
    }

    CreateMapGrid(1, 1);
    struct Node {
        int32_t nx, ny;
        bool on;
    };
    // (2, 0) and (0, 2) lie within node rows and columns 0..2, yet off the map: node row 0 ends at
    // column 1 and node row 2 starts at column 1.
    const Node nodes[] = {{0, 0, true},    {1, 2, true},        {2, 2, true},       {2, 0, false}, {0, 2, false},
                          {-1, 1, false},  {1, -1, false},      {3, 1, false},      {1, 3, false}, {700, 1, false},
                          {1, 462, false}, {1000, 1000, false}, {INT_MIN, 0, false}};
    for (const Node& n : nodes) {
        SCOPED_TRACE(testing::Message() << "node " << n.nx << "," << n.ny);
        EXPECT_EQ(IsNodeOnMap(n.nx, n.ny), n.on);
        EXPECT_EQ(IsNodeOutOfMap(n.nx, n.ny), !n.on);
    }
}

// IsHexOnMap goes by position alone, whereas IsInvalidHex also looks at the cell's border class,
// so a hex can be on the map and invalid at once.
TEST_F(MapGridTest, BorderClassesOutsideOneToThreeAreInvalid) {
    CreateMapGrid(4, 4);
    const std::pair<uint8_t, bool> classes[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}, {5, true}};
    for (auto [borderClass, invalid] : classes) {
        MapCell(2, 2).borderClass = borderClass;
        EXPECT_EQ(IsInvalidHex(2, 2), invalid) << int(borderClass);
        EXPECT_TRUE(IsHexOnMap(2, 2));
    }
}

TEST_F(MapGridTest, ClampToMapMovesTheRowFirstThenTheColumn) {
    int32_t x = 7, y = 7;
    ClampToMap(x, y);  // no map: left alone
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);

    CreateMapGrid(4, 5);
    struct Case {
        int32_t x, y, wantX, wantY;
    };
    // The column range is that of the row already clamped: (0, 3) moves to column 2, where row 3
    // starts, and (9, 9) first becomes row 4 and then column 5, the end of that row.
    const Case cases[] = {{-3, -2, 0, 0}, {10, -1, 3, 0}, {0, 3, 2, 3}, {9, 9, 5, 4},
                          {3, 2, 3, 2},   {1, 1, 1, 1},   {0, 1, 1, 1}, {INT_MIN, INT_MAX, 2, 4}};
    for (const Case& c : cases) {
        int32_t cx = c.x, cy = c.y;
        ClampToMap(cx, cy);
        EXPECT_EQ(cx, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(cy, c.wantY) << c.x << "," << c.y;
    }
}

// A 5 x 5 map at level 2 with hex (3, 2) one level higher, prepared.
void RaisedHexMap() {
    CreateMapGrid(5, 5);
    for (int y = 0; y < 5; ++y) {
        // Row y of a map five columns wide covers (y + 1) / 2 up to, but not including, 5 + (y +
        // 1) / 2; row 2 is 1..5.
        for (int x = (y + 1) / 2; x < 5 + (y + 1) / 2; ++x) MapCell(x, y).heightLevel = 2;
    }
    MapCell(3, 2).heightLevel = 3;
    // Node heights are computed from the levels, so this comes after the last level is set.
    PrepareMapTerrain();
}

TEST_F(MapGridTest, ScreenPositionsIncludeNodeHeights) {
    // The centre is lifted by its own node: (3, 2) in the small edition lies at 24 on flat ground
    // and 4 higher at 20. Top and bottom of the rectangle move separately: for (3, 1) the top goes
    // from 4 to 2 and the bottom from 20 to 16, matching the heights 2 and 4 of corners 0 and 3.
    struct Case {
        EditionKind edition;
        int32_t x, y;
        ScreenPos hex;
        Rectangle rect, flatRect;
    };
    // Corner heights of (3, 1), corners 0..5: small 2 2 2 4 4 2, full 4 4 4 6 6 4.
    const Case cases[] = {
        {EditionKind::Small, 3, 2, {36, 20}, {27, 12, 45, 28}, {27, 16, 45, 32}},
        {EditionKind::Small, 3, 1, {45, 9}, {36, 2, 54, 16}, {36, 4, 54, 20}},
        {EditionKind::Small, 2, 2, {18, 21}, {9, 14, 27, 30}, {9, 16, 27, 32}},
        {EditionKind::Full, 3, 2, {56, 30}, {42, 18, 70, 42}, {42, 24, 70, 48}},
        {EditionKind::Full, 3, 1, {70, 13}, {56, 2, 84, 24}, {56, 6, 84, 30}},
        {EditionKind::Full, 4, 3, {70, 49}, {56, 36, 84, 62}, {56, 42, 84, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << core::EditionConstantsOf(c.edition).name << " " << c.x << "," << c.y);
        core::ScopedEdition edition(c.edition);
        // Built anew for each case, after the edition is set, because node heights depend on the
        // edition in use.
        RaisedHexMap();
        EXPECT_EQ(HexToScreen(c.x, c.y), c.hex);
        EXPECT_EQ(HexScreenRect(c.x, c.y), c.rect);
        SetHeightsShown(false);
        EXPECT_EQ(HexScreenRect(c.x, c.y), c.flatRect);
        // The next case expects lifted positions again.
        SetHeightsShown(true);
    }
}

TEST_F(MapGridTest, NodeRectangleAroundTheLiftedNode) {
    {
        RaisedHexMap();  // small edition; the centre node (5, 6) of the raised hex is 4 high
        EXPECT_EQ(NodeScreenY(5, 6), 20);
        EXPECT_EQ(NodeToScreen(5, 6), (ScreenPos{36, 20}));
        EXPECT_EQ(NodeScreenPos(5, 6), (ScreenPos{36, 20}));
        // The rectangle reaches 30 to either side of the lifted node, 45 up and 20 down. The full
        // edition below has the same margins around (56, 30), so they do not scale with the hex
        // size.
        EXPECT_EQ(node2rect(5, 6), (Rectangle{6, -25, 66, 40}));
    }
    {
        core::ScopedEdition full(EditionKind::Full);
        RaisedHexMap();  // 6 high
        EXPECT_EQ(NodeToScreen(5, 6), (ScreenPos{56, 30}));
        EXPECT_EQ(node2rect(5, 6), (Rectangle{26, -15, 86, 50}));
    }
    // Row 0 of the nodes ends at column 1 on this map; column 2 is off it.
    CreateMapGrid(1, 1);
    EXPECT_THAT([] { node2rect(2, 0); }, testing::ThrowsMessage<BadNodeError>("node2rect, bad node!"));
    EXPECT_THAT([] { node2rect(-1, -1); }, testing::ThrowsMessage<BadNodeError>("node2rect, bad node!"));
    // Without a grid even a node that was on the map a moment ago is refused with the same error.
    ResetMapGrid();
    EXPECT_THAT([] { node2rect(1, 1); }, testing::ThrowsMessage<BadNodeError>("node2rect, bad node!"));
}

TEST_F(MapGridTest, GrassAmountCountsTheCentreThreeTimes) {
    CreateMapGrid(1, 1);
    // Only the low four bits count: corners 3, 5, 0, 7, 1, 10 and the centre 12.
    const uint8_t corners[] = {0x13, 0x25, 0xF0, 0x07, 0x01, 0x0A};
    for (int d = 0; d < 6; ++d) {
        const NodePos n = HexCornerNode(0, 0, d);
        MapNode(n.nx, n.ny).cover = corners[d];
    }
    MapNode(1, 1).cover = 0x4C;
    // The corners' low four bits add up to 3 + 5 + 0 + 7 + 1 + 10 = 26, and the centre adds 3 * 12
    // = 36.
    EXPECT_EQ(HexGrassAmount(0, 0), 26 + 36);

    // Index 6 stands for the centre node. Were it left out, the centre would keep its 12 and the
    // sum would be 90 + 36 = 126; with it, the maximum is 9 * 15 = 135.
    for (int d = 0; d <= 6; ++d) {
        const NodePos n = HexCornerNode(0, 0, d);
        MapNode(n.nx, n.ny).cover = 0xFF;
    }
    EXPECT_EQ(HexGrassAmount(0, 0), 135);

    // Growth 0xAB is 171 = 21 * 8 + 3. The low three bits refine the cover level, giving 12 * 8 +
    // 3, and the upper five are the growth, 21. The high four bits of the cover count in neither.
    tmapnode n;
    n.cover = 0x4C;
    n.growth = 0xAB;
    EXPECT_EQ(NodeCoverLevel(n), 12 * 8 + 3);
    EXPECT_EQ(NodeCoverGrowth(n), 21);
}

TEST_F(MapGridTest, ANewGridReplacesTheOldOneAndFreeingClearsIt) {
    CreateMapGrid(2, 2);
    tmapgrid* second = CreateMapGrid(3, 1);
    EXPECT_EQ(MapGrid, second);
    EXPECT_EQ(MapGrid->rowLastColumn[0], 2);
    EXPECT_FALSE(IsHexOnMap(1, 1));  // the 2 x 2 map's row 1 is gone
    FreeMapGrid(MapGrid);
    EXPECT_EQ(MapGrid, nullptr);
    // Freeing nothing is allowed, also when no grid is in use.
    FreeMapGrid(nullptr);
    EXPECT_THROW(MapCell(0, 0), platform::AssertionError);
}

}  // namespace
}  // namespace world

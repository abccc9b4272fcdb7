// The terrain analysis: node heights, slopes and their directions, shading, and the order of the preparation.
// Expected values were worked out by hand and with a separate model of the grid.
#include "world/map_preparation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/edition.h"
#include "core/pakformat/crc32.h"
#include "core/random_streams.h"
#include "platform/byte_io.h"
#include "world/map_areas.h"
#include "world/map_grid.h"

namespace world {
namespace {

using core::EditionKind;

class MapPreparationTest : public testing::Test {
protected:
    void SetUp() override {
        ResetMapGrid();
        ResetMapPreparation();
        core::ResetEdition();
        core::SeedRandomStreams(12345);
    }
    void TearDown() override {
        FreeAllAreas();
        ResetMapGrid();
        ResetMapPreparation();
        core::ResetEdition();
        core::ResetRandomStreams();
    }
};

template <typename F>
void ForEachHex(F&& f) {
    for (int32_t y = MapGrid->firstRow; y <= MapGrid->lastRow; ++y) {
        for (int32_t x = MapGrid->rowFirstColumn[y]; x <= MapGrid->rowLastColumn[y]; ++x) f(x, y);
    }
}

template <typename F>
void ForEachNode(F&& f) {
    for (int32_t ny = MapGrid->firstNodeRow; ny <= MapGrid->lastNodeRow; ++ny) {
        for (int32_t nx = MapGrid->nodeRowFirst[ny]; nx <= MapGrid->nodeRowLast[ny]; ++nx) f(nx, ny);
    }
}

// A w x h map at one level with some hexes set to others.
void BuildMap(int32_t w, int32_t h, int32_t level, const std::vector<std::pair<HexPos, int32_t>>& raised) {
    CreateMapGrid(w, h);
    ForEachHex([&](int32_t x, int32_t y) { MapCell(x, y).heightLevel = static_cast<uint8_t>(level); });
    for (const auto& [hex, l] : raised) MapCell(hex.x, hex.y).heightLevel = static_cast<uint8_t>(l);
}

// The slope bytes row by row.
std::vector<std::vector<int>> SlopeRows() {
    std::vector<std::vector<int>> rows(MapGrid->lastRow + 1);
    ForEachHex([&](int32_t x, int32_t y) { rows[y].push_back(MapCell(x, y).slope); });
    return rows;
}

TEST_F(MapPreparationTest, FlatGroundIsEvenUnshadedAndWithoutSlopes) {
    struct Case {
        EditionKind edition;
        int32_t level, height;
    };
    const Case cases[] = {{EditionKind::Full, 0, 0},  {EditionKind::Full, 1, 2},  {EditionKind::Full, 5, 10},
                          {EditionKind::Full, 7, 14}, {EditionKind::Small, 0, 0}, {EditionKind::Small, 1, 1},
                          {EditionKind::Small, 2, 2}, {EditionKind::Small, 5, 6}, {EditionKind::Small, 7, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << core::EditionConstantsOf(c.edition).name << " level " << c.level);
        core::ScopedEdition edition(c.edition);
        BuildMap(6, 5, c.level, {});
        PrepareMapTerrain();
        ForEachHex([](int32_t x, int32_t y) { EXPECT_EQ(MapCell(x, y).slope, 0) << x << "," << y; });
        int nodes = 0;
        ForEachNode([&](int32_t nx, int32_t ny) {
            const tmapnode& n = MapNode(nx, ny);
            EXPECT_EQ(n.height, c.height) << nx << "," << ny;
            EXPECT_EQ(n.shade, 0) << nx << "," << ny;
            EXPECT_EQ(n.lightSum, 0) << nx << "," << ny;
            ++nodes;
        });
        EXPECT_EQ(nodes, 112);
    }
}

TEST_F(MapPreparationTest, NeighboursOfARaisedHexRiseTowardsIt) {
    BuildMap(5, 5, 2, {{{3, 2}, 3}});
    PrepareMapTerrain();
    ForEachHex([](int32_t x, int32_t y) {
        int want = 0;
        for (int d = 0; d < 6; ++d) {
            // The neighbour in direction d sees the raised hex in the opposite direction, one level up.
            if (x == 3 + HexDx[d] && y == 2 + HexDy[d]) want = 1 * 8 + (d + 3) % 6;
        }
        EXPECT_EQ(MapCell(x, y).slope, want) << x << "," << y;
    });
}

TEST_F(MapPreparationTest, HeightsAndShadingAroundARaisedHex) {
    struct Node {
        int32_t nx, ny;
        uint8_t small, full;
        int8_t lightSum, shade;
    };
    // (5, 6) is the raised hex's centre and (4, 6) its corner 4; (3, 5) and (4, 3) are neighbours' centres.
    // Odd negative sums show the halving dropping the fraction: -1 gives 0 and -3 gives -1.
    const Node nodes[] = {{5, 6, 4, 6, 0, 0},   {4, 6, 4, 6, 6, 3},   {3, 5, 3, 5, 6, 3},   {4, 3, 2, 4, -1, 0},
                          {5, 4, 2, 4, -3, -1}, {6, 6, 4, 6, -6, -3}, {7, 5, 2, 4, -2, -1}, {1, 1, 2, 4, 0, 0}};
    for (EditionKind edition : {EditionKind::Small, EditionKind::Full}) {
        core::ScopedEdition scoped(edition);
        BuildMap(5, 5, 2, {{{3, 2}, 3}});
        PrepareMapTerrain();
        for (const Node& n : nodes) {
            SCOPED_TRACE(testing::Message()
                         << core::EditionConstantsOf(edition).name << " node " << n.nx << "," << n.ny);
            const tmapnode& node = MapNode(n.nx, n.ny);
            EXPECT_EQ(node.height, edition == EditionKind::Small ? n.small : n.full);
            EXPECT_EQ(node.lightSum, n.lightSum);
            EXPECT_EQ(node.shade, n.shade);
        }
    }
}

TEST_F(MapPreparationTest, SlopeDirectionsOfSmallHills) {
    struct Case {
        const char* name;
        std::vector<std::pair<HexPos, int32_t>> raised;
        std::vector<std::vector<int>> slopes;  // rows 0..4 of a 5 x 5 map at level 0
    };
    const Case cases[] = {
        // (2, 2) has two candidates, 0 and 1; its decided neighbours vote once for each, and the lower wins.
        // (3, 1) likewise settles on 3 rather than 4.
        {"tie",
         {{{2, 1}, 1}, {{3, 2}, 1}},
         {{0, 10, 11, 0, 0}, {9, 0, 11, 0, 0}, {0, 8, 0, 12, 0}, {0, 8, 13, 0, 0}, {0, 0, 0, 0, 0}}},
        // (3, 4) has candidates 0 and 1; the neighbour (2, 3) leaning in direction 1 tips it to 1.
        {"majority",
         {{{3, 3}, 1}, {{4, 4}, 1}},
         {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 10, 11, 0, 0}, {9, 0, 11, 0, 0}, {0, 9, 0, 12, 0}}},
        // (5, 3) has no candidate and follows two neighbours in the first pass; (6, 3), with candidates 3 and 5,
        // saw (5, 3) only after its own turn and settles in the second pass, on direction 1, off the map.
        {"second pass",
         {{{5, 2}, 1}, {{6, 4}, 1}},
         {{0, 0, 0, 0, 0}, {0, 0, 0, 10, 11}, {0, 0, 0, 9, 0}, {0, 0, 0, 9, 9}, {0, 0, 0, 9, 0}}},
        // (1, 2) has candidates 0 and 2 but never gets a second vote: it keeps the undecided direction.
        {"undecided",
         {{{1, 1}, 1}, {{2, 3}, 1}},
         {{10, 11, 0, 0, 0}, {0, 12, 0, 0, 0}, {14, 12, 0, 0, 0}, {0, 12, 0, 0, 0}, {8, 13, 0, 0, 0}}},
        // (3, 1) and (4, 2) lie in a valley: each has one neighbour a level up, but the ground behind it rises as
        // well, so neither gets a first vote, and their decided neighbours lean different ways: no direction gets
        // a second vote.
        {"valley",
         {{{3, 0}, 1}, {{4, 3}, 1}},
         {{0, 0, 9, 0, 12}, {0, 0, 14, 13, 0}, {0, 0, 10, 14, 0}, {0, 9, 0, 12, 0}, {0, 0, 8, 13, 0}}},
        // A rise of 9 finds its direction and is then capped at 6.
        {"cap",
         {{{3, 2}, 9}},
         {{0, 0, 0, 0, 0}, {0, 50, 51, 0, 0}, {0, 49, 0, 52, 0}, {0, 48, 53, 0, 0}, {0, 0, 0, 0, 0}}},
        // A rise of 40 wraps in the byte to a rise of 8 (40 * 8 + 6 = 326); no neighbour is 8 higher, so no
        // direction is found, and the cap leaves rise 6 with the undecided direction.
        {"wrap",
         {{{3, 2}, 40}},
         {{0, 0, 0, 0, 0}, {0, 54, 54, 0, 0}, {0, 54, 0, 54, 0}, {0, 54, 54, 0, 0}, {0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildMap(5, 5, 0, c.raised);
        ComputeNodeHeights();
        ComputeHexSlopes();
        ResolveSlopeDirections();
        EXPECT_EQ(SlopeRows(), c.slopes);
    }
}

TEST_F(MapPreparationTest, LightSumKeepsTheLowEightBitsAndShadeTheClampedHalf) {
    struct Case {
        EditionKind edition;
        uint8_t height;
        int8_t lightSum;  // of sums 158 and 240
    };
    // Node (3, 6) lies at the foot of a hex 40 levels high, on corners 26/53/26 (small) or 40/80/40 (full) high.
    const Case cases[] = {{EditionKind::Small, 0, -98}, {EditionKind::Full, 0, -16}};
    for (const Case& c : cases) {
        core::ScopedEdition edition(c.edition);
        BuildMap(5, 5, 0, {{{3, 2}, 40}});
        PrepareMapTerrain();
        const tmapnode& n = MapNode(3, 6);
        EXPECT_EQ(n.height, c.height);
        EXPECT_EQ(n.lightSum, c.lightSum);
        EXPECT_EQ(n.shade, 3);
        EXPECT_EQ(MapNode(4, 6).height, c.edition == EditionKind::Small ? 53 : 80);
    }
}

TEST_F(MapPreparationTest, HeightsAloneFollowTheEditionInUse) {
    BuildMap(5, 5, 2, {{{3, 2}, 3}});
    PrepareMapTerrain();
    ASSERT_EQ(MapNode(5, 6).height, 4);
    const uint8_t slope = MapCell(3, 1).slope;
    const int8_t shade = MapNode(4, 6).shade;

    // A saved game of the other edition: only the heights are computed again.
    core::ScopedEdition full(EditionKind::Full);
    ComputeNodeHeights();
    EXPECT_EQ(MapNode(5, 6).height, 6);
    EXPECT_EQ(MapNode(3, 5).height, 5);
    EXPECT_EQ(MapNode(1, 1).height, 4);
    EXPECT_EQ(MapCell(3, 1).slope, slope);
    EXPECT_EQ(MapNode(4, 6).shade, shade);
}

// A map's areas are read before its heights are computed, and a saved game's after the heights it holds: the
// preparation gives every area the bounds of its hexes at the prepared heights, whichever came first, so a game
// started and the same game saved and loaded hash alike.
TEST_F(MapPreparationTest, AreasTakeTheBoundsOfThePreparedHeights) {
    const std::vector<std::pair<HexPos, int32_t>> hill = {{{3, 4}, 3}, {{4, 4}, 4}, {{3, 5}, 2}};
    for (EditionKind edition : {EditionKind::Small, EditionKind::Full}) {
        SCOPED_TRACE(core::EditionConstantsOf(edition).name);
        core::ScopedEdition scoped(edition);
        BuildMap(8, 8, 0, hill);
        // An area of the hill's hexes and one of a hex on flat ground, their bounds computed on the heights as read
        // (none yet).
        const int32_t onHill = NewArea("hill", 0, false, NoAreaShortcut, 0, 0, 8, 8);
        for (const auto& [hex, level] : hill) AreaAt(onHill)->hexes.At(hex.x, hex.y) = 1;
        const int32_t onFlat = NewArea("flat", 0, false, NoAreaShortcut, 1, 1, 1, 1);
        AreaAt(onFlat)->hexes.At(0, 0) = 1;
        ComputeAreaBounds(onHill);
        ComputeAreaBounds(onFlat);
        const core::Rectangle hillAsRead = AreaAt(onHill)->bounds;
        const core::Rectangle flatAsRead = AreaAt(onFlat)->bounds;

        PrepareMapTerrain();
        core::Rectangle expected = core::UnsetRect;
        for (const auto& [hex, level] : hill) expected = core::RectUnion(expected, HexScreenRect(hex.x, hex.y));
        EXPECT_EQ(AreaAt(onHill)->bounds, expected);
        EXPECT_LT(AreaAt(onHill)->bounds.top, hillAsRead.top);
        EXPECT_EQ(AreaAt(onFlat)->bounds, flatAsRead);

        // Prepared again (a loaded game), nothing moves.
        PrepareMapTerrain();
        EXPECT_EQ(AreaAt(onHill)->bounds, expected);
        FreeAllAreas();
    }
}

TEST_F(MapPreparationTest, MovementDataRebuildComesLast) {
    BuildMap(5, 5, 2, {{{3, 2}, 3}});
    PrepareMapTerrain();  // no rebuild installed: nothing more happens

    int calls = 0;
    SetRebuildMovementDataHook([&] {
        ++calls;
        // Slopes and shading are ready when the movement data are built.
        EXPECT_EQ(MapCell(3, 3).slope, 8);
        EXPECT_EQ(MapNode(4, 6).shade, 3);
    });
    BuildMap(5, 5, 2, {{{3, 2}, 3}});
    PrepareMapTerrain();
    EXPECT_EQ(calls, 1);

    ResetMapPreparation();
    PrepareMapTerrain();
    EXPECT_EQ(calls, 1);

    ResetMapGrid();
    EXPECT_THROW(PrepareMapTerrain(), platform::AssertionError);
}

// CRC-32 of every named field of the grid, the cells and the nodes in use (no pointers, no padding), each in its
// own width, little-endian.
uint32_t GridHash() {
    const tmapgrid& g = *MapGrid;
    platform::ByteWriter w;
    w.U16(g.firstRow);
    w.U16(g.lastRow);
    for (int y = g.firstRow; y <= g.lastRow; ++y) {
        w.I16(g.rowFirstColumn[y]);
        w.I16(g.rowLastColumn[y]);
    }
    w.U16(g.firstNodeRow);
    w.U16(g.lastNodeRow);
    w.U16(g.firstNodeColumn);
    w.U16(g.lastNodeColumn);
    for (int ny = g.firstNodeRow; ny <= g.lastNodeRow; ++ny) {
        w.I16(g.nodeRowFirst[ny]);
        w.I16(g.nodeRowLast[ny]);
    }
    for (int nx = g.firstNodeColumn; nx <= g.lastNodeColumn; ++nx) {
        w.I16(g.nodeColumnFirstRow[nx]);
        w.I16(g.nodeColumnLastRow[nx]);
    }
    for (const core::Rectangle& r : {g.pixelBounds, g.scrollBounds}) {
        w.I32(r.left);
        w.I32(r.top);
        w.I32(r.right);
        w.I32(r.bottom);
    }
    ForEachHex([&](int32_t x, int32_t y) {
        const tmapcell& c = MapCell(x, y);
        for (uint8_t v :
             {c.borderClass, c.ground, c.heightLevel, c.slope, c.topLevel, c.neighbourBits, c.spotCount, c.drawBits}) {
            w.U8(v);
        }
        for (int16_t v : c.vision) w.I16(v);
        for (uint8_t v : c.lastSeenKind) w.U8(v);
        w.U8(c.walkFlags);
        w.U8(c.groundValue);
        for (int16_t v : c.moveIndex) w.I16(v);
        for (uint8_t v : {c.explored, c.fog, c.fogObject, c.areaColour}) w.U8(v);
        w.I32(c.debugValue);
        w.I16(c.sectorLink1);
        w.I16(c.sectorLink2);
        w.U8(c.sectorFlag);
        w.U8(c.markerIndex);
        w.U8(c.linkCount);
        w.I16(c.timeField);
        w.U8(c.effectCount);
        w.U8(c.blocked);
    });
    ForEachNode([&](int32_t nx, int32_t ny) {
        const tmapnode& n = MapNode(nx, ny);
        w.U8(n.height);
        w.I8(n.shade);
        w.I8(n.relief);
        w.U8(n.cover);
        w.U8(n.growth);
        w.U8(n.flags);
        for (uint8_t v : n.spare) w.U8(v);
        w.I8(n.lightSum);
        for (uint8_t v : {n.kind, n.sectorByte, n.rememberedCover, n.rememberedGrowth, n.rememberedFlags}) w.U8(v);
    });
    EXPECT_EQ(w.Size(), 13338u);
    return core::Crc32(w.Data());
}

TEST_F(MapPreparationTest, PreparedHillyMapHashesAsBefore) {
    // Levels 0..3 in a diagonal pattern, a peak of 12 (rises capped) and one of 45 (rises wrapping); the votes
    // take seven passes.
    struct Case {
        EditionKind edition;
        uint32_t hash;
    };
    const Case cases[] = {{EditionKind::Small, 0xbd88f8c7u}, {EditionKind::Full, 0x77e151a4u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(core::EditionConstantsOf(c.edition).name);
        core::ScopedEdition edition(c.edition);
        core::SeedRandomStreams(12345);
        CreateMapGrid(12, 9);
        ForEachHex(
            [](int32_t x, int32_t y) { MapCell(x, y).heightLevel = static_cast<uint8_t>((x * 7 + y * 13) % 11 / 3); });
        MapCell(6, 4).heightLevel = 12;
        MapCell(5, 7).heightLevel = 45;
        PrepareMapTerrain();
        EXPECT_EQ(GridHash(), c.hash);
    }
}

}  // namespace
}  // namespace world

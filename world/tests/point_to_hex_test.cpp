// The hex under a screen point: centres, points near each corner, a raised centre, both editions, off the map.
#include "world/point_to_hex.h"

#include <gtest/gtest.h>

#include "core/edition.h"
#include "core/random_streams.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"

namespace world {
namespace {

// Checks PointToHex by round trip: positions that HexToScreen and NodeToScreen give for known
// hexes and corners must lead back to those hexes, and points outside the map must give -1. In the
// result, node 6 stands for the centre and 0 to 5 for the corners in HexCornerNode's order. Each
// test builds its own 12 by 10 map. The grid, edition and random streams are global, so TearDown
// resets them for the next test.
class PointToHexTest : public testing::Test {
protected:
    void SetUp() override {
        ResetMapGrid();
        core::SeedRandomStreams(7);
    }
    void TearDown() override {
        ResetMapGrid();
        core::ResetEdition();
        core::ResetRandomStreams();
    }
    static void MakeGrid() {
        CreateMapGrid(12, 10);
        ForEachNode(*MapGrid, [](int32_t nx, int32_t ny) { MapNode(nx, ny).height = 0; });
    }
};

TEST_F(PointToHexTest, CentresAndCornersInBothEditions) {
    for (core::EditionKind edition : {core::EditionKind::Small, core::EditionKind::Full}) {
        core::ScopedEdition scoped(edition);
        // The edition is set before the grid is made, so both the map and the screen positions
        // belong to the edition under test.
        MakeGrid();
        for (const HexPos h : {HexPos{4, 4}, HexPos{7, 6}, HexPos{5, 3}}) {
            SCOPED_TRACE(testing::Message() << h.x << "," << h.y);
            const ScreenPos c = HexToScreen(h.x, h.y);
            const PointHex centre = PointToHex(c.x, c.y);
            EXPECT_EQ(centre.x, h.x);
            EXPECT_EQ(centre.y, h.y);
            EXPECT_EQ(centre.node, 6);
            for (int32_t d = 0; d < 6; ++d) {
                const NodePos n = HexCornerNode(h.x, h.y, d);
                const ScreenPos corner = NodeToScreen(n.nx, n.ny);
                // A third of the way from the corner to the centre: inside the hex, nearest that corner.
                const PointHex p = PointToHex(corner.x + (c.x - corner.x) / 3, corner.y + (c.y - corner.y) / 3);
                EXPECT_EQ(p.x, h.x) << d;
                EXPECT_EQ(p.y, h.y) << d;
                EXPECT_EQ(p.node, d);
            }
        }
    }
}

TEST_F(PointToHexTest, ARaisedHexIsFoundWhereItIsDrawn) {
    MakeGrid();
    const NodePos centre = HexToNode(6, 5);
    const ScreenPos flat = HexToScreen(6, 5);
    MapNode(centre.nx, centre.ny).height = 10;
    const ScreenPos raised = HexToScreen(6, 5);
    // A height of 10 draws the centre 10 higher. The assert stops the test if that premise fails,
    // since the lookup below would then prove nothing about height.
    ASSERT_EQ(raised.y, flat.y - 10);
    const PointHex p = PointToHex(raised.x, raised.y);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(p.node, 6);
}

TEST_F(PointToHexTest, OffTheMapGivesNoHex) {
    MakeGrid();
    for (const ScreenPos p : {ScreenPos{-500, -500}, ScreenPos{5000, 300}, ScreenPos{100, 4000}}) {
        const PointHex h = PointToHex(p.x, p.y);
        EXPECT_EQ(h.x, -1);
        EXPECT_EQ(h.y, -1);
    }
    // With no grid at all, the lookup must still answer -1.
    ResetMapGrid();
    EXPECT_EQ(PointToHex(0, 0).x, -1);
}

}  // namespace
}  // namespace world

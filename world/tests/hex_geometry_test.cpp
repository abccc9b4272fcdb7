// Hex coordinates, directions, angles, the hex line and the screen positions of both editions.
#include "world/hex_geometry.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/edition.h"
#include "platform/error.h"

namespace world {
namespace {

using core::EditionKind;
using Hexes = std::vector<std::pair<int, int>>;

Hexes ToHexes(const tshape& s) {
    Hexes out;
    for (const ShapeEntry& e : s.entries) out.emplace_back(e.dx, e.dy);
    return out;
}

TEST(HexGeometry, EveryNeighbourIsOneStepInItsDirectionAndAngle) {
    const HexPos origins[] = {{0, 0}, {5, 5}, {-7, 3}, {120, 199}};
    for (HexPos o : origins) {
        for (int d = 0; d < 6; ++d) {
            int x = o.x + HexDx[d];
            int y = o.y + HexDy[d];
            SCOPED_TRACE(testing::Message() << "from (" << o.x << "," << o.y << ") direction " << d);
            EXPECT_EQ(HexDistance(o.x, o.y, x, y), 1);
            EXPECT_EQ(HexDirection(o.x, o.y, x, y), d);
            EXPECT_EQ(HexAngle(o.x, o.y, x, y), 6 * d);
            EXPECT_EQ(HexDeltaLength(HexDx[d], HexDy[d]), 86);
            // The way back is the opposite direction, and the bit tables agree with that.
            EXPECT_EQ(HexDirection(x, y, o.x, o.y), (d + 3) % 6);
            EXPECT_EQ(HexOppositeBit[d], HexDirBit[(d + 3) % 6]);
            EXPECT_EQ(HexNotOppositeMask[d], 127 & ~HexOppositeBit[d]);
        }
    }
    EXPECT_EQ(HexOppositeBit[6], 64);
    EXPECT_EQ(HexNotOppositeMask[6], 63);
}

TEST(HexGeometry, DistanceDirectionAndLength) {
    struct Case {
        int x1, y1, x2, y2;
        int distance, direction, length;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 2, 0},        {0, 0, 1, 1, 1, 2, 86},         {0, 0, 1, -1, 2, 0, 149},
        {0, 0, -1, 0, 1, 4, 86},      {5, 5, 5, 4, 1, 0, 86},         {5, 5, 6, 5, 1, 1, 86},
        {5, 5, 4, 4, 1, 5, 86},       {0, 0, 2, 0, 2, 1, 172},        {0, 0, 3, 1, 3, 1, 228},
        {3, 1, 0, 0, 3, 4, 228},      {0, 0, -2, 3, 5, 3, 376},       {0, 0, 0, -7, 7, 0, 605},
        {0, 0, 10, -10, 20, 0, 1492}, {0, 0, 100, 100, 100, 2, 8645}, {0, 0, 1, 3, 3, 3, 229},
        {0, 0, 2, 3, 3, 2, 229},      {0, 0, -1, -3, 3, 0, 229},      {0, 0, -3, -1, 3, 4, 228},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")->(" << c.x2 << "," << c.y2 << ")");
        EXPECT_EQ(HexDistance(c.x1, c.y1, c.x2, c.y2), c.distance);
        EXPECT_EQ(HexDistance(c.x2, c.y2, c.x1, c.y1), c.distance);
        EXPECT_EQ(HexDirection(c.x1, c.y1, c.x2, c.y2), c.direction);
        EXPECT_EQ(HexDeltaLength(c.x2 - c.x1, c.y2 - c.y1), c.length);
    }
}

// Made once by a separate script from the angle's definition (arctan of 0.866 DX over -DY on the 20/15/10 metric,
// rounded half to even); row dy, column dx, both -10..10. It pins the maths library's arctan.
const int AngleTable[21][21] = {
    /* dy -10 */ {30, 31, 31, 32, 32, 33, 34, 34, 35, 35, 0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3},
    /* dy  -9 */ {29, 30, 31, 31, 32, 33, 33, 34, 35, 35, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3},
    /* dy  -8 */ {29, 29, 30, 31, 31, 32, 33, 34, 35, 35, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3},
    /* dy  -7 */ {28, 29, 29, 30, 31, 32, 33, 33, 34, 35, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4},
    /* dy  -6 */ {28, 28, 29, 29, 30, 31, 32, 33, 34, 35, 0, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4},
    /* dy  -5 */ {27, 27, 28, 28, 29, 30, 31, 32, 34, 35, 0, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4},
    /* dy  -4 */ {26, 27, 27, 27, 28, 29, 30, 31, 33, 35, 0, 1, 2, 3, 3, 3, 4, 4, 4, 4, 4},
    /* dy  -3 */ {26, 26, 26, 27, 27, 28, 29, 30, 32, 34, 0, 1, 2, 3, 3, 4, 4, 4, 4, 5, 5},
    /* dy  -2 */ {25, 25, 25, 26, 26, 26, 27, 28, 30, 33, 0, 2, 3, 4, 4, 4, 5, 5, 5, 5, 5},
    /* dy  -1 */ {25, 25, 25, 25, 25, 25, 25, 26, 27, 30, 0, 3, 4, 5, 5, 5, 5, 5, 5, 5, 6},
    /* dy   0 */ {24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
    /* dy   1 */ {24, 23, 23, 23, 23, 23, 23, 23, 22, 21, 18, 12, 9, 8, 7, 7, 7, 7, 7, 7, 7},
    /* dy   2 */ {23, 23, 23, 23, 23, 22, 22, 22, 21, 20, 18, 15, 12, 10, 9, 8, 8, 8, 7, 7, 7},
    /* dy   3 */ {23, 23, 22, 22, 22, 22, 21, 21, 20, 19, 18, 16, 14, 12, 11, 10, 9, 9, 8, 8, 8},
    /* dy   4 */ {22, 22, 22, 22, 22, 21, 21, 21, 20, 19, 18, 17, 15, 13, 12, 11, 10, 9, 9, 9, 8},
    /* dy   5 */ {22, 22, 22, 22, 21, 21, 21, 20, 20, 19, 18, 17, 16, 14, 13, 12, 11, 10, 10, 9, 9},
    /* dy   6 */ {22, 22, 21, 21, 21, 21, 20, 20, 19, 19, 18, 17, 16, 15, 14, 13, 12, 11, 11, 10, 10},
    /* dy   7 */ {22, 21, 21, 21, 21, 20, 20, 20, 19, 19, 18, 17, 16, 15, 15, 14, 13, 12, 11, 11, 10},
    /* dy   8 */ {21, 21, 21, 21, 21, 20, 20, 20, 19, 19, 18, 17, 17, 16, 15, 14, 13, 13, 12, 11, 11},
    /* dy   9 */ {21, 21, 21, 21, 20, 20, 20, 19, 19, 19, 18, 17, 17, 16, 15, 15, 14, 13, 13, 12, 11},
    /* dy  10 */ {21, 21, 21, 20, 20, 20, 20, 19, 19, 18, 18, 17, 17, 16, 16, 15, 14, 14, 13, 13, 12},
};

TEST(HexGeometry, AngleMatchesTheIndependentTable) {
    // From the origin and from a hex elsewhere: only the difference of the two hexes may count.
    const HexPos origins[] = {{0, 0}, {37, -12}};
    for (HexPos o : origins) {
        for (int dy = -10; dy <= 10; ++dy) {
            for (int dx = -10; dx <= 10; ++dx) {
                EXPECT_EQ(HexAngle(o.x, o.y, o.x + dx, o.y + dy), AngleTable[dy + 10][dx + 10])
                    << "offset (" << dx << "," << dy << ") from (" << o.x << "," << o.y << ")";
            }
        }
    }
}

TEST(HexGeometry, NodesOfAHex) {
    for (int y = -20; y <= 200; ++y) {
        for (int x = -20; x <= 261; ++x) {
            NodePos centre = HexToNode(x, y);
            ASSERT_EQ(NodeToHex(centre.nx, centre.ny), (HexPos{x, y})) << x << "," << y;
            ASSERT_EQ(NodeToHexRounded(centre.nx, centre.ny), (HexPos{x, y})) << x << "," << y;
            ASSERT_EQ(HexCornerNode(x, y, 6), centre);
        }
    }
    // A corner belongs to the hex or to one of the two neighbours that meet there (d - 1 and d).
    const HexPos hexes[] = {{0, 0}, {4, 9}, {-3, -5}};
    for (HexPos h : hexes) {
        for (int d = 0; d < 6; ++d) {
            NodePos corner = HexCornerNode(h.x, h.y, d);
            HexPos owner = NodeToHexRounded(corner.nx, corner.ny);
            int before = (d + 5) % 6;
            bool meets = owner == h || owner == HexPos{h.x + HexDx[d], h.y + HexDy[d]} ||
                         owner == HexPos{h.x + HexDx[before], h.y + HexDy[before]};
            EXPECT_TRUE(meets) << "corner " << d << " of (" << h.x << "," << h.y << ") went to (" << owner.x << ","
                               << owner.y << ")";
        }
    }
    EXPECT_EQ(HexCornerNode(0, 0, 0), (NodePos{1, 0}));
    EXPECT_EQ(NodeToHexRounded(1, 0), (HexPos{0, -1}));
    EXPECT_EQ(NodeToHexRounded(2, 2), (HexPos{1, 0}));
    EXPECT_THROW(HexCornerNode(0, 0, 7), platform::AssertionError);
}

TEST(HexGeometry, ScreenPositionsInBothEditions) {
    struct Case {
        EditionKind edition;
        int x, y;
        ScreenPos centre;
    };
    const Case cases[] = {
        {EditionKind::Small, 0, 0, {0, 0}},      {EditionKind::Small, 1, 0, {18, 0}},
        {EditionKind::Small, 1, 1, {9, 12}},     {EditionKind::Small, 10, 7, {117, 84}},
        {EditionKind::Small, -2, -3, {-9, -36}}, {EditionKind::Full, 0, 0, {0, 0}},
        {EditionKind::Full, 1, 0, {28, 0}},      {EditionKind::Full, 1, 1, {14, 18}},
        {EditionKind::Full, 10, 7, {182, 126}},  {EditionKind::Full, -2, -3, {-14, -54}},
    };
    for (const Case& c : cases) {
        core::ScopedEdition edition(c.edition);
        SCOPED_TRACE(testing::Message() << core::CurrentEdition().name << " (" << c.x << "," << c.y << ")");
        EXPECT_EQ(HexToScreenFlat(c.x, c.y), c.centre);
        // The centre node lies on the hex centre.
        NodePos n = HexToNode(c.x, c.y);
        EXPECT_EQ((ScreenPos{NodeScreenX(n.nx), NodeScreenYFlat(n.nx, n.ny)}), c.centre);
    }

    // Corner d of a hex, relative to its centre: top, upper right, lower right, bottom, lower left, upper left.
    struct Corners {
        EditionKind edition;
        ScreenPos offset[6];
    };
    const Corners corners[] = {
        {EditionKind::Small, {{0, -8}, {9, -4}, {9, 4}, {0, 8}, {-9, 4}, {-9, -4}}},
        {EditionKind::Full, {{0, -12}, {14, -6}, {14, 6}, {0, 12}, {-14, 6}, {-14, -6}}},
    };
    for (const Corners& c : corners) {
        core::ScopedEdition edition(c.edition);
        for (HexPos h : {HexPos{0, 0}, HexPos{6, -4}}) {
            ScreenPos centre = HexToScreenFlat(h.x, h.y);
            for (int d = 0; d < 6; ++d) {
                NodePos n = HexCornerNode(h.x, h.y, d);
                EXPECT_EQ((ScreenPos{NodeScreenX(n.nx) - centre.x, NodeScreenYFlat(n.nx, n.ny) - centre.y}),
                          c.offset[d])
                    << core::CurrentEdition().name << " corner " << d;
            }
        }
    }
}

TEST(HexGeometry, ScreenRectToNodeRectInBothEditions) {
    struct Case {
        EditionKind edition;
        core::Rectangle screen;
        core::Rectangle nodes;
    };
    // Worked by hand from the node formulas.
    const Case cases[] = {
        {EditionKind::Small, {0, 0, 100, 60}, {0, -1, 15, 21}},
        {EditionKind::Small, {-20, -30, 10, 5}, {-2, -5, 5, 11}},
        {EditionKind::Full, {0, 0, 100, 60}, {0, -1, 11, 17}},
        {EditionKind::Full, {-20, -30, 10, 5}, {-1, -4, 4, 10}},
    };
    for (const Case& c : cases) {
        core::ScopedEdition edition(c.edition);
        EXPECT_EQ(ScreenRectToNodeRect(c.screen), c.nodes) << core::CurrentEdition().name;
    }

    // Every node whose flat screen point lies in the rectangle is met by the skewed walk over the result.
    const core::Rectangle screens[] = {{0, 0, 100, 60}, {-50, -40, 30, 200}, {300, 120, 900, 180}, {17, 23, 18, 24}};
    for (EditionKind kind : {EditionKind::Small, EditionKind::Full}) {
        core::ScopedEdition edition(kind);
        for (const core::Rectangle& r : screens) {
            core::Rectangle n = ScreenRectToNodeRect(r);
            for (int nx = -200; nx <= 300; ++nx) {
                for (int ny = -200; ny <= 300; ++ny) {
                    if (!core::PointInRect(NodeScreenX(nx), NodeScreenYFlat(nx, ny), r)) continue;
                    int shift = (nx - n.left) / 2;
                    EXPECT_TRUE(nx >= n.left && nx < n.right && ny >= n.top + shift && ny < n.bottom + shift)
                        << core::CurrentEdition().name << " node (" << nx << "," << ny << ")";
                }
            }
        }
    }
}

TEST(HexGeometry, ScaleStoredPixelsBothWaysInBothEditions) {
    struct Case {
        EditionKind edition;
        bool storedSmall;
        int x, y;
        int expectedX, expectedY;
    };
    const Case cases[] = {
        // The small edition converts what the full edition stored, and leaves its own values alone.
        {EditionKind::Small, false, 140, 120, 90, 80},
        {EditionKind::Small, false, 15, 13, 9, 8},
        {EditionKind::Small, false, -15, -7, -9, -4},
        {EditionKind::Small, true, 140, 121, 140, 121},
        // The full edition converts what the small edition stored.
        {EditionKind::Full, true, 90, 80, 140, 120},
        {EditionKind::Full, true, 10, 7, 15, 10},
        {EditionKind::Full, true, -10, -5, -15, -7},
        {EditionKind::Full, false, 91, 80, 91, 80},
    };
    for (const Case& c : cases) {
        core::ScopedEdition edition(c.edition);
        int x = c.x;
        int y = c.y;
        ScaleStoredPixels(x, y, c.storedSmall);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.expectedX, c.expectedY))
            << core::CurrentEdition().name << " stored " << (c.storedSmall ? "small" : "full") << " (" << c.x << ","
            << c.y << ")";
    }
}

// Worked by hand from the walk: start at the end with the smaller column, split the offset into row and diagonal
// steps, truncate, add the connecting hexes, reverse when the walk started at the second hex.
TEST(HexLine, GoldenCases) {
    struct Case {
        int x1, y1, x2, y2;
        Hexes expected;
    };
    const Case cases[] = {
        // Equal columns walk from the second hex; the previous point starts at (0, 0), which is not the start
        // (0, 4), so the first step up gets a connecting hex.
        {0, 0, 0, 4, {{0, 1}, {0, 2}, {0, 3}, {-1, 3}}},
        {0, 0, 0, 3, {{0, 1}, {0, 2}, {-1, 2}}},
        {0, 3, 0, 0, {{0, 2}, {0, 1}}},
        // Seven diagonal steps and one row step in seven points: a gap before the end.
        {0, 0, 8, 7, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
        {8, 7, 0, 0, {{6, 6}, {5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}}},
        {0, 0, 4, 2, {{1, 1}, {2, 1}}},
        {0, 0, 5, 2, {{1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 3, 0, {{1, 0}, {2, 0}}},
        // A negative row step truncates towards zero.
        {0, 0, 1, 4, {{1, 1}, {1, 2}, {1, 3}}},
        // Upward: connecting hexes where the column advances.
        {0, 0, 3, -5, {{0, -1}, {0, -2}, {1, -2}, {1, -3}, {1, -4}, {2, -4}}},
        // The same offset from (5, 5): the previous point (0, 0) no longer matches, so the line gains (4, 4).
        {5, 5, 8, 0, {{4, 4}, {5, 4}, {5, 3}, {6, 3}, {6, 2}, {6, 1}, {7, 1}}},
        // Nothing between.
        {0, 0, 1, 0, {}},
        {0, 0, 1, 1, {}},
        {2, 2, 1, 1, {}},
        {3, 3, 3, 3, {}},
        {4, 4, 4, 3, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToHexes(HexLine(c.x1, c.y1, c.x2, c.y2)), c.expected)
            << "(" << c.x1 << "," << c.y1 << ")->(" << c.x2 << "," << c.y2 << ")";
    }
}

TEST(HexLine, StopsAtFiftyHexesCountedFromTheWalksStart) {
    Hexes first50;
    for (int k = 1; k <= 50; ++k) first50.emplace_back(k, 0);
    EXPECT_EQ(ToHexes(HexLine(0, 0, 100, 0)), first50);
    EXPECT_EQ(HexLine(0, 0, 51, 0).Count(), 50);
    // Walked from the smaller column and then reversed, so the cut end is the one far from the first hex.
    Hexes reversed(first50.rbegin(), first50.rend());
    EXPECT_EQ(ToHexes(HexLine(100, 0, 0, 0)), reversed);
    // Connecting hexes count towards the limit as well.
    EXPECT_EQ(HexLine(0, 0, 30, -50).Count(), 50);
}

}  // namespace
}  // namespace world

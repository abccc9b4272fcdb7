// The movement data of the hexes: border classes, walk flags, ground values and move indexes, and which hexes each
// rebuild reaches. The expected values were worked out by hand.
#include "world/movement_data.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/fixtures/world_state.h"
#include "world/map_preparation.h"
#include "world/movement_tables.h"
#include "world/world_reset.h"

namespace world {
namespace {

class MovementDataTest : public fixtures::WorldTest {
protected:
    // The middle hex of the 9 x 9 flat maps of these tests.
    static constexpr int32_t X = 5;
    static constexpr int32_t Y = 4;
};

TEST_F(MovementDataTest, TheMapPreparationEndsWithTheMovementData) {
    MakeFlatMap(5, 5);
    // Border classes row by row: 4 on the edge, 2 one hex in, 1 inside; walk flags follow them.
    const std::vector<std::vector<int>> borders = {
        {4, 4, 4, 4, 4}, {4, 2, 2, 2, 4}, {4, 2, 1, 2, 4}, {4, 2, 2, 2, 4}, {4, 4, 4, 4, 4}};
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t i = 0; i < 5; ++i) {
            const tmapcell& c = MapCell(MapGrid->rowFirstColumn[y] + i, y);
            const int border = borders[y][i];
            EXPECT_EQ(c.borderClass, border) << i << "," << y;
            EXPECT_EQ(c.walkFlags, border == 4 ? 10 : border == 2 ? 2 : 0) << i << "," << y;
        }
    }
    // A fresh node's cover is 0 with full growth: ground value 48; the ground memory holds the current look.
    const tmapcell& middle = MapCell(3, 2);
    EXPECT_EQ(middle.groundValue, 48);
    EXPECT_EQ(middle.moveIndex[6], 4);
    EXPECT_EQ(MapCell(2, 2).moveIndex[0], ImpassableMoveIndex) << "walk flag 2 keeps vehicles out";
    const NodePos centre = HexToNode(3, 2);
    MapNode(centre.nx, centre.ny).rememberedCover = 99;
    RebuildMovementData();
    EXPECT_EQ(MapNode(centre.nx, centre.ny).rememberedCover, MapNode(centre.nx, centre.ny).cover);
}

TEST_F(MovementDataTest, TheStartUpInstallsTheMovementDataRebuildToo) {
    SetRebuildMovementDataHook(nullptr);
    InitWorldState(5);
    MakeFlatMap(3, 3);
    EXPECT_EQ(MapCell(0, 0).borderClass, 4);
    EXPECT_EQ(MapCell(0, 0).walkFlags, 10);
}

TEST_F(MovementDataTest, WalkFlagsFollowTheBorderClassAndTheElements) {
    MakeFlatMap(9, 9);
    tenvelement element;
    struct Case {
        uint8_t border;
        bool onHex, nextToHex;
        uint8_t expected;
    };
    const Case cases[] = {
        {1, false, false, 0}, {2, false, false, 2}, {3, false, false, 1}, {4, false, false, 10},
        {5, false, false, 5}, {6, false, false, 7},  // any other class keeps the flags (7 before)
        {1, true, false, 10}, {1, false, true, 2},  {3, true, true, 11},  {5, false, true, 7},
    };
    for (const Case& c : cases) {
        tmapcell& hex = MapCell(X, Y);
        hex.borderClass = c.border;
        hex.walkFlags = 7;
        hex.element = c.onHex ? &element : nullptr;
        MapCell(X - 1, Y - 1).element = c.nextToHex ? &element : nullptr;
        UpdateWalkFlags(X, Y);
        EXPECT_EQ(hex.walkFlags, c.expected) << int{c.border} << " " << c.onHex << c.nextToHex;
    }
}

TEST_F(MovementDataTest, GroundValueAveragesTheSevenNodes) {
    MakeFlatMap(9, 9);
    // Corner 0..5, then the centre (weight 3): the low four cover bits and the top two growth bits.
    const uint8_t covers[7] = {0x23, 0x00, 0x00, 0x16, 0x00, 0xF0, 0x09};
    const uint8_t growths[7] = {0xC7, 0xC0, 0x3F, 0x00, 0x40, 0x00, 0x80};
    for (int32_t corner = 0; corner <= 6; ++corner) {
        const NodePos p = HexCornerNode(X, Y, corner);
        MapNode(p.nx, p.ny).cover = covers[corner];
        MapNode(p.nx, p.ny).growth = growths[corner];
    }
    // Cover: 3 + 6 + 3 x 9 = 36, div 9 = 4; growth: 3 + 3 + 1 + 3 x 2 = 13, div 9 = 1.
    ComputeGroundValue(X, Y);
    EXPECT_EQ(MapCell(X, Y).groundValue, 4 + 16 * 1);
    for (uint8_t ground : {uint8_t{0}, uint8_t{3}, uint8_t{4}, uint8_t{6}, uint8_t{21}}) {
        MapCell(X, Y).ground = ground;
        ComputeGroundValue(X, Y);
        EXPECT_EQ(MapCell(X, Y).groundValue, ImpassableGroundValue) << int{ground};
    }
}

TEST_F(MovementDataTest, MoveIndexOfMixedRisesAndDirections) {
    MakeFlatMap(9, 9);
    // The hex and its neighbours 0..5 as rise and slope direction (6: undecided); neighbours 2 and 5 lie flat on
    // grounds of factor 3 and 2, so k = 4 x (1 + 1 + 1 + 3 + 1 + 1 + 2) div 7 = 5.
    const std::pair<int32_t, int32_t> slopes[7] = {{2, 1}, {3, 3}, {0, 0}, {1, 6}, {2, 4}, {0, 0}, {1, 0}};
    for (size_t i = 0; i <= 6; ++i)
        MapCell(X + HexDx[i], Y + HexDy[i]).slope = static_cast<uint8_t>(8 * slopes[i].first + slopes[i].second);
    MapCell(X + HexDx[2], Y + HexDy[2]).ground = 8;
    MapCell(X + HexDx[5], Y + HexDy[5]).ground = 5;
    // Direction 0: climbs 1 (own, up), 4 (neighbour 0, beside), 1 (undecided counts as direction 6 = 0); descents
    // 5 (neighbour 1, straight down) and 4 (neighbour 4): the descent is steeper, class 9 + 5. Likewise for the
    // others; standing takes the steepest neighbour, 2 x 3 - 1.
    const int32_t classes[7] = {14, 15, 6, 5, 6, 15, 5};
    for (int32_t d = 0; d <= 6; ++d) {
        ComputeMoveIndex(X, Y, d);
        EXPECT_EQ(MapCell(X, Y).moveIndex[static_cast<size_t>(d)], 64 * classes[d] + 5) << d;
    }
    // Vehicle walk flags, or ground value 64 on the hex or a neighbour, make every direction impassable.
    struct Block {
        const char* what;
        int32_t walkFlags, hexGround, neighbourGround;
    };
    const Block blocks[] = {{"walk flag 1", 1, 48, 48},
                            {"walk flag 2", 2, 48, 48},
                            {"own ground", 0, 64, 48},
                            {"neighbour's ground", 0, 48, 64}};
    for (const Block& b : blocks) {
        MapCell(X, Y).walkFlags = static_cast<uint8_t>(b.walkFlags);
        MapCell(X, Y).groundValue = static_cast<uint8_t>(b.hexGround);
        MapCell(X + 1, Y + 1).groundValue = static_cast<uint8_t>(b.neighbourGround);
        for (int32_t d = 0; d <= 6; ++d) {
            ComputeMoveIndex(X, Y, d);
            EXPECT_EQ(MapCell(X, Y).moveIndex[static_cast<size_t>(d)], ImpassableMoveIndex) << b.what << " " << d;
        }
    }
    // Walk flags of walkers leave vehicles alone.
    MapCell(X, Y).walkFlags = 12;
    MapCell(X, Y).groundValue = 48;
    MapCell(X + 1, Y + 1).groundValue = 48;
    ComputeMoveIndex(X, Y, 6);
    EXPECT_EQ(MapCell(X, Y).moveIndex[6], 64 * 5 + 5);
}

TEST_F(MovementDataTest, EachRebuildReachesItsOwnHexes) {
    MakeFlatMap(9, 9);
    struct Case {
        const char* what;
        void (*rebuild)();
        int32_t groundReach, indexReach;  // hex distance from (5, 4); -1 square of radius 1
    };
    const Case cases[] = {
        {"one hex", [] { RebuildHexMovement(X, Y); }, 0, 0},
        {"rings 1", [] { RebuildSlopesAround(X, Y, 1); }, 1, 2},
        {"rings 2", [] { RebuildSlopesAround(X, Y, 2); }, 2, 3},
        {"square 1", [] { RebuildSlopeDataAround(X, Y, 1); }, -1, -1},
        {"whole map", [] { RebuildSlopeData(); }, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForEachHex([](int32_t x, int32_t y) {
            MapCell(x, y).groundValue = 63;
            MapCell(x, y).moveIndex.fill(-7);
        });
        c.rebuild();
        ForEachHex([&](int32_t x, int32_t y) {
            const int32_t distance = HexDistance(x, y, X, Y);
            const bool inSquare = x >= X - 1 && x <= X + 1 && y >= Y - 1 && y <= Y + 1;
            const bool ground = c.groundReach < 0 ? inSquare : distance <= c.groundReach;
            const bool index = c.indexReach < 0 ? inSquare : distance <= c.indexReach;
            EXPECT_EQ(MapCell(x, y).groundValue, ground ? 48 : 63) << x << "," << y;
            for (int16_t m : MapCell(x, y).moveIndex) {
                if (index) {
                    EXPECT_NE(m, -7) << x << "," << y;
                } else {
                    EXPECT_EQ(m, -7) << x << "," << y;
                }
            }
        });
    }
}

TEST_F(MovementDataTest, WalkFlagRebuildsReachTheSquare) {
    MakeFlatMap(9, 9);
    tenvelement element;
    MapCell(X, Y).element = &element;
    RebuildWalkFlagsAround(X, Y, 1);
    ForEachHex([&](int32_t x, int32_t y) {
        const bool inSquare = x >= X - 1 && x <= X + 1 && y >= Y - 1 && y <= Y + 1;
        const bool neighbour = HexDistance(x, y, X, Y) == 1;
        const uint8_t border = MapCell(x, y).borderClass == 4 ? 10 : MapCell(x, y).borderClass == 2 ? 2 : 0;
        uint8_t expected = border;
        if (inSquare && x == X && y == Y) expected = 10;
        if (inSquare && neighbour) expected = 2;
        EXPECT_EQ(MapCell(x, y).walkFlags, expected) << x << "," << y;
    });
    // Without the element the whole-map rebuild leaves the border flags alone.
    MapCell(X, Y).element = nullptr;
    RebuildWalkFlags();
    EXPECT_EQ(MapCell(X + 1, Y).walkFlags, 0);
}

}  // namespace
}  // namespace world

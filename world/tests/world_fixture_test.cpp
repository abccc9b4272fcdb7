// The world test fixture itself: the map picture lands in the hexes it draws, objects land in their slots, and the
// default rules load and go again with the world reset.

#include <gtest/gtest.h>

#include "tests/fixtures/world_state.h"
#include "world/rules_sides.h"

namespace world {
namespace {

using WorldFixtureTest = fixtures::WorldTest;

TEST_F(WorldFixtureTest, TheMapPictureGivesEachHexItsLevelAndGroundRowByRow) {
    MakeMap({
        "10 10 10 10",
        "10 32 10 10",
        "10 10 10 15",
    });
    ASSERT_NE(MapGrid, nullptr);
    EXPECT_EQ(MapGrid->lastRow, 2);
    // Row 1 starts at column 1 and row 2 at column 1, so the second token of row 1 is hex (2, 1) and the last
    // token of row 2 is hex (4, 2).
    EXPECT_EQ(MapCell(2, 1).heightLevel, 3);
    EXPECT_EQ(MapCell(2, 1).ground, 2);
    EXPECT_EQ(MapCell(4, 2).ground, 5);
    EXPECT_EQ(MapCell(4, 2).heightLevel, 1);
    EXPECT_EQ(MapCell(0, 0).ground, 0);
    EXPECT_TRUE(IsHexOnMap(4, 1));
    EXPECT_FALSE(IsHexOnMap(5, 1));
    EXPECT_FALSE(IsHexOnMap(0, 1));
    // The terrain was prepared: the raised hex's centre stands above a flat one's, and its neighbours rise to it.
    const NodePos raised = HexToNode(2, 1);
    const NodePos flat = HexToNode(0, 0);
    EXPECT_GT(MapNode(raised.nx, raised.ny).height, MapNode(flat.nx, flat.ny).height);
    EXPECT_GT(SlopeRise(MapCell(1, 1).slope), 0);
}

TEST_F(WorldFixtureTest, PutFillsTheSlotItIsGiven) {
    tclovek* human = Put<tclovek>(7, 3, 4, 5);
    tvehicle* next = Put<tvehicle>(0, 1, 2, 2);
    ASSERT_NE(human, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ObjectAt(7), human);
    EXPECT_EQ(human->kind, ObjectKind::Human);
    EXPECT_EQ(human->side, 3);
    EXPECT_EQ(human->x, 4);
    EXPECT_EQ(human->y, 5);
    EXPECT_EQ(human->lives, 1000);
    EXPECT_FALSE(human->placed);
    EXPECT_EQ(next->id, 8);
}

TEST_F(WorldFixtureTest, TheDefaultRulesLoadAndTheWorldResetEmptiesThem) {
    LoadDefaultRules();
    EXPECT_GT(DefinedSideCount, 0);
    EXPECT_FALSE(DefSides.side[1].name.empty());
    ResetWorldState();
    EXPECT_EQ(DefinedSideCount, 0);
    EXPECT_TRUE(DefSides.side[1].name.empty());
}

}  // namespace
}  // namespace world

// The ring geometry worked by hand from the angle formula for rings 1 and 2, and the distances of the table.
#include "world/vision_tables.h"

#include <gtest/gtest.h>

#include "tests/fixtures/world_state.h"

namespace world {
namespace {

class VisionTablesTest : public fixtures::WorldTest {};

TEST_F(VisionTablesTest, RingAnglesOfTheFirstTwoRings) {
    struct Case {
        int32_t ring, side, step, first, last;
    };
    const Case cases[] = {
        {1, 0, 1, -9, 10}, {1, 1, 1, 11, 30}, {1, 5, 1, 91, 110}, {2, 0, 1, -4, 5},
        {2, 0, 2, 6, 15},  {2, 1, 1, 16, 25}, {2, 1, 2, 26, 35},  {2, 5, 2, 106, 115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ring " << c.ring << " side " << c.side << " step " << c.step);
        EXPECT_EQ(RingAngleFirst[c.ring][c.side][c.step], c.first);
        EXPECT_EQ(RingAngleLast[c.ring][c.side][c.step], c.last);
    }
}

TEST_F(VisionTablesTest, RingOffsetsNameTheHexCoveringEachAngle) {
    // Ring 1 starts left of the centre and runs up the upper-left edge: angles -9..10 (111..119, 0..10) are the left
    // neighbour, 11..30 the upper-left one.
    EXPECT_EQ(RingOffset[1][111], (HexPos{-1, 0}));
    EXPECT_EQ(RingOffset[1][0], (HexPos{-1, 0}));
    EXPECT_EQ(RingOffset[1][10], (HexPos{-1, 0}));
    EXPECT_EQ(RingOffset[1][11], (HexPos{-1, -1}));
    EXPECT_EQ(RingOffset[1][30], (HexPos{-1, -1}));
    // Every angle of every ring names a hex of that ring.
    for (int32_t r = 1; r <= MaxRing; ++r) {
        for (int32_t a = 0; a < RingAngles; ++a) {
            const HexPos o = RingOffset[r][a];
            ASSERT_EQ(HexDistance(0, 0, o.x, o.y), r) << "ring " << r << " angle " << a;
        }
    }
}

TEST_F(VisionTablesTest, DistancesAreTheStraightLengthsOfTheOffsets) {
    EXPECT_EQ(SightDistance(0, 0), 0);
    EXPECT_EQ(SightDistance(1, 0), 86);
    EXPECT_EQ(SightDistance(-100, 100), HexDeltaLength(-100, 100));
    EXPECT_EQ(SightDistance(2, 1), 149);
    EXPECT_FALSE(InSightTable(101, 0));
    EXPECT_FALSE(InSightTable(0, -101));
}

}  // namespace
}  // namespace world

// The ring geometry worked by hand from the angle formula for rings 1 and 2, and the distances of the table.
#include "world/vision_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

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

TEST_F(VisionTablesTest, RingAnglesRunOnPastTheTables) {
    // Walked in order, the hexes of any ring cover the turn once: each span begins right after the last one ended
    // (an empty span, last below first, covers nothing) and together they cover 120 angles. Past ring 100, where the
    // tables end, the spans are worked out by the same rule.
    for (int32_t r = 1; r <= 300; ++r) {
        int32_t start = 0;
        int32_t next = 0;
        WalkRing(0, 0, r, [&](int32_t, int32_t, int32_t s, int32_t k) {
            const RingAngleSpan span = RingAnglesOf(r, s, k);
            if (s == 0 && k == 1) {
                start = span.first;
            } else {
                ASSERT_EQ(span.first, next) << "ring " << r << " side " << s << " step " << k;
            }
            ASSERT_GE(span.last, span.first - 1) << "ring " << r << " side " << s << " step " << k;
            next = span.last + 1;
        });
        ASSERT_EQ(next - start, RingAngles) << "ring " << r;
    }
    EXPECT_EQ(RingAnglesOf(2, 1, 2).first, RingAngleFirst[2][1][2]);
    EXPECT_EQ(RingAnglesOf(2, 1, 2).last, RingAngleLast[2][1][2]);
    // Ring 101 worked by hand: step 1 of side 0 covers angle 0 alone, steps 2..5 nothing, step 6 angle 1.
    EXPECT_EQ(RingAnglesOf(101, 0, 1).first, 0);
    EXPECT_EQ(RingAnglesOf(101, 0, 1).last, 0);
    EXPECT_EQ(RingAnglesOf(101, 0, 2).first, 1);
    EXPECT_EQ(RingAnglesOf(101, 0, 2).last, 0);
    EXPECT_EQ(RingAnglesOf(101, 0, 6).first, 1);
    EXPECT_EQ(RingAnglesOf(101, 0, 6).last, 1);
}

TEST_F(VisionTablesTest, DistancesAreTheStraightLengthsOfTheOffsets) {
    EXPECT_EQ(SightDistance(0, 0), 0);
    EXPECT_EQ(SightDistance(1, 0), 86);
    EXPECT_EQ(SightDistance(-100, 100), HexDeltaLength(-100, 100));
    EXPECT_EQ(SightDistance(2, 1), 149);
    EXPECT_FALSE(InSightTable(101, 0));
    EXPECT_FALSE(InSightTable(0, -101));
}

// The place of every offset of the table on its ring: the ring walk's step k of side s lies r steps in direction 4,
// r steps along each earlier side and k - 1 along side s from the centre; the centre and the offsets farther than
// the last ring have none.
TEST_F(VisionTablesTest, RingPlacesNameTheStepOfTheWalk) {
    for (int32_t dx = -MaxSightOffset; dx <= MaxSightOffset; ++dx) {
        for (int32_t dy = -MaxSightOffset; dy <= MaxSightOffset; ++dy) {
            const int32_t r = HexDistance(0, 0, dx, dy);
            const RingStep place = RingPlaceOf(dx, dy);
            if (r == 0 || r > MaxRing) {
                EXPECT_EQ(place.step, 0) << dx << "," << dy;
                continue;
            }
            ASSERT_TRUE(place.side < 6 && place.step >= 1 && place.step <= r) << dx << "," << dy;
            int32_t x = r * HexDx[4], y = r * HexDy[4];
            for (int32_t s = 0; s < place.side; ++s) {
                x += r * HexDx[static_cast<size_t>(s)];
                y += r * HexDy[static_cast<size_t>(s)];
            }
            x += (place.step - 1) * HexDx[place.side];
            y += (place.step - 1) * HexDy[place.side];
            EXPECT_EQ(x, dx) << dx << "," << dy;
            EXPECT_EQ(y, dy) << dx << "," << dy;
        }
    }
}

// The sweeps walk a span's angles through ForEachRingAngle and compare slopes through BelowQuotient: both against the
// plain forms they stand for, the modulo per angle and the truncating division.
TEST(RingSweepHelpers, AgreeWithTheModuloAndTheDivision) {
    const std::pair<int32_t, int32_t> spans[] = {{-9, 10},    {0, 0}, {-1, -1},  {110, 119},
                                                 {-120, 239}, {5, 4}, {100, 130}};
    for (const auto& [first, last] : spans) {
        std::vector<int32_t> expected, walked;
        for (int32_t a = first; a <= last; ++a) expected.push_back(((a % RingAngles) + RingAngles) % RingAngles);
        ForEachRingAngle(first, last, [&](int32_t slot) { walked.push_back(slot); });
        EXPECT_EQ(walked, expected) << first << ".." << last;
    }
    // Numerators of both signs around the multiples of the divisors (the truncation parts from the floor below 0),
    // the widest slopes the sweeps make, and horizons from -128 up to 127.
    for (const int32_t d : {1, 3, 86, 149, 8600}) {
        for (const int32_t base : {0, 1000, -1000, 8000, -8000, 255000, -263000}) {
            for (int32_t n = base - 2 * d - 1; n <= base + 2 * d + 1; n += std::max(1, d / 7)) {
                for (int32_t low = -128; low <= 127; ++low) {
                    ASSERT_EQ(BelowQuotient(low, n, d), low < n / d) << low << " " << n << " " << d;
                }
            }
        }
    }
}

// The sweeps' slopes divide by a distance through its reciprocal: against the language's division for every distance
// of the reciprocal table and past its ends, at numerators of both signs on each side of the multiples of the
// distance (where a quotient one too high or too low would show) up to the widest height differences and just below
// and past 2^19, where the multiplication hands over to the division.
TEST(RingSweepHelpers, DivisionByDistanceAgreesWithTheDivision) {
    constexpr int32_t Widest = 263000;
    constexpr int32_t Limit = 1 << 19;
    for (int32_t d = 1; d <= ReciprocalDistances + 2; ++d) {
        const int32_t step = std::max(1, Widest / d / 40);
        for (int32_t k = 0; k * d <= Widest + d; k += step) {
            for (const int32_t n : {k * d - 1, k * d, k * d + 1, k * d + d - 1}) {
                ASSERT_EQ(DivideByDistance(n, d), n / d) << n << " / " << d;
                ASSERT_EQ(DivideByDistance(-n, d), -n / d) << -n << " / " << d;
            }
        }
        for (const int32_t n : {Limit - 1, Limit, Limit + 1, 2 * Limit + 7}) {
            ASSERT_EQ(DivideByDistance(n, d), n / d) << n << " / " << d;
            ASSERT_EQ(DivideByDistance(-n, d), -n / d) << -n << " / " << d;
        }
    }
    // Every numerator the sweeps can make over the distances a ring walk meets first.
    for (const int32_t d : {86, 149, 172, 227}) {
        for (int32_t n = -Widest; n <= Widest; ++n) ASSERT_EQ(DivideByDistance(n, d), n / d) << n << " / " << d;
    }
}

}  // namespace
}  // namespace world

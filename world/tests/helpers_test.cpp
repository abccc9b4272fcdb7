// The positive modulo of direction sums and the real power.
#include "world/helpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace world {
namespace {

TEST(Helpers, PositiveModuloOfDirectionSums) {
    struct Case {
        int32_t a, m, expected;
    };
    const Case cases[] = {
        {0, 6, 0}, {5, 6, 5}, {6, 6, 0}, {8, 6, 2}, {-1, 6, 5}, {-6, 6, 0}, {-7, 6, 5}, {-13, 36, 23}, {71, 36, 35},
    };
    for (const Case& c : cases) EXPECT_EQ(PositiveMod(c.a, c.m), c.expected) << c.a << " mod " << c.m;
}

TEST(Helpers, PowerThroughExpAndLog) {
    struct Case {
        double a, b, expected;
    };
    // Made once by a separate script with exp(b ln |a|); exact doubles, so a different maths library shows here.
    const Case cases[] = {
        {2, 0.5, 0x1.6a09e667f3bccp+0},
        {10, 3, 0x1.f400000000006p+9},
        {7, 1, 0x1.bffffffffffffp+2},
        {1.5, -2.25, 0x1.9b3d438ada293p-2},
        // A negative base with a whole exponent is the signed power, so squaring a difference works either way.
        {-3, 2, 0x1.2000000000001p+3},
        {-2, 3, -0x1.ffffffffffffep+2},
        {-0.5, -3, -0x1.ffffffffffffep+2},
        // No real result: 0.
        {-2, 0.5, 0},
        {-2, INFINITY, 0},
        {0, 5, 0},
        {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Power(c.a, c.b), c.expected) << c.a << " ^ " << c.b;
    EXPECT_EQ(Power(-3, 2), Power(3, 2));
}

}  // namespace
}  // namespace world

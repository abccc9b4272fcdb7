// The portable sine, cosine and arc tangent: close to the C library's over a million arguments, and the same bits
// wherever they are built (the goldens below).
#include "core/portable_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace core {
namespace {

// Sine and cosine within 2e-16 of the library; the arc tangent within one step of a double of it (above 1 one step
// is 2.2e-16, and the library rounds correctly where these polynomials may land on the neighbour).
TEST(PortableMathTest, StaysWithinTwoTenthsOfAQuadrillionthOfTheLibrary) {
    constexpr int32_t count = 1000000;
    double worstSin = 0;
    double worstCos = 0;
    double worstAtan = 0;  // in steps of a double
    int32_t atanAbove = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Angles over -4 pi .. 4 pi; tangents over -1000 .. 1000, denser near 0.
        const double angle = -4 * M_PI + 8 * M_PI * (i + 0.5) / count;
        const double u = -1.0 + 2.0 * (i + 0.5) / count;
        const double tangent = 1000.0 * u * u * u;
        worstSin = std::fmax(worstSin, std::fabs(PortableSin(angle) - std::sin(angle)));
        worstCos = std::fmax(worstCos, std::fabs(PortableCos(angle) - std::cos(angle)));
        const double exact = std::atan(tangent);
        const double miss = std::fabs(PortableAtan(tangent) - exact);
        const double step = std::nextafter(std::fabs(exact), INFINITY) - std::fabs(exact);
        worstAtan = std::fmax(worstAtan, miss / step);
        if (miss > 2e-16) ++atanAbove;
    }
    EXPECT_LE(worstSin, 2e-16);
    EXPECT_LE(worstCos, 2e-16);
    EXPECT_LE(worstAtan, 1.0);
    EXPECT_LT(atanAbove, count / 1000);
}

TEST(PortableMathTest, EdgesOfTheArguments) {
    EXPECT_EQ(PortableSin(0.0), 0.0);
    EXPECT_EQ(PortableCos(0.0), 1.0);
    EXPECT_EQ(PortableAtan(0.0), 0.0);
    EXPECT_TRUE(std::signbit(PortableAtan(-0.0)));
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(PortableAtan(infinity), std::atan(infinity));
    EXPECT_EQ(PortableAtan(-1e300), -std::atan(1e300));
    EXPECT_TRUE(std::isnan(PortableAtan(std::numeric_limits<double>::quiet_NaN())));
}

TEST(PortableMathTest, GoldenBits) {
    struct Case {
        double (*f)(double);
        double x;
        uint64_t bits;
    };
    const Case cases[] = {
        {PortableSin, 0.10000000000000001, 0x3fb98eaecb8bcb2cull},
        {PortableSin, 0.78539816339744828, 0x3fe6a09e667f3bccull},
        {PortableSin, 1, 0x3feaed548f090ceeull},
        {PortableSin, 2.5, 0x3fe326af0dcfcab0ull},
        {PortableSin, -3.2999999999999998, 0x3fc43102cab70c87ull},
        {PortableSin, 4.7123889803846897, 0xbff0000000000000ull},
        {PortableSin, 10, 0xbfe1689ef5f34f53ull},
        {PortableSin, -25.125, 0x3f7fb52f819bbb56ull},
        {PortableSin, 100.5, 0xbf9fb3f833470ff1ull},
        {PortableSin, 1234.5678, 0x3fb3fa00084ee3ddull},
        {PortableCos, 0.10000000000000001, 0x3fefd712f9a817c1ull},
        {PortableCos, 0.78539816339744828, 0x3fe6a09e667f3bcdull},
        {PortableCos, 1, 0x3fe14a280fb5068cull},
        {PortableCos, 2.5, 0xbfe9a2f7ef858b7dull},
        {PortableCos, -3.2999999999999998, 0xbfef996f2ca70bb6ull},
        {PortableCos, 4.7123889803846897, 0xbcaa79394c9e8a0aull},
        {PortableCos, 10, 0xbfead9ac890c6b1full},
        {PortableCos, -25.125, 0x3fefffc129a67448ull},
        {PortableCos, 100.5, 0x3feffc12adaecec2ull},
        {PortableCos, 1234.5678, 0xbfefe7053dc31387ull},
        {PortableAtan, 0.10000000000000001, 0x3fb983e282e2cc4dull},
        {PortableAtan, 0.78539816339744828, 0x3fe54e04c05d06a0ull},
        {PortableAtan, 1, 0x3fe921fb54442d18ull},
        {PortableAtan, 2.5, 0x3ff30b6d796a4da8ull},
        {PortableAtan, -3.2999999999999998, 0xbff46ccc069c173full},
        {PortableAtan, 4.7123889803846897, 0x3ff5c97d37d98aa4ull},
        {PortableAtan, 10, 0x3ff789bd2c160054ull},
        {PortableAtan, -25.125, 0xbff87f0afa3cb035ull},
        {PortableAtan, 100.5, 0x3ff8f93a14d937bdull},
        {PortableAtan, 1234.5678, 0x3ff91ea9fb93a10cull},
    };
    for (const Case& c : cases) EXPECT_EQ(std::bit_cast<uint64_t>(c.f(c.x)), c.bits) << c.x;
}

}  // namespace
}  // namespace core

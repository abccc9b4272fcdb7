/*
 * Turns real-valued channels into screen pixels and converts colours between RGB and HSV. The
 * format flag defined here affects only the pixel packing; the HSV routines work on 8-bit
 * channels. Rounding goes through one helper, so both directions treat halves alike.
 */
#include "engine/pixel_format.h"

#include <algorithm>
#include <cmath>

#include "platform/rounding.h"

namespace engine {

bool ScreenIs565 = false;

namespace {

int32_t Nearest(double value) {
    return platform::RoundHalfEven32(value);
}

int32_t ClampedChannel(double value) {
    // NaN needs its own test because it fails both range comparisons and would reach the rounding.
    if (std::isnan(value) || value < 0.0) return 0;
    if (value > 255.0) return 255;
    return Nearest(value);
}

}  // namespace

uint16_t RealRGBToPixel(double r, double g, double b) {
    int32_t red = ClampedChannel(r), green = ClampedChannel(g), blue = ClampedChannel(b);
    if (ScreenIs565) return static_cast<uint16_t>(((red / 8) << 11) | ((green / 4) << 5) | (blue / 8));
    return static_cast<uint16_t>(((red / 8) << 10) | ((green / 8) << 5) | (blue / 8));
}

void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, uint16_t& hue, uint16_t& saturation, uint16_t& value) {
    int32_t hi = std::max({r, g, b});
    int32_t lo = std::min({r, g, b});
    int32_t mid = static_cast<int32_t>(r) + g + b - hi - lo;

    int32_t h = 0;
    if (hi != lo) {
        double ratio = static_cast<double>(hi - mid) / static_cast<double>(hi - lo);
        // d is the distance in degrees from the strongest channel's own hue. For (200, 100, 50)
        // the ratio is 100 / 150, so d = 60 - 40 = 20 and the hue is 20.
        int32_t d = 60 - Nearest(ratio * 60.0);
        // Equal channels are settled by the order of the tests: red before green before blue.
        if (r == hi)
            h = g == mid ? d : (360 - d) % 360;
        else if (g == hi)
            h = b == mid ? d + 120 : 120 - d;
        else
            h = r == mid ? (d + 240) % 360 : 240 - d;
    }
    hue = static_cast<uint16_t>(h);
    saturation = static_cast<uint16_t>(hi == 0 ? 0 : 100 - Nearest(static_cast<double>(lo) / hi * 100.0));
    value = static_cast<uint16_t>(Nearest(static_cast<double>(hi) / 255.0 * 100.0));
}

void HSVToRGB(uint16_t hue, uint16_t saturation, uint16_t value, uint8_t& r, uint8_t& g, uint8_t& b) {
    int32_t h = hue % 360;
    int32_t hi = Nearest(value / 100.0 * 255.0);
    int32_t lo = Nearest((1.0 - saturation / 100.0) * hi);
    // 60 - f climbs from 0 to 60 and falls back over each 120 degrees, moving mid from lo to hi
    // and back. Hue 20, saturation 75 and value 78 give hi 199, lo 50 and mid 100, so (200, 100,
    // 50) comes back as (199, 100, 50).
    int32_t f = std::abs(60 - h % 120);
    int32_t mid = hi - Nearest((1.0 - (60 - f) / 60.0) * (hi - lo));

    auto set = [&](int32_t red, int32_t green, int32_t blue) {
        r = static_cast<uint8_t>(red);
        g = static_cast<uint8_t>(green);
        b = static_cast<uint8_t>(blue);
    };
    if (h < 60)
        set(hi, mid, lo);
    else if (h < 120)
        set(mid, hi, lo);
    else if (h < 180)
        set(lo, hi, mid);
    else if (h < 240)
        set(lo, mid, hi);
    else if (h < 300)
        set(mid, lo, hi);
    else
        set(hi, lo, mid);
}

}  // namespace engine

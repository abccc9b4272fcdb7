// Small arithmetic helpers shared by the world code.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/small_math.h"

namespace world {

// a mod m in 0..m - 1 for any a (m > 0). Direction sums such as d - 1 or d + 3 go through it, because % keeps the
// dividend's sign.
constexpr int32_t PositiveMod(int32_t a, int32_t m) {
    int32_t r = a % m;
    return r < 0 ? r + m : r;
}

// The integer minimum and maximum of core/small_math.h, as the world code names them.
using core::Max;
using core::Min;

// a to the power b, computed as exp(b ln a); 0 for a = 0. A negative base gives the signed power for a whole b
// (so a caller can square a negative difference) and 0 otherwise.
double Power(double a, double b);

// The second of two 256-entry 16-bit palettes stored one behind the other.
inline uint16_t* PaletteSecondHalf(uint16_t* p) {
    return p + 256;
}
inline const uint16_t* PaletteSecondHalf(const uint16_t* p) {
    return p + 256;
}

// A hook for development notes; it accepts the text and does nothing.
inline void DebugNote(std::string_view) {}

}  // namespace world

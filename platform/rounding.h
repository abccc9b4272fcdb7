// The one rounding rule of the system: a real goes to the nearest integer, halves to the even one.
// Everything that feeds the simulation, a save or a command text rounds through here, never std::round.
#pragma once

#include <cmath>
#include <cstdint>

namespace platform {

// Nearest integer, ties to even. The argument must lie inside the range of int64_t.
inline int64_t RoundHalfEven(double value) {
    double whole = std::floor(value);
    double fraction = value - whole;  // exact for every double: 0 <= fraction < 1
    int64_t result = static_cast<int64_t>(whole);
    if (fraction > 0.5 || (fraction == 0.5 && (result & 1) != 0)) ++result;
    return result;
}

// As RoundHalfEven, clamped into the 32-bit range; NaN gives 0.
inline int32_t RoundHalfEven32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(RoundHalfEven(value));
}

}  // namespace platform

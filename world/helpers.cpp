#include "world/helpers.h"

#include <cmath>

namespace world {

double Power(double a, double b) {
    if (a == 0) return 0;
    if (a < 0) {
        if (!std::isfinite(b) || std::trunc(b) != b) return 0;  // no real result
        double magnitude = std::exp(b * std::log(-a));
        return std::fmod(b, 2.0) != 0 ? -magnitude : magnitude;
    }
    return std::exp(b * std::log(a));  // a NaN base gives NaN
}

}  // namespace world

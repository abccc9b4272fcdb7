// How long each of the 33 animations a unit can play on order lasts, in ticks.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace world {

inline constexpr int32_t AnimationCount = 33;

// AnimLength[animation 1..33]; any other index is an assertion failure.
inline const IndexedArray<int32_t, 1, AnimationCount> AnimLength = [] {
    constexpr int32_t lengths[AnimationCount] = {1,  20, 20, 40, 20, 40, 40, 40, 65, 50, 20, 20, 20, 20, 20, 40, 30,
                                                 40, 30, 35, 35, 15, 15, 15, 15, 50, 60, 2,  5,  3,  3,  1,  5};
    IndexedArray<int32_t, 1, AnimationCount> table;
    for (int32_t i = 1; i <= AnimationCount; ++i) table[i] = lengths[i - 1];
    return table;
}();

}  // namespace world

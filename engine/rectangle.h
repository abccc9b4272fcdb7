// The pixel rectangle the drawing routines take: left, top, right, bottom; right and bottom are exclusive.
// It has the layout and member names of the core rectangle type, so the two can become one.
#pragma once

#include <cstdint>

namespace engine {

struct Rectangle {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

}  // namespace engine

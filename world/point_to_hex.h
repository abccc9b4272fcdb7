// The hex under a screen point, and which of its seven node positions lies nearest: the pure geometry the
// simulation uses, independent of what the renderer has drawn. Reads the map's heights.
#pragma once

#include <cstdint>

namespace world {

struct PointHex {
    int32_t x = -1;
    int32_t y = -1;
    // 0..5 the corner (0 the top, clockwise), 6 the centre; -1 off the map.
    int32_t node = -1;
};

// The hex whose centre (HexToScreen) lies nearest to the point, when closer than the square root of 800 pixels
// (ties go to the first hex in row and column order), and the nearest of its corners and centre (ties to the
// first); off the map (-1, -1, -1).
PointHex PointToHex(int32_t px, int32_t py);

}  // namespace world

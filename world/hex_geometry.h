// Coordinates of the battlefield and the arithmetic on them. Nothing here reads the map.
//
// Hexes: an axial grid of column x and row y. Row y of a map w hexes wide holds the columns (y + 1) div 2 to
// w + (y + 1) div 2 - 1, so the map is a rectangle on the screen while a hex's column moves with its row.
// Nodes: the centres and corners of all hexes form a second grid (node column nx, node row ny); the centre of hex
// (x, y) is the node (2x - y + 1, x + y + 1) and each hex owns its centre and its six corners.
// Directions 0..5 run clockwise from the upper-right neighbour; corner d lies between the neighbours d - 1 and d
// (corner 0 is the top). Entry 6 of the direction tables stands for the hex itself.
#pragma once

#include <array>
#include <cstdint>

#include "core/rect.h"
#include "world/shape.h"

namespace world {

struct HexPos {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const HexPos&, const HexPos&) = default;
};

struct NodePos {
    int32_t nx = 0;
    int32_t ny = 0;
    friend bool operator==(const NodePos&, const NodePos&) = default;
};

struct ScreenPos {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const ScreenPos&, const ScreenPos&) = default;
};

// Offset of the neighbour in each direction: upper right, right, lower right, lower left, left, upper left, self.
inline constexpr std::array<int32_t, 7> HexDx{0, 1, 1, 0, -1, -1, 0};
inline constexpr std::array<int32_t, 7> HexDy{-1, 0, 1, 1, 0, -1, 0};
// Any integer direction as one of the six, 0..5 (taken modulo 6).
inline constexpr uint8_t WrapDirection(int32_t d) {
    return static_cast<uint8_t>(((d % 6) + 6) % 6);
}
// The hex `times` steps from h in direction d, any integer d taken modulo 6.
inline HexPos StepHex(HexPos h, int32_t d, int32_t times = 1) {
    const size_t k = WrapDirection(d);
    return {h.x + HexDx[k] * times, h.y + HexDy[k] * times};
}
// One bit per direction, and for each direction the bit of its opposite (d + 3 mod 6; the hex itself is its own).
inline constexpr std::array<uint8_t, 7> HexDirBit{1, 2, 4, 8, 16, 32, 64};
inline constexpr std::array<uint8_t, 7> HexOppositeBit{8, 16, 32, 1, 2, 4, 64};
// For each direction, every one of the seven bits except the opposite direction's.
inline constexpr std::array<uint8_t, 7> HexNotOppositeMask{119, 111, 95, 126, 125, 123, 63};

// The centre node of a hex.
NodePos HexToNode(int32_t x, int32_t y);
// Corner d (0..5) of a hex; d = 6 gives the centre.
NodePos HexCornerNode(int32_t x, int32_t y, int32_t d);
// The hex whose centre the node is (truncating; exact for centre nodes only).
HexPos NodeToHex(int32_t nx, int32_t ny);
// The hex nearest to any node, corners included.
HexPos NodeToHexRounded(int32_t nx, int32_t ny);

// Steps between two hexes.
inline int32_t HexDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t dx = x1 - x2;
    const int32_t dy = y1 - y2;
    const int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    if ((dx < 0) == (dy < 0)) return ax > ay ? ax : ay;
    return ax + ay;
}
// Straight length of a hex offset in map units: 86 per column, 75 per row (one step in any direction is 86).
int32_t HexDeltaLength(int32_t dx, int32_t dy);
// Direction 0..5 from hex 1 towards hex 2; a hex towards itself gives 2.
int32_t HexDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Direction from hex 1 towards hex 2 in 36 steps of 10 degrees clockwise; step 6d is neighbour direction d,
// step 33 is straight up.
int32_t HexAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The longest hex line.
inline constexpr int32_t HexLineLimit = 50;
// The hexes strictly between two hexes, ordered from hex 1 to hex 2, at most HexLineLimit of them; empty when none
// lies between. Entries are hex positions, not offsets. Which hexes a beam covers follows from this walk, so its
// odd results (an extra hex beside the start, a gap before the end of a steep line) are kept as they are.
tshape HexLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Flat screen positions (no node heights) in the current edition.
ScreenPos HexToScreenFlat(int32_t x, int32_t y);
int32_t NodeScreenX(int32_t nx);
int32_t NodeScreenYFlat(int32_t nx, int32_t ny);

// The node columns left..right - 1 and node rows top..bottom - 1 that a screen rectangle can touch, for redraws.
// Callers walk the rows skewed: column c covers rows top + (c - left) div 2 to bottom - 1 + (c - left) div 2.
core::Rectangle ScreenRectToNodeRect(const core::Rectangle& r);

// Converts a pixel position stored in a saved game to the current edition's scale; storedSmall says whether the
// small edition stored it. A position stored by this edition stays as it is.
void ScaleStoredPixels(int32_t& x, int32_t& y, bool storedSmall);

}  // namespace world

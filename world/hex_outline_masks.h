// The outline masks of hexes on uneven ground. A hex's drawn outline bends with the heights of the points around
// it: the ground drawing describes one outline in a work record (four outline points, a clipping rectangle and a
// byte grid) and BuildHexOutlineMask marks which cells of the grid lie inside and which outside. Each bent edge is
// a cubic Bezier curve drawn into a small scratch mask whose filled side is then copied into the grid.
//
// All x and y are pixel offsets from the origin of the grid, x to the right and y downward. The ground drawing
// calls this for every uneven hex it draws: the scratch mask is reused and nothing is allocated. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/rect.h"

namespace world {

inline constexpr int32_t OutlineColumnBytes = 51;

struct OutlinePoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct HexOutlineWork {
    int32_t column = 0;  // the place whose outline this is (for the ground drawing)
    int32_t row = 0;
    uint8_t mode = 1;                            // 1, 2 (mirrored edge curves) or 4 (no curves)
    std::array<uint8_t, 3> edgeFlags{};          // edges 1 to 3 to bend (non-zero = bend)
    std::array<uint8_t, 3> mirroredEdgeFlags{};  // the same edges in mirrored form, set by BuildHexOutlineMask
    std::array<uint8_t, 3> levels{};             // how the ground drawing chose the edges; not read here
    core::Rectangle clip;                        // half-open: x left..right - 1, y top..bottom - 1
    std::array<OutlinePoint, 4> points{};        // P1..P4; only y is read here
    // Cell (x, y) is byte (x - clip.left) x 51 + (y - clip.top). The caller sizes it for its clip; a cell whose
    // byte lies outside it, or whose y lies 51 or more below clip.top, is never written.
    std::vector<uint8_t> cells;
};

// What the cells become: `inside` for a marked cell; `outside` for the others when `fillOutside` is set.
struct OutlineFill {
    uint8_t inside = 0;
    uint8_t outside = 255;
    bool fillOutside = true;
};

// The scratch mask of CurveMask: 26 bytes per row for y = -13..12 (byte c holds y = c - 13); 9 rows for x = -4..4 in
// the small edition, 14 for x = -7..6 in the full one. 255 not marked, 0 on the curve's filled side.
inline constexpr int32_t CurveMaskWidth = 26;
inline constexpr int32_t CurveMaskTopY = -13;
inline constexpr int32_t MaxCurveMaskRows = 14;
using CurveMaskRow = std::array<uint8_t, CurveMaskWidth>;
inline std::array<CurveMaskRow, MaxCurveMaskRows> CurveMaskCells{};

// The rows of the current edition and the x of row 0.
int32_t CurveMaskRows();
int32_t CurveMaskFirstX();

// Writes one cell: nothing outside `clip`; m 0 makes it `inside`, m 255 with `fillOutside` makes it `outside`, any
// other m changes nothing.
void SetMaskCell(HexOutlineWork& work, int32_t x, int32_t y, uint8_t m, const OutlineFill& fill);

// Clears the scratch mask to 255 and marks the filled side of one edge curve (types 0 to 5) from end value A to
// end value B; a type above 5 leaves it all 255. The curve is walked in double so that every row is visited once,
// in order; marks that fall outside y = -13..12 are not written.
void CurveMask(int32_t a, int32_t b, int32_t type);

// Fills the clip (with `outside` when `fillOutside`), then, unless the mode is 4, copies the filled side of every
// flagged edge curve into it. In mode 2 the edge flags move into the mirrored flags and are cleared; otherwise the
// mirrored flags are cleared.
void BuildHexOutlineMask(HexOutlineWork& work, const OutlineFill& fill);

}  // namespace world

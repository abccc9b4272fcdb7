/*
 * Picks hexes for scripts by drawing from one shared random stream, so adding, dropping or
 * reordering a draw shifts every later result from that stream.
 */
#include "script/random_hexes.h"

#include <algorithm>

#include "core/random_streams.h"
#include "script/builtin_support.h"
#include "world/map_grid.h"

namespace zorl {
namespace {

int32_t HexDraw(int32_t n) {
    return core::DrawRandomStream(core::RandomStreamOf::ScriptAreaDamage, n);
}

constexpr world::HexPos NoHex{-1, -1};

}  // namespace

world::HexPos RandomHexNear(int32_t x, int32_t y, int32_t r) {
    // The unsigned sum avoids signed overflow when r is INT32_MAX. With r = 2 the bound is 3,
    // giving 0..2.
    const int32_t a = HexDraw(static_cast<int32_t>(static_cast<uint32_t>(std::max(r, 0)) + 1u));
    if (a <= 0) return {x, y};
    const int32_t dir = HexDraw(6);
    const int32_t b = HexDraw(a);
    const world::HexPos out = world::StepHex({x, y}, dir, a);
    // The second leg runs along one side of the ring at distance a, and b stops short of the next
    // corner: for a = 3, six sides of three hexes.
    return world::StepHex(out, dir + 2, b);
}

world::HexPos RandomHexAnywhere() {
    const world::tmapgrid* grid = world::MapGrid;
    if (grid == nullptr) return NoHex;
    // Rows 0..9 give HexDraw(8), so y falls in 1..8.
    const int32_t y = grid->firstRow + 1 + HexDraw(grid->lastRow - grid->firstRow - 1);
    const auto row = static_cast<size_t>(std::clamp<int32_t>(y, 0, world::MaxMapRows - 1));
    const int32_t x = grid->rowFirstColumn[row] + 1 + HexDraw(grid->rowLastColumn[row] - grid->rowFirstColumn[row] - 1);
    return {x, y};
}

world::HexPos RandomHexInArea(int32_t number) {
    const world::tarea* area = AreaWithHexes(number);
    if (area == nullptr) return NoHex;
    const world::AreaBitmap& box = area->hexes;
    // Drawing until a set byte turns up would never end on a box without one.
    if (std::all_of(box.bytes.begin(), box.bytes.end(), [](uint8_t b) { return b == 0; })) return NoHex;
    // Each miss redraws both coordinates, so the number of draws varies.
    for (;;) {
        const int32_t px = HexDraw(box.width);
        const int32_t py = HexDraw(box.height);
        if (box.At(px, py) != 0) return {box.x0 + px, box.y0 + py};
    }
}

}  // namespace zorl

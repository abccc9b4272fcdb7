// Random hexes for the built-ins that place, scatter or strike at random. Every draw comes from the stream of the
// scripts' area effects (core::RandomStreamOf::ScriptAreaDamage) in the order given, so all machines of a game draw
// alike.
#pragma once

#include <cstdint>

#include "world/hex_geometry.h"

namespace world {
struct tarea;
}

namespace zorl {

// A hex exactly a steps from (x, y), a drawn from 0..r: (x, y) itself when a is 0 (one draw); otherwise a direction
// d from 0..5 and b from 0..a-1 are drawn, in this order, and the hex is a steps in direction d and b steps in
// direction d + 2 from (x, y). An r below 0 counts as 0.
world::HexPos RandomHexNear(int32_t x, int32_t y, int32_t r);
// A hex of the current map off its outermost rows and columns: the row first, then the column in that row. Without
// a map (-1, -1), nothing drawn.
world::HexPos RandomHexAnywhere();
// A hex of area `number` whose bitmap byte is not 0: box positions are drawn (column, then row) until one is. An
// area number outside 1..AreaCount, an empty box or a box without any such byte gives (-1, -1) with nothing drawn.
world::HexPos RandomHexInArea(int32_t number);

}  // namespace zorl

// Map areas: named sets of hexes a mission defines (at most 50), numbered 1..AreaCount without gaps. Scripts and the
// computer players test hexes against them; an area painted into the hexes' `areaColour` shows on the minimap. The
// map reader makes each area with one call, which refuses what no map could hold, so no size read from a file makes
// a huge or wrapped allocation. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/rect.h"
#include "platform/error.h"
#include "world/object_records.h"

namespace world {

inline constexpr int32_t MaxAreas = 50;
// The largest area bitmap: the width and height of the largest map grid.
inline constexpr int32_t MaxAreaWidth = 261;
inline constexpr int32_t MaxAreaHeight = 200;
// The shortcut of an area that has none.
inline constexpr char NoAreaShortcut = ' ';

// An area that cannot be made: a 51st, or a bitmap of a size no map holds.
class AreaError : public platform::Error {
public:
    using Error::Error;
};

// The hexes of an area: width x height bytes, row by row, from the origin (x0, y0); bit 0 of the byte of (i, j) says
// whether the hex (x0 + i, y0 + j) belongs to the area.
struct AreaBitmap {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;

    // The byte of (i, j); an assertion failure outside the bitmap.
    uint8_t& At(int32_t i, int32_t j);
    uint8_t At(int32_t i, int32_t j) const;
    // Whether the hex (x, y) lies in the bitmap and its bit 0 is set.
    bool Holds(int32_t x, int32_t y) const;
};

struct tarea {
    std::string name;
    int32_t colour = 0;
    uint8_t shownColour = 0;  // colour digit 0..10 painted into the hexes
    bool visible = false;
    char shortcut = NoAreaShortcut;  // '0'..'9', or a blank
    AreaBitmap hexes;
    core::Rectangle bounds = core::NoneRect;  // screen bounds of the area's hexes
};

// The areas in number order (area n at index n - 1).
const std::vector<std::unique_ptr<tarea>>& AreaList();
int32_t AreaCount();
// Area n; nil outside 1..AreaCount.
tarea* AreaAt(int32_t n);
// For each digit '0'..'9', the number of the area with that shortcut; 0 none.
extern IndexedArray<int32_t, '0', '9'> AreaByShortcut;

// Makes area AreaCount + 1 with an empty bitmap of the size given at the origin, shown colour 0 and bounds the none
// marker, and returns its number; a digit shortcut takes the digit over in AreaByShortcut. Raises AreaError, with
// nothing changed, when 50 areas exist, for a negative width or height, or for a bitmap wider than 261 or taller than
// 200.
int32_t NewArea(std::string_view name, int32_t colour, bool visible, char shortcut, int32_t x0, int32_t y0,
                int32_t width, int32_t height);

// Paints area n (1..50): every hex of its bitmap with bit 0 set that lies on the map gets the area's shown colour,
// unless that is 0 and force is false. Nothing for a number without an area.
void PaintAreaOnMap(int32_t n, bool force);
// PaintAreaOnMap(n, false) for every area.
void PaintAllAreas();
// The bounds of area n become the union of the screen rectangles of its on-map hexes whose byte is not 0 (the unset
// marker when there are none). Nothing for a number without an area.
void ComputeAreaBounds(int32_t n);
// Frees area n: the areas above move down one number and AreaByShortcut is rebuilt from those left, a later area
// winning a repeated digit. Nothing for a number without an area (0 among them).
void FreeArea(int32_t n);
// Frees the last area until none is left.
void FreeAllAreas();

}  // namespace world

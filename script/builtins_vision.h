// The built-ins of vision and fog: what a side's team sees of units, hexes and areas, seeing places without units
// (watch posts and cameras hidden in trees and rocks), areas explored, hidden or shown again, the fog reset, sides
// sharing one team's eyes, the fog switched off, the colour and position of map areas, and the test of a hex.
//
// A side given to these built-ins sees through its team (SideTeam); a side outside 0..8 selects no team, and the
// built-in then gives its neutral result and changes nothing. The hexes of an area are walked row by row of its box,
// column by column within a row, skipping hexes off the map and hexes outside its bitmap.
#pragma once

#include <cstdint>

#include "world/map_areas.h"
#include "world/map_grid.h"

namespace zorl {

// Calls f(x, y) for every hex of the area in the order above.
template <typename F>
void ForEachAreaHex(const world::tarea& area, F&& f) {
    const world::AreaBitmap& box = area.hexes;
    for (int32_t j = 0; j < box.height; ++j) {
        for (int32_t i = 0; i < box.width; ++i) {
            const int32_t x = box.x0 + i, y = box.y0 + j;
            if (box.At(i, j) & 1 && world::IsHexOnMap(x, y)) f(x, y);
        }
    }
}

// What follows a change of the viewer or of how far the fog hides: every hex is marked for redraw as the viewing
// side now sees it (MarkAllHexesForRedraw) and the ground's remembered look is refreshed (RememberAllGround).
void RedrawMapForViewer();

// Puts the handlers of this family in the game's table.
void InstallVisionBuiltins();

}  // namespace zorl

// The sections of a game-state file that hold the map areas and the temporary seeing places.
#pragma once

#include <cstdint>

#include "gameflow/game_state_file.h"

namespace flow {

// The two values of the area list's state that the file carries with the areas ("ACTIVE", "LAST").
extern int32_t AreaListActive;
extern int32_t AreaListLast;

// AREAS: "ACTIVE", "LAST"; per area "AREA n", then "NAME", "COLOR" (hexadecimal, at least 6 digits),
// "COLOR_MINIMAP" (when not 0), "VISIBLE" (when set), "SHORTCUT" (when not a blank) and "LINES" first column, first
// row, width and height, followed by one string per row, "+" for a hex of the area and "-" for one outside it (a
// row of width 0 is "-").
//
// Reading clears the shortcut digits first; each area is made once its items are read. "LINES" with a width or
// height below 1 leaves the bitmap empty; a row string shorter than the width leaves the rest of the row out of the
// area. The older "DATA" gives the bitmap's four values and one string of width x height characters. Afterwards
// the selected random stream goes back into the generator, every area's bounds are computed and every area is
// painted into the map. An area number that is not the next one, a 51st area and a bitmap larger than the largest
// map are refused before anything is made for them.
void WriteAreas(GsWriteContext& context);
void ReadAreas(GsLoadContext& context);

// SEE_AREA (only when there are seeing places): "AREA side x y radius time" per place, oldest first, so that the
// reader, which puts each new place at the head of the list, rebuilds the list in its order. The places give their
// sight in the vision recount after the load.
void WriteSeeingPlaces(GsWriteContext& context);
void ReadSeeingPlaces(GsLoadContext& context);

}  // namespace flow

// The cargo goals: the crates a carrier may pick up and the depots it may unload at, painted into the goal map for
// the automatic choice and for the player's cargo orders. Each painter runs the reset of the carrier's kind before
// the first goal of a set-up (`goalMarked` 0) and notes its candidate for the automatic choice.
#pragma once

#include <cstdint>

#include "simulation/path_search.h"
#include "world/object_records.h"

namespace sim {

// The crate goals (crate: the one asked for, or nil) and, when the carrier holds something, the depot goals; (x, y)
// is the order's hex, `flag` set when no crate is wanted there.
void PaintCargoGoals(tpathsearch& search, world::tmapobject& carrier, world::tcrate* crate, bool flag, bool planFlag,
                     uint8_t material, int32_t x, int32_t y);
// Paints the crates the carrier may fetch, of the material (0 any); the nearest painted one to (x, y), or nil. The
// crate asked for is painted when it is of the material (of any but the artefact for 0). Otherwise the crate next to
// the carrier is, when it is of the material; failing that every ready crate on a hex the carrier's team sees: near
// (x, y), without the plan flag at `value` and never the artefact, with it at `value` + 15 per hex from (x, y), and
// also (when no material was asked for) within 8 hexes of the carrier along a clear RectPathClear. When at most one
// was painted, the team sees (x, y) and a crate stands there, the search is made again for any material.
world::tcrate* ChooseCrate(tpathsearch& search, world::tmapobject& carrier, world::tcrate* crate, int32_t value,
                           bool planFlag, uint8_t material, int32_t x, int32_t y);
// Paints the goals around one crate at `value` (at most 250); false when the carrier may not take it: reserved by
// the carrier itself (unless its plan flag is set), or an artefact it may not pick up or has no room for.
bool PaintCrateGoal(tpathsearch& search, world::tmapobject& carrier, world::tcrate& crate, int32_t value);
// The entrances of the depot; for a vehicle only of `unitSize` 3 and 4.
void PaintDepotGoal(tpathsearch& search, world::tmapobject& carrier, world::tbuilding& building);
// Paints the given depot unless it is under construction, or else every depot the carrier may unload at within 50
// hexes (any distance with its plan flag): of its side, not the one in its `transport`, with more than 250 lives and
// finished; a depot that uses material itself only for a load of other material, and none that uses any. The
// nearest painted one, or nil.
world::tbuilding* ChooseDepot(tpathsearch& search, world::tmapobject& carrier, world::tbuilding* building);

// Whether the unit could walk from (x1, y1) to (x2, y2) along the row, then the column, or along the column, then the
// row: every hex on the map with a step cost above 0 in direction 0. A row or column part whose end is not beyond its
// start is not walked and counts as clear.
bool RectPathClear(const world::tmapobject& unit, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace sim

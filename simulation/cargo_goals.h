// The cargo goals: the crates a carrier may pick up and the depots it may unload at, painted into the goal map for
// the automatic choice and for the player's cargo orders.
#pragma once

#include <cstdint>

#include "simulation/path_search.h"
#include "world/object_records.h"

namespace sim {

// The crate goals (crate: the one asked for, or nil) and, when the carrier holds something, the depot goals; (x, y)
// is the order's hex, `flag` set when no crate is wanted there.
void PaintCargoGoals(tpathsearch& search, world::tmapobject& carrier, world::tcrate* crate, bool flag, bool planFlag,
                     uint8_t material, int32_t x, int32_t y);
// Paints the crates the carrier may fetch, of the material (0 any); the nearest painted one to (x, y), or nil.
world::tcrate* ChooseCrate(tpathsearch& search, world::tmapobject& carrier, world::tcrate* crate, int32_t value,
                           bool planFlag, uint8_t material, int32_t x, int32_t y);
// Paints the goals around one crate; false when the carrier may not take it.
bool PaintCrateGoal(tpathsearch& search, world::tmapobject& carrier, world::tcrate& crate, int32_t value);
void PaintDepotGoal(tpathsearch& search, world::tmapobject& carrier, world::tbuilding& building);
// Paints the given depot, or else every depot the carrier may unload at; the nearest painted one, or nil.
world::tbuilding* ChooseDepot(tpathsearch& search, world::tmapobject& carrier, world::tbuilding* building);

}  // namespace sim

// Firing positions: the hexes (and, for vehicles, facings) from which a unit can fire at a target hex or object,
// painted into the goal map with the value given.
#pragma once

#include <cstdint>

#include "simulation/path_search.h"
#include "world/object_records.h"

namespace sim {

// The walker form lowers the goal bytes; the vehicle form sets them, by the vehicle's weapon rotation.
void PaintFiringPositions(tpathsearch& search, world::tclovek& walker, int32_t x, int32_t y, int32_t value,
                          world::tmapobject* target);
void PaintFiringPositions(tpathsearch& search, world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value,
                          world::tmapobject* target);

}  // namespace sim

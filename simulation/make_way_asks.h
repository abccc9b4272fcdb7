// Asking the units in the way to step aside: along a unit's planned path, off a factory's exit lanes and off a
// building site.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

void MakeWayAlongPlan(world::tmapobject& unit);
// The three lanes of n hexes in front of a building; anything but a building is an error.
void ClearExitLanes(world::tmapobject& building, int32_t n);
// The hexes of the building type's shape, turned to the site's facing and laid at its hex.
void ClearBuildingSite(world::tmapobject& unit, const world::tbuildingcreate& site);

}  // namespace sim

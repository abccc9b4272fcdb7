// Asking the units in the way to step aside: along a unit's planned path, off a building's entrances, off a
// factory's exit lanes and off a building site.
#pragma once

#include <array>
#include <cstdint>

#include "world/hex_geometry.h"
#include "world/make_way_requests.h"
#include "world/object_records.h"

namespace sim {

// The hexes a request lists: the asker's own hex, then the hexes to keep clear.
using MakeWayList = std::array<world::HexPos, world::MakeWayMaxPoints>;

// Asks the occupant of hex (x, y), and for an asker of size 3 to 5 the occupants of the marked neighbours, to serve
// the request; the first unit that joins makes it (owned by the asker, listing `count` hexes after the first of
// `list`). With `force` an animal is asked whatever its state. Units of a group task that cannot be asked go to the
// task.
void AskToMakeWay(world::tmapobject& asker, int32_t x, int32_t y, bool force, int32_t count, const MakeWayList& list,
                  world::tmakeway*& request);
void MakeWayAlongPlan(world::tmapobject& unit);
// The entrances of the object's building (a human's container); a vehicle is an error.
void ClearEntrances(world::tmapobject& object);
// The three lanes of n hexes in front of a building; anything but a building is an error.
void ClearExitLanes(world::tmapobject& building, int32_t n);
// The hexes of the building type's shape, turned to the site's facing and laid at its hex.
void ClearBuildingSite(world::tmapobject& unit, const world::tbuildingcreate& site);

}  // namespace sim

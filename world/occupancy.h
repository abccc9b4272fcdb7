// Objects and environment elements on the hex grid: the hexes an object covers by its `unitSize`, their `occupant`
// and `drawBits`, the `neighbourBits` marks around the body, the object's per-side visibility counts, and the
// questions of where an object fits, where a crew gets out and where a falling human lands.
//
// Placement never checks that the hexes are free (callers ask CanStandAt first); removal clears whatever the grid
// holds at the object's hexes. Body hexes and marks off the map are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "world/activity_codes.h"
#include "world/hex_geometry.h"
#include "world/object_records.h"

namespace world {

// The hexes the object covers at (`x`, `y`, `dir`), its own hex first, in placement order.
std::vector<HexPos> ObjectBodyHexes(const tmapobject& object);

void PlaceObjectOnMap(tmapobject& object, bool withSight);
void RemoveObjectFromMap(tmapobject& object, bool withSight);
// Also at (`prevX`, `prevY`) facing `moveFacing` while the object is `betweenHexes`.
void PlaceMovingObject(tmapobject& object, bool withSight);
void RemoveMovingObject(tmapobject& object, bool withSight);
// Placing and taking off with the viewers around a building refreshed.
void PutOnMap(tmapobject& object, bool withSight);
void TakeOffMap(tmapobject& object, bool withSight);

// On the map, not an edge hex, no occupant and no element.
bool IsHexFree(int32_t x, int32_t y);
// Whether the object fits at (`x`, `y`, `dir`).
bool CanStandAt(const tmapobject& object);
// Places the object where it is, or at up to (2r)^2 positions drawn around it (x, then y, from stream 15). False
// when none fits: the object then stands at the last position tried, unplaced.
bool PlaceNear(tmapobject& object, int32_t r);

// Puts an element into the grid.
void PlaceEnvironmentElement(tenvelement& element);
// Appends the element to EnvElementList and puts it into the grid; nil, with the element left to the caller, when
// the list is full.
tenvelement* AddEnvironmentElement(std::unique_ptr<tenvelement>& element);
// Takes an element out of the grid; the caller rebuilds the walk flags.
void RemoveEnvironmentElement(tenvelement& element);
// Takes it out of the grid and the list (the last element moves into its place) and frees it.
void DeleteEnvironmentElement(tenvelement* element);

// The hex where the crew of a vehicle gets out; false when none qualifies.
bool FindExitHex(const tmapobject& vehicle, int32_t& x, int32_t& y);
// The first walkable neighbour direction in the order dir, dir-1, dir+1, dir-2, dir+2, dir+3; false (d = dir+3)
// when none.
bool FindFreeDirection(const tmapobject& object, int32_t& d);
// Moves a falling human one hex (side drawn from stream 6).
void FallToNeighbour(tclovek& human);

}  // namespace world

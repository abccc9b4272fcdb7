// Where objects stand to each other on the map: neighbours, the hexes around and behind a large vehicle, a
// building's entrances, the space in front of a new building, and what a hex holds (an occupant, an element, a map
// marker). A hex next to another is one of its six neighbours. Positions off the map hold nothing. Main thread only.
#pragma once

#include <cstdint>

#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/vision_tables.h"

namespace world {

struct tmapobject;

// Calls f(x, y) for the 6r hexes of the ring of radius r around (x, y), skipping those off the map: starting r
// steps from (x, y) in direction 4, then r steps along each direction 0..5, each hex taken before the step.
template <typename F>
void ForEachRingHex(int32_t x, int32_t y, int32_t r, F&& f) {
    WalkRing(x, y, r, [&](int32_t hx, int32_t hy, int32_t, int32_t) {
        if (IsHexOnMap(hx, hy)) f(hx, hy);
    });
}

// Whether b is the occupant of a hex next to a. For a vehicle a only the hex behind it counts (direction `dir` + 3),
// one step away, two for `unitSize` 3 and three for `unitSize` 4.
bool IsNeighbourObject(const tmapobject* a, const tmapobject* b);
// Whether v is a vehicle and b the occupant of a hex on the ring of radius 2 around it, or, for a `unitSize` other
// than 3, of radius 3.
bool IsNearBigVehicle(const tmapobject* v, const tmapobject* b);
// IsNeighbourObject for a human a, IsNearBigVehicle for a vehicle a; no otherwise.
bool TouchesObject(const tmapobject* a, const tmapobject* b);
// Whether o stands at the rear of a vehicle of `unitSize` 3 or 4: on the hex 2 (size 3) or 3 (size 4) steps behind
// it, or on the hex next to that one in direction `dir` + 1 or `dir` + 5.
bool IsAtVehicleRear(const tmapobject* o, const tmapobject* v);
// Whether o stands on the hex 2 (size 3) or 3 (size 4) steps behind the vehicle.
bool IsAtVehicleRearHex(const tmapobject* o, const tmapobject* v);
// Whether o stands at an entrance of building b: its reference hex lies within 32 columns and rows of b and its
// offset from b is one of b's `entrances`, or, for a building without entrances, one of its `ring`. The reference
// hex is a human's own hex, for a vehicle of `unitSize` 3 the hex one step behind it, of `unitSize` 4 two steps
// behind; for any other vehicle or object the hex (0, 0).
bool IsAtBuildingEntrance(const tmapobject* o, const tmapobject* b);
// The first building of the table at whose entrance the object stands; nil when none.
tmapobject* FindBuildingAtEntrance(const tmapobject* object);
// Whether a building at (x, y) facing f has room in front: the hex five steps away in direction f lies on the map, a
// vehicle of movement type 1 could stand on it (its step cost in the hex's own slope direction is not 0), and it
// and its six neighbours lie on the map and hold no building.
bool IsBuildingFrontFree(int32_t x, int32_t y, int32_t facing);
// 1 when the hex has an occupant, 2 when it has an environment element, 0 otherwise.
int32_t MapCellContent(int32_t x, int32_t y);
// The kind of the first map marker at (x, y); for a side other than -1 only when that marker is visible to the
// side's team. -1 when none.
int32_t MapMarkerKindAt(int32_t x, int32_t y, int32_t side);
// The marker kind of an aldurium source.
inline constexpr int32_t AlduriumSourceMarker = 2;
// MapMarkerKindAt is 2.
bool IsAlduriumSourceAt(int32_t x, int32_t y, int32_t side);

}  // namespace world

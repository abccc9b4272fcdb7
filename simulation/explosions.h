// Explosions: the crater and close blast of a destroyed object, the rings of the aldurite rocket's blast, and the
// burnt form of an environment element.
#pragma once

#include <cstdint>

#include "simulation/delayed_events.h"
#include "world/object_records.h"

namespace sim {

// Map units of a hex in the distance table.
inline constexpr int32_t MapUnitsPerHex = 86;
// The rocket blast's `spread` once it has freed an environment element.
inline constexpr uint8_t ElementFreedFlag = 100;

// The destruction blast: what a blast takes from a human, a vehicle and a building standing next to it.
inline constexpr int32_t HumanBlastDamage = 100;
inline constexpr int32_t VehicleBlastDamage = 50;
inline constexpr int32_t BuildingBlastDamage = 50;

// The crater of a destroyed object, by its kind (no object counts as a crate):
// - a human, a crate or none: grass 20 and relief -300 at the hex, grass 10 and relief -300 at each neighbour on the
//   map, then the slopes within 1 hex rebuilt;
// - a vehicle: grass 50 and relief -300 at the hex; on each hex of the rings 1 and 2 on the map grass 20 div r and
//   relief -300, and its occupant (a human, vehicle or building) loses the blast value of its kind; slopes within 2;
// - a building: on each hex of its ring shape on the map grass 10, relief -300 and the same loss for the occupant;
//   slopes within 6.
// An object met on several hexes loses the value once per hex. With the object nil the hex (x, y) is used; when x
// and y are both nonzero they replace the object's hex.
void ExplosionDamage(world::tmapobject* object, int32_t x, int32_t y);

// Ring r (0..24) of the rocket's blast at the entry's hex: BlastRingDamage, then BlastRingTerrain.
void BlastRing(DelayedEvent& event, int32_t r);
// The objects whose distance D from the hex (map units, 86 a hex) lies in the band 86 r - 43 < D <= 86 r + 43:
// the placed objects of the table but humans inside a container, and the objects off the table, each within 100
// columns and rows of the hex and taken once; at r = 0 only the hex's occupant when it has one. Up to ring 4 each
// is destroyed outright (its loss recorded, UnitDestroyed raised for it and for a vehicle's driver, removed);
// farther out each is hit with the rocket blast scaled by round((2236000 - 1000 D) / 2150) / 1000.
void BlastRingDamage(DelayedEvent& event, int32_t r);
// At r = 0 the hex loses its element (the entry's `spread` becomes 100) and its grass. Beyond, every hex on the map
// of the hex rings r .. r + 3 whose distance lies in ring r's band, with k = D div 86: grass 100 / sqrt(k), relief
// round(-60000 / (k^2 + 1)), and its element freed (`spread` 100) up to ring 4, or burnt below ring 20.
void BlastRingTerrain(DelayedEvent& event, int32_t r);

// Turns a destroyable environment element at the hex into its burnt form: set 4 becomes 5, 10 becomes 31, 22
// becomes 23, 24 becomes 25, every other set but 45 becomes 45; a new variant is drawn from random stream 15
// (1 .. the new set's count), the pictures are loaded again and the seeing places at the hex removed. Nothing, and
// no draw, for a hex off the map, without an element, whose element cannot be destroyed or is burnt already (45).
void ConvertEnvironment(int32_t x, int32_t y);

}  // namespace sim

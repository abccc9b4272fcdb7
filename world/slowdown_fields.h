// The slow-down fields of the time lapsers (weapon 49): a lapser that works lays a field on the rings 2..n around
// its hex, n the RANGE of its weapon's attack, and every hex of the field adds the field's value to its
// `timeField`. The field's strength is UpgradeValue(38, the object's side) x 1000 / 100. (`drainX`, `drainY`) keeps
// where the object's field lies, `drainX` 0 meaning none; a field is laid with the range and strength of the moment
// and lifted with those of the moment of lifting.
//
// StartDrainingPower and StopDrainingPower are the bodies of the seams in world/placement_seams.h, and
// RestartPowerLink that of the seam in world/laser_link_seams.h. Field values are exact integers: no real arithmetic
// decides them. `timeField` keeps its 16 bits and wraps alike on every machine. Main thread only.
#pragma once

#include <cstdint>

#include "world/laser_link_seams.h"
#include "world/placement_seams.h"

namespace world {

// The value a field of strength b gives a hex f map units from its centre: b x 73960 / f^2 (73960 = 10 x 86^2, so
// a neighbour's distance gives b x 10), to the nearest integer, halves to even. 0 for f 0.
int64_t LapserFieldValue(int64_t b, int32_t f);
// Add (or subtract) the field of strength b around (x, y) to the `timeField` of the hexes on the map of the rings
// 2..n: each ring walked from the hex r steps in direction 4, then r steps in each direction 0..5. Nothing for n
// below 2. Hexes beyond the reach of the distance table (more than 100 columns or rows away) get nothing.
void AddLapserField(int32_t x, int32_t y, int32_t n, int32_t b);
void RemoveLapserField(int32_t x, int32_t y, int32_t n, int32_t b);
// Clears the `timeField` of every hex of the map, then lays the fields of every time lapser of the table again
// (its `drainX` cleared, then RestartPowerLink).
void ResetDrainFields();

}  // namespace world

// Explosions: the crater and close blast of a destroyed object.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// With the object nil the hex (x, y) is used; when x and y are both nonzero they replace the object's hex.
void ExplosionDamage(world::tmapobject* object, int32_t x, int32_t y);

}  // namespace sim

// Operations on a single unit that orders, scripts and effects share.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// Moves the object to the hex, or to a free hex near it within `spread`; false when it is not placed.
bool TeleportObject(world::tmapobject* object, int32_t x, int32_t y, int32_t spread);

}  // namespace sim

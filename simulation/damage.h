// Damage and hits: lives taken from an object, and what follows from it.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// Takes `amount` lives from the object, or puts it to sleep; attackerSide 0 means no attacker.
void DamageObject(world::tmapobject& object, int32_t amount, int32_t attackerSide, bool soporific);

}  // namespace sim

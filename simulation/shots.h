// Shots and impact scheduling: one shot fired at an object or a hex, and the impact it schedules.
#pragma once

#include <array>
#include <cstdint>

#include "world/object_records.h"

namespace sim {

// Fires one shot at the target (nil: at the hex); `first` marks the first shot of a burst, `kind` 0 the shooter's
// own shot kind.
void FireShot(world::tmapobject& shooter, world::tmapobject* target, int32_t x, int32_t y, bool first, uint8_t kind);

// An impact of the kind at the hex, due `delay` ticks from now, with a copy of the damage values and the source (nil:
// none), and the projectile that flies to it.
void ScheduleExplosion(int32_t delay, uint8_t kind, world::tmapobject* source, const std::array<int32_t, 3>& damage,
                       int32_t x, int32_t y, uint8_t spread);

}  // namespace sim

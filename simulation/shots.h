// Shots and impact scheduling: one shot fired at an object or a hex, and the impact it schedules.
#pragma once

#include <array>
#include <cstdint>

#include "world/object_records.h"

namespace sim {

// Fires one shot at the target (nil: at the hex); `first` marks the first shot of a burst, `kind` 0 the shooter's
// own shot kind. Close-range kinds hit at once; the others schedule an impact after their flight time.
void FireShot(world::tmapobject& shooter, world::tmapobject* target, int32_t x, int32_t y, bool first, uint8_t kind);

// An impact of the kind at the hex, due `delay` ticks from now, with a copy of the damage values and the source (nil:
// none), and the projectile that flies to it.
void ScheduleExplosion(int32_t delay, uint8_t kind, world::tmapobject* source, const std::array<int32_t, 3>& damage,
                       int32_t x, int32_t y, uint8_t spread);

// One missile of a salvo: the hex it lands on (x -1: off the map) and the node of that hex nearest its point.
struct ScatterImpact {
    int32_t x = -1;
    int32_t y = -1;
    int32_t spread = -1;
};

// The five missiles of a salvo from hex (sx, sy) at hex (tx, ty): fanned out about -20, -10, 0, 10 and 20 degrees
// and 80 to 120 per cent of the distance, ten draws of random stream 11.
std::array<ScatterImpact, 5> ScatterImpacts(int32_t sx, int32_t sy, int32_t tx, int32_t ty);

}  // namespace sim

// Whether an object acts in a tick. Every object keeps a float32 `actionClock` and acts while it is 1 or more; on a
// slowed hex the clock grows by less than 1 a tick, so the object acts only on some ticks. Two things slow: a hex
// whose `timeField` (the time lapsers' fields, world/slowdown_fields.h) is 150 or more, and the time-lapse effects
// (kind 21) of the simulation's delayed-effect list near the hex, read through the world hooks.
//
// The object tick asks this for every object in every tick: it allocates nothing, and it walks the delayed effects
// only on a hex that some effect covers (`effectCount` above 0). Main thread only.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace world {

// The kind of the delayed effects that slow units around their hex, and how far they reach (hex steps).
inline constexpr int32_t TimeLapseEffectKind = 21;
inline constexpr int32_t TimeLapseEffectReach = 5;

// Without step: whether `actionClock` is at least 1, nothing changed. With step (once per tick): the clock loses 1
// when it is at least 1; then the slowdown d of the object's hex (a human inside a container: the container's) is
// worked out, the strongest of:
// - 700 when the hex's `timeField` is at least 150 and the object's side has not researched technology 31;
// - unless the side has researched technology 28, for each time-lapse effect whose hex is within 5 steps of it:
//   v = round(countdown x 900 / (e x 200 / 100)), e = UpgradeValue(37, the effect's source side), and
//   w = round((5 - sqrt(steps) + 1) x v / 6), when w is at least 50. An effect whose divisor is 0 slows nobody.
// With d the clock grows by (1000 - d) / 1000 (worked out in double and rounded to float32 at once); without, it is
// set to 1. The answer is whether the clock is then at least 1. Roundings are half to even.
bool AdvanceActionClock(tmapobject& object, bool step);

}  // namespace world

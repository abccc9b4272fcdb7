// What an object does on the way to the place or target of its moving order and when it gets there. Order
// execution runs the approach actions after the path search of every call, and the arrival actions when none of
// them took the tick and the object has no plan left (it stands at a goal, or no path exists).
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// `searched` is the answer of this call's path search (-1: no path, 0: at a goal), or the plan being followed when
// the call searched nothing. True when an action took the tick.
bool RunApproachActions(world::tmapobject& object, int32_t searched);
void RunArrivalActions(world::tmapobject& object, int32_t searched);

}  // namespace sim

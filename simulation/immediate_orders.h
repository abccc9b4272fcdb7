// The immediate orders: carried out where the object stands, in the call of order execution that finds them first
// in the queue, and then (with few exceptions) finished at once.
#pragma once

#include "world/object_records.h"

namespace sim {

// Carries out the object's first order, an immediate one.
void ExecuteImmediateOrder(world::tmapobject& object);

}  // namespace sim

// Order execution: an idle object carries out the first order of its queue.
#pragma once

#include "world/object_records.h"

namespace sim {

// Starts what the head order of the object asks for, or finishes it.
void ExecuteHeadOrder(world::tmapobject& object);

}  // namespace sim

// Activity completion: what happens when an activity's counter has reached its length.
#pragma once

#include "world/object_records.h"

namespace sim {

// Ends the object's current activity with its effect; the object is idle afterwards unless the effect starts the
// next activity.
void FinishActivity(world::tmapobject& object);

}  // namespace sim

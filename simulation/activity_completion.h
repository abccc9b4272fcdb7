// Activity completion: what happens when an activity's counter has reached its length.
#pragma once

#include "world/object_records.h"

namespace sim {

// Ends the object's current activity with its effect; the object is idle afterwards unless the effect starts the
// next activity.
void FinishActivity(world::tmapobject& object);

// Makes the finished vehicle of a factory in front of it; false, with nothing made, while the hexes there are not
// free.
bool DeliverVehicle(world::tbuilding& factory);

}  // namespace sim

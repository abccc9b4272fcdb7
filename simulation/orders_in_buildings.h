// The orders of a human inside a building: retraining, firing from inside, leaving, linking a remote vehicle.
#pragma once

#include "world/object_records.h"

namespace sim {

void ExecuteOrderInBuilding(world::tclovek& human);

}  // namespace sim

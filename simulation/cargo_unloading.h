// Unloading carried material into the resource pool of a building's base.
#pragma once

#include "world/object_records.h"

namespace sim {

void UnloadCarried(world::tclovek& human, world::tbuilding& building);
void UnloadVehicleCargo(world::tvehicle& vehicle, world::tbuilding& depot);

}  // namespace sim

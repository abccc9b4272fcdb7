// One step of work per activity tick: healing, repair of vehicles and buildings, construction, research, production
// and a garrison's watch.
#pragma once

#include "world/object_records.h"

namespace sim {

void HealStep(world::tclovek& healer, world::tmapobject& patient);
// Nothing unless the target is a living vehicle.
void RepairVehicleStep(world::tclovek& mechanic, world::tmapobject& vehicle);
// The worker is a human or a vehicle.
void ConstructionStep(world::tmapobject& worker, world::tbuilding& building);
// Nothing when the building is nil.
void RepairBuildingStep(world::tmapobject& worker, world::tbuilding* building);
void ResearchStep(world::tclovek& scientist, world::tbuilding& lab);
// `quiet` leaves out the exclamation, the statistics event and the log line of a finished vehicle.
void ProductionStep(world::tclovek& mechanic, world::tbuilding& factory, bool quiet);
void GarrisonStep(world::tclovek& human, world::tbuilding& building);

}  // namespace sim

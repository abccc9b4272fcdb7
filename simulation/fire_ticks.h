// The fire ticks: once per tick and object, the weapon pass lets each armed object aim, count its burst and reload,
// and fire.
#pragma once

#include "world/object_records.h"

namespace sim {

void HumanFireTick(world::tclovek& human);
void VehicleFireTick(world::tvehicle& vehicle);
// Bunkers and turrets fire; other buildings do nothing here.
void BuildingTick(world::tbuilding& building);
// The Behemoth (isTurret false), which also ticks its turret vehicles (isTurret true).
void BehemothFireTick(world::tvehicle& vehicle, bool isTurret);

}  // namespace sim

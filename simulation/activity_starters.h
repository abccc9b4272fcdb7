// The starts of the work and attack activities: each faces the unit to its target, sets the activity with its length
// and makes the unit busy.
#pragma once

#include <cstdint>

#include "world/activity_codes.h"
#include "world/object_records.h"

namespace sim {

// Sets the unit's activity with its length and the counter it starts from, and marks its first step due.
inline void StartActivity(world::tmapobject& unit, world::ActivityCode activity, int32_t length, int32_t counter) {
    unit.activity = activity;
    unit.activityValue1 = length;
    unit.activityValue2 = counter;
    unit.activityFlag = true;
}

void StartHealing(world::tmapobject& unit, world::tmapobject& patient);
void StartVehicleRepair(world::tmapobject& unit, world::tvehicle& vehicle);
void StartBuildingRepair(world::tmapobject& unit, world::tbuilding& building);
void StartConstruction(world::tmapobject& unit, world::tbuilding& building);
void StartTakeOver(world::tmapobject& unit, world::tbuilding& building);
void StartLink(world::tmapobject& unit, world::tmapobject& target);
void StartAttack(world::tmapobject& unit, world::tmapobject& target);
// True when the unit aims at the hex now; false while it still turns to it, and for kinds that cannot aim.
bool StartAimAtHex(world::tmapobject& unit, int32_t x, int32_t y);

}  // namespace sim

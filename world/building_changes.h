// Changes of what a building or vehicle is after it was made: a building upgraded to the type its rules name or
// turned into another type (both start a construction, activity 18), and a new weapon for a vehicle or building.
// Main thread only.
#pragma once

#include <cstdint>

#include "world/activity_codes.h"
#include "world/object_records.h"

namespace world {

// The defence of a building of the level with the type's DEFENSE: (1 + (level - 1) / 10) x DEFENSE, halves to even.
int32_t LevelledDefence(int32_t level, int32_t defense);

// Turns the building into its nation's type of the kind its type's UPGRADED_TO names and starts its construction; a
// lab becoming the half or full lab takes the nation's type of labPartKind as its first or second part. Nothing when
// the type names no upgrade or the nation has no type of that kind. Whether it changed.
bool UpgradeBuilding(tbuilding& building, int32_t labPartKind);
// Re-places the building as the new type under construction, without a weapon; a bunker or turret keeps the weapon
// it will get in `activityParam3`.
void ChangeBuildingType(tbuilding& building, int32_t newType);

// The building's pictures and palettes for its type and level as they are now (after a change of either).
void ReloadBuildingLooks(tbuilding& b);
// Gives the vehicle or building the weapon. A double laser drops its links first, a time lapser lifts its field.
// Unless stayOnMap a placed object is taken off the map and put back around the change.
void ChangeWeapon(tmapobject& object, int32_t weapon, bool stayOnMap);

}  // namespace world

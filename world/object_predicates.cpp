#include "world/object_predicates.h"

#include "world/object_records.h"

namespace world {

bool IsBehemoth(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    return vehicle != nullptr && vehicle->vehicleType == VehicleType::Behemoth;
}

bool IsEnvironmentClearer(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    return vehicle != nullptr && vehicle->shotKind == ClearingShotKind;
}

bool HasTimeLapser(const tmapobject* object) {
    if (const tvehicle* vehicle = As<tvehicle>(object)) return vehicle->weapon == TimeLapserWeapon;
    if (const tbuilding* building = As<tbuilding>(object)) return building->turretWeapon == TimeLapserWeapon;
    return false;
}

}  // namespace world

/*
 * Narrows an object to one of two carrier forms, a human or a vehicle with a cargo bay, and
 * answers from that form's cargo fields. The tests on objects try the human form first, then the
 * vehicle form, and give false when neither fits. Some vehicle answers rest on the stored
 * cargoTotal, so code that changes the cargo amounts has to call RecountVehicleCargo before asking
 * again.
 */
#include "world/carriers.h"

#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_records.h"

namespace world {

namespace {

const tclovek* HumanCarrier(const tmapobject* object) {
    const tclovek* human = As<tclovek>(object);
    if (human == nullptr) return nullptr;
    const bool carrier =
        ClassTypeOfClass(human->humanClass) == ClassType::Engineer || human->humanClass == HumanClass::ApemanEngineer;
    return carrier ? human : nullptr;
}

const tvehicle* VehicleCarrier(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    return vehicle != nullptr && IsCargoBayWeapon(vehicle->weapon) ? vehicle : nullptr;
}

}  // namespace

bool IsCargoBayWeapon(int32_t weapon) {
    return weapon == 12 || weapon == 32 || weapon == 51;
}

bool CanCarryCargo(const tmapobject* object) {
    return HumanCarrier(object) != nullptr || VehicleCarrier(object) != nullptr;
}

bool HasCargoOf(const tmapobject* object, int32_t material) {
    if (const tclovek* human = HumanCarrier(object)) return human->cargoMaterial == material;
    if (const tvehicle* vehicle = VehicleCarrier(object)) {
        // The range is tested first because the material indexes cargo.
        return material >= Material::Cans && material <= Material::Artefact && vehicle->cargo[material] > 0;
    }
    return false;
}

bool IsCarrying(const tmapobject* object, bool countArtefact) {
    if (const tclovek* human = HumanCarrier(object)) {
        return human->cargoMaterial > 0 && (countArtefact || human->cargoMaterial != Material::Artefact);
    }
    if (const tvehicle* vehicle = VehicleCarrier(object)) {
        // With 10 artefact units in a total of 10 nothing else is aboard, so the answer without
        // the artefact is false; with a total of 30 it is true.
        return vehicle->cargoTotal > 0 && (countArtefact || vehicle->cargo[Material::Artefact] < vehicle->cargoTotal);
    }
    return false;
}

bool CanCarryMore(const tmapobject* object, int32_t amount) {
    if (const tclovek* human = HumanCarrier(object)) {
        // A human cannot top up: any material in hand refuses even an amount of 0.
        return human->cargoMaterial == Material::None && amount <= HumanCargoLimit;
    }
    if (const tvehicle* vehicle = VehicleCarrier(object)) {
        // Widened: a load near the int32 limit must not wrap into room.
        return static_cast<int64_t>(amount) + vehicle->cargoTotal <= VehicleCargoLimit;
    }
    return false;
}

bool CanPickUpMaterial(const tmapobject* object) {
    // Room is not considered: a human holding cans still answers true here but false in
    // CanCarryMore.
    if (const tclovek* human = HumanCarrier(object)) return human->cargoMaterial != Material::Artefact;
    if (const tvehicle* vehicle = VehicleCarrier(object)) return vehicle->cargo[Material::Artefact] == 0;
    return false;
}

void RecountVehicleCargo(tmapobject* object) {
    // Recounts any vehicle, whatever its weapon, unlike the tests above.
    tvehicle* vehicle = As<tvehicle>(object);
    if (vehicle == nullptr) return;
    int32_t total = 0;
    for (int32_t amount : vehicle->cargo) total += amount;
    vehicle->cargoTotal = total;
    RequestInfoRefresh(vehicle, false);
}

}  // namespace world

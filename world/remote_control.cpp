/*
 * Picks an operator from a human, a vehicle's driver or a tower's occupants, and makes or breaks
 * the link between that operator and a remote vehicle. The link itself is the vehicle's
 * remoteOperator pointer, and the operator's count is brought up to date by a recount after each
 * change. Both link functions then raise the refresh flags before the vehicle is re-placed, and
 * linking goes through unlinking when the vehicle already has an operator.
 */
#include "world/remote_control.h"

#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/unit_stats.h"

namespace world {

namespace {

// The skill whose level limits an operator's links.
constexpr int32_t MechanicalSkill = 3;

// The driver of a vehicle with the control-tower weapon; nil for anything else.
tclovek* ControlVehicleDriver(tmapobject* object) {
    tvehicle* vehicle = As<tvehicle>(object);
    if (vehicle == nullptr || vehicle->weapon != ControlTowerWeapon) return nullptr;
    return vehicle->driver.get();
}

// The occupant of a control tower that the filter takes and whose score is the highest, the earlier on equal
// scores; nil for anything but a control tower.
template <typename Filter, typename Score>
tclovek* BestTowerOccupant(tmapobject* object, Filter&& takes, Score&& score) {
    if (ObjectBuildingKind(object) != BuildingKind::ControlTower) return nullptr;
    tbuilding& tower = *As<tbuilding>(object);
    tclovek* best = nullptr;
    int32_t bestScore = 0;
    // The count is capped so that the loop stays within the occupant slots, which start at 1.
    const int32_t count = tower.occupantCount < MaxOccupants ? tower.occupantCount : MaxOccupants;
    for (int32_t i = 1; i <= count; ++i) {
        tclovek* occupant = tower.occupants[i].get();
        if (occupant == nullptr || !takes(*occupant)) continue;
        const int32_t s = score(*occupant);
        // The null test lets the first match win even with a score below the initial 0; the strict
        // comparison keeps the earlier occupant on a tie.
        if (best == nullptr || s > bestScore) {
            best = occupant;
            bestScore = s;
        }
    }
    return best;
}

// Takes a placed vehicle off the map, recomputes its values and puts it back; an unplaced one is recomputed only.
void ReplaceLinkedVehicle(tvehicle& vehicle) {
    // The flag is saved before the removal, so the vehicle goes back on the map just when it stood
    // there before.
    const bool placed = vehicle.placed;
    if (placed) RemoveMovingObject(vehicle, true);
    RecomputeVehicleStats(vehicle);
    if (placed) PlaceMovingObject(vehicle, true);
}

void MarkRemoteLinkChanged() {
    InfoRefreshPending = true;
    ObjectsChanged = true;
}

}  // namespace

tclovek* FindRemoteOperator(tmapobject* object) {
    if (object == nullptr) return nullptr;
    if (tclovek* human = As<tclovek>(object)) return IsRemoteOperatorWithFreeLink(human) ? human : nullptr;
    if (As<tvehicle>(object) != nullptr) {
        tclovek* driver = ControlVehicleDriver(object);
        return IsRemoteOperatorWithFreeLink(driver) ? driver : nullptr;
    }
    // Links already held count double against the skill: level 5 with two vehicles scores 1 and
    // loses to level 3 with none, which scores 3.
    return BestTowerOccupant(
        object, [](const tclovek& h) { return IsRemoteOperatorWithFreeLink(&h); },
        [](const tclovek& h) { return int32_t{h.skillLevel[MechanicalSkill]} - 2 * int32_t{h.remoteCount}; });
}

tclovek* FindActiveOperator(tmapobject* object) {
    if (object == nullptr) return nullptr;
    if (tclovek* human = As<tclovek>(object)) return human->remoteCount > 0 ? human : nullptr;
    if (As<tvehicle>(object) != nullptr) {
        tclovek* driver = ControlVehicleDriver(object);
        return driver != nullptr && driver->remoteCount > 0 ? driver : nullptr;
    }
    return BestTowerOccupant(
        object, [](const tclovek& h) { return h.remoteCount > 0; },
        [](const tclovek& h) { return int32_t{h.skillLevel[MechanicalSkill]}; });
}

bool LinkRemoteVehicle(tmapobject* object, tmapobject* operatorObject) {
    tvehicle* vehicle = As<tvehicle>(object);
    tclovek* op = As<tclovek>(operatorObject);
    if (vehicle == nullptr || op == nullptr || vehicle->control != VehicleControl::Remote) return false;
    // Unlinking first gets the former operator recounted; overwriting the pointer alone would
    // leave that count too high.
    if (vehicle->remoteOperator) UnlinkRemoteVehicle(vehicle);
    vehicle->remoteOperator = op;
    // The pointer is set before the recount so that the new vehicle is counted, and taken back if
    // the recount refuses the operator.
    const bool linked = RecountRemoteLinks(*op);
    if (!linked) vehicle->remoteOperator = nullptr;
    MarkRemoteLinkChanged();
    ReplaceLinkedVehicle(*vehicle);
    return linked;
}

bool UnlinkRemoteVehicle(tmapobject* object) {
    tvehicle* vehicle = As<tvehicle>(object);
    if (vehicle == nullptr || vehicle->control != VehicleControl::Remote || !vehicle->remoteOperator) return false;
    // The former operator is kept in a local because the pointer must be cleared before the
    // recount, or this vehicle would still count.
    tclovek* former = vehicle->remoteOperator.get();
    vehicle->remoteOperator = nullptr;
    RecountRemoteLinks(*former);
    MarkRemoteLinkChanged();
    if (vehicle->placed) ReplaceLinkedVehicle(*vehicle);
    return true;
}

void UnlinkVehiclesOf(const tmapobject& human) {
    for (tmapobject& object : TableObjects()) {
        tvehicle* vehicle = As<tvehicle>(&object);
        // Vehicles that are off the map are passed over and keep their operator pointer.
        if (vehicle == nullptr || !vehicle->placed || vehicle->control != VehicleControl::Remote) continue;
        if (vehicle->remoteOperator.get() == &human) UnlinkRemoteVehicle(vehicle);
    }
}

}  // namespace world

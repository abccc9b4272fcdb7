#include "world/boarding.h"

#include "world/base_seams.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/placement_seams.h"
#include "world/reference_retarget.h"
#include "world/skills.h"
#include "world/stats_history.h"
#include "world/target_candidates.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace world {

namespace {

// Statistics events of a capture: the side that lost a vehicle (to the side), and the side that gained one.
constexpr int32_t VehicleLostStatsEvent = 2;
constexpr int32_t VehicleGainedStatsEvent = 4;
constexpr uint8_t HostileAttitude = 2;

// The main selection moves from the human to the vehicle, or becomes the vehicle when there is none and the vehicle
// is selected.
void MoveMainSelectionToVehicle(const tclovek& human, tvehicle& vehicle) {
    if (MainSelectedObject.get() == &human || (MainSelectedObject.get() == nullptr && vehicle.selected)) {
        MainSelectedObject = &vehicle;
    }
}

void SeatInVehicle(tclovek& human, tvehicle& vehicle) {
    human.container = &vehicle;
    vehicle.driver = &human;
    vehicle.driverLockTick = 0;
}

void StopAfterBoarding(tclovek& human) {
    human.noStop = 0;
    human.activity = 0;
    human.activityFlag = true;
}

}  // namespace

void CaptureObject(tmapobject& capturer, tvehicle& vehicle) {
    WorldHooks& hooks = CurrentWorldHooks();
    // The event's handler runs at once and may remove either record (and reuse its block for a new one): the steps
    // after it go on only with the records that are still there.
    const Ref<tvehicle> vehicleRef(&vehicle);
    const ObjectRef capturerRef(&capturer);
    if (vehicle.side != capturer.side) {
        ObjectsChanged = true;
        GameScreenRefreshRequest = true;  // the face panel lists the vehicle under its new side
        vehicle.unitMode = true;
        const uint8_t oldSide = vehicle.side;
        const uint8_t newSide = capturer.side;
        vehicle.side = newSide;
        NoteCandidateChange();
        const int32_t oldNumber = vehicle.id;
        // In a full table there is no new number: the vehicle keeps its slot, and its face record stays (moving it
        // onto its own number would clear it).
        if (MoveToNewNumber(vehicle)) hooks.MoveObjectFace(oldNumber, vehicle.id);
        if (IsSideNumber(oldSide) && IsSideNumber(newSide) && SideAttitudes[newSide][oldSide] == HostileAttitude) {
            AwardCaptureExperience(As<tclovek>(&capturer), CaptureExperiencePoints);
        }
        AddStatsEvent(VehicleLostStatsEvent, oldSide, newSide);
        AddStatsEvent(VehicleGainedStatsEvent, newSide, oldSide);
        vehicle.taskHandle = 0;
        RetargetReferences(&vehicle, nullptr);
        ClearOrders(&vehicle);
        RaiseScriptEvent(VehicleCapturedEvent, {vehicle.id, oldNumber, oldSide, capturer.id});
        if (vehicleRef.get() == nullptr) return;
        for (int16_t& mark : vehicle.sideMark) mark = -1;
        if (capturerRef.get() != nullptr && capturer.taskHandle != 0) hooks.McOnVehicleCaptured(capturer, vehicle);
    }
    hooks.recolor_vehicle_palettes(vehicle);
}

void BoardVehicle(tclovek& human, tvehicle& vehicle) {
    WorldHooks& hooks = CurrentWorldHooks();
    ApplyObjectSight(vehicle, false);
    RemoveMovingObject(human, true);
    SeatInVehicle(human, vehicle);
    if (const OrderNode* head = human.orders) {
        if (head->letter == 'E' || head->target.get() == &vehicle) FinishHeadOrder(human, true);
    }
    // The capture raises a script event whose handler may remove the human or the vehicle (and reuse the block for
    // a new record): of the steps after it, those of a record that is gone are left out, the others keep their order.
    const Ref<tclovek> humanRef(&human);
    const Ref<tvehicle> vehicleRef(&vehicle);
    CaptureObject(human, vehicle);
    const bool humanKept = humanRef.get() != nullptr;
    const bool vehicleKept = vehicleRef.get() != nullptr;
    const bool bothKept = humanKept && vehicleKept;
    if (bothKept) RetargetReferences(&human, &vehicle);
    if (humanKept) StopAfterBoarding(human);
    if (bothKept) {
        if (human.selected) {
            hooks.SetContainerSelected(&vehicle, true);
            hooks.SetOccupantSelected(&human, true);
        }
        MoveMainSelectionToVehicle(human, vehicle);
    }
    if (vehicleKept) RecomputeVehicleStats(vehicle);
    if (humanKept && human.remoteCount > 0) RefreshRemoteVehicles(human);
    if (vehicleKept) ClearOrders(&vehicle);
    if (bothKept) MoveOrders(&human, &vehicle);
    if (vehicleKept) ApplyObjectSight(vehicle, true);
}

void SeatDriver(tclovek& human, tvehicle& vehicle) {
    WorldHooks& hooks = CurrentWorldHooks();
    ApplyObjectSight(vehicle, false);
    SeatInVehicle(human, vehicle);
    RetargetReferences(&human, &vehicle);
    vehicle.side = human.side;
    NoteCandidateChange();
    hooks.recolor_vehicle_palettes(vehicle);
    StopAfterBoarding(human);
    if (human.selected) {
        hooks.SetContainerSelected(&vehicle, true);
        hooks.SetOccupantSelected(&human, false);
    }
    MoveMainSelectionToVehicle(human, vehicle);
    if (vehicle.selected && MainSelectedObject.get() != &vehicle) hooks.SetContainerSelected(&vehicle, false);
    RecomputeVehicleStats(vehicle);
    ApplyObjectSight(vehicle, true);
}

void LeaveVehicle(tclovek& human, int32_t x, int32_t y) {
    tvehicle* vehicle = As<tvehicle>(human.container.get());
    if (vehicle == nullptr) return;
    WorldHooks& hooks = CurrentWorldHooks();
    ApplyMovingObjectSight(*vehicle, false);

    human.dir = static_cast<uint8_t>(HexDirection(vehicle->x, vehicle->y, x, y));
    human.x = x;
    human.y = y;
    human.activity = 0;
    human.activityFlag = true;
    human.container = nullptr;
    vehicle->driver = nullptr;
    RecomputeObjectStats(human);
    RecomputeVehicleStats(*vehicle);
    human.placed = true;
    PlaceObjectOnMap(human, true);

    if (vehicle->orders != nullptr) FinishHeadOrder(*vehicle, true);
    RetargetReferences(vehicle, &human);

    const OrderNode* head = vehicle->orders;
    if (head != nullptr && (head->letter == ',' || head->letter == 't') && head->target.get() == &human) {
        OrderNode* taken = AddOrder(human, vehicle->planFlag);
        taken->letter = head->letter;
        taken->x = head->x;
        taken->y = head->y;
        taken->target = vehicle;
        taken->param1 = head->param1;
        taken->param2 = head->param2;
        DeleteOrder(*vehicle, vehicle->orders);
    } else {
        MoveOrders(vehicle, &human);
    }

    hooks.SetOccupantSelected(&human, vehicle->selected);
    hooks.SetContainerSelected(vehicle, false);
    if (MainSelectedObject.get() == vehicle) MainSelectedObject = &human;
    hooks.recolor_vehicle_palettes(*vehicle);
    ApplyMovingObjectSight(*vehicle, true);
}

void SetBirthTick(tmapobject& object) {
    object.sortNumber = CurrentTick;
    if (const tclovek* human = As<tclovek>(&object)) object.sortNumber -= human->importance;
}

}  // namespace world

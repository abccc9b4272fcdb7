/*
 * Answers whether an object can act now, from its record, the side tables and its base's pool.
 * Most tests ask fitness first, which also turns nil away, and then branch on the record kind
 * through As, with stricter rules for each kind. Vehicles lead furthest: their control is checked
 * through the driver or through HasRemoteLink, which looks at the operator, the operator's
 * container and that base's power, with FindLinkingObject as the fallback. The tests keep no state
 * of their own, so an answer holds just for the moment it was asked.
 */
#include "world/object_readiness.h"

#include <initializer_list>

#include "world/bases.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/side_options.h"
#include "world/side_summary.h"

namespace world {

namespace {

// Idle for longer than this, a unit shows the posture of a unit at rest.
constexpr int32_t ReadinessRestingIdleTicks = 30;
// The order letter of the invisibility order, and the one that keeps a unit resting.
constexpr uint8_t ReadinessCamouflageLetter = 'I';
constexpr uint8_t ReadinessRestLetter = '[';

// The occupants 1..occupantCount of a building that are still there.
template <typename F>
bool ReadinessAnyOccupant(const tbuilding& building, F&& test) {
    // Slots count from 1, and the count is capped so that a larger number can't read past the last
    // slot. A slot whose reference is gone is skipped: with a count of 3 and slots 1 and 3 gone,
    // slot 2 alone is tested.
    const int32_t count = building.occupantCount < MaxOccupants ? building.occupantCount : MaxOccupants;
    for (int32_t i = 1; i <= count; ++i) {
        const tclovek* occupant = building.occupants[i].get();
        if (occupant != nullptr && test(*occupant)) return true;
    }
    return false;
}

// Asks for a live occupant rather than a count above 0, since the count may include references
// that read as none.
bool ReadinessOccupied(const tbuilding& building) {
    return ReadinessAnyOccupant(building, [](const tclovek&) { return true; });
}

// Whether the vehicle's control lets it act: a manual vehicle with a fit driver, a remote one with its link, any
// other always.
bool ReadinessControlWorks(const tvehicle& vehicle) {
    switch (vehicle.control) {
        // A missing driver reads as nil, which IsFit refuses, so an empty manual vehicle and one
        // with an unfit driver fail alike.
        case VehicleControl::Manual: return IsFit(vehicle.driver.get());
        case VehicleControl::Remote: return HasRemoteLink(&vehicle);
        default: return true;
    }
}

bool ReadinessKindIn(int32_t kind, std::initializer_list<int32_t> kinds) {
    for (int32_t k : kinds) {
        if (kind == k) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Readiness

bool IsOperational(const tmapobject* object) {
    if (!IsFit(object)) return false;
    if (const tclovek* human = As<tclovek>(object)) {
        return human->container.get() == nullptr && human->sleepTicks <= 0;
    }
    if (const tvehicle* vehicle = As<tvehicle>(object)) {
        // A link makes up for both missing fuel and missing control: a driverless manual vehicle
        // that is out of fuel and linked is operational. With fuel left, FindLinkingObject returns
        // nil, so the same vehicle is not.
        if (!vehicle->outOfFuel && ReadinessControlWorks(*vehicle)) return true;
        return FindLinkingObject(vehicle) != nullptr;
    }
    if (As<tbuilding>(object) != nullptr) return object->activity != actUnderConstruction;
    return As<tcrate>(object) != nullptr;
}

bool IsStaffedOperational(const tmapobject* object) {
    if (!IsOperational(object)) return false;
    const tbuilding* building = As<tbuilding>(object);
    // Types outside the table pass here, before the lookup below can index with them.
    if (building == nullptr || building->buildingType < 1 || building->buildingType > MaxBuilding) return true;
    if (DefBuildings.building[building->buildingType].humans == 0) return true;
    // An occupant of any class will do here; IsStaffed is the test that asks for the right class
    // type.
    return ReadinessOccupied(*building);
}

bool IsReadyForDuty(const tmapobject* object) {
    if (!IsFit(object)) return false;
    if (const tclovek* human = As<tclovek>(object)) return human->sleepTicks < 1;
    if (const tvehicle* vehicle = As<tvehicle>(object)) {
        // The driver is not asked about, so an empty manual vehicle with fuel is ready for duty
        // though it is not operational.
        return !vehicle->outOfFuel && (vehicle->control != VehicleControl::Remote || HasRemoteLink(vehicle));
    }
    if (const tbuilding* building = As<tbuilding>(object)) {
        if (building->activity == actUnderConstruction) return false;
        const int32_t kind = BuildingKindOf(building->buildingType);
        if (kind == BuildingKind::Bunker || kind == BuildingKind::Turret) return !BaseUnpowered(building->baseNumber);
        return true;
    }
    return As<tcrate>(object) != nullptr;
}

bool UnitIsReady(const tmapobject* object) {
    if (const tclovek* human = As<tclovek>(object)) {
        // The cast gives nil both for no container and for a building, so either one passes.
        return As<tvehicle>(human->container.get()) == nullptr && IsFit(human) && human->sleepTicks <= 0;
    }
    return IsOperational(object);
}

bool CanFight(const tmapobject* object) {
    if (!IsFit(object) || IsHiding(object)) return false;
    if (const tclovek* human = As<tclovek>(object)) {
        const tmapobject* container = human->container.get();
        // A mastodon is itself a vehicle, so its rider must be let through here; in any other
        // vehicle the kind lookup below gives None and the answer is no.
        if (container == nullptr || IsMastodon(container)) return true;
        return ReadinessKindIn(ObjectBuildingKind(container), {BuildingKind::Armoury, BuildingKind::Barracks,
                                                               BuildingKind::Breastwork, BuildingKind::Fort});
    }
    if (const tvehicle* vehicle = As<tvehicle>(object)) {
        // No linking fallback: a linked vehicle without fuel can be operational and still not
        // fight.
        return !vehicle->outOfFuel && !IsNonCombatWeapon(vehicle->weapon) && ReadinessControlWorks(*vehicle);
    }
    if (const tbuilding* building = As<tbuilding>(object)) {
        const int32_t kind = BuildingKindOf(building->buildingType);
        if (ReadinessKindIn(
                kind, {BuildingKind::Armoury, BuildingKind::Barracks, BuildingKind::Breastwork, BuildingKind::Fort})) {
            return ReadinessOccupied(*building);
        }
        if (kind != BuildingKind::Bunker && kind != BuildingKind::Turret) return false;
        // Weapon 0 means no weapon and is not in the non-combat list, so it needs its own test.
        const bool combatWeapon = building->turretWeapon != 0 && !IsNonCombatWeapon(building->turretWeapon);
        if (!combatWeapon || !HasPowerSource(building)) return false;
        return kind == BuildingKind::Turret || ReadinessOccupied(*building);
    }
    return As<tcrate>(object) != nullptr;
}

int32_t UnitPostureCode(const tmapobject* object) {
    if (object == nullptr) return 0;
    const bool resting = object->orders == nullptr || object->orders->letter == ReadinessRestLetter;
    // Strictly more than the limit: 30 idle ticks are not yet rest, 31 are.
    if (object->idleTicks > ReadinessRestingIdleTicks && resting && object->activity < actWait) {
        // Rest is decided before the side's hold mode. On a holding side a unit with `unitMode`
        // therefore gives 1 at rest and 0 otherwise, while one without it gives 2 both times.
        return object->unitMode ? 1 : 2;
    }
    if (IsSideNumber(object->side) && SideHoldMode[object->side] != 0) return object->unitMode ? 0 : 2;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Visibility

bool IsCamouflaged(const tmapobject* object) {
    const tclovek* human = As<tclovek>(object);
    if (human == nullptr) return false;
    // The side range is checked first because the side indexes SideSummary; nature, side 0, never
    // passes this way.
    if (human->side >= 1 && human->side <= 8 && SideHasTechnology(human->side, 16) &&
        SideSummary[human->side].labOpto) {
        return true;
    }
    const OrderNode* head = human->orders;
    if (head != nullptr && head->letter == ReadinessCamouflageLetter && head->param1 == 1) return true;
    return human->activity == actHide && human->activityParam1 == 1;
}

bool IsHiding(const tmapobject* object) {
    // Technology alone camouflages a human but does not hide it; the activity is needed as well.
    return object != nullptr && object->activity == actHide && IsCamouflaged(object);
}

bool IsVisibleToPlayer(const tmapobject* object) {
    if (object == nullptr) return false;
    const bool players = object->side == PlayerSide;
    // Asked before RevealAll and `seenBy`, so neither of them shows another side's hiding human.
    if (IsHiding(object)) return players;
    if (players || RevealAll != 0) return true;
    // The range test guards the index into `seenBy`.
    return IsSideNumber(ViewingSide) && object->seenBy[ViewingSide] != 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Remote control

bool IsRemoteOperator(const tmapobject* object) {
    const tclovek* human = As<tclovek>(object);
    if (human == nullptr || human->humanClass != HumanClass::Mechanic) return false;
    const tmapobject* container = human->container.get();
    if (ObjectBuildingKind(container) == BuildingKind::ControlTower) return true;
    const tvehicle* vehicle = As<tvehicle>(container);
    return vehicle != nullptr && vehicle->weapon == ControlTowerWeapon;
}

bool IsRemoteOperatorWithFreeLink(const tmapobject* object) {
    if (!IsRemoteOperator(object)) return false;
    // The cast is sound because IsRemoteOperator has just accepted the object as a human.
    const tclovek* human = static_cast<const tclovek*>(object);
    // At skill 3, an operator holding 2 vehicles has a link free and one holding 3 has none.
    return human->remoteCount < human->skillLevel[3];
}

bool HasRemoteLink(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    if (vehicle == nullptr) return false;
    if (vehicle->control != VehicleControl::Remote) return true;
    const tclovek* operatorHuman = vehicle->remoteOperator.get();
    if (IsRemoteOperator(operatorHuman)) {
        const tbuilding* tower = As<tbuilding>(operatorHuman->container.get());
        // No tower means the operator sits in a vehicle with the control-tower weapon, which needs
        // no base power.
        if (tower == nullptr || !BaseUnpowered(tower->baseNumber)) return true;
    }
    return FindLinkingObject(vehicle) != nullptr;
}

tmapobject* FindLinkingObject(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    // HasRemoteLink and IsOperational rely on this gate: a vehicle that still has fuel gains
    // nothing from an object linking it.
    if (vehicle == nullptr || !vehicle->outOfFuel) return nullptr;
    for (tmapobject& candidate : TableObjects()) {
        if (candidate.placed && candidate.activity == actLink && candidate.actionTarget == vehicle) return &candidate;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Base power

bool BaseUnpowered(int32_t baseNumber) {
    const ResourcePool* pool = PoolOfBase(baseNumber);
    return pool == nullptr || pool->powerLevel == 0;
}

bool HasPowerSource(const tmapobject* object) {
    if (object == nullptr) return false;
    const tbuilding* building = As<tbuilding>(object);
    if (building == nullptr) return true;
    // Reads the pool's output, where BaseUnpowered reads its power level, so CanFight and
    // IsReadyForDuty judge a turret's power by different fields.
    const ResourcePool* pool = PoolOfBase(building->baseNumber);
    return pool != nullptr && pool->output > 0;
}

bool IsStaffed(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    if (building == nullptr) return false;
    // Compares class types, not classes, so every class the rules give that type counts as staff.
    const auto hasClassType = [building](int32_t type) {
        return ReadinessAnyOccupant(*building,
                                    [type](const tclovek& h) { return ClassTypeOfClass(h.humanClass) == type; });
    };
    switch (BuildingKindOf(building->buildingType)) {
        case BuildingKind::Workshop:
        case BuildingKind::Factory:
        case BuildingKind::ControlTower: return hasClassType(ClassType::Mechanic);
        case BuildingKind::Lab:
        case BuildingKind::LabHalf:
        case BuildingKind::LabFull: return hasClassType(ClassType::Scientist);
        case BuildingKind::Bunker: return building->turretWeapon != 0 && ReadinessOccupied(*building);
        case BuildingKind::Turret: return building->turretWeapon != 0;
        default: return true;
    }
}

}  // namespace world

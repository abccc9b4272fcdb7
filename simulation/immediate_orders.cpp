/*
 * Carries out the order at the head of an object's queue when it can be done where the object
 * stands. ExecuteImmediateOrder picks a helper by the order's letter and by whether the object is
 * a human or a building. A helper checks its preconditions, changes the object or starts an
 * activity on it, and then ends the order through Finish. A helper that returns without finishing
 * leaves the order at the head, so it runs again later; this is how orders wait for occupants,
 * free hexes or material. Values read from an order must be taken before Finish, and payment comes
 * before the change it pays for.
 */
#include "simulation/immediate_orders.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "core/text_table.h"
#include "platform/clock.h"
#include "simulation/delayed_events.h"
#include "simulation/sim_hooks.h"
#include "simulation/unit_operations.h"
#include "world/activity_codes.h"
#include "world/anim_length.h"
#include "world/bases.h"
#include "world/building_changes.h"
#include "world/cargo_drops.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_markers.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/power.h"
#include "world/remote_control.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"
#include "world/rules_vehicles.h"
#include "world/side_relations.h"
#include "world/side_summary.h"
#include "world/unit_activities.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

// The helpers of the letters. A named namespace: the sources of the library are compiled in batches, so their
// file-local names must not meet.
namespace immediate {

constexpr int32_t CannotPayText = 455;
constexpr int32_t ComputerLimitText = 411;  // 412: the last level of the limit is reached
constexpr int32_t RemoteLimitText = 413;    // 414: the same
constexpr int32_t MessageMs = 3000;
constexpr int32_t LimitMessageMs = 5000;
constexpr int32_t HintMs = 10000;
constexpr int32_t LongHintMs = 20000;
constexpr int32_t HintOnObject = 2;
constexpr uint32_t AlertMs = 1000;

constexpr int32_t ArtifactUsedEvent = 41;
constexpr int32_t ScriptOrderEvent = 23;
constexpr int32_t VehicleConstructionStartedEvent = 6;
constexpr int32_t ResearchStartedEvent = 57;

constexpr uint8_t BombKind = 22;
constexpr std::array<int32_t, 3> BombDamage{1500, 250, 187};
constexpr int32_t CamouflageTicks = 50;
constexpr int32_t DefaultWaitTicks = 35;
constexpr int32_t NoRoomWaitTicks = 6;
constexpr int32_t LieDownTicks = 10;
constexpr int32_t StandUpTicks = 15;
constexpr int32_t AwaitWeaponTicks = 35;
constexpr int32_t RetryProductionTicks = 35;
// Hex directions run from 0 to 5, so 6 is a direction that names no neighbour.
constexpr uint8_t NoMove = 6;
// A lying soldier takes two hexes, one for the head and one for the body.
constexpr uint8_t LyingSize = 2;
constexpr uint8_t CamouflageSound = 0;

// The side's upgrade values the lengths are scaled by.
constexpr int32_t BuildingTimeUpgrade = 6;
constexpr int32_t ProductionTimeUpgrade = 8;
constexpr int32_t AlduriumRocketTimeUpgrade = 24;
constexpr int32_t AlduriumRocket = 8;
constexpr int32_t HeavyAlduriumRocket = 48;
// The lab kind every lab researches with; a lab's parts add theirs.
constexpr int32_t BasicLabKind = 9;
// Both bounds are inclusive: an artefact in state 2 or 15 can still be used, one in state 1 or 16
// cannot.
constexpr int32_t LowestArtifactUseState = 2;
constexpr int32_t HighestArtifactUseState = 15;
// Lives below which a driver counts as unfit to stay in.
constexpr int32_t UnfitDriverLives = 250;

// Ends the order at the head of the queue. Treat references into that order as gone afterwards.
void Finish(tmapobject& object) {
    FinishHeadOrder(object, false);
}

// Sets the activity with its length and starting counter. The flag is one-way: true sets
// activityFlag, while false leaves it as it was and does not clear it. Other activity parameters
// are untouched, so callers set those themselves.
void StartActivity(tmapobject& object, ActivityCode activity, int32_t length, int32_t counter, bool flag) {
    object.activity = activity;
    object.activityValue1 = length;
    object.activityValue2 = counter;
    if (flag) object.activityFlag = true;
}

// Time products are worked out in 64 bits and saturate here, so a huge rules value gives the
// largest length and does not wrap to a negative one.
int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The side's upgrade value u as a divisor: a rules set without the entry gives 0, which counts as the neutral 100.
int32_t UpgradeDivisor(int32_t upgrade, int32_t side) {
    // Negative values are replaced by 100 as well, so a division by the result can neither fail
    // nor change sign.
    const int32_t value = UpgradeValue(upgrade, side);
    return value > 0 ? value : 100;
}

// A type outside the table has a build time of 0, which keeps the index below within bounds.
int32_t BuildingTime(int32_t buildingType) {
    if (buildingType < 1 || buildingType > MaxBuilding) return 0;
    return DefBuildings.building[static_cast<size_t>(buildingType)].buildTime;
}

int32_t AlertStamp() {
    return static_cast<int32_t>(platform::GetTickCount() + AlertMs);
}

// The hint on the object, for the player's side only.
void HintOn(const tmapobject& object, std::u16string_view text, int32_t lifeMs) {
    if (IsPlayerSideObject(&object)) CurrentWorldHooks().AddHint(text, lifeMs, HintOnObject, object.id, -1);
}

// The base cannot pay: message 455, and the building's alert.
void CannotPay(tmapobject& object) {
    // The order is left alone here, because the callers differ: most finish it, while
    // ProduceVehicle keeps it and tries again.
    PostSideMessageId(object.side, CannotPayText, MessageMs, true);
    object.alertUntilMs = AlertStamp();
}

// ---- '*'
void FireCharge(tclovek& human) {
    const int32_t marker = human.chargeMarker;
    if (marker >= 1 && marker <= MapMarkerList.count && marker <= MaxMapMarkers) {
        uint8_t& kind = MapMarkerList.entries[marker].kind;
        // Read as signed, a kind byte of 128 to 255 is negative, and such a marker is set to 0. A
        // kind from 1 to 127 stays as it is.
        if (static_cast<int8_t>(kind) < 0) kind = 0;
    }
    Finish(human);
    // The human forgets the marker even when the number was out of range or nothing was changed.
    human.chargeMarker = 0;
}

// ---- '-'
void PlayAnimation(tmapobject& object, int32_t animation) {
    if (animation >= 1 && animation <= AnimationCount) {
        StartActivity(object, actAnimate, AnimLength[animation], 0, true);
        // The phase holds the animation's number, which is how MountCanLower and GetOut recognise
        // a mount that is already lying.
        object.phase = static_cast<uint32_t>(animation);
    }
    Finish(object);
}

// ---- '2', '3'
void SendFirstOccupantOut(tbuilding& building) {
    // Occupant slots count from 1, so this is the first one.
    tclovek* first = building.occupants[1].get();
    if (first == nullptr) return;
    // Once is enough: the order waits here every tick until the occupant is out.
    if (first->orders != nullptr && first->orders->letter == 'u') return;
    PushOrder(*first, first->planFlag)->letter = 'u';
}

// Runs again on each pass while someone is inside, sending out one occupant at a time. Once the
// building is empty, the type, control limit and price are checked in that order, and a failure at
// any of them finishes the order with the old building still standing.
void ChangeToBunkerOrTurret(tbuilding& building, bool turret) {
    if (building.occupantCount > 0) {
        SendFirstOccupantOut(building);
        return;
    }
    const int32_t newType =
        FindBuildingTypeOfNation(turret ? BuildingKind::Turret : BuildingKind::Bunker, building.nation);
    if (newType == 0) {
        Finish(building);
        return;
    }
    // The refund is worked out while the building still has its old type; after ChangeBuildingType
    // it would be that of the new one. Both payment calls below receive it as stock.
    MaterialAmounts stock = BuildingRefund(&building, 0.5).amounts;
    // A bunker skips this test, since the limit on computer control concerns turrets alone here.
    if (turret && !UnderControlLimit(building.side, VehicleControl::Computer)) {
        ReportControlLimit(building, VehicleControl::Computer);
        Finish(building);
        return;
    }
    const int32_t base = BuildingBaseNumber(&building);
    if (!PayForBuilding(newType, base, stock, false)) {
        CannotPay(building);
        Finish(building);
        return;
    }
    PayForBuildingFromStock(newType, base, stock);
    ChangeBuildingType(building, newType);
    building.activityFlag = true;
    building.state = TrafficState::Standing;
    // A higher upgrade value shortens the work: a build time of 60 gives 60 * 20 * 100 / 100 =
    // 1200 at the neutral value and 960 at 125.
    building.activityValue1 =
        ClampToInt32(int64_t{BuildingTime(newType)} * 20 * 100 / UpgradeDivisor(BuildingTimeUpgrade, building.side));
    building.activityValue2 = 1;
    // The new building starts with one life out of one, whatever the old one had left.
    building.lives = 1;
    building.maxLives = 1;
    CurrentSimHooks().RequestPanelRefresh(Panel::Base);
    RecountBases(building.baseNumber);
    Finish(building);
}

// ---- '7', '8', 'd', 'D'
void LinkToOperator(tmapobject& object, const OrderNode& order) {
    // The order names the operator by object number in param1 and the vehicle as its target, so
    // the object that carries the order need be neither of them.
    tmapobject* operatorHuman = ObjectAt(order.param1);
    // The link is tried after the operator passes its test, and the markers are refreshed only if
    // it succeeds. The order ends in either case.
    if (IsRemoteOperatorWithFreeLink(operatorHuman) && LinkRemoteVehicle(order.target.get(), operatorHuman)) {
        RefreshMapMarkers();
    }
    Finish(object);
}

void Unlink(tmapobject& object, tmapobject* vehicle) {
    UnlinkRemoteVehicle(vehicle);
    Finish(object);
    RefreshMapMarkers();
}

void LinkItself(tmapobject& vehicle, tmapobject* operatorHuman) {
    if (IsRemoteOperatorWithFreeLink(operatorHuman) && LinkRemoteVehicle(&vehicle, operatorHuman)) {
        // Tested after linking, because the new link can be what makes the vehicle controllable.
        // With no main selection, a vehicle that is already selected takes that place.
        if (MainSelectedObject == nullptr && vehicle.selected && IsPlayerControllable(&vehicle)) {
            MainSelectedObject = &vehicle;
        }
        RefreshMapMarkers();
    }
    Finish(vehicle);
}

void DisconnectItself(tmapobject& vehicle) {
    // Unlinking comes first so that the selection check below judges the vehicle without its
    // operator.
    UnlinkRemoteVehicle(&vehicle);
    Finish(vehicle);
    DropMainSelectionIfUncontrollable(vehicle);
    RefreshMapMarkers();
}

// ---- '9', ';'
void UseArtifact(tmapobject& object, const OrderNode& order) {
    const int32_t artifact = order.param1;
    // The artefact and the side index the use table, so both are checked before it is read.
    if (artifact >= 1 && artifact <= ArtifactEntryCount && object.side < SideCount) {
        const int32_t state = ArtifactUse[object.side][artifact][0];
        if (state >= LowestArtifactUseState && state <= HighestArtifactUseState) {
            RaiseScriptEvent(ArtifactUsedEvent, {object.side, artifact, order.x, order.y});
        }
    }
    Finish(object);
}

// ---- 'F', 'H'
void SetSelectionFlags(const tmapobject& object, bool free) {
    // Nothing is written while there is no main selection, and the side is checked because it
    // indexes the summary. The two flags are set as opposites, so one call replaces the effect of
    // the other.
    if (MainSelectedObject == nullptr || object.side >= SideCount) return;
    SideSummary[object.side].selectionFree = free;
    SideSummary[object.side].selectionHeld = !free;
}

void FreeUnit(tmapobject& object) {
    object.unitMode = true;
    // A unit that is not operational still becomes free but keeps its present traffic state.
    if (IsOperational(&object)) object.state = TrafficState::IdleGivingWay;
    Finish(object);
    RequestInfoRefresh(&object, false);
    SetSelectionFlags(object, true);
}

void HoldUnit(tmapobject& object) {
    object.unitMode = false;
    object.state = TrafficState::Standing;
    // The hex where the unit stands becomes its post, the place its later distance from the post
    // is measured from.
    object.postX = object.x;
    object.postY = object.y;
    Finish(object);
    RequestInfoRefresh(&object, false);
    SetSelectionFlags(object, false);
}

// ---- 'I', 'K'
void Camouflage(tmapobject& object, int32_t forced) {
    if (IsCamouflaged(&object)) {
        CurrentSimHooks().PlaySpecialSound(object, CamouflageSound);
        StartActivity(object, actCamouflage, CamouflageTicks, 0, false);
        object.activityParam1 = forced;
    }
    Finish(object);
}

void SelfDestruct(tmapobject& object) {
    // The blast is scheduled for the next tick and not applied now, so the object is still there
    // when its order is finished below.
    ScheduleObjectEvent(CurrentTick + 1, BombKind, &object, BombDamage, object.x, object.y, 0);
    Finish(object);
}

// ---- 'R'
void TurnOnTheSpot(tmapobject& object, const OrderNode& order) {
    // A target object takes precedence over the order's coordinates. Its position is read at each
    // run, so an order that stays in the queue follows a moving target.
    const tmapobject* target = order.target.get();
    const int32_t tx = target != nullptr ? target->x : order.x;
    const int32_t ty = target != nullptr ? target->y : order.y;
    // The unit comes off the map under its old facing and goes back under the final one, so the
    // hexes it occupies match its direction. If it cannot stand turned, the old direction is
    // restored before it is put back.
    RemoveMovingObject(object, false);
    const uint8_t old = object.dir;
    object.dir = static_cast<uint8_t>(HexDirection(object.x, object.y, tx, ty));
    if (!CanStandAt(object)) object.dir = old;
    PlaceMovingObject(object, false);
    // As the last order it stays, and the unit keeps facing its target at every idle tick.
    if (order.next != nullptr) Finish(object);
}

// ---- 'S'
void Wait(tmapobject& object, int32_t ticks) {
    StartActivity(object, actWait, ticks < 1 ? DefaultWaitTicks : ticks, 0, false);
    Finish(object);
}

// ---- 'U'
bool MountCanLower(const tvehicle& mount) {
    // False for a mount that already lies, so the lowering is not started a second time.
    return IsOperational(&mount) && !(mount.activity == actAnimate && mount.phase == MountLying);
}

// Works for a driven vehicle and for a human inside one. A mount is first lowered and left on a
// later pass, so those branches return without finishing. Once the vehicle has no driver, or the
// human is in no vehicle, the order reaches Finish at the end.
void GetOut(tmapobject& object) {
    // The order stays queued until the teleport is over.
    if (object.activity == TeleportingActivity) return;
    if (auto* vehicle = As<tvehicle>(&object); vehicle != nullptr && IsDrivenVehicle(vehicle)) {
        if (IsMastodon(vehicle) && MountCanLower(*vehicle)) {
            LowerMount(*vehicle);
        } else {
            ExitVehicleAtBestHex(*vehicle);
        }
        return;
    }
    auto* human = As<tclovek>(&object);
    tvehicle* vehicle = human != nullptr ? As<tvehicle>(human->container.get()) : nullptr;
    if (vehicle != nullptr && IsMastodon(vehicle) &&
        !(vehicle->activity == actAnimate && vehicle->phase == MountLying) && IsOperational(vehicle)) {
        LowerMount(*vehicle);
        return;
    }
    // The driver leaves a vehicle that has no orders. If it has some, a driver with 249 lives who
    // is not stimulated still leaves, while one with 250 stays and the order is dropped.
    if (vehicle != nullptr &&
        (vehicle->orders == nullptr || (human->lives < UnfitDriverLives && !IsStimulated(human)))) {
        ExitVehicleAtBestHex(*vehicle);
        return;
    }
    Finish(object);
}

// ---- 'W'
void OrderWeapon(tbuilding& building, const OrderNode& order) {
    // param2 packs the weapon times 256 plus the control, the form Produce unpacks: 1283 is weapon
    // 5 with control 3.
    const int32_t weapon = order.param2 / 256;
    if (weapon < 0 || weapon > MaxWeapon) {
        Finish(building);
        return;
    }
    tbuilding* factory = As<tbuilding>(order.target.get());
    // A factory named by the order is used first; the search runs when the target is missing or is
    // not a building.
    if (factory == nullptr) factory = FindFactoryForPart(&building, weapon);
    if (factory != nullptr) {
        OrderNode* produce = AddOrder(*factory, building.planFlag);
        produce->letter = 'j';
        produce->param1 = order.param1;
        produce->param2 = order.param2;
        // The target travels with the production order, and ProduceWeapon copies it into the
        // factory's actionTarget, so the finished weapon is tied to this building.
        produce->target = &building;
        building.actionTarget = factory;
        StartActivity(building, actAwaitWeapon, AwaitWeaponTicks, 1, true);
    } else {
        PostSideMessageId(building.side, CannotPayText, MessageMs, true);
    }
    Finish(building);
}

// ---- ']'
void LinkToBase(tbuilding& building, tbuilding* target) {
    const int32_t base = building.baseNumber;
    const BaseRecord* record = BaseAt(base);
    // The ordering building must be the depot of its own base, and the target must lie within that
    // base's reach and belong to another base. Otherwise the order ends with nothing changed.
    if (target != nullptr && base > 0 && record != nullptr && record->depot == &building && InBaseReach(target, base) &&
        target->baseNumber != base) {
        const int32_t old = target->baseNumber;
        target->baseNumber = static_cast<int16_t>(base);
        // A factory's extensions carry a base number of their own and must move with it, or they
        // would stay counted in the old base.
        if (ObjectBuildingKind(target) == BuildingKind::Factory) {
            for (int32_t slot = 1; slot <= ExtensionSlotCount; ++slot) {
                if (tbuilding* extension = target->extensionSlots[slot].get()) {
                    extension->baseNumber = static_cast<int16_t>(base);
                }
            }
        }
        // Both bases are recounted, the one that lost the building and the one that gained it.
        RecountBases(old);
        RecountBases(base);
    }
    Finish(building);
}

// ---- 'b'
void Upgrade(tbuilding& building, int32_t labPartKind) {
    const int32_t type = building.buildingType;
    // A type outside the table gets -1, the same as a type without an upgrade, and ends the order
    // below.
    const int32_t upgradedTo =
        type >= 1 && type <= MaxBuilding ? DefBuildings.building[static_cast<size_t>(type)].upgradedTo : -1;
    if (upgradedTo < 0) {
        Finish(building);
        return;
    }
    const int32_t kind = ObjectBuildingKind(&building);
    const bool lab = kind >= BuildingKind::Lab && kind <= BuildingKind::LabFull;
    // For a lab, the price is that of the part kind named by the order; for other buildings it is
    // that of the upgraded type.
    const int32_t newType = FindBuildingTypeOfNation(lab ? labPartKind : upgradedTo, building.nation);
    // A type that the nation lacks is never paid for: the upgrade could not take place.
    if (newType == 0 || FindBuildingTypeOfNation(upgradedTo, building.nation) == 0) {
        Finish(building);
        return;
    }
    // An upgrade gets no refund for the old building, so an empty stock is passed.
    MaterialAmounts none;
    if (!PayForBuildingFromStock(newType, building.baseNumber, none)) {
        HintOn(building, core::GetText(CannotPayText), HintMs);
        CannotPay(building);
        Finish(building);
        return;
    }
    UpgradeBuilding(building, labPartKind);
    building.changed = true;
    building.activityParam3 = 0;
    building.activityFlag = true;
    building.state = TrafficState::Standing;
    // The type is read again after UpgradeBuilding, so the length belongs to the type the building
    // has now. No side upgrade scales it: a build time of 60 gives 1200.
    building.activityValue1 = ClampToInt32(int64_t{BuildingTime(building.buildingType)} * 20);
    building.activityValue2 = 0;
    ObjectsChanged = true;
    Finish(building);
}

// ---- 'c', 'w'
void LieDown(tclovek& human) {
    if (!IsOperationalSoldier(&human) || human.crawl) {
        Finish(human);
        return;
    }
    int32_t d = 0;
    if (!FindFreeDirection(human, d)) {
        // With no free neighbouring hex the soldier waits 6 ticks and keeps the order, so the
        // search is repeated.
        StartActivity(human, actWait, NoRoomWaitTicks, 0, false);
        return;
    }
    // The soldier is taken off the map while position, facing and size change, and put back after
    // all three are set. Otherwise the hexes it held standing would not be the ones released.
    RemoveObjectFromMap(human, true);
    StartActivity(human, actLieDown, LieDownTicks, 0, true);
    // The turn from the present facing to the free hex, from 0 to 5. Facing 5 with hex 0 free
    // gives 1, which is forwards; facing 1 with hex 4 free gives 3, which is backwards, and the
    // new facing is (4 + 3) % 6 = 1.
    const int32_t turn = (d - human.dir + 6) % 6;
    if (turn == 0 || turn == 1 || turn == 5) {
        // Down forwards: the head goes to the free hex, the body lies where the soldier stood.
        human.dir = static_cast<uint8_t>(d);
        human.moveDir = static_cast<uint8_t>(d);
        const HexPos next = StepHex({human.x, human.y}, d);
        human.x = next.x;
        human.y = next.y;
        // The post moves along with the soldier, so lying down does not count as leaving it.
        if (human.planFlag) {
            human.postX = human.x;
            human.postY = human.y;
        }
    } else {
        // Down backwards: the soldier faces away from the free hex and its body lies there.
        human.dir = static_cast<uint8_t>((d + 3) % 6);
        human.moveDir = NoMove;
    }
    human.unitSize = LyingSize;
    human.crawl = true;
    // Stats are recomputed once crawl is set, so that they are those of a crawling soldier.
    RecomputeHumanStats(human);
    PlaceObjectOnMap(human, true);
    Finish(human);
    RequestInfoRefresh(&human, false);
}

void StandUp(tclovek& human) {
    if (IsOperationalSoldier(&human) && human.crawl) {
        StartActivity(human, actStandUp, StandUpTicks, 0, true);
        // Rising moves opposite to the facing: with direction 1, moveDir is 4. Size and crawl are
        // not changed in this call.
        human.moveDir = static_cast<uint8_t>((human.dir + 3) % 6);
    }
    Finish(human);
}

// ---- 'i'
bool ResearchedOrNone(int32_t side, int32_t tech) {
    // Technology 0 in a requirement means that nothing is required.
    return tech == 0 || SideHasTechnology(side, tech);
}

void Research(tbuilding& lab, int32_t tech) {
    // The order is kept while the lab is being built, so the research can start once the work is
    // done.
    if (lab.activity == actUnderConstruction) return;
    if (tech >= 1 && tech <= MaxTechnology && lab.side < SideCount) {
        const tdeftech& rules = DefTechnologies[static_cast<size_t>(tech)];
        const int32_t needs = rules.laboratory;
        // One match is enough: the basic kind, which suits any lab, or the kind of either part.
        const bool labFits =
            needs == BasicLabKind || needs == BuildingKindOf(lab.labPartA) || needs == BuildingKindOf(lab.labPartB);
        if (labFits && ResearchedOrNone(lab.side, rules.required[0]) && ResearchedOrNone(lab.side, rules.required[1])) {
            lab.changed = true;
            TechState& state = SideTechState[tech][lab.side];
            // Progress is at least 1 once research has begun, which sets it apart from a
            // technology not yet started.
            if (state.progress == 0) state.progress = 1;
            // The counter resumes from the stored progress. With a research time of 40 the length
            // is 2000, and a technology left at 700 goes on from there.
            StartActivity(lab, actResearch, ClampToInt32(int64_t{rules.researchTime} * 50), state.progress, true);
            lab.researchTech = static_cast<uint8_t>(tech);
            RecountBases(lab.baseNumber);
            RaiseScriptEvent(ResearchStartedEvent, {tech, lab.id});
        }
    }
    Finish(lab);
}

// ---- 'j'
struct Product {
    // The four parts of a product as table indices; a chassis of 0 means a weapon alone.
    int32_t chassis = 0;
    int32_t engine = 0;
    int32_t control = 0;
    int32_t weapon = 0;
};

// Every part inside its table of the rules (0 is no part).
bool PartsInTables(const Product& p) {
    // The lower bounds matter because the parts come from division of signed values: a param1 of
    // -1 gives chassis -1 and engine 0.
    return p.chassis >= 0 && p.chassis <= MaxChassis && p.engine >= 0 && p.engine <= MaxEngine && p.control >= 0 &&
           p.control <= MaxControl && p.weapon >= 0 && p.weapon <= MaxWeapon;
}

// The work of the product at the building, `time` being the production time of its parts.
int32_t ProductionLength(const tbuilding& building, int64_t time) {
    // A workshop takes half as long again as a factory. A time of 100 at upgrade value 125 gives
    // 1601 in a factory and 2401 in a workshop; the added 1 keeps the length above 0 for a time of
    // 0.
    const int64_t perUnit = ObjectBuildingKind(&building) == BuildingKind::Workshop ? 30 : 20;
    return ClampToInt32(time * perUnit * 100 / UpgradeDivisor(ProductionTimeUpgrade, building.side) + 1);
}

void ProduceWeapon(tbuilding& building, const OrderNode& order, const Product& p) {
    // A weapon that cannot be paid for drops the order at once, unlike a vehicle, which waits for
    // material.
    if (!PayForWeapon(p.weapon, building.baseNumber)) {
        HintOn(building, core::GetText(CannotPayText), HintMs);
        CannotPay(building);
        Finish(building);
        return;
    }
    StartActivity(building, actProduce, ProductionLength(building, DefVehicles.weapon[p.weapon].buildTime), 1, false);
    // Copied before the order is finished, as it comes from the order itself.
    building.actionTarget = order.target;
    RaiseScriptEvent(VehicleConstructionStartedEvent, {building.id, 0, 0, 0, p.weapon});
    FinishHeadOrder(building, true);
    RecountBases(building.baseNumber);
}

void ProduceVehicle(tbuilding& building, OrderNode& order, const Product& p) {
    if (!PayForVehicle(p.chassis, p.engine, p.control, p.weapon, building.baseNumber)) {
        // The order's x serves as a mark that the shortage has been reported: 0 on the first
        // failure, 1 afterwards. Retries therefore do not repeat the hint and message.
        if (order.x == 0) {
            const bool repeats = order.repeat || order.next != nullptr;
            HintOn(building, core::GetText(CannotPayText), repeats ? LongHintMs : HintMs);
            CannotPay(building);
        }
        order.x = 1;
        // The order stays at the head, so payment is tried again after this wait of 35 ticks.
        StartActivity(building, actWaitMaterial, RetryProductionTicks, 1, true);
        return;
    }
    int64_t weaponTime = DefVehicles.weapon[p.weapon].buildTime;
    if (p.weapon == AlduriumRocket || p.weapon == HeavyAlduriumRocket) {
        // Here the upgrade value multiplies and does not divide, so a lower one is faster: a
        // weapon time of 200 at 80 becomes 160. The other parts are not scaled by it.
        weaponTime = weaponTime * UpgradeValue(AlduriumRocketTimeUpgrade, building.side) / 100;
    }
    const int64_t time = weaponTime + DefVehicles.chassis[p.chassis].buildTime +
                         DefVehicles.engine[p.engine].buildTime + DefVehicles.control[p.control].buildTime;
    StartActivity(building, actProduce, ProductionLength(building, time), 1, false);
    building.actionTarget = nullptr;
    // Cleared before finishing, so that if the order repeats, a new shortage is reported again.
    order.x = 0;
    Finish(building);
    RecountBases(building.baseNumber);
    RaiseScriptEvent(VehicleConstructionStartedEvent, {building.id, p.chassis, p.engine, p.control, p.weapon});
    if (building.side < SideCount) {
        // Counted when production starts, so vehicles still being built are already in the side's
        // totals.
        if (p.control == VehicleControl::Remote) ++SideSummary[building.side].remoteUnits;
        if (p.control == VehicleControl::Computer) ++SideSummary[building.side].computerUnits;
    }
}

void Produce(tbuilding& building, OrderNode& order) {
    // Each parameter packs two parts, the second times 256: a param1 of 515 is chassis 3 with
    // engine 2.
    const Product p{order.param1 % 256, order.param1 / 256, order.param2 % 256, order.param2 / 256};
    if (!PartsInTables(p)) {
        Finish(building);
        return;
    }
    building.research[1] = p.chassis;
    building.research[2] = p.engine;
    building.research[3] = p.control;
    building.research[4] = p.weapon;
    const int32_t kind = ObjectBuildingKind(&building);
    if (kind != BuildingKind::Workshop && kind != BuildingKind::Factory) {
        Finish(building);
        return;
    }
    // Tested on every pass, so a vehicle waiting for material is dropped if the side has reached
    // its limit in the meantime.
    if (!UnderControlLimit(building.side, p.control)) {
        ReportControlLimit(building, p.control);
        Finish(building);
        return;
    }
    if (p.chassis == 0) {
        ProduceWeapon(building, order, p);
    } else {
        ProduceVehicle(building, order, p);
    }
}

// ---- 'u', 'y'
void SendEveryoneOut(tbuilding& building) {
    // Occupants who already have a leave order at the head are passed over, so none gets it twice.
    // Unlike the change to a bunker or turret, the order does not wait for them to be out.
    for (int32_t i = 1; i <= building.occupantCount && i <= MaxOccupants; ++i) {
        tclovek* occupant = building.occupants[i].get();
        if (occupant == nullptr || (occupant->orders != nullptr && occupant->orders->letter == 'u')) continue;
        PushOrder(*occupant, occupant->planFlag)->letter = 'u';
    }
    Finish(building);
}

void DropMaterialSource(tbuilding& building) {
    // The source and the material kind belong together and are cleared as a pair; without a source
    // the material kind stays as it is.
    if (building.transport != nullptr) {
        building.transport = nullptr;
        building.buildingMaterial = 0;
    }
    Finish(building);
}

}  // namespace immediate

void ReportControlLimit(tmapobject& object, int32_t control) {
    using namespace immediate;
    // A negative limit marks the last level, and its size is the number shown: for computer
    // control, -3 gives text 412 with 3, and 3 gives text 411 with 3.
    const int32_t limit = ControlLimit(object.side, control);
    const int32_t first = control == VehicleControl::Remote ? RemoteLimitText : ComputerLimitText;
    const std::u16string text = core::FormatText(limit < 0 ? first + 1 : first, {limit < 0 ? -limit : limit});
    HintOn(object, text, HintMs);
    PostSideMessage(object.side, text, LimitMessageMs, true);
}

void DropMainSelectionIfUncontrollable(tmapobject& object) {
    if (MainSelectedObject == nullptr || IsPlayerControllable(&object)) return;
    // Cleared first, so the new leader is picked with no main selection in place.
    MainSelectedObject = nullptr;
    CurrentWorldHooks().PickLeaderOfSelection();
}

// Helpers called with return finish the order themselves or leave it waiting. Cases that end in
// break go on to the Finish at the bottom.
void ExecuteImmediateOrder(tmapobject& object) {
    using namespace immediate;
    if (object.orders == nullptr) return;
    OrderNode& order = *object.orders;
    auto* human = As<tclovek>(&object);
    auto* building = As<tbuilding>(&object);
    // Each letter reaches here only for the objects its applicability test lets through; any other object finishes
    // the order.
    switch (order.letter) {
        case '*':
            if (human != nullptr) return FireCharge(*human);
            break;
        case '-': return PlayAnimation(object, order.param1);
        case '2':
        case '3':
            if (building != nullptr) return ChangeToBunkerOrTurret(*building, order.letter == '3');
            break;
        case '7': return LinkToOperator(object, order);
        case '8': return Unlink(object, order.target.get());
        case '9': return UseArtifact(object, order);
        case ';': {
            // The value is copied because the order is finished before the event is raised, so a
            // script reacting to it finds the queue without this order.
            const int32_t value = order.param1;
            Finish(object);
            RaiseScriptEvent(ScriptOrderEvent, {value});
            return;
        }
        case 'D': return DisconnectItself(object);
        case 'F': return FreeUnit(object);
        case 'H': return HoldUnit(object);
        case 'I': return Camouflage(object, order.param1);
        case 'K': return SelfDestruct(object);
        case 'R': return TurnOnTheSpot(object, order);
        case 'S': return Wait(object, order.param1);
        case 'U': return GetOut(object);
        case 'W':
            if (building != nullptr) return OrderWeapon(*building, order);
            break;
        case 'Z':
        case 'z':
            if (human != nullptr) SelectHumanAttack(*human, order.letter == 'Z' ? 2 : 1);
            break;
        case ']':
            if (building != nullptr) return LinkToBase(*building, As<tbuilding>(order.target.get()));
            break;
        case 'b':
            if (building != nullptr) return Upgrade(*building, order.param1);
            break;
        case 'c':
            if (human != nullptr) return LieDown(*human);
            break;
        case 'd': return LinkItself(object, order.target.get());
        case 'i':
            if (building != nullptr) return Research(*building, order.param1);
            break;
        case 'j':
            if (building != nullptr) return Produce(*building, order);
            break;
        case 'm': DropCargo(&object); break;
        case 'u':
            if (building != nullptr) return SendEveryoneOut(*building);
            break;
        case 'w':
            if (human != nullptr) return StandUp(*human);
            break;
        case 'y':
            if (building != nullptr) return DropMaterialSource(*building);
            break;
        default: break;
    }
    // Reached by letters whose work needs no further handling, by objects of the wrong kind and by
    // unknown letters, so none of them can block the queue.
    Finish(object);
}

}  // namespace sim

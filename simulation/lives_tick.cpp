/*
 * Walks the object table once per tick and moves each placed human, vehicle and building through
 * falling, losing lives, dying and recovering. The field `dying` carries this state: 0 is up, a
 * positive value counts ticks since the fall, and a negative one marks the dead. LivesTick hands
 * each object to the routine for its kind, which picks a branch from `dying`, `lives` and
 * `activity`. Damage and script events can remove the object in the middle of a step, so the code
 * checks a reference before going on. Values that affect the map are recomputed while the object
 * is off it. CorpseTick is a separate pass over the corpse list.
 */
#include "simulation/lives_tick.h"

#include <algorithm>

#include "core/random_streams.h"
#include "core/text_table.h"
#include "platform/clock.h"
#include "simulation/damage.h"
#include "simulation/shots.h"
#include "simulation/sim_hooks.h"
#include "simulation/unit_operations.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/cargo_drops.h"
#include "world/corpses.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/laser_links.h"
#include "world/make_way_requests.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/placement_seams.h"
#include "world/power.h"
#include "world/reference_retarget.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/step_costs.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

namespace {

constexpr int32_t UnitGoesToRedEvent = 1;
constexpr int32_t UnitGoesToSleepEvent = 4;
constexpr int32_t SpontaneousTeleportedEvent = 45;
constexpr int32_t UnitGoesFromRedEvent = 59;

constexpr int32_t TauFieldTechnology = 30;
constexpr int32_t TauFieldUpgrade = 36;
constexpr int32_t LimitedTeleportTechnology = 37;
constexpr int32_t TeleportReachUpgrade = 40;

constexpr int32_t BaggieClass = 13;
constexpr int32_t KamikazeClass = 17;
constexpr int32_t BaggieFallSound = 7;
constexpr int32_t TeleportSound = 2;

constexpr int32_t StoreLostText = 387;
constexpr int32_t StoreLostHintMs = 30000;
constexpr int32_t HintAtObject = 2;

constexpr int32_t RegenerationInterval = 20;
constexpr int32_t DeadAfterTicks = 36;
constexpr int32_t CorpseLifetime = 10999;

// The first attribute; the loader takes any value, and one below 1 would make every interval zero.
int32_t Stamina(const tclovek& human) {
    return std::max<int32_t>(human.attributes[1], 1);
}

// Whether the Tau field spares the human the 2 lives due at this counter: for a side that has the field, only every
// (100 div upgrade 36)-th interval bleeds. The upgrade is held to 1..100, so a value above 100 bleeds as 100 does
// (every interval) and one below 1 as 1 (the slowest).
bool TauFieldSpares(const tclovek& human, int32_t counter, int32_t interval) {
    // Side 0 is never spared, nor are nations other than 0 and 3, even where the side has the
    // technology.
    if (human.side == 0 || !SideHasTechnology(human.side, TauFieldTechnology)) return false;
    if (human.nation != 0 && human.nation != 3) return false;
    const int32_t upgrade = std::clamp(UpgradeValue(TauFieldUpgrade, human.side), 1, 100);
    // With upgrade 25 the divisor is 100 / 25 = 4, so at an interval of 20 the human bleeds at
    // counter 80 (80 / 20 = 4) but is spared at 20, 40 and 60. From 51 upwards the division gives
    // 1 and nothing is spared.
    return (counter / interval) % (100 / upgrade) != 0;
}

void LoseTwoLives(tclovek& human, int32_t counter, int32_t interval) {
    if (TauFieldSpares(human, counter, interval)) return;
    human.lives = std::max(human.lives - 2, 0);
}

bool IsAsleep(const tclovek& human) {
    return human.sleepTicks > 0;
}

bool IsStore(const tmapobject& building) {
    const int32_t kind = ObjectBuildingKind(&building);
    return kind == BuildingKind::Depot || kind == BuildingKind::Warehouse || kind == BuildingKind::Fort;
}

// Takes the object off the map, recomputes its values and puts it back. A human inside a vehicle or building holds
// no hex of its own: only its values (and its container's) are recomputed.
void Replace(tmapobject& object) {
    // The removal comes before the recomputing and the return after it, so the object's values do
    // not change while it occupies the map.
    const auto* human = As<tclovek>(&object);
    const bool onMap = object.placed && (human == nullptr || human->container.get() == nullptr);
    if (onMap) RemoveObjectFromMap(object, true);
    RecomputeStatsWithContainer(object);
    if (onMap) PlaceObjectOnMap(object, true);
}

// A lying human stands up again: dying 0, idle, values recomputed.
void StandUp(tclovek& human) {
    // Unlike Replace, this does not look at `placed`: LivesTick passes on placed objects only.
    const bool onMap = human.container.get() == nullptr;
    if (onMap) RemoveObjectFromMap(human, true);
    human.dying = 0;
    human.activity = actIdle;
    RecomputeStatsWithContainer(human);
    if (onMap) PlaceObjectOnMap(human, true);
}

// Raises the event for the object; false when its handler removed the object.
bool Raise(tmapobject& object, int32_t event) {
    // The reference is taken before the event, because afterwards `object` itself may no longer
    // exist. A caller that gets false must not touch the object again.
    const ObjectRef ref(&object);
    RaiseScriptEvent(event, {object.id});
    return ref.get() != nullptr;
}

void OrderToLeave(tclovek& human) {
    const bool inVehicle = As<tvehicle>(human.container.get()) != nullptr;
    // A vehicle is left with 'U' and a building with 'u'.
    SetOrder(human, false)->letter = inVehicle ? 'U' : 'u';
}

// ---- Humans

// Step 3: an idle human that is up and at 250 lives or less, or asleep.
void HumanUp(tclovek& human) {
    // A human busy with some activity does not fall yet; the test is repeated each tick until it
    // is idle. A stimulated one stays up and pays with lives instead.
    if (human.activity != actIdle || !(human.lives <= UnfitLives || IsAsleep(human))) return;
    const bool stimulated = IsStimulated(&human);
    tmapobject* container = human.container.get();
    // Inside a container the human does not fall but is told to get out first. If the container
    // has no lives left, the human is cut to 1 life, whatever it had.
    if (container != nullptr && !stimulated) {
        OrderToLeave(human);
        if (container->lives <= 0) human.lives = 1;
        return;
    }
    if (!stimulated) {
        // A human that is both unfit and asleep raises the red event, not the sleep event. It is
        // raised before `dying` is set, so the handler still finds the human up.
        if (!Raise(human, human.lives <= UnfitLives ? UnitGoesToRedEvent : UnitGoesToSleepEvent)) return;
        if (human.humanClass == BaggieClass) CurrentSimHooks().PlaySpecialSound(human, BaggieFallSound);
        human.dying = 1;
        ClearOrders(&human);
        RetargetReferences(&human, nullptr, "l");
        CancelMakeWayRequests(human);
        DropCargo(&human);
        // The container was null on the way here, so this test matters only if the event or the
        // calls since have changed that.
        if (human.container.get() == nullptr) FallToNeighbour(human);
        if (MainSelectedObject == &human) CurrentWorldHooks().PickLeaderOfSelection();
        // Comes last, aimed at the human's own hex, when the fall itself is complete.
        if (human.humanClass == KamikazeClass) FireShot(human, nullptr, human.x, human.y, true, 0);
        return;
    }
    // The game tick serves as counter because `dying` stands still for a human that is up. With
    // stamina 10 the loss is 2 lives every 20 ticks, unless the Tau field spares it.
    const int32_t interval = 2 * Stamina(human);
    if (!WorldFrozen && CurrentTick % interval == 0) LoseTwoLives(human, CurrentTick, interval);
}

// Step 4: a lying human at 250 lives or less bleeds.
void HumanBleeds(tclovek& human) {
    ++human.dying;
    // A vehicle that is not itself burning is stopped on each tick its occupant lies here: its
    // orders, the references to it and its make-way requests are dropped.
    if (auto* vehicle = As<tvehicle>(human.container.get()); vehicle != nullptr && vehicle->dying <= 0) {
        ClearOrders(vehicle);
        RetargetReferences(vehicle, nullptr);
        CancelMakeWayRequests(*vehicle);
    }
    const int32_t interval = 2 * Stamina(human);
    if (!WorldFrozen && human.dying % interval == 0) {
        // The last 1 or 2 lives go without asking the Tau field. `dying` counts from the fall, and
        // death is tested on interval ticks only: with 2 lives and stamina 10, lives reach 0 at
        // `dying` 20 and `dying` turns -1 at 40. While the world is frozen `dying` still counts,
        // but nothing is lost.
        if (human.lives < 3) {
            human.lives = 0;
            if (human.dying > DeadAfterTicks) human.dying = -1;
        } else {
            LoseTwoLives(human, human.dying, interval);
        }
    }
    if (IsStimulated(&human)) {
        // `dying` may have turned -1 just above, so the event is raised only for a human that was
        // still lying.
        const bool wasDown = human.dying > 0;
        const bool onMap = human.container.get() == nullptr;
        if (onMap) RemoveObjectFromMap(human, true);
        if (wasDown && !Raise(human, UnitGoesFromRedEvent)) return;
        human.dying = 0;
        human.activity = actIdle;
        RecomputeStatsWithContainer(human);
        if (onMap) PlaceObjectOnMap(human, true);
    }
}

void HumanLives(tclovek& human) {
    // DamageObject may remove the human, so the reference decides whether the rest may run.
    const ObjectRef ref(&human);
    if (Armageddon && human.lives > UnfitLives) {
        DamageObject(human, core::RandomStream6(10), 0, false);
        if (ref.get() == nullptr) return;
    }
    // Healing by itself works between the wounded mark and 1000, one life every 20 ticks; at or
    // below the mark a human gains nothing here.
    if (human.lives > WoundedLives && human.lives < 1000 && CurrentTick % RegenerationInterval == 0) ++human.lives;
    if (human.dying <= 0) {
        HumanUp(human);
    } else if (human.lives <= UnfitLives) {
        HumanBleeds(human);
    } else {
        ++human.dying;
        // Healthy enough but still asleep: it keeps lying and counting, without bleeding.
        if (IsAsleep(human)) return;
        StandUp(human);
        ClearOrders(&human);
        // Nothing touches the human after this, so whether the handler removed it need not be
        // checked.
        RaiseScriptEvent(UnitGoesFromRedEvent, {human.id});
    }
}

// ---- Vehicles

// The nearest depot, warehouse or fort of the side (the first found of equal distance); nil when it has none.
const tbuilding* NearestStore(const tvehicle& vehicle) {
    const tbuilding* nearest = nullptr;
    int32_t best = 0;
    for (tmapobject& o : TableObjects()) {
        const auto* b = As<tbuilding>(&o);
        // Lives are not looked at, so a store in ruins counts as well.
        if (b == nullptr || !b->placed || b->side != vehicle.side || !IsStore(*b)) continue;
        const int32_t d = ObjectDistance(vehicle, *b);
        if (nearest == nullptr || d < best) {
            nearest = b;
            best = d;
        }
    }
    return nearest;
}

// A burning vehicle of a side that knows the limited teleport may jump towards its nearest store.
void SpontaneousTeleport(tvehicle& vehicle) {
    if (vehicle.side == 0 || !SideHasTechnology(vehicle.side, LimitedTeleportTechnology)) return;
    if (vehicle.nation != 3 || IsMastodon(&vehicle) || IsBehemoth(&vehicle) || vehicle.lives <= 0) return;
    const tbuilding* store = NearestStore(vehicle);
    const int32_t reach = UpgradeValue(TeleportReachUpgrade, vehicle.side);
    // A vehicle nearer than half the reach stays put. With reach 10, a store 4 hexes away gives no
    // jump and one 5 away does; the displacement asked for is then the whole reach.
    if (store == nullptr || reach / 2 > ObjectDistance(vehicle, *store)) return;
    DisplaceObject(&vehicle, reach, HexDirection(vehicle.x, vehicle.y, store->x, store->y));
    if (!Raise(vehicle, SpontaneousTeleportedEvent)) return;
    CurrentSimHooks().PlaySpecialSound(vehicle, TeleportSound);
}

// Unlike a falling human, the vehicle is marked as burning before the event, so the handler
// already sees `dying` at 1. The old orders are cleared first, as the 'U' given to the driver's
// vehicle below would otherwise be lost.
void StartBurning(tvehicle& vehicle) {
    vehicle.dying = 1;
    if (!Raise(vehicle, UnitGoesToRedEvent)) return;
    ClearOrders(&vehicle);
    RetargetReferences(&vehicle, nullptr, "k");
    CancelMakeWayRequests(vehicle);
    // Recomputes the values with `dying` already set.
    Replace(vehicle);
    if (HasDoubleLaser(&vehicle)) LinkStatus(vehicle, nullptr, true);
    if (HasTimeLapser(&vehicle)) StopDrainingPower(vehicle);
    if (vehicle.driver.get() != nullptr) SetOrder(vehicle, false)->letter = 'U';
    if (IsMastodon(&vehicle) && vehicle.driver.get() == nullptr) MastodontFallBack(vehicle);
    SpontaneousTeleport(vehicle);
}

void VehicleLives(tvehicle& vehicle) {
    if (Armageddon && vehicle.lives > UnfitLives) {
        const ObjectRef ref(&vehicle);
        DamageObject(vehicle, core::RandomStream6(5), 0, false);
        if (ref.get() == nullptr) return;
    }
    // A wreck counts down, a burning vehicle loses lives, and an idle one at 250 or less catches
    // fire. A burning vehicle brought above 250 fits no branch, so its `dying` stays as it is
    // here.
    if (vehicle.dying < 0) {
        --vehicle.dying;
    } else if (vehicle.dying > 0 && vehicle.lives <= UnfitLives) {
        ++vehicle.dying;
        // A chassis value of 10 gives 10 / 2 + 1 = 6 ticks between losses; the + 1 keeps the
        // divisor above zero for a value of 1. Fewer than 4 lives drop straight to 0.
        const int32_t interval = ChassisDefend(vehicle) / 2 + 1;
        if (!WorldFrozen && vehicle.lives > 0 && vehicle.dying % interval == 0)
            vehicle.lives = vehicle.lives < 4 ? 0 : vehicle.lives - 3;
        // Not tied to the interval, so a vehicle brought to 0 lives by other damage becomes a
        // wreck on its next burning tick.
        if (vehicle.lives == 0) vehicle.dying = -1;
        if (vehicle.driver.get() != nullptr) SetOrder(vehicle, false)->letter = 'U';
    } else if (vehicle.lives <= UnfitLives && vehicle.activity == actIdle) {
        StartBurning(vehicle);
    }
}

// ---- Buildings

// After a building's activity changed between working and ruined.
void ActivityChanged(tbuilding& building) {
    // The extension test is a range, so it relies on the kinds from ExtTrack to ExtLaser staying
    // next to each other in the numbering.
    const int32_t kind = ObjectBuildingKind(&building);
    if (kind == BuildingKind::Workshop || kind == BuildingKind::Factory ||
        (kind >= BuildingKind::ExtTrack && kind <= BuildingKind::ExtLaser))
        LinkFactoryExtensions(building.side);
    RecountBases(building.baseNumber);
    if (building.selected) CurrentSimHooks().RestartBuildingSound(building);
}

// True for a type that is not an upgrade of another. The range is checked first because the number
// indexes the rules table.
bool IsNewBuildingType(const tbuilding& building) {
    return building.buildingType >= 1 && building.buildingType <= MaxBuilding &&
           DefBuildings.building[building.buildingType].upgradedFrom == -1;
}

// A new building under construction counts as standing with any lives above 0, since it would
// otherwise be ruined while still being built. An upgrade gets no such allowance, and a building
// being dismantled stands whatever its lives.
bool Standing(const tbuilding& building) {
    if (building.lives > UnfitLives || building.dismantle != 0) return true;
    return building.activity == actUnderConstruction && building.lives > 0 && IsNewBuildingType(building);
}

void OccupantsLeave(tbuilding& building) {
    for (int32_t i = 1; i <= building.occupantCount && i <= MaxOccupants; ++i) {
        tclovek* occupant = building.occupants[i].get();
        if (occupant == nullptr) continue;
        if (occupant->orders == nullptr) occupant->planFlag = false;
        // This runs every tick while the building is down, so the head order is checked to avoid
        // piling up 'u' orders.
        if (!HeadOrderIs(*occupant, 'u')) PushOrder(*occupant, occupant->planFlag)->letter = 'u';
        // With the building at 0 lives each occupant loses 20 per tick but keeps at least 1: 30,
        // 10, 1.
        if (building.lives <= 0) occupant->lives = std::max(occupant->lives - 20, 1);
    }
}

// A building that fell to 250 lives or less.
void GoDown(tbuilding& building) {
    // Set first so that the recomputing in Replace and the event handler both see a fallen
    // building.
    building.dying = 1;
    if (ObjectBuildingKind(&building) == BuildingKind::Turret || building.occupantCount > 0) Replace(building);
    if (!Raise(building, UnitGoesToRedEvent)) return;
    RetargetReferences(&building, nullptr, "Y");
    if (IsStore(building)) {
        ReleaseBaseBuildings(building.baseNumber);
        if (building.side == PlayerSide) {
            CurrentWorldHooks().AddHint(core::GetText(StoreLostText), StoreLostHintMs, HintAtObject, building.id, -1);
            building.alertUntilMs = static_cast<int32_t>(platform::GetTickCount());
        }
    }
    if (building.activity != actBroken) {
        // The interrupted activity is kept here for ComeBack to restore. A building that is
        // already broken skips this, or the saved activity would be overwritten with actBroken.
        building.suspend = static_cast<uint8_t>(building.activity);
        if (building.activity == actIdle) {
            building.activityValue1 = 1;
            building.activityValue2 = 2;
        }
        building.activity = actBroken;
        ActivityChanged(building);
    }
}

// A building standing again.
void ComeBack(tbuilding& building) {
    // Called each tick for a standing building; the two conditions make it do nothing unless the
    // building had fallen. The activity is tested apart from `dying`, so either can be put right
    // alone.
    if (building.dying > 0) {
        building.dying = 0;
        if (ObjectBuildingKind(&building) == BuildingKind::Turret) Replace(building);
        if (!Raise(building, UnitGoesFromRedEvent)) return;
        if (IsStore(building)) ReassignToBase(building.baseNumber);
    }
    if (building.activity == actBroken) {
        building.activity = building.suspend;
        if (building.activity == actIdle) building.activityValue1 = 1;
        ActivityChanged(building);
    }
}

void BuildingLives(tbuilding& building) {
    if (Armageddon && building.lives > UnfitLives) {
        const ObjectRef ref(&building);
        DamageObject(building, core::RandomStream6(10), 0, false);
        if (ref.get() == nullptr) return;
    }
    if (building.lives < 0) building.lives = 0;
    // Occupants are sent out of a building under construction too, even if its lives are high.
    if (building.lives <= UnfitLives || building.activity == actUnderConstruction) OccupantsLeave(building);
    if (building.dying < 0) {
        --building.dying;
        return;
    }
    if (Standing(building)) {
        ComeBack(building);
    } else if (building.dying == 0) {
        GoDown(building);
    } else {
        ++building.dying;
        // A `defence` of 20 gives 20 / 2 + 1 = 11 ticks between losses of 4 lives; fewer than 5
        // lives drop to 0.
        const int32_t interval = std::max(building.defence, 1) / 2 + 1;
        if (!WorldFrozen && building.lives > 0 && building.dying % interval == 0)
            building.lives = building.lives < 5 ? 0 : building.lives - 4;
        if (building.lives == 0) building.dying = -1;
    }
}

}  // namespace

int32_t ChassisDefend(const tvehicle& vehicle) {
    // A chassis number beyond the table counts as 0, which the next line raises to 1.
    const int32_t defend = vehicle.chassis <= MaxChassis ? DefVehicles.chassis[vehicle.chassis].defence : 0;
    return std::max(defend, 1);
}

void MastodontFallBack(tvehicle& mastodon) {
    // Off the map before the coordinates change, because the removal has to work on the hex the
    // vehicle still holds.
    RemoveObjectFromMap(mastodon, true);
    int32_t d = (mastodon.dir + 4) % 6;
    const HexPos next = StepHex({mastodon.x, mastodon.y}, d);
    // A cost below 1 means the hex cannot be entered. Direction 6 then picks the entry after the
    // six real directions, which leaves the position alone. From `dir` 5 the direction tried is (5
    // + 4) % 6 = 3.
    if (VehicleCostAt(&mastodon, mastodon.x, mastodon.y, d, next.x, next.y) < 1) d = 6;
    mastodon.moveDir = static_cast<uint8_t>(d);
    mastodon.x += HexDx[static_cast<size_t>(d)];
    mastodon.y += HexDy[static_cast<size_t>(d)];
    PlaceObjectOnMap(mastodon, true);
}

void LivesTick() {
    for (tmapobject& o : TableObjects()) {
        if (!o.placed) continue;
        if (auto* human = As<tclovek>(&o)) {
            // A human's hit timer runs down; a crate keeps its amount in the same field, so only humans count.
            if (human->animState2 > 0) --human->animState2;
            HumanLives(*human);
        } else if (auto* vehicle = As<tvehicle>(&o)) {
            VehicleLives(*vehicle);
        } else if (auto* building = As<tbuilding>(&o)) {
            BuildingLives(*building);
        }
    }
}

void CorpseTick() {
    for (const auto& corpse : CorpseList()) {
        ++corpse->age;
        // A corpse goes when its age reaches 11000. Leaving at once also keeps the loop from
        // running on over a list that has just changed, and corpses further on do not age this
        // tick.
        if (corpse->age > CorpseLifetime) {
            DeleteCorpse(corpse.get());
            return;
        }
    }
}

}  // namespace sim

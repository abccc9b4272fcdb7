/*
 * Gives an idle unit something to do. AutoActions is paced by the idle counter `activityValue2`:
 * it orders a post-keeper back or hands the unit to the behaviours of its kind, which look at
 * nearby hexes through the finders and then queue an order, unload or call a starter.
 * KindOrderAction reaches the same starters from AutoChoiceLetter and AutoChoiceObject, so it must
 * run before the next target choice overwrites them. The starters set up the activity fields and
 * return; they do not carry the work out. Unloading moves cargo straight into the resource pool of
 * the building's base.
 */
#include "simulation/auto_actions.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>

#include "simulation/activity_starters.h"
#include "simulation/auto_choice.h"
#include "simulation/cargo_unloading.h"
#include "simulation/idle_behaviour.h"
#include "simulation/step_activity.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/carriers.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_finders.h"
#include "world/object_predicates.h"
#include "world/order_queue.h"
#include "world/side_relations.h"

namespace sim {

using namespace world;

// The helpers of the behaviours. A named namespace: the sources of the library are compiled in batches, so their
// file-local names must not meet.
namespace autoact {

constexpr int32_t PostCheckTicks = 20;
constexpr int32_t BehaviourTicks = 15;
constexpr int32_t FleeingClass = 13;
constexpr int32_t HealLengthUpgrade = 46;
constexpr int32_t VehicleRepairTicks = 40;
constexpr int32_t BuildingWorkTicks = 50;
constexpr int32_t LinkTicks = 100;
constexpr int32_t AimTicks = 2;
constexpr int32_t TigerWaitTicks = 2;
constexpr int32_t AimTurnTicks = 4;
constexpr uint8_t WorkState = TrafficState::Standing;

// Take-over lengths: 49 + the value by the building's kind and the engineering skill level 0..10.
constexpr int32_t TakeOverBase = 49;
// A depot has length 49 + 5 = 54 at skill 0 and 49 + 2 = 51 from skill 6 up.
constexpr std::array<int8_t, 11> TakeOverDepot{5, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2};
constexpr std::array<int8_t, 11> TakeOverWarehouse{13, 12, 11, 10, 10, 9, 9, 8, 8, 8, 7};
constexpr std::array<int8_t, 11> TakeOverFactory{3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1};  // also barracks
// The length falls slowly and then drops: 49 + 1 = 50 at skill 8, but 49 - 20 = 29 at skills 9 and
// 10.
constexpr std::array<int8_t, 11> TakeOverOther{2, 2, 2, 2, 1, 1, 1, 1, 1, -20, -20};

// The behaviour lists by class type 0..8.
constexpr std::array<std::string_view, 9> BehaviourLists{"", "Ah", "ohAC<", "rAh", "lAh", "A", "ACoh<", "", ""};

// VehicleAutoAction leaves a vehicle with any other weapon idle.
bool IsCargoVehicle(const tvehicle& vehicle) {
    return vehicle.weapon == 12 || vehicle.weapon == 32 || vehicle.weapon == 51;
}

bool InContainer(const tmapobject& unit) {
    const tclovek* human = As<tclovek>(&unit);
    return human != nullptr && human->container.get() != nullptr;
}

// How far the crate and depot finders look: as far as a large vehicle's body reaches.
int32_t BodyReach(const tmapobject& unit) {
    // The distance is measured from the unit's own hex, so a larger vehicle has to look further
    // out to get past its own body.
    if (As<tvehicle>(&unit) == nullptr) return 1;
    if (unit.unitSize == 3) return 2;
    if (unit.unitSize == 4) return 3;
    return 1;
}

// The occupant of the hex `reach` steps in each direction in order; the last one `accept` takes.
template <class T, class F>
T* LastNeighbour(tmapobject& unit, int32_t reach, F&& accept) {
    // Later directions overwrite earlier ones: if the objects in directions 1 and 4 both qualify,
    // the one in direction 4 is returned. Only the hex exactly `reach` steps away is examined, so
    // with reach 3 the hexes at 1 and 2 steps are not looked at.
    T* found = nullptr;
    for (int32_t d = 0; d < 6; ++d) {
        const HexPos h = StepHex({unit.x, unit.y}, d, reach);
        if (!IsHexOnMap(h.x, h.y)) continue;
        tmapobject* occupant = MapCell(h.x, h.y).occupant;
        T* candidate = nullptr;
        if constexpr (std::is_same_v<T, tmapobject>) {
            candidate = occupant;
        } else {
            candidate = As<T>(occupant);
        }
        // The unit itself is refused here, so `accept` need not test for it; an empty hex leaves
        // `candidate` null.
        if (candidate != nullptr && candidate != &unit && accept(*candidate)) found = candidate;
    }
    return found;
}

// Sets the direction at once, without a turning activity; StartAimTurn is the way to turn over
// several ticks.
void Face(tmapobject& unit, const tmapobject& target) {
    unit.dir = static_cast<uint8_t>(HexDirection(unit.x, unit.y, target.x, target.y));
}

// Puts every work activity in the same starting position: progress 0, the target remembered and
// the unit standing. A caller that wants other progress must write it afterwards, as StartLink
// does.
void StartWork(tmapobject& unit, ActivityCode activity, int32_t length, tmapobject& target) {
    unit.activity = activity;
    unit.activityValue1 = length;
    unit.activityValue2 = 0;
    unit.activityFlag = true;
    unit.actionTarget = ObjectRef(&target);
    unit.state = WorkState;
}

// One order of the letter on the object, at the object's hex, after the unit's own orders.
void AddOrderOn(tmapobject& unit, uint8_t letter, tmapobject& target, bool atHex) {
    OrderNode* order = AddOrder(unit, false);
    order->letter = letter;
    order->target = ObjectRef(&target);
    // Without `atHex` the order's x and y keep whatever AddOrder gave them, and the target
    // reference alone tells where to go.
    if (atHex) {
        order->x = target.x;
        order->y = target.y;
    }
}

// The same in front of the unit's orders: order execution runs it before the order it came from.
void PushOrderOn(tmapobject& unit, uint8_t letter, tmapobject& target, bool atHex) {
    OrderNode* order = PushOrder(unit, false);
    order->letter = letter;
    order->target = ObjectRef(&target);
    if (atHex) {
        order->x = target.x;
        order->y = target.y;
    }
}

// A turn towards the direction while aiming: 33 for the far side, else 34, of `length` ticks.
void StartAimTurn(tmapobject& unit, int32_t d, int32_t progress) {
    // Counts the steps from the current direction to `d`, modulo 6; the added 6 keeps the sum from
    // going negative. From direction 5 to 1 it gives 2, a right turn; from 1 to 5 it gives 4, a
    // left turn. The exact opposite, 3, also turns left.
    unit.activity = (d - unit.dir + 6) % 6 > 2 ? actAimTurnLeft : actAimTurnRight;
    // Length and progress are written after this call so that the aiming values are the ones that
    // remain.
    BeginStepActivity(unit);
    unit.activityValue1 = AimTurnTicks;
    unit.activityValue2 = progress;
}

// A null target means aiming at a hex, as StartAimAtHex does. `state` is left alone here;
// StartAttack sets it itself.
void StartAim(tmapobject& unit, tmapobject* target) {
    unit.activity = actAim;
    unit.activityValue1 = AimTicks;
    unit.activityValue2 = 1;
    unit.activityFlag = true;
    unit.actionTarget = ObjectRef(target);
}

// True ends the walk through the class's list in ClassAutoAction; false lets the next letter have
// its try.
bool TryBehaviour(tclovek& human, char letter) {
    // Attack comes before the container test, so a human inside a vehicle or building can still
    // fire, while the other behaviours need it outside.
    if (letter == 'A') {
        tmapobject* target = human.fireTarget.get();
        if (target == nullptr) return false;
        StartAttack(human, *target);
        return true;
    }
    if (human.container.get() != nullptr) return false;
    switch (letter) {
        case 'C':
            // One letter covers both halves of collecting: empty hands look for a crate and queue
            // an order for it, full hands look for a depot and unload on the spot.
            if (human.cargoMaterial == Material::None) {
                tcrate* crate = AdjacentCrate(human);
                if (crate == nullptr) return false;
                AddOrderOn(human, 'C', *crate, true);
                return true;
            } else {
                tbuilding* depot = AdjacentDepot(human);
                if (depot == nullptr) return false;
                UnloadCarried(human, *depot);
                return true;
            }
        case 'h':
            if (tbuilding* b = NeighbourUnderConstruction(human)) {
                StartConstruction(human, *b);
                return true;
            }
            return false;
        case 'l':
            if (tmapobject* patient = NeighbourToHeal(human)) {
                StartHealing(human, *patient);
                return true;
            }
            return false;
        case 'o':
            if (tbuilding* b = NeighbourBuildingToRepair(human)) {
                StartBuildingRepair(human, *b);
                return true;
            }
            return false;
        case 'r':
            if (tvehicle* v = NeighbourVehicleToRepair(human)) {
                StartVehicleRepair(human, *v);
                return true;
            }
            return false;
        // The '<' at the end of two of the lists lands here and does nothing; that letter is acted
        // on by KindOrderAction.
        default: return false;
    }
}

}  // namespace autoact

// Callers read up to the terminating zero. That works because each list is a string literal; a
// view into the middle of a longer string would run on past its end.
const char* ClassBehaviourLetters(int32_t classType) {
    if (classType < 0 || classType >= static_cast<int32_t>(autoact::BehaviourLists.size())) return "";
    return autoact::BehaviourLists[static_cast<size_t>(classType)].data();
}

// ---- Finders

tmapobject* NeighbourToHeal(tmapobject& unit) {
    return autoact::LastNeighbour<tmapobject>(unit, 1,
                                              [&](tmapobject& o) { return IsAlliedTo(&unit, &o) && NeedsHealing(&o); });
}

tvehicle* NeighbourVehicleToRepair(tmapobject& unit) {
    return autoact::LastNeighbour<tvehicle>(unit, 1,
                                            [&](tvehicle& v) { return IsAlliedTo(&unit, &v) && NeedsRepair(&v); });
}

tbuilding* NeighbourBuildingToRepair(tmapobject& unit) {
    return autoact::LastNeighbour<tbuilding>(
        unit, 1, [&](tbuilding& b) { return IsAlliedTo(&unit, &b) && NeedsRepairBy(&b, &unit); });
}

tbuilding* NeighbourUnderConstruction(tmapobject& unit) {
    return autoact::LastNeighbour<tbuilding>(
        unit, 1, [&](tbuilding& b) { return IsAlliedTo(&unit, &b) && IsUnderConstruction(&b); });
}

tcrate* AdjacentCrate(tmapobject& unit) {
    const bool human = As<tclovek>(&unit) != nullptr;
    return autoact::LastNeighbour<tcrate>(unit, autoact::BodyReach(unit), [&](tcrate& c) {
        // A vehicle accepts whatever crate it finds. A human passes over artefacts and crates it
        // has reserved itself, but a crate reserved by another unit still qualifies.
        if (!human) return true;
        return c.material != Material::Artefact && c.reservedBy() != static_cast<uint32_t>(unit.id);
    });
}

tbuilding* AdjacentDepot(tmapobject& unit) {
    return autoact::LastNeighbour<tbuilding>(unit, autoact::BodyReach(unit), [&](tbuilding& b) {
        // Compares the sides directly, so an ally's depot does not count, unlike in the healing
        // and repair finders.
        return b.side == unit.side && IsDepotKind(&b) && unit.transport.get() != &b;
    });
}

// ---- Behaviours

bool AutoActions(tmapobject& unit) {
    tclovek* human = As<tclovek>(&unit);
    // The fleeing class is dealt with first and gets neither a post nor a behaviour list.
    if (human != nullptr && human->humanClass == autoact::FleeingClass) {
        FleeFromEnemies(*human);
        return false;
    }
    // A unit that matches here stays out of the behaviours altogether, even when the inner test
    // gives it no order.
    if (As<tbuilding>(&unit) == nullptr && unit.unitMode && !autoact::InContainer(unit) && !CheckTendedBy(&unit)) {
        // Acts at counts 0, 20, 40 and so on. The order list must be empty, so the return to the
        // post replaces no order.
        if (unit.activityValue2 % autoact::PostCheckTicks == 0 && unit.orders == nullptr && !HasTimeLapser(&unit) &&
            !IsWildCreature(&unit)) {
            SetOrder(unit, false)->letter = '~';
        }
    } else if (unit.activityValue2 % autoact::BehaviourTicks == 0) {
        // Reached at counts 0, 15, 30 and so on, which spares the neighbour searches on the ticks
        // between.
        KindAutoAction(unit);
    }
    return false;
}

void KindAutoAction(tmapobject& unit) {
    if (auto* human = As<tclovek>(&unit)) {
        ClassAutoAction(*human);
    } else if (auto* vehicle = As<tvehicle>(&unit)) {
        VehicleAutoAction(*vehicle);
    } else if (auto* building = As<tbuilding>(&unit)) {
        BuildingAutoAction(*building);
    }
}

void ClassAutoAction(tclovek& human) {
    // The order of the letters is the priority. Class type 2 has "ohAC<", so with a damaged
    // building beside it and an enemy as its fire target it repairs first.
    for (const char* letter = ClassBehaviourLetters(HumanClassType(&human)); *letter != 0; ++letter) {
        if (autoact::TryBehaviour(human, *letter)) return;
    }
}

void VehicleAutoAction(tvehicle& vehicle) {
    if (!autoact::IsCargoVehicle(vehicle)) return;
    // Below the limit the vehicle goes on collecting and does not look for a depot, even with some
    // cargo aboard; unloading waits until it is full.
    if (vehicle.cargoTotal < VehicleCargoLimit) {
        if (tcrate* crate = AdjacentCrate(vehicle)) autoact::AddOrderOn(vehicle, 'C', *crate, true);
        return;
    }
    tbuilding* depot = AdjacentDepot(vehicle);
    if (depot != nullptr && depot->activity != static_cast<uint32_t>(vehicle.id)) UnloadVehicleCargo(vehicle, *depot);
}

void BuildingAutoAction(tbuilding& building) {
    tmapobject* target = building.fireTarget.get();
    // The order carries just the target, since a building does not walk to a hex.
    if (building.maxRange > 0 && target != nullptr) autoact::AddOrderOn(building, 'A', *target, false);
}

void KindOrderAction(tmapobject& unit) {
    const char letter = AutoChoiceLetter;
    tmapobject* target = AutoChoiceObject.get();
    // Covers both an empty choice (' ') and the retreat '{', which is noted without an object.
    if (target == nullptr) return;
    if (auto* human = As<tclovek>(&unit)) {
        switch (letter) {
            case '<': autoact::PushOrderOn(unit, '<', *target, false); return;
            case 'A': StartAttack(unit, *target); return;
            case 'C':
                // With empty hands the crate order goes in front and runs first. A human already
                // carrying something falls through to 'v' and unloads, provided the target is a
                // building.
                if (human->cargoMaterial == Material::None) {
                    autoact::PushOrderOn(unit, 'C', *target, true);
                    return;
                }
                [[fallthrough]];
            case 'v':
                if (auto* building = As<tbuilding>(target)) UnloadCarried(*human, *building);
                return;
            default: break;
        }
    } else if (As<tvehicle>(&unit) != nullptr) {
        switch (letter) {
            case '<': autoact::PushOrderOn(unit, '<', *target, false); return;
            case 'A': StartAttack(unit, *target); return;
            case 'C': autoact::PushOrderOn(unit, 'C', *target, true); return;
            case 'v': autoact::PushOrderOn(unit, 'v', *target, false); return;
            default: break;
        }
    } else {
        // Buildings and other objects stop here; the letters below are for humans and vehicles.
        return;
    }
    // Humans and vehicles share construction and building repair, while healing and vehicle repair
    // are open to humans alone. The casts drop a target of the wrong kind without starting
    // anything.
    switch (letter) {
        case 'h':
            if (auto* b = As<tbuilding>(target)) StartConstruction(unit, *b);
            return;
        case 'o':
            if (auto* b = As<tbuilding>(target)) StartBuildingRepair(unit, *b);
            return;
        case 'l':
            if (As<tclovek>(&unit) != nullptr) StartHealing(unit, *target);
            return;
        case 'r':
            if (As<tclovek>(&unit) != nullptr) {
                if (auto* v = As<tvehicle>(target)) StartVehicleRepair(unit, *v);
            }
            return;
        default: return;
    }
}

// ---- Starters

void StartHealing(tmapobject& unit, tmapobject& patient) {
    autoact::Face(unit, patient);
    // The length comes from the upgrade table of the healer's side, so it can differ between
    // sides.
    autoact::StartWork(unit, actHeal, UpgradeValue(autoact::HealLengthUpgrade, unit.side), patient);
    const tclovek* human = As<tclovek>(&patient);
    // Records whether the patient was crawling or dying when the healing began; it is not updated
    // here if the patient changes later.
    unit.activityParam1 = (human != nullptr && human->crawl) || patient.dying != 0 ? 1 : 0;
}

void StartVehicleRepair(tmapobject& unit, tvehicle& vehicle) {
    autoact::Face(unit, vehicle);
    autoact::StartWork(unit, actRepairVehicle, autoact::VehicleRepairTicks, vehicle);
}

void StartBuildingRepair(tmapobject& unit, tbuilding& building) {
    // A vehicle keeps its direction while it works; only a human is turned to the building.
    if (As<tclovek>(&unit) != nullptr) autoact::Face(unit, building);
    autoact::StartWork(unit, actRepairBuilding, autoact::BuildingWorkTicks, building);
}

void StartConstruction(tmapobject& unit, tbuilding& building) {
    // Checked before the first write, so a refused unit keeps its activity, target and direction
    // unchanged.
    if (!CanWorkOnBuilding(&unit, &building)) return;
    if (As<tclovek>(&unit) != nullptr) autoact::Face(unit, building);
    autoact::StartWork(unit, actConstruct, autoact::BuildingWorkTicks, building);
}

int32_t TakeOverLength(int32_t buildingKind, int32_t skill) {
    // A skill outside the tables uses the nearest end: -1 counts as 0 and 12 as 10. For a
    // warehouse at skill 3 the result is 49 + 10 = 59.
    const auto s = static_cast<size_t>(std::clamp(skill, 0, 10));
    switch (buildingKind) {
        case BuildingKind::Depot: return autoact::TakeOverBase + autoact::TakeOverDepot[s];
        case BuildingKind::Warehouse: return autoact::TakeOverBase + autoact::TakeOverWarehouse[s];
        case BuildingKind::Factory:
        case BuildingKind::Barracks: return autoact::TakeOverBase + autoact::TakeOverFactory[s];
        default: return autoact::TakeOverBase + autoact::TakeOverOther[s];
    }
}

void StartTakeOver(tmapobject& unit, tbuilding& building) {
    const tclovek* human = As<tclovek>(&unit);
    // Anything other than a human counts as unskilled and gets the longest take-over.
    const int32_t skill = human != nullptr ? human->skillLevel[2] : 0;
    autoact::Face(unit, building);
    autoact::StartWork(unit, actCapture, TakeOverLength(ObjectBuildingKind(&building), skill), building);
}

void StartLink(tmapobject& unit, tmapobject& target) {
    // Takes over the target's direction instead of turning to face it. This must come first,
    // because the hex ahead is computed from it below.
    unit.dir = target.dir;
    autoact::StartWork(unit, actLink, autoact::LinkTicks, target);
    // Overwrites the 0 from StartWork, so the link begins with progress 1.
    unit.activityValue2 = 1;
    const HexPos ahead = StepHex({unit.x, unit.y}, unit.dir);
    unit.prevX = ahead.x;
    unit.prevY = ahead.y;
    unit.moveFacing = unit.dir;
}

void StartAttack(tmapobject& unit, tmapobject& target) {
    tclovek* human = As<tclovek>(&unit);
    // A tiger gets a short wait instead of an aim, and its `actionTarget` is not touched here.
    if (IsTiger(&unit)) {
        unit.activity = actWait;
        unit.activityValue1 = autoact::TigerWaitTicks;
        unit.activityValue2 = 1;
    } else if (const int32_t d = HexDirection(unit.x, unit.y, target.x, target.y);
               human != nullptr && d != unit.dir && !human->crawl) {
        // A standing human must face the target before aiming. A crawling one skips the turn and
        // aims from the direction it has.
        autoact::StartAimTurn(unit, d, 1);
        unit.actionTarget = ObjectRef(&target);
    } else if ((human != nullptr && HumanClassType(human) != ClassType::Apeman) ||
               (As<tvehicle>(&unit) != nullptr && As<tvehicle>(&unit)->vehicleType != VehicleType::Mastodont)) {
        // Apemen, mastodonts and buildings do not get here; for them the call changes nothing but
        // `state`, except that an apeman facing the wrong way has already been sent to turn.
        autoact::StartAim(unit, &target);
    }
    unit.state = autoact::WorkState;
}

// True means that the aim has begun. False means that a turn came first, so the caller has to ask
// again, or that the unit is neither human nor vehicle.
bool StartAimAtHex(tmapobject& unit, int32_t x, int32_t y) {
    const tclovek* human = As<tclovek>(&unit);
    const int32_t d = HexDirection(unit.x, unit.y, x, y);
    if (human != nullptr && d != unit.dir && !human->crawl) {
        autoact::StartAimTurn(unit, d, 0);
        // Clears an earlier target, which would otherwise stay attached to an aim meant for a hex.
        unit.actionTarget = ObjectRef();
        return false;
    }
    if (human == nullptr && As<tvehicle>(&unit) == nullptr) return false;
    autoact::StartAim(unit, nullptr);
    return true;
}

// ---- Unloading

namespace autoact {

// Null for an artefact or no material, which have no store in the pool.
int32_t* StoreOf(ResourcePool& pool, int32_t material) {
    switch (material) {
        case Material::Cans: return &pool.cans;
        case Material::Oil: return &pool.oil;
        case Material::Aldurite: return &pool.aldurite;
        default: return nullptr;
    }
}

}  // namespace autoact

void UnloadCarried(tclovek& human, tbuilding& building) {
    ResourcePool* pool = building.baseNumber > 0 ? PoolOfBase(building.baseNumber) : nullptr;
    // Without a base, or with an artefact, the human keeps what it carries.
    if (pool != nullptr && human.cargoMaterial != Material::Artefact) {
        if (int32_t* store = autoact::StoreOf(*pool, human.cargoMaterial)) *store += human.cargoAmount;
        human.cargoMaterial = Material::None;
        human.cargoAmount = 0;
    }
    // Cleared even when nothing was unloaded, unlike in UnloadVehicleCargo, which leaves
    // `transport` set if there is no pool.
    human.transport = ObjectRef();
}

void UnloadVehicleCargo(tvehicle& vehicle, tbuilding& depot) {
    // A depot that joined no base (one completed nearly destroyed) takes nothing; the cargo stays aboard.
    ResourcePool* pool = depot.baseNumber > 0 ? PoolOfBase(depot.baseNumber) : nullptr;
    if (pool == nullptr) return;
    // The result of StoreOf is used unchecked, so each material number from Cans to Aldurite must
    // have a store there.
    for (int32_t m = Material::Cans; m <= Material::Aldurite; ++m) {
        *autoact::StoreOf(*pool, m) += vehicle.cargo[m];
        vehicle.cargo[m] = 0;
    }
    vehicle.transport = ObjectRef();
    // Comes after the holds are emptied, because VehicleAutoAction decides between collecting and
    // unloading by `cargoTotal`.
    RecountVehicleCargo(&vehicle);
}

}  // namespace sim

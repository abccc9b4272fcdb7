// The approach actions (each takes the tick unless its row says not) and the first matching arrival action.
#include "simulation/target_actions.h"

#include <algorithm>
#include <cstdint>

#include "core/text_table.h"
#include "platform/clock.h"
#include "simulation/activity_starters.h"
#include "simulation/cargo_unloading.h"
#include "simulation/delayed_effects.h"
#include "simulation/immediate_orders.h"
#include "simulation/make_way_asks.h"
#include "simulation/sim_hooks.h"
#include "simulation/unit_operations.h"
#include "simulation/weapon_reach.h"
#include "simulation/wild_creatures.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/cargo_drops.h"
#include "world/carriers.h"
#include "world/creation_checks.h"
#include "world/game_state.h"
#include "world/ground_cover.h"
#include "world/hex_geometry.h"
#include "world/laser_link_seams.h"
#include "world/line_of_fire.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_creation.h"
#include "world/object_finders.h"
#include "world/object_positions.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/placement_seams.h"
#include "world/power.h"
#include "world/reference_retarget.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/rules_micrologic.h"
#include "world/rules_upgrades.h"
#include "world/seeing_places.h"
#include "world/side_relations.h"
#include "world/sight.h"
#include "world/skills.h"
#include "world/stats_history.h"
#include "world/unit_activities.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

namespace {

// Fuel given by one unit of oil, used by both refuelling orders. An empty tank of 10000 needs
// three units: 3 * 3334 is 10002, and the surplus 2 is cut off by the cap at fuelCapacity.
constexpr int32_t FuelPerOil = 3334;
// This and the next four values are event numbers handed to RaiseScriptEvent; RecycledStatsEvent
// goes to AddStatsEvent instead, so the two groups are separate numberings.
constexpr int32_t ArtefactLoadedEvent = 42;
constexpr int32_t HealStartedEvent = 60;
constexpr int32_t EnterBuildingEvent = 28;
constexpr int32_t BuildingStartedEvent = 39;
constexpr int32_t UnitTeleportedEvent = 15;
constexpr int32_t RecycledStatsEvent = 7;
constexpr int32_t TameTicks = 40;
constexpr int32_t TameTurnTicks = 5;
constexpr int32_t ContaminationStep = 20;
// Leeway in ticks that Board adds to CurrentTick before it compares with a vehicle's
// driverLockTick.
constexpr int32_t DriverLockSlack = 100;

// Ends the head order. Afterwards object.orders may be another order or null, so callers copy what
// they still need from the old order first and test object.orders again before using it.
void Finish(tmapobject& object) {
    FinishHeadOrder(object, false);
}

// Puts the object into a plain wait of the given length without touching its orders, so the head
// order is still there when the wait is over. The flag can only raise activityFlag: passing false
// leaves an already raised flag as it is. Callers that need another state overwrite it after the
// call.
void WaitFor(tmapobject& object, int32_t length, bool flag = false) {
    object.state = 2;
    object.activity = actWait;
    object.activityValue2 = 0;
    object.activityValue1 = length;
    if (flag) object.activityFlag = true;
}

void Message(const tmapobject& object, int32_t text) {
    PostSideMessageId(object.side, text, 3000, true);
}

// Returns a pointer into the pool, so that callers can take from the stock in place. Any material
// other than the three stored ones, artefacts included, gives null, which must be tested unless
// the caller loops over just those three.
int32_t* PoolAmount(ResourcePool& pool, int32_t material) {
    switch (material) {
        case Material::Cans: return &pool.cans;
        case Material::Oil: return &pool.oil;
        case Material::Aldurite: return &pool.aldurite;
        default: return nullptr;
    }
}

// True only for a building whose base number leads to a resource pool; RefuelSelf relies on this
// before it dereferences PoolOfBase.
bool IsBuildingWithBase(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    return building != nullptr && PoolOfBase(building->baseNumber) != nullptr;
}

// Picks the unloading routine by the carrier's type. An object that is neither human nor vehicle
// is left untouched.
void UnloadInto(tmapobject& carrier, tbuilding& building) {
    if (tclovek* human = As<tclovek>(&carrier)) {
        UnloadCarried(*human, building);
    } else if (tvehicle* vehicle = As<tvehicle>(&carrier)) {
        UnloadVehicleCargo(*vehicle, building);
    }
}

// '<': the carrier unloads first, then takes the order's material (5: any of the three) from the base.
bool FetchMaterial(tmapobject& object, tmapobject* target) {
    // False leaves the tick to the approach, so the carrier keeps moving to the entrance; every
    // later exit has finished the order and returns true.
    if (!IsAtBuildingEntrance(&object, target)) return false;
    tbuilding* building = As<tbuilding>(target);
    ResourcePool* pool = building != nullptr ? PoolOfBase(building->baseNumber) : nullptr;
    if (pool == nullptr || !CanCarryCargo(&object)) {
        Finish(object);
        return true;
    }
    // Unloading has to come before loading: the code below overwrites a human's cargo and a
    // vehicle's cargo total instead of adding to them.
    UnloadInto(object, *building);
    tclovek* human = As<tclovek>(&object);
    tvehicle* vehicle = As<tvehicle>(&object);
    const int32_t asked = object.orders->param1;
    // An order with param1 0 means the building decides: when it has an onward building in
    // transport, its own buildingMaterial is fetched. Without an onward building m stays 0,
    // nothing is loaded and the order just ends.
    int32_t m = asked != 0 ? asked : (building->transport.get() != nullptr ? building->buildingMaterial : 0);
    // A request for any of the three is narrowed to the building's own material when it has one.
    // If that material is out of stock, took stays false and the sweep further down still tries
    // all three.
    if (m == Material::AnyOfThree && building->buildingMaterial != 0) m = building->buildingMaterial;
    bool took = false;
    if (m > 0 && m != Material::AnyOfThree) {
        int32_t* stock = PoolAmount(*pool, m);
        if (stock != nullptr && *stock > 0) {
            // Takes a full load or whatever is left, so the stock can reach zero but not go below
            // it.
            const int32_t n = std::min(*stock, human != nullptr ? HumanCargoLimit : VehicleCargoLimit);
            *stock -= n;
            took = true;
            if (human != nullptr) {
                human->cargoMaterial = m;
                human->cargoAmount = n;
            } else {
                vehicle->cargo[m] = n;
                vehicle->cargoTotal = n;
                RequestInfoRefresh(vehicle, false);
            }
        }
    }
    // The sweep runs when no single material was settled on, or when the order asked for any of
    // the three and the preferred one gave nothing. An order for one named material that is out of
    // stock gets no substitute.
    if (m == Material::AnyOfThree || (asked == Material::AnyOfThree && !took)) {
        // Goes through the materials in order while there is room. Were the vehicle limit 100 and
        // the stock 60 cans, 70 oil and 5 aldurite, the vehicle would take 60 cans and 40 oil and
        // then stop, being full.
        for (int32_t k = Material::Cans; k <= Material::Aldurite && CanCarryMore(&object, 1); ++k) {
            int32_t* stock = PoolAmount(*pool, k);
            const int32_t room = human != nullptr ? HumanCargoLimit : VehicleCargoLimit - vehicle->cargoTotal;
            const int32_t n = std::min(*stock, room);
            if (n <= 0) continue;
            *stock -= n;
            if (human != nullptr) {
                human->cargoMaterial = k;
                human->cargoAmount = n;
            } else {
                vehicle->cargo[k] += n;
                vehicle->cargoTotal += n;
                RequestInfoRefresh(vehicle, false);
            }
        }
    }
    bool deliver = false;
    tmapobject* onward = building->transport.get();
    if (IsCarrying(&object, true)) {
        // Remembers where the load came from. AtBuilding reads this after the delivery to send the
        // carrier back here, which turns a single fetch into a shuttle between two buildings.
        object.transport = ObjectRef(building);
        const tbuilding* store = As<tbuilding>(onward);
        // Delivery is only planned when the onward building takes any material or the load holds
        // the one it wants; otherwise the carrier keeps the load and no 'v' order is made.
        deliver = store != nullptr &&
                  (store->buildingMaterial == Material::AnyOfThree || HasCargoOf(&object, store->buildingMaterial));
    }
    Finish(object);
    // Tested after Finish, so the delivery is added only when no other order is waiting; a queue
    // the player has built up is not interrupted.
    if (deliver && object.orders == nullptr) {
        OrderNode* order = PushOrder(object, false);
        order->letter = 'v';
        order->target = ObjectRef(onward);
    }
    return true;
}

// 'O': a carrier of oil fills the tank of the vehicle beside it, a unit of oil a tick.
bool RefuelOther(tmapobject& object, tmapobject* target) {
    tvehicle* car = As<tvehicle>(target);
    // False when the target is no vehicle or not yet beside the carrier, which leaves the order
    // standing and the tick to the approach.
    if (car == nullptr || !IsNeighbourObject(&object, target)) return false;
    bool ends = !HasCargoOf(&object, Material::Oil);
    if (!ends) {
        car->outOfFuel = false;
        // The cap means a nearly full tank still costs a whole unit of oil: at 9000 of 10000 one
        // unit raises the fuel by 1000 only.
        car->fuel = std::min(car->fuel + FuelPerOil, car->fuelCapacity);
        if (tclovek* human = As<tclovek>(&object)) {
            // Fewer than two units means this was the last one. The material is cleared together
            // with the amount, so that no human is left with a material but no load, and the
            // remembered source building is dropped too.
            if (human->cargoAmount < 2) {
                human->cargoMaterial = Material::None;
                human->cargoAmount = 0;
                human->transport = ObjectRef();
                ends = true;
            } else {
                human->cargoAmount -= 1;
            }
        } else if (tvehicle* tanker = As<tvehicle>(&object)) {
            tanker->cargo[Material::Oil] -= 1;
            // cargoTotal is kept by hand here and must change by the same amount as the material's
            // own entry.
            tanker->cargoTotal -= 1;
            RequestInfoRefresh(tanker, false);
            if (tanker->cargo[Material::Oil] == 0) {
                tanker->transport = ObjectRef();
                ends = true;
            }
        }
    }
    // Ends on the same tick in which the oil runs out or the tank becomes full; otherwise the
    // order stays and another unit is poured next time.
    if (ends || car->fuel >= car->fuelCapacity) Finish(object);
    return true;
}

// 'X': the vehicle takes a unit of oil from the vehicle or base building beside it.
bool RefuelSelf(tmapobject& object, tmapobject* target) {
    tvehicle* vehicle = As<tvehicle>(&object);
    tvehicle* source = As<tvehicle>(target);
    tbuilding* store = As<tbuilding>(target);
    if (vehicle == nullptr || target == nullptr || (source == nullptr && !IsBuildingWithBase(target))) {
        Finish(object);
        return true;
    }
    // The target has passed the checks above, so store is a building with a pool whenever source
    // is null; the next line depends on that.
    if (!IsNearBigVehicle(&object, target)) return false;
    int32_t* oil = source != nullptr ? &source->cargo[Material::Oil] : &PoolOfBase(store->baseNumber)->oil;
    // Units needed, rounded up: with 1000 fuel missing, (1000 + 3333) / 3334 is 1, and with none
    // missing it is 0. The next line limits this to the stock and to one unit per call, and never
    // below zero.
    int32_t n = (vehicle->fuelCapacity - vehicle->fuel + FuelPerOil - 1) / FuelPerOil;
    n = std::max(0, std::min({n, *oil, 1}));
    *oil -= n;
    // The oil was taken straight from the cargo entry, so the source vehicle's totals have to be
    // counted again. A base's pool is used directly and needs no recount.
    if (source != nullptr && n > 0) RecountVehicleCargo(source);
    vehicle->fuel = std::min(vehicle->fuel + FuelPerOil * n, vehicle->fuelCapacity);
    if (vehicle->fuel > 0) vehicle->outOfFuel = false;
    // The order ends on the first call that moves no oil, either because the tank is full or
    // because the source is empty. After the unit that fills the tank it therefore lasts one more
    // call.
    if (n == 0) Finish(object);
    return true;
}

// Shared frame of the orders that work on a touching target. Returns false while the target is out
// of touch, so the approach goes on. Once in touch, start runs only if ready agrees, otherwise the
// order is finished; a start callback may therefore dereference whatever its ready callback has
// checked. A target that is gone also finishes the order.
template <typename Ready, typename Start>
bool WorkNextTo(tmapobject& object, tmapobject* target, Ready ready, Start start) {
    if (target == nullptr) {
        Finish(object);
        return true;
    }
    if (!TouchesObject(&object, target)) return false;
    if (ready()) {
        start();
    } else {
        Finish(object);
    }
    return true;
}

// Material handling, steps 1 and 2: a crate beside the carrier. False when there is none to take.
bool PickUpCrate(tmapobject& object, OrderNode& order) {
    const uint8_t letter = order.letter;
    const bool collecting = letter == 'C' || letter == 'N';
    tcrate* crate = FindCrateNearby(&object, order.param1);
    if (crate == nullptr) {
        if (collecting) {
            // The repeat mark is cleared before finishing, because there is no crate left for a
            // repeated collection to take.
            order.repeat = false;
            Finish(object);
        }
        return false;
    }
    // A crate whose activity holds this unit's id loses that mark now that the unit has reached
    // it; marks with another unit's id stay. The test for a positive id keeps a unit with id 0
    // from matching an unmarked crate.
    if (object.id > 0 && crate->activity == static_cast<uint32_t>(object.id)) crate->activity = 0;
    const int32_t m = crate->material;
    const bool artefact = m == Material::Artefact;
    // One crate unit is ten cargo units. A pile of artefacts is taken whole by a vehicle, so 3 of
    // them make 30; of other materials one crate unit, 10, is taken at a time.
    const int32_t a = artefact ? 10 * crate->amount() : 10;
    // A crate that cannot be taken still returns true, so AtBuilding is not tried on this call. A
    // collecting order is ended only if another order follows; otherwise the unit stays on it.
    if (!CanCarryMore(&object, a) || (artefact && !CanPickUpMaterial(&object))) {
        if (collecting && order.next != nullptr) Finish(object);
        return true;
    }
    if (tclovek* human = As<tclovek>(&object)) {
        human->cargoMaterial = m;
        human->cargoAmount = 10;
        // A human takes a single unit even from a pile of artefacts, unlike the vehicle branch,
        // which removes a / 10 units.
        crate->amount() -= 1;
        if (artefact) RaiseScriptEvent(ArtefactLoadedEvent, {human->id, 1});
        // Experience is given only for a crate without a shield. Each unit taken from a shielded
        // crate lowers the shield by one instead, so a shield of 2 means two pickups by humans
        // without experience.
        if (crate->expShield == 0) {
            AwardEngineeringStepExperience(human, 1000);
        } else {
            crate->expShield -= 1;
        }
    } else if (tvehicle* vehicle = As<tvehicle>(&object)) {
        vehicle->cargo[m] += a;
        RecountVehicleCargo(vehicle);
        crate->amount() -= a / 10;
        if (artefact) RaiseScriptEvent(ArtefactLoadedEvent, {vehicle->id, a / 10});
        AwardDriverExperience(vehicle, 1000);
    }
    WaitFor(object, 10);
    // Replaces the state that WaitFor has just set, so these two lines must stay after that call.
    object.state = 0;
    object.activityFlag = true;
    RequestInfoRefresh(&object, false);
    // Read before the removal, because the crate must not be touched afterwards while the result
    // is still needed for the decision below.
    const bool emptied = crate->amount() <= 0;
    if (emptied) RemoveGameObject(*crate, false);
    // A unit without planFlag stops after one load. One with it keeps the order, except that a 'C'
    // or 'N' ends once the crate is used up or there is no room for another 10.
    if (!object.planFlag || (collecting && (emptied || !CanCarryMore(&object, 10)))) Finish(object);
    return true;
}

// Material handling, step 3: at the entrance of a building without a crate at hand.
void AtBuilding(tmapobject& object) {
    OrderNode& order = *object.orders;
    tmapobject* target = order.target.get();
    tbuilding* b = As<tbuilding>(target);
    // The ordered building is preferred; if the carrier is not at its entrance, the building whose
    // entrance it does stand at is used instead.
    if (b == nullptr || !IsAtBuildingEntrance(&object, b)) b = As<tbuilding>(FindBuildingAtEntrance(&object));
    if (b == nullptr) {
        Finish(object);
        return;
    }
    if (IsUnderConstruction(b) && CanWorkOnBuilding(&object, b)) {
        // The building needs work before it can take goods, so a construction order is added. The
        // current order is not finished and remains queued, so the delivery is not lost. The
        // repair case below works the same way.
        OrderNode* help = PushOrder(object, false);
        help->letter = 'h';
        help->target = ObjectRef(b);
        return;
    }
    if (b->lives <= 250 && CanWorkOnBuilding(&object, b)) {
        OrderNode* repair = PushOrder(object, false);
        repair->letter = 'o';
        repair->target = ObjectRef(b);
        return;
    }
    // Goods are only left in a depot-like building of the carrier's own side that is complete and
    // has more than 250 lives. Reaching this test damaged means the carrier cannot do the repair
    // itself, and the order ends.
    if (b->side != object.side || !IsDepotKind(b) || IsUnderConstruction(b) || b->lives <= 250) {
        Finish(object);
        return;
    }
    // Second half of the shuttle begun in FetchMaterial: with no further order waiting, the
    // present one becomes a '<' back to the source building. Setting param1 to 0 lets that
    // building choose the material again. A queued order takes precedence, and the shuttle then
    // stops.
    if (object.transport.get() != nullptr && order.next == nullptr) {
        order.letter = '<';
        order.target = object.transport;
        order.param1 = 0;
    }
    if (IsCarrying(&object, true)) UnloadInto(object, *b);
    WaitFor(object, 20);
    object.state = 0;
    object.activityFlag = true;
    const uint8_t letter = order.letter;
    // Only a return trip or a search for crates goes on after unloading; other letters have done
    // their work here.
    if (letter != '<' && letter != 's') {
        Finish(object);
        return;
    }
    // A search with no crate near gives way to the next order, but with nothing queued it is kept.
    if (letter == 's' && order.next != nullptr && FindCrateNearby(&object, order.param1) == nullptr) {
        Finish(object);
        return;
    }
    const tbuilding* source = As<tbuilding>(order.target.get());
    // When the two buildings send to each other, the carrier loads here first instead of going
    // back empty: the '<' is pointed at this building and its material, and FetchMaterial can then
    // plan the delivery to the other one.
    if (letter == '<' && source != nullptr && source == b->transport.get() &&
        b->buildingMaterial != Material::AnyOfThree) {
        order.target = ObjectRef(b);
        order.param1 = b->buildingMaterial;
    }
}

void HandleMaterial(tmapobject& object) {
    if (!CanCarryCargo(&object)) {
        Finish(object);
        return;
    }
    OrderNode* order = object.orders;
    // The pointer comparison guards the second step: PickUpCrate may have finished the order, and
    // AtBuilding must not act on whichever order came next or on an empty queue. The old pointer
    // is compared but not dereferenced.
    if (!PickUpCrate(object, *order) && object.orders == order) AtBuilding(object);
    if (tvehicle* vehicle = As<tvehicle>(&object)) vehicle->treeFlag = false;
}

// '5': the carrier hands its load to the unit beside it.
void GiveCargo(tmapobject& object, tmapobject* target) {
    tclovek* giver = As<tclovek>(&object);
    tvehicle* giverCar = As<tvehicle>(&object);
    int32_t m = 0;
    int32_t amount = 0;
    if (giver != nullptr) {
        m = giver->cargoMaterial;
        amount = giver->cargoAmount;
    }
    // The whole load moves at once or not at all, though room is tested for 10 units. The order is
    // finished in either case, so a refused hand-over is not retried.
    if (giver != nullptr && m != 0 && target != nullptr && IsNeighbourObject(&object, target) &&
        CanCarryMore(target, 10)) {
        if (tclovek* human = As<tclovek>(target)) {
            human->cargoMaterial = m;
            human->cargoAmount = amount;
        } else if (tvehicle* vehicle = As<tvehicle>(target)) {
            vehicle->cargo[m] += amount;
            vehicle->cargoTotal += amount;
            RequestInfoRefresh(vehicle, false);
        }
        giver->cargoMaterial = Material::None;
        giver->cargoAmount = 0;
    }
    (void)giverCar;
    Finish(object);
}

// 'e': a human at the entrance of a building unloads into an allied store, goes in when there is room, or starts
// taking over an empty building of another side.
bool EnterBuilding(tmapobject& object, tmapobject* target) {
    tclovek* human = As<tclovek>(&object);
    tbuilding* b = As<tbuilding>(target);
    if (human == nullptr || b == nullptr) {
        Finish(object);
        return true;
    }
    if (!IsAtBuildingEntrance(&object, b)) return false;
    const int32_t kind = ObjectBuildingKind(b);
    const bool eon = kind == BuildingKind::Eon;
    if (b->side == object.side || eon) {
        // Only the three stored materials count, so a human with an artefact does not unload but
        // goes on to the entry check, where the artefact is dropped.
        const bool material = human->cargoMaterial >= Material::Cans && human->cargoMaterial <= Material::Aldurite;
        if (material && IsDepotKind(b) && IsAlliedTo(&object, b)) {
            UnloadCarried(*human, *b);
            Finish(object);
            return true;
        }
        // The type is checked against the table's end before it is used as an index; a type beyond
        // it simply has no room.
        const int32_t room = b->buildingType <= MaxBuilding ? DefBuildings.building[b->buildingType].humans : 0;
        if (b->occupantCount < room && b->occupantCount < MaxOccupants && b->lives > 249 && !IsUnderConstruction(b)) {
            // Taken before the entry code changes the selection, since the factory choices are
            // refreshed at the end only if the human was the main selected object.
            const bool wasMain = MainSelectedObject.get() == human;
            if (human->cargoMaterial == Material::Artefact) DropCargo(human);
            // The human's sight is withdrawn while x and y still hold the old position; a few
            // lines down they are replaced by the building's.
            ApplyObjectSight(*human, false);
            if (eon) {
                b->activity = actEonEntered;
                b->activityValue1 = 50;
                b->activityValue2 = 1;
                CurrentSimHooks().PlaySpecialSound(*human, 10);
                // Clearing placed also skips the container block below, so a human who enters an
                // Eon does not become one of its occupants.
                human->placed = false;
                CurrentWorldHooks().SetObjectSelected(human, false);
                if (MainSelectedObject.get() == human) MainSelectedObject = ObjectRef();
                ObjectsChanged = true;
                CurrentWorldHooks().ReleaseObjectPics(*human);
            } else {
                ++b->occupantCount;
                // The count is raised first, so occupants are stored from slot 1: the first human
                // goes to occupants[1]. The test against MaxOccupants above keeps the last index
                // at MaxOccupants.
                b->occupants[b->occupantCount] = human;
                RequestInfoRefresh(b, false);
            }
            human->x = b->x;
            human->y = b->y;
            human->activityFlag = true;
            LinkDoubleLasers(*b);
            if (b->planFlag) {
                // A building with planFlag set becomes the human's post: postX of -1 marks that
                // postY holds a building id and not a coordinate.
                human->postX = -1;
                human->postY = b->id;
            }
            RetargetReferences(human, b);
            if (human->placed) {
                human->container = ObjectRef(b);
                RecomputeObjectStats(*human);
                // Three steps of six is the opposite direction: in a building facing 1 the human
                // faces 4, and in one facing 5 he faces 2.
                human->dir = static_cast<uint8_t>((b->dir + 3) % 6);
            }
            // The building's stats are worked out again with the new occupant while it is off the
            // map, and only then is it put back. The three calls have to stay in this order.
            RemoveObjectFromMap(*b, true);
            RecomputeObjectStats(*b);
            PlaceObjectOnMap(*b, true);
            CurrentWorldHooks().PropagateSelection(human, true, true);
            if (wasMain) CurrentSimHooks().UpdateFactoryChoices();
            RaiseScriptEvent(EnterBuildingEvent, {b->id, human->id});
        } else if (b->occupantCount > 0) {
            // The refusal is announced only when someone is inside. An empty building that is too
            // damaged or unfinished turns the human away without a message.
            PostSideMessageId(object.side, 456, 2000, true);
            b->alertUntilMs = static_cast<int32_t>(platform::GetTickCount());
        }
    } else if (b->occupantCount == 0 && b->mason.get() == nullptr) {
        if ((b->baseNumber == 0 || IsDepotKind(b)) && HumanClassType(human) == ClassType::Engineer) {
            StartTakeOver(object, *b);
        }
    }
    // A take-over that has begun keeps its order; in all other cases the order ends, whether or
    // not the human got in.
    if (object.activity != actCapture) Finish(object);
    return true;
}

// Level for the new building by who controls the work. A human on foot or a computer vehicle
// counts half, rounded down, while a driver or remote operator counts in full: skill 7 gives 3 on
// foot and 7 at the wheel. A vehicle nobody controls gives 0.
int32_t BuilderLevel(const tmapobject& builder) {
    if (const tclovek* human = As<tclovek>(&builder)) return human->skillLevel[2] / 2;
    const tvehicle* vehicle = As<tvehicle>(&builder);
    if (vehicle == nullptr) return 0;
    if (IsComputerVehicle(vehicle)) return UpgradeValue(27, builder.side) / 2;
    if (const tclovek* driver = vehicle->driver.get()) return driver->skillLevel[2];
    if (const tclovek* remote = vehicle->remoteOperator.get()) return remote->skillLevel[2];
    return 0;
}

// 'B', 'f': the builder starts a building of type param1 facing param2 on the order's hex.
void Build(tmapobject& builder) {
    OrderNode& order = *builder.orders;
    const int32_t type = order.param1;
    // Type and facing come unchecked from commands, scripts and saves.
    if (type < 1 || type > MaxBuilding || BuildingKindOf(type) == BuildingKind::None || order.param2 < 0 ||
        order.param2 > 5) {
        Message(builder, 443);
        return Finish(builder);
    }
    const tdefbuilding& def = DefBuildings.building[type];
    tclovek* human = As<tclovek>(&builder);
    tbuildingcreate record;
    // The building takes the id kept in the human's other3 only if that id is still free;
    // otherwise 0 is passed.
    record.id = human != nullptr && human->other3 != 0 && ObjectAt(human->other3) == nullptr ? human->other3 : 0;
    record.placed = true;
    record.x = order.x;
    record.y = order.y;
    record.dir = static_cast<uint8_t>(order.param2);
    record.buildingType = type;
    record.side = builder.side;
    record.nation = builder.nation;
    record.level = static_cast<uint8_t>(BuilderLevel(builder));
    record.lives = 1;
    // A plan of another nation is studied first. Nothing has been created or paid yet and the
    // order is left in place, so the builder still holds it after the study.
    if (def.nation != 0 && def.nation != builder.nation) {
        builder.activity = actStudyPlan;
        builder.activityFlag = true;
        builder.activityValue2 = 0;
        builder.activityValue1 = 20;
        builder.activityParam3 = 0;
        builder.state = 4;
        return;
    }
    // If a building of the same side already stands on the hex, the builder helps with it instead
    // of failing, so several builders with the same order end up working on one site.
    if (tbuilding* own = As<tbuilding>(OccupantAt(order.x, order.y)); own != nullptr && own->side == builder.side) {
        Finish(builder);
        OrderNode* help = PushOrder(builder, false);
        help->letter = 'h';
        help->target = ObjectRef(own);
        return;
    }
    const int32_t kind = BuildingKindOf(type);
    const bool store = kind == BuildingKind::Depot || kind == BuildingKind::Warehouse || kind == BuildingKind::Fort;
    int32_t base = 0;
    if (store) {
        // A depot, warehouse or fort must keep its distance from the side's other bases, while
        // every other kind must lie within reach of one; BaseOfHex gives 0 when none serves the
        // hex.
        if (DistanceToNearestBase(builder.side, order.x, order.y) < BaseReachLimit) {
            PostSideMessageId(builder.side, 458, 2500, true);
            return Finish(builder);
        }
    } else {
        base = BaseOfHex(type, order.param2, builder.side, order.x, order.y);
        if (base == 0) {
            Message(builder, kind >= BuildingKind::ExtTrack && kind <= BuildingKind::ExtLaser ? 470 : 459);
            return Finish(builder);
        }
    }
    // The crates on the whole site go into the stock: the building removes every one of them when it is made, and
    // the record's own footprint is only made by the creation check below.
    int32_t sums[5] = {};
    // Counting is done on a copy with a footprint of its own, freed right afterwards, so that
    // record goes into the creation check untouched.
    tbuildingcreate site = record;
    site.footprint = RotatedShape(def.shape, record.dir);
    SumCratesUnderFootprint(site, sums);
    FreeShape(site.footprint);
    MaterialAmounts stock{sums[1], sums[2], sums[3]};
    const bool carried = human != nullptr && human->cargoMaterial >= Material::Cans &&
                         human->cargoMaterial <= Material::Aldurite && human->cargoAmount > 0;
    if (carried) {
        // Indexed by material number, with an empty slot 0; this holds only while cans, oil and
        // aldurite are 1, 2 and 3. The test in carried keeps other values out.
        int32_t* amounts[] = {nullptr, &stock.cans, &stock.oil, &stock.aldurite};
        *amounts[human->cargoMaterial] += human->cargoAmount;
    }
    // Only tests whether base and site stock can cover the cost. The charge comes later, after the
    // control limit and creation checks, so a refusal by those costs the side nothing.
    if (!store && !PayForBuilding(type, base, stock, false)) {
        PostSideMessageId(builder.side, 455, 2500, true);
        builder.alertUntilMs = static_cast<int32_t>(platform::GetTickCount() + 1000u);
        return Finish(builder);
    }
    // Turrets and behemoths count against the side's limit for computer-controlled vehicles.
    if ((kind == BuildingKind::Turret || kind == BuildingKind::Behemoth) &&
        !UnderControlLimit(builder.side, VehicleControl::Computer)) {
        ReportControlLimit(builder, VehicleControl::Computer);
        return Finish(builder);
    }
    int32_t messageId = 0;
    if (!CanCreateBuilding(record, true, messageId, true)) {
        // A failure after the footprint was made may be due to things standing on the site. They
        // are asked to clear it and the order is kept, so Build runs again after a wait of 10.
        // noStop counts the tries: starting from 0, 35 are allowed, and the next failure ends the
        // order.
        if (record.footprintMade && builder.noStop < 35) {
            ClearBuildingSite(builder, record);
            WaitFor(builder, 10);
            builder.noStop += 1;
            return;
        }
        builder.noStop = 0;
        Message(builder, messageId != 0 ? messageId : (type == 37 ? 442 : 443));
        return Finish(builder);
    }
    if (!store) PayForBuildingFromStock(type, base, stock);
    // The new building joins the base that pays for it; a depot, warehouse or fort asks for a base of its own, so
    // that the refund below has a pool to go to and the base's later buildings have a base to join.
    record.baseNumber = static_cast<int16_t>(store ? -1 : base);
    // True when the builder counts as placed but is not the occupant of its cell. It is then put
    // on the map just while the building is created and taken off again; the same flag must steer
    // both calls.
    const bool wasPlaced =
        builder.placed && IsHexOnMap(builder.x, builder.y) && MapCell(builder.x, builder.y).occupant != &builder;
    if (wasPlaced) PlaceObjectOnMap(builder, false);
    tbuilding* b = NewBuildingObject(record);
    if (wasPlaced) RemoveObjectFromMap(builder, false);
    if (b == nullptr) {
        Message(builder, 443);
        return Finish(builder);
    }
    TrampleGroundUnder(b, b->x, b->y, b->dir);
    // The crates under a new store and the builder's load become the stock of its base: 30 cans on
    // the site and 10 carried give it 40. The number is read from the building, since record only
    // holds -1 here.
    if (store) RefundToBase(b->baseNumber, CostRefund{stock.cans + stock.oil + stock.aldurite, stock});
    // Done only after the building exists, so a failed creation leaves the human his load. A
    // vehicle's cargo is not counted in and stays aboard.
    if (carried) {
        human->cargoMaterial = Material::None;
        human->cargoAmount = 0;
    }
    builder.noStop = 0;
    b->mason = nullptr;
    b->changed = true;
    b->activity = actUnderConstruction;
    b->activityFlag = true;
    b->activityParam3 = 0;
    b->state = 4;
    // A rules set without upgrade 6 builds at the neutral pace.
    const int32_t pace = UpgradeValue(6, b->side);
    // Build time scaled by pace in percent: a buildTime of 30 gives 600 at pace 100 and 400 at
    // pace 150. The fallback to 100 also prevents a division by zero.
    b->activityValue1 = def.buildTime * 20 * 100 / (pace > 0 ? pace : 100);
    b->activityValue2 = 1;
    b->lives = 1;
    b->maxLives = 1;
    CurrentSimHooks().RequestPanelRefresh(Panel::Base);
    // The build order is finished first and replaced by an 'h' on the new building, so the builder
    // goes straight on to construct it.
    Finish(builder);
    OrderNode* help = PushOrder(builder, false);
    help->letter = 'h';
    help->target = ObjectRef(b);
    RecountBases(b->baseNumber);
    if (PlayerTeamSees(*b)) CurrentWorldHooks().ForgetFogObjectsUnder(b);
    RaiseScriptEvent(BuildingStartedEvent, {b->id, builder.id});
}

// 'q': a human at the teleport's entrance, or a vehicle with the teleport two hexes straight ahead, is sent to its
// exit.
bool UseTeleport(tmapobject& object, tmapobject* target) {
    tbuilding* teleport = As<tbuilding>(target);
    if (!IsTeleport(teleport)) {
        Finish(object);
        return true;
    }
    // While the teleport recharges or has fewer than 251 lives the tick is taken but the order
    // kept, so the unit waits its turn.
    if (teleport->activity == actTeleportRecharge || teleport->lives < 251) return true;
    bool there = false;
    if (As<tclovek>(&object) != nullptr) {
        there = IsAtBuildingEntrance(&object, teleport);
    } else if (As<tvehicle>(&object) != nullptr) {
        const HexPos ahead = StepHex(StepHex({object.x, object.y}, object.dir), object.dir);
        there = OccupantAt(ahead.x, ahead.y) == teleport;
    }
    if (!there) return true;
    // An exit column of 0 means that no exit has been set; SetTeleportExit uses the same
    // convention.
    if (teleport->teleportExitX == 0) {
        Message(object, 449);
        teleport->alertUntilMs = static_cast<int32_t>(platform::GetTickCount());
        return true;
    }
    if (!TeleportObject(&object, teleport->teleportExitX, teleport->teleportExitY, 5)) {
        Message(object, 445);
        object.alertUntilMs = static_cast<int32_t>(platform::GetTickCount());
        return true;
    }
    object.activity = actTeleport;
    CurrentSimHooks().PlaySpecialSound(object, 1);
    // Whoever is linked to the teleported object would be left behind, so it waits for 60 and gets
    // its own 'q' order for the same teleport.
    if (tmapobject* pusher = FindLinkingObject(&object)) {
        pusher->activity = actWait;
        pusher->activityFlag = true;
        pusher->activityValue2 = 1;
        pusher->activityValue1 = 60;
        OrderNode* again = PushOrder(*pusher, pusher->planFlag);
        again->letter = 'q';
        again->target = ObjectRef(teleport);
    }
    teleport->activity = actTeleportRecharge;
    teleport->activityFlag = true;
    teleport->activityValue2 = 1;
    // The recharge is 35 for each point of the upgrade value plus the object's current
    // activityValue1, so it must be read after TeleportObject has run. With values of 10 and 20 it
    // is 350 + 20, or 370.
    teleport->activityValue1 = UpgradeValue(41, teleport->side) * 35 + object.activityValue1;
    RaiseScriptEvent(UnitTeleportedEvent, {teleport->id, object.id});
    Finish(object);
    return true;
}

// 'Q': a vehicle beside an idle recycling building, facing its way or the opposite way, drives in.
void Recycle(tmapobject& object, tmapobject* target) {
    tvehicle* vehicle = As<tvehicle>(&object);
    tbuilding* b = As<tbuilding>(target);
    // 0 means facing the same way and 3 the opposite way: a vehicle facing 1 and a building facing
    // 4 give (1 - 4 + 6) % 6 = 3. Without a building the value 1 fails the check below.
    const int32_t turn = b != nullptr ? (object.dir - b->dir + 6) % 6 : 1;
    if (vehicle == nullptr || b == nullptr || b->activity != actIdle || !IsNearBigVehicle(&object, b) ||
        (turn != 0 && turn != 3)) {
        // Not ready yet: the order is kept and everything is tested again after a wait of 35.
        object.activity = actWait;
        object.activityFlag = true;
        object.activityValue2 = 1;
        object.activityValue1 = 35;
        return;
    }
    object.activity = actRecycleEnter;
    object.activityFlag = true;
    object.activityValue2 = 0;
    object.activityValue1 = 150;
    object.state = 2;
    // Stored before Finish below, as the order that named the building is then over.
    object.actionTarget = ObjectRef(b);
    HexPos at{b->x, b->y};
    // A vehicle of size 4 that enters facing the opposite way aims one hex behind the building's
    // position, seen along the building's facing.
    if (vehicle->unitSize == 4 && turn != 0) at = StepHex(at, (b->dir + 3) % 6);
    vehicle->fromToPos[4] = static_cast<int16_t>(at.x);
    vehicle->fromToPos[5] = static_cast<int16_t>(at.y);
    // The building is held for the same 150 as the vehicle's entry. Being no longer idle, it
    // refuses other vehicles in the meantime.
    b->activity = actWait;
    b->activityFlag = true;
    b->activityValue2 = 0;
    b->activityValue1 = 150;
    Finish(object);
    if (IsCarrying(vehicle, true)) DropCargo(vehicle);
    CurrentWorldHooks().SetObjectSelected(vehicle, false);
    AddStatsEvent(RecycledStatsEvent, vehicle->side, 0);
}

// ',', 't': a human behind an out-of-fuel vehicle pushes it. A vehicle with fuel is boarded instead when it is a
// manual one without a driver (the order becomes 'E' and the tick is left to the arrival).
bool PushVehicle(tmapobject& object, OrderNode& order, tmapobject* target) {
    tclovek* human = As<tclovek>(&object);
    tvehicle* vehicle = As<tvehicle>(target);
    if (human == nullptr || vehicle == nullptr) {
        Finish(object);
        return true;
    }
    if (!vehicle->outOfFuel) {
        if (vehicle->control == VehicleControl::Manual && vehicle->driver.get() == nullptr) {
            order.letter = 'E';
            return false;
        }
        Finish(object);
        return true;
    }
    if (!IsAtVehicleRear(human, vehicle)) return false;
    StartLink(*human, *vehicle);
    // The selection moves from the human to the vehicle for a 't' only. The letter then becomes
    // ',', so on later ticks the pushing goes on without changing the selection again.
    if (order.letter == 't' && MainSelectedObject.get() == human) {
        CurrentWorldHooks().SetObjectSelected(human, false);
        CurrentWorldHooks().SetObjectSelected(vehicle, true);
        MainSelectedObject = ObjectRef(vehicle);
    }
    order.letter = ',';
    return true;
}

// 'P', 's' of a player's or a script's unit, after the search: a 'P' has done its part once it is searched. A 'P'
// that found no way (or stands at its goal after failing), or an 's' without a way that is full or cannot approach
// the crate's place, gives up, and the unit goes to the nearest own depot: to deliver what it carries, else only
// there. Never takes the tick.
void ApproachOrCollect(tmapobject& object, int32_t searched) {
    if (!object.planFlag) return;
    bool failed = false;
    if (object.orders->letter == 'P') {
        // Saved and put back because finishing the order may change stateValue, and the end of a
        // 'P' is not meant to affect it.
        const int32_t nervousness = object.stateValue;
        Finish(object);
        object.stateValue = nervousness;
        if (searched < 1 && object.expireStopsAttack != 0) {
            failed = true;
            // The hook is called while the remaining orders are still in place, before Finish
            // changes the queue.
            if (object.taskHandle > 0) CurrentSimHooks().McOnOrderDropped(object);
            Finish(object);
        }
    } else if (searched == -1) {
        if (!CanCarryMore(&object, 1)) {
            // A full unit keeps its 's' here and has an order to the depot added; one that cannot
            // approach loses the 's' before that.
            failed = true;
        } else if (!ApproachFirstOrder(object)) {
            failed = true;
            Finish(object);
        }
    }
    if (!failed) return;
    if (IsCarrying(&object, true) && !IsCarrying(&object, false)) return;  // artefacts only
    // An 's' at the head of a unit with room is still worth pursuing, so no trip to the depot is
    // added.
    if (object.orders != nullptr && object.orders->letter == 's' && CanCarryMore(&object, 1)) return;
    OrderNode* order = PushOrder(object, object.planFlag);
    order->letter = IsCarrying(&object, false) ? 'v' : 'M';
    tmapobject* depot = NearestOwnDepot(&object);
    if (depot == nullptr) {
        // The order was added before a depot was looked for, so it has to be taken out again when
        // the side has none.
        DeleteOrder(object, order);
        return;
    }
    order->target = ObjectRef(depot);
    order->x = depot->x;
    order->y = depot->y;
}

// 'E': the human steps into the vehicle (or other target) next to it; a Mastodont that stands is first asked to lie
// down.
void Board(tmapobject& object, tmapobject* target, int32_t waitCannot) {
    if (const tvehicle* vehicle = As<tvehicle>(target)) {
        if (vehicle->driver.get() != nullptr ||
            int64_t{vehicle->driverLockTick} > int64_t{CurrentTick} + DriverLockSlack || vehicle->lives <= 250 ||
            !CanBeDrivenBy(vehicle, &object)) {
            return Finish(object);
        }
    }
    if (!IsNeighbourObject(&object, target)) return WaitFor(object, waitCannot);
    if (IsMastodon(target) && !(target->activity == actAnimate && target->phase == MountLying)) {
        // Asked to lie down only when it has no orders of its own. The human waits either way and
        // tries again later, as his order is kept.
        if (target->orders == nullptr) LowerMount(*target);
        return WaitFor(object, waitCannot);
    }
    const int32_t direction = HexDirection(object.x, object.y, target->x, target->y);
    // The step is stored as direction plus one, so directions 0 to 5 become 1 to 6. A result
    // outside that range sets no step.
    if (direction >= 0 && direction < 6) object.plan = direction + 1;
}

// 'T': the tamer turns to the creature it would tame, a step at a time, and tames it once it faces it.
void Tame(tmapobject& object, tmapobject* preferred) {
    tmapobject* creature = FindTameTarget(object, preferred);
    if (creature == nullptr) {
        Message(object, 460);
        object.activity = actIdle;
        object.activityFlag = true;
        return Finish(object);
    }
    const int32_t direction = HexDirection(object.x, object.y, creature->x, creature->y);
    if (direction == object.dir) {
        StartActivity(object, actTame, TameTicks, 0);
        // The creature found is stored for the taming activity, since it may differ from the
        // order's preferred target. The order itself is not finished here.
        object.actionTarget = ObjectRef(creature);
    } else if ((direction - object.dir + 6) % 6 < 3) {
        object.moveDir = static_cast<uint8_t>((object.dir + 1) % 6);
        StartActivity(object, actTurnRight, TameTurnTicks, 0);
    } else {
        object.moveDir = static_cast<uint8_t>((object.dir + 5) % 6);
        StartActivity(object, actTurnLeft, TameTurnTicks, 0);
    }
}

// 'L': standing on the order's hex, the scientist moves the exit of the teleport numbered param1 there.
void SetTeleportExit(tmapobject& object, const OrderNode& order, int32_t waitCannot) {
    WaitFor(object, waitCannot, true);
    tbuilding* teleport = As<tbuilding>(ObjectAt(order.param1));
    bool placed = false;
    // All three must hold: the scientist is on the hex itself, not just near it, and param1 still
    // names a teleport.
    if (object.x == order.x && object.y == order.y && IsTeleport(teleport)) {
        if (teleport->teleportExitX != 0) {
            RemoveMapMarker(teleport->teleportExitX, teleport->teleportExitY, MarkerKind::TeleportExit);
        }
        placed = AddMapMarker(order.x, order.y, MarkerKind::TeleportExit, object.side);
        if (placed) {
            teleport->teleportExitX = order.x;
            teleport->teleportExitY = order.y;
            RefreshMapMarkers();
        }
    }
    if (!placed) Message(object, 446);
    Finish(object);
}

// 'g': beside (or on) the element of the order's hex, when its kind may carry one, a hidden camera is placed in it.
void HideCamera(tmapobject& object, const OrderNode& order, int32_t waitCannot) {
    WaitFor(object, waitCannot, true);
    // The hex is checked before the cell is read, and the element's set before it indexes
    // DefEnvironments, so an order for a hex off the map only leads to the message.
    const tenvelement* element = IsHexOnMap(order.x, order.y) ? MapCell(order.x, order.y).element : nullptr;
    const bool fits = element != nullptr && element->set >= 1 && element->set <= MaxEnvironment &&
                      DefEnvironments.element[element->set].camera;
    if (fits && HexDistance(object.x, object.y, order.x, order.y) <= 1) {
        AddSeeingPlace(object.side, order.x, order.y, UpgradeValue(UpgradeEntry::CameraRadius, object.side), -1);
    } else {
        Message(object, 448);
    }
    Finish(object);
}

// 'G': within two hexes of an aldurium source the side knows, the scientist starts contaminating it, unless that is
// already under way.
void Contaminate(tmapobject& object, const OrderNode& order) {
    if (HexDistance(object.x, object.y, order.x, order.y) > 2 || !IsAlduriumSourceAt(order.x, order.y, object.side)) {
        return Finish(object);
    }
    bool queued = false;
    // Looks for a contamination already pending on this very hex. The visitor cannot stop early,
    // so queued must stay true once it has been set.
    VisitDelayedEffects(DepositContaminationKind, [&](const DelayedEffectView& effect) {
        queued = queued || (effect.x == order.x && effect.y == order.y);
    });
    if (queued) {
        Message(object, 447);
        return Finish(object);
    }
    const int32_t direction = HexDirection(object.x, object.y, order.x, order.y);
    // The scientist may stand up to two hexes away or on the source itself, so he is turned only
    // if a direction from 0 to 5 results.
    if (direction >= 0 && direction < 6) object.dir = static_cast<uint8_t>(direction);
    object.state = 4;
    StartActivity(object, actContaminate, ContaminationStep, 0);
    if (tclovek* human = As<tclovek>(&object)) human->other2 = true;
    object.noStop = 0;
}

// The shot kinds that end an attack on a hex once nothing stands there.
bool EndsOnEmptyHex(uint8_t shotKind) {
    return shotKind == 1 || shotKind == 2 || shotKind == 3 || shotKind == 5 || shotKind == 8;
}

bool IsMoveLetter(const OrderNode* order) {
    return order != nullptr && (order->letter == 'M' || order->letter == 'a');
}

}  // namespace

// Runs before the arrival step. True means that the tick is used up; false lets the approach or
// arrival go on with the order as it now stands, possibly with a new letter. searched is the
// result of the path search, -1 when no way was found. After a Finish in any case the order
// reference must not be used again.
bool RunApproachActions(tmapobject& object, int32_t searched) {
    if (object.orders == nullptr) return false;
    OrderNode& order = *object.orders;
    tmapobject* target = order.target.get();
    switch (order.letter) {
        case ',':
        case 't': return PushVehicle(object, order, target);
        case '<': return FetchMaterial(object, target);
        case 'A': {
            const tclovek* human = As<tclovek>(&object);
            const bool beast = human != nullptr && (human->humanClass == 14 || human->humanClass == 21);
            // Humans of classes 14 and 21 give up an attack as soon as no way is found; other
            // attackers keep the order and are left to the arrival step.
            if (beast && searched == -1) {
                Finish(object);
                return true;
            }
            return false;
        }
        case 'C':
        case 'N':
            if (object.planFlag && searched == -1) {
                // The collecting order ends first, and only then is the unit sent off to unload.
                Finish(object);
                SendToUnload(object, true);
                return true;
            }
            return false;
        case 'P':
        case 's': ApproachOrCollect(object, searched); return false;
        case 'V':
        case 'v':
            if (object.planFlag && searched == -1) {
                Finish(object);
                return true;
            }
            return false;
        case 'q': return UseTeleport(object, target);
        case 'e': return EnterBuilding(object, target);
        case 'O': return RefuelOther(object, target);
        case 'X': return RefuelSelf(object, target);
        case 'h': {
            tbuilding* building = As<tbuilding>(target);
            return WorkNextTo(
                object, target, [&] { return building != nullptr && building->activity == actUnderConstruction; },
                [&] { StartConstruction(object, *building); });
        }
        case 'l':
            if (target != nullptr && TouchesObject(&object, target) &&
                !(IsWoundedLiving(target) || NeedsHealing(target))) {
                Finish(object);
                // Forgetting the patient matters for the event below: it is raised only when
                // actionTarget is another object, so a later healing of the same patient is
                // announced again.
                object.actionTarget = ObjectRef();
                return true;
            }
            return WorkNextTo(
                object, target, [&] { return true; },
                [&] {
                    if (object.actionTarget.get() != target)
                        RaiseScriptEvent(HealStartedEvent, {target->id, object.id});
                    StartHealing(object, *target);
                });
        case 'o': {
            tbuilding* building = As<tbuilding>(target);
            return WorkNextTo(
                object, target, [&] { return building != nullptr && NeedsRepairBy(building, &object); },
                [&] { StartBuildingRepair(object, *building); });
        }
        case 'r': {
            tvehicle* vehicle = As<tvehicle>(target);
            return WorkNextTo(
                object, target,
                [&] { return vehicle != nullptr && (IsDamagedMachine(vehicle) || NeedsRepair(vehicle)); },
                [&] { StartVehicleRepair(object, *vehicle); });
        }
        case 'k':
            // Works on a touching vehicle only if it is computer controlled, otherwise the order
            // ends. The hacker faces the target and starts over with noStop at 0, and the order
            // stays in place while the activity runs.
            return WorkNextTo(
                object, target, [&] { return IsComputerVehicle(target); },
                [&] {
                    object.noStop = 0;
                    object.dir = static_cast<uint8_t>(HexDirection(object.x, object.y, target->x, target->y));
                    object.activity = actHack;
                    object.activityFlag = true;
                    object.activityValue2 = 0;
                    object.activityValue1 = 10;
                    object.actionTarget = ObjectRef(target);
                    if (tclovek* human = As<tclovek>(&object)) human->other2 = false;
                    object.state = 4;
                });
        default: return false;
    }
}

void RunArrivalActions(tmapobject& object, int32_t searched) {
    if (object.orders == nullptr) return;
    OrderNode& order = *object.orders;
    tmapobject* target = order.target.get();
    const tmicrologic& waits = MicroLogicParams;
    const bool human = As<tclovek>(&object) != nullptr;
    switch (order.letter) {
        case 'B':
        case 'f':
            // A human on the hex itself may build even if the search failed. Otherwise a human or
            // vehicle builds only if a way was found, and any other case ends the order.
            if ((human && object.x == order.x && object.y == order.y) ||
                ((human || As<tvehicle>(&object) != nullptr) && searched != -1)) {
                return Build(object);
            }
            return Finish(object);
        case 'Q': return Recycle(object, target);
        case '+':
        case '~':
        case '^': return Finish(object);
        case 'C':
        case 'N':
        case 'V':
        case 's':
        case 'v': return HandleMaterial(object);
        case '5': return GiveCargo(object, target);
        case 'M':
            if (target != nullptr) {
                // With a target, 'M' means following. It ends if another order waits or if the
                // target is a building already in touch; otherwise the unit waits and the order
                // stays, so it keeps following.
                if (order.next != nullptr) return Finish(object);
                if (As<tbuilding>(target) != nullptr && TouchesObject(&object, target)) return Finish(object);
                return WaitFor(object, waits.waitFollow);
            }
            [[fallthrough]];
        case 'a': {
            // Worked out before Finish, because order.next cannot be read afterwards. The unit
            // speaks only at the end of a chain of moves, not at each point on the way.
            const bool say = object.planFlag && !IsMoveLetter(order.next);
            Finish(object);
            if (say) CurrentWorldHooks().SayExclamation(2, &object, 16, 0, 0);
            return;
        }
        case 'A':
            if (target == nullptr) return Finish(object);
            // Only humans start the attack here. Others just wait, with a different length
            // depending on whether they can fire, and keep the order.
            if (human) {
                if (CanFireAt(&object, target)) return StartAttack(object, *target);
                return WaitFor(object, waits.waitCannot);
            }
            return WaitFor(object, CanFireAt(&object, target) ? waits.waitAttack : waits.waitCannot);
        case '|':
            WaitFor(object, waits.waitCannot);
            if (!CanFireAtHex(&object, order.x, order.y)) return Finish(object);
            // The wait set above is for a shot that is not possible; once the hex can be fired at,
            // the attack wait replaces it.
            object.activityValue1 = waits.waitAttack;
            if (human) StartAimAtHex(object, order.x, order.y);
            // With these shot kinds the order ends after this shot if nothing stands on the hex;
            // with others the fire at the hex goes on.
            if (EndsOnEmptyHex(object.shotKind) && OccupantAt(order.x, order.y) == nullptr) Finish(object);
            return;
        case 'E':
            if (target == nullptr) return Finish(object);
            return Board(object, target, waits.waitCannot);
        case 'T': return Tame(object, target);
        case 'L': return SetTeleportExit(object, order, waits.waitCannot);
        case 'g': return HideCamera(object, order, waits.waitCannot);
        case 'G': return Contaminate(object, order);
        case '>': Finish(object); return DropMakeWayRequest(object);
        case 'p':
            object.state = 2;
            object.activity = actPlaceCharge;
            object.activityValue2 = 0;
            object.activityValue1 = 60;
            if (tclovek* h = As<tclovek>(&object)) h->other2 = true;
            return;
        // Unlike '|', these orders are not finished when the hex cannot be fired at: the unit
        // waits and tries again.
        case '&':
        case '%':
            WaitFor(object, waits.waitCannot, true);
            if (CanFireAtHex(&object, order.x, order.y)) StartAimAtHex(object, order.x, order.y);
            return;
        case 'n':
            WaitFor(object, waits.waitCannot, true);
            if (target != nullptr && CanFireAt(&object, target)) StartAttack(object, *target);
            return;
        case 'Y':
            if (target != nullptr && IsTargetInReach(object, target->x, target->y)) {
                StartAttack(object, *target);
                // StartAttack is used for its preparation. Only if it really led to aiming is the
                // activity turned into dismantling and the building's dismantle count raised;
                // otherwise neither changes.
                if (object.activity == actAim) {
                    object.activity = actDismantle;
                    object.activityValue1 = 30;
                    object.actionTarget = ObjectRef(target);
                    if (tbuilding* b = As<tbuilding>(target)) b->dismantle += 1;
                }
            }
            return;
        default:
            if (order.letter == 'B') Message(object, 443);
            return Finish(object);
    }
}

}  // namespace sim

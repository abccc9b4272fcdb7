/*
 * Decides for each placed object without lives whether it goes in this call, then carries the
 * removal out. RemoveDestroyedObjects passes one object at a time to JudgeDestroyed, which starts
 * effects, counts the loss and fills in the materials left; only on true does RemoveDestroyed
 * raise the events, remove the object and throw the crates. Wrecks and ruins wait on their dying
 * counter, which nothing here lowers for objects in the table. Script handlers may remove objects
 * midway, so references are looked up again after the events. A second pass ages the objects off
 * the table.
 */
#include "gameflow/destroyed_objects.h"

#include <vector>

#include "script/script_events.h"
#include "simulation/explosions.h"
#include "simulation/sim_hooks.h"
#include "world/bases.h"
#include "world/cargo_drops.h"
#include "world/corpses.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/stats_history.h"

namespace flow {
namespace {

using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

// The script events of the removal.
constexpr int32_t UnitDestroyedEvent = 2;
constexpr int32_t HumanDestroyedEvent = 26;
constexpr int32_t VehicleDestroyedEvent = 27;

// The side a loss is counted against: the last attacker's, -1 when none hit it.
int32_t DestroyerSide(const tmapobject& o) {
    return o.lastAttackerSide <= 8 ? o.lastAttackerSide : -1;
}

void StartExplosion(const tmapobject& o, int32_t kind) {
    sim::CurrentSimHooks().AddExplosion(o.x, o.y, 6, kind, 1, 0, 0);
}

// The explosion of the building's type, 0 none.
int32_t BuildingExplosionKind(const tbuilding& building) {
    // Keeps the table index within 1..MaxBuilding; a type outside it counts as having no
    // explosion.
    if (building.buildingType < 1 || building.buildingType > world::MaxBuilding) return 0;
    switch (world::DefBuildings.building[building.buildingType].groundMarkType) {
        case 1: return SmallBuildingExplosionKind;
        case 2: return LargeBuildingExplosionKind;
        default: return 0;
    }
}

// Steps 1 to 3 for one object: what it starts and leaves; true when it goes.
bool JudgeDestroyed(tmapobject& o, world::WreckAmounts& left) {
    if (tclovek* human = world::As<tclovek>(&o)) {
        if (human->dying != -1) return false;
        if (human->container.get() == nullptr) world::NewHumanCorpse(*human);
        world::RecordObjectLoss(human, DestroyerSide(*human));
        return true;
    }
    if (tvehicle* vehicle = world::As<tvehicle>(&o)) {
        const bool animal = world::IsMastodon(vehicle);
        if (vehicle->dying == -1) {
            if (animal) {
                world::NewAnimalVehicleCorpse(*vehicle);
                world::RecordObjectLoss(vehicle, DestroyerSide(*vehicle));
                return true;
            }
            StartExplosion(*vehicle, WreckExplosionKind);
        }
        // A vehicle at -1 that has just started its explosion stops here too, as -1 is not below
        // -20: it still stays at -20 and goes at -21. An animal with any counter but -1 stays.
        if (animal || vehicle->dying >= WreckRemovalCounter) return false;
        sim::ExplosionDamage(vehicle, 0, 0);
        world::RecordObjectLoss(vehicle, DestroyerSide(*vehicle));
        return true;
    }
    tbuilding* building = world::As<tbuilding>(&o);
    if (building == nullptr) return false;
    const bool dismantled = building->dismantle != 0;
    if (building->dying == -1 && !(dismantled && building->maxLives >= QuietDismantleLives)) {
        if (const int32_t kind = BuildingExplosionKind(*building); kind != 0) StartExplosion(*building, kind);
    }
    // A dismantled building goes whatever its counter says, while a ruin waits until -21.
    if (building->dying >= WreckRemovalCounter && !dismantled) return false;
    const int32_t kind = world::ObjectBuildingKind(building);
    const bool store = kind == world::BuildingKind::Depot || kind == world::BuildingKind::Warehouse ||
                       kind == world::BuildingKind::Fort;
    // The store of a base is tested first, so a dismantled depot leaves its pool's materials and
    // no refund, and without a pool it leaves nothing.
    if (store && building->baseNumber > 0) {
        if (const world::ResourcePool* pool = world::PoolOfBase(building->baseNumber)) {
            left = {DepotWreckScatter, pool->cans, pool->oil, pool->aldurite, 0};
            world::ShrinkWreckMaterials(left);
        }
    } else if (dismantled) {
        const world::CostRefund refund = world::BuildingRefund(building, 0.5);
        // The first value is both the flag RemoveDestroyed tests and the scatter radius. A refund
        // of 15 cans leaves 20.
        left = {DismantleScatter, refund.amounts.cans + DismantleExtraCans, refund.amounts.oil, refund.amounts.aldurite,
                0};
    }
    world::RecordObjectLoss(building, DestroyerSide(*building));
    if (!dismantled) sim::ExplosionDamage(building, 0, 0);
    return true;
}

// Step 4: the events, the removal and the crates.
void RemoveDestroyed(tmapobject& o, world::WreckAmounts& left) {
    // Number and place are copied because a handler may remove the object during the events; after
    // them only this reference tells whether it still exists.
    const world::ObjectRef ref(&o);
    const int32_t number = o.id;
    const int32_t x = o.x;
    const int32_t y = o.y;
    world::Ref<tclovek> driver;
    if (tclovek* human = world::As<tclovek>(&o)) {
        human->dying = HumanEventCounter;
        zorl::ZORL_raise_event8(HumanDestroyedEvent, number, human->side, human->nation, x, y, human->dir,
                                human->gender, human->humanClass);
    } else if (tvehicle* vehicle = world::As<tvehicle>(&o)) {
        driver = vehicle->driver;
        zorl::ZORL_raise_event10(VehicleDestroyedEvent, number, vehicle->side, vehicle->nation, x, y, vehicle->dir,
                                 vehicle->chassis, vehicle->control, vehicle->engine, vehicle->weapon);
    }
    zorl::ZORL_raise_event1(UnitDestroyedEvent, number);
    // The reference is asked again, so a driver removed by an earlier handler raises no event.
    if (const tclovek* d = driver.get()) zorl::ZORL_raise_event1(UnitDestroyedEvent, d->id);
    if (tmapobject* still = ref.get()) {
        if (tclovek* human = world::As<tclovek>(still)) human->dying = -1;
        // The driver the vehicle holds as it goes dies with it; one a handler let out stays.
        const tvehicle* vehicle = world::As<tvehicle>(still);
        driver = vehicle != nullptr ? vehicle->driver : nullptr;
        world::RemoveGameObject(*still, true);
        // Tested after the vehicle's removal: a driver who by then stands on the map or is in a
        // container stays.
        if (tclovek* d = driver.get(); d != nullptr && !d->placed && d->container.get() == nullptr)
            world::RemoveGameObject(*d, true);
    }
    if (left.flag > 0) world::ScatterWreckCrates(left, x, y, left.flag);
}

}  // namespace

void RemoveDestroyedObjects() {
    for (int32_t n = 1; n <= world::ObjectTableSize; ++n) {
        tmapobject* o = world::ObjectAt(n);
        if (o == nullptr || !o->placed || o->lives > 0) continue;
        // Fresh for each object, so one object's materials are not thrown again for the next.
        world::WreckAmounts left;
        if (JudgeDestroyed(*o, left)) RemoveDestroyed(*o, left);
    }
    // References are gathered first because a removal can change the list being walked; one whose
    // object has gone meanwhile is skipped below.
    std::vector<world::ObjectRef> offTable;
    for (tmapobject* o : world::OffTableObjects()) offTable.emplace_back(o);
    for (const world::ObjectRef& ref : offTable) {
        tmapobject* o = ref.get();
        if (o == nullptr || o->dying >= 0) continue;
        // Counted down before the test: an object at -1 goes in the fifteenth call, when it
        // reaches -16.
        --o->dying;
        if (o->dying < OffTableRemovalCounter) world::RemoveGameObject(*o, true);
    }
}

}  // namespace flow

/*
 * Balances power for each resource pool and answers what a building draws, gives or can do with
 * it. RecountBases chooses the pools; RecountBasePool clears a pool's totals, sums demand and
 * plant output in a first pass, then switches plants on in a second until demand is met, and
 * derives `powerLevel`. BasePowerRoll later reads that level. The demand functions serve both
 * recounts and plain queries: the shared BaseRecountActive flag decides whether they may also
 * switch factory extensions.
 */
#include "world/power.h"

#include <array>

#include "core/random_streams.h"
#include "world/base_seams.h"
#include "world/bases.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/map_markers.h"
#include "world/object_finders.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/placement_seams.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"

namespace world {

// FactoryPowerDemand and RestartFactoryExtensions change extensions only while this is true; at
// other times they leave every activity as it is.
bool BaseRecountActive = false;

namespace {

// Lab research that needs an apeman at work.
constexpr std::array<int32_t, 4> ApemanResearchTechs{2, 3, 4, 11};
// The draw of a lab researching without a technology.
constexpr int32_t IdleResearchPower = 50;
// Plant kinds.
constexpr int32_t SolarPlantKind = 27;
constexpr int32_t AldurPlantKind = 28;

// While set, a factory asked for its demand switches its extensions; cleared again however the ask ends.
class RecountScope {
public:
    // Scopes must not nest: the destructor writes false instead of restoring the earlier value, so
    // an inner scope would end the outer one's effect.
    RecountScope() { BaseRecountActive = true; }
    ~RecountScope() { BaseRecountActive = false; }
    RecountScope(const RecountScope&) = delete;
    RecountScope& operator=(const RecountScope&) = delete;
};

// Relies on the extension kinds being numbered without gaps from ExtTrack to ExtLaser; a kind
// added outside that range would be counted twice by RecountBasePool.
bool IsPowerExtensionKind(int32_t kind) {
    return kind >= BuildingKind::ExtTrack && kind <= BuildingKind::ExtLaser;
}

bool IsBunkerOrTurretKind(int32_t kind) {
    return kind == BuildingKind::Bunker || kind == BuildingKind::Turret;
}

bool IsLabKind(int32_t kind) {
    return kind >= BuildingKind::Lab && kind <= BuildingKind::LabFull;
}

// The extension kinds the factory's current product needs: its chassis, engine, control and weapon (0 for a part
// number outside its table, which needs none).
std::array<int32_t, 4> ProductExtensionKinds(const tbuilding& factory) {
    const auto part = [&factory](int32_t i) { return factory.research[i]; };
    std::array<int32_t, 4> kinds{};
    // Slots 1 to 4 of `research` hold the part numbers. Each test keeps the index inside its own
    // table, and a failed one leaves that entry at 0.
    if (part(1) >= 1 && part(1) <= MaxChassis) kinds[0] = DefVehicles.chassis[static_cast<size_t>(part(1))].producedIn;
    if (part(2) >= 1 && part(2) <= MaxEngine) kinds[1] = DefVehicles.engine[static_cast<size_t>(part(2))].producedIn;
    if (part(3) >= 1 && part(3) <= MaxControl) kinds[2] = DefVehicles.control[static_cast<size_t>(part(3))].producedIn;
    if (part(4) >= 1 && part(4) <= MaxWeapon) kinds[3] = DefVehicles.weapon[static_cast<size_t>(part(4))].producedIn;
    return kinds;
}

bool HasOccupantOfClassType(const tbuilding& building, int32_t classType) {
    // Occupant slots count from 1. The cap keeps the loop inside the array should the count exceed
    // it, and empty slots are passed over.
    const int32_t count = Min(static_cast<int32_t>(building.occupantCount), MaxOccupants);
    for (int32_t i = 1; i <= count; ++i) {
        const tclovek* occupant = building.occupants[i].get();
        if (occupant != nullptr && ClassTypeOfClass(occupant->humanClass) == classType) return true;
    }
    return false;
}

// Sets the activity and raises the activity flag.
void SwitchActivity(tmapobject& object, uint32_t activity) {
    object.activity = activity;
    object.activityFlag = true;
}

// Every placed building whose base draws on the pool, in number order.
template <typename F>
void ForEachBuildingOfPool(const ResourcePool& pool, F&& f) {
    for (tmapobject& object : TableObjects()) {
        tbuilding* building = As<tbuilding>(&object);
        // Pools are compared by address, so bases sharing one pool are all covered, whatever their
        // numbers.
        if (building != nullptr && building->placed && PoolOfBase(building->baseNumber) == &pool) f(*building);
    }
}

void RestartDrain(tbuilding& building) {
    StopDrainingPower(building);
    StartDrainingPower(building);
}

void RefreshOperatorsOf(tbuilding& tower) {
    const int32_t count = Min(static_cast<int32_t>(tower.occupantCount), MaxOccupants);
    for (int32_t i = 1; i <= count; ++i) {
        tclovek* occupant = tower.occupants[i].get();
        // Occupants steering no remote vehicles have nothing to refresh.
        if (occupant != nullptr && occupant->remoteCount > 0) RefreshRemoteVehicles(*occupant);
    }
}

}  // namespace

// The sign carries the role: positive is a draw, negative a plant's output. A type outside the
// table gives 0, which RecountBasePool treats as neither.
int32_t TypePower(int32_t buildingType) {
    if (buildingType < 1 || buildingType > MaxBuilding) return 0;
    return DefBuildings.building[static_cast<size_t>(buildingType)].power;
}

int32_t BuildingPowerDemand(tmapobject* object) {
    tbuilding* building = As<tbuilding>(object);
    if (building == nullptr) return 0;
    const int32_t kind = ObjectBuildingKind(building);
    const int32_t power = TypePower(building->buildingType);
    if (kind == BuildingKind::Factory) {
        // CanBuildingWork is asked first, so a factory lacking staff or a needed extension draws
        // nothing and, during a recount, has its running extensions stopped.
        if (building->activity == actProduce && CanBuildingWork(building)) return FactoryPowerDemand(*building);
        RestartFactoryExtensions(*building);
        return 0;
    }
    if (IsLabKind(kind) && building->activity == actResearch && CanBuildingWork(building)) {
        const int32_t tech = building->researchTech;
        if (tech == 0) return IdleResearchPower;
        if (tech > MaxTechnology) return 0;
        const int32_t labKind = DefTechnologies[static_cast<size_t>(tech)].laboratory;
        // The draw follows the technology's laboratory kind in the lab's own nation, not the type
        // of the lab doing the research.
        return TypePower(FindBuildingTypeOfNation(labKind, building->nation));
    }
    // Staff alone is not enough here: the draw starts when `firing` is set. A control tower, by
    // contrast, draws as soon as it is staffed.
    if (IsBunkerOrTurretKind(kind)) return IsStaffed(building) && building->firing != 0 ? power : 0;
    if (kind == BuildingKind::ControlTower) return IsStaffed(building) ? power : 0;
    return building->activity == actProduce ? power : 0;
}

int32_t FactoryPowerDemand(tbuilding& factory) {
    if (factory.activity != actProduce) {
        RestartFactoryExtensions(factory);
        return 0;
    }
    const std::array<int32_t, 4> needed = ProductExtensionKinds(factory);
    int32_t demand = TypePower(factory.buildingType);
    for (const Ref<tbuilding>& slot : factory.extensionSlots) {
        tbuilding* extension = slot.get();
        if (extension == nullptr || !IsOperational(extension)) continue;
        // A plain query adds up the extensions already producing and switches none, so asking for
        // the demand has no side effect.
        if (!BaseRecountActive) {
            if (extension->activity == actProduce) demand += TypePower(extension->buildingType);
            continue;
        }
        const int32_t kind = ObjectBuildingKind(extension);
        const bool wanted = kind == needed[0] || kind == needed[1] || kind == needed[2] || kind == needed[3];
        if (wanted) {
            // The counters are set only on a start; an extension already producing keeps its own.
            // With a factory of 10 and two wanted extensions of 5, the demand comes to 20.
            if (extension->activity != actProduce) {
                SwitchActivity(*extension, actProduce);
                extension->activityValue2 = 5;
                extension->activityValue1 = 10;
            }
            demand += TypePower(extension->buildingType);
        } else if (extension->activity != 0) {
            // An operational extension the product does not need is stopped whatever it was doing,
            // and adds nothing to the demand.
            SwitchActivity(*extension, 0);
        }
    }
    return demand;
}

void RestartFactoryExtensions(tbuilding& factory) {
    // Without this guard a mere query through BuildingPowerDemand would stop running extensions.
    if (!BaseRecountActive) return;
    for (const Ref<tbuilding>& slot : factory.extensionSlots) {
        tbuilding* extension = slot.get();
        if (extension != nullptr && extension->activity == actProduce) SwitchActivity(*extension, 0);
    }
}

// The figure ignores activity and staffing, so it can exceed the present demand. Plants and types
// without a draw give 0.
int32_t BuildingNominalPower(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    if (building == nullptr) return 0;
    const int32_t power = TypePower(building->buildingType);
    if (power < 1) return 0;
    const int32_t kind = ObjectBuildingKind(building);
    if (kind == BuildingKind::Factory) {
        int32_t sum = power;
        int32_t filled = 0;
        int32_t smallest = 0;
        for (const Ref<tbuilding>& slot : building->extensionSlots) {
            const tbuilding* extension = slot.get();
            if (extension == nullptr) continue;
            const int32_t extensionPower = TypePower(extension->buildingType);
            sum += extensionPower;
            // The first extension sets the minimum; starting the comparison from 0 would leave 0
            // as the smallest for good.
            smallest = filled == 0 ? extensionPower : Min(smallest, extensionPower);
            ++filled;
        }
        // With every slot filled the smallest extension is left out. A factory of 10 with
        // extensions of 4, 6 and 8 sums to 28: the result is 24 if those fill all slots, 28 if one
        // is still empty.
        return filled == ExtensionSlotCount ? sum - smallest : sum;
    }
    // The larger of the two lab parts counts, not their sum; the lab's own type only has to have a
    // positive power to get this far.
    if (IsLabKind(kind)) return Max(TypePower(building->labPartA), TypePower(building->labPartB));
    return power;
}

int32_t PowerPlantOutput(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    if (building == nullptr) return 0;
    const int32_t power = TypePower(building->buildingType);
    // Only types with negative power are plants. The two special kinds take their output from the
    // side's upgrades; any other negates its type's power, so -30 gives 30.
    if (power >= 0) return 0;
    switch (ObjectBuildingKind(building)) {
        case AldurPlantKind: return UpgradeValue(UpgradeEntry::AldurPlantOutput, building->side);
        case SolarPlantKind: return UpgradeValue(UpgradeEntry::SolarPlantOutput, building->side);
        default: return -power;
    }
}

// A plant waiting in actGenerateIdle gives 0 here, though RecountBasePool still counts it in
// `output`.
int32_t BuildingPowerNow(const tmapobject* object) {
    return object != nullptr && object->activity == actGenerate ? PowerPlantOutput(object) : 0;
}

void RecountBasePool(ResourcePool& pool) {
    // Taken before the totals are cleared, since the time lapser check below compares the output
    // before and after.
    const bool hadNoOutput = pool.output == 0;
    pool.demand = 0;
    pool.nominal = 0;
    pool.supply = 0;
    pool.output = 0;
    int32_t solarSum = 0;
    bool sawLapser = false;
    bool sawTower = false;

    ForEachBuildingOfPool(pool, [&](tbuilding& building) {
        // A building this damaged adds to no total, and its activity is left as it is.
        if (building.lives <= UnfitLives) return;
        const int32_t power = TypePower(building.buildingType);
        const int32_t kind = ObjectBuildingKind(&building);
        if (power < 0) {
            if (building.activity == 0) {
                SwitchActivity(building, actGenerate);
                building.activityValue2 = 1;
                // A plant with no activity is started first. At level 3 the value is (3 + 10) * 4
                // = 52.
                building.activityValue1 = (building.level + 10) * 4;
            }
            // A plant busy with anything else contributes neither output nor supply.
            if (building.activity != actGenerate && building.activity != actGenerateIdle) return;
            const int32_t output = PowerPlantOutput(&building);
            // `output` sums what the plants could give, running or idle; `supply` counts only what
            // is switched on.
            pool.output += output;
            if (kind == AldurPlantKind) {
                pool.supply += output;
            } else {
                // Other plants are put on idle first, because the full demand is known only after
                // this pass; the second pass wakes those it needs.
                SwitchActivity(building, actGenerateIdle);
                if (kind == SolarPlantKind) solarSum += output;
            }
        } else if (power > 0) {
            if (building.activity == actUnderConstruction || building.activity == actBroken) return;
            // An extension's draw is already part of its factory's demand and nominal power, so
            // counting it here would double it.
            if (IsPowerExtensionKind(kind)) return;
            pool.nominal += BuildingNominalPower(&building);
            {
                // The scope covers just this call, so the flag is down again before the next
                // building.
                RecountScope recount;
                pool.demand += BuildingPowerDemand(&building);
            }
            if (HasTimeLapser(&building)) sawLapser = true;
            if (kind == BuildingKind::ControlTower) sawTower = true;
        }
    });

    // What other plants must cover once solar output is set aside. With demand 100, supply 20 and
    // solar 30 it is 50: two plants of 30 bring it to 20, then -10, and a third stays idle even if
    // the solar plant comes later in the table.
    int32_t oilNeed = Max(pool.demand - pool.supply - solarSum, 0);
    for (tmapobject& object : TableObjects()) {
        // Plants later in the table stay idle once demand is met.
        if (pool.supply >= pool.demand) break;
        tbuilding* building = As<tbuilding>(&object);
        if (building == nullptr || !building->placed || PoolOfBase(building->baseNumber) != &pool) continue;
        const int32_t power = TypePower(building->buildingType);
        if (power >= 0 || building->activity != actGenerateIdle) continue;
        switch (ObjectBuildingKind(building)) {
            case SolarPlantKind:
                // Written directly, since the first pass already raised the activity flag when it
                // put the plant on idle.
                building->activity = actGenerate;
                pool.supply += UpgradeValue(UpgradeEntry::SolarPlantOutput, building->side);
                break;
            case AldurPlantKind:
                building->activity = actGenerate;
                pool.supply += UpgradeValue(UpgradeEntry::AldurPlantOutput, building->side);
                break;
            default:
                if (oilNeed > 0) {
                    building->activity = actGenerate;
                    pool.supply += -power;
                    oilNeed -= -power;
                }
                break;
        }
    }

    // A whole percentage, rounded down: 2 of 3 gives 66. With no demand the first test fails, so
    // the level is 100 and nothing is divided by 0.
    pool.powerLevel = pool.supply < pool.demand ? static_cast<uint8_t>(pool.supply * 100 / pool.demand) : 100;

    // Drains restart only when the pool has gained its first output or lost its last; a mere
    // change of amount leaves them alone.
    if (sawLapser && hadNoOutput != (pool.output == 0)) {
        ForEachBuildingOfPool(pool, [](tbuilding& building) {
            if (IsBunkerOrTurretKind(ObjectBuildingKind(&building)) && building.turretWeapon == TimeLapserWeapon)
                RestartDrain(building);
        });
    }
    // Left to the end, when the pool's totals and level are final.
    if (sawTower) {
        ForEachBuildingOfPool(pool, [](tbuilding& building) {
            if (ObjectBuildingKind(&building) == BuildingKind::ControlTower) RefreshOperatorsOf(building);
        });
    }
}

void RecountBases(int32_t baseNumber) {
    // Base number 0 stands for every pool; numbers out of range are ignored, and nothing is
    // recounted while a game loads.
    if (GameStateLoading || baseNumber < 0 || baseNumber > BaseCount()) return;
    if (baseNumber > 0) {
        if (ResourcePool* pool = PoolOfBase(baseNumber)) RecountBasePool(*pool);
    } else {
        for (size_t i = 0; i < PoolList.size(); ++i) RecountBasePool(*PoolList[i]);
    }
    // Covers every placed time lapser, including those of pools not recounted above and those with
    // no pool, which count as unpowered.
    for (tmapobject& object : TableObjects()) {
        tbuilding* building = As<tbuilding>(&object);
        if (building == nullptr || !building->placed || building->turretWeapon != TimeLapserWeapon) continue;
        if (!IsBunkerOrTurretKind(ObjectBuildingKind(building))) continue;
        const ResourcePool* pool = PoolOfBase(building->baseNumber);
        const bool running = building->drainX != 0;
        const bool powered = pool != nullptr && pool->output > 0;
        // Only a mismatch restarts the drain, so one already in the right state is not disturbed.
        if (running != powered) RestartDrain(*building);
    }
    RefreshMapMarkers();
}

bool BasePowerRoll(int32_t baseNumber) {
    const ResourcePool* pool = PoolOfBase(baseNumber);
    // At level 0 and from 100 upwards the answer is fixed and no random number is drawn.
    if (pool == nullptr || pool->powerLevel == 0) return false;
    if (pool->powerLevel >= 100) return true;
    return core::RandomStream6(100) < pool->powerLevel;
}

bool CanBuildingWork(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    if (building == nullptr || !IsStaffed(building)) return false;
    const int32_t kind = ObjectBuildingKind(building);
    if ((kind == BuildingKind::Workshop || kind == BuildingKind::Factory) && building->activity == actProduce) {
        for (const int32_t needed : ProductExtensionKinds(*building)) {
            if (!FactoryHasExtension(building, needed)) return false;
        }
        // Without an apeman inside, work is blocked only while `activityValue2` is below a quarter
        // of `activityValue1`, rounded down: with 50 that means 0 to 11, and from 12 on the
        // factory can work without one.
        if (building->research[3] == VehicleControl::Apeman && FindApemanInside(building) == nullptr &&
            building->activityValue2 < building->activityValue1 / 4)
            return false;
    }
    if (IsLabKind(kind) && building->activity == actResearch) {
        for (const int32_t tech : ApemanResearchTechs) {
            // Only the listed technologies ask for an apeman; any other research needs no more
            // than the staffing checked above.
            if (building->researchTech == tech && !HasOccupantOfClassType(*building, ClassType::Apeman)) return false;
        }
    }
    return true;
}

bool IsWorkingBuilding(tmapobject* object) {
    if (object == nullptr || !CanBuildingWork(object)) return false;
    const tbuilding* building = As<tbuilding>(object);
    // The cast cannot give null, as CanBuildingWork has already refused anything but a building.
    // One that draws nothing at the moment counts as working even when its base has no power.
    return !(BuildingPowerDemand(object) > 0 && BaseUnpowered(building->baseNumber));
}

}  // namespace world

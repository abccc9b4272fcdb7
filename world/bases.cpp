/*
 * Keeps the bases of the sides and their resource pools, decides which base a building belongs to,
 * and settles costs against the pools. A base number is the place in BaseList counted from 1, and
 * buildings store it in baseNumber, so each change of the list must keep the stored numbers in
 * step. Founding a base and dissolving one in multi-base mode end in AssignBuildingsToBases, which
 * gives placed buildings holding 0 a number by position. BaseList and PoolList own their records;
 * a base only points at its pool, which several bases of a side may share.
 */
#include "world/bases.h"

#include <algorithm>
#include <memory>

#include "core/log_channels.h"
#include "platform/error.h"
#include "platform/rounding.h"
#include "world/base_seams.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/power.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"

namespace world {

namespace {

// New base numbers outside 1..this mark a broken list.
constexpr int32_t BaseNumberSanityLimit = 100;

// Relies on the extension kinds being numbered in one unbroken run from ExtTrack to ExtLaser.
bool IsBaseExtensionKind(int32_t kind) {
    return kind >= BuildingKind::ExtTrack && kind <= BuildingKind::ExtLaser;
}

// Number 0 is treated as no type, like numbers past the table, so callers test for nullptr instead
// of checking the range.
const tdefbuilding* BaseTypeDef(int32_t buildingType) {
    if (buildingType < 1 || buildingType > MaxBuilding) return nullptr;
    return &DefBuildings.building[static_cast<size_t>(buildingType)];
}

// Calls f(building) for every building of the table, placed or not, in number order.
template <typename F>
void ForEachTableBuilding(F&& f) {
    for (tmapobject& object : TableObjects()) {
        if (tbuilding* building = As<tbuilding>(&object)) f(*building);
    }
}

template <typename F>
void ForEachPlacedBuilding(F&& f) {
    ForEachTableBuilding([&f](tbuilding& building) {
        if (building.placed) f(building);
    });
}

// A control tower that joined a base brings its operators' vehicles in line.
void RefreshTowerOperators(tbuilding& building) {
    if (ObjectBuildingKind(&building) != BuildingKind::ControlTower) return;
    // The stored count is capped so that the loop stays within the occupant slots, which count
    // from 1; a slot inside the count may still be empty.
    const int32_t count = Min(static_cast<int32_t>(building.occupantCount), MaxOccupants);
    for (int32_t i = 1; i <= count; ++i) {
        tclovek* occupant = building.occupants[i].get();
        if (occupant != nullptr && occupant->remoteCount > 0) RefreshRemoteVehicles(*occupant);
    }
}

// A base without a pool counts as holding 0 cans when NearestBaseInReach compares two bases.
int32_t PoolCans(int32_t baseNumber) {
    const ResourcePool* pool = PoolOfBase(baseNumber);
    return pool != nullptr ? pool->cans : 0;
}

void AddPartCost(MaterialAmounts& sum, int32_t cans, int32_t oil, int32_t aldurite) {
    sum.cans += cans;
    sum.oil += oil;
    sum.aldurite += aldurite;
}

bool PoolHolds(const ResourcePool& pool, const MaterialAmounts& cost) {
    return pool.cans >= cost.cans && pool.oil >= cost.oil && pool.aldurite >= cost.aldurite;
}

// Does not check the amounts: PoolHolds must have said yes for the same cost, or the pool goes
// negative.
void TakeFromPool(ResourcePool& pool, const MaterialAmounts& cost) {
    pool.cans -= cost.cans;
    pool.oil -= cost.oil;
    pool.aldurite -= cost.aldurite;
}

// Pays one material from the stock first and the rest from the pool.
void PayMaterial(int32_t cost, int32_t& stock, int32_t& pool) {
    // With cost 50 and stock 30, the stock gives 30 and the pool 20. A negative stock gives
    // nothing and stays as it is. The caller must have checked that both together cover the cost.
    const int32_t fromStock = Max(0, Min(cost, stock));
    stock -= fromStock;
    pool -= cost - fromStock;
}

int32_t RoundedShare(int32_t amount, double factor) {
    return platform::RoundHalfEven32(static_cast<double>(amount) * factor);
}

// Gives 0 for a number that is no building type, so a missing part or predecessor adds nothing to
// a refund.
int32_t TypeCansCost(int32_t buildingType) {
    return BuildingTypeCost(buildingType).cans;
}

}  // namespace

// Returns nullptr for 0, the number of a building without a base, and for numbers past the list.
// The pointer stays good while other bases are added, but not once this base is erased.
BaseRecord* BaseAt(int32_t baseNumber) {
    if (baseNumber < 1 || baseNumber > BaseCount()) return nullptr;
    return BaseList[static_cast<size_t>(baseNumber - 1)].get();
}

ResourcePool* PoolOfBase(int32_t baseNumber) {
    BaseRecord* base = BaseAt(baseNumber);
    return base != nullptr ? base->pool : nullptr;
}

int32_t BaseCount() {
    return static_cast<int32_t>(BaseList.size());
}

// ---------------------------------------------------------------------------------------------------------------
// Founding and dissolving

void RegisterBase(tbuilding& depot) {
    const int32_t side = depot.side;
    // Outside multi-base mode a side has one base, so a further depot founds none. It gets 0 here,
    // and if placed it takes its number from AssignBuildingsToBases below like an ordinary
    // building.
    if (!IsDepotKind(&depot) || (!MultiBaseMode && LastBaseOfSide(side) != 0)) {
        depot.baseNumber = 0;
    } else {
        // Must equal the place the record takes in push_back below, as BaseAt finds it by that
        // place.
        const int32_t number = BaseCount() + 1;
        if (number < 1 || number > BaseNumberSanityLimit) throw platform::Error("Fatal error in bases!");
        if (number > MaxBases) {
            // A player or a script may place one depot too many; the game goes on with it outside every base.
            core::WriteLog(core::LogCrash, "Too many bases!");
            depot.baseNumber = 0;
        } else {
            ResourcePool* pool = nullptr;
            const int32_t lastPool = LastPoolOfSide(side);
            // Without PoolPerBase only the first base of a side creates a pool; later ones point
            // at the side's last pool.
            if (PoolPerBase || lastPool == 0) {
                auto fresh = std::make_unique<ResourcePool>();
                fresh->side = static_cast<uint8_t>(side);
                // The raw pointer is taken before the move, which leaves `fresh` empty; the pool
                // itself keeps its address inside PoolList.
                pool = fresh.get();
                PoolList.push_back(std::move(fresh));
            } else {
                pool = PoolList[static_cast<size_t>(lastPool - 1)].get();
            }
            auto base = std::make_unique<BaseRecord>();
            base->side = static_cast<uint8_t>(side);
            base->pool = pool;
            base->depot = &depot;
            BaseList.push_back(std::move(base));
            // Set before the assignment below, which skips buildings whose number is not 0.
            depot.baseNumber = static_cast<int16_t>(number);
        }
    }
    AssignBuildingsToBases();
}

void UnregisterBase(tbuilding& depot) {
    const int32_t number = depot.baseNumber;
    BaseRecord* base = BaseAt(number);
    // Only the depot named in the base's record can dissolve it; removing a second depot that
    // merely shares the number changes nothing.
    if (base == nullptr || base->depot.get() != &depot) return;

    // Here the base outlives its depot: the first other placed depot with the same number takes
    // over, and numbers and pool stay. Without a successor the record is left as it is.
    if (!MultiBaseMode) {
        tbuilding* successor = nullptr;
        ForEachPlacedBuilding([&](tbuilding& building) {
            if (successor == nullptr && &building != &depot && building.baseNumber == number && IsDepotKind(&building))
                successor = &building;
        });
        if (successor != nullptr) base->depot = successor;
        return;
    }

    ResourcePool* pool = base->pool;
    // Another base may point at the same pool, and erasing it then would leave that base with a
    // dead pointer.
    const bool shared = std::any_of(BaseList.begin(), BaseList.end(), [&](const std::unique_ptr<BaseRecord>& other) {
        return other.get() != base && other->pool == pool;
    });
    if (pool != nullptr && !shared) {
        const int32_t index = PoolIndex(pool);
        // PoolIndex counts from 1. This frees the pool while base->pool still holds its address,
        // so nothing may read it before the record is erased below.
        PoolList.erase(PoolList.begin() + (index - 1));
    }
    // Buildings off the map follow too, so that none keeps the number of another base.
    ForEachTableBuilding([&](tbuilding& building) {
        if (&building == &depot) return;
        if (building.baseNumber == number) {
            building.baseNumber = 0;
        } else if (building.baseNumber > number) {
            // Closes the gap in the numbering: when base 2 of 4 goes, buildings of base 3 become 2
            // and those of base 4 become 3, matching their places after the erase.
            --building.baseNumber;
        }
    });
    BaseList.erase(BaseList.begin() + (number - 1));
    // One past the last base: no base has this number, and since it is not 0 the assignment below
    // passes over the depot instead of giving it to a neighbouring base.
    depot.baseNumber = static_cast<int16_t>(BaseCount() + 1);
    AssignBuildingsToBases();
}

void AssignBuildingsToBases() {
    ForEachPlacedBuilding([](tbuilding& building) {
        // A number once given is kept even if another base is now nearer; ReassignToBase and
        // ReleaseBaseBuildings are the ways to change it.
        if (building.baseNumber != 0) return;
        building.baseNumber = static_cast<int16_t>(BuildingBaseNumber(&building));
        if (MultiBaseMode && building.baseNumber == 0 && IsDepotKind(&building)) {
            // A depot refused a base, or a map whose bases do not match its depots: the game goes on without it.
            core::WriteLog(core::LogCrash, "Depot with no base.");
            return;
        }
        RefreshTowerOperators(building);
    });
}

void ReassignToBase(int32_t baseNumber) {
    const BaseRecord* base = BaseAt(baseNumber);
    if (base == nullptr) return;
    const int32_t side = base->side;
    ForEachPlacedBuilding([&](tbuilding& building) {
        if (building.side != side || IsDepotKind(&building)) return;
        // Takes buildings from other bases of the side too, but only those whose position now
        // points to this base. It moves none away: a building of this base that is nearer to
        // another keeps its number. Depots are left out so that no base loses its own.
        if (BuildingBaseNumber(&building) != baseNumber) return;
        building.baseNumber = static_cast<int16_t>(baseNumber);
        RefreshTowerOperators(building);
    });
    RecountBases(0);
}

void ReleaseBaseBuildings(int32_t baseNumber) {
    const BaseRecord* base = BaseAt(baseNumber);
    if (base == nullptr) return;
    const tbuilding* depot = base->depot.get();
    ForEachPlacedBuilding([&](tbuilding& building) {
        // The depot keeps its number, so the base goes on existing. The released buildings may
        // come straight back in the assignment below if this base is still the choice for their
        // hex.
        if (building.baseNumber == baseNumber && &building != depot) building.baseNumber = 0;
    });
    AssignBuildingsToBases();
    RecountBases(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Reach

int32_t DepotReachDistance(const tbuilding* depot, int32_t x, int32_t y) {
    if (depot == nullptr || depot->lives <= UnfitLives) return OutOfReach;
    const bool building = depot->activity == actUnderConstruction;
    const tdefbuilding* def = BaseTypeDef(depot->buildingType);
    // A depot being built from nothing reaches nowhere, while one being upgraded from an earlier
    // type still serves its surroundings.
    if (building && (def == nullptr || def->upgradedFrom == -1)) return OutOfReach;
    int32_t distance = HexDistance(depot->x, depot->y, x, y);
    // A finished warehouse reaches 8 hexes further: a hex 20 away counts as 12, and one 5 away as
    // -3. During an upgrade the bonus is missing.
    if (!building && ObjectBuildingKind(depot) == BuildingKind::Warehouse) distance -= 8;
    return distance;
}

// Asks whether the building could newly join the base, so one that already belongs to it answers
// no. Depots do too, and extensions, whose base follows the building they face.
bool InBaseReach(const tmapobject* object, int32_t baseNumber) {
    const tbuilding* building = As<tbuilding>(object);
    const BaseRecord* base = BaseAt(baseNumber);
    if (building == nullptr || base == nullptr || !building->placed || building->side != base->side) return false;
    if (building->baseNumber == baseNumber || IsDepotKind(building)) return false;
    if (IsBaseExtensionKind(ObjectBuildingKind(building))) return false;
    return DepotReachDistance(base->depot.get(), building->x, building->y) <= BaseReachLimit;
}

int32_t NearestBaseInReach(int32_t side, int32_t x, int32_t y) {
    int32_t kept = 0;
    int32_t keptDistance = 0;
    for (int32_t n = 1; n <= BaseCount(); ++n) {
        const BaseRecord* base = BaseAt(n);
        if (base == nullptr || base->side != side) continue;
        const int32_t distance = DepotReachDistance(base->depot.get(), x, y);
        // The first base of the side is kept at any distance, so that there is something to
        // compare with and, outside multi-base mode, to return.
        if (kept == 0) {
            kept = n;
            // A nearer base wins if the kept one is out of reach or has no more cans. With both in
            // reach, base 1 at 10 hexes with 100 cans stays ahead of base 2 at 6 hexes with 40. A
            // farther base never replaces a nearer one, however rich, so the order of the bases
            // matters.
            keptDistance = distance;
        } else if (distance < keptDistance && (keptDistance > BaseReachLimit || PoolCans(n) >= PoolCans(kept))) {
            kept = n;
            keptDistance = distance;
        }
    }
    // Only multi-base mode leaves a building without a base for distance; otherwise the side's
    // base takes it from anywhere on the map.
    if (kept != 0 && MultiBaseMode && keptDistance > BaseReachLimit) return 0;
    return kept;
}

int32_t BaseOfHex(int32_t buildingType, int32_t facing, int32_t side, int32_t x, int32_t y) {
    const tdefbuilding* def = BaseTypeDef(buildingType);
    if (def != nullptr && IsBaseExtensionKind(def->kind)) {
        // Wraps the facing into 0..5 so that it can index the direction tables even when negative.
        const auto direction = static_cast<size_t>(PositiveMod(facing, 6));
        const int32_t hx = x + 2 * HexDx[direction];
        const int32_t hy = y + 2 * HexDy[direction];
        // Must come before MapCell, since an extension at the edge may face a hex off the map.
        if (!IsHexOnMap(hx, hy)) return 0;
        const tbuilding* ahead = As<tbuilding>(MapCell(hx, hy).occupant);
        // Copies the number that building holds at this moment, so it must have been given its
        // base before the extension asks.
        return ahead != nullptr ? ahead->baseNumber : 0;
    }
    return NearestBaseInReach(side, x, y);
}

// Works the number out afresh from type, facing, side and position and ignores the one stored in
// the building, which lets ReassignToBase notice a change.
int32_t BuildingBaseNumber(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    if (building == nullptr) return 0;
    return BaseOfHex(building->buildingType, building->dir, building->side, building->x, building->y);
}

bool CanJoinOtherBase(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    if (building == nullptr || building->baseNumber <= 0) return false;
    const int32_t number = building->baseNumber;
    const BaseRecord* own = BaseAt(number);
    if (own != nullptr && own->depot.get() == building) return false;
    bool otherBase = false;
    for (int32_t n = 1; n <= BaseCount(); ++n) {
        // BaseAt cannot return nullptr here, as n stays within 1..BaseCount().
        if (n != number && BaseAt(n)->side == building->side) otherBase = true;
    }
    if (!otherBase) return false;
    for (tmapobject& candidate : TableObjects()) {
        // Candidates are measured against the object's own base: yes needs some building of the
        // side outside that base but within its reach. The object itself never counts, as it
        // already has that number.
        if (candidate.side == building->side && InBaseReach(&candidate, number)) return true;
    }
    return false;
}

int32_t DistanceToNearestBase(int32_t side, int32_t x, int32_t y) {
    // Also the answer when the side has no base with a depot. The distance is the plain one,
    // without the depot's condition or the warehouse bonus that DepotReachDistance applies.
    int32_t nearest = NoBaseDistance;
    for (const std::unique_ptr<BaseRecord>& base : BaseList) {
        const tbuilding* depot = base->depot.get();
        if (base->side != side || depot == nullptr) continue;
        nearest = Min(nearest, HexDistance(x, y, depot->x, depot->y));
    }
    return nearest;
}

// Counts from 1, and throws for a pool not in the list, nullptr included, so callers need not test
// for 0.
int32_t PoolIndex(const ResourcePool* pool) {
    for (size_t i = 0; i < PoolList.size(); ++i) {
        if (PoolList[i].get() == pool) return static_cast<int32_t>(i) + 1;
    }
    throw platform::Error("Pool error.");
}

int32_t LastBaseOfSide(int32_t side) {
    // Searching from the end gives the newest base still listed; 0 means the side has none, which
    // RegisterBase relies on.
    for (int32_t n = BaseCount(); n >= 1; --n) {
        if (BaseAt(n)->side == side) return n;
    }
    return 0;
}

int32_t LastPoolOfSide(int32_t side) {
    for (int32_t n = static_cast<int32_t>(PoolList.size()); n >= 1; --n) {
        if (PoolList[static_cast<size_t>(n - 1)]->side == side) return n;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Costs and payments

MaterialAmounts VehicleCost(int32_t chassis, int32_t engine, int32_t control, int32_t weapon) {
    MaterialAmounts sum;
    // A part number of 0 or outside its table adds nothing, so callers can price a single part by
    // passing 0 for the others.
    if (chassis > 0 && chassis <= MaxChassis) {
        const tdefchassis& c = DefVehicles.chassis[static_cast<size_t>(chassis)];
        AddPartCost(sum, c.cansCost, c.oilCost, c.aldurCost);
    }
    if (engine > 0 && engine <= MaxEngine) {
        const tdefengine& e = DefVehicles.engine[static_cast<size_t>(engine)];
        AddPartCost(sum, e.cansCost, e.oilCost, e.aldurCost);
    }
    if (control > 0 && control <= MaxControl) {
        const tdefcontrol& k = DefVehicles.control[static_cast<size_t>(control)];
        AddPartCost(sum, k.cansCost, k.oilCost, k.aldurCost);
    }
    if (weapon > 0 && weapon <= MaxWeapon) {
        const tdefweapon& w = DefVehicles.weapon[static_cast<size_t>(weapon)];
        AddPartCost(sum, w.cansCost, w.oilCost, w.aldurCost);
    }
    return sum;
}

bool CanAffordVehicle(int32_t chassis, int32_t engine, int32_t control, int32_t weapon, int32_t baseNumber) {
    const ResourcePool* pool = PoolOfBase(baseNumber);
    // Without a pool the answer is no, even when the parts cost nothing.
    return pool != nullptr && PoolHolds(*pool, VehicleCost(chassis, engine, control, weapon));
}

bool PayForVehicle(int32_t chassis, int32_t engine, int32_t control, int32_t weapon, int32_t baseNumber) {
    // All three materials are checked before any is taken, so a refused payment leaves the pool
    // untouched.
    if (!CanAffordVehicle(chassis, engine, control, weapon, baseNumber)) return false;
    TakeFromPool(*PoolOfBase(baseNumber), VehicleCost(chassis, engine, control, weapon));
    return true;
}

bool PayForWeapon(int32_t weapon, int32_t baseNumber) {
    return PayForVehicle(0, 0, 0, weapon, baseNumber);
}

MaterialAmounts BuildingTypeCost(int32_t buildingType) {
    const tdefbuilding* def = BaseTypeDef(buildingType);
    if (def == nullptr) return {};
    return {def->cansCost, def->oilCost, def->aldurCost};
}

bool PayForBuilding(int32_t buildingType, int32_t baseNumber, MaterialAmounts& stock, bool useStock) {
    const MaterialAmounts cost = BuildingTypeCost(buildingType);
    // A type that costs nothing, or an unknown one, counts as paid before the pool is looked up,
    // so it succeeds even for a building without a base.
    if (cost == MaterialAmounts{}) return true;
    ResourcePool* pool = PoolOfBase(baseNumber);
    if (pool == nullptr) return false;
    // Stock and pool are added up for each material separately; a surplus of one cannot cover a
    // lack of another.
    if (pool->cans + stock.cans < cost.cans || pool->oil + stock.oil < cost.oil ||
        pool->aldurite + stock.aldurite < cost.aldurite)
        return false;
    // Without useStock nothing is taken from either side, and the call only tells whether the two
    // together cover the cost.
    if (useStock) {
        PayMaterial(cost.cans, stock.cans, pool->cans);
        PayMaterial(cost.oil, stock.oil, pool->oil);
        PayMaterial(cost.aldurite, stock.aldurite, pool->aldurite);
    }
    return true;
}

bool PayForBuildingFromStock(int32_t buildingType, int32_t baseNumber, MaterialAmounts& stock) {
    return PayForBuilding(buildingType, baseNumber, stock, true);
}

CostRefund BuildingRefund(const tmapobject* object, double factor) {
    const tbuilding* building = As<tbuilding>(object);
    if (building == nullptr) return {};
    MaterialAmounts cost = BuildingTypeCost(building->buildingType);
    const int32_t kind = ObjectBuildingKind(building);
    if (kind >= BuildingKind::Lab && kind <= BuildingKind::LabFull) {
        for (const int32_t part : {building->labPartA, building->labPartB}) {
            // Lab kinds add the cans of their parts and skip the upgrade branch below, so an
            // earlier type is not counted for them.
            if (BuildingKindOf(part) > 9) cost.cans += TypeCansCost(part);
        }
    } else if (const tdefbuilding* def = BaseTypeDef(building->buildingType);
               def != nullptr && def->upgradedFrom >= 0) {
        // Adds the cans of the type it was upgraded from, in the building's nation, one step back
        // only.
        cost.cans += TypeCansCost(FindBuildingTypeOfNation(def->upgradedFrom, building->nation));
    }
    CostRefund refund;
    refund.amounts = {RoundedShare(cost.cans, factor), RoundedShare(cost.oil, factor),
                      RoundedShare(cost.aldurite, factor)};
    // The total is summed before oil and aldurite are cleared. A cost of 40, 20 and 10 at factor
    // 0.5 gives a total of 35, while the amounts hand back only 20 cans.
    refund.total = refund.amounts.cans + refund.amounts.oil + refund.amounts.aldurite;
    refund.amounts.oil = 0;
    refund.amounts.aldurite = 0;
    return refund;
}

CostRefund ScaledVehicleCost(int32_t chassis, int32_t engine, int32_t control, int32_t weapon, double factor) {
    const MaterialAmounts cost = VehicleCost(chassis, engine, control, weapon);
    CostRefund scaled;
    // Unlike in BuildingRefund the total is the full cost before scaling, and oil passes unscaled:
    // 40, 20 and 10 at 0.5 give a total of 70 and amounts of 20, 20 and 5.
    scaled.total = cost.cans + cost.oil + cost.aldurite;
    scaled.amounts = {RoundedShare(cost.cans, factor), cost.oil, RoundedShare(cost.aldurite, factor)};
    return scaled;
}

void RefundToBase(int32_t baseNumber, const CostRefund& refund) {
    ResourcePool* pool = PoolOfBase(baseNumber);
    // With no base, or a base without a pool, the refund is dropped. Only the amounts are credited
    // below; the total is not read.
    if (pool == nullptr) return;
    pool->cans += refund.amounts.cans;
    pool->oil += refund.amounts.oil;
    pool->aldurite += refund.amounts.aldurite;
}

}  // namespace world

// Bases and resource pools: founding and dissolving bases, gathering the buildings of a side into them, the reach
// of a base's depot, and the prices of vehicles and buildings paid from and refunded to a base's pool.
//
// A base is founded by a depot, a warehouse or a fort (RegisterBase) and numbered by its place in BaseList (1..50);
// a building's `baseNumber` names its base, 0 none. Pools are numbered by their place in PoolList; with PoolPerBase
// off the bases of a side share the side's last pool. Walks over objects, bases and pools go in number and list
// order. Main thread only.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;
struct tbuilding;
struct BaseRecord;
struct ResourcePool;

// A depot or warehouse farther than this from a building (DepotReachDistance) does not reach it.
inline constexpr int32_t BaseReachLimit = 26;
// The reach of a depot that cannot serve: nearly dead, or under construction without being an upgrade.
inline constexpr int32_t OutOfReach = 999;
// DistanceToNearestBase of a side without bases.
inline constexpr int32_t NoBaseDistance = 9999;

// The base 1..count and its pool; nil for any other number and for a base without a pool.
BaseRecord* BaseAt(int32_t baseNumber);
ResourcePool* PoolOfBase(int32_t baseNumber);
int32_t BaseCount();

// ---------------------------------------------------------------------------------------------------------------
// Founding and dissolving

// Founds a base for a depot, warehouse or fort of a side (with MultiBaseMode off only for the side's first base);
// any other building, and a second depot with MultiBaseMode off, is left without a base (`baseNumber` 0). The new
// base takes a pool of its own when PoolPerBase is on or the side has none, else the side's last pool. A base beyond
// the 50th is refused: "Too many bases!" goes to the crash log and the depot stays without a base. Then
// AssignBuildingsToBases. Raises "Fatal error in bases!" when the list holds a count no new number can follow.
void RegisterBase(tbuilding& depot);
// Called before a base's depot leaves the map. With MultiBaseMode off the base passes to the first other placed
// depot, warehouse or fort of the base (none: it keeps its depot). With it on the base is dissolved: its pool goes
// unless another base shares it, its buildings are left without a base, the buildings of later bases follow their
// base down one number, and AssignBuildingsToBases gathers what is left. Nothing for a building that is not its
// base's depot. Raises "Pool error." when the base's pool is missing from PoolList.
void UnregisterBase(tbuilding& depot);
// Every placed building without a base takes BuildingBaseNumber. With MultiBaseMode on a depot, warehouse or fort
// still left without one writes "Depot with no base." to the crash log. A control tower so assigned refreshes the
// vehicles its operators hold.
void AssignBuildingsToBases();
// Every placed building of the base's side (but depots, warehouses and forts) whose BuildingBaseNumber is this base
// joins it; then RecountBases(0).
void ReassignToBase(int32_t baseNumber);
// Every placed building of the base but its depot loses its base; then AssignBuildingsToBases and RecountBases(0).
void ReleaseBaseBuildings(int32_t baseNumber);

// ---------------------------------------------------------------------------------------------------------------
// Reach

// The hex distance from the depot to (x, y), 8 less for a warehouse not under construction; OutOfReach for nil, a
// depot with 250 lives or fewer, and one under construction whose type is no upgrade (no UPGRADED_FROM).
int32_t DepotReachDistance(const tbuilding* depot, int32_t x, int32_t y);
// Whether a placed building of the base's side, not in that base and not a depot, warehouse, fort or extension,
// lies within the reach of the base's depot (DepotReachDistance below 27).
bool InBaseReach(const tmapobject* building, int32_t baseNumber);
// The base of the side that serves (x, y): the first base of the side, replaced by a later one that is nearer when
// the kept one is out of reach or the later one's pool holds at least as many cans. With MultiBaseMode on 0 when the
// kept base is out of reach; with it off the kept base however far. 0 for a side without bases.
int32_t NearestBaseInReach(int32_t side, int32_t x, int32_t y);
// The base a building of the type would join at (x, y) with the facing: an extension joins the base of the building
// two hexes ahead of it (0 when that hex is off the map or holds no building); any other type NearestBaseInReach.
int32_t BaseOfHex(int32_t buildingType, int32_t facing, int32_t side, int32_t x, int32_t y);
// BaseOfHex of the building where it stands; 0 for anything but a building.
int32_t BuildingBaseNumber(const tmapobject* object);
// Whether a building of a base (not the base's depot) could move to another: its side has another base and some
// object of the side is InBaseReach of the building's base.
bool CanJoinOtherBase(const tmapobject* object);
// The smallest hex distance from (x, y) to a depot of the side's bases; NoBaseDistance when it has none.
int32_t DistanceToNearestBase(int32_t side, int32_t x, int32_t y);
// The pool's number in PoolList; raises "Pool error." when it is not there.
int32_t PoolIndex(const ResourcePool* pool);
// The highest number of a base / pool of the side; 0 when none.
int32_t LastBaseOfSide(int32_t side);
int32_t LastPoolOfSide(int32_t side);

// ---------------------------------------------------------------------------------------------------------------
// Costs and payments (base 0 never pays)

// Cans, oil and aldurite.
struct MaterialAmounts {
    int32_t cans = 0;
    int32_t oil = 0;
    int32_t aldurite = 0;

    bool operator==(const MaterialAmounts&) const = default;
};
// A refund or a scaled price: the amounts and a total.
struct CostRefund {
    int32_t total = 0;
    MaterialAmounts amounts;

    bool operator==(const CostRefund&) const = default;
};

// The sum of the costs of the parts whose number is above 0 (and inside its table).
MaterialAmounts VehicleCost(int32_t chassis, int32_t engine, int32_t control, int32_t weapon);
// Whether the base's pool holds the vehicle's cost of every material.
bool CanAffordVehicle(int32_t chassis, int32_t engine, int32_t control, int32_t weapon, int32_t baseNumber);
// Takes the cost from the pool when it can; says whether it paid.
bool PayForVehicle(int32_t chassis, int32_t engine, int32_t control, int32_t weapon, int32_t baseNumber);
// The same for a weapon alone.
bool PayForWeapon(int32_t weapon, int32_t baseNumber);
// The type's CANS, OIL and ALDURIUM (nothing for type 0 or a type outside the table).
MaterialAmounts BuildingTypeCost(int32_t buildingType);
// Whether the base can pay for the type from its pool and the stock (a refund being reused): true at once when the
// type costs nothing, false for base 0 and when pool and stock together hold less than the cost of a material.
// Only with `useStock` set is the cost paid, per material from the stock first and the rest from the pool.
bool PayForBuilding(int32_t buildingType, int32_t baseNumber, MaterialAmounts& stock, bool useStock);
bool PayForBuildingFromStock(int32_t buildingType, int32_t baseNumber, MaterialAmounts& stock);
// What a building gives back: its type's cost, with the cans of its lab parts above the basic one (labs) or of the
// type it was upgraded from (others), each material times the factor rounded half to even; the total sums the
// three, then oil and aldurite are dropped, since a building refunds cans only. All zero for anything else.
CostRefund BuildingRefund(const tmapobject* object, double factor);
// A vehicle's price scaled: the total is the full cost; cans and aldurite are times the factor rounded half to
// even, oil stays whole.
CostRefund ScaledVehicleCost(int32_t chassis, int32_t engine, int32_t control, int32_t weapon, double factor);
// Adds the amounts to the base's pool; nothing for base 0.
void RefundToBase(int32_t baseNumber, const CostRefund& refund);

}  // namespace world

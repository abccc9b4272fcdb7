// The removal of the destroyed objects, the last of the world's steps of every game tick that is not frozen: what a
// dead human, a wrecked vehicle and a ruined building leave behind (a corpse, an explosion, explosion damage,
// crates), the losses it counts, the script events it raises and the removal itself. Main thread only.
#pragma once

#include <cstdint>

namespace flow {

// The explosion effects the removal starts: a vehicle's wreck, and a building by the explosion class of its type
// (the type's FLEK_TYPE: 1 kind 10, 2 kind 8, any other none).
inline constexpr int32_t WreckExplosionKind = 6;
inline constexpr int32_t SmallBuildingExplosionKind = 10;
inline constexpr int32_t LargeBuildingExplosionKind = 8;
// The dying counter of a wreck or a ruin at which it goes, and of a human while its event 26 runs.
inline constexpr int32_t WreckRemovalCounter = -20;
inline constexpr int32_t HumanEventCounter = 37;
// A dismantled building with at least these lives as its limit goes without an explosion.
inline constexpr int32_t QuietDismantleLives = 1000;
// What a dismantled building gives back beside half its cost, and the radius its crates are thrown within.
inline constexpr int32_t DismantleExtraCans = 5;
inline constexpr int32_t DismantleScatter = 1;
inline constexpr int32_t DepotWreckScatter = 2;
// The crates off the table that exploded go once their counter is below this.
inline constexpr int32_t OffTableRemovalCounter = -15;

// Walks the numbers 1 to 2000, looking each slot up as it comes, so that an object another's removal took (a
// driver, an occupant) is passed over. For a placed object without lives:
// 1. a human whose dying counter is -1 leaves a corpse when it is in no vehicle or building, counts as a loss and
//    goes;
// 2. a vehicle at -1: a ridden animal leaves an animal corpse, counts as a loss and goes; another starts a wreck
//    explosion at its hex. A vehicle that is no animal and whose counter is below -20 makes explosion damage
//    around it, counts as a loss and goes;
// 3. a building at -1 starts the explosion of its class, unless it is dismantled with a lives limit of at least
//    1000. Below -20, or dismantled: a depot, warehouse or fort of a base (number above 0) leaves the cans, oil and
//    aldurite of its base's pool, cut by world::ShrinkWreckMaterials (scatter 2); another dismantled building half
//    its cost and 5 cans (world::BuildingRefund, scatter 1); others nothing. It counts as a loss, makes explosion
//    damage unless dismantled, and goes;
// 4. for each object that goes: a human raises event 26 (number, side, nation, x, y, direction, gender, class) with
//    its dying counter at 37 meanwhile, a vehicle event 27 (number, side, nation, x, y, direction, chassis, control,
//    engine, weapon); then event 2 with its number and, for a vehicle with a driver, event 2 again with the
//    driver's; a human's counter goes back to -1; the object is removed (world::RemoveGameObject), and so is the
//    driver the vehicle held, who dies with it; what it left is thrown as crates around its hex.
//    An object that an event handler removed is not removed again; its materials are still thrown.
// 5. the objects off the table: a dying counter below 0 goes down by one, and below -15 the object is removed.
// A loss is counted for the side of the last attacker (none: side 0).
void RemoveDestroyedObjects();

}  // namespace flow

// The power of the bases: what a building draws and produces, the recount that switches the plants of a pool and
// sets its power level, and the tests of whether a building can work now. A plant has a negative POWER; the
// recount puts every running plant on standby and restarts them in object-number order until the supply meets the
// demand, aldurite plants running always and oil plants only as far as the solar plants fall short. Main thread
// only.
#pragma once

#include <cstdint>

#include "world/activity_codes.h"

namespace world {

struct tmapobject;
struct tbuilding;
struct ResourcePool;

// A type's POWER; 0 for a type outside the table.
int32_t TypePower(int32_t buildingType);

// What the building draws now: a producing factory that can work its FactoryPowerDemand (other factories 0); a
// researching lab that can work 50 without a technology, else the POWER of its nation's lab of the kind the
// technology needs; a staffed bunker or turret its POWER while firing; a staffed control tower its POWER; any other
// building its POWER while in activity 23. During a recount a factory also switches its extensions.
int32_t BuildingPowerDemand(tmapobject* object);
// A producing factory's POWER and that of its operational extensions: during a recount the extensions its product
// needs are set working and count, the others are stopped; outside one those working count. 0 for a factory not
// producing, whose extensions stop during a recount.
int32_t FactoryPowerDemand(tbuilding& factory);
// During a recount, the factory's working extensions stop (activity 0).
void RestartFactoryExtensions(tbuilding& factory);
// What the building would draw at full work: 0 below POWER 1; a factory its POWER and its extensions', less the
// smallest extension when all five slots are filled; a lab the larger POWER of its two parts; others POWER.
int32_t BuildingNominalPower(const tmapobject* object);
// A plant's output when it runs: aldurite and solar plants by their side's upgrades 23 and 50, others -POWER; 0 for
// anything but a plant.
int32_t PowerPlantOutput(const tmapobject* object);
// PowerPlantOutput while the plant runs, else 0.
int32_t BuildingPowerNow(const tmapobject* object);

// Recounts the pool from the buildings of its bases: demand, nominal power, output, supply and power level, and
// which plants run.
void RecountBasePool(ResourcePool& pool);
// Recounts the base's pool (0: every pool in list order), brings the time lapsers' drains in line with their
// power, and rebuilds the map markers. Nothing while a game state loads or for a number above the count.
void RecountBases(int32_t baseNumber);
// Whether a building of the base gets its share of work this tick: no for base 0 or power level 0, yes at 100, in
// between a draw below 100 from random stream 6 below the power level.
bool BasePowerRoll(int32_t baseNumber);

// IsStaffed, and a producing workshop or factory has the extensions of its product (and, for an apeman-controlled
// product, an apeman inside until a quarter of the work is done); a lab researching technology 2, 3, 4 or 11 has an
// apeman inside.
bool CanBuildingWork(const tmapobject* object);
// CanBuildingWork, and not drawing power from an unpowered base.
bool IsWorkingBuilding(tmapobject* object);

}  // namespace world

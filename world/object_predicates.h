// Small questions about objects that the movement, placement, simulation, interface and scripts all ask alike: what
// an object is (its class, kind and type), whether it is fit, whether its side has a technology, who may drive a
// vehicle, who is hurt or damaged and who may build, which class a human may take in a building, who may tame whom,
// and the value of an upgrade for a side.
//
// Everything here is a pure test on the object records, the side tables and the rules, but CanTrainClass, which
// hands back the class it answered for. Every test answers no (0, none) for nil and for a record of another kind; a
// missing driver, container or occupant takes the branch "without"; a reference whose record is gone reads as none.
// The readiness tests (IsOperational and its kin) are in world/object_readiness.h, the relations between sides in
// world/side_relations.h, positions in world/object_positions.h and the finders in world/object_finders.h.
// Main thread only.
#pragma once

#include <cstdint>

#include "world/activity_codes.h"

namespace world {

struct tmapobject;
struct tvehicle;
struct tdefchassis;

// ---------------------------------------------------------------------------------------------------------------
// Numbers the tests speak of

// `KIND` of a building type.
struct BuildingKind {
    enum : int32_t {
        None = -1,  // no building, or a type the rules do not hold
        Depot = 0,
        Warehouse = 1,
        Workshop = 2,
        Factory = 3,
        Armoury = 4,
        Barracks = 5,
        Lab = 6,
        LabHalf = 7,
        LabFull = 8,
        ExtTrack = 16,
        ExtLaser = 25,
        OilMine = 29,
        AlduriteMine = 30,
        Breastwork = 31,
        Bunker = 32,
        Turret = 33,
        Teleport = 34,
        Fort = 35,
        ControlTower = 36,
        Behemoth = 37,
        Eon = 38,
    };
};

// `CLASS_TYPE` of a human class.
struct ClassType {
    enum : int32_t { Soldier = 1, Engineer = 2, Mechanic = 3, Scientist = 4, Noble = 5, Apeman = 6 };
};

// Human classes the tests name.
struct HumanClass {
    enum : int32_t {
        Soldier = 1,
        Engineer = 2,
        Mechanic = 3,
        Scientist = 4,
        Sniper = 5,
        Guard = 7,
        Mortarman = 8,
        Bazooker = 9,
        DesertWarrior = 11,
        Apeman = 12,
        Baggie = 13,
        Tiger = 14,
        ApemanSoldier = 15,
        ApemanEngineer = 16,
        ApemanKamikaze = 17,
        Phororhacos = 18,
        Leaper = 21,
    };
};

// Weapons the tests name.
inline constexpr uint8_t DoubleLaserWeapon = 10;
inline constexpr uint8_t ConstructionWeapon = 13;
inline constexpr uint8_t HeavyConstructionWeapon = 52;
inline constexpr uint8_t ControlTowerWeapon = 31;
// The weapon number of the time lapser.
inline constexpr uint8_t TimeLapserWeapon = 49;
// The shot kind of a vehicle that pushes through destroyable environment elements.
inline constexpr uint8_t ClearingShotKind = 12;

// ---------------------------------------------------------------------------------------------------------------
// The terms every test shares

// Whether the number is a side, 0 (nature) to 8.
constexpr bool IsSideNumber(int32_t side) {
    return side >= 0 && side <= 8;
}
// Technology t of side s: whether side s has researched technology t. No for a side outside 0..8 and a technology
// outside 1..72 (technology 0, "none", is never researched).
bool SideHasTechnology(int32_t side, int32_t tech);
// A weapon with which a vehicle or building cannot fight: 1, 11, 12, 13, 15, 30, 32, 49, 51, 52 and 55.
bool IsNonCombatWeapon(int32_t weapon);
// A human of side 1..8 with lives above 0, of nation 0 or 2, whose side has technology 5 and whose `sleepTicks` are
// below 1.
bool IsStimulated(const tmapobject* object);
// Fit: lives above 250, or IsStimulated.
bool IsFit(const tmapobject* object);

// The class type of a class; 0 for a class the rules do not hold.
int32_t ClassTypeOfClass(int32_t humanClass);
// The `KIND` of a building type; BuildingKind::None for a type outside 1..100.
int32_t BuildingKindOf(int32_t buildingType);
// The kind of a building's type; BuildingKind::None for anything else.
int32_t ObjectBuildingKind(const tmapobject* object);

// ---------------------------------------------------------------------------------------------------------------
// Vehicles and drivers

// A manual or rider vehicle without driver.
bool LacksDriver(const tmapobject* vehicle);
// A manual or rider vehicle with a driver.
bool HasDriver(const tmapobject* vehicle);
// A vehicle with a driver (HasDriver).
bool IsDrivenVehicle(const tmapobject* object);
// A manual vehicle, or a rider vehicle of a side other than 0, without driver, whose driver lock has passed
// (`CurrentTick` + 100 >= `driverLockTick`).
bool CanTakeDriverNow(const tmapobject* vehicle);
// A manual vehicle without driver, lock passed, and a human of class type 1..4; or a rider vehicle without driver,
// lock passed, of a side other than 0, and a human of class 11.
bool CanDriveVehicle(const tmapobject* vehicle, const tmapobject* human);
// The object is a vehicle and CanDriveVehicle.
bool CanBeDrivenBy(const tmapobject* object, const tmapobject* human);
// A vehicle with engine 1 whose `fuel` is below its `fuelCapacity`.
bool NeedsFuel(const tmapobject* object);
// A vehicle with engine 1 that is `outOfFuel` and that nothing links (FindLinkingObject).
bool IsStrandedVehicle(const tmapobject* object);
// A computer-controlled vehicle (control 3) that is not a Behemoth.
bool IsComputerVehicle(const tmapobject* object);
// A human outside any container whose post names its own vehicle (`postX` -1, `postY` the vehicle's number), that
// vehicle fit, manual, without driver and less than 6 hexes away.
bool IsNearOwnEmptyVehicle(const tmapobject* human);

// ---------------------------------------------------------------------------------------------------------------
// Health and work

// Healed rather than repaired: a human, or a vehicle of type 3 (Mastodont).
bool IsLivingUnit(const tmapobject* object);
// A vehicle not of type 3.
bool IsMachineVehicle(const tmapobject* object);
// IsLivingUnit / IsMachineVehicle with lives at most 500.
bool IsWoundedLiving(const tmapobject* object);
bool IsDamagedMachine(const tmapobject* object);
// IsLivingUnit with lives below 1000; a human only while outside any container.
bool NeedsHealing(const tmapobject* object);
// IsMachineVehicle with lives below 1000.
bool NeedsRepair(const tmapobject* object);
// A building in activity 18.
bool IsUnderConstruction(const tmapobject* object);
// A building whose lives are below its `maxLives`, or whose `level` the unit, a human, exceeds with its third skill.
bool NeedsRepairBy(const tmapobject* building, const tmapobject* unit);
// A human of class 2, or a vehicle with weapon 13 or 52.
bool IsBuilderUnit(const tmapobject* object);
// An operational human of class 2 or 16, or an operational vehicle with weapon 13 or 52. On a building of kind 37
// the answer is whether the unit is a human of class 3, so no unit passes there.
bool CanConstruct(const tmapobject* unit, const tmapobject* target);
// A human not of class type 6, or of class 16; or an operational vehicle with weapon 13 or 52. On a building of
// kind 37, as CanConstruct.
bool CanWorkOnBuilding(const tmapobject* unit, const tmapobject* target);
// An operational human of class type 4 / 3.
bool IsWorkingScientist(const tmapobject* object);
bool IsWorkingMechanic(const tmapobject* object);
// An operational human of class 1 or 7.
bool IsOperationalSoldier(const tmapobject* object);
// 1 for a human or a Mastodont, 2 for another vehicle, 3 for a building, 0 otherwise.
int32_t BodyKind(const tmapobject* object);
// The class of a human, else 0.
int32_t HumanClassOf(const tmapobject* object);
// The class type of a human's class, else 0.
int32_t HumanClassType(const tmapobject* object);
// Object filters that take everything.
bool AcceptAny(const tmapobject* object);
bool AcceptAnyToo(const tmapobject* object);

// ---------------------------------------------------------------------------------------------------------------
// Classes, kinds and types

// A human of side 0 of class 12, 13, 14, 18, 20 or 21.
bool IsWildCreature(const tmapobject* object);
// A human of class 13, 14, 18, 21.
bool IsBaggie(const tmapobject* object);
bool IsTiger(const tmapobject* object);
bool IsPhororhacos(const tmapobject* object);
bool IsClass21Creature(const tmapobject* object);
// A vehicle of chassis 31 (the ridden mastodon).
bool IsMastodon(const tmapobject* object);
// The rules' record of the vehicle's chassis (the mastodon's stored 31 reads chassis 15); none outside the table.
const tdefchassis* ChassisRecordOf(const tvehicle& vehicle);
// A vehicle of vehicle type 2 (Behemoth).
bool IsBehemoth(const tmapobject* object);
// A vehicle whose `shotKind` is 12: it clears destroyable environment elements out of its way.
bool IsEnvironmentClearer(const tmapobject* object);
// A vehicle with weapon 10 / 49, or a building with turret weapon 10 / 49.
bool HasDoubleLaser(const tmapobject* object);
bool HasTimeLapser(const tmapobject* object);
// A building of kind 34.
bool IsTeleport(const tmapobject* object);
// A depot, warehouse or fort (kinds 0, 1, 35).
bool IsDepotKind(const tmapobject* object);
// A human of class 4 whose side has technology 33.
bool IsScientistWithTech(const tmapobject* object);
// A human of class 4 and nation 2 / 3.
bool IsArabianScientist(const tmapobject* object);
bool IsRussianScientist(const tmapobject* object);
// A human of class 2 and nation 2 whose side has technology 17.
bool IsArabianEngineerTrained(const tmapobject* object);
// A human of importance 100 or more.
bool HasSpecialLook(const tmapobject* human);
// The first building type 1..100 of kind k and nation n; 0 when none.
int32_t FindBuildingType(int32_t kind, int32_t nation);
int32_t FindBuildingTypeOfNation(int32_t kind, int32_t nation);
// The value of upgrade entry u for side s: for a side outside 1..8 its base value; else the value of the highest of
// its three levels whose technology the side has, or the base value when it has none of them. 0 for an entry
// outside the table.
int32_t UpgradeValue(int32_t upgrade, int32_t side);
// -1, 0 or 1.
constexpr int32_t Sign(int32_t value) {
    return (value > 0) - (value < 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Training and taming

// Whether the human may change to class `targetClass` in the building. An apeman asking to become a soldier or an
// engineer is answered for the apeman soldier (15) or apeman engineer (16), and `targetClass` is changed to that
// class, whatever the answer. See the steps in object_predicates.cpp.
bool CanTrainClass(const tmapobject* human, const tmapobject* building, int32_t& targetClass);
// Whether the tamer (a human of class 4 or 11) may tame the target; yes without a target. The target must be fit by
// lives alone (above 250): a scientist whose side has technology 1 tames an apeman (class type 6) of side 0; a
// desert warrior tames a mastodon of another side, or a tiger that has no tamer.
bool CanTame(const tmapobject* tamer, const tmapobject* target);

}  // namespace world

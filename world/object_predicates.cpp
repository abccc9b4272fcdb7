/*
 * Answers yes-or-no questions about single objects and pairs, and looks up the class types,
 * building kinds and upgrade values those answers need. Most tests first cast the object to a
 * human, vehicle or building and answer no when it is something else, so callers need not check
 * the type beforehand. Larger tests are built from smaller ones: the training and taming rules
 * rest on ClassTypeOfClass and SideHasTechnology, the building tests on ObjectBuildingKind. Rules
 * tables and side research are read through range checks that turn a bad number into a neutral
 * answer. The one output besides return values is the class that CanTrainClass may rewrite.
 */
#include "world/object_predicates.h"

#include "world/game_state.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"

namespace world {

namespace {

// The driver lock: a vehicle takes a new driver once `CurrentTick` + 100 has reached its `driverLockTick`.
constexpr int32_t PredicateDriverLockLead = 100;
// A human may step into its own vehicle from fewer hexes than this.
constexpr int32_t PredicateOwnVehicleReach = 6;

// Callers that go on to read `side` or `nation` put this test first in their condition, so those
// fields are read only once the object is known to be a human.
bool PredicateHumanOfClass(const tmapobject* object, int32_t humanClass) {
    const tclovek* human = As<tclovek>(object);
    return human != nullptr && human->humanClass == humanClass;
}

// Takes nil, so the result of a cast to tvehicle can be passed straight in.
bool PredicateIsBuildVehicle(const tvehicle* vehicle) {
    return vehicle != nullptr && (vehicle->weapon == ConstructionWeapon || vehicle->weapon == HeavyConstructionWeapon);
}

// A `driverLockTick` of 1000 holds drivers off through tick 899 and lets them in from tick 900.
bool PredicateDriverLockPassed(const tvehicle& vehicle) {
    return CurrentTick + PredicateDriverLockLead >= vehicle.driverLockTick;
}

// The answer of CanConstruct and CanWorkOnBuilding once the unit qualifies: on a Behemoth building site only a
// mechanic would pass, and neither test lets one qualify.
bool PredicateBuildsOn(const tmapobject* unit, const tmapobject* target) {
    if (ObjectBuildingKind(target) != BuildingKind::Behemoth) return true;
    return PredicateHumanOfClass(unit, HumanClass::Mechanic);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Terms

bool SideHasTechnology(int32_t side, int32_t tech) {
    // Both indexes are checked before the table is read. Numbers out of range count as not
    // researched, which lets UpgradeValue pass on whatever its table holds for a level.
    if (!IsSideNumber(side) || tech < 1 || tech > TechnologyCount) return false;
    return SideTechState[tech][side].researched != 0;
}

bool IsNonCombatWeapon(int32_t weapon) {
    // A number not listed, 0 included, gives false, so false alone does not prove that a weapon is
    // fitted.
    switch (weapon) {
        case 1:
        case 11:
        case 12:
        case 13:
        case 15:
        case 30:
        case 32:
        case 49:
        case 51:
        case 52:
        case 55: return true;
        default: return false;
    }
}

bool IsStimulated(const tmapobject* object) {
    const tclovek* human = As<tclovek>(object);
    if (human == nullptr) return false;
    // The side must be 1..8, so creatures of side 0 are never stimulated. One life is enough, but
    // any remaining `sleepTicks` end the effect.
    return human->side >= 1 && human->side <= 8 && human->lives > 0 && (human->nation == 0 || human->nation == 2) &&
           SideHasTechnology(human->side, 5) && human->sleepTicks < 1;
}

bool IsFit(const tmapobject* object) {
    // Stimulation lifts the health limit for humans only: a stimulated human with a single life
    // left is fit, while a vehicle always needs more than `UnfitLives`.
    return object != nullptr && (object->lives > UnfitLives || IsStimulated(object));
}

int32_t ClassTypeOfClass(int32_t humanClass) {
    // A class outside the table has type 0, which lies below the range Soldier..Scientist that the
    // driving and training rules test.
    if (humanClass < 1 || humanClass > MaxClass) return 0;
    return DefHuman.humanClass[static_cast<size_t>(humanClass)].classType;
}

int32_t BuildingKindOf(int32_t buildingType) {
    if (buildingType < 1 || buildingType > MaxBuilding) return BuildingKind::None;
    return DefBuildings.building[static_cast<size_t>(buildingType)].kind;
}

int32_t ObjectBuildingKind(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    // Anything that is not a building answers None, so callers can compare the result with a real
    // kind without checking the type first.
    return building != nullptr ? BuildingKindOf(building->buildingType) : BuildingKind::None;
}

// ---------------------------------------------------------------------------------------------------------------
// Vehicles and drivers

bool LacksDriver(const tmapobject* object) {
    // Not the opposite of HasDriver: both are false for an object that is no vehicle and for a
    // vehicle whose control is neither Manual nor Rider, such as a computer-run one.
    const tvehicle* vehicle = As<tvehicle>(object);
    return vehicle != nullptr &&
           (vehicle->control == VehicleControl::Manual || vehicle->control == VehicleControl::Rider) &&
           vehicle->driver.get() == nullptr;
}

bool HasDriver(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    return vehicle != nullptr &&
           (vehicle->control == VehicleControl::Manual || vehicle->control == VehicleControl::Rider) &&
           vehicle->driver.get() != nullptr;
}

bool IsDrivenVehicle(const tmapobject* object) {
    return HasDriver(object);
}

// Looks at the vehicle alone; CanDriveVehicle adds the question of who wants to drive. A change to
// the lock, the empty seat or the side rule for Rider control has to be made in both, or a vehicle
// could be reported as open while every driver is refused.
bool CanTakeDriverNow(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    if (vehicle == nullptr) return false;
    const bool takesOne =
        vehicle->control == VehicleControl::Manual || (vehicle->control == VehicleControl::Rider && vehicle->side != 0);
    return takesOne && vehicle->driver.get() == nullptr && PredicateDriverLockPassed(*vehicle);
}

bool CanDriveVehicle(const tmapobject* object, const tmapobject* driver) {
    const tvehicle* vehicle = As<tvehicle>(object);
    const tclovek* human = As<tclovek>(driver);
    if (vehicle == nullptr || human == nullptr) return false;
    if (vehicle->driver.get() != nullptr || !PredicateDriverLockPassed(*vehicle)) return false;
    if (vehicle->control == VehicleControl::Manual) {
        // Manual control takes any class whose type lies in the run from Soldier to Scientist, so
        // this relies on those class types being numbered without a gap. Apemen and creatures fall
        // outside it.
        const int32_t type = ClassTypeOfClass(human->humanClass);
        return type >= ClassType::Soldier && type <= ClassType::Scientist;
    }
    if (vehicle->control == VehicleControl::Rider) {
        // Rider control takes desert warriors only, and only while the vehicle belongs to a side;
        // on side 0 it has to be tamed first, which is the business of CanTame.
        return vehicle->side != 0 && human->humanClass == HumanClass::DesertWarrior;
    }
    return false;
}

bool CanBeDrivenBy(const tmapobject* object, const tmapobject* human) {
    return CanDriveVehicle(object, human);
}

bool NeedsFuel(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    // Vehicles with another engine never need fuel, whatever their `fuel` says.
    return vehicle != nullptr && vehicle->engine == EngineKind::Combustion && vehicle->fuel < vehicle->fuelCapacity;
}

bool IsStrandedVehicle(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    // Goes by the `outOfFuel` flag and not by the amount in the tank. A vehicle that some object
    // is linking to does not count as stranded.
    return vehicle != nullptr && vehicle->engine == EngineKind::Combustion && vehicle->outOfFuel &&
           FindLinkingObject(vehicle) == nullptr;
}

bool IsComputerVehicle(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    // A Behemoth is left out even under computer control, so callers that want it have to ask
    // IsBehemoth as well.
    return vehicle != nullptr && vehicle->control == VehicleControl::Computer && !IsBehemoth(vehicle);
}

bool IsNearOwnEmptyVehicle(const tmapobject* object) {
    const tclovek* human = As<tclovek>(object);
    // A `postX` of -1 marks a post that is an object and not a hex; `postY` then holds that
    // object's number, which is why it is handed to ObjectAt below. With any other `postX` it
    // would be a map row, and looking it up would find an unrelated object.
    if (human == nullptr || human->container.get() != nullptr || human->postX != -1) return false;
    const tvehicle* vehicle = As<tvehicle>(ObjectAt(human->postY));
    // The distance must be less than 6, so a human 5 hexes away passes and one 6 away does not.
    return vehicle != nullptr && IsFit(vehicle) && vehicle->control == VehicleControl::Manual &&
           vehicle->driver.get() == nullptr && ObjectDistance(*human, *vehicle) < PredicateOwnVehicleReach;
}

// ---------------------------------------------------------------------------------------------------------------
// Health and work

bool IsLivingUnit(const tmapobject* object) {
    if (As<tclovek>(object) != nullptr) return true;
    const tvehicle* vehicle = As<tvehicle>(object);
    return vehicle != nullptr && vehicle->vehicleType == VehicleType::Mastodont;
}

bool IsMachineVehicle(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    return vehicle != nullptr && vehicle->vehicleType != VehicleType::Mastodont;
}

bool IsWoundedLiving(const tmapobject* object) {
    // The type test must stay first, since `lives` is read from the same pointer. The limit is
    // inclusive: exactly `WoundedLives` still counts as wounded.
    return IsLivingUnit(object) && object->lives <= WoundedLives;
}

bool IsDamagedMachine(const tmapobject* object) {
    return IsMachineVehicle(object) && object->lives <= WoundedLives;
}

bool NeedsHealing(const tmapobject* object) {
    // Anything short of 1000 lives is enough, so a unit with 999 needs healing though it may not
    // count as wounded.
    if (!IsLivingUnit(object) || object->lives >= 1000) return false;
    const tclovek* human = As<tclovek>(object);
    // A human inside a container is not reported; a mastodont has no such exception.
    return human == nullptr || human->container.get() == nullptr;
}

bool NeedsRepair(const tmapobject* object) {
    return IsMachineVehicle(object) && object->lives < 1000;
}

bool IsUnderConstruction(const tmapobject* object) {
    return As<tbuilding>(object) != nullptr && object->activity == actUnderConstruction;
}

bool NeedsRepairBy(const tmapobject* object, const tmapobject* unit) {
    const tbuilding* building = As<tbuilding>(object);
    if (building == nullptr) return false;
    if (building->lives < building->maxLives) return true;
    const tclovek* human = As<tclovek>(unit);
    // A building with full lives still qualifies when the human's `skillLevel[3]` is above the
    // building's level: 3 against level 2 gives true, 2 against 2 gives false. Vehicles get true
    // only for missing lives.
    return human != nullptr && human->skillLevel[3] > building->level;
}

bool IsBuilderUnit(const tmapobject* object) {
    // Tests the kind of unit and not its condition. Unlike CanConstruct it leaves out the apeman
    // engineer and does not ask whether the unit is operational.
    return PredicateHumanOfClass(object, HumanClass::Engineer) || PredicateIsBuildVehicle(As<tvehicle>(object));
}

bool CanConstruct(const tmapobject* unit, const tmapobject* target) {
    if (!IsOperational(unit)) return false;
    const bool builder = PredicateHumanOfClass(unit, HumanClass::Engineer) ||
                         PredicateHumanOfClass(unit, HumanClass::ApemanEngineer) ||
                         PredicateIsBuildVehicle(As<tvehicle>(unit));
    // None of the accepted builders is a mechanic, so this is always false for a Behemoth site.
    return builder && PredicateBuildsOn(unit, target);
}

bool CanWorkOnBuilding(const tmapobject* unit, const tmapobject* target) {
    // Wider than CanConstruct: a human passes by class type, so soldiers and scientists may work
    // too, and among apemen only the engineer. A mechanic gets through here as well, and is then
    // the one worker PredicateBuildsOn accepts on a Behemoth site. Being operational is asked of
    // vehicles only.
    bool worker = false;
    if (const tclovek* human = As<tclovek>(unit)) {
        worker =
            ClassTypeOfClass(human->humanClass) != ClassType::Apeman || human->humanClass == HumanClass::ApemanEngineer;
    } else {
        worker = PredicateIsBuildVehicle(As<tvehicle>(unit)) && IsOperational(unit);
    }
    return worker && PredicateBuildsOn(unit, target);
}

bool IsWorkingScientist(const tmapobject* object) {
    return HumanClassType(object) == ClassType::Scientist && IsOperational(object);
}

bool IsWorkingMechanic(const tmapobject* object) {
    return HumanClassType(object) == ClassType::Mechanic && IsOperational(object);
}

bool IsOperationalSoldier(const tmapobject* object) {
    // Goes by the exact class and not the class type, so snipers and other soldier kinds are not
    // matched.
    const int32_t humanClass = HumanClassOf(object);
    return (humanClass == HumanClass::Soldier || humanClass == HumanClass::Guard) && IsOperational(object);
}

int32_t BodyKind(const tmapobject* object) {
    // The living test has to come before the vehicle test, or a mastodont would be answered as 2
    // and not 1.
    if (IsLivingUnit(object)) return 1;
    if (As<tvehicle>(object) != nullptr) return 2;
    if (As<tbuilding>(object) != nullptr) return 3;
    return 0;
}

int32_t HumanClassOf(const tmapobject* object) {
    const tclovek* human = As<tclovek>(object);
    return human != nullptr ? human->humanClass : 0;
}

int32_t HumanClassType(const tmapobject* object) {
    const tclovek* human = As<tclovek>(object);
    return human != nullptr ? ClassTypeOfClass(human->humanClass) : 0;
}

// The argument is not looked at, so nil is accepted too. The signature matches the other tests of
// one object, which lets it stand where such a test is expected but nothing should be filtered
// out.
bool AcceptAny(const tmapobject*) {
    return true;
}

bool AcceptAnyToo(const tmapobject*) {
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Classes, kinds and types

bool IsWildCreature(const tmapobject* object) {
    const tclovek* human = As<tclovek>(object);
    // Only side 0 is wild: the same creature with a side of its own gets false.
    if (human == nullptr || human->side != 0) return false;
    switch (human->humanClass) {
        case 12:
        case 13:
        case 14:
        case 18:
        case 20:
        case 21: return true;
        default: return false;
    }
}

bool IsBaggie(const tmapobject* object) {
    return PredicateHumanOfClass(object, HumanClass::Baggie);
}

bool IsTiger(const tmapobject* object) {
    return PredicateHumanOfClass(object, HumanClass::Tiger);
}

bool IsPhororhacos(const tmapobject* object) {
    return PredicateHumanOfClass(object, HumanClass::Phororhacos);
}

bool IsClass21Creature(const tmapobject* object) {
    return PredicateHumanOfClass(object, HumanClass::Leaper);
}

bool IsMastodon(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    // Goes by `chassis`, whereas IsLivingUnit and IsMachineVehicle go by `vehicleType`; a vehicle
    // record needs both set to be treated as a mastodon throughout.
    return vehicle != nullptr && vehicle->chassis == MastodonChassis;
}

const tdefchassis* ChassisRecordOf(const tvehicle& vehicle) {
    // The mastodon's chassis number in the object differs from its place in the rules table, so it
    // is translated before the range check. A number that is still outside 1..MaxChassis gives
    // nil, which callers must handle. The pointer leads into the shared rules table, not to a
    // copy.
    const int32_t chassis = vehicle.chassis == MastodonChassis ? MastodonChassisInRules : vehicle.chassis;
    if (chassis < 1 || chassis > MaxChassis) return nullptr;
    return &DefVehicles.chassis[static_cast<size_t>(chassis)];
}

bool IsBehemoth(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    return vehicle != nullptr && vehicle->vehicleType == VehicleType::Behemoth;
}

bool IsEnvironmentClearer(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    return vehicle != nullptr && vehicle->shotKind == ClearingShotKind;
}

namespace {

// Vehicles and buildings keep their weapon in different fields. Humans always get false here.
bool PredicateCarriesWeapon(const tmapobject* object, uint8_t weapon) {
    if (const tvehicle* vehicle = As<tvehicle>(object)) return vehicle->weapon == weapon;
    if (const tbuilding* building = As<tbuilding>(object)) return building->turretWeapon == weapon;
    return false;
}

}  // namespace

bool HasDoubleLaser(const tmapobject* object) {
    return PredicateCarriesWeapon(object, DoubleLaserWeapon);
}

bool HasTimeLapser(const tmapobject* object) {
    return PredicateCarriesWeapon(object, TimeLapserWeapon);
}

bool IsTeleport(const tmapobject* object) {
    return ObjectBuildingKind(object) == BuildingKind::Teleport;
}

bool IsDepotKind(const tmapobject* object) {
    const int32_t kind = ObjectBuildingKind(object);
    // The same three kinds in which CanTrainClass lets engineers train; the two lists have to be
    // kept in step.
    return kind == BuildingKind::Depot || kind == BuildingKind::Warehouse || kind == BuildingKind::Fort;
}

bool IsScientistWithTech(const tmapobject* object) {
    return PredicateHumanOfClass(object, HumanClass::Scientist) && SideHasTechnology(object->side, 33);
}

bool IsArabianScientist(const tmapobject* object) {
    return PredicateHumanOfClass(object, HumanClass::Scientist) && object->nation == 2;
}

bool IsRussianScientist(const tmapobject* object) {
    return PredicateHumanOfClass(object, HumanClass::Scientist) && object->nation == 3;
}

bool IsArabianEngineerTrained(const tmapobject* object) {
    return PredicateHumanOfClass(object, HumanClass::Engineer) && object->nation == 2 &&
           SideHasTechnology(object->side, 17);
}

bool HasSpecialLook(const tmapobject* object) {
    const tclovek* human = As<tclovek>(object);
    return human != nullptr && human->importance >= 100;
}

int32_t FindBuildingType(int32_t kind, int32_t nation) {
    // The lowest matching type wins when several share a kind and nation, and 0 means none, since
    // types count from 1.
    for (int32_t type = 1; type <= MaxBuilding; ++type) {
        const tdefbuilding& def = DefBuildings.building[static_cast<size_t>(type)];
        if (def.kind == kind && def.nation == nation) return type;
    }
    return 0;
}

int32_t FindBuildingTypeOfNation(int32_t kind, int32_t nation) {
    return FindBuildingType(kind, nation);
}

int32_t UpgradeValue(int32_t upgrade, int32_t side) {
    if (upgrade < 0 || upgrade > MaxUpgrade) return 0;
    const UpgradeRecord& entry = Upgrades[static_cast<size_t>(upgrade)];
    if (side >= 1 && side <= 8) {
        // Runs from the highest level down and stops at the first researched one, so a side gets
        // the value of its best level even when the technology of a lower level is missing. A side
        // outside 1..8 skips the search and gets the base value, `level[0]`.
        for (int32_t level = MaxUpgradeLevel; level >= 1; --level) {
            if (SideHasTechnology(side, entry.tech[static_cast<size_t>(level)])) {
                return entry.level[static_cast<size_t>(level)];
            }
        }
    }
    return entry.level[0];
}

// ---------------------------------------------------------------------------------------------------------------
// Training and taming

// 1. A human, a building, and a class other than the human's own.
// 2. Soldiers, engineers, mechanics and scientists (class types 1..4) may take classes 1..4; the sniper (5) needs an
//    American building and technology 12, the mortar man (8) an Arabian one and technology 41, the bazooker (9) a
//    Russian one and technology 44.
// 3. An apeman (class type 6) asking for soldier or engineer is answered for the apeman soldier (15) or engineer
//    (16), and an apeman soldier may not go back to soldier nor an apeman engineer to engineer. Apemen may take 12
//    and 15..17: 15 needs technology 11 and a building that is not American, 16 technology 2 and one that is not
//    Arabian, 17 technology 4 and an Arabian one.
// 4. Soldiers of every kind train in an armoury or barracks, engineers in a depot, warehouse or fort, mechanics in
//    a workshop or factory, scientists in a lab; a plain apeman (12) anywhere.
// The technologies are those of the building's side.
bool CanTrainClass(const tmapobject* object, const tmapobject* place, int32_t& targetClass) {
    const tclovek* human = As<tclovek>(object);
    const tbuilding* building = As<tbuilding>(place);
    // The comparison uses the class as asked for, before any translation to an apeman class.
    // `targetClass` is the caller's variable and may already have been rewritten when a later
    // check answers false, so a caller that asks again should set it anew.
    if (human == nullptr || building == nullptr || targetClass == human->humanClass) return false;
    const int32_t side = building->side;
    const int32_t nation = building->nation;
    const int32_t type = ClassTypeOfClass(human->humanClass);
    if (type >= ClassType::Soldier && type <= ClassType::Scientist) {
        switch (targetClass) {
            case 1:
            case 2:
            case 3:
            case 4: break;
            case 5:
                if (nation != 1 || !SideHasTechnology(side, 12)) return false;
                break;
            case 8:
                if (nation != 2 || !SideHasTechnology(side, 41)) return false;
                break;
            case 9:
                if (nation != 3 || !SideHasTechnology(side, 44)) return false;
                break;
            default: return false;
        }
    } else if (type == ClassType::Apeman) {
        // These two refusals have to come before the translation below: an apeman soldier asking
        // for soldier would become a request for 15, its own class, which the comparison at the
        // top no longer catches.
        if (human->humanClass == HumanClass::ApemanSoldier && targetClass == HumanClass::Soldier) return false;
        if (human->humanClass == HumanClass::ApemanEngineer && targetClass == HumanClass::Engineer) return false;
        if (targetClass == HumanClass::Soldier) targetClass = HumanClass::ApemanSoldier;
        // A plain apeman asking for 2 in a Russian depot leaves here with 16; with technology 2
        // researched it passes the next switch, and the depot kind then gives true.
        if (targetClass == HumanClass::Engineer) targetClass = HumanClass::ApemanEngineer;
        switch (targetClass) {
            case HumanClass::Apeman: break;
            case HumanClass::ApemanSoldier:
                if (!SideHasTechnology(side, 11) || nation == 1) return false;
                break;
            case HumanClass::ApemanEngineer:
                if (!SideHasTechnology(side, 2) || nation == 2) return false;
                break;
            case HumanClass::ApemanKamikaze:
                if (!SideHasTechnology(side, 4) || nation != 2) return false;
                break;
            default: return false;
        }
    } else {
        return false;
    }
    const int32_t kind = BuildingKindOf(building->buildingType);
    // Works on the translated class, so the apeman classes stand beside their human counterparts.
    // Only the plain apeman, 12, reaches the default, since the switches above have refused every
    // class without a case here.
    switch (targetClass) {
        case 1:
        case 5:
        case 8:
        case 9:
        case 15:
        case 17: return kind == BuildingKind::Armoury || kind == BuildingKind::Barracks;
        case 2:
        case 16: return kind == BuildingKind::Depot || kind == BuildingKind::Warehouse || kind == BuildingKind::Fort;
        case 3: return kind == BuildingKind::Workshop || kind == BuildingKind::Factory;
        case 4: return kind == BuildingKind::Lab || kind == BuildingKind::LabHalf || kind == BuildingKind::LabFull;
        default: return true;
    }
}

bool CanTame(const tmapobject* tamerObject, const tmapobject* target) {
    const tclovek* tamer = As<tclovek>(tamerObject);
    if (tamer == nullptr ||
        (tamer->humanClass != HumanClass::Scientist && tamer->humanClass != HumanClass::DesertWarrior)) {
        return false;
    }
    // Without a target the question is only whether this unit could tame at all; neither
    // technology nor side is looked at.
    if (target == nullptr) return true;
    // The target needs more than `UnfitLives`. The raw number is compared here, so stimulation
    // does not help as it does in IsFit.
    if (target->lives <= UnfitLives) return false;
    if (tamer->humanClass == HumanClass::Scientist) {
        // Scientists tame apemen of side 0 only, and need technology 1 for it. The desert
        // warrior's cases below ask for no technology.
        return SideHasTechnology(tamer->side, 1) && HumanClassType(target) == ClassType::Apeman && target->side == 0;
    }
    // Must come before the cast to tclovek, since a mastodon is a vehicle and would fail it. One
    // that belongs to another side can be taken over, but not one of the tamer's own.
    if (IsMastodon(target)) return target->side != tamer->side;
    const tclovek* tiger = As<tclovek>(target);
    // A tiger is refused once it has a tamer, whoever that is; its side is not compared.
    return tiger != nullptr && tiger->humanClass == HumanClass::Tiger && tiger->tamer.get() == nullptr;
}

}  // namespace world

/*
 * Works out the values an object fights, moves and works with from the rule tables, the side's
 * upgrades and the skill levels, and stores them in the object. RecomputeObjectStats picks the
 * function for the kind; while GameStateLoading is set the stored values stay as they are. The
 * Effective... functions and the rates only return a number. Dependencies fix the order of calls:
 * a building reads the stored sight of its occupants and a vehicle reads its operator's skill, so
 * the human comes first. Where a recomputation here changes a placed vehicle of an operator or a
 * human's attack, the object is taken off the map before and put back after.
 */
#include "world/unit_stats.h"

#include "platform/rounding.h"
#include "world/bases.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/laser_link_seams.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/power.h"
#include "world/rate_table.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/sight.h"
#include "world/world_hooks.h"

namespace world {

namespace {

// Shot kinds the values read.
struct StatShotKind {
    // These are compared with shotKind, which the recomputations copy from anim[1] of the attack
    // in use. They decide which upgrades apply to damage, range and sight.
    enum : uint8_t {
        Rifle = 1,
        Sniper = 3,
        Mortar = 4,
        Bazooka = 5,
        Chemical = 19,
        ChemicalVehicle = 22,
        Engineering = 26,
    };
};

// A side that has this technology gets the raised base defence for its humans of nation 2, see
// HumanDefenceBase.
constexpr int32_t StimDrugsTech = 5;
// The power plants' kinds (oil, solar, aldurite); the two mines follow them.
constexpr int32_t FirstPlantKind = 26;
// RecomputeBuildingStats tests one range from the first plant to the aldurite mine, so these kinds
// have to stay next to each other.
constexpr int32_t LastPlantKind = 28;
// ClassAttackStrength halves the strength of this class.
constexpr int32_t KamikazeClass = 17;
// VehicleWeaponStrength halves this weapon, but only below StrengthDivisorFrom.
constexpr int32_t HalvedStrengthWeapon = 29;
// Efficiency sums from this value up skip the operator's factor and are divided by 4: 2100 counts
// as 525.
constexpr int32_t StrengthDivisorFrom = 2100;
// Larger attack values are shown without the operator's factor. The vehicle test includes 700
// itself, the building test ends below it.
constexpr int32_t OperatorScaledBelow = 700;

// x U(k)/100 at full width: the product of a rules value and an upgrade must not overflow.
int32_t TimesUpgrade(int32_t value, int32_t upgrade, int32_t side) {
    // An upgrade of 100 changes nothing. The division cuts off the fraction: 45 at 115 is 5175 /
    // 100 = 51. Several upgrades in a row cut off several times, so changing their order can
    // change the result.
    return static_cast<int32_t>(static_cast<int64_t>(value) * UpgradeValue(upgrade, side) / 100);
}

int32_t StatsRoundTimes(int32_t value, double factor) {
    return platform::RoundHalfEven32(static_cast<double>(value) * factor);
}

// Class 0 and numbers outside the table give null, which the callers treat as no bonuses and no
// attacks.
const tdefclass* StatsClassRecord(int32_t humanClass) {
    if (humanClass < 1 || humanClass > MaxClass) return nullptr;
    return &DefHuman.humanClass[static_cast<size_t>(humanClass)];
}

const tdefweapon* StatsWeaponRecord(int32_t weapon) {
    if (weapon < 1 || weapon > MaxWeapon) return nullptr;
    return &DefVehicles.weapon[static_cast<size_t>(weapon)];
}

}  // namespace

// The selected attack counts from 1, the array from 0. The number is held against the class's own
// count and the array size, so a stale or too large selection gives null, which the recomputation
// turns into no damage and no range.
const AttackBlock* SelectedAttackOf(const tclovek& human) {
    const tdefclass* c = StatsClassRecord(human.humanClass);
    if (c == nullptr) return nullptr;
    const int32_t n = human.selectedAttack;
    if (n < 1 || n > Min(c->attackCount, MaxClassAttacks)) return nullptr;
    return &c->attacks[static_cast<size_t>(n - 1)];
}

// Null stands both for a number outside the table and for a weapon without an attack. Otherwise
// the pointer leads into the rule table, which keeps ownership.
const AttackBlock* WeaponAttackOf(int32_t weapon) {
    const tdefweapon* w = StatsWeaponRecord(weapon);
    return w != nullptr && w->hasAttack ? &w->attack : nullptr;
}

namespace {

// The weapon's SIGHT, U(31) for a value below -1; 0 for a weapon outside the table.
int32_t WeaponSightValue(int32_t weapon, int32_t side) {
    const tdefweapon* w = StatsWeaponRecord(weapon);
    if (w == nullptr) return 0;
    // A sight of exactly -1 is not replaced and goes back as it stands; the building code adds its
    // bonus only to positive values.
    return w->sight < -1 ? UpgradeValue(UpgradeEntry::WeaponSight, side) : w->sight;
}

const tdefbuilding* StatsBuildingRecord(int32_t buildingType) {
    if (buildingType < 1 || buildingType > MaxBuilding) return nullptr;
    return &DefBuildings.building[static_cast<size_t>(buildingType)];
}

// Takes k from 1 to 3 and gives 0 for a missing attack, so callers need no test of their own.
int32_t StatsEfficiency(const AttackBlock* attack, int32_t k) {
    if (attack == nullptr || k < 1 || k > 3) return 0;
    return attack->efficiency[static_cast<size_t>(k - 1)];
}

// The three efficiencies together are the raw measure from which the strength values start.
int32_t StatsEfficiencySum(const AttackBlock* attack) {
    if (attack == nullptr) return 0;
    return attack->efficiency[0] + attack->efficiency[1] + attack->efficiency[2];
}

bool IsSpecialChassisMovement(uint8_t movementType) {
    return movementType == 5 || movementType == 6;
}

bool IsBunkerOrTurretBuilding(int32_t kind) {
    return kind == BuildingKind::Bunker || kind == BuildingKind::Turret;
}

// Armouries, barracks and breastworks add their range bonus to the humans inside.
bool GivesRangeBonus(int32_t kind) {
    return kind == BuildingKind::Armoury || kind == BuildingKind::Barracks || kind == BuildingKind::Breastwork;
}

const tclovek* StatsDriverOf(const tvehicle& vehicle) {
    return vehicle.driver.get();
}

const tclovek* StatsFirstOccupant(const tbuilding& building) {
    // Slot 1 is the first one. The count is tested before the slot is read, and the reference may
    // still be null.
    return building.occupantCount >= 1 ? building.occupants[1].get() : nullptr;
}

// U(32) + the operator's mechanical level - 2 x its remoteCount + 2. It can leave the rate table either way; the
// look-ups clamp it.
int32_t RemoteOperatorLevel(const tvehicle& vehicle, const tclovek& operatorHuman) {
    // An upgrade of 3, a mechanical level of 5 and one vehicle give 3 + 5 - 2 + 2 = 8. With three
    // vehicles it is 3 + 5 - 6 + 2 = 4, so each further vehicle costs all of them two levels.
    return UpgradeValue(UpgradeEntry::RemoteLevel, vehicle.side) + SkillLevel(&operatorHuman, 3) -
           2 * static_cast<int32_t>(operatorHuman.remoteCount) + 2;
}

// The common start of every recomputation: nothing while a game state loads, else the info panel rebuilds when it
// shows the object.
bool BeginRecompute(const tmapobject& object) {
    // On false the caller must return at once, so the values already in the object stay untouched
    // until loading is over.
    if (GameStateLoading) return false;
    RequestInfoRefresh(&object, true);
    return true;
}

// The building's level raised by U(7) while its values are computed; put back however the computation ends.
class RaisedBuildingLevel {
public:
    // The members are set in the order of their declaration, so the old level is saved before the
    // field is overwritten. A level of 250 with an upgrade of 10 leaves 4 in the byte field, while
    // Level() gives 260.
    explicit RaisedBuildingLevel(tbuilding& building)
        : building_(building),
          saved_(building.level),
          level_(static_cast<int32_t>(building.level) + UpgradeValue(UpgradeEntry::BuildingLevel, building.side)) {
        building_.level = static_cast<uint8_t>(level_);
    }
    // Runs on each way out of the scope, so the upgrade is not added again on the next
    // recomputation.
    ~RaisedBuildingLevel() { building_.level = saved_; }
    // A copy would write the old level back a second time, at a moment of its own.
    RaisedBuildingLevel(const RaisedBuildingLevel&) = delete;
    RaisedBuildingLevel& operator=(const RaisedBuildingLevel&) = delete;

    // The raised level at full width (the field keeps its low byte meanwhile).
    int32_t Level() const { return level_; }

private:
    // The building is held by reference and must outlive this object.
    tbuilding& building_;
    uint8_t saved_;
    int32_t level_;
};

// Clears GameStateLoading while it lives and puts the earlier value back.
class StatsLoadingCleared {
public:
    // BeginRecompute turns recomputations away while the flag is set. Clearing it lets those
    // through that are set off during this object's life.
    StatsLoadingCleared() : saved_(GameStateLoading) { GameStateLoading = false; }
    ~StatsLoadingCleared() { GameStateLoading = saved_; }
    StatsLoadingCleared(const StatsLoadingCleared&) = delete;
    StatsLoadingCleared& operator=(const StatsLoadingCleared&) = delete;

private:
    bool saved_;
};

// Takes each placed vehicle the operator holds off the map, runs f on it, recomputes it and puts it back.
template <class F>
void ReplaceRemoteVehicles(const tclovek& operatorHuman, F&& f) {
    // Walks the whole object table and acts on placed vehicles of this operator. The link is
    // tested before f runs, so f may cut it.
    for (tmapobject& object : TableObjects()) {
        tvehicle* vehicle = As<tvehicle>(&object);
        if (vehicle == nullptr || !vehicle->placed || vehicle->remoteOperator != &operatorHuman) continue;
        // The order matters: the vehicle leaves the map with its old sight, then f and the
        // recomputation change it, then it returns with the new one.
        RemoveMovingObject(*vehicle, true);
        f(*vehicle);
        RecomputeVehicleStats(*vehicle);
        PlaceMovingObject(*vehicle, true);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Weapon groups and the rule set

bool IsGunWeapon(int32_t weapon) {
    // Weapons 6 and 46 are heavy guns as well, so they get the gun damage upgrade here and the
    // rate upgrade in WeaponRatePercentage.
    switch (weapon) {
        case 3:
        case 5:
        case 6:
        case 23:
        case 27:
        case 44:
        case 46: return true;
        default: return false;
    }
}

// These get their rate upgrade on the first frequency, see WeaponRatePercentage.
bool IsMachineGunWeapon(int32_t weapon) {
    return weapon == 2 || weapon == 24 || weapon == 42;
}

bool IsHeavyGunWeapon(int32_t weapon) {
    return weapon == 6 || weapon == 46;
}

// The range upgrade is added for these launchers, while for aldurium rockets it multiplies the
// range.
bool IsRocketLauncherWeapon(int32_t weapon) {
    return weapon == 7 || weapon == 28 || weapon == 45;
}

bool IsAlduriumRocketWeapon(int32_t weapon) {
    return weapon == 8 || weapon == 48;
}

// Lasers have their own damage upgrade and a range upgrade that is added.
bool IsLaserWeapon(int32_t weapon) {
    return weapon == 9 || weapon == DoubleLaserWeapon;
}

const RuleSetBonuses& CurrentRuleSetBonuses() {
    // Chosen anew on every call from the two game flags, so the bonuses follow a change of mode at
    // the next recomputation.
    return MultiplayerGame || StandaloneMission ? OpenGameBonuses : CampaignBonuses;
}

int32_t SkillLevel(const tclovek* human, int32_t k) {
    // A null human gives 0, which lets callers pass an empty driver's seat or bunker without a
    // test.
    if (human == nullptr || k < 1 || k > MaxSkill) return 0;
    const int32_t level = human->skillLevel[k];
    // The skill that belongs to the class counts twice: a mechanic with raw level 4 in skill 3
    // gives 8, while his other skills keep their raw level. The result can therefore lie above the
    // highest raw level.
    return ClassTypeOfClass(human->humanClass) == k ? 2 * level : level;
}

// ---------------------------------------------------------------------------------------------------------------
// Humans

int32_t HumanDefenceBase(const tclovek& human) {
    int32_t d = human.attributes[1];
    // Both conditions are needed: the human's own nation must be 2 and his side must have the
    // technology.
    if (human.nation == 2 && SideHasTechnology(human.side, StimDrugsTech)) {
        d = TimesUpgrade(d, UpgradeEntry::StimulatedDefence, human.side);
    }
    return d;
}

// The shot kind is set first because sight, damage and ranges depend on it. The building or
// vehicle around the human is not recomputed here; RecomputeStatsWithContainer does both.
void RecomputeHumanStats(tclovek& human) {
    if (!BeginRecompute(human)) return;
    const int32_t side = human.side;
    const tdefclass* c = StatsClassRecord(human.humanClass);
    const AttackBlock* attack = SelectedAttackOf(human);
    const int32_t classType = c != nullptr ? c->classType : 0;

    // 1. Shot kind.
    human.shotKind = attack != nullptr ? attack->anim[1] : 0;
    // 2. Speed.
    human.speed = Max(1, human.attributes[2] + (c != nullptr ? c->speedBonus : 0));
    // 3. Defence.
    const int32_t d = HumanDefenceBase(human);
    // Uses the levels after doubling. The panel's skill sum is formed the same way and has to
    // follow a change here.
    int32_t skillSum = 0;
    for (int32_t k = 1; k <= MaxSkill; ++k) skillSum += SkillLevel(&human, k);
    // The class bonus is added after rounding and is not scaled by the skills: base 20, factor
    // 1.15 and bonus 5 give 28.
    human.defence = StatsRoundTimes(d, DefenceFactor(skillSum)) + (c != nullptr ? c->defenceBonus : 0);
    // 4. Sight.
    if ((human.lives <= UnfitLives && !IsStimulated(&human)) || human.sleepTicks > 0) {
        // -1 marks a human who sees nothing, which is below the 0 of an empty building. The crawl
        // step further down leaves it alone.
        human.sight = -1;
    } else {
        human.sight = UpgradeValue(UpgradeEntry::HumanSight, side) + (c != nullptr ? c->sightBonus : 0);
        // The upgrade that lengthens the shot in the range step lengthens the sight by the same
        // amount, so the longer range can be used. The same goes for mortars.
        if (human.shotKind == StatShotKind::Sniper) human.sight += UpgradeValue(UpgradeEntry::SniperRange, side);
        if (human.shotKind == StatShotKind::Mortar) human.sight += UpgradeValue(UpgradeEntry::MortarRange, side);
    }
    // 5. Concealment.
    human.concealment = 0;
    if (human.crawl) {
        human.concealment = 255;
        // Crawling costs two fields of sight, but only above 2: 3 becomes 1, while 2 stays 2 and
        // -1 stays -1.
        if (human.sight > 2) human.sight -= 2;
    }
    // 6. Damage.
    const double damageFactor = SkillFactor(SkillLevel(&human, human.shotKind == StatShotKind::Engineering ? 2 : 1));
    // The object's damage slots count from 1, the rule table's from 0. Without an attack the slots
    // are set to 0, so nothing remains from an earlier weapon.
    for (int32_t i = 1; i <= 3; ++i) {
        human.damage[i] =
            attack != nullptr ? StatsRoundTimes(attack->damage[static_cast<size_t>(i - 1)], damageFactor) : 0;
    }
    // The chemical upgrade raises the three damage values alike, the soldier upgrade below only
    // the second and third. Both apply to the value already rounded with the skill factor.
    if (human.shotKind == StatShotKind::Chemical) {
        for (int32_t i = 1; i <= 3; ++i)
            human.damage[i] = TimesUpgrade(human.damage[i], UpgradeEntry::ChemicalDamage, side);
    } else if (human.shotKind == StatShotKind::Rifle || human.shotKind == StatShotKind::Bazooka) {
        for (int32_t i = 2; i <= 3; ++i)
            human.damage[i] = TimesUpgrade(human.damage[i], UpgradeEntry::SoldierDamage, side);
    }
    // 7. Work rate.
    switch (classType) {
        // What the rate means depends on the class type. Other types get 1 and not 0.
        case ClassType::Engineer: human.workRate = EngineeringRate(human); break;
        case ClassType::Mechanic: human.workRate = RepairRate(human); break;
        case ClassType::Scientist: human.workRate = HealRate(human); break;
        default: human.workRate = 1; break;
    }
    // 8. Ranges.
    if (attack != nullptr) {
        int32_t maxRange = attack->range;
        human.shotKind = attack->anim[1];
        switch (human.shotKind) {
            case StatShotKind::Sniper: maxRange += UpgradeValue(UpgradeEntry::SniperRange, side); break;
            case StatShotKind::Mortar: maxRange += UpgradeValue(UpgradeEntry::MortarRange, side); break;
            case StatShotKind::Rifle:
            case StatShotKind::Bazooka: maxRange += UpgradeValue(UpgradeEntry::SoldierRange, side); break;
            default: break;
        }
        // Only the kind of building around the human counts. The bonus comes from the rule set in
        // force and is added on top of the upgrades.
        if (GivesRangeBonus(ObjectBuildingKind(human.container.get()))) {
            maxRange += CurrentRuleSetBonuses().protectedRange;
        }
        human.minRange = static_cast<uint8_t>(attack->minRange);
        // The sum is formed at full width and then stored in a byte, so range, upgrade and bonus
        // together must stay at 255 or below.
        human.maxRange = static_cast<uint8_t>(maxRange);
    } else {
        // Clears the ranges of a human without a usable attack, so no values from an earlier
        // selection stay behind.
        human.minRange = 0;
        human.maxRange = 0;
        human.shotKind = 0;
    }
    // 9. What follows from the human's values.
    MarkProtectedHumans();
    // The vehicles he steers take their level from his skill, so they are recomputed once his own
    // values stand. This walks the object table and is skipped for a human without remote
    // vehicles.
    if (human.remoteCount > 0) RefreshRemoteVehicles(human);
    if (human.humanClass == HumanClass::Tiger && human.tamer) CurrentWorldHooks().recolor_by_master_side(human);
}

// ---------------------------------------------------------------------------------------------------------------
// Vehicles

int32_t OperatorLevel(const tvehicle& vehicle) {
    // The control decides whose level counts: driver skill 3, rider skill 4, or an upgrade where
    // no human steers. An absent human gives 0. A remote level can lie outside the rate table, and
    // the look-ups clamp it.
    switch (vehicle.control) {
        case VehicleControl::Manual: return SkillLevel(StatsDriverOf(vehicle), 3);
        case VehicleControl::Remote: {
            const tclovek* op = vehicle.remoteOperator.get();
            return op != nullptr ? RemoteOperatorLevel(vehicle, *op) : 0;
        }
        case VehicleControl::Computer: return UpgradeValue(UpgradeEntry::ComputerLevel, vehicle.side);
        case VehicleControl::Rider: return SkillLevel(StatsDriverOf(vehicle), 4);
        case VehicleControl::Apeman: return UpgradeValue(UpgradeEntry::ApemanLevel, vehicle.side);
        default: return 0;
    }
}

int32_t EffectiveVehicleSpeed(const tvehicle& vehicle) {
    // The steps run in the order engine, operator, chassis, each giving a whole number. Speed 40
    // with an engine upgrade of 115 is 46, an operator factor of 1.1 makes 50.6 and so 51, and a
    // special chassis upgrade of 110 makes 56.1 and so 56.
    const tdefchassis* chassis = ChassisRecordOf(vehicle);
    int32_t s = chassis != nullptr ? chassis->speed : 0;
    const int32_t side = vehicle.side;
    const tclovek* driver = StatsDriverOf(vehicle);
    switch (vehicle.vehicleType) {
        // A Behemoth depends on this one upgrade; neither its control nor its engine field changes
        // the speed.
        case VehicleType::Behemoth: return TimesUpgrade(s, UpgradeEntry::AlduriumSpeed, side);
        case VehicleType::Mastodont:
            // Under computer control a mastodont moves at the factor of level 0; the side's
            // computer upgrade does not enter.
            if (vehicle.control == VehicleControl::Computer) return StatsRoundTimes(s, SpeedFactor(0));
            if (vehicle.control == VehicleControl::Rider && driver != nullptr) {
                return StatsRoundTimes(s, SpeedFactor(SkillLevel(driver, 4)));
            }
            return s;
        case VehicleType::Combined: break;
        default: return s;
    }
    switch (vehicle.engine) {
        case EngineKind::Combustion: s = TimesUpgrade(s, UpgradeEntry::CombustionEngineSpeed, side); break;
        case EngineKind::Solar: s = TimesUpgrade(s, UpgradeEntry::SolarEngineSpeed, side); break;
        case EngineKind::Aldurium: s = TimesUpgrade(s, UpgradeEntry::AlduriumSpeed, side); break;
        default: break;
    }
    switch (vehicle.control) {
        case VehicleControl::Manual:
            // Without a driver the speed stays unscaled, whereas EffectiveVehicleDefence halves
            // the defence in the same case.
            if (driver != nullptr) s = StatsRoundTimes(s, SpeedFactor(SkillLevel(driver, 3)));
            break;
        case VehicleControl::Remote:
            if (const tclovek* op = vehicle.remoteOperator.get()) {
                s = StatsRoundTimes(s, SpeedFactor(RemoteOperatorLevel(vehicle, *op)));
            }
            break;
        case VehicleControl::Computer:
            s = StatsRoundTimes(s, SpeedFactor(UpgradeValue(UpgradeEntry::ComputerLevel, side)));
            break;
        case VehicleControl::Apeman:
            s = StatsRoundTimes(s, SpeedFactor(UpgradeValue(UpgradeEntry::ApemanLevel, side)));
            break;
        default: break;
    }
    if (IsSpecialChassisMovement(vehicle.movementType)) s = TimesUpgrade(s, UpgradeEntry::SpecialChassisSpeed, side);
    return s;
}

int32_t EffectiveVehicleDefence(const tvehicle& vehicle) {
    // Chassis upgrade first, operator factor second. Other than for speed, the upgrade here
    // applies to combined vehicles alone.
    const tdefchassis* chassis = ChassisRecordOf(vehicle);
    int32_t d = chassis != nullptr ? chassis->defence : 0;
    const int32_t side = vehicle.side;
    const tclovek* driver = StatsDriverOf(vehicle);
    switch (vehicle.vehicleType) {
        case VehicleType::Combined:
            if (IsSpecialChassisMovement(vehicle.movementType)) {
                d = TimesUpgrade(d, UpgradeEntry::SpecialChassisDefence, side);
            }
            switch (vehicle.control) {
                case VehicleControl::Manual:
                    // An empty driver's seat costs half the defence, cut down to a whole number:
                    // 45 becomes 22. A remote vehicle without an operator keeps its full value.
                    return driver != nullptr ? StatsRoundTimes(d, OperatorFactor(SkillLevel(driver, 3))) : d / 2;
                case VehicleControl::Remote: {
                    const tclovek* op = vehicle.remoteOperator.get();
                    return op != nullptr ? StatsRoundTimes(d, OperatorFactor(RemoteOperatorLevel(vehicle, *op))) : d;
                }
                case VehicleControl::Computer:
                    return StatsRoundTimes(d, OperatorFactor(UpgradeValue(UpgradeEntry::ComputerLevel, side)));
                case VehicleControl::Apeman:
                    return StatsRoundTimes(d, OperatorFactor(UpgradeValue(UpgradeEntry::ApemanLevel, side)));
                default: return d;
            }
        case VehicleType::Behemoth:
            // A Behemoth takes the side's computer level whatever its control says.
            return StatsRoundTimes(d, OperatorFactor(UpgradeValue(UpgradeEntry::ComputerLevel, side)));
        case VehicleType::Mastodont:
            if (vehicle.control == VehicleControl::Rider && driver != nullptr) {
                return StatsRoundTimes(d, OperatorFactor(SkillLevel(driver, 4)));
            }
            return d;
        default: return d;
    }
}

int32_t VehicleSight(const tvehicle& vehicle) {
    const int32_t side = vehicle.side;
    // Weapon numbers below 2 have no sight of their own, so the vehicle gets 9.
    const int32_t w = vehicle.weapon >= 2 ? WeaponSightValue(vehicle.weapon, side) : 9;
    if (vehicle.lives <= UnfitLives) return -1;
    const bool hasDriver = StatsDriverOf(vehicle) != nullptr;
    if (vehicle.vehicleType == VehicleType::Combined) {
        switch (vehicle.control) {
            case VehicleControl::Manual: return hasDriver ? w : -1;
            case VehicleControl::Remote:
                // Without a working link a remote vehicle sees nothing, even if an operator is
                // still entered.
                return HasRemoteLink(&vehicle) ? w + UpgradeValue(UpgradeEntry::RemoteSight, side) : -1;
            case VehicleControl::Computer: return w + UpgradeValue(UpgradeEntry::ComputerSight, side);
            default: return w;
        }
    }
    if (vehicle.vehicleType == VehicleType::Mastodont && vehicle.control == VehicleControl::Rider) {
        return hasDriver ? w : -1;
    }
    return w;
}

int32_t VehicleDamage(const tvehicle& vehicle, int32_t i) {
    // Gives the damage after laser upgrade and operator factor. The chemical, Behemoth and gun
    // upgrades come afterwards in RecomputeVehicleStats.
    const AttackBlock* attack = WeaponAttackOf(vehicle.weapon);
    if (attack == nullptr || i < 1 || i > 3) return 0;
    const int32_t side = vehicle.side;
    int32_t b = attack->damage[static_cast<size_t>(i - 1)];
    if (IsLaserWeapon(vehicle.weapon)) b = TimesUpgrade(b, UpgradeEntry::LaserDamage, side);
    const tclovek* driver = StatsDriverOf(vehicle);
    // A factor of 1 stays for the cases not named below: a Behemoth, a remote vehicle without an
    // operator, a mastodont without a rider.
    double factor = 1.0;
    if (vehicle.vehicleType == VehicleType::Combined) {
        switch (vehicle.control) {
            case VehicleControl::Manual:
                // A manual vehicle without a driver does no damage at all, because the factor 0
                // wipes out the base value.
                factor = driver != nullptr ? OperatorFactor(SkillLevel(driver, 3)) : 0.0;
                break;
            case VehicleControl::Remote:
                if (const tclovek* op = vehicle.remoteOperator.get()) {
                    factor = OperatorFactor(RemoteOperatorLevel(vehicle, *op));
                }
                break;
            case VehicleControl::Computer:
                factor = OperatorFactor(UpgradeValue(UpgradeEntry::ComputerLevel, side));
                break;
            case VehicleControl::Apeman: factor = OperatorFactor(UpgradeValue(UpgradeEntry::ApemanLevel, side)); break;
            default: break;
        }
    } else if (vehicle.vehicleType == VehicleType::Mastodont) {
        if (vehicle.control == VehicleControl::Computer) {
            factor = OperatorFactor(0);
        } else if (vehicle.control == VehicleControl::Rider && driver != nullptr) {
            factor = OperatorFactor(SkillLevel(driver, 4));
        }
    }
    return StatsRoundTimes(b, factor);
}

// An empty tank is treated as having no attack, so shot kind and both ranges become 0. The
// vehicle's operator is read but not recomputed, which lets RecomputeHumanStats call this function
// through RefreshRemoteVehicles.
void RecomputeVehicleStats(tvehicle& vehicle) {
    if (!BeginRecompute(vehicle)) return;
    const int32_t side = vehicle.side;
    const AttackBlock* attack = vehicle.outOfFuel ? nullptr : WeaponAttackOf(vehicle.weapon);
    // 1. Shot kind.
    vehicle.shotKind = attack != nullptr ? attack->anim[1] : 0;
    // 2. Speed.
    if (vehicle.outOfFuel) {
        // Without fuel the speed depends on the size alone: 5 for size 3, 3 for size 4, and
        // standstill for the others.
        vehicle.speed = vehicle.unitSize == 3 ? 5 : vehicle.unitSize == 4 ? 3 : 0;
    } else {
        vehicle.speed = EffectiveVehicleSpeed(vehicle);
    }
    // 3. Defence and sight.
    vehicle.defence = EffectiveVehicleDefence(vehicle);
    vehicle.sight = VehicleSight(vehicle);
    // 4. Concealment and damage.
    vehicle.concealment = 0;
    for (int32_t i = 1; i <= 3; ++i) {
        int32_t damage = VehicleDamage(vehicle, i);
        // Depends on the shot kind set in step 1, which must therefore come before this loop.
        if (vehicle.shotKind == StatShotKind::Chemical || vehicle.shotKind == StatShotKind::ChemicalVehicle) {
            damage = TimesUpgrade(damage, UpgradeEntry::ChemicalDamage, side);
        }
        if (vehicle.vehicleType == VehicleType::Behemoth)
            damage = TimesUpgrade(damage, UpgradeEntry::BehemothDamage, side);
        // Can come on top of the upgrades above. Each step cuts off its fraction, so 45 at 115 and
        // then 110 gives 51 and then 56.
        if (IsGunWeapon(vehicle.weapon)) damage = TimesUpgrade(damage, UpgradeEntry::GunDamage, side);
        vehicle.damage[i] = damage;
    }
    // 5. Ranges.
    if (attack != nullptr) {
        int32_t maxRange = attack->range;
        // Launchers and lasers add their upgrade to the range, aldurium rockets multiply by it.
        // The sum is then stored in a byte and has to stay at 255 or below.
        if (IsRocketLauncherWeapon(vehicle.weapon)) maxRange += UpgradeValue(UpgradeEntry::RocketRange, side);
        if (IsAlduriumRocketWeapon(vehicle.weapon))
            maxRange = TimesUpgrade(maxRange, UpgradeEntry::AlduriumRocketRange, side);
        if (IsLaserWeapon(vehicle.weapon)) maxRange += UpgradeValue(UpgradeEntry::LaserRange, side);
        vehicle.minRange = static_cast<uint8_t>(attack->minRange);
        vehicle.maxRange = static_cast<uint8_t>(maxRange);
        vehicle.shotKind = attack->anim[1];
    } else {
        vehicle.minRange = 0;
        vehicle.maxRange = 0;
        vehicle.shotKind = 0;
    }
    // 6. The links that follow the values.
    if (vehicle.weapon == DoubleLaserWeapon) LinkDoubleLasers(vehicle);
    // Comes last, when the values of the vehicle are final.
    if (vehicle.weapon == TimeLapserWeapon) RestartPowerLink(vehicle);
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings

int32_t BuildingOperatorLevel(const tbuilding& building) {
    // A bunker depends on the combat skill of its first occupant and counts as level 0 when empty;
    // a turret runs on the side's computer level.
    switch (BuildingKindOf(building.buildingType)) {
        case BuildingKind::Bunker: return SkillLevel(StatsFirstOccupant(building), 1);
        case BuildingKind::Turret: return UpgradeValue(UpgradeEntry::ComputerLevel, building.side);
        default: return 0;
    }
}

int32_t ProductionInterval(const tbuilding& building) {
    const int32_t side = building.side;
    int32_t numerator = 0;
    int32_t upgrade = 0;
    const int32_t kind = BuildingKindOf(building.buildingType);
    if (kind >= FirstPlantKind && kind <= LastPlantKind) {
        // The first level of the upgrade is the yardstick: as long as the side's value equals it,
        // the interval is 100. With a first level of 20 and a value of 25 it is 2000 / 25 = 80, so
        // a better upgrade shortens the interval.
        numerator = Upgrades[UpgradeEntry::PlantOutput].level[0] * 100;
        upgrade = UpgradeEntry::PlantOutput;
    } else if (kind == BuildingKind::OilMine) {
        // An upgrade value of 120 gives 10000 / 120 = 83.3, rounded to 83.
        numerator = 10000;
        upgrade = UpgradeEntry::OilMineOutput;
    } else if (kind == BuildingKind::AlduriteMine) {
        numerator = 40000;
        upgrade = UpgradeEntry::AlduriteMineOutput;
    } else {
        return 0;
    }
    // A self-made rule set may leave the upgrade at 0: such a building produces nothing rather than divide by it.
    const int32_t divisor = UpgradeValue(upgrade, side);
    if (divisor == 0) return 0;
    return platform::RoundHalfEven32(static_cast<double>(numerator) / static_cast<double>(divisor));
}

void RecomputeBuildingStats(tbuilding& building) {
    if (!BeginRecompute(building)) return;
    // Holds to the end of the function, so the calls in the last step also see the raised level
    // byte.
    const RaisedBuildingLevel raised(building);
    const int32_t side = building.side;
    const int32_t kind = BuildingKindOf(building.buildingType);
    const tdefbuilding* type = StatsBuildingRecord(building.buildingType);
    // Only bunkers and turrets count as armed. For other kinds the attack stays null, which gives
    // them no damage, range or shot kind.
    const bool armed = IsBunkerOrTurretBuilding(kind) && building.turretWeapon != 0;
    const AttackBlock* attack = armed ? WeaponAttackOf(building.turretWeapon) : nullptr;
    const RuleSetBonuses& bonuses = CurrentRuleSetBonuses();
    const bool occupied = building.occupantCount > 0;
    const bool fit = building.lives > UnfitLives;

    // 1. Shot kind and speed.
    building.shotKind = attack != nullptr ? attack->anim[1] : 0;
    building.speed = 0;
    // 2. Defence.
    building.defence = StatsRoundTimes(type != nullptr ? type->defence : 0, SkillFactor(raised.Level()));
    // 3. Sight.
    if (building.activity == actEonEntered) {
        // This activity has a fixed sight, whoever is inside and however damaged the building is,
        // unless the occupant step below replaces it.
        building.sight = 3;
    } else if (!IsBunkerOrTurretBuilding(kind)) {
        // Buildings without a weapon see only with someone inside and more lives than UnfitLives.
        building.sight = occupied && fit ? 7 : 0;
    } else if ((occupied || (kind == BuildingKind::Turret && !IsUnderConstruction(&building))) && fit) {
        if (building.turretWeapon > 1) {
            int32_t s = WeaponSightValue(building.turretWeapon, side);
            // The bonus goes only to a weapon with a positive sight, so 0 and -1 keep their
            // meaning.
            if (s > 0) s += bonuses.buildingSight;
            building.sight = s;
        } else {
            building.sight = 5;
        }
    } else {
        building.sight = 0;
    }
    if (fit && occupied) {
        // Slots run from 1 to the count, which is held to MaxOccupants so the loop stays within
        // the array.
        const int32_t count = Min(building.occupantCount, MaxOccupants);
        if (kind == BuildingKind::Armoury || kind == BuildingKind::Barracks) {
            bool any = false;
            int32_t largest = 0;
            for (int32_t i = 1; i <= count; ++i) {
                const tclovek* occupant = building.occupants[i].get();
                if (occupant == nullptr) continue;
                // The first occupant sets the value instead of being compared with 0, so a sight
                // of -1 survives: a lone occupant with -1 and a bonus of 2 give 1. The stored
                // sight of the humans is read, so they must have been recomputed before the
                // building.
                largest = any ? Max(largest, occupant->sight) : occupant->sight;
                any = true;
            }
            if (any) building.sight = largest + bonuses.protectedSight;
        } else if (kind == BuildingKind::Breastwork) {
            // In a breastwork the first occupant alone decides, while armouries and barracks take
            // the farthest sight among them.
            if (const tclovek* first = StatsFirstOccupant(building))
                building.sight = bonuses.protectedSight + first->sight;
        }
    }
    // 4. The humans inside.
    MarkProtectedHumans();
    // 5. Damage and concealment.
    for (int32_t i = 1; i <= 3; ++i) {
        int32_t damage = 0;
        if (attack != nullptr) {
            const int32_t b = attack->damage[static_cast<size_t>(i - 1)];
            if (kind == BuildingKind::Bunker) {
                const tclovek* first = StatsFirstOccupant(building);
                // An empty bunker does no damage, since nobody serves the weapon.
                damage = first != nullptr ? StatsRoundTimes(b, OperatorFactor(SkillLevel(first, 1))) : 0;
            } else {
                // Reached only for turrets, because the attack is null for every kind but bunker
                // and turret.
                damage = StatsRoundTimes(b, OperatorFactor(UpgradeValue(UpgradeEntry::ComputerLevel, side)));
            }
            if (IsGunWeapon(building.turretWeapon)) damage = TimesUpgrade(damage, UpgradeEntry::GunDamage, side);
        }
        building.damage[i] = damage;
    }
    building.concealment = 0;
    // 6. Ranges.
    if (type != nullptr && !type->hasSpecialAttack && attack != nullptr) {
        const int32_t weapon = building.turretWeapon;
        int32_t maxRange = attack->range;
        if (IsRocketLauncherWeapon(weapon)) maxRange += UpgradeValue(UpgradeEntry::RocketRange, side);
        if (IsAlduriumRocketWeapon(weapon)) maxRange = TimesUpgrade(maxRange, UpgradeEntry::AlduriumRocketRange, side);
        // A weapon with range 0 gets no building bonus. The test stands before the laser upgrade,
        // so that upgrade cannot turn a 0 into a range that earns the bonus. Range 10, bonus 2 and
        // laser upgrade 3 give 15.
        if (maxRange != 0) maxRange += bonuses.buildingRange;
        if (IsLaserWeapon(weapon)) maxRange += UpgradeValue(UpgradeEntry::LaserRange, side);
        building.minRange = static_cast<uint8_t>(attack->minRange);
        building.maxRange = static_cast<uint8_t>(maxRange);
        building.shotKind = attack->anim[1];
    } else {
        // Also reached by a building type with a special attack, even when its weapon has an
        // attack of its own; the shot kind from step 1 is cleared again.
        building.minRange = 0;
        building.maxRange = 0;
        building.shotKind = 0;
    }
    // 7. Production interval.
    if (kind >= FirstPlantKind && kind <= BuildingKind::AlduriteMine && !IsUnderConstruction(&building)) {
        // Not touched while the building is under construction, so activityValue1 keeps what the
        // construction has in it.
        building.activityValue1 = ProductionInterval(building);
    }
    // 8. The base and the links.
    if (building.baseNumber > 0) RecountBases(building.baseNumber);
    if (building.turretWeapon == DoubleLaserWeapon) LinkDoubleLasers(building);
    if (building.turretWeapon == TimeLapserWeapon) RestartPowerLink(building);
}

// ---------------------------------------------------------------------------------------------------------------
// Every kind, sides, loading and links

void RecomputeObjectStats(tmapobject& object) {
    // Objects of other kinds are left alone.
    if (tclovek* human = As<tclovek>(&object)) {
        RecomputeHumanStats(*human);
    } else if (tvehicle* vehicle = As<tvehicle>(&object)) {
        RecomputeVehicleStats(*vehicle);
    } else if (tbuilding* building = As<tbuilding>(&object)) {
        RecomputeBuildingStats(*building);
    }
}

void RecomputeStatsWithContainer(tmapobject& object) {
    // The object comes first: the container's sight, damage or speed is built from the human's
    // fresh values. The other order would work with the old ones.
    RecomputeObjectStats(object);
    tclovek* human = As<tclovek>(&object);
    if (human == nullptr) return;
    tmapobject* container = human->container.get();
    if (As<tvehicle>(container) != nullptr || As<tbuilding>(container) != nullptr) RecomputeObjectStats(*container);
}

void RecomputeStatsOfSide(bool humans, bool vehicles, bool buildings, int32_t side) {
    for (tmapobject& object : TableObjects()) {
        // -1 stands for every side. The three flags choose the kinds, and more than one may be
        // set.
        if (side != -1 && object.side != side) continue;
        const uint8_t kind = AllocatedKind(object);
        if ((kind == ObjectKind::Human && humans) || (kind == ObjectKind::Vehicle && vehicles) ||
            (kind == ObjectKind::Building && buildings)) {
            RecomputeObjectStats(object);
        }
    }
}

void RecomputeAfterLoad() {
    // Named so that it lives to the end of the function; a nameless object would restore the flag
    // at once and the calls below would run with it set.
    const StatsLoadingCleared cleared;
    // Buildings are assigned to their bases before RecountBases counts them, and the marks and
    // vision follow once these links stand.
    AssignBuildingsToBases();
    LinkFactoryExtensions(0);
    RecountBases(0);
    MarkProtectedHumans();
    RecomputeVision();
    InfoRefreshPending = true;
    ObjectsChanged = true;
    GameScreenRefreshRequest = true;  // the face panel lists the loaded objects
}

bool SelectHumanAttack(tclovek& human, int32_t n) {
    const tdefclass* c = StatsClassRecord(human.humanClass);
    const int32_t attacks = c != nullptr ? c->attackCount : 0;
    // False means nothing changed: no such attack, or it is already selected. That saves taking
    // the human off the map and back.
    if (n <= 0 || n > attacks || n == human.selectedAttack) return false;
    // Off the map with the old sight, back with the new one.
    const bool replace = human.placed && !human.container;
    if (replace) RemoveMovingObject(human, true);
    human.selectedAttack = n;
    RecomputeHumanStats(human);
    if (replace) PlaceMovingObject(human, true);
    return true;
}

bool RecountRemoteLinks(tclovek& operatorHuman) {
    const int32_t before = operatorHuman.remoteCount;
    int32_t count = 0;
    // If the human no longer qualifies as an operator, the count stays 0 and his vehicles are let
    // go below.
    const bool isOperator = IsRemoteOperator(&operatorHuman);
    if (isOperator) {
        for (tmapobject& object : TableObjects()) {
            const tvehicle* vehicle = As<tvehicle>(&object);
            // Vehicles that are not placed do not count towards the operator's load.
            if (vehicle != nullptr && vehicle->placed && vehicle->remoteOperator == &operatorHuman) ++count;
        }
    }
    // Must be stored before the vehicles are recomputed, because RemoteOperatorLevel reads it.
    // Going from two vehicles to three lowers the level of each by 2. The field is a byte, hence
    // the limit of 255.
    operatorHuman.remoteCount = static_cast<uint8_t>(Min(count, 255));
    // Skipped only if there were no vehicles before and there are none now. An unchanged count
    // above 0 still refreshes them.
    if (count != 0 || count != before) {
        ReplaceRemoteVehicles(operatorHuman, [count](tvehicle& vehicle) {
            // Cuts the link while the vehicle is off the map and before its recomputation, which
            // then sees no operator.
            if (count == 0) vehicle.remoteOperator = nullptr;
        });
    }
    return isOperator;
}

void RefreshRemoteVehicles(tclovek& operatorHuman) {
    // Changes nothing on the vehicles themselves; they are only recomputed with the operator's
    // present skill and put back on the map.
    ReplaceRemoteVehicles(operatorHuman, [](tvehicle&) {});
}

void MarkProtectedHumans() {
    for (tmapobject& object : TableObjects()) {
        tclovek* human = As<tclovek>(&object);
        if (human == nullptr || !human->placed) continue;
        // Reset first, so a human who has left his building loses the mark. Every call passes over
        // the whole table, so it needs no knowledge of who moved.
        human->protectedIn = Protection::None;
        switch (ObjectBuildingKind(human->container.get())) {
            case BuildingKind::Breastwork: human->protectedIn = Protection::Breastwork; break;
            case BuildingKind::Armoury:
            case BuildingKind::Barracks:
            case BuildingKind::Fort: human->protectedIn = Protection::Fortified; break;
            default: break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Work rates

int32_t EngineeringRate(const tclovek& human) {
    // The rates share one pattern: a fixed base times the factor of the matching skill, with the
    // class's own skill doubled. A factor of 1.25 gives 12.5 here and so 12.
    return StatsRoundTimes(10, SkillFactor(SkillLevel(&human, 2)));
}

int32_t MechanicalRate(const tclovek& human) {
    return StatsRoundTimes(10, SkillFactor(SkillLevel(&human, 3)));
}

int32_t ScientificRate(const tclovek& human) {
    return StatsRoundTimes(5, SkillFactor(SkillLevel(&human, 4)));
}

// Uses the same skill as MechanicalRate with half its base.
int32_t MechanicalProductionRate(const tclovek& human) {
    return StatsRoundTimes(5, SkillFactor(SkillLevel(&human, 3)));
}

int32_t HealRate(const tclovek& human) {
    return StatsRoundTimes(12, SkillFactor(SkillLevel(&human, 4)));
}

int32_t RepairRate(const tclovek& human) {
    return StatsRoundTimes(245, SkillFactor(SkillLevel(&human, 3)));
}

int32_t VehicleWorkRate(const tvehicle& vehicle) {
    // Takes the level of whoever steers the vehicle, so a computer or apeman control works at the
    // level of its upgrade.
    return StatsRoundTimes(30, SkillFactor(OperatorLevel(vehicle)));
}

double ScientificSkillFactor(const tclovek& human) {
    // Reads the raw level, so a scientist's doubling does not enter here, unlike in the rates
    // above.
    return SkillFactor(human.skillLevel[4]);
}

std::array<int32_t, 3> ChargeValuesFor(const tclovek* human) {
    // The combat skill raises the charge along the defence rates: a factor of 1.15 gives 1150.
    // Without a human the three values are 1000.
    const double x = human != nullptr ? DefenceFactor(SkillLevel(human, 1)) : 1.0;
    const int32_t value = StatsRoundTimes(1000, x);
    return {value, value, value};
}

// ---------------------------------------------------------------------------------------------------------------
// Displayed attack values

int32_t EffectiveHumanAttack(const tclovek& human, int32_t k) {
    // The upgrade is cut off first and the skill factor rounded after it: efficiency 40 at 120 is
    // 48, and a factor of 1.5 makes 72. The first value gets no upgrade.
    int32_t e = StatsEfficiency(SelectedAttackOf(human), k);
    if (k > 1) e = TimesUpgrade(e, UpgradeEntry::SoldierDamage, human.side);
    return StatsRoundTimes(e, SkillFactor(SkillLevel(&human, 1)));
}

int32_t VehicleWeaponAttack(const tvehicle& vehicle, int32_t k) {
    return StatsEfficiency(WeaponAttackOf(vehicle.weapon), k);
}

int32_t WeaponRatePercentage(const tvehicle& vehicle) {
    const AttackBlock* attack = WeaponAttackOf(vehicle.weapon);
    const int32_t side = vehicle.side;
    // Widened to 64 bits so that the products below do not overflow.
    const int64_t f1 = attack != nullptr ? attack->frequency[0] : 0;
    const int64_t f2 = attack != nullptr ? attack->frequency[1] : 0;
    int64_t d = 0;
    // A weapon whose two frequencies sum to 0 gets no frequency percentage instead of a division by zero.
    if (f1 + f2 != 0) {
        if (IsHeavyGunWeapon(vehicle.weapon)) {
            // The upgrade shortens the second frequency, so a smaller value is the better one: 20
            // and 80 at 75 become 20 + 60 = 80 out of 100, a gain of 20 percent.
            d = 100 - (f1 + f2 * UpgradeValue(UpgradeEntry::HeavyGunRate, side) / 100) * 100 / (f1 + f2);
        } else if (IsMachineGunWeapon(vehicle.weapon)) {
            // Here the first frequency grows and a larger value is better: 40 and 60 at 150 become
            // 60 + 60 = 120 out of 100, also a gain of 20 percent.
            d = (f2 + f1 * UpgradeValue(UpgradeEntry::MachineGunRate, side) / 100) * 100 / (f1 + f2) - 100;
        }
    }
    // Added on top for guns, so a heavy gun can have both parts: 20 from the rate and an upgrade
    // of 130 give 20 + 30 = 50.
    if (IsGunWeapon(vehicle.weapon)) d += UpgradeValue(UpgradeEntry::GunDamage, side) - 100;
    return static_cast<int32_t>(d);
}

int32_t EffectiveVehicleAttack(const tvehicle& vehicle, int32_t k) {
    const int32_t b = VehicleWeaponAttack(vehicle, k);
    int64_t d = WeaponRatePercentage(vehicle);
    if (vehicle.vehicleType == VehicleType::Behemoth)
        d = UpgradeValue(UpgradeEntry::BehemothDamage, vehicle.side) - 100;
    if (b > 0 && b <= OperatorScaledBelow) {
        // Percentages are added up, not multiplied. A weapon percentage of 20 and an operator
        // factor of 1.25 give 45, and a base of 40 becomes 40 * 145 / 100 = 58. Values above the
        // limit leave the operator out.
        d += platform::RoundHalfEven32((OperatorFactor(OperatorLevel(vehicle)) - 1.0) * 100.0);
    }
    return static_cast<int32_t>(static_cast<int64_t>(b) * (d + 100) / 100);
}

int32_t EffectiveBuildingAttack(const tbuilding& building, int32_t k) {
    const int32_t b = StatsEfficiency(WeaponAttackOf(building.turretWeapon), k);
    // A base of 0 or one from the limit up goes back unscaled.
    if (b > 0 && b < OperatorScaledBelow) return StatsRoundTimes(b, OperatorFactor(BuildingOperatorLevel(building)));
    return b;
}

// ---------------------------------------------------------------------------------------------------------------
// Strength values

int32_t ClassAttackStrength(int32_t humanClass, int32_t level) {
    const tdefclass* c = StatsClassRecord(humanClass);
    if (c == nullptr || c->attackCount < 1) return 0;
    // Measures the class by its first attack alone. The given level is doubled, as SkillLevel does
    // for a class's own skill.
    const int32_t strength = StatsRoundTimes(StatsEfficiencySum(&c->attacks[0]), SkillFactor(2 * level));
    return humanClass == KamikazeClass ? strength / 2 : strength;
}

int32_t VehicleWeaponStrength(const tvehicle& vehicle) {
    int32_t s = StatsEfficiencySum(WeaponAttackOf(vehicle.weapon));
    if (s > 0 && s < StrengthDivisorFrom) {
        // Only controls whose level comes from an upgrade are scaled. With a human at the controls
        // the strength is that of the weapon alone.
        if (vehicle.control == VehicleControl::Computer || vehicle.control == VehicleControl::Apeman) {
            s = StatsRoundTimes(s, OperatorFactor(OperatorLevel(vehicle)));
        }
        if (vehicle.weapon == HalvedStrengthWeapon) s /= 2;
    } else if (s >= StrengthDivisorFrom) {
        s /= 4;
    }
    // Applies after the other steps: a sum of 2400 is first 600 and then 300 for a double laser.
    if (vehicle.weapon == DoubleLaserWeapon) s /= 2;
    return s;
}

int32_t TurretWeaponStrength(const tbuilding& building) {
    int32_t s = StatsEfficiencySum(WeaponAttackOf(building.turretWeapon));
    if (s > 0 && s < StrengthDivisorFrom) {
        // Follows VehicleWeaponStrength, with the turret's computer as the level that is scaled
        // in. A bunker keeps the weapon's own sum, because its level depends on who is inside.
        if (BuildingKindOf(building.buildingType) == BuildingKind::Turret) {
            s = StatsRoundTimes(s, OperatorFactor(BuildingOperatorLevel(building)));
        }
    } else if (s >= StrengthDivisorFrom) {
        s /= 4;
    }
    if (building.turretWeapon == DoubleLaserWeapon) s /= 2;
    return s;
}

}  // namespace world

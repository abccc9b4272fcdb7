// The values every unit carries for the simulation to read each tick (speed, defence, sight, concealment, the three
// damage values, the shot kind and the firing ranges, a human's work rate, a plant's or mine's production interval),
// computed from the rules, the unit's skills, its crew and its side's upgrades, and computed again whenever one of
// those changes. The same formulas give the work rates of healing, repair, construction and research, the strength
// figures of the statistics and the attack values the info panels show.
//
// U(k) below is UpgradeValue(k, the object's side); "x U(k)/100" multiplies, then divides by 100 dropping the
// remainder; a rounding is half to even. Every recomputation does nothing while GameStateLoading is set and
// otherwise first asks the info panel to rebuild in case it shows the object. A class, chassis, weapon or building
// type outside the rules tables, and a selected attack outside the class's attacks, read as none. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "world/base_seams.h"
#include "world/object_records.h"
#include "world/placement_seams.h"

namespace world {

struct AttackBlock;

// ---------------------------------------------------------------------------------------------------------------
// Weapon groups by weapon number

bool IsGunWeapon(int32_t weapon);             // 3, 5, 6, 23, 27, 44, 46
bool IsMachineGunWeapon(int32_t weapon);      // 2, 24, 42
bool IsHeavyGunWeapon(int32_t weapon);        // 6, 46
bool IsRocketLauncherWeapon(int32_t weapon);  // 7, 28, 45
bool IsAlduriumRocketWeapon(int32_t weapon);  // 8, 48
bool IsLaserWeapon(int32_t weapon);           // 9, 10

// ---------------------------------------------------------------------------------------------------------------
// The constants that differ between campaign missions and the other games

struct RuleSetBonuses {
    int32_t protectedRange = 0;  // range of a human inside an armoury, barracks or breastwork
    int32_t buildingRange = 0;   // range of a building's weapon
    int32_t buildingSight = 0;   // sight of a building's weapon
    int32_t protectedSight = 0;  // sight of armouries, barracks and breastworks over their occupants'
};
inline constexpr RuleSetBonuses CampaignBonuses{2, 1, 1, 1};
inline constexpr RuleSetBonuses OpenGameBonuses{4, 3, 1, 1};
// OpenGameBonuses in a multiplayer game (MultiplayerGame) or a mission outside a campaign (StandaloneMission),
// CampaignBonuses otherwise.
const RuleSetBonuses& CurrentRuleSetBonuses();

// ---------------------------------------------------------------------------------------------------------------
// Skill levels

// The human's skillLevel[k] for skill k = 1 combat, 2 engineering, 3 mechanical, 4 scientific, doubled when k is
// the class type of its class. 0 for nil and for k outside 1..4.
int32_t SkillLevel(const tclovek* human, int32_t k);

// ---------------------------------------------------------------------------------------------------------------
// Recomputation

// The selected attack of the human's class; nil when the class has none or the selection is outside its attacks.
const AttackBlock* SelectedAttackOf(const tclovek& human);
// The weapon's attack; nil without a weapon or when it has no attack.
const AttackBlock* WeaponAttackOf(int32_t weapon);
// D of a human's defence: ATTR 1, x U(44)/100 for an Arabian human whose side has researched technology 5.
int32_t HumanDefenceBase(const tclovek& human);
// The weapon's percentage over its attack from the rate upgrades of heavy and machine guns and the gun upgrade
// (U(12) - 100); 0 for a weapon whose two frequencies sum to 0.
int32_t WeaponRatePercentage(const tvehicle& vehicle);

// The human's values, in order: shot kind of the selected attack; speed max(1, ATTR 2 + class speed bonus);
// defence round(D x 1.04^S) + class defence bonus (D = ATTR 1, x U(44)/100 for an Arabian human whose side has
// researched technology 5; S the four skill levels summed); sight -1 when unfit and not stimulated or asleep, else
// U(30) + class sight bonus (+ U(20) for shot kind 3, + U(18) for 4); a crawling human concealment 255 and sight
// - 2 above 2; damage i round(attack damage x 1.08^combat) (engineering for shot kind 26), shot kind 19 x U(16)/100
// all three, 1 and 5 x U(10)/100 the second and third; the work rate of its class type; ranges and shot kind of the
// attack with the range upgrades and the bonus inside an armoury, barracks or breastwork. Then MarkProtectedHumans;
// an operator holding vehicles refreshes them; a tamed tiger takes its tamer's colours.
void RecomputeHumanStats(tclovek& human);
// The vehicle's values: shot kind, speed (an out-of-fuel vehicle 5 at unit size 3, 3 at 4, else 0), defence, sight,
// damage (shot kinds 19 and 22 x U(16)/100, a Behemoth x U(15)/100, guns x U(12)/100) and, with a weapon attack and
// fuel, ranges and shot kind of the attack (rocket launchers + U(13), aldurium rockets x U(48)/100, lasers + U(49)).
// A double laser re-links, a time lapser renews its power link.
void RecomputeVehicleStats(tvehicle& vehicle);
// The building's values, its level raised by U(7) while they are computed and put back on every path: shot kind of
// a bunker's or turret's weapon, speed 0, defence round(DEFENSE x 1.08^level), sight, damage of a bunker (scaled
// by its first occupant's combat level, 0 empty) or turret (by U(27)), ranges of their weapon with the upgrades and
// the rule-set range bonus; a plant's or mine's production interval. Then MarkProtectedHumans, the recount of its
// base and the laser renewals.
void RecomputeBuildingStats(tbuilding& building);
// One of the three by the object's kind; nothing for a crate.
void RecomputeObjectStats(tmapobject& object);
// RecomputeStatsWithContainer (world/placement_seams.h): the same, then for a human inside a vehicle or building its
// container too.

// Every object of the table of the chosen kinds and of the side (every side for -1).
void RecomputeStatsOfSide(bool humans, bool vehicles, bool buildings, int32_t side);
// After a map or a saved game is read, with GameStateLoading cleared meanwhile: the buildings join their bases, the
// factory extensions link, every base recounts, the protected humans are marked and the vision is counted again;
// the info panel and the object list are marked changed.
void RecomputeAfterLoad();
// Selects the human's attack n: false when n <= 0, above the class's ATTACKS or already selected. Otherwise the
// values are recomputed (a human outside any container taken off the map and put back, so its sight is renewed);
// true.
bool SelectHumanAttack(tclovek& human, int32_t n);
// Counts the placed vehicles the human holds by remote control into `remoteCount` when it is a remote operator
// (true), else makes it 0 (false). When the count is not 0 or changed, each of those vehicles is taken off the map,
// loses its link when the count is 0, is recomputed and put back.
bool RecountRemoteLinks(tclovek& operatorHuman);
// RefreshRemoteVehicles (world/base_seams.h): every placed vehicle the operator holds is taken off the map,
// recomputed and put back.

// Every placed human's protectedIn: 1 inside a breastwork, 2 inside an armoury, barracks or fort, else 0.
void MarkProtectedHumans();

// ---------------------------------------------------------------------------------------------------------------
// Vehicle values

// The skill that drives the vehicle by its control: manual the driver's mechanical level (0 without), remote
// U(32) + the operator's mechanical level - 2 x its remoteCount + 2 (0 without), computer U(27), rider the rider's
// scientific level, apeman U(43); else 0.
int32_t OperatorLevel(const tvehicle& vehicle);
int32_t EffectiveVehicleSpeed(const tvehicle& vehicle);
int32_t EffectiveVehicleDefence(const tvehicle& vehicle);
int32_t VehicleSight(const tvehicle& vehicle);
// Damage i (1..3) of the vehicle's weapon scaled by its crew; 0 without a weapon attack.
int32_t VehicleDamage(const tvehicle& vehicle, int32_t i);

// ---------------------------------------------------------------------------------------------------------------
// Work rates: round(factor x constant)

int32_t EngineeringRate(const tclovek& human);           // 1.08^engineering x 10
int32_t MechanicalRate(const tclovek& human);            // 1.08^mechanical x 10
int32_t ScientificRate(const tclovek& human);            // 1.08^scientific x 5
int32_t MechanicalProductionRate(const tclovek& human);  // 1.08^mechanical x 5
int32_t HealRate(const tclovek& human);                  // 1.08^scientific x 12
int32_t RepairRate(const tclovek& human);                // 1.08^mechanical x 245
int32_t VehicleWorkRate(const tvehicle& vehicle);        // 1.08^OperatorLevel x 30
// 1.08 to the raw scientific skillLevel (not doubled for a scientist).
double ScientificSkillFactor(const tclovek& human);
// The three damage values of a timed charge laid by the human (nil: by no one): round(1.04^combat x 1000) each,
// 1000 without a human.
std::array<int32_t, 3> ChargeValuesFor(const tclovek* human);
// The ticks between two outputs of a plant (kinds 26..28: round(level-0 U(3) x 100 / U(3))), an oil mine
// (round(10000 / U(1))) or an aldurite mine (round(40000 / U(22))); 0 for other buildings and when the upgrade is 0.
int32_t ProductionInterval(const tbuilding& building);

// ---------------------------------------------------------------------------------------------------------------
// Displayed attack values (k = 1..3; 0 for any other k)

// round(1.08^combat x efficiency k of the selected attack), for k > 1 the efficiency first x U(10)/100.
int32_t EffectiveHumanAttack(const tclovek& human, int32_t k);
// Efficiency k of the weapon's attack; 0 without one.
int32_t VehicleWeaponAttack(const tvehicle& vehicle, int32_t k);
// VehicleWeaponAttack raised by the percentages of the weapon's upgrades and its operator. A weapon whose two
// FREQUENCY values sum to 0 adds no frequency percentage.
int32_t EffectiveVehicleAttack(const tvehicle& vehicle, int32_t k);
// Efficiency k of the turret weapon, below 700 scaled by 1.06^BuildingOperatorLevel.
int32_t EffectiveBuildingAttack(const tbuilding& building, int32_t k);
// A bunker's first occupant's combat level (0 empty), a turret's U(27), else 0.
int32_t BuildingOperatorLevel(const tbuilding& building);

// ---------------------------------------------------------------------------------------------------------------
// Strength values of the side statistics

// round(the three efficiencies of attack 1 of the class summed x 1.08^(2 level)), halved for class 17.
int32_t ClassAttackStrength(int32_t humanClass, int32_t level);
// The three efficiencies of the weapon summed; below 2100 scaled by the computer or apeman control and halved for
// weapon 29, from 2100 on a quarter; halved again for the double laser.
int32_t VehicleWeaponStrength(const tvehicle& vehicle);
// The same for a building's turret weapon, a turret scaled by 1.06^BuildingOperatorLevel.
int32_t TurretWeaponStrength(const tbuilding& building);

}  // namespace world

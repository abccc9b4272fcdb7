// The four skills of a human (1 combat, 2 engineering, 3 mechanical, 4 scientific): the experience thresholds that
// turn experience into a level, every award of experience, the per-mission experience budget and the notice that a
// level rose. A rise makes the unit statistics compute the human's values again.
//
// T[i] below is SkillThreshold(i): row 1 of SkillThresholds in a multiplayer game (MultiplayerGame), else row 0.
// Divisions drop their remainder; a rounding is half to even; every draw is from random stream 15. A skill number
// outside 1..4 names no skill: what would go to it is dropped. A threshold or bracket index that a record's level
// and base put outside 0..10 reads the nearest end of the table. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "world/object_records.h"

namespace world {

// ---------------------------------------------------------------------------------------------------------------
// Tables

inline constexpr int32_t MaxSkillLevel = 10;
inline constexpr int32_t HumanSkills = 4;  // skills 1..4

// The experience at which each level 0..10 begins, as the squad screens show it.
inline constexpr std::array<int32_t, MaxSkillLevel + 1> SkillBrackets = {0,     1000,  3000,  7000,   11000, 20000,
                                                                         35000, 55000, 90000, 150000, 240000};

// Row 0 (single-player games): 30 x SkillBrackets; row 1 (multiplayer games): 10 x SkillBrackets.
inline constexpr std::array<std::array<int32_t, MaxSkillLevel + 1>, 2> SkillThresholds = [] {
    std::array<std::array<int32_t, MaxSkillLevel + 1>, 2> rows{};
    for (size_t i = 0; i < SkillBrackets.size(); ++i) {
        rows[0][i] = 30 * SkillBrackets[i];
        rows[1][i] = 10 * SkillBrackets[i];
    }
    return rows;
}();

// T[i] of the row in use; i outside 0..10 reads the nearest end.
int32_t SkillThreshold(int32_t i);

// Per campaign mission 1..20 (at index m - 1): the experience a human gains for a mission it missed, and the
// experience it may gain in one mission (object creation sets the limits from it too).
inline constexpr int32_t MissionTableSize = 20;
inline constexpr std::array<int32_t, MissionTableSize> MissionExperienceGain = {
    400, 500, 600, 800, 1000, 1200, 1500, 1900, 2400, 3000, 3700, 4700, 5800, 7300, 9100, 4700, 5800, 7300, 9100, 4700};
inline constexpr std::array<int32_t, MissionTableSize> MissionSkillCap = {1250,  1500, 1750, 2000,  2250,  2500, 2750,
                                                                          3000,  3500, 4000, 4500,  5500,  7500, 10000,
                                                                          20000, 5500, 7500, 10000, 20000, 5500};
// Whether the tables hold mission m.
constexpr bool IsTabledMission(int32_t m) {
    return m >= 1 && m <= MissionTableSize;
}

// Per skill: its level rose during the award that is running or ran last. Every award clears them first.
inline IndexedArray<bool, 1, HumanSkills> SkillLevelUpFlags;

// ---------------------------------------------------------------------------------------------------------------
// Levels

// The bracket that holds an experience value: with i the number of SkillBrackets entries <= value, lower is
// SkillBrackets[i - 1] (0 for i = 0) and upper SkillBrackets[i], or lower again past the last bracket.
struct SkillBounds {
    int32_t lower = 0;
    int32_t upper = 0;
};
SkillBounds SkillLevelBounds(int32_t value);

// Each skill's level from its experience: base + the number of thresholds T[1], T[2], ... that the experience
// reaches (>=), at most 10; a skill at 10 gets experience T[10 - base].
void RecomputeSkillLevels(tclovek& human);
// Skill k's experience from its level, which is raised to the base first: T[10 - base] at level 10, else T[L] plus
// a draw of round((T[L + 1] - T[L]) x 0.9) with L = level - base (one draw per call below level 10, none at 10).
void SetSkillLevel(tclovek& human, int32_t k);
// SetSkillLevel for skills 1 to 4 in order.
void SetAllSkillLevels(tclovek& human);

// The experience the player is shown: experience div 10 in a multiplayer game or a standalone mission, else div 30.
int32_t ShownExperience(const tclovek& human, int32_t k);
// SkillBrackets[level - base + 1], where the next level begins; the last bracket (240000) past the end.
int32_t SkillLevelValue(const tclovek& human, int32_t k);

// ---------------------------------------------------------------------------------------------------------------
// Gaining experience

// The core step. With useLimit, a running mission (CurrentMission not 0) and skillLimit[k] >= 0, the amount is cut to
// the limit, which then falls by what is given (to 0 when cut; a limit already 0 gives nothing). Then the experience
// grows by the amount and the level rises while it is below 10 and the experience reaches (>=) T[level - base + 1],
// setting SkillLevelUpFlags[k]: the rule of RecomputeSkillLevels, so that a loaded game has the levels the running
// one had. The experience wraps as a 32-bit value.
void AddExperience(tclovek& human, int32_t k, int32_t amount, bool useLimit);

// The notice of a rise: for the first skill (1 to 4) whose SkillLevelUpFlags is set, the human says exclamation
// category 5 with code 19 + that skill, and the message log gets text 384 + ": " + the human's display name (kind
// 7, jumping to and selecting the human). Whether a flag was set.
bool SkillLevelUpNotice(tclovek& human);

// An award with the mission limit: flags cleared; an apeman (class type 6) gains amount div 2 in combat and its
// engineering experience becomes its combat experience, its mechanical and scientific 0; a noble (class type 5)
// gains amount in combat, which all four then hold; any other human gains amount in skill k. The info panel is asked
// to refresh for the human and its container; then the notice, and after a rise the values of the human and of its
// vehicle or building are computed again.
void AddSkillExperience(tclovek& human, int32_t k, int32_t amount);
// An award without the limit: amount to skill k, amount div 4 to each other skill (in order 1 to 4); then the
// notice, and after a rise of a human of PlayerSide its values and its container's are computed again.
void AddSkillExperienceRaw(tclovek& human, int32_t k, int32_t amount);

// The levels and experience AddSkillExperienceRaw(human, k, amount) would give; the human and SkillLevelUpFlags
// stay as they are.
struct SkillPreview {
    IndexedArray<int32_t, 1, HumanSkills> experience;
    IndexedArray<uint8_t, 1, HumanSkills> level;
};
SkillPreview PreviewSkillGain(const tclovek& human, int32_t k, int32_t amount);

// ---------------------------------------------------------------------------------------------------------------
// Awards (nothing for a nil human or vehicle)

// A hit: nothing when the attacker is nil or allied to the target (IsAlliedTo). The damage is compressed (above 1000
// by half, then above 2000 by half again) to d. A human gains d x 12 in combat, or in engineering when it is an
// engineer (class 2) using its attack 2; a manual vehicle gives its driver d x 6 in mechanical, a remote one its
// operator d x 2; a bunker or turret with an occupant gives its first occupant d x 6 in combat.
void AwardCombatExperience(tmapobject* attacker, const tmapobject* target, int32_t damage);
// The compressed damage of a hit.
int32_t CompressCombatDamage(int32_t damage);

void AwardHealExperience(tclovek* human, int32_t points, bool bonus);  // scientific, x 30 (+ 1000 with the bonus)
void AwardRepairExperience(tclovek* human, int32_t points);            // mechanical, x 7 div 10
void AwardBuildExperience(tclovek* human, int32_t points);             // engineering, x 20
void AwardMechanicalWorkExperience(tclovek* human, int32_t points);    // mechanical, x 10
// Mechanical, x 4, to the vehicle's driver, else to its remote operator.
void AwardVehicleWorkExperience(const tvehicle* vehicle, int32_t points);
void AwardResearchExperience(tclovek* human, int32_t points);           // scientific, x 13
void AwardProductionExperience(tclovek* human, int32_t points);         // mechanical, x 15
void AwardWildlifeExperience(tclovek* human, int32_t points);           // scientific, x 3
void AwardEngineeringStepExperience(tclovek* human, int32_t points);    // engineering, x 1
void AwardDriverExperience(const tvehicle* vehicle, int32_t points);    // mechanical: driver div 2, else operator div 3
void AwardEngineeringFinishExperience(tclovek* human, int32_t points);  // engineering, x 5
void AwardCaptureExperience(tclovek* human, int32_t points);            // mechanical, x 3
void AwardScienceFinishExperience(tclovek* human, int32_t points);      // scientific, x 9
void AwardGarrisonExperience(tclovek* human, int32_t points);           // combat, x 10
// Skill k, x 10 in a multiplayer game or a standalone mission, else x 30 (the scripts count in shown experience).
void AwardSkillExperience(tclovek* human, int32_t k, int32_t points);

// ---------------------------------------------------------------------------------------------------------------
// Missions

// The skill a mission's experience favours: per skill 1 to 4, v = level, plus below 10 experience / (T[L + 1] - T[L])
// (L = level - base), plus a draw of 150 / 100, in real arithmetic; the first highest v wins. Exactly four draws.
int32_t ChooseMissionSkill(const tclovek& human);
// A mission m the human missed: s = ChooseMissionSkill; AddSkillExperienceRaw(s, MissionExperienceGain x 30); then
// AddSkillExperience of round(MissionSkillCap x 0.6 x 30) to skill s and round(MissionSkillCap x 0.2 x 30) to each
// other, in order 1 to 4. A mission outside 1..20 gives nothing and draws nothing.
void AddMissionExperience(tclovek& human, int32_t m);
// What the creation of a human does with the missions: with every skill limit -1, each mission between the human's
// `lastMission` (when it is not 0) and CurrentMission (both excluded) is credited in increasing order; then
// `lastMission` := CurrentMission and, outside multiplayer games, in a mission 1..20, each limit becomes
// MissionSkillCap x 30 (otherwise the limits stay -1).
void CatchUpMissedMissions(tclovek& human);

}  // namespace world

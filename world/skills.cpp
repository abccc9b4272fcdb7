/*
 * Turns points earned by humans into skill experience and levels. The award functions scale their
 * points and pass through AwardTo to AddSkillExperience, which clears the shared
 * SkillLevelUpFlags, lets AddExperience change the arrays and raise flags, and then has
 * SkillLevelUpNotice read them; that order must hold. AddSkillExperienceRaw follows the same path
 * without the mission limit. CatchUpMissedMissions uses both for the missions a human missed, then
 * sets the new limits. Gaining experience and recomputing levels compare against the same
 * thresholds, so stored experience and level agree.
 */
#include "world/skills.h"

#include <algorithm>

#include "core/random_streams.h"
#include "core/text_table.h"
#include "platform/rounding.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/message_log.h"
#include "world/object_predicates.h"
#include "world/placement_seams.h"
#include "world/side_relations.h"
#include "world/world_hooks.h"

namespace world {

namespace {

bool IsSkillNumber(int32_t k) {
    return k >= 1 && k <= HumanSkills;
}

// Every draw in these functions comes from this one stream, so adding, dropping or reordering a
// call changes the results of the draws after it.
int32_t DrawSkillRandom(int32_t n) {
    return core::DrawRandomStream(core::RandomStreamOf::WorldCreation, n);
}

// 32-bit wrapping arithmetic: experience and award amounts wrap as the game's 32-bit values do.
int32_t WrapSkillSum(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// Multiplies as unsigned because signed overflow is undefined. A huge product can turn negative:
// 200000000 x 12 gives -1894967296.
int32_t WrapSkillProduct(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// A human's level above its base in skill k.
int32_t LevelAboveBase(const tclovek& human, int32_t k) {
    // Widened before subtracting, so a level below its base gives a negative number; callers raise
    // the level or clamp the result first.
    return int32_t{human.skillLevel[k]} - int32_t{human.baseSkill[k]};
}

// The exclamation code of a rise in skill k: 20 combat, 21 engineering, 22 mechanical, 23 scientific.
constexpr int32_t SkillLevelUpCodeBase = 19;
constexpr int32_t SkillLevelUpCategory = 5;
constexpr int32_t SkillLevelUpText = 384;
constexpr int32_t SkillLevelUpLogKind = 7;

void ClearSkillLevelUpFlags() {
    SkillLevelUpFlags.Fill(false);
}

// The nil check sits here so that award functions can pass an empty driver, operator or occupant
// slot straight on.
void AwardTo(tclovek* human, int32_t k, int32_t amount) {
    if (human != nullptr) AddSkillExperience(*human, k, amount);
}

// AddExperience on the skill arrays of a human or of a copy of them; `limit` nil: no limit.
void AddExperienceToSkills(IndexedArray<uint8_t, 1, HumanSkills>& level,
                           const IndexedArray<uint8_t, 1, HumanSkills>& base,
                           IndexedArray<int32_t, 1, HumanSkills>& experience,
                           IndexedArray<int32_t, 1, HumanSkills>* limits, int32_t k, int32_t amount, bool useLimit) {
    if (!IsSkillNumber(k)) return;
    // A negative limit means no limit, and outside a mission the limit is neither read nor spent.
    // With 500 left, an award of 800 gives 500 and leaves 0; the next one gives nothing.
    if (useLimit && limits != nullptr && CurrentMission != 0 && (*limits)[k] >= 0) {
        int32_t& limit = (*limits)[k];
        if (limit < amount) {
            if (limit == 0) return;
            amount = limit;
            limit = 0;
        } else {
            limit -= amount;
        }
    }
    experience[k] = WrapSkillSum(experience[k], amount);
    // A level is reached at its threshold, the rule by which the levels are worked out from experience when a game
    // is loaded (RecomputeSkillLevels): a human that reaches a threshold exactly is the same after a save and a load.
    while (level[k] < MaxSkillLevel && experience[k] >= SkillThreshold(int32_t{level[k]} - int32_t{base[k]} + 1)) {
        // One award can climb several levels. In single player, base 2, level 2 and 100000
        // experience pass T[1] = 30000 and T[2] = 90000 but not T[3] = 210000, so the level ends
        // at 4.
        ++level[k];
        SkillLevelUpFlags[k] = true;
    }
}

}  // namespace

int32_t SkillThreshold(int32_t i) {
    const auto& row = SkillThresholds[MultiplayerGame ? 1 : 0];
    return row[static_cast<size_t>(std::clamp(i, 0, MaxSkillLevel))];
}

// Takes values on the scale of SkillBrackets, not of the thresholds. 3000 counts three entries and
// gives 3000 to 7000; a negative value gives 0 and 0; 240000 or more gives 240000 twice.
SkillBounds SkillLevelBounds(int32_t value) {
    int32_t i = 0;
    while (i <= MaxSkillLevel && SkillBrackets[static_cast<size_t>(i)] <= value) ++i;
    SkillBounds bounds;
    bounds.lower = i == 0 ? 0 : SkillBrackets[static_cast<size_t>(i - 1)];
    bounds.upper = i <= MaxSkillLevel ? SkillBrackets[static_cast<size_t>(i)] : bounds.lower;
    return bounds;
}

// The stored level is ignored and overwritten. Single player, base 3 and 100000 experience reach
// two thresholds, giving level 5.
void RecomputeSkillLevels(tclovek& human) {
    for (int32_t k = 1; k <= HumanSkills; ++k) {
        const int32_t base = human.baseSkill[k];
        int32_t j = 0;
        while (base + j < MaxSkillLevel && human.experience[k] >= SkillThreshold(j + 1)) ++j;
        human.skillLevel[k] = static_cast<uint8_t>(base + j);
        // Experience beyond the top level is dropped here, whereas AddExperience lets it go on
        // growing.
        if (base + j == MaxSkillLevel) human.experience[k] = SkillThreshold(MaxSkillLevel - base);
    }
}

void SetSkillLevel(tclovek& human, int32_t k) {
    if (!IsSkillNumber(k)) return;
    // Must come before LevelAboveBase, whose result is used below as a threshold index without a
    // clamp of its own.
    if (human.skillLevel[k] < human.baseSkill[k]) human.skillLevel[k] = human.baseSkill[k];
    if (human.skillLevel[k] >= MaxSkillLevel) {
        human.experience[k] = SkillThreshold(MaxSkillLevel - human.baseSkill[k]);
        return;
    }
    const int32_t level = LevelAboveBase(human, k);
    // In single player, base 2 and level 4 give 210000 - 90000 = 120000, so the draw is asked for
    // with 108000; the missing tenth keeps the human short of the next level.
    const int32_t span = SkillThreshold(level + 1) - SkillThreshold(level);
    human.experience[k] =
        SkillThreshold(level) + DrawSkillRandom(static_cast<int32_t>(platform::RoundHalfEven(span * 0.9)));
}

void SetAllSkillLevels(tclovek& human) {
    for (int32_t k = 1; k <= HumanSkills; ++k) SetSkillLevel(human, k);
}

// The divisor mirrors the factor in AwardSkillExperience, so points given there show up unchanged
// here; the two must change together.
int32_t ShownExperience(const tclovek& human, int32_t k) {
    if (!IsSkillNumber(k)) return 0;
    return human.experience[k] / (MultiplayerGame || StandaloneMission ? 10 : 30);
}

int32_t SkillLevelValue(const tclovek& human, int32_t k) {
    if (!IsSkillNumber(k)) return 0;
    const int32_t i = std::clamp(LevelAboveBase(human, k) + 1, 0, MaxSkillLevel);
    return SkillBrackets[static_cast<size_t>(i)];
}

// Spends the human's own limit and raises flags, but neither clears nor announces them; that is
// left to the caller.
void AddExperience(tclovek& human, int32_t k, int32_t amount, bool useLimit) {
    AddExperienceToSkills(human.skillLevel, human.baseSkill, human.experience, &human.skillLimit, k, amount, useLimit);
}

bool SkillLevelUpNotice(tclovek& human) {
    int32_t first = 0;
    // Stops at the lowest skill that rose, so an award that lifts skills 2 and 4 is announced
    // once, with code 21.
    for (int32_t k = 1; k <= HumanSkills && first == 0; ++k) {
        if (SkillLevelUpFlags[k]) first = k;
    }
    if (first == 0) return false;
    CurrentWorldHooks().SayExclamation(SkillLevelUpCategory, &human, SkillLevelUpCodeBase + first, 0, 0);
    const std::u16string text = core::GetText(SkillLevelUpText) + u": " + CharacterDisplayName(human.name);
    AddLogMessage(&human, text, SkillLevelUpLogKind, LogJump::ToObjectAndSelect, 0, 0);
    return true;
}

void AddSkillExperience(tclovek& human, int32_t k, int32_t amount) {
    ClearSkillLevelUpFlags();
    switch (HumanClassType(&human)) {
        case ClassType::Apeman:
            AddExperience(human, 1, amount / 2, true);
            // Copied directly, without the level loop, so only the combat level can rise in this
            // call. The same holds for the noble below.
            human.experience[2] = human.experience[1];
            human.experience[3] = 0;
            human.experience[4] = 0;
            break;
        case ClassType::Noble:
            AddExperience(human, 1, amount, true);
            for (int32_t i = 2; i <= HumanSkills; ++i) human.experience[i] = human.experience[1];
            break;
        default: AddExperience(human, k, amount, true); break;
    }
    RequestInfoRefresh(&human, false);
    RequestInfoRefresh(human.container.get(), false);
    if (SkillLevelUpNotice(human)) RecomputeStatsWithContainer(human);
}

void AddSkillExperienceRaw(tclovek& human, int32_t k, int32_t amount) {
    ClearSkillLevelUpFlags();
    // All four skills get a share whatever k is: 1000 gives 1000 to skill k and 250 to each other.
    // A k outside 1..4 matches none, so each gets the quarter.
    for (int32_t i = 1; i <= HumanSkills; ++i) AddExperience(human, i, i == k ? amount : amount / 4, false);
    if (SkillLevelUpNotice(human) && human.side == PlayerSide) RecomputeStatsWithContainer(human);
}

SkillPreview PreviewSkillGain(const tclovek& human, int32_t k, int32_t amount) {
    // The steps of AddSkillExperienceRaw on a copy of the skills; the flags are put back.
    const IndexedArray<bool, 1, HumanSkills> flags = SkillLevelUpFlags;
    SkillPreview preview;
    preview.level = human.skillLevel;
    preview.experience = human.experience;
    for (int32_t i = 1; i <= HumanSkills; ++i) {
        AddExperienceToSkills(preview.level, human.baseSkill, preview.experience, nullptr, i,
                              i == k ? amount : amount / 4, false);
    }
    SkillLevelUpFlags = flags;
    return preview;
}

// The second cut works on the result of the first, so it starts at a raw damage above 3000: 5000
// becomes 3000, then 2500.
int32_t CompressCombatDamage(int32_t damage) {
    if (damage > 1000) damage = 1000 + (damage - 1000) / 2;
    if (damage > 2000) damage = 2000 + (damage - 2000) / 2;
    return damage;
}

void AwardCombatExperience(tmapobject* attacker, const tmapobject* target, int32_t damage) {
    if (attacker == nullptr || IsAlliedTo(attacker, target)) return;
    const int32_t d = CompressCombatDamage(damage);
    if (tclovek* human = As<tclovek>(attacker)) {
        const bool engineerAttack = human->humanClass == HumanClass::Engineer && human->selectedAttack == 2;
        AddSkillExperience(*human, engineerAttack ? 2 : 1, WrapSkillProduct(d, 12));
    } else if (tvehicle* vehicle = As<tvehicle>(attacker)) {
        if (vehicle->control == VehicleControl::Manual) {
            AwardTo(vehicle->driver.get(), 3, WrapSkillProduct(d, 6));
        } else if (vehicle->control == VehicleControl::Remote) {
            AwardTo(vehicle->remoteOperator.get(), 3, WrapSkillProduct(d, 2));
        }
    } else if (tbuilding* building = As<tbuilding>(attacker)) {
        const int32_t kind = ObjectBuildingKind(building);
        // Occupants are numbered from 1, so the count is checked before slot 1 is read.
        if ((kind == BuildingKind::Bunker || kind == BuildingKind::Turret) && building->occupantCount >= 1) {
            AwardTo(building->occupants[1].get(), 1, WrapSkillProduct(d, 6));
        }
    }
}

void AwardHealExperience(tclovek* human, int32_t points, bool bonus) {
    AwardTo(human, 4, WrapSkillSum(WrapSkillProduct(points, 30), bonus ? 1000 : 0));
}

void AwardRepairExperience(tclovek* human, int32_t points) {
    // Multiplied before dividing, so small amounts survive: 5 points give 3, while 1 point gives
    // 0.
    AwardTo(human, 3, WrapSkillProduct(points, 7) / 10);
}

void AwardBuildExperience(tclovek* human, int32_t points) {
    AwardTo(human, 2, WrapSkillProduct(points, 20));
}

void AwardMechanicalWorkExperience(tclovek* human, int32_t points) {
    AwardTo(human, 3, WrapSkillProduct(points, 10));
}

void AwardVehicleWorkExperience(const tvehicle* vehicle, int32_t points) {
    if (vehicle == nullptr) return;
    tclovek* human = vehicle->driver != nullptr ? vehicle->driver.get() : vehicle->remoteOperator.get();
    AwardTo(human, 3, WrapSkillProduct(points, 4));
}

void AwardResearchExperience(tclovek* human, int32_t points) {
    AwardTo(human, 4, WrapSkillProduct(points, 13));
}

void AwardProductionExperience(tclovek* human, int32_t points) {
    AwardTo(human, 3, WrapSkillProduct(points, 15));
}

void AwardWildlifeExperience(tclovek* human, int32_t points) {
    AwardTo(human, 4, WrapSkillProduct(points, 3));
}

void AwardEngineeringStepExperience(tclovek* human, int32_t points) {
    AwardTo(human, 2, points);
}

// The operator is paid only when there is no driver: 10 points give a driver 5, an operator 3.
void AwardDriverExperience(const tvehicle* vehicle, int32_t points) {
    if (vehicle == nullptr) return;
    if (vehicle->driver != nullptr) {
        AwardTo(vehicle->driver.get(), 3, points / 2);
    } else {
        AwardTo(vehicle->remoteOperator.get(), 3, points / 3);
    }
}

void AwardEngineeringFinishExperience(tclovek* human, int32_t points) {
    AwardTo(human, 2, WrapSkillProduct(points, 5));
}

void AwardCaptureExperience(tclovek* human, int32_t points) {
    AwardTo(human, 3, WrapSkillProduct(points, 3));
}

void AwardScienceFinishExperience(tclovek* human, int32_t points) {
    AwardTo(human, 4, WrapSkillProduct(points, 9));
}

void AwardGarrisonExperience(tclovek* human, int32_t points) {
    AwardTo(human, 1, WrapSkillProduct(points, 10));
}

void AwardSkillExperience(tclovek* human, int32_t k, int32_t points) {
    AwardTo(human, k, WrapSkillProduct(points, MultiplayerGame || StandaloneMission ? 10 : 30));
}

int32_t ChooseMissionSkill(const tclovek& human) {
    double best = -1;
    int32_t result = 1;
    for (int32_t k = 1; k <= HumanSkills; ++k) {
        double v = human.skillLevel[k];
        if (human.skillLevel[k] < MaxSkillLevel) {
            // The clamp keeps level + 1 inside the table, and since thresholds strictly rise, the
            // divisor is never 0.
            const int32_t level = std::clamp(LevelAboveBase(human, k), 0, MaxSkillLevel - 1);
            // Uses the whole experience, not just the part past the current level, so it can add
            // more than 1: single player, base 0, level 3 with 240000 adds 240000 / 120000 = 2.
            v += human.experience[k] / static_cast<double>(SkillThreshold(level + 1) - SkillThreshold(level));
        }
        v += DrawSkillRandom(150) / 100.0;
        // The strict comparison lets the lower skill number win a tie.
        if (v > best) {
            best = v;
            result = k;
        }
    }
    return result;
}

void AddMissionExperience(tclovek& human, int32_t m) {
    if (!IsTabledMission(m)) return;
    const size_t i = static_cast<size_t>(m - 1);
    const int32_t s = ChooseMissionSkill(human);
    // For mission 1 this gives 400 x 30 = 12000 to the chosen skill and 3000 to each other; the
    // loop below then adds 22500 and 7500. That second part follows the class rules of
    // AddSkillExperience, so an apeman or noble takes all four shares through combat.
    AddSkillExperienceRaw(human, s, MissionExperienceGain[i] * 30);
    const int32_t chosen = static_cast<int32_t>(platform::RoundHalfEven(MissionSkillCap[i] * 0.6 * 30));
    const int32_t other = static_cast<int32_t>(platform::RoundHalfEven(MissionSkillCap[i] * 0.2 * 30));
    for (int32_t k = 1; k <= HumanSkills; ++k) AddSkillExperience(human, k, k == s ? chosen : other);
}

void CatchUpMissedMissions(tclovek& human) {
    // Lifted first, so that a limit left from an earlier mission cannot cut the credits below.
    human.skillLimit.Fill(-1);
    if (human.lastMission != 0) {
        // A human last seen in mission 2 and created in mission 5 is credited with 3 and 4. Order
        // matters, because each choice of skill depends on the levels gained before it.
        for (int32_t i = human.lastMission + 1; i < CurrentMission; ++i) AddMissionExperience(human, i);
    }
    human.lastMission = CurrentMission;
    if (!MultiplayerGame && IsTabledMission(CurrentMission)) {
        // Set after the credits, so they do not use up the new budget: mission 3 allows 1750 x 30
        // = 52500 per skill.
        human.skillLimit.Fill(MissionSkillCap[static_cast<size_t>(CurrentMission - 1)] * 30);
    }
}

}  // namespace world

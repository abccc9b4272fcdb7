// Rules section MICROLOGIC: the tuning constants of the units' own behaviour, in five subsections.
#pragma once

#include <array>
#include <cstdint>

#include "world/rules_reader.h"

namespace world {

// All 0 until the section gives them.
struct tmicrologic {
    // NERVOUSNESS
    int32_t nervousBase = 0;
    int32_t nervousIncr = 0;
    int32_t nervousKoefMoving = 0;
    int32_t nervousKoefFree = 0;
    int32_t nervousKoefWaiting = 0;
    // HOMESICKNESS
    int32_t homeDistance = 0;
    int32_t homeDelay = 0;
    // SEARCHING
    int32_t substTargetCount = 0;
    int32_t substTargetIncr = 0;
    int32_t maxJob = 0;
    int32_t minPlan = 0;
    // WAITING
    int32_t waitCannot = 0;
    int32_t waitAttack = 0;
    int32_t waitSomeone = 0;
    int32_t waitFollow = 0;
    // JOBS_REGISTRING
    int32_t jobAttacker = 0;
    int32_t jobVictim = 0;
    int32_t jobAttIncr = 0;
    int32_t jobAttMax = 0;
    int32_t lightlyWounded = 0;
    int32_t seriouslyWounded = 0;
    int32_t dying = 0;
    int32_t woundDecrInterval = 0;
    int32_t lightlyDamaged = 0;
    int32_t seriouslyDamaged = 0;
    int32_t burning = 0;
    int32_t damageDecrInterval = 0;
    int32_t lightlyDestroyed = 0;
    int32_t seriouslyDestroyed = 0;
    int32_t falling = 0;
    int32_t destroyingDecrInterval = 0;
};

inline tmicrologic MicroLogicParams;

// The 31 tuning values in the order the section gives them.
inline std::array<int32_t, 31> MicroLogicValues(const tmicrologic& m) {
    return {{m.nervousBase,
             m.nervousIncr,
             m.nervousKoefMoving,
             m.nervousKoefFree,
             m.nervousKoefWaiting,
             m.homeDistance,
             m.homeDelay,
             m.substTargetCount,
             m.substTargetIncr,
             m.maxJob,
             m.minPlan,
             m.waitCannot,
             m.waitAttack,
             m.waitSomeone,
             m.waitFollow,
             m.jobAttacker,
             m.jobVictim,
             m.jobAttIncr,
             m.jobAttMax,
             m.lightlyWounded,
             m.seriouslyWounded,
             m.dying,
             m.woundDecrInterval,
             m.lightlyDamaged,
             m.seriouslyDamaged,
             m.burning,
             m.damageDecrInterval,
             m.lightlyDestroyed,
             m.seriouslyDestroyed,
             m.falling,
             m.destroyingDecrInterval}};
}

// Reads the section after its keyword, up to END_OF_MICROLOGIC.
void ReadMicroLogicSection(RulesReader& reader);

}  // namespace world

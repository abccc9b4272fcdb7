/*
 * Reads the MICROLOGIC section by table and not by a chain of comparisons. ReadMicroLogicSection
 * matches a word to one of the five entries of Subsections(), and ReadSubsection then matches the
 * words inside it to members of tmicrologic and stores each number in MicroLogicParams. Nothing is
 * set back to 0 first, so a value the file leaves out keeps what it held before.
 */
#include "world/rules_micrologic.h"

#include <string>
#include <string_view>
#include <vector>

namespace world {

namespace {

// One keyword and the member it fills; the pointer to member names a field, not an address, and is
// applied to MicroLogicParams while reading.
struct Value {
    std::string_view keyword;
    int32_t tmicrologic::*field;
};

using P = tmicrologic;

struct Subsection {
    std::string_view name;
    std::vector<Value> values;
};

// A new constant needs a row here as well as its field, and MicroLogicValues lists the same 31 by
// hand.
const std::vector<Subsection>& Subsections() {
    static const std::vector<Subsection> subsections{
        {"NERVOUSNESS",
         {{"BASE", &P::nervousBase},
          {"INCR", &P::nervousIncr},
          {"KOEF_MOVING", &P::nervousKoefMoving},
          {"KOEF_FREE", &P::nervousKoefFree},
          {"KOEF_WAITING", &P::nervousKoefWaiting}}},
        {"HOMESICKNESS", {{"DISTANCE", &P::homeDistance}, {"DELAY", &P::homeDelay}}},
        {"SEARCHING",
         {{"SUBST_TARGET_COUNT", &P::substTargetCount},
          {"SUBST_TARGET_INCR", &P::substTargetIncr},
          {"MAX_JOB", &P::maxJob},
          {"MIN_PLAN", &P::minPlan}}},
        {"WAITING",
         {{"CANNOT", &P::waitCannot},
          {"ATTACK", &P::waitAttack},
          {"SOMEONE", &P::waitSomeone},
          {"FOLLOW", &P::waitFollow}}},
        {"JOBS_REGISTRING",
         {{"ATTACKER", &P::jobAttacker},
          {"VICTIM", &P::jobVictim},
          {"ATT_INCR", &P::jobAttIncr},
          {"ATT_MAX", &P::jobAttMax},
          {"LIGHTLY_WOUNDED", &P::lightlyWounded},
          {"SERIOUSLY_WOUNDED", &P::seriouslyWounded},
          {"DYING", &P::dying},
          {"WOUND_DECR_INTERVAL", &P::woundDecrInterval},
          {"LIGHTLY_DAMAGED", &P::lightlyDamaged},
          {"SERIOUSLY_DAMAGED", &P::seriouslyDamaged},
          {"BURNING", &P::burning},
          {"DAMAGE_DECR_INTERVAL", &P::damageDecrInterval},
          {"LIGHTLY_DESTROYED", &P::lightlyDestroyed},
          {"SERIOUSLY_DESTROYED", &P::seriouslyDestroyed},
          {"FALLING", &P::falling},
          {"DESTROYING_DECR_INTERVAL", &P::destroyingDecrInterval}}},
    };
    return subsections;
}

void ReadSubsection(RulesReader& reader, const Subsection& sub) {
    // For WAITING the section is called "MICROLOGIC WAITING" and ends at END_OF_WAITING; the order
    // of the keywords inside is free, and a repeated one overwrites.
    RulesSection section(reader, "MICROLOGIC " + std::string(sub.name));
    const std::string end = "END_OF_" + std::string(sub.name);
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == end) return;
        const Value* found = nullptr;
        for (const Value& v : sub.values) {
            if (keyword == v.keyword) found = &v;
        }
        // Unexpected must not return here, since the next line follows the pointer.
        if (found == nullptr) section.Unexpected(keyword);
        MicroLogicParams.*(found->field) = section.Int();
    }
}

}  // namespace

void ReadMicroLogicSection(RulesReader& reader) {
    RulesSection section(reader, "MICROLOGIC");
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "END_OF_MICROLOGIC") return;
        const Subsection* found = nullptr;
        for (const Subsection& sub : Subsections()) {
            if (keyword == sub.name) found = &sub;
        }
        if (found == nullptr) section.Unexpected(keyword);
        ReadSubsection(reader, *found);
    }
}

}  // namespace world

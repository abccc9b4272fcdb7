/*
 * Fills ScriptGameState.hc with drawn values for the next human. The handlers only unpack
 * arguments; the Prepare functions do the work and can be called alone or through PrepareHuman,
 * each overwriting its own fields and leaving the rest of the record alone. The random draws go
 * through SkillDraw, so adding, dropping or reordering one shifts the values of every later draw
 * from that stream.
 */
#include "script/builtins_characters.h"

#include <cstdlib>

#include "core/random_streams.h"
#include "platform/rounding.h"
#include "script/game_builtins.h"
#include "script/script_game_state.h"
#include "world/rules_people.h"

namespace zorl {
namespace {

// The result runs from 0 to n - 1, which is why a class is drawn as SkillDraw(4) + 1.
int32_t SkillDraw(int32_t n) {
    return core::DrawRandomStream(core::RandomStreamOf::ScriptBuiltIns, n);
}

int32_t RoundSkill(double x) {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return platform::RoundHalfEven32(x);
}

// The class's main skill, 0 when it has none of the four.
int32_t MainSkill(int32_t humanClass) {
    // The bounds are tested before the class rules are indexed. The result 0 matches no skill, so
    // such a class has all four skills drawn as secondary ones.
    if (humanClass < 1 || humanClass > world::MaxClass) return 0;
    const int32_t type = world::DefHuman.humanClass[static_cast<size_t>(humanClass)].classType;
    return type >= 1 && type <= 4 ? type : 0;
}

void BuiltinInitUc(tvar&, BuiltinArgs&) {
    InitUc();
}
void BuiltinInitHc(tvar&, BuiltinArgs&) {
    InitHc();
}
void BuiltinInitVc(tvar&, BuiltinArgs&) {
    InitVc();
}
void BuiltinInitBc(tvar&, BuiltinArgs&) {
    InitBc();
}

void BuiltinPrepareAttr(tvar&, BuiltinArgs& args) {
    PrepareAttr(args.Int(0));
}
void BuiltinPrepareClassSkills(tvar&, BuiltinArgs& args) {
    PrepareClassSkills(args.Int(0), args.Int(1));
}
template <int32_t Class>
void BuiltinPrepareSkillsOf(tvar&, BuiltinArgs& args) {
    PrepareClassSkills(Class, args.Int(0));
}
void BuiltinPrepareCustomSkills(tvar&, BuiltinArgs& args) {
    PrepareCustomSkills(args.List(0));
}
void BuiltinPrepareHuman(tvar&, BuiltinArgs& args) {
    PrepareHuman(args.Int(0), args.Int(1), args.Int(2));
}
template <int32_t Class>
void BuiltinPrepareHumanOf(tvar&, BuiltinArgs& args) {
    PrepareHuman(args.Int(0), Class, args.Int(1));
}

struct CharacterRow {
    int32_t id;
    BuiltinHandler handler;
};

constexpr CharacterRow CharacterBuiltins[] = {
    {18, BuiltinInitUc},
    {19, BuiltinInitHc},
    {20, BuiltinInitVc},
    {21, BuiltinInitBc},
    {373, BuiltinPrepareAttr},
    {374, BuiltinPrepareClassSkills},
    {375, BuiltinPrepareSkillsOf<1>},
    {376, BuiltinPrepareSkillsOf<2>},
    {377, BuiltinPrepareSkillsOf<3>},
    {378, BuiltinPrepareSkillsOf<4>},
    {379, BuiltinPrepareCustomSkills},
    {380, BuiltinPrepareHuman},
    {381, BuiltinPrepareHumanOf<1>},
    {382, BuiltinPrepareHumanOf<2>},
    {383, BuiltinPrepareHumanOf<3>},
    {384, BuiltinPrepareHumanOf<4>},
};

}  // namespace

void PrepareAttr(int32_t favoured) {
    world::thumancreate& hc = ScriptGameState.hc;
    for (int32_t i = 1; i <= 2; ++i) {
        int32_t v = 10;
        if (favoured == 0) {
            // Each draw has its own statement because C++ does not fix the order of calls within
            // one expression, and the order decides which draw is added or subtracted.
            v -= SkillDraw(3);
            v += SkillDraw(3);
        } else if (i == favoured) {
            v -= SkillDraw(2);
            v += SkillDraw(2);
            v += SkillDraw(2);
        } else {
            v -= SkillDraw(2);
            v += SkillDraw(2);
            v -= SkillDraw(2);
        }
        hc.attributes[i] = v;
    }
}

void PrepareClassSkills(int32_t humanClass, int32_t level) {
    world::thumancreate& hc = ScriptGameState.hc;
    const int32_t main = MainSkill(humanClass);
    const bool stronger = level < 0;
    // Converted before taking the absolute value, since the lowest int32_t has no positive
    // counterpart.
    const double amount = std::abs(static_cast<double>(level));
    for (int32_t i = 1; i <= 4; ++i) {
        // Drawn before the branches, so each skill uses two draws whichever way it goes, eight for
        // the whole call.
        const int32_t d = SkillDraw(100);
        int32_t basic = 0;
        int32_t addition = 0;
        if (i == main) {
            if (stronger) {
                // The basic level is 3 in 10 % of cases, 2 in 70 % and 1 in 20 %; without the
                // stronger wish each is one lower.
                basic = d < 10 ? 3 : (d < 80 ? 2 : 1);
            } else {
                basic = d < 10 ? 2 : (d < 80 ? 1 : 0);
            }
            // The main skill gets 70 to 139 % of the level, the others 0 to 69 %. Level 5 with a
            // draw of 30 gives 100 x 5 / 100 = 5.
            addition = RoundSkill((SkillDraw(70) + 70) * amount / 100.0);
        } else {
            if (stronger) {
                basic = d < 10 ? 1 : 0;
            } else {
                basic = d < 10 ? 2 : (d < 40 ? 1 : 0);
            }
            addition = RoundSkill(amount * SkillDraw(70) / 100.0);
        }
        hc.baseSkills[i] = basic;
        // The basic level is part of the addition: basic 1 and addition 5 store 1 and 4. Basic 2
        // with addition 1 stores 0, never a negative.
        hc.skills[i] = addition - basic < 0 ? 0 : addition - basic;
    }
    hc.skillsAreExperience = false;
}

void PrepareCustomSkills(const ListNode* levels) {
    world::thumancreate& hc = ScriptGameState.hc;
    for (int32_t i = 1; i <= 4; ++i) {
        // Once the list has ended, the remaining skills are treated as wishes of 0.
        const int32_t v = levels != nullptr ? var_to_int(levels->value) : 0;
        if (levels != nullptr) levels = levels->next;
        int32_t basic = 0;
        // A wish of 0 takes no draw here, so such a skill uses one draw and any other uses two.
        if (v < 0) {
            basic = SkillDraw(100) < 70 ? 2 : 1;
        } else if (v > 0) {
            basic = SkillDraw(100) < 30 ? 1 : 0;
        }
        const int32_t addition = RoundSkill((SkillDraw(70) + 70) * std::abs(static_cast<double>(v)) / 100.0) - basic;
        hc.baseSkills[i] = basic;
        hc.skills[i] = addition < 0 ? 0 : addition;
    }
    hc.skillsAreExperience = false;
}

void PrepareHuman(int32_t sex, int32_t humanClass, int32_t level) {
    world::thumancreate& hc = ScriptGameState.hc;
    if (sex == 0) sex = SkillDraw(100) < 30 ? 2 : 1;
    if (humanClass == 0) humanClass = SkillDraw(4) + 1;
    hc.gender = static_cast<uint8_t>(sex);
    hc.humanClass = static_cast<uint8_t>(humanClass);
    // The sex doubles as the number of the favoured attribute. It was settled above, so a drawn
    // sex never reaches PrepareAttr as 0, which would favour neither.
    PrepareAttr(sex);
    PrepareClassSkills(humanClass, level);
}

void InstallCharacterBuiltins() {
    for (const CharacterRow& row : CharacterBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl

// The built-ins that fill the creation parameters of the next unit: the four records back to their start, and the
// human's sex, class, attributes and skills drawn at random. Every draw comes from the built-ins' stream
// (core::RandomStreamOf::ScriptBuiltIns) in a fixed order and number, so that every machine of a game makes the same
// characters.
#pragma once

#include <cstdint>

#include "script/builtin_table.h"

namespace zorl {

// The two attributes: for each, with favoured 0, 10 - r(3) + r(3); for the favoured one 10 - r(2) + r(2) + r(2);
// otherwise 10 - r(2) + r(2) - r(2).
void PrepareAttr(int32_t favoured);
// The four basic levels and additions for a class (its main skill from the class rules when the class is 1..21 and
// the class type 1..4) at a level whose sign asks for a stronger basic level; see the draws in the source.
void PrepareClassSkills(int32_t humanClass, int32_t level);
// The four skills from up to four wished levels (missing ones 0); one draw for the addition even at 0.
void PrepareCustomSkills(const ListNode* levels);
// Sex (0: drawn, 30 % women), class (0: drawn 1..4), the attributes favouring the sex, then the class skills.
void PrepareHuman(int32_t sex, int32_t humanClass, int32_t level);

// Puts the handlers of this family in the game's table.
void InstallCharacterBuiltins();

}  // namespace zorl

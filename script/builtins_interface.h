// The built-ins through which a script talks to the program around the game: for now the script log.
#pragma once

#include <string>

#include "script/builtin_table.h"

namespace zorl {

constexpr int32_t DebugLogBuiltinId = 359;
constexpr int32_t DebugLogAllBuiltinId = 360;

// The log text of a value: empty "---", an integer in decimal, a real in its text form, a string between double
// quotes, a reference as its scope word, a blank and its index, a list as "[" + its elements' log texts joined by
// "," + "]".
std::string DebugLogText(const tvar& v);

// DebugLog(value): the value's log text as one line of the script log. No result.
void BuiltinDebugLog(tvar& result, BuiltinArgs& args);
// DebugLogAll(): nothing.
void BuiltinDebugLogAll(tvar& result, BuiltinArgs& args);

// Puts the handlers of this family in the game's table.
void InstallInterfaceBuiltins();

}  // namespace zorl

// The wait built-ins: the calling thread stops after the call and waits for game ticks to pass.
#pragma once

#include "script/builtin_table.h"

namespace zorl {

constexpr int32_t WaitBuiltinId = 67;
constexpr int32_t DialogueWaitBuiltinId = 68;

// Wait(ticks): the caller waits that many ticks (a count of 0 or less: until the next tick); the result is 1.
void BuiltinWait(tvar& result, BuiltinArgs& args);
// DWait(ticks): -1 at once, without a wait, while the dialogue is skipped; else 1, and the caller waits as for Wait
// but goes on in the first tick in which the dialogue is skipped.
void BuiltinDWait(tvar& result, BuiltinArgs& args);

// Puts the handlers of this family in the game's table.
void InstallWaitBuiltins();

}  // namespace zorl

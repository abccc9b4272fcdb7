// The 75 game variables: names through which a running script reads and writes the state of the game. Each read
// makes a fresh value from the game's current state, each write stores into the game; a write to a read-only
// variable does nothing. `InstallScriptTables` makes this the interpreter's table of game variables.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "script/game_var_table.h"
#include "script/values.h"

namespace zorl {

constexpr int32_t GameVariableCount = 75;

// Whether `name` is a game variable (letter case ignored); when it is, `number` receives its number 1..75,
// otherwise `number` is left alone.
bool ZORL_find_game_var(std::string_view name, int32_t& number);
// The name of variable 1..75 as the language writes it; empty for any other number.
std::string_view GameVariableName(int32_t number);
// The value of variable `number` now, in one value that every read reuses (valid until the next read). A variable
// without a reading, and a number outside 1..75, read as the empty value.
const tvar& ZORL_get_game_var(int32_t number);
// Stores the value into the game. Flags are taken as truth values, integers as integers; a read-only variable and a
// number outside 1..75 change nothing.
void ZORL_set_game_var(int32_t number, const tvar& value);
// Whether variable `number` is read-only (a number outside 1..75 counts as read-only).
bool ZORL_game_var_read_only(int32_t number);
// The writable variables in number order: the order in which the saved script state holds them.
std::span<const int32_t> WritableGameVariables();

// The game's table of these variables.
GameVariableTable& GameVariables();

// The game's end type that `end_of_mission` reads (0 while the mission runs). None installed: 0.
using EndOfMissionHook = std::function<int32_t()>;
EndOfMissionHook SetEndOfMissionHook(EndOfMissionHook hook);

// Called after a script has made another side the player's (`your_side`), with PlayerSide (and for a side 1..8 the
// viewing side, its team) already set: the game takes the side's look. The write itself then marks every hex for
// redraw and remembers the ground as the new viewer sees it, forgets the objects remembered under the fog, clears
// the selection and asks the game screen for a full refresh. None installed: no new look.
using PlayerSideChangedHook = std::function<void()>;
PlayerSideChangedHook SetPlayerSideChangedHook(PlayerSideChangedHook hook);

}  // namespace zorl

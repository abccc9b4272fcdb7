// The script system's table of game state (core/state_table.h): the cells of the script step, the map's
// unit-identifier list, the scripts' side of the game state, the variables, the threads and the tags. The saved
// script state (script/saved_script_state.h) writes and reads them.
#pragma once

#include <span>

#include "core/state_table.h"

namespace zorl {

std::span<const core::StateCell> ScriptStateCells();

}  // namespace zorl

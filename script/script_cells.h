// The script system's table of game state (core/state_table.h): the cells of the script step, the map's
// unit-identifier list and the scripts' side of the game state.
#pragma once

#include <span>

#include "core/state_table.h"

namespace zorl {

std::span<const core::StateCell> ScriptStateCells();

}  // namespace zorl

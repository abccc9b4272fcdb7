// The in-game interface's table of game state (core/state_table.h): the ten unit groups, which a saved game keeps
// (through the game flow's interface state hooks), and the selection's counts. Both differ between the machines of a
// game and stay out of the hash. The selection history lives for the whole program and is in no table.
#pragma once

#include <span>

#include "core/state_table.h"

namespace ingame {

std::span<const core::StateCell> InGameStateCells();

}  // namespace ingame

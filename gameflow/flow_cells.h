// The game flow's table of game state (core/state_table.h): the cells the game-state files carry that no lower
// subsystem's table holds, and what the mission start keeps of the running mission.
#pragma once

#include <span>

#include "core/state_table.h"

namespace flow {

std::span<const core::StateCell> FlowStateCells();

}  // namespace flow

// The group tasks' table of game state (core/state_table.h): the task table with every slot's lists and kind state,
// and the weight vectors of the last strength comparison.
#pragma once

#include <span>

#include "core/state_table.h"

namespace ai {

std::span<const core::StateCell> GroupTaskStateCells();

}  // namespace ai

// The unit simulation's table of game state (core/state_table.h): the delayed effects and the two values of the
// per-tick path search.
#pragma once

#include <span>

#include "core/state_table.h"

namespace sim {

std::span<const core::StateCell> SimulationStateCells();

}  // namespace sim

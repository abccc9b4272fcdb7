// The unit simulation's table of game state (core/state_table.h): the delayed effects, the two values of the
// per-tick path search, the sides' shared unit options and the synchronisation check's records.
#pragma once

#include <span>

#include "core/state_table.h"

namespace sim {

std::span<const core::StateCell> SimulationStateCells();

// Every cell of the table back to its start value, as a new game begins. The scratch of a search or a pass (the
// search record, the automatic choice) is not game state and stays as it is.
void ResetSimulationState();

}  // namespace sim

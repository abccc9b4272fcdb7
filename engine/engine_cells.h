// The engine's table of game state (core/state_table.h): the cells of the battlefield state that the engine keeps
// for the code above it.
#pragma once

#include <span>

#include "core/state_table.h"

namespace engine {

std::span<const core::StateCell> EngineStateCells();

}  // namespace engine

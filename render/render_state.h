// The renderer's table of game state (core/state_table.h): the cells of the battlefield state that the battlefield
// drawing keeps. Each part of the drawing that keeps saved cells lists them here.
#pragma once

#include <span>

#include "core/state_table.h"

namespace render {

std::span<const core::StateCell> RenderStateCells();

}  // namespace render

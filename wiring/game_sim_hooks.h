// The unit simulation's calls up into the running game. Every member forwards to the function that builds it; the
// calls whose function is not built yet (all of them so far) keep the simulation's neutral default.
#pragma once

#include "simulation/sim_hooks.h"

namespace wiring {

class GameSimHooks final : public sim::SimHooks {};

}  // namespace wiring

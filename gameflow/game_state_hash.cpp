/*
 * Runs one hasher through the world's state and then six cell tables, and returns the single
 * value.
 */
#include "gameflow/game_state_hash.h"

#include "ai/ai_cells.h"
#include "core/random_streams.h"
#include "engine/engine_cells.h"
#include "gameflow/flow_cells.h"
#include "script/script_cells.h"
#include "simulation/simulation_cells.h"
#include "world/state_cells.h"

namespace flow {

uint64_t GameStateHash() {
    core::StateHasher hasher;
    // The world has its own hashing function. Machines that compare results must keep the same
    // calls in the same order.
    world::HashWorldState(hasher);
    core::HashCells(hasher, core::RandomStreamCells());
    core::HashCells(hasher, sim::SimulationStateCells());
    core::HashCells(hasher, zorl::ScriptStateCells());
    core::HashCells(hasher, ai::GroupTaskStateCells());
    core::HashCells(hasher, engine::EngineStateCells());
    core::HashCells(hasher, FlowStateCells());
    return hasher.Value();
}

}  // namespace flow

#include "simulation/simulation_cells.h"

#include "simulation/auto_choice.h"
#include "simulation/command_interpreter.h"
#include "simulation/delayed_effects.h"
#include "simulation/delayed_events.h"
#include "simulation/firing_positions.h"
#include "simulation/sync_check.h"
#include "world/game_state.h"

namespace sim {
namespace {

using core::Hashed;
using core::HashOf;
using core::NotHashed;

// The entries from the head, each with its fields; the source goes in as the entry's object number (the record
// itself differs between machines).
void HashDelayedEvents(core::StateHasher& h) {
    int32_t count = 0;
    for (const DelayedEvent* e = DelayedEventList.get(); e != nullptr; e = e->next.get()) {
        h.Add(e->due);
        h.Add(e->kind);
        h.Add(e->x);
        h.Add(e->y);
        h.Add(e->spread);
        for (int32_t d : e->damage) h.Add(d);
        h.Add(e->source ? 1 : 0);
        h.Add(e->sourceId);
        h.Add(e->sourceSide);
        h.Add(e->done);
        ++count;
    }
    h.Add(count);
}

const core::StateCell simulationCells[] = {
    {"DelayedEventList", Hashed, ClearDelayedEvents, HashDelayedEvents},
    {"PathSearchBudget", Hashed, [] { PathSearchBudget = 0; }, HashOf<PathSearchBudget>},
    {"WorldPassStart", Hashed, [] { WorldPassStart = 1; }, HashOf<WorldPassStart>},
    {"SideUnitOptions", Hashed, [] { SideUnitOptions = {}; }, HashOf<SideUnitOptions>},
    // The single-player slow motion of the rocket blast: one machine's display.
    {"RocketRememberedSpeed", NotHashed, [] { RocketRememberedSpeed = world::NormalGameSpeedIndex; }, nullptr},
    {"RocketSlowMotion", NotHashed, [] { RocketSlowMotion = false; }, nullptr},
    // The check's own bookkeeping: the values arrive at different ticks on different machines.
    {"SyncCheckList", NotHashed, ClearSyncChecks, nullptr},
};

}  // namespace

std::span<const core::StateCell> SimulationStateCells() {
    return simulationCells;
}

void ResetSimulationState() {
    core::ResetCells(SimulationStateCells());
    // Scratch outside the table: not game state, but a reset leaves none of an earlier run behind.
    ResetAutoChoice();
    ForgetFiringWalks();
}

}  // namespace sim

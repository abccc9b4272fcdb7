// The game tick's own work on a world of 2000 placed humans of four sides, with the game flow's neutral hooks and
// the world's passes left out: the end test, the message lines, the synchronisation steps and the removal of the
// destroyed objects, which walks all 2000 numbers every tick. Every 100 ticks the world is made anew outside the
// timing (object numbers are never handed out twice in a mission) and 100 of its humans die (lives 0, dying -1), to
// go in the next tick with their corpses and events. Reports "ticks_per_s"; one game-state hash of the same world
// is timed apart, out of the tick loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/random_streams.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/world_reset.h"

namespace {

using namespace world;

constexpr int32_t Columns = 130, Rows = 76;
constexpr int32_t Humans = 2000;
constexpr int32_t DyingPerRound = 100;
constexpr int32_t RoundTicks = 100;

struct World {
    std::vector<HexPos> places;  // the hex of every human, by the order they were made
    std::vector<ObjectRef> humans;
    int32_t round = 0;

    World() { Build(); }

    void Build() {
        GameRunning = false;
        places.clear();
        humans.clear();
        InitWorldState(1);
        sim::ResetSimulationState();
        fixtures::LoadTinyRules();
        core::SeedRandomStreams(77);
        fixtures::MakeBareMapOf(Columns, Rows);
        for (int32_t y = 3; y < Rows - 3 && static_cast<int32_t>(places.size()) < Humans; y += 2) {
            const int32_t first = MapGrid->rowFirstColumn[static_cast<size_t>(y)] + 3;
            for (int32_t x = first; x < first + Columns - 6 && static_cast<int32_t>(places.size()) < Humans; x += 2)
                places.push_back({x, y});
        }
        for (size_t i = 0; i < places.size(); ++i) humans.emplace_back(Make(i));
        GameRunning = true;
    }

    tmapobject* Make(size_t i) const {
        const int32_t side = 1 + static_cast<int32_t>(i % 4);
        return &fixtures::MakeHuman({side, side % 2 == 1 ? 1 : 2, places[i].x, places[i].y, 0}, 1);
    }

    // A new world at the tick the last one reached, and a hundred of its humans dying.
    void NextRound() {
        const int32_t tick = CurrentTick;
        Build();
        CurrentTick = tick;
        int32_t victim = round++ % 37;
        for (int32_t k = 0; k < DyingPerRound; ++k) {
            tmapobject* o = humans[static_cast<size_t>(victim)].get();
            victim = (victim + 19) % static_cast<int32_t>(humans.size());
            o->lives = 0;
            o->dying = -1;
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// The tick's calls into the world's passes do nothing: what is timed is the driver and the removal.
flow::GameTickCalls DriverCalls() {
    flow::GameTickCalls calls = flow::DefaultGameTickCalls();
    for (auto* call : {&calls.applyGameOptions, &calls.scriptTick, &calls.runTickCommands, &calls.growGrass,
                       &calls.worldTick, &calls.chargesTick, &calls.delayedEventsTick, &calls.livesTick,
                       &calls.corpseTick, &calls.updateSideContacts, &calls.tickSeeingPlaces})
        *call = [] {};
    return calls;
}

void BM_GameTick(benchmark::State& state) {
    World& world = TheWorld();
    const flow::GameTickCalls calls = DriverCalls();
    int64_t ticks = 0;
    for (auto _ : state) {
        if (CurrentTick % RoundTicks == 0) {
            state.PauseTiming();
            world.NextRound();
            state.ResumeTiming();
        }
        flow::GameTick(calls);
        ++ticks;
    }
    state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(world.humans.size());
}
BENCHMARK(BM_GameTick)->Unit(benchmark::kMicrosecond);

void BM_GameStateHash(benchmark::State& state) {
    TheWorld();
    for (auto _ : state) benchmark::DoNotOptimize(flow::GameStateHash());
}
BENCHMARK(BM_GameStateHash)->Unit(benchmark::kMicrosecond);

}  // namespace

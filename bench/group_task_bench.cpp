// The group tasks of a whole skirmish: the duel "_skirmish\^RidgeAuto" with seed 1, both its sides played by the
// computer, run headless on the default packs up to tick 20,000 outside the timing; then
// ai::McTick alone is timed in each of the ticks 20,001 to 22,000, the rest of the tick running as the game runs it.
// Counters: "mean_us" and "worst_us" per tick, and "skirmish_share", the part of the time that falls on ticks in
// which a skirmish player did its planning run (once in 15 of its calls). The packs are those beside the programs of
// the build (TREV_BENCH_GAME_FOLDER).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/skirmish_player.h"
#include "ai/task_table.h"
#include "core/core_startup.h"
#include "core/random_streams.h"
#include "engine/engine_startup.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_tick.h"
#include "platform/paths.h"
#include "shell/interface_startup.h"
#include "shell/main_window.h"
#include "shell/run_game.h"
#include "wiring/install_game.h"
#include "world/game_state.h"

namespace {

constexpr const char* Mission = "_skirmish\\^RidgeAuto";
constexpr uint32_t Seed = 1;
constexpr int32_t WarmTicks = 20000, TimedTicks = 2000;

// The run counters of the live skirmish tasks, by slot; -1 for a slot that holds none.
std::vector<int32_t> SkirmishCounters() {
    std::vector<int32_t> counters(ai::McSlotCount, -1);
    for (int32_t slot = 0; slot < ai::McSlotCount; ++slot) {
        if (const ai::McSkirmishState* s = ai::McSkirmishStateOf(slot))
            counters[static_cast<size_t>(slot)] = s->runCounter;
    }
    return counters;
}

void BM_RidgeDuelGroupTasks(benchmark::State& state) {
    platform::SetProgramFolder(TREV_BENCH_GAME_FOLDER);
    core::StartCoreServices({});
    engine::StartEngine({});
    wiring::InstallGame(wiring::Mode::Headless);
    shell::OpenStartupProfile();
    shell::StartInterfaceTables({});
    flow::GameInitOnce();
    core::SeedRandomStreams(Seed);
    flow::StartMissionGame(Mission);
    while (world::CurrentTick < WarmTicks) flow::GameTick();

    std::vector<double> micros;
    double planningMicros = 0;
    flow::GameTickCalls calls = flow::DefaultGameTickCalls();
    calls.groupTasksTick = [&] {
        const std::vector<int32_t> before = SkirmishCounters();
        const auto start = std::chrono::steady_clock::now();
        ai::McTick();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        micros.push_back(us);
        const std::vector<int32_t> after = SkirmishCounters();
        for (size_t k = 0; k < before.size(); ++k) {
            if (before[k] >= 0 && after[k] >= 0 && after[k] < before[k]) {
                planningMicros += us;
                break;
            }
        }
    };
    // One iteration: the game cannot go back to tick 20,000.
    for (auto _ : state) {
        for (int32_t t = 0; t < TimedTicks; ++t) flow::GameTick(calls);
    }
    double total = 0, worst = 0;
    for (double us : micros) {
        total += us;
        worst = std::max(worst, us);
    }
    state.counters["mean_us"] = micros.empty() ? 0 : total / static_cast<double>(micros.size());
    state.counters["worst_us"] = worst;
    state.counters["skirmish_share"] = total > 0 ? planningMicros / total : 0;
    flow::EndGameCleanup();
    shell::EndInterfaceTables();
    wiring::UninstallGame();
    engine::StopEngine();
    core::ShutdownCoreServices();
}
BENCHMARK(BM_RidgeDuelGroupTasks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

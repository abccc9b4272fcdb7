// A crowd on the march through the world's own tick: soldiers of speed 13 ordered across a 200 x 120 bare map from
// column 5 to column 190, one a row from row 10 on (two a row past a hundred), past a wall down column 100 that leaves
// a gap in rows 111 to 119. The argument is the number of soldiers. One iteration is the whole march: reports the
// "arrival_tick" of the last soldier (0 when one has not arrived in 60,000 ticks), the search work the budget was
// charged over the march ("charged", expansions plus the fixed part of each search, and "charged_per_soldier"), and
// "ms_per_tick". The budget pays for SearchBudgetPerTick a tick, so "charged" divided by it is the least time the
// searches of a march can take, whatever the order in which the units are served.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "core/random_streams.h"
#include "simulation/delayed_events.h"
#include "simulation/simulation_cells.h"
#include "simulation/world_tick.h"
#include "tests/fixtures/headless_tick.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/object_records.h"
#include "world/object_removal.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"
#include "world/world_reset.h"

namespace {

using namespace world;
namespace tiny = fixtures::tiny;

constexpr int32_t Columns = 200, Rows = 120;
constexpr int32_t WallColumn = 100, WallLastRow = 110;
constexpr int32_t StartColumn = 5, GoalColumn = 190, FirstRow = 10;
constexpr int32_t Limit = 60000;

// The hex of a row's column, counted from the row's first hex.
HexPos InRow(int32_t column, int32_t row) {
    return {(row + 1) / 2 + column, row};
}

void BM_CrowdPastAWall(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    int32_t arrival = 0;
    int64_t charged = 0, ticks = 0;
    double seconds = 0;
    for (auto _ : state) {
        InitWorldState(1);
        sim::ResetSimulationState();
        fixtures::LoadTinyRules();
        MicroLogicParams.minPlan = 4096;  // our data's plans of four moves
        core::SeedRandomStreams(4242);
        fixtures::MakeBareMapOf(Columns, Rows);
        for (int32_t row = 0; row <= WallLastRow; ++row) {
            const HexPos w = InRow(WallColumn, row);
            fixtures::PutWall({w.x, w.y, w.x, w.y});
        }
        std::vector<tclovek*> soldiers;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t row = FirstRow + k % 100;
            const HexPos at = InRow(StartColumn - k / 100, row);
            tclovek& s = fixtures::MakeHuman({1, tiny::NationA, at.x, at.y, 1}, tiny::Soldier, {10, 13});
            const HexPos goal = InRow(GoalColumn - k / 100, row);
            OrderNode* order = AddOrder(s, true);
            order->letter = 'M';
            order->x = goal.x;
            order->y = goal.y;
            soldiers.push_back(&s);
        }
        const int32_t start = CurrentTick;
        arrival = 0;
        charged = 0;
        ticks = 0;
        const auto begin = std::chrono::steady_clock::now();
        while (arrival == 0 && CurrentTick - start < Limit) {
            const int32_t before = sim::PathSearchBudget;
            fixtures::HeadlessTick();
            ++ticks;
            // The world pass first caps the carried budget, then adds a tick's worth; the rest is what was spent.
            charged += std::min(before, sim::SearchBudgetPerTick) + sim::SearchBudgetPerTick - sim::PathSearchBudget;
            if (std::all_of(soldiers.begin(), soldiers.end(), [](const tclovek* s) { return s->orders == nullptr; }))
                arrival = CurrentTick - start;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        for (tclovek* s : soldiers) RemoveGameObject(*s, false);
    }
    state.counters["arrival_tick"] = arrival;
    state.counters["charged"] = static_cast<double>(charged);
    state.counters["charged_per_soldier"] = static_cast<double>(charged) / count;
    state.counters["ms_per_tick"] = ticks > 0 ? seconds * 1000.0 / static_cast<double>(ticks) : 0.0;
    if (arrival == 0) state.SkipWithError("a soldier did not arrive");
}
BENCHMARK(BM_CrowdPastAWall)->Arg(1)->Arg(20)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

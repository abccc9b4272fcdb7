// The shared path search on a 200 x 120 bare map: a walker's move across open ground, a walker's move to a hex walled
// in (the search floods the map up to the 36,000-expansion cap), and the fill of each of the three resets. Reports
// "searches_per_s" and the search's "expansions"; the time column of a reset is one fill.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/random_streams.h"
#include "simulation/path_search.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/order_queue.h"
#include "world/world_reset.h"

namespace {

using namespace world;

constexpr int32_t Columns = 200, Rows = 120;

struct Field {
    tclovek* walker = nullptr;

    Field() {
        InitWorldState(1);
        sim::ResetSimulationState();
        fixtures::LoadTinyRules();
        core::SeedRandomStreams(4242);
        fixtures::MakeBareMapOf(Columns, Rows);
        // The dead end: a hex near the far corner with walls all around it.
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t x = 240 + HexDx[static_cast<size_t>(d)];
            const int32_t y = 110 + HexDy[static_cast<size_t>(d)];
            fixtures::PutWall({x, y, x, y});
        }
        walker = &fixtures::MakeHuman({1, fixtures::tiny::NationA, 10, 10, 0}, fixtures::tiny::Soldier);
        walker->state = TrafficState::Moving;
    }

    void Search(benchmark::State& state, int32_t x, int32_t y) const {
        int64_t searches = 0;
        for (auto _ : state) {
            OrderNode* order = SetOrder(*walker, false);
            order->letter = 'M';
            order->x = x;
            order->y = y;
            benchmark::DoNotOptimize(sim::FindPath(*walker, 32000));
            ++searches;
        }
        state.counters["searches_per_s"] =
            benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
        state.counters["expansions"] = sim::PathSearch().expansions;
    }
};

Field& TheField() {
    static Field field;
    return field;
}

void BM_WalkerAcrossOpenGround(benchmark::State& state) {
    // 180 hexes east along row 60 (columns 30 .. 229 of that row).
    TheField().Search(state, 220, 60);
}
BENCHMARK(BM_WalkerAcrossOpenGround)->Unit(benchmark::kMicrosecond);

void BM_WalkerIntoADeadEnd(benchmark::State& state) {
    TheField().Search(state, 240, 110);
}
BENCHMARK(BM_WalkerIntoADeadEnd)->Unit(benchmark::kMicrosecond);

template <void (*Reset)(sim::tpathsearch&)>
void BM_Reset(benchmark::State& state) {
    sim::tpathsearch& search = sim::PathSearch();
    for (auto _ : state) {
        Reset(search);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reset<sim::ResetWalkerSearch>)->Name("BM_ResetWalkerSearch")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reset<sim::ResetVehicleSearch>)->Name("BM_ResetVehicleSearch")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reset<sim::ResetTwoModeSearch>)->Name("BM_ResetTwoModeSearch")->Unit(benchmark::kMicrosecond);

}  // namespace

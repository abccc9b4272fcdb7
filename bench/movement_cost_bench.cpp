// Step costs as the path search asks them: every hex of a hilly 130 x 200 map (the largest map of 200 rows the grid
// holds is 161 wide; "200 x 130" maps are 130 hexes wide) in every direction, with a few environment elements. Each
// benchmark reports "Mcalls_per_s", the millions of cost calls per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/random_streams.h"
#include "world/map_grid.h"
#include "world/map_preparation.h"
#include "world/movement_data.h"
#include "world/movement_tables.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/step_costs.h"

namespace {

using namespace world;

// The map is built once and then read by all three benchmarks. `hexes` lists the coordinates in
// row order, so the timed loops walk a flat vector and skip the grid's row bounds. Cells point
// into `elements`, so that vector must keep its size and place once the map is filled.
struct MovementFixture {
    std::vector<HexPos> hexes;
    std::vector<tenvelement> elements;
    tvehicle* behemoth = nullptr;

    MovementFixture() {
        core::SeedRandomStreams(7);
        InitMovementTables();
        SetRebuildMovementDataHook(RebuildMovementData);
        CreateMapGrid(130, 200);
        uint32_t seed = 12345;
        // The fixed seed gives the same map on every run. The result comes from the high bits,
        // because the low bits of such a generator repeat after a short cycle.
        auto next = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        elements.resize(400);
        size_t placed = 0;
        for (int32_t y = MapGrid->firstRow; y <= MapGrid->lastRow; ++y) {
            for (int32_t x = MapGrid->rowFirstColumn[y]; x <= MapGrid->rowLastColumn[y]; ++x) {
                tmapcell& c = MapCell(x, y);
                // Bands 9 columns wide and 7 rows high cycle through levels 0 to 4. At (20, 15)
                // the level is (2 + 2) % 5 = 4, while at (27, 15) it wraps to (3 + 2) % 5 = 0.
                c.heightLevel = static_cast<uint8_t>((x / 9 + y / 7) % 5);
                const uint32_t g = next(20);
                // One hex in twenty on average gets ground 8, one in twenty gets 5 and the rest
                // get 1.
                c.ground = static_cast<uint8_t>(g == 0 ? 8 : g == 1 ? 5 : 1);
                // The draw stands before the bound check, so it happens even once all 400 elements
                // are used, and the grounds that follow do not depend on that limit.
                if (next(70) == 0 && placed < elements.size()) {
                    elements[placed].set = 1;
                    c.element = &elements[placed++];
                }
                hexes.push_back(HexPos{x, y});
            }
        }
        PrepareMapTerrain();
        behemoth = NewDetachedRecord<tvehicle>();
        behemoth->movementType = MovementType::Halftracked;
        behemoth->vehicleType = VehicleType::Behemoth;
        behemoth->unitSize = 5;
    }
};

const MovementFixture& TheMovementFixture() {
    // Built on the first call, which RunCosts makes before its timed loop, so the setup is not
    // measured.
    static const MovementFixture fixture;
    return fixture;
}

template <typename F>
void RunCosts(benchmark::State& state, F&& cost) {
    const MovementFixture& f = TheMovementFixture();
    int64_t calls = 0;
    for (auto _ : state) {
        int32_t sum = 0;
        for (const HexPos& h : f.hexes) {
            for (int32_t d = 0; d < 6; ++d) sum += cost(f, h, d);
        }
        // Without a use of the sum the compiler could drop the cost calls.
        benchmark::DoNotOptimize(sum);
        calls += static_cast<int64_t>(f.hexes.size()) * 6;
    }
    state.SetItemsProcessed(calls);
    // As a rate, the count is divided by the elapsed time: 300 million calls in 2 seconds show as
    // 150.
    state.counters["Mcalls_per_s"] = benchmark::Counter(static_cast<double>(calls) / 1e6, benchmark::Counter::kIsRate);
}

void BM_FootStepCost(benchmark::State& state) {
    RunCosts(state, [](const MovementFixture&, const HexPos& h, int32_t d) { return FootStepCost(h.x, h.y, d); });
}

void BM_VehicleStepCost(benchmark::State& state) {
    RunCosts(state, [](const MovementFixture&, const HexPos& h, int32_t d) {
        return VehicleStepCost(h.x, h.y, d, MovementType::Tracked);
    });
}

void BM_LargeVehicleCostAt(benchmark::State& state) {
    RunCosts(state, [](const MovementFixture& f, const HexPos& h, int32_t d) {
        return LargeVehicleCostAt(f.behemoth, h.x, h.y, d, h.x + HexDx[d], h.y + HexDy[d]);
    });
}

BENCHMARK(BM_FootStepCost);
BENCHMARK(BM_VehicleStepCost);
BENCHMARK(BM_LargeVehicleCostAt);

}  // namespace

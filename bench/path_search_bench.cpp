// The shared path search on a 200 x 120 bare map: a walker's move across open ground, a walker's move to a hex walled
// in (the search floods the map up to the 36,000-expansion cap), the moves of a size-3, a size-4 and a wheels-and-
// tracks vehicle across the map, a Behemoth's beside a field of obstacles, and the fill of each of the three resets.
// Reports "searches_per_s", the search's "expansions" and, for the walker across open ground, "expansions_per_hex"
// of the way; the time column of a reset is one fill.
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
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/world_reset.h"

namespace {

using namespace world;

constexpr int32_t Columns = 200, Rows = 120;

struct Field {
    tclovek* walker = nullptr;
    tvehicle* small = nullptr;
    tvehicle* large = nullptr;
    tvehicle* twoMode = nullptr;
    tvehicle* behemoth = nullptr;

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
        walker = &fixtures::MakeHuman({1, fixtures::tiny::NationA, 40, 62, 0}, fixtures::tiny::Soldier);
        walker->state = TrafficState::Moving;
        small = &Car(20, 20, fixtures::tiny::SmallChassis);
        large = &Car(30, 40, fixtures::tiny::LongChassis);
        twoMode = &Car(40, 60, fixtures::tiny::SmallChassis);
        twoMode->movementType = 5;
        // The obstacles lie two rows off the Behemoth's way.
        fixtures::PutObstacles({60, 83, 110, 84});
        behemoth = &Car(50, 80, fixtures::tiny::SmallChassis);
        behemoth->vehicleType = VehicleType::Behemoth;
        // Each vehicle is on the grid only while it searches, so that none is in another's way.
        for (tvehicle* v : {small, large, twoMode, behemoth}) RemoveObjectFromMap(*v, false);
    }

    static tvehicle& Car(int32_t x, int32_t y, int32_t chassis) {
        tvehicle& v = fixtures::MakeVehicle({1, fixtures::tiny::NationA, x, y, 1}, chassis, fixtures::tiny::Combustion,
                                            fixtures::tiny::Manual, fixtures::tiny::Rifle);
        v.state = TrafficState::Moving;
        return v;
    }

    static void Search(benchmark::State& state, tmapobject& mover, int32_t x, int32_t y) {
        int64_t searches = 0;
        const bool vehicle = As<tvehicle>(&mover) != nullptr;
        if (vehicle) PlaceObjectOnMap(mover, false);
        for (auto _ : state) {
            OrderNode* order = SetOrder(mover, false);
            order->letter = 'M';
            order->x = x;
            order->y = y;
            benchmark::DoNotOptimize(sim::FindPath(mover, 32000));
            ++searches;
        }
        state.counters["searches_per_s"] =
            benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
        state.counters["expansions"] = sim::PathSearch().expansions;
        if (vehicle) RemoveObjectFromMap(mover, false);
    }
};

Field& TheField() {
    static Field field;
    return field;
}

void BM_WalkerAcrossOpenGround(benchmark::State& state) {
    // 180 hexes east along row 62 (columns 31 .. 230 of that row).
    TheField().Search(state, *TheField().walker, 220, 62);
    state.counters["expansions_per_hex"] = sim::PathSearch().expansions / 180.0;
}
BENCHMARK(BM_WalkerAcrossOpenGround)->Unit(benchmark::kMicrosecond);

void BM_WalkerIntoADeadEnd(benchmark::State& state) {
    TheField().Search(state, *TheField().walker, 240, 110);
}
BENCHMARK(BM_WalkerIntoADeadEnd)->Unit(benchmark::kMicrosecond);

// 180 hexes east, facing modelled for the first seven moves.
void BM_Size3VehicleAcrossTheMap(benchmark::State& state) {
    TheField().Search(state, *TheField().small, 200, 20);
}
BENCHMARK(BM_Size3VehicleAcrossTheMap)->Unit(benchmark::kMicrosecond);

void BM_Size4VehicleAcrossTheMap(benchmark::State& state) {
    TheField().Search(state, *TheField().large, 210, 40);
}
BENCHMARK(BM_Size4VehicleAcrossTheMap)->Unit(benchmark::kMicrosecond);

void BM_TwoModeVehicleAcrossTheMap(benchmark::State& state) {
    TheField().Search(state, *TheField().twoMode, 220, 60);
}
BENCHMARK(BM_TwoModeVehicleAcrossTheMap)->Unit(benchmark::kMicrosecond);

void BM_BehemothBesideObstacles(benchmark::State& state) {
    TheField().Search(state, *TheField().behemoth, 120, 80);
}
BENCHMARK(BM_BehemothBesideObstacles)->Unit(benchmark::kMicrosecond);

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

// The headless tick of a full battlefield: 2000 objects (1,500 humans, 400 vehicles, 100 buildings of four sides) on
// a 200 x 120 map (200 + 120 div 2 = 260 of the 261 cells of a row) with seeded obstacles. Half of the humans and
// vehicles get move orders to far hexes, posted again every 200 ticks. Reports "ticks_per_s" (the time column is
// one tick) and "path_budget_per_tick" (the path search work charged per tick); one game-state hash of the same
// world is timed apart, out of the tick loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "simulation/delayed_events.h"
#include "simulation/simulation_cells.h"
#include "simulation/target_choice.h"
#include "simulation/world_tick.h"
#include "tests/fixtures/headless_tick.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/run_hash.h"
#include "tests/fixtures/tiny_rules.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace {

using namespace world;
namespace tiny = fixtures::tiny;

constexpr int32_t Columns = 200, Rows = 120;
constexpr int32_t Lanes = (Rows - 12) / 4;

// A small generator of our own for the layout, so that the world is the same on every run.
struct Layout {
    uint32_t state = 12345;
    int32_t Below(int32_t n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(n));
    }
};

struct Battlefield {
    std::vector<int32_t> movers;  // the numbers of the objects that get move orders
    int32_t objects = 0;

    Battlefield() {
        InitWorldState(1);
        sim::ResetSimulationState();
        fixtures::LoadTinyRules();
        core::SeedRandomStreams(4242);
        fixtures::MakeBareMapOf(Columns, Rows);
        Layout layout;
        // Obstacles: 120 bars of three hexes on the rows between the lanes the objects stand on.
        for (int32_t i = 0; i < 120; ++i) {
            const int32_t y = 4 + 4 * layout.Below(Lanes);
            const int32_t x = MapGrid->rowFirstColumn[static_cast<size_t>(y)] + 3 + layout.Below(Columns - 8);
            fixtures::PutObstacles({x, y, x + 2, y});
        }
        // Buildings (single-hex bunkers) first, then vehicles, then humans, on free hexes of the lanes, every fourth
        // row (a vehicle's body spans the rows beside its lane).
        int32_t lane = 0, column = 0, lanesUsed = 0;
        auto next = [&](int32_t spacing) {
            for (;;) {
                if (lanesUsed > Lanes) throw fixtures::FixtureError("the lanes are full");
                const int32_t y = 6 + 4 * lane;
                const int32_t x = MapGrid->rowFirstColumn[static_cast<size_t>(y)] + 4 + column;
                column += spacing;
                if (column > Columns - 10) {
                    column = 0;
                    lane = (lane + 1) % Lanes;
                    ++lanesUsed;
                }
                if (IsHexFree(x, y) && IsHexFree(x, y + 1) && IsHexFree(x + 1, y)) return HexPos{x, y};
            }
        };
        auto place = [&](int32_t spacing, auto make) {
            for (int tries = 0; tries < 50; ++tries) {
                const HexPos h = next(spacing);
                try {
                    return make(h);
                } catch (const fixtures::FixtureError&) {
                }
            }
            throw fixtures::FixtureError("no room for an object");
        };
        for (int32_t i = 0; i < 100; ++i) {
            const int32_t side = 1 + i % 4;
            const int32_t nation = side % 2 == 1 ? tiny::NationA : tiny::NationB;
            place(3, [&](HexPos h) {
                return fixtures::MakeBuilding({side, nation, h.x, h.y, 0},
                                              nation == 1 ? tiny::Bunker : tiny::Bunker + 10)
                    .id;
            });
        }
        // Each vehicle brings its driver, who counts among the 1,500 humans.
        for (int32_t i = 0; i < 400; ++i) {
            const int32_t side = 1 + i % 4;
            const int32_t id = place(4, [&](HexPos h) {
                return fixtures::MakeVehicle({side, 1, h.x, h.y, i % 6}, tiny::SmallChassis, tiny::Combustion,
                                             tiny::Manual, i % 2 == 0 ? tiny::Rifle : tiny::CargoBay)
                    .id;
            });
            if (i % 2 == 0) movers.push_back(id);
        }
        for (int32_t i = 0; i < 1100; ++i) {
            const int32_t side = 1 + i % 4;
            const int32_t nation = side % 2 == 1 ? tiny::NationA : tiny::NationB;
            const int32_t id = place(2, [&](HexPos h) {
                return fixtures::MakeHuman({side, nation, h.x, h.y, i % 6}, 1 + i % 4).id;
            });
            if (i % 2 == 0) movers.push_back(id);
        }
        objects = ObjectCount();
        wiring::InstallGame(wiring::Mode::Headless);
    }

    // A move order for each mover to a hex across the map from where it stands.
    void PostMoves() const {
        for (const int32_t id : movers) {
            const tmapobject* o = ObjectAt(id);
            if (o == nullptr) continue;
            const int32_t y = Rows - 1 - o->y;
            const int32_t x = MapGrid->rowFirstColumn[static_cast<size_t>(y)] + Columns - 1 -
                              (o->x - MapGrid->rowFirstColumn[static_cast<size_t>(o->y)]);
            char text[64];
            std::snprintf(text, sizeof text, "%06d>M0001:%04d to:%04d,%04d ", CurrentTick % 1000000, id, x, y);
            CurrentWorldHooks().PostCommand(text);
        }
    }
};

Battlefield& TheBattlefield() {
    static Battlefield field;
    return field;
}

void BM_HeadlessTick(benchmark::State& state) {
    Battlefield& field = TheBattlefield();
    int64_t ticks = 0;
    int64_t searchWork = 0;
    sim::ClearTargetScanCounts();
    for (auto _ : state) {
        if (CurrentTick % 200 == 0) field.PostMoves();
        // The tick's refill of the path budget, less what is left of it: the search work charged in the tick, each
        // search its expansions plus 1,000. The refill is the world tick's own (the budget held at one tick's worth,
        // then a tick's worth added).
        const int64_t refilled =
            std::min(sim::PathSearchBudget, sim::SearchBudgetPerTick) + int64_t{sim::SearchBudgetPerTick};
        fixtures::HeadlessTick();
        searchWork += refilled - sim::PathSearchBudget;
        ++ticks;
    }
    state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["path_budget_per_tick"] = ticks > 0 ? static_cast<double>(searchWork) / ticks : 0.0;
    state.counters["objects"] = field.objects;
    // The target scans: how many a tick, the candidates each read and the reach tests they ran.
    const sim::TargetScanStats& scans = sim::TargetScanCounts();
    const auto perScan = [&](int64_t n) {
        return scans.scans > 0 ? static_cast<double>(n) / static_cast<double>(scans.scans) : 0.0;
    };
    state.counters["scans_per_tick"] = ticks > 0 ? static_cast<double>(scans.scans) / static_cast<double>(ticks) : 0.0;
    state.counters["read_per_scan"] = perScan(scans.examined);
    state.counters["reach_tests_per_scan"] = perScan(scans.reachTests);
}
BENCHMARK(BM_HeadlessTick)->Unit(benchmark::kMicrosecond);

void BM_GameStateHash(benchmark::State& state) {
    TheBattlefield();
    for (auto _ : state) benchmark::DoNotOptimize(fixtures::RunStateHash());
}
BENCHMARK(BM_GameStateHash)->Unit(benchmark::kMicrosecond);

}  // namespace

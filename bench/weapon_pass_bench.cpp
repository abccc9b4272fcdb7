// The weapon pass of a full battlefield: 2000 armed soldiers, two sides of 1000 in two blocks facing each other
// across a gap of 8 rows, each side seeing all of the other, on a 160 x 200 map (160 + 200 div 2 = 260 of the 261 cells
// of a row). The tick advances between passes and nothing moves.
//
// BM_WeaponPass: one pass calls ChooseTarget, without force, for every soldier in object order, as the weapon pass
// does. Reports "passes_per_s" (the time column is one pass of 2000 calls), "us_per_call", "scans_per_tick",
// "candidates_per_tick" (table slots the scans walk) and "reach_tests_per_tick" (candidates that got to the reach
// test).
//
// BM_WeaponPassWithFireTicks: the whole weapon pass of a soldier, target choice and fire tick, each soldier first
// turned towards the target the scan gives it; the shots hit, so the battle thins out over the 1000 passes. Reports
// "passes_per_s", "shots_per_pass", "recomputations_per_pass" (value recomputations: those the fire ticks ask for and
// those of the skill level-ups the hits earn, each of which walks the whole table) and "fit_at_end".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/random_streams.h"
#include "simulation/fire_ticks.h"
#include "simulation/simulation_cells.h"
#include "simulation/target_choice.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace {

using namespace world;
namespace tiny = fixtures::tiny;

constexpr int32_t Columns = 160, Rows = 200;
constexpr int32_t PerSide = 1000;
constexpr int32_t BlockColumns = 50;  // 20 rows of 50 soldiers, two hexes apart, per side

struct Battlefield {
    std::vector<tmapobject*> shooters;

    Battlefield() {
        InitWorldState(1);
        sim::ResetSimulationState();
        fixtures::LoadTinyRules();
        core::SeedRandomStreams(4242);
        fixtures::MakeBareMapOf(Columns, Rows);
        PlayerSide = 1;
        const int32_t firstRow[3] = {0, 40, 40 + 2 * (PerSide / BlockColumns - 1) + 8};
        for (int32_t side = 1; side <= 2; ++side) {
            for (int32_t i = 0; i < PerSide; ++i) {
                const int32_t y = firstRow[side] + 2 * (i / BlockColumns);
                const int32_t x = MapGrid->rowFirstColumn[static_cast<size_t>(y)] + 30 + 2 * (i % BlockColumns);
                tclovek& h = fixtures::MakeHuman({side, side, x, y, side == 1 ? 2 : 5}, tiny::Soldier);
                if (h.shotKind == 0) h.shotKind = 2;
                shooters.push_back(&h);
            }
        }
        // The soldiers of the tiny rules have no sight of their own: each side is made to see the whole other block,
        // the heaviest case for the scans.
        for (tmapobject* o : shooters) o->seenBy[SideTeam[3 - o->side]] = 1;
    }
};

// Counts the skill level-up calls, each of which comes with a recomputation of the human's values.
class LevelUpCounter final : public WorldHooks {
public:
    int64_t levelUps = 0;
    void SayExclamation(int32_t category, tmapobject*, int32_t, int32_t, int32_t) override {
        if (category == 5) ++levelUps;
    }
};

void BM_WeaponPass(benchmark::State& state) {
    Battlefield field;
    sim::ClearTargetScanCounts();
    int64_t passes = 0;
    for (auto _ : state) {
        ++CurrentTick;
        for (tmapobject* o : field.shooters) sim::ChooseTarget(*o, false);
        ++passes;
    }
    const sim::TargetScanStats& counts = sim::TargetScanCounts();
    const double perPass = passes > 0 ? 1.0 / static_cast<double>(passes) : 0.0;
    state.counters["passes_per_s"] = benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kIsRate);
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(passes) * static_cast<double>(field.shooters.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["scans_per_tick"] = static_cast<double>(counts.scans) * perPass;
    state.counters["candidates_per_tick"] = static_cast<double>(counts.examined) * perPass;
    state.counters["reach_tests_per_tick"] = static_cast<double>(counts.reachTests) * perPass;
    int32_t withTarget = 0;
    for (const tmapobject* o : field.shooters) withTarget += o->fireTarget != nullptr ? 1 : 0;
    state.counters["with_target"] = withTarget;
}
BENCHMARK(BM_WeaponPass)->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_WeaponPassWithFireTicks(benchmark::State& state) {
    Battlefield field;
    for (tmapobject* o : field.shooters) {
        if (const tmapobject* t = sim::FindNearestTarget(*o))
            o->dir = static_cast<uint8_t>(HexDirection(o->x, o->y, t->x, t->y));
    }
    LevelUpCounter counter;
    SetWorldHooks(&counter);
    sim::ClearFireTickCounts();
    int64_t passes = 0;
    for (auto _ : state) {
        ++CurrentTick;
        for (tmapobject* o : field.shooters) {
            if (!WorldFrozen && CanFight(o))
                sim::ChooseTarget(*o, false);
            else
                o->fireTarget = nullptr;
            if (o->fireTarget != nullptr && !o->fireTarget->placed) o->fireTarget = nullptr;
            sim::HumanFireTick(*static_cast<tclovek*>(o));
        }
        ++passes;
    }
    SetWorldHooks(nullptr);
    const sim::FireTickStats& counts = sim::FireTickCounts();
    const double perPass = passes > 0 ? 1.0 / static_cast<double>(passes) : 0.0;
    state.counters["passes_per_s"] = benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kIsRate);
    state.counters["shots_per_pass"] = static_cast<double>(counts.shots) * perPass;
    state.counters["recomputations_per_pass"] = static_cast<double>(counts.recomputations + counter.levelUps) * perPass;
    int32_t fit = 0;
    for (const tmapobject* o : field.shooters) fit += CanFight(o) ? 1 : 0;
    state.counters["fit_at_end"] = fit;
}
BENCHMARK(BM_WeaponPassWithFireTicks)->Unit(benchmark::kMillisecond)->Iterations(1000);

}  // namespace

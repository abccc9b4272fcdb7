// The whole game tick (flow::GameTick on the game's headless wiring) of a battle at its busiest: 2000 objects of two
// sides on a 200 x 120 map, 1,600 soldiers, engineers, mechanics and scientists and 200 rifle vehicles with their
// drivers, the two armies facing each other across the middle, their front lines of humans within sight of each
// other. Every
// 200 ticks each unit is sent to attack-move to the hex across the map from where it stands, so the armies close in
// and fight. Reports "ticks_per_s" and "ms_per_tick" (the time column is one tick as well), what the battle did
// ("lives_lost", the units "killed", "shots" fired, the most objects with a target at one tick and the first tick one
// had a target) and, as its label, the game-state hash after the run; a run in which no life is lost is no battle and
// fails. One game-state hash of the same world is timed apart, out of the tick loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/random_streams.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "simulation/firing_positions.h"
#include "simulation/simulation_cells.h"
#include "simulation/target_choice.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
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
constexpr int32_t Vehicles = 200, Humans = 1600;
// Each front line stands this many columns from the middle: the two lie within a human's sight of each other.
constexpr int32_t Front = 3;
// The attributes of our data's soldiers, the bases of their defence and pace.
constexpr int32_t StaminaOfOurs = 10, AgilityOfOurs = 11;

struct Battle {
    std::vector<int32_t> units;
    int32_t objects = 0;

    Battle() {
        InitWorldState(1);
        sim::ResetSimulationState();
        fixtures::LoadTinyRules();
        core::SeedRandomStreams(2026);
        fixtures::MakeBareMapOf(Columns, Rows);
        // Each side fills its own third of the map column by column from the middle outwards, every other hex of
        // every other row: the humans in front, then the vehicles.
        for (int32_t side = 1; side <= 2; ++side) {
            int32_t column = 0, row = 4;
            auto next = [&] {
                for (;;) {
                    row += 3;
                    if (row >= Rows - 4) {
                        row = 4 + column % 3;
                        column += 2;
                    }
                    const int32_t offset = side == 1 ? Columns / 2 - Front - column : Columns / 2 + Front + column;
                    const int32_t x = MapGrid->rowFirstColumn[static_cast<size_t>(row)] + offset;
                    if (IsHexOnMap(x, row) && IsHexFree(x, row) && IsHexFree(x + 1, row) && IsHexFree(x, row + 1))
                        return HexPos{x, row};
                }
            };
            // A refused place (a body that meets another) is passed over for the next one.
            auto place = [&](auto make) {
                for (;;) {
                    try {
                        units.push_back(make(next()));
                        return;
                    } catch (const fixtures::FixtureError&) {
                    }
                }
            };
            const int32_t dir = side == 1 ? 1 : 4;
            for (int32_t i = 0; i < Humans / 2; ++i) {
                const int32_t cls = i % 5 < 3 ? tiny::Soldier : 2 + i % 3;
                place([&](HexPos h) {
                    return fixtures::MakeHuman({side, side, h.x, h.y, dir}, cls, {StaminaOfOurs, AgilityOfOurs}).id;
                });
            }
            for (int32_t i = 0; i < Vehicles / 2; ++i) {
                place([&](HexPos h) {
                    return fixtures::MakeVehicle({side, 1, h.x, h.y, dir}, tiny::SmallChassis, tiny::Combustion,
                                                 tiny::Manual, tiny::Rifle)
                        .id;
                });
            }
        }
        objects = ObjectCount();
        GameRunning = true;
        wiring::InstallGame(wiring::Mode::Headless);
    }

    // What the battle did, counted after each tick from the units' own values: the lives they lost (all of them for
    // one that is gone), the shots (a trigger pull restarts the reload or takes one from the burst) and the units with
    // a target.
    struct Tally {
        int64_t livesLost = 0;
        int64_t shots = 0;
        int32_t killed = 0;
        int32_t mostWithTarget = 0;
        int32_t firstTargetTick = 0;
    };
    struct Seen {
        int32_t lives = 0;
        uint8_t reload = 0;
        uint8_t burst = 0;
    };
    std::vector<Seen> seen;
    Tally tally;

    void Look() {
        const bool first = seen.empty();
        if (first) seen.resize(units.size());
        int32_t withTarget = 0;
        for (size_t i = 0; i < units.size(); ++i) {
            const tmapobject* o = ObjectAt(units[i]);
            const int32_t lives = o != nullptr && o->placed ? o->lives : 0;
            Seen& s = seen[i];
            if (!first) {
                if (lives < s.lives) tally.livesLost += s.lives - lives;
                if (lives == 0 && s.lives > 0) ++tally.killed;
                if (o != nullptr && (o->reloadLeft > s.reload || o->burstLeft != s.burst)) ++tally.shots;
            }
            s.lives = lives;
            if (o != nullptr) {
                s.reload = o->reloadLeft;
                s.burst = o->burstLeft;
                if (o->fireTarget.get() != nullptr) ++withTarget;
            }
        }
        tally.mostWithTarget = std::max(tally.mostWithTarget, withTarget);
        if (withTarget > 0 && tally.firstTargetTick == 0) tally.firstTargetTick = CurrentTick;
    }

    // An attack-move for every unit to the hex across the map from where it stands.
    void PostAttacks() const {
        for (const int32_t id : units) {
            const tmapobject* o = ObjectAt(id);
            if (o == nullptr || o->lives <= 0) continue;
            const int32_t y = o->y;
            const int32_t x = MapGrid->rowFirstColumn[static_cast<size_t>(y)] + Columns - 1 -
                              (o->x - MapGrid->rowFirstColumn[static_cast<size_t>(y)]);
            char text[64];
            std::snprintf(text, sizeof text, "%06d>a0001:%04d to:%04d,%04d ", CurrentTick % 1000000, id, x, y);
            CurrentWorldHooks().PostCommand(text);
        }
    }
};

Battle& TheBattle() {
    static Battle battle;
    return battle;
}

void BM_BattleGameTick(benchmark::State& state) {
    Battle& battle = TheBattle();
    int64_t ticks = 0;
    double seconds = 0;
    battle.Look();
    sim::ClearTargetScanCounts();
    sim::ClearFiringWalkCounts();
    for (auto _ : state) {
        if (CurrentTick % 200 == 0) battle.PostAttacks();
        const auto start = std::chrono::steady_clock::now();
        flow::GameTick();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++ticks;
        battle.Look();
    }
    const Battle::Tally& tally = battle.tally;
    state.counters["lives_lost"] = static_cast<double>(tally.livesLost);
    state.counters["shots"] = static_cast<double>(tally.shots);
    state.counters["killed"] = tally.killed;
    state.counters["most_with_target"] = tally.mostWithTarget;
    state.counters["first_target_tick"] = tally.firstTargetTick;
    state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["ms_per_tick"] = ticks > 0 ? seconds * 1000.0 / static_cast<double>(ticks) : 0.0;
    state.counters["objects"] = battle.objects;
    // The target scans: how many a tick, and the candidates each read.
    const sim::TargetScanStats& scans = sim::TargetScanCounts();
    state.counters["scans_per_tick"] = ticks > 0 ? static_cast<double>(scans.scans) / static_cast<double>(ticks) : 0.0;
    state.counters["read_per_scan"] =
        scans.scans > 0 ? static_cast<double>(scans.examined) / static_cast<double>(scans.scans) : 0.0;
    // The walks of firing positions that the goals of attack paths paint: how many a tick, and the hexes each looked
    // at (a walk served by an earlier one of its tick looks at none).
    const sim::FiringWalkStats& walks = sim::FiringWalkCounts();
    state.counters["walks_per_tick"] = ticks > 0 ? static_cast<double>(walks.walks) / static_cast<double>(ticks) : 0.0;
    state.counters["hexes_per_walk"] =
        walks.walks > 0 ? static_cast<double>(walks.hexes) / static_cast<double>(walks.walks) : 0.0;
    // The share of them that an earlier walk of the same tick served.
    state.counters["walks_reused"] =
        walks.walks > 0 ? static_cast<double>(walks.reused) / static_cast<double>(walks.walks) : 0.0;
    // The state hash after the run, out of the timed part: a change to the hot paths must leave it as it was.
    char label[32];
    std::snprintf(label, sizeof label, "hash %016llx", static_cast<unsigned long long>(flow::GameStateHash()));
    state.SetLabel(label);
    if (tally.livesLost == 0) state.SkipWithError("no life was lost: the armies never fought");
}
// A fixed run of 600 ticks (three marches), so that every run times the same battle from the same start.
BENCHMARK(BM_BattleGameTick)->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_GameStateHash(benchmark::State& state) {
    TheBattle();
    for (auto _ : state) benchmark::DoNotOptimize(flow::GameStateHash());
}
BENCHMARK(BM_GameStateHash)->Unit(benchmark::kMicrosecond);

}  // namespace

// The automatic target choice on a 160 x 200 bare map (the grid holds no 200 x 200: the width plus half the rows is
// at most 261) holding 2,000 objects: 200 units of side 1 (soldiers,
// engineers, and engineers carrying cans to a depot) among 1,000 enemy soldiers of side 2 that side 1 sees, 150
// building sites and 10 depots of side 1, and 640 crates, all on hexes drawn from a fixed seed; side 1 sees the whole
// map. Each iteration is one unit's search for '~' with limit 500 (a work radius of 20 hexes, an attack radius of
// the range + 22), the units taken in turn. Reports "searches_per_s", "goal_hexes_per_search" (hexes with a goal
// byte after a search, over one search of each unit, outside the timing) and the firing-position walks per search.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/random_streams.h"
#include "simulation/firing_positions.h"
#include "simulation/path_search.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/activity_codes.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/world_reset.h"

namespace {

using namespace world;
namespace tiny = fixtures::tiny;

constexpr int32_t Columns = 160, Rows = 200;
constexpr int32_t Limit = 500;

struct Battlefield {
    std::vector<tmapobject*> units;

    Battlefield() {
        InitWorldState(1);
        sim::ResetSimulationState();
        fixtures::LoadTinyRules();
        core::SeedRandomStreams(4242);
        fixtures::MakeBareMapOf(Columns, Rows);
        std::mt19937 draw(134);
        for (int32_t i = 0; i < 200; ++i) {
            tclovek* u = Put(draw, [&](int32_t x, int32_t y) {
                return &fixtures::MakeHuman({1, tiny::NationA, x, y, 0}, i % 3 == 0 ? tiny::Soldier : tiny::Engineer);
            });
            if (i % 3 == 2) {
                u->cargoMaterial = Material::Cans;
                u->cargoAmount = 10;
            }
            u->state = TrafficState::Moving;
            units.push_back(u);
        }
        for (int32_t i = 0; i < 1000; ++i) {
            tclovek* e = Put(draw, [](int32_t x, int32_t y) {
                return &fixtures::MakeHuman({2, tiny::NationB, x, y, 0}, tiny::Soldier);
            });
            e->seenBy[1] = 1;
        }
        for (int32_t i = 0; i < 160; ++i) {
            tbuilding* b = Put(draw, [](int32_t x, int32_t y) {
                return &fixtures::MakeBuilding({1, tiny::NationA, x, y, 0}, tiny::Depot);
            });
            if (i >= 10) {
                b->activity = actUnderConstruction;
                b->lives = 300;
            }
        }
        for (int32_t i = 0; i < 640; ++i) {
            Put(draw, [&](int32_t x, int32_t y) {
                return &fixtures::MakeCrate({0, 0, x, y, 0}, 1 + i % 3, 1 + i % 5);
            });
        }
        world::ForEachHex(*MapGrid, [](int32_t x, int32_t y) { MapCell(x, y).vision[1] = 1; });
    }

    // Makes an object on a drawn hex, drawing again while the hex is refused.
    template <class Make>
    static auto Put(std::mt19937& draw, Make&& make) -> decltype(make(0, 0)) {
        for (;;) {
            const auto y = static_cast<int32_t>(draw() % (Rows - 4)) + 2;
            const auto x = (y + 1) / 2 + static_cast<int32_t>(draw() % (Columns - 4)) + 2;
            try {
                return make(x, y);
            } catch (const fixtures::FixtureError&) {
            }
        }
    }

    static int32_t Search(tmapobject& unit) {
        OrderNode* order = SetOrder(unit, false);
        order->letter = '~';
        return sim::FindAutoTargetPath(unit, Limit);
    }

    static int64_t GoalHexes() {
        int64_t n = 0;
        world::ForEachHex(*MapGrid, [&n](int32_t x, int32_t y) {
            if (sim::PathSearch().Goal(x, y) != sim::tpathsearch::NoGoal) ++n;
        });
        return n;
    }
};

Battlefield& TheBattlefield() {
    static Battlefield field;
    return field;
}

void BM_AutomaticSearch(benchmark::State& state) {
    Battlefield& field = TheBattlefield();
    size_t next = 0;
    int64_t searches = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Battlefield::Search(*field.units[next]));
        next = (next + 1) % field.units.size();
        ++searches;
    }
    state.counters["searches_per_s"] = benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate);
    int64_t hexes = 0;
    sim::ClearFiringWalkCounts();
    for (tmapobject* unit : field.units) {
        // A search that marked nothing leaves the goal map of the one before it.
        if (Battlefield::Search(*unit) != -1 || sim::PathSearch().goalMarked != 0) hexes += Battlefield::GoalHexes();
    }
    const auto n = static_cast<double>(field.units.size());
    state.counters["goal_hexes_per_search"] = static_cast<double>(hexes) / n;
    state.counters["firing_walks_per_search"] = static_cast<double>(sim::FiringWalkCounts().walks) / n;
}
BENCHMARK(BM_AutomaticSearch)->Unit(benchmark::kMillisecond);

}  // namespace

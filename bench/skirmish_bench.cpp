// One planning run of the skirmish player on the default rules: a base of 20 buildings (the depot, workshops,
// factories and laboratories), 60 members (people, cranes and cargo vehicles), 10 defined vehicle groups of four
// parts of each kind and 30 strategy items of every type. The time column is one run, in microseconds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ai/ai_cells.h"
#include "ai/skirmish_planning.h"
#include "ai/skirmish_player.h"
#include "ai/task_table.h"
#include "core/state_table.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/world_state.h"
#include "world/bases.h"
#include "world/game_state.h"

namespace {

// American types of the default rules.
constexpr int32_t DepotType = 1, WorkshopType = 3, FactoryType = 4, LabType = 7;
constexpr int32_t Soldier = 1, Engineer = 2, CraneWeapon = 13, CargoWeapon = 12, MachineGun = 2;

// The world fixture of the tests, used here for its default rules and flat map.
class SkirmishWorld : public fixtures::WorldTest {
public:
    SkirmishWorld() {
        WorldTest::SetUp();
        core::ResetCells(ai::GroupTaskStateCells());
        ai::ResetMcKindRows();
        LoadDefaultRules();
        MakeFlatMap(80, 50);
        world::CurrentTick = 1000;
        const int32_t handle = ai::McAllocate();
        slot = handle % ai::McHandleStep;
        ai::McTaskSlot& s = ai::McSlotAt(slot);
        s.handle = handle;
        s.kind = ai::McKind::Skirmish;
        ai::McAllocUnitArray(slot);
        ai::McSkirmishCreate(slot);
        ai::McSkirmishState& state = *ai::McSkirmishStateOf(slot);

        world::tbuilding& depot = fixtures::MakeBuilding({.side = 1, .nation = 1, .x = 40, .y = 25}, DepotType);
        if (depot.baseNumber == 0) world::RegisterBase(depot);
        world::ResourcePool& pool = *world::PoolOfBase(depot.baseNumber);
        pool.cans = 300;
        pool.oil = 100;
        pool.powerLevel = 80;
        state.baseDepot = depot.id;
        state.positions[0][0] = {40, 25, 0};
        // 19 more buildings of the base on a grid of sites 6 hexes apart, each also a position of its list.
        const int32_t types[] = {WorkshopType, FactoryType, LabType};
        for (int32_t k = 0; k < 19; ++k) {
            const int32_t x = 30 + 6 * (k % 5), y = 5 + 5 * (k / 5);
            const int32_t type = types[k % 3];
            world::tbuilding& b = fixtures::MakeBuilding({.side = 1, .nation = 1, .x = x, .y = y}, type);
            b.baseNumber = depot.baseNumber;
            const size_t list = type == LabType ? 3 : 2;
            state.positions[list][static_cast<size_t>(k / 3)] = {static_cast<int16_t>(x), static_cast<int16_t>(y), 0};
        }
        // 60 members: 40 people, 10 cranes and 10 cargo vehicles, in rows south of the base (the vehicles' bodies
        // of seven hexes 4 apart).
        for (int32_t k = 0; k < 60; ++k) {
            const world::tmapobject* unit = nullptr;
            if (k < 40) {
                const int32_t x = 30 + 2 * (k % 20), y = 32 + 2 * (k / 20);
                unit = &fixtures::MakeHuman({.side = 1, .nation = 1, .x = x, .y = y}, k % 2 == 0 ? Soldier : Engineer);
            } else {
                const int32_t x = 30 + 4 * ((k - 40) % 10), y = 40 + 4 * ((k - 40) / 10);
                unit = &fixtures::MakeVehicle({.side = 1, .nation = 1, .x = x, .y = y}, 2, 1, 1,
                                              k < 50 ? CraneWeapon : CargoWeapon);
            }
            (*s.members)[static_cast<size_t>(s.memberCount++)] = unit->id;
        }
        for (size_t g = 0; g < 10; ++g) {
            ai::McSVehicleGroup& group = state.groups[g];
            group.defined = true;
            group.weapons = {9, 3, 4, MachineGun};
            group.chassis = {4, 3, 2, 1};
            group.engines = {3, 2, 1, 2};
            group.controls = {3, 2, 5, 1};
        }
        // 30 items: buildings at the standing sites and empty ones, vehicles for every group, researches, materials.
        for (int32_t k = 0; k < 30; ++k) {
            ai::McSStrategyItem item;
            switch (k % 5) {
                case 0: item = {.type = ai::McSBuild, .kind = 3, .position = static_cast<int16_t>(1 + k / 5)}; break;
                case 1: item = {.type = ai::McSVehicles, .value = static_cast<int16_t>(1 + k % 10), .count = 4}; break;
                case 2: item = {.type = ai::McSResearch, .value = static_cast<int16_t>(9 + k)}; break;
                case 3: item = {.type = ai::McSBuild, .kind = 8, .position = static_cast<int16_t>(1 + k / 5)}; break;
                default: item = {.type = ai::McSMaterials, .count = 200}; break;
            }
            state.strategy.push_back(item);
        }
    }
    ~SkirmishWorld() override {
        core::ResetCells(ai::GroupTaskStateCells());
        ai::ResetMcKindRows();
        WorldTest::TearDown();
    }
    void TestBody() override {}

    int32_t slot = 0;
};

void BM_SkirmishPlanningRun(benchmark::State& bench) {
    SkirmishWorld world;
    int32_t places = 0;
    for (auto _ : bench) {
        ai::McSkirmishRun run;
        benchmark::DoNotOptimize(ai::McSkirmishPlan(world.slot, run));
        places = static_cast<int32_t>(run.workPlaces.size());
    }
    bench.counters["work_places"] = places;
}
BENCHMARK(BM_SkirmishPlanningRun)->Unit(benchmark::kMicrosecond);

}  // namespace

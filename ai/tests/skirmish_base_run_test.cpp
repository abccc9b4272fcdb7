// A computer side builds its base on its own, through the world's tick with the scripts and the group tasks: one
// skirmish player made by a mission script, on a flat map of the default rules, with crates of cans near the depot's
// site. The side's milestones and the script's events, with the tasks' section saved and read back on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ai/skirmish_player.h"
#include "ai/task_persistence.h"
#include "ai/tests/care_task_fixture.h"
#include "core/random_streams.h"
#include "core/state_table.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/file_io.h"
#include "script/script_cells.h"
#include "simulation/sim_hooks.h"
#include "simulation/simulation_cells.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/state_cells.h"
#include "world/world_reset.h"

namespace ai {
namespace {

constexpr int32_t BaseRunTech = 1;  // the basic laboratory's first technology, without prerequisites

// The group tasks' hooks of the unit simulation, as the game installs them.
class TaskSimHooks : public sim::SimHooks {
public:
    uint8_t McTaskKind(int32_t handle) override { return static_cast<uint8_t>(ai::McTaskKind(handle)); }
    void McOnOrderDropped(world::tmapobject& unit) override { ai::McOnOrderDropped(unit); }
    void McOnVehicleConstructed(world::tvehicle& vehicle) override { ai::McOnVehicleConstructed(vehicle); }
};

class SkirmishBaseRunTest : public CareTaskTest {
protected:
    void SetUp() override {
        CareTaskTest::SetUp();
        sim::SetSimHooks(&hooks_);
    }
    void TearDown() override {
        sim::SetSimHooks(nullptr);
        CareTaskTest::TearDown();
    }
    TaskSimHooks hooks_;

    struct SideRun {
        std::map<std::string, int32_t> reached;  // the tick of each milestone
        std::vector<std::string> events;         // "tick: event"
        int32_t cans = 0;                        // in the pool at the end
        int32_t cratesAtEvent = -1;              // crates left in the world at the last event
        std::vector<uint64_t> hashes;            // the game's state after each tick
    };

    // The state of every table the run reaches: the world, the random streams, the simulation, the scripts and the
    // group tasks.
    static uint64_t RunHash() {
        core::StateHasher hasher;
        world::HashWorldState(hasher);
        core::HashCells(hasher, core::RandomStreamCells());
        core::HashCells(hasher, sim::SimulationStateCells());
        core::HashCells(hasher, zorl::ScriptStateCells());
        core::HashCells(hasher, GroupTaskStateCells());
        return hasher.Value();
    }

    static int32_t PlacedCrates() {
        int32_t n = 0;
        for (world::tmapobject& o : world::TableObjects()) {
            if (world::As<world::tcrate>(&o) != nullptr && o.placed) ++n;
        }
        return n;
    }

    SideRun RunSide(int32_t ticks, int32_t loadAt) {
        // The world made afresh for the run.
        TearDown();
        SetUp();
        world::CurrentTick = 0;
        MakeFlatMap(40, 30);
        core::SeedRandomStreams(1);
        const fixtures::HumanAttributes fit{.stamina = 10, .agility = 11};
        std::string list;
        int32_t x = 6;
        for (const int32_t humanClass : {2, 2, 3, 3, 4, 4, 1}) {
            const world::tclovek& unit =
                fixtures::MakeHuman({.side = 1, .nation = 1, .x = x++, .y = 6}, humanClass, fit);
            list += (list.empty() ? "" : ", ") + U(unit);
        }
        world::tbuilding& depot = fixtures::MakeBuilding({.side = 1, .nation = 1, .x = 18, .y = 15}, 1);
        if (depot.baseNumber == 0) world::RegisterBase(depot);
        world::PoolOfBase(depot.baseNumber)->oil = 100;
        for (const auto& [cx, cy] :
             {std::pair{16, 19}, {22, 18}, {14, 14}, {22, 12}, {18, 20}, {12, 17}, {24, 15}, {17, 11}})
            fixtures::MakeCrate({.side = 0, .nation = 0, .x = cx, .y = cy}, world::Material::Cans, 3);
        world::SideTechState[BaseRunTech][1].enabled = 1;
        Run("on McSVehicleAdded(v, task, n, g) do DebugLog([1, n, g]);\n"
            "on McSNeedCrates(task, u) do DebugLog([2, u]);\n"
            "starting begin McSkirmish(1, [" +
            list +
            "], [[mcs_PosList, [[mcs_depot_pos, [18, 15, 0]], [mcs_lab_pos, [26, 10, 0]], "
            "[mcs_fact_pos, [26, 20, 0]]]], [mcs_Strategy, [[mcs_Build, b_depot, 1], [mcs_Build, b_lab, 1], "
            "[mcs_Build, b_workshop, 1], [mcs_Build, b_factory, 1], [mcs_Tech, " +
            std::to_string(BaseRunTech) +
            "], [mcs_Veh, 1, 2], [mcs_Mat, 50]]]]); "
            "McSAddVehicles(256, [2], [1], [1], [1], -1); end;");
        SideRun run;
        for (const std::string& line : TakeLog()) run.events.push_back("0: " + line);
        const auto kindAt = [](int32_t bx, int32_t by) {
            const world::tbuilding* b = world::As<world::tbuilding>(world::OccupantAt(bx, by));
            return b != nullptr && !world::IsUnderConstruction(b) ? world::ObjectBuildingKind(b) : -1;
        };
        for (int32_t t = 1; t <= ticks; ++t) {
            fixtures::HeadlessTick();
            McTick();
            const size_t eventsBefore = run.events.size();
            for (const std::string& line : TakeLog()) run.events.push_back(std::to_string(t) + ": " + line);
            if (run.events.size() > eventsBefore) run.cratesAtEvent = PlacedCrates();
            if (t == loadAt) {
                const std::string saved = Saved();
                EXPECT_EQ(Load(saved), "");
            }
            run.hashes.push_back(RunHash());
            const std::pair<const char*, bool> now[] = {
                {"depot", kindAt(18, 15) == 0},
                {"lab", kindAt(26, 10) >= 6},
                {"workshop", kindAt(26, 20) == 2},
                {"factory", kindAt(26, 20) == 3},
                {"research", world::SideTechState[BaseRunTech][1].researched != 0}};
            for (const auto& [name, done] : now) {
                if (done) run.reached.emplace(name, t);
            }
        }
        if (const world::tbuilding* d = world::As<world::tbuilding>(world::OccupantAt(18, 15)))
            if (const world::ResourcePool* pool = world::PoolOfBase(d->baseNumber)) run.cans = pool->cans;
        return run;
    }
};

// The depot stands from the start; the crates' 240 cans pay for the laboratory, the workshop and its upgrade to a
// factory (the pool's oil for the upgrade). Without an oil mine no vehicle that burns oil is ordered. The tasks'
// section is saved and read back after tick 10,000.
TEST_F(SkirmishBaseRunTest, TheSideBuildsItsBaseFromTheCratesAndResearches) {
    const SideRun plain = RunSide(30000, 10000);
    // A second run in the same process, and one without the save, go through the same states: nothing of the first
    // run outlives the reset between them.
    for (const int32_t loadAt : {10000, 0}) {
        const SideRun again = RunSide(30000, loadAt);
        ASSERT_EQ(again.hashes.size(), plain.hashes.size());
        const auto parted = std::mismatch(plain.hashes.begin(), plain.hashes.end(), again.hashes.begin()).first;
        const auto ticksAlike = static_cast<size_t>(parted - plain.hashes.begin());
        EXPECT_EQ(ticksAlike, plain.hashes.size()) << "load at " << loadAt;
    }
    for (const char* name : {"depot", "lab", "workshop", "factory", "research"})
        EXPECT_EQ(plain.reached.count(name), 1U) << name;
    if (plain.reached.size() == 5) {
        EXPECT_LT(plain.reached.at("lab"), plain.reached.at("research"));
        EXPECT_LT(plain.reached.at("workshop"), plain.reached.at("factory"));
    }
    const int32_t spent =
        world::BuildingTypeCost(7).cans + world::BuildingTypeCost(3).cans + world::BuildingTypeCost(4).cans;
    EXPECT_EQ(plain.cans, 240 - spent);
    // McSNeedCrates once, with a crate worker, when no crate was left.
    ASSERT_EQ(plain.events.size(), 1U);
    EXPECT_NE(plain.events[0].find(": [2,"), std::string::npos) << plain.events[0];
    EXPECT_EQ(plain.events[0].find(",0]"), std::string::npos) << plain.events[0];
    EXPECT_EQ(plain.cratesAtEvent, 0);
}

}  // namespace
}  // namespace ai

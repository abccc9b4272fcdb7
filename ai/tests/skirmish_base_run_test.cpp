// A computer side builds its base on its own, through the world's tick with the scripts and the group tasks: one
// skirmish player made by a mission script, on a flat map of the default rules, with people and no building, crates
// of cans and oil near the depot's site and a known oil source. The side's milestones and the script's events, and
// the states of the run against a second run and against one whose tasks' section is saved and read back.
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
#include "world/skills.h"
#include "world/state_cells.h"
#include "world/unit_stats.h"
#include "world/world_reset.h"

namespace ai {
namespace {

// American building types of the default rules.
constexpr int32_t BaseLabType = 7, BaseWorkshopType = 3, BaseFactoryType = 4, BaseSolarPlantType = 28,
                  BaseOilMineType = 30;
// Technologies of the basic laboratory without prerequisites: the solar plant's and the combustion engine's.
constexpr int32_t BaseTechSolar = 35, BaseTechCombustion = 47;
// The group's vehicle: light wheeled chassis, combustion engine, manual control, machine gun.
constexpr int32_t BaseChassis = 1, BaseEngine = 1, BaseControl = 1, BaseWeapon = 2;
// The positions of the strategy, and the oil source that the side knows from the start.
constexpr std::pair<int32_t, int32_t> BaseDepotAt{18, 15}, BaseLabAt{26, 10}, BaseFactoryAt{26, 20}, BasePlantAt{11, 9},
    BaseOilAt{12, 21};
// Eight crates of 3 loads of cans (240 cans) and two of oil (60 oil), all within 12 hexes of the depot's site.
constexpr std::pair<int32_t, int32_t> BaseCansCrates[] = {{16, 19}, {22, 18}, {14, 14}, {22, 12},
                                                          {18, 20}, {12, 17}, {24, 15}, {17, 11}};
constexpr std::pair<int32_t, int32_t> BaseOilCrates[] = {{21, 14}, {15, 16}};
constexpr int32_t BaseCrateLoads = 3;
// The people's level in every skill: trained, so that the whole base stands within the run.
constexpr uint8_t BaseSkillLevel = 8;
constexpr int32_t BaseRunTicks = 30000, BaseSaveTick = 10000;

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
        world::MaterialAmounts pool;             // the base's pool at the end
        int32_t cratesAtNeed = -1;               // crates left in the world when McSNeedCrates came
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
    // The type of the finished building at the hex; 0 for none.
    static int32_t FinishedAt(std::pair<int32_t, int32_t> at) {
        const world::tbuilding* b = world::As<world::tbuilding>(world::OccupantAt(at.first, at.second));
        return b != nullptr && !world::IsUnderConstruction(b) ? b->buildingType : 0;
    }
    static std::string Hex(std::pair<int32_t, int32_t> at) {
        return "[" + std::to_string(at.first) + ", " + std::to_string(at.second) + ", 0]";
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
            world::tclovek& unit = fixtures::MakeHuman({.side = 1, .nation = 1, .x = x++, .y = 6}, humanClass, fit);
            // Made as a map makes trained people: the levels, the experience they stand for, and the stats.
            for (int32_t skill = 1; skill <= 4; ++skill) unit.skillLevel[skill] = BaseSkillLevel;
            world::SetAllSkillLevels(unit);
            world::RecomputeObjectStats(unit);
            list += (list.empty() ? "" : ", ") + U(unit);
        }
        for (const auto& [cx, cy] : BaseCansCrates)
            fixtures::MakeCrate({.side = 0, .nation = 0, .x = cx, .y = cy}, world::Material::Cans, BaseCrateLoads);
        for (const auto& [cx, cy] : BaseOilCrates)
            fixtures::MakeCrate({.side = 0, .nation = 0, .x = cx, .y = cy}, world::Material::Oil, BaseCrateLoads);
        world::AddMapMarker(BaseOilAt.first, BaseOilAt.second, world::MarkerKind::OilSource, 1);
        for (const int32_t t : {BaseTechSolar, BaseTechCombustion}) world::SideTechState[t][1].enabled = 1;
        const int32_t parking = Area(30, 3, 6, 5);
        Run("on McSVehicleAdded(v, task, n, g) do DebugLog([1, n, g]);\n"
            "on McSNeedCrates(task, u) do DebugLog([2, u]);\n"
            "starting begin McSkirmish(1, [" +
            list + "], [[mcs_PosList, [[mcs_depot_pos, " + Hex(BaseDepotAt) + "], [mcs_lab_pos, " + Hex(BaseLabAt) +
            "], [mcs_fact_pos, " + Hex(BaseFactoryAt) + "], [mcs_power_pos, " + Hex(BasePlantAt) +
            "], [mcs_oilmine_pos, " + Hex(BaseOilAt) +
            "]]], [mcs_Strategy, [[mcs_Build, b_depot, 1], [mcs_Build, b_lab, 1], [mcs_Build, b_oil_mine, 1], "
            "[mcs_Tech, " +
            std::to_string(BaseTechSolar) +
            "], [mcs_Build, b_solar_power, 1], [mcs_Build, b_workshop, 1], [mcs_Build, b_factory, 1], [mcs_Tech, " +
            std::to_string(BaseTechCombustion) + "], [mcs_Veh, 1, 2], [mcs_Mat, 50]]]]); McSAddVehicles(256, [" +
            std::to_string(BaseWeapon) + "], [" + std::to_string(BaseChassis) + "], [" + std::to_string(BaseEngine) +
            "], [" + std::to_string(BaseControl) + "], " + std::to_string(parking) + "); end;");
        SideRun run;
        for (const std::string& line : TakeLog()) run.events.push_back("0: " + line);
        for (int32_t t = 1; t <= ticks; ++t) {
            fixtures::HeadlessTick();
            McTick();
            for (const std::string& line : TakeLog()) {
                run.events.push_back(std::to_string(t) + ": " + line);
                if (line.starts_with("[2,")) run.cratesAtNeed = PlacedCrates();
                if (line.starts_with("[1,")) run.reached.emplace("vehicle " + line.substr(3, 1), t);
            }
            if (t == loadAt) {
                const std::string saved = Saved();
                EXPECT_EQ(Load(saved), "");
            }
            run.hashes.push_back(RunHash());
            const std::pair<const char*, bool> now[] = {
                {"depot", FinishedAt(BaseDepotAt) == 1},
                {"lab", FinishedAt(BaseLabAt) == BaseLabType},
                {"oil mine", FinishedAt(BaseOilAt) == BaseOilMineType},
                {"solar power", world::SideTechState[BaseTechSolar][1].researched != 0},
                {"plant", FinishedAt(BasePlantAt) == BaseSolarPlantType},
                {"workshop", FinishedAt(BaseFactoryAt) == BaseWorkshopType},
                {"factory", FinishedAt(BaseFactoryAt) == BaseFactoryType},
                {"combustion", world::SideTechState[BaseTechCombustion][1].researched != 0}};
            for (const auto& [name, done] : now) {
                if (done) run.reached.emplace(name, t);
            }
        }
        if (const world::tbuilding* d =
                world::As<world::tbuilding>(world::OccupantAt(BaseDepotAt.first, BaseDepotAt.second)))
            if (const world::ResourcePool* pool = world::PoolOfBase(d->baseNumber))
                run.pool = {pool->cans, pool->oil, pool->aldurite};
        return run;
    }
};

// The side starts with people only and founds its base with a depot; the crates pay for the rest, the known oil
// source gives the mine that lets the player plan vehicles that burn oil, and the solar plant powers the factory.
TEST_F(SkirmishBaseRunTest, ASideOfPeopleBuildsItsBaseAndItsVehiclesFromTheCrates) {
    const SideRun plain = RunSide(BaseRunTicks, 0);
    const char* const order[] = {"depot",    "lab",     "oil mine",   "solar power", "plant",
                                 "workshop", "factory", "combustion", "vehicle 1",   "vehicle 2"};
    for (const char* name : order) EXPECT_EQ(plain.reached.count(name), 1U) << name;
    if (plain.reached.size() == std::size(order)) {
        for (const auto& [before, after] : {std::pair{"depot", "lab"},
                                            {"lab", "solar power"},
                                            {"solar power", "plant"},
                                            {"workshop", "factory"},
                                            {"lab", "combustion"},
                                            {"plant", "vehicle 1"},
                                            {"factory", "vehicle 1"},
                                            {"vehicle 1", "vehicle 2"}})
            EXPECT_LT(plain.reached.at(before), plain.reached.at(after)) << before << " before " << after;
    }
    // Every can in the pool came from the crates: what they held less what the buildings and vehicles cost.
    const auto cans = [](int32_t type) { return world::BuildingTypeCost(type).cans; };
    const int32_t spent = cans(BaseLabType) + cans(BaseOilMineType) + cans(BaseSolarPlantType) +
                          cans(BaseWorkshopType) + cans(BaseFactoryType) +
                          2 * world::VehicleCost(BaseChassis, BaseEngine, BaseControl, BaseWeapon).cans;
    EXPECT_EQ(plain.pool.cans, static_cast<int32_t>(std::size(BaseCansCrates)) * BaseCrateLoads * 10 - spent);
    // The group took both vehicles, and McSNeedCrates came once, with a crate worker, when no crate was left.
    std::vector<std::string> events;
    for (const std::string& e : plain.events) events.push_back(e.substr(e.find(": ") + 2));
    std::sort(events.begin(), events.end());
    ASSERT_EQ(events.size(), 3U) << ::testing::PrintToString(plain.events);
    EXPECT_EQ(events[0], "[1,1,1]");
    EXPECT_EQ(events[1], "[1,2,1]");
    EXPECT_TRUE(events[2].starts_with("[2,") && events[2] != "[2,0]") << events[2];
    EXPECT_EQ(plain.cratesAtNeed, 0);
    // A second run in the same process, whose tasks' section is saved and read back after tick 10,000, goes through
    // the same states: nothing of the first run outlives the reset between them (up to the save) and nothing of the
    // tasks is lost on the way through the section (after it).
    const SideRun loaded = RunSide(BaseRunTicks, BaseSaveTick);
    ASSERT_EQ(loaded.hashes.size(), plain.hashes.size());
    const auto parted = std::mismatch(plain.hashes.begin(), plain.hashes.end(), loaded.hashes.begin()).first;
    EXPECT_EQ(static_cast<size_t>(parted - plain.hashes.begin()), plain.hashes.size());
}

}  // namespace
}  // namespace ai

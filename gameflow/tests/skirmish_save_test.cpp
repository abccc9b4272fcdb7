// A computer side's base run through the game tick and a saved game: a mission of a pack of the test's own on the
// default rules, a side of seven people with crates of cans and oil and a known oil source, and a mission script that
// makes one skirmish player. The run saved after tick 10,000 and loaded goes on through the states of the run that
// never saved, and the script's events after the load are those of that run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_cells.h"
#include "ai/script_task_calls.h"
#include "ai/skirmish_player.h"
#include "ai/task_table.h"
#include "core/random_streams.h"
#include "core/state_table.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/mission_start.h"
#include "gameflow/saved_games.h"
#include "platform/scoped_hook.h"
#include "script/group_task_calls.h"
#include "script/runtime_error.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "simulation/sim_hooks.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/campaign_files.h"
#include "tests/fixtures/game_state_builder.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_markers.h"
#include "world/rules_loader.h"
#include "world/skills.h"
#include "world/unit_stats.h"
#include "world/world_reset.h"

namespace flow {
namespace {

// The skirmish mission: positions, crates and the oil source, as in the group tasks' own base run.
constexpr std::pair<int32_t, int32_t> SkirmishCansCrates[] = {{16, 19}, {22, 18}, {14, 14}, {22, 12},
                                                              {18, 20}, {12, 17}, {24, 15}, {17, 11}};
constexpr std::pair<int32_t, int32_t> SkirmishOilCrates[] = {{21, 14}, {15, 16}};
constexpr std::pair<int32_t, int32_t> SkirmishOilAt{12, 21};
constexpr int32_t SkirmishRunTicks = 30000, SkirmishSaveTick = 10000;

// The script: the player made of the seven people (objects 1 to 7) at its first tick, its events logged.
constexpr const char* SkirmishScript =
    "on McSVehicleAdded(v, task, n, g) do DebugLog([1, n, g]);\r\n"
    "on McSNeedCrates(task, u) do DebugLog([2, u]);\r\n"
    "starting begin McSkirmish(1, [1, 2, 3, 4, 5, 6, 7], [[mcs_PosList, [[mcs_depot_pos, [18, 15, 0]], "
    "[mcs_lab_pos, [26, 10, 0]], [mcs_fact_pos, [26, 20, 0]], [mcs_power_pos, [11, 9, 0]], "
    "[mcs_oilmine_pos, [12, 21, 0]]]], [mcs_Strategy, [[mcs_Build, b_depot, 1], [mcs_Build, b_lab, 1], "
    "[mcs_Build, b_oil_mine, 1], [mcs_Tech, 35], [mcs_Build, b_solar_power, 1], [mcs_Build, b_workshop, 1], "
    "[mcs_Build, b_factory, 1], [mcs_Tech, 47], [mcs_Veh, 1, 2], [mcs_Mat, 50]]]]); "
    "McSAddVehicles(256, [2], [1], [1], [1], 1); end;\r\n";

// The group tasks' hooks of the unit simulation, as the game installs them.
class SkirmishSimHooks : public sim::SimHooks {
public:
    uint8_t McTaskKind(int32_t handle) override { return static_cast<uint8_t>(ai::McTaskKind(handle)); }
    void McOnOrderDropped(world::tmapobject& unit) override { ai::McOnOrderDropped(unit); }
    void McOnVehicleConstructed(world::tvehicle& vehicle) override { ai::McOnVehicleConstructed(vehicle); }
};

class SkirmishSaveTest : public fixtures::CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        ResetAll();
        zorl::InstallScriptTables();
        zorl::SetRuntimeErrorSink([this](const std::string& line) { log_.push_back(line); });
        std::map<std::string, std::vector<uint8_t>> entries = fixtures::DefaultRulesEntries();
        fixtures::GameStateBuilder map;
        map.Key(kw::MAIN_DEFINITIONS).Line().Key(kw::SIZE).Ints({40, 30}).Line().Key(kw::TICK).Int(0).Line();
        map.Key(kw::END_OF_MAIN_DEFINITIONS).Line();
        entries["Missions\\skirmish\\description.txt"] =
            Text("MISSION\r\nMAP map.txt\r\nSOURCE_CODES ENABLED main END_OF_SOURCE_CODES\r\nEND_OF_MISSION\r\n");
        entries["Missions\\skirmish\\map.txt"] = map.Bytes(GsMode::Text);
        entries["Missions\\skirmish\\main.src"] = Text(SkirmishScript);
        entries["Campaigns\\hints.wri"] = fixtures::WideFileBytes(u"Restart\r\nTry again.\r\n");
        OpenData(entries);
        SelectProfile();
        world::LoadGameRules();
    }
    void TearDown() override {
        EndGameCleanup();
        ResetAll();
        zorl::SetRuntimeErrorSink(nullptr);
        CampaignTest::TearDown();
    }
    static void ResetAll() {
        world::ResetWorldState();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        core::ResetCells(sim::SimulationStateCells());
        core::ResetCells(ai::GroupTaskStateCells());
        ai::ResetMcKindRows();
        core::ResetCells(FlowStateCells());
        core::ResetRandomStreams();
    }
    static std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

    // The mission started with its side, crates, oil source and parking area.
    static void StartSkirmish() {
        core::SeedRandomStreams(1);
        StartMissionGame("skirmish");
        const fixtures::HumanAttributes fit{.stamina = 10, .agility = 11};
        int32_t x = 6;
        for (const int32_t humanClass : {2, 2, 3, 3, 4, 4, 1}) {
            world::tclovek& unit = fixtures::MakeHuman({.side = 1, .nation = 1, .x = x++, .y = 6}, humanClass, fit);
            // Trained people, made as a map makes them: the levels, the experience they stand for, and the stats.
            for (int32_t skill = 1; skill <= 4; ++skill) unit.skillLevel[skill] = 8;
            world::SetAllSkillLevels(unit);
            world::RecomputeObjectStats(unit);
        }
        for (const auto& [cx, cy] : SkirmishCansCrates)
            fixtures::MakeCrate({.side = 0, .nation = 0, .x = cx, .y = cy}, world::Material::Cans, 3);
        for (const auto& [cx, cy] : SkirmishOilCrates)
            fixtures::MakeCrate({.side = 0, .nation = 0, .x = cx, .y = cy}, world::Material::Oil, 3);
        world::AddMapMarker(SkirmishOilAt.first, SkirmishOilAt.second, world::MarkerKind::OilSource, 1);
        for (const int32_t t : {35, 47}) world::SideTechState[t][1].enabled = 1;
        const int32_t area = world::NewArea("parking", 0, false, world::NoAreaShortcut, 30, 3, 6, 5);
        for (int32_t i = 0; i < 6; ++i)
            for (int32_t j = 0; j < 5; ++j) world::AreaAt(area)->hexes.At(i, j) = 1;
        world::ComputeAreaBounds(area);
    }
    // The hashes of the ticks after the one the game stands at up to `last`; the script's lines as "tick: line".
    std::vector<uint64_t> Play(int32_t last, std::vector<std::string>& events) {
        std::vector<uint64_t> hashes;
        for (int32_t tick = world::CurrentTick + 1; tick <= last; ++tick) {
            GameTick();
            for (const std::string& line : log_) events.push_back(std::to_string(tick) + ": " + line);
            log_.clear();
            hashes.push_back(GameStateHash());
        }
        return hashes;
    }

    std::vector<std::string> log_;
    ai::ScriptTaskCalls taskCalls_;
    platform::ScopedDevice<zorl::GroupTaskCalls> calls_{zorl::CurrentGroupTaskCalls, zorl::SetGroupTaskCalls,
                                                        &taskCalls_};
    SkirmishSimHooks simHooks_;
    platform::ScopedDevice<sim::SimHooks> simGuard_{sim::CurrentSimHooks, sim::SetSimHooks, &simHooks_};
    platform::ScopedHook<SpeechPackLinkHook> speech_{SetSpeechPackLinkHook, [](const std::string&, bool) {}};
};

TEST_F(SkirmishSaveTest, TheBaseRunSavedAndLoadedGoesOnAsTheRunThatDidNotSave) {
    StartSkirmish();
    std::vector<std::string> plainEvents;
    const std::vector<uint64_t> plain = Play(SkirmishRunTicks, plainEvents);
    // The side built its base: it ran out of crates, and the group took its two vehicles, the last ones after the save.
    ASSERT_EQ(plainEvents.size(), 3U) << ::testing::PrintToString(plainEvents);
    EXPECT_NE(plainEvents[1].find(": [1,1,1]"), std::string::npos) << plainEvents[1];
    EXPECT_NE(plainEvents[2].find(": [1,2,1]"), std::string::npos) << plainEvents[2];
    EXPECT_GT(std::stoi(plainEvents[1]), SkirmishSaveTick);
    EndGameCleanup();

    // The same start again in this process goes through the same states up to the save.
    StartSkirmish();
    std::vector<std::string> events;
    const std::vector<uint64_t> before = Play(SkirmishSaveTick, events);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), plain.begin()));
    ASSERT_TRUE(SaveGame("Skirmish"));
    EndGameCleanup();
    StartSavedGame("Skirmish");
    ASSERT_EQ(world::CurrentTick, SkirmishSaveTick);
    EXPECT_EQ(GameStateHash(), plain[SkirmishSaveTick - 1]);
    const std::vector<uint64_t> loaded = Play(SkirmishRunTicks, events);
    ASSERT_EQ(loaded.size(), plain.size() - SkirmishSaveTick);
    const auto parted = std::mismatch(loaded.begin(), loaded.end(), plain.begin() + SkirmishSaveTick).first;
    EXPECT_EQ(parted - loaded.begin(), loaded.end() - loaded.begin());
    EXPECT_EQ(events, plainEvents);
}

}  // namespace
}  // namespace flow

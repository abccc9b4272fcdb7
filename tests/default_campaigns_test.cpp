// The missions of the default campaigns, started headless from their progress nodes as the campaign screen starts
// them, on the packs of the build: each sets its objectives, shows the mission's clock among the message lines and is
// left as lost through the end-mission event; and the campaign missions' headers and loading pictures in the game pack
// belong to the missions of the campaigns.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "core/random_streams.h"
#include "core/reg_tree.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "core/text_table.h"
#include "core/unicode_string_list.h"
#include "engine/color_profile.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "gameflow/message_lines.h"
#include "gameflow/mission_start.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/screen/game_screen_start.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "script/builtins_results.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/objectives.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/values.h"
#include "tests/fixtures/leaving_query_hooks.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "world/game_state.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_loader.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace {

namespace fs = std::filesystem;

// The event the objectives window's end-mission button raises.
constexpr int32_t EndTheMissionEvent = 21;
constexpr const char* Profile = "Rita";

class DefaultCampaignsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_.CopyPacksFrom(TREV_BIN_DIR);
        platform::SetProgramFolder(game_.Folder());
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        platform::ResetRegistry();
        core::SetUpData({});
        core::LoadTexts();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::InstallScriptTables();
        flow::ResetCampaigns();
        world::SetProfileName(Profile);
    }
    void TearDown() override {
        world::SetWorldHooks(nullptr);
        flow::EndGameCleanup();
        flow::CounterTexts.Clear();
        flow::ResetCampaigns();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::ZORL_forget_sources();
        engine::FreeColorProfiles();
        flow::UnlinkMissionSpeechPack();
        flow::ReleaseGroundPak();
        world::ResetWorldState();
        world::ResetProfileName();
        core::ResetCells(flow::FlowStateCells());
        core::ResetTextTable();
        core::ResetDataSetup();
        core::ResetSettingsTrees();
        platform::ResetRegistry();
        platform::SetProgramFolder("");
    }

    // The won first mission's node in the profile's campaign saves: its store, without characters.
    void WriteFirstMissionSave(const std::string& campaign) {
        const std::string name = campaign + "01-0$A";
        game_.Write("UserProfiles/" + std::string(Profile) + "/CampaignSaves/" + name + ".txt",
                    "VARIABLES 0 CHARACTERS 0 END");
    }

    // The game before a start: fresh state, the rules and text lists of the game pack, the same seeds.
    static void FreshWorld() {
        flow::EndGameCleanup();
        flow::UnlinkMissionSpeechPack();
        flow::ReleaseGroundPak();
        world::ResetWorldState();
        core::ResetCells(flow::FlowStateCells());
        world::LoadGameRules();
        flow::CounterTexts.LoadFromFile(core::LocalizeGamePakName("Texts\\Counters.wri"));
        core::SeedRandomStreams(1);
        // The world's reset forgets the profile, whose campaign saves the progress tree is read from.
        world::SetProfileName(Profile);
    }

    fixtures::TempTree game_;
    fixtures::TempTree config_;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
    fixtures::LeavingQueryHooks query_;
};

// The mission each node and answer of the default campaigns starts: the root leads to the first mission, the first
// to the second, and the American first mission's second answer straight to the third.
struct NodeStart {
    const char* campaign;
    const char* node;  // the save name; the campaign's name for the root
    int32_t answer;
    const char* mission;
};
constexpr NodeStart NodeStarts[] = {
    {"Am", "Am", 1, "__Am\\01"}, {"Am", "Am01-0$A", 1, "__Am\\02"}, {"Am", "Am01-0$A", 2, "__Am\\03"},
    {"Ru", "Ru", 1, "__Ru\\01"}, {"Ru", "Ru01-0$A", 1, "__Ru\\02"},
};

// The clock line the missions show: the counter "clock" of the game time.
std::u16string ClockLine(int32_t ticks) {
    return u"^FFFFFFTime: " + platform::Utf8ToUtf16(flow::TicksToClock(ticks));
}

TEST_F(DefaultCampaignsTest, EachMissionShowsItsObjectivesAndClockAndIsLeftAsLost) {
    WriteFirstMissionSave("Am");
    WriteFirstMissionSave("Ru");
    int32_t endTheMission = 0;
    ASSERT_TRUE(zorl::FindEventName("EndTheMissionRaised", endTheMission));
    ASSERT_EQ(endTheMission, EndTheMissionEvent);
    std::set<std::string> started;
    for (const NodeStart& s : NodeStarts) {
        SCOPED_TRACE(std::string(s.node) + " answer " + std::to_string(s.answer));
        FreshWorld();
        query_ = {};
        flow::LoadCampaignDefinition(s.campaign);
        const std::string node = s.node == std::string(s.campaign) ? s.node : std::string(s.node) + ".txt";
        ASSERT_NO_THROW(flow::StartCampaignMission(node, s.answer));
        ASSERT_TRUE(flow::MissionLoaded);
        EXPECT_EQ(zorl::ScriptMission(), s.mission);
        started.insert(zorl::ScriptMission());
        world::SetWorldHooks(&query_);

        // The battlefield holds people of both sides.
        std::set<int32_t> sides;
        for (int32_t t = 0; t < 100; ++t) flow::GameTick();
        for (int32_t n = 1; n <= world::ObjectCount(); ++n)
            if (const world::tmapobject* o = world::ObjectAt(n)) sides.insert(o->side);
        EXPECT_TRUE(sides.count(1) && sides.count(2));

        ASSERT_EQ(flow::GameResult, 0);
        ASSERT_GE(zorl::ObjectiveList.size(), 1u);
        EXPECT_EQ(zorl::ObjectiveList.front().params.type, zorl::ObjectiveType::Main);
        for (const zorl::ObjectiveLine& line : zorl::ObjectiveList) EXPECT_FALSE(line.text.empty());
        EXPECT_TRUE(zorl::ScriptGameState.endTheMissionAllowed);
        EXPECT_EQ(query_.asked, 0) << "the objectives do not open the window by themselves";
        // The clock, renewed every 35 ticks: the last renewal at tick 70.
        ASSERT_EQ(flow::MessageLines.count, 1);
        EXPECT_EQ(flow::MessageLines.lines[0], ClockLine(70));

        // The end-mission button's event ends the mission as lost one tick later, with the mission's own message.
        zorl::ZORL_raise_event(endTheMission);
        EXPECT_EQ(query_.asked, 0);
        flow::GameTick();
        const zorl::tvar& result = zorl::ScriptGameState.missionResult;
        ASSERT_EQ(result.kind, zorl::VarKind::List);
        EXPECT_EQ(zorl::var_to_int(result.first->value), zorl::MissionResultCode::Defeat);
        const std::string key = zorl::var_to_string(result.first->next->value);
        EXPECT_EQ(query_.asked, 1);
        EXPECT_EQ(query_.shown, flow::DefeatMessage(key));
        // The message is the mission's own line, not its text list's first line.
        const std::u16string fallback = flow::DefeatMessage("no such key");
        EXPECT_NE(query_.shown, fallback);
        EXPECT_EQ(flow::GameResult, -4);
    }
    EXPECT_EQ(started.size(), std::size(NodeStarts));
}

// Every key of the headers names a mission of a default campaign, which has its key there and its loading picture at
// each screen width; the header's name is the campaign's name of the mission.
TEST_F(DefaultCampaignsTest, TheHeadersAndLoadingPicturesBelongToTheCampaignsMissions) {
    core::TUnicodeStringList headers;
    headers.LoadFromFile(core::LocalizeGamePakName(ingame::CampaignHeadersFile));
    std::set<std::string> keys;
    for (int32_t i = 0; i < headers.Count(); ++i) {
        const std::string line = platform::Utf16ToUtf8(headers.Get(i));
        if (line.starts_with("__")) keys.insert(line);
    }
    ASSERT_FALSE(keys.empty());

    std::set<std::string> missions;
    for (const char* campaign : {"Am", "Ru"}) {
        flow::LoadCampaignDefinition(campaign);
        for (int32_t n = 1; n <= flow::MaxCampaignMission; ++n) {
            const flow::CampaignMission& m = flow::LoadedCampaign.missions[static_cast<size_t>(n)];
            if (m.map.empty()) continue;
            const std::string key = "__" + std::string(campaign) + "\\" + m.map;
            SCOPED_TRACE(key);
            missions.insert(key);
            EXPECT_TRUE(core::GamePak().Vfs().FileExists("Missions\\" + key + "\\description.txt"));
            EXPECT_TRUE(keys.count(key));
            const ingame::CampaignHeader header = ingame::ReadCampaignHeader(key);
            EXPECT_EQ(header.missionName, m.name);
            EXPECT_FALSE(header.briefing.empty());
            EXPECT_FALSE(header.coordinate.empty());
            for (int32_t width : {640, 800, 1024}) {
                const std::string picture =
                    "interface\\" + ingame::MissionLoadingPicture(width, std::string(campaign) + m.map);
                EXPECT_TRUE(core::GamePak().Vfs().FileExists(picture)) << picture;
            }
        }
    }
    for (const std::string& key : keys) EXPECT_TRUE(missions.count(key)) << key << " is no campaign mission";
}

}  // namespace

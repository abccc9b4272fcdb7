// The campaigns of the default data (American and Russian), read from the packs of the build as the game reads them:
// each definition and start store in the game pack, the start leading to the first mission, and every mission it
// leads to in the campaign's folder of missions, with its binary map and its speech pack on the second disc, started
// as a campaign mission is.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "core/random_streams.h"
#include "core/reg_tree.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "engine/color_profile.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_cells.h"
#include "gameflow/main_definitions.h"
#include "gameflow/mission_start.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "script/lexer.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "world/rules_loader.h"
#include "world/world_reset.h"

namespace flow {
namespace {

namespace fs = std::filesystem;

class DefaultCampaignTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* pack : {"Data1.TVP", "Data3.TVP"}) {
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, programFolder_.Root() / pack);
        }
        // The terrain packs the maps link ("name_data.TVP" for "MAP_GBI name.gbi").
        for (const fs::directory_entry& e : fs::directory_iterator(TREV_BIN_DIR))
            if (e.path().filename().string().ends_with("_data.TVP"))
                fs::copy_file(e.path(), programFolder_.Root() / e.path().filename());
        platform::SetProgramFolder(programFolder_.Folder());
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        platform::ResetRegistry();
        core::SetUpData({});
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::InstallScriptTables();
        ResetCampaigns();
    }
    void TearDown() override {
        ResetCampaigns();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::ZORL_forget_sources();
        engine::FreeColorProfiles();
        UnlinkMissionSpeechPack();
        ReleaseGroundPak();
        world::ResetWorldState();
        core::ResetCells(FlowStateCells());
        core::ResetDataSetup();
        core::ResetSettingsTrees();
        platform::ResetRegistry();
        platform::SetProgramFolder("");
    }

    static bool InGamePack(const std::string& name) { return core::GamePak().Vfs().FileExists(name); }

    fixtures::TempTree programFolder_;
    fixtures::TempTree config_;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
};

TEST_F(DefaultCampaignTest, EachCampaignHoldsEveryMissionItLeadsTo) {
    for (const std::string campaign : {"Am", "Ru"}) {
        SCOPED_TRACE(campaign);
        EXPECT_TRUE(InGamePack("Campaigns\\" + campaign + "\\missions.dat"));
        EXPECT_TRUE(InGamePack("Campaigns\\" + campaign + "\\Start.txt"));
        LoadCampaignDefinition(campaign);
        EXPECT_EQ(CampaignName, campaign);
        EXPECT_FALSE(LoadedCampaign.title.empty());
        // The start of the campaign (the progress tree's root) leads to the first mission.
        EXPECT_EQ(LoadedCampaign.missions[0].successorCount, 1);
        EXPECT_EQ(LoadedCampaign.missions[0].successors[0], 1);

        // The missions reached from the first by their successors: each is one the file defines (it names its map), and
        // the campaign comes to an end.
        std::set<int32_t> reached;
        std::deque<int32_t> queue{1};
        bool ends = false;
        while (!queue.empty()) {
            const int32_t n = queue.front();
            queue.pop_front();
            if (!reached.insert(n).second) continue;
            const CampaignMission& mission = LoadedCampaign.missions[static_cast<size_t>(n)];
            SCOPED_TRACE("mission " + std::to_string(n));
            ASSERT_FALSE(mission.map.empty());
            ends = ends || mission.successorCount == 0;
            for (int32_t i = 0; i < mission.successorCount; ++i)
                queue.push_back(mission.successors[static_cast<size_t>(i)]);
        }
        EXPECT_TRUE(ends);

        for (int32_t n : reached) {
            const std::string map = LoadedCampaign.missions[static_cast<size_t>(n)].map;
            const std::string mission = "__" + CampaignName + "\\" + map;
            SCOPED_TRACE(mission);
            const std::string folder = "Missions\\" + mission + "\\";
            const core::EntryBytes description = core::ReadGamePakEntry(folder + "description.txt");
            ASSERT_TRUE(description);
            const std::optional<std::string> mapName = DescriptionMapName(*description);
            ASSERT_TRUE(mapName);
            EXPECT_TRUE(InGamePack(folder + MissionMapTwinName(*mapName)));
            const std::string speech = "Disk2/" + MissionSpeechPackName(mission) + ".TVP";
            ASSERT_TRUE(fs::exists(fs::path(TREV_BIN_DIR) / speech));

            // It starts as a campaign mission, with its speech pack linked.
            fs::create_directories(programFolder_.Root() / "Disk2");
            fs::copy_file(fs::path(TREV_BIN_DIR) / speech, programFolder_.Root() / speech,
                          fs::copy_options::overwrite_existing);
            UnlinkMissionSpeechPack();
            ReleaseGroundPak();
            world::ResetWorldState();
            core::ResetCells(FlowStateCells());
            world::LoadGameRules();
            core::SeedRandomStreams(1);
            StartMission(mission, true);
            EXPECT_TRUE(MissionLoaded);
            EXPECT_EQ(MissionSpeechPack, MissionSpeechPackName(mission));
        }
    }
}

}  // namespace
}  // namespace flow

// The quick-restart save a script asks for, through the installed script hooks: the save "___tmp" written, a quick
// restart available, and a later save holding its copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/pak_link.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/mission_start.h"
#include "gameflow/saved_games.h"
#include "platform/scoped_hook.h"
#include "script/script_hooks.h"
#include "script/script_state.h"
#include "tests/fixtures/campaign_files.h"
#include "tests/fixtures/tiny_rules.h"
#include "wiring/game_script_hooks.h"
#include "wiring/install_game.h"
#include "wiring/tests/tiny_mission_entries.h"
#include "world/game_state.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

namespace fs = std::filesystem;

// The world, the script runtime and the flow cells are global, so they are reset both before and
// after a test; a mission started in one would otherwise carry over into the next.
class SavedGameWiringTest : public fixtures::CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        world::ResetWorldState();
        zorl::ResetScriptRuntime();
        core::ResetCells(flow::FlowStateCells());
        // Cleared up front so that a true value found later was set during this test, not left by
        // an earlier one.
        flow::QuickRestartAvailable = false;
    }
    void TearDown() override {
        // Ending the game comes first, while the installed hooks are still in place, and the state
        // resets follow the uninstall.
        flow::EndGameCleanup();
        UninstallGame();
        zorl::ResetScriptRuntime();
        world::ResetWorldState();
        core::ResetCells(flow::FlowStateCells());
        flow::QuickRestartAvailable = false;
        CampaignTest::TearDown();
    }
    // The mission of the test has no speech pack.
    platform::ScopedHook<flow::SpeechPackLinkHook> speech{flow::SetSpeechPackLinkHook, [](const std::string&, bool) {}};
};

TEST_F(SavedGameWiringTest, TheScriptsQuickRestartSaveIsWrittenThroughTheInstalledHooks) {
    OpenData(wiring_tests::TinyMissionEntries());
    SelectProfile();
    fixtures::LoadTinyRules();
    InstallGame(Mode::Headless);
    // Stops here unless the installed hooks are the game's own, since the save below would
    // otherwise exercise another implementation.
    ASSERT_NE(dynamic_cast<GameScriptHooks*>(&zorl::CurrentScriptHooks()), nullptr);
    flow::StartMissionGame("m");

    const fs::path saves = tree.Root() / "UserProfiles" / profile / "GameSaves";
    zorl::CurrentScriptHooks().SaveQuickRestart();
    EXPECT_TRUE(fs::exists(saves / "___tmp.tvp"));
    EXPECT_TRUE(flow::QuickRestartAvailable);
    // A save made afterwards carries the copy.
    ASSERT_TRUE(flow::SaveGame("After"));
    // Linking the save into the game's pack makes its entries visible to the lookups below; the
    // path has no extension, unlike the file checked on disk.
    core::AddPakFile(core::GamePak(), "UserProfiles\\" + profile + "\\GameSaves\\After");
    EXPECT_TRUE(core::GamePakHasEntry("QuickSave\\map.bin"));
    EXPECT_TRUE(core::GamePakHasEntry("QuickSave\\description.txt"));
    // The lookups above are EXPECTs, so a failed one still reaches this unlinking, which needs the
    // same path as the linking.
    core::RemovePakFile(core::GamePak(), "UserProfiles\\" + profile + "\\GameSaves\\After");
}

}  // namespace
}  // namespace wiring

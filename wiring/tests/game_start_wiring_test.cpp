// A start in the installed game: the scripts' reset of the game result reaches the game flow once per start, and
// the game view's life cycle runs in its order where a window is and not at all headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state_table.h"
#include "engine/drawing_state.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_tick.h"
#include "gameflow/mission_start.h"
#include "platform/scoped_hook.h"
#include "render/screen_sectors.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "script/script_events.h"
#include "script/script_hooks.h"
#include "script/script_state.h"
#include "tests/fixtures/campaign_files.h"
#include "wiring/game_script_hooks.h"
#include "wiring/install_game.h"
#include "wiring/tests/tiny_mission_entries.h"
#include "world/game_state.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

using Log = std::vector<std::string>;

// The reset of the game result counted on its way to the installed script hooks.
class CountingScriptHooks final : public zorl::ScriptHooks {
public:
    explicit CountingScriptHooks(zorl::ScriptHooks& installed) : installed_(installed) {}
    void ResetGameResult() override {
        ++resets;
        installed_.ResetGameResult();
    }
    int resets = 0;

private:
    zorl::ScriptHooks& installed_;
};

class GameStartWiringTest : public fixtures::CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        world::ResetWorldState();
        zorl::ResetScriptRuntime();
        core::ResetCells(flow::FlowStateCells());
    }
    void TearDown() override {
        flow::EndGameCleanup();
        UninstallGame();
        render::ResetViewStages();
        render::ResetViewFrame();
        zorl::ResetScriptRuntime();
        world::ResetWorldState();
        core::ResetCells(flow::FlowStateCells());
        CampaignTest::TearDown();
    }
};

TEST_F(GameStartWiringTest, AStartResetsTheResultOnceAndRunsTheViewLifeCycleInOrder) {
    OpenData(wiring_tests::TinyMissionEntries("starting begin end;\r\n"));
    platform::ScopedHook speech(flow::SetSpeechPackLinkHook, [](const std::string&, bool) {});

    for (const Mode mode : {Mode::Window, Mode::Headless}) {
        SCOPED_TRACE(mode == Mode::Window ? "window" : "headless");
        InstallGame(mode);
        ASSERT_NE(dynamic_cast<GameScriptHooks*>(&zorl::CurrentScriptHooks()), nullptr);
        CountingScriptHooks scriptHooks(zorl::CurrentScriptHooks());
        zorl::SetScriptHooks(&scriptHooks);
        Log view;
        render::ResetViewStages();
        render::ViewStageHooks& stages = render::ViewStages();
        stages.initGround = [&view] { view.push_back("InitGameView"); };
        stages.resetGround = [&view] { view.push_back("ResetGameView"); };
        stages.startGround = [&view] { view.push_back("StartGameView"); };
        stages.freeGround = [&view] { view.push_back("FreeGameView"); };
        // The rest of the view's stages ask for pictures and colours this test has none of.
        for (std::function<void()>* stage :
             {&stages.setTextOutColour, &stages.initGameOverlays, &stages.startGameOverlays, &stages.resetGameOverlays,
              &stages.clearExplosions, &stages.clearCommandMarkers, &stages.clearFogObjects})
            *stage = [] {};
        engine::ExtraOptions.fill(9);

        // The one-time set-up with only the scripts' reset and the view's steps of it.
        flow::GameInitCalls init;
        const flow::GameInitCalls& real = flow::DefaultGameInitCalls();
        for (std::function<void()>* step :
             {&init.loadGameOptions, &init.loadGameRules, &init.loadCampaign, &init.loadTextLists, &init.initMinimap,
              &init.loadGameGraphics, &init.initMovementTables, &init.clearCommandQueue, &init.createMouseLayer,
              &init.createScratchPicture, &init.listExplosionSounds})
            *step = [] {};
        init.resetScripts = real.resetScripts;
        init.loadExtraOptions = real.loadExtraOptions;
        init.initGameView = real.initGameView;
        flow::GameInitOnce(init);

        flow::GameResult = 3;
        flow::StartMissionGame("m");
        EXPECT_EQ(scriptHooks.resets, 1);
        EXPECT_EQ(flow::GameResult, 0);
        EXPECT_TRUE(zorl::ScriptsLoaded);
        // The map's load builds the screen sectors and the clean-up frees them with the map, view or none, so that
        // the next map's load builds its own.
        EXPECT_TRUE(render::SectorsReady());
        flow::EndGameCleanup();
        EXPECT_FALSE(render::SectorsReady());

        if (mode == Mode::Window) {
            EXPECT_EQ(view, (Log{"InitGameView", "ResetGameView", "StartGameView", "FreeGameView"}));
            EXPECT_EQ(engine::ExtraOptions[0], 1);  // the options absent from the settings read as on
        } else {
            EXPECT_EQ(view, Log{});
            EXPECT_EQ(engine::ExtraOptions[0], 9);
        }
        zorl::SetScriptHooks(nullptr);
        UninstallGame();
    }
}

// The run's end during a game: uninstalling the game ends the game still running, with the hooks still in place, so
// the mission's speech pack is unlinked before the packs close.
TEST_F(GameStartWiringTest, UninstallingDuringAGameEndsTheGameAndUnlinksItsSpeechPack) {
    OpenData(wiring_tests::TinyMissionEntries());
    Log links;
    platform::ScopedHook speech(flow::SetSpeechPackLinkHook, [&links](const std::string& name, bool link) {
        links.push_back((link ? "link " : "unlink ") + name);
    });
    InstallGame(Mode::Headless);
    flow::StartMissionGame("m");
    ASSERT_TRUE(world::GameRunning);
    EXPECT_EQ(links, Log{"link m"});
    UninstallGame();
    EXPECT_FALSE(world::GameRunning);
    EXPECT_EQ(links, (Log{"link m", "unlink m"}));
    UninstallGame();  // not installed: nothing more
    EXPECT_EQ(links, (Log{"link m", "unlink m"}));
}

}  // namespace
}  // namespace wiring

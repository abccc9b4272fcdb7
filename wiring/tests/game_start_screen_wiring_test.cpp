// The game screen's share of a start and of the clean-up in the installed game: the game flow's after-start finishes
// a start the flow made on its own (as a change of map inside a tick) as the screen's starts are finished, and leaves
// the screen's own starts to finish themselves; the first clean-up hook is the screen's CloseGame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "gameflow/flow_hooks.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/game_screen_start.h"
#include "shell/hint_list.h"
#include "wiring/tests/installed_screen_fixture.h"

namespace wiring {
namespace {

// The game flow's mission start, which calls the after-start hook at its end as the real one does.
class FlowStartCalls : public ingame::GameStartCalls {
public:
    void GameInitOnce() override {}
    void StartMissionGame(const std::string&) override {
        flow::CurrentGameFlowHooks().AfterStart();
        const ingame::TLoadingForm* loading = ingame::GameLoadingForm();
        loadingShownAfterHook = loading != nullptr && loading->visible;
    }
    bool TerrainMissing() override { return false; }
    bool loadingShownAfterHook = false;
};

class GameStartScreenWiringTest : public InstalledScreenTest {
protected:
    void TearDown() override {
        ingame::SetGameStartCalls(nullptr);
        ingame::GameInitDone = false;
        InstalledScreenTest::TearDown();
    }
};

TEST_P(GameStartScreenWiringTest, TheAfterStartFinishesOnlyTheStartsTheGameFlowMakesOnItsOwn) {
    ASSERT_EQ(ingame::GameScreen(), screen);
    ingame::TLoadingForm* loading = ingame::GameLoadingForm();
    ASSERT_NE(loading, nullptr);

    // A change of map inside a tick: the loading form of a start before it goes, the look fits the game width.
    loading->Show();
    engine::InterfaceIndex = 5;
    flow::CurrentGameFlowHooks().AfterStart();
    EXPECT_FALSE(loading->visible);
    EXPECT_EQ(engine::InterfaceIndex, 1);

    // A start of the screen: the flow's after-start leaves it to the starter, which finishes after the flow.
    FlowStartCalls calls;
    ingame::SetGameStartCalls(&calls);
    screen->StartGame(ingame::StartKind::Mission, "Drill");
    EXPECT_TRUE(calls.loadingShownAfterHook);
    EXPECT_FALSE(loading->visible);
}

// A control that counts how often it lost the mouse.
class MouseHolder : public shell::TDXControl {
public:
    void MouseLeave() override { ++leaves; }
    int32_t leaves = 0;
};

TEST_P(GameStartScreenWiringTest, TheFirstCleanUpHookIsTheGameScreensCloseGame) {
    auto* holder = shell::TDXControl::Create<MouseHolder>(screen, 0, 0, 10, 10, "Holder");
    shell::WidgetState.hover = holder;
    engine::GamePaused = ingame::PauseLabelShown = ingame::MultiplayerPaused = true;
    shell::AddHint(u"Build a depot", 5000, 0, -1, -1);
    flow::CurrentGameFlowHooks().FirstCleanupHook();
    EXPECT_FALSE(engine::GamePaused);
    EXPECT_FALSE(ingame::PauseLabelShown);
    EXPECT_FALSE(ingame::MultiplayerPaused);
    EXPECT_TRUE(shell::HintList.empty());
    EXPECT_EQ(holder->leaves, 1);
    EXPECT_EQ(shell::WidgetState.hover, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screen565, GameStartScreenWiringTest, ::testing::Values(true));

}  // namespace
}  // namespace wiring

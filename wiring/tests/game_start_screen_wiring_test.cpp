// The game screen's share of the clean-up in the installed game: the first clean-up hook is the screen's CloseGame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "gameflow/flow_hooks.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/game_screen_start.h"
#include "shell/hint_list.h"
#include "wiring/tests/installed_screen_fixture.h"

namespace wiring {
namespace {

class GameStartScreenWiringTest : public InstalledScreenTest {};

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

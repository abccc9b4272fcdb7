// The network statistics page as the installed game's test form: a test start of a multiplayer game makes it once,
// as large as the screen, and shows it in place of the form the game started from, which its leave button shows
// again.
#include <gtest/gtest.h>

#include "frontend/multi_debug_form.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "ingame/tests/game_screen_fixture.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "platform/scoped_hook.h"
#include "wiring/game_multiplayer_screens.h"
#include "world/game_state.h"

namespace wiring {
namespace {

class MultiDebugWiringTest : public ingame::screen_test::GameScreenTest {
protected:
    void TearDown() override {
        if (frontend::TMultiDebugForm* page = screens.TestForm()) page->Destroy();
        ingame::MultiKeyHookOn = false;
        ingame::MultiFrameHookOn = false;
        ingame::SetEndOfGameHook({});
        world::MultiplayerGame = false;
        net::MultiFirstFrame = false;
        GameScreenTest::TearDown();
    }

    GameMultiplayerScreens screens;
    platform::ScopedDevice<net::MultiplayerScreens> useScreens{&net::CurrentMultiplayerScreens,
                                                               &net::SetMultiplayerScreens, &screens};
};

TEST_P(MultiDebugWiringTest, ATestStartMakesThePageOnceAndShowsItInPlaceOfTheStartingForm) {
    screen->Hide();
    auto* lobby = shell::TDXControl::Create<shell::TDXForm>(
        shell::WidgetState.desktop, 0, 0, engine::DisplayState.screenWidth, engine::DisplayState.screenHeight, "Lobby");
    lobby->Show();
    net::BeginMultiGame(true);
    frontend::TMultiDebugForm* page = screens.TestForm();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->name, "MultiDebugForm");
    EXPECT_EQ(page->parent, shell::WidgetState.desktop);
    EXPECT_EQ(page->width, engine::DisplayState.screenWidth);
    EXPECT_EQ(page->height, engine::DisplayState.screenHeight);
    EXPECT_TRUE(page->visible);
    EXPECT_EQ(page->returnForm.Get(), lobby);

    lobby->Hide();
    page->Hide();
    net::BeginMultiGame(true);
    int32_t pages = 0;
    for (shell::TDXControl* child : shell::WidgetState.desktop->children)
        if (child->name == "MultiDebugForm") ++pages;
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(screens.TestForm(), page);
    EXPECT_TRUE(page->visible);
    page->Hide();
    lobby->Destroy();
}

INSTANTIATE_TEST_SUITE_P(Screen565, MultiDebugWiringTest, ::testing::Values(true));

}  // namespace
}  // namespace wiring

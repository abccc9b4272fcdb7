// The network statistics page as the installed game's test form: a test start of a multiplayer game makes it once,
// as large as the screen, and shows it in place of the form the game started from, which its leave button shows
// again. And the desktop picture the main menu leaves shown under the lobby, which a game start takes away.
#include <gtest/gtest.h>

#include "frontend/multi_debug_form.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/hint_panel.h"
#include "ingame/tests/game_screen_fixture.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "platform/scoped_hook.h"
#include "shell/screen_modes.h"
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

// The main menu hides itself for the create/join form and leaves its desktop form (of the menu's screen mode) shown;
// the game screen cannot be shown beside a visible form of another screen mode.
TEST_P(MultiDebugWiringTest, TheGameStartHidesTheMenusDesktopFormSoThatTheGameScreenShows) {
    auto* desktop = dynamic_cast<ingame::TDesktopImg*>(screen->InGameForm("Deska pro background"));
    ASSERT_NE(desktop, nullptr);
    ASSERT_NE(desktop->image, nullptr);
    screen->Hide();
    const auto modes = shell::ScreenModes;
    shell::ScreenModes.sizes[shell::ScreenModeMenu] = shell::ScreenModes.sizes[shell::ScreenModeGame] = {
        engine::DisplayState.screenWidth, engine::DisplayState.screenHeight};
    shell::ScreenModes.current = shell::ScreenModeMenu;
    desktop->Show();
    desktop->image->Show();

    screens.HideDesktopImage();
    EXPECT_FALSE(desktop->visible);
    EXPECT_FALSE(desktop->image->visible);
    EXPECT_NO_THROW(screen->Show());
    EXPECT_EQ(shell::ScreenModes.current, shell::ScreenModeGame);

    // After the game the picture comes back; the main menu shows its form again.
    screen->Hide();
    screens.ShowDesktopImage();
    EXPECT_TRUE(desktop->image->visible);
    // Without a shown desktop form there is nothing more to hide.
    screens.HideDesktopImage();
    EXPECT_FALSE(desktop->visible);
    shell::ScreenModes = modes;
}

INSTANTIATE_TEST_SUITE_P(Screen565, MultiDebugWiringTest, ::testing::Values(true));

}  // namespace
}  // namespace wiring

// The game screen of the installed game: the game installed in window mode, then the screen made from the shell's
// top-form factory's row, as the shell's start-up makes its forms; the game uninstalled after the test. The screen's
// own rows are the fixture's recording forms, unless a test asks for the installed game's (installedForms).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "ingame/screen/game_screen.h"
#include "ingame/tests/game_screen_fixture.h"
#include "shell/top_forms.h"
#include "wiring/install_game.h"
#include "world/portraits.h"

namespace wiring {

class InstalledScreenTest : public ingame::screen_test::GameScreenTest {
protected:
    void TearDown() override {
        UninstallGame();
        GameScreenTest::TearDown();
    }
    ingame::TGameScreen* MakeScreen() override {
        const ingame::InGameFormFactoryHook recording = ingame::SetInGameFormFactoryHook({});
        ingame::SetInGameFormFactoryHook(recording);
        InstallGame(Mode::Window);
        if (!installedForms) ingame::SetInGameFormFactoryHook(recording);
        shell::TopFormFactoryHook factory = shell::SetTopFormFactoryHook({});
        shell::SetTopFormFactoryHook(factory);
        const shell::TopFormEntry& row = shell::TopFormTable[static_cast<size_t>(shell::TopForm::GameScreen)];
        // The face types come from the face pack, which these tests have not: the neutral portraits stand in while
        // the screen is made.
        world::Portraits* portraits = &world::CurrentPortraits();
        world::SetPortraits(nullptr);
        shell::TDXForm* form = factory(row, shell::WidgetState.desktop, 0, 0, 1024, 768);
        world::SetPortraits(portraits);
        auto* made = dynamic_cast<ingame::TGameScreen*>(form);
        EXPECT_NE(made, nullptr);
        return made;
    }

    bool installedForms = false;
};

}  // namespace wiring

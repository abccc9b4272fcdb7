// The in-game interface's part of the installed game: the start of a game resets the player's input state.
#include <gtest/gtest.h>

#include "gameflow/flow_hooks.h"
#include "ingame/input/input_state.h"
#include "tests/fixtures/pack_builder.h"
#include "wiring/install_game.h"

namespace wiring {
namespace {

class IngameWiringTest : public fixtures::PakTest {
protected:
    void TearDown() override {
        UninstallGame();
        ingame::GameInput = {};
        PakTest::TearDown();
    }
};

TEST_F(IngameWiringTest, TheStartOfAGameResetsTheInputStateInBothModes) {
    for (const Mode mode : {Mode::Window, Mode::Headless}) {
        SCOPED_TRACE(mode == Mode::Window ? "window" : "headless");
        InstallGame(mode);
        ingame::GameInput.inputMode = ingame::InputMode::AwaitingTarget;
        ingame::GameInput.cursorKind = 7;
        flow::CurrentGameFlowHooks().ResetInputState();
        EXPECT_EQ(ingame::GameInput.inputMode, ingame::InputMode::Normal);
        EXPECT_EQ(ingame::GameInput.cursorKind, 1);
        UninstallGame();
        // The neutral default leaves the input alone.
        ingame::GameInput.cursorKind = 7;
        flow::CurrentGameFlowHooks().ResetInputState();
        EXPECT_EQ(ingame::GameInput.cursorKind, 7);
    }
}

}  // namespace
}  // namespace wiring

// The in-game interface's part of the installed game: the start of a game resets the player's input state, and the
// player's unit-behaviour options reach the own side as the kind of game wants.
#include <gtest/gtest.h>

#include "gameflow/flow_hooks.h"
#include "gameflow/game_tick.h"
#include "ingame/input/input_state.h"
#include "tests/fixtures/pack_builder.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/side_options.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

class IngameWiringTest : public fixtures::PakTest {
protected:
    void TearDown() override {
        UninstallGame();
        ingame::GameInput = {};
        world::ResetWorldState();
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

TEST_F(IngameWiringTest, AppliedOptionsAreWrittenInASinglePlayerGameAndNotOnOneMachineOfAMultiplayerGame) {
    InstallGame(Mode::Headless);
    world::GameRunning = true;
    world::PlayerSide = 2;
    world::GameOptions = {1, 1, 1, 0, 1};
    flow::ApplyGameOptions();
    EXPECT_EQ(world::SideHoldMode[2], 1);
    EXPECT_EQ(world::SideWoundedRetreat[2], 1);
    EXPECT_EQ(world::SideNonSoldierRetreat[2], 0);
    EXPECT_EQ(world::SideVehicleRetreat[2], 1);

    // In a multiplayer game the choices travel as commands that every machine carries out; this machine's tables
    // stay as they are until then.
    world::MultiplayerGame = true;
    world::PlayerSide = 3;
    flow::ApplyGameOptions();
    EXPECT_EQ(world::SideHoldMode[3], 0);
    EXPECT_EQ(world::SideWoundedRetreat[3], 0);
    EXPECT_EQ(world::SideVehicleRetreat[3], 0);
}

}  // namespace
}  // namespace wiring

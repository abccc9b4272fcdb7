// The multiplayer game's hooks in the installed game: the game screen's frame and key hooks are the multiplayer
// layer's, and reach it only while the game start has them switched on; the game screen's permission for the wait
// window and its wait for the start are the multiplayer layer's cells.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/sound_system.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "net/net_ports.h"
#include "shell/top_forms.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/saved_environment.h"
#include "wiring/install_game.h"
#include "world/game_state.h"

namespace wiring {
namespace {

class MultiGameWiringTest : public fixtures::PakTest {
protected:
    void TearDown() override {
        UninstallGame();
        engine::EndSoundUnit();
        ingame::MultiFrameHookOn = false;
        ingame::MultiKeyHookOn = false;
        net::MultiFirstFrame = false;
        net::WaitWindowEnabled = false;
        PakTest::TearDown();
    }
};

TEST_F(MultiGameWiringTest, TheFrameAndKeyHooksAreTheMultiplayerLayersWhileSwitchedOn) {
    for (const Mode mode : {Mode::Window, Mode::Headless}) {
        SCOPED_TRACE(mode == Mode::Window ? "window" : "headless");
        InstallGame(mode);
        // The installed hooks, taken out and put back.
        ingame::MultiFrameHook frame = ingame::SetMultiFrameHook({});
        ingame::MultiKeyHook key = ingame::SetMultiKeyHook({});
        ASSERT_NE(frame.target<void (*)()>(), nullptr);
        ASSERT_NE(key.target<void (*)(int32_t)>(), nullptr);
        EXPECT_EQ(*frame.target<void (*)()>(), &net::MultiFrameHook);
        EXPECT_EQ(*key.target<void (*)(int32_t)>(), &net::MultiKeyHook);
        ingame::SetMultiFrameHook(frame);
        ingame::SetMultiKeyHook(key);

        // Without a connection the frame work leaves the game, which it marks by the first-frame flag.
        ASSERT_FALSE(net::Multi().Connected());
        net::MultiFirstFrame = false;
        ingame::MultiFrameHookOn = false;
        ingame::RunMultiFrameHook();
        EXPECT_FALSE(net::MultiFirstFrame) << "switched off";
        ingame::MultiFrameHookOn = true;
        ingame::RunMultiFrameHook();
        EXPECT_TRUE(net::MultiFirstFrame);

        net::WaitWindowEnabled = false;
        ingame::CurrentScreenHooks().AllowWaitingForm();
        EXPECT_TRUE(net::WaitWindowEnabled);
        // The game screen runs no ticks before the first frame of the running game.
        EXPECT_TRUE(ingame::CurrentScreenHooks().WaitingForStart());
        net::MultiFirstFrame = false;
        EXPECT_FALSE(ingame::CurrentScreenHooks().WaitingForStart());
        UninstallGame();
    }
}

TEST_F(MultiGameWiringTest, TheEndOfARunStopsAClientItStartedAndEndsAtOnceWithoutOne) {
    InstallGame(Mode::Headless);
    ASSERT_FALSE(net::Multi().Running());
    shell::StopMultiplayerClient();
    EXPECT_FALSE(net::Multi().Running());
    EXPECT_FALSE(net::Multi().Stopped()) << "a client that never ran is left alone";
    // The stops are seen in child processes: a stopped client would refuse to host or join in the tests that follow.
    EXPECT_EXIT(
        {
            net::Multi().StartClient();
            shell::StopMultiplayerClient();
            std::_Exit(net::Multi().Stopped() && !net::Multi().Running() && !net::Multi().Client() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    UninstallGame();
    // Without the game nothing is stopped.
    EXPECT_EXIT(
        {
            net::Multi().StartClient();
            shell::StopMultiplayerClient();
            std::_Exit(net::Multi().Running() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MultiGameWiringTest, TheTestPortMakesTheHostPortAndALoopbackBroadcastUntilTheGameIsUninstalled) {
    fixtures::SavedEnvironment saved{"TREV_NET_PORT"};
    const net::NetPorts before = net::CurrentNetPorts();
    struct Case {
        const char* value;
        uint16_t hostPort;
        net::NetAddress broadcast;
    };
    const Case cases[] = {
        {"28123", 28123, net::IpAddress({127, 0, 0, 1}, 28123)},
        {nullptr, before.hostPort, before.broadcast},
        {"not a port", before.hostPort, before.broadcast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        fixtures::SavedEnvironment::Set("TREV_NET_PORT", c.value);
        InstallGame(Mode::Headless);
        EXPECT_EQ(net::CurrentNetPorts().hostPort, c.hostPort);
        EXPECT_TRUE(net::SameAddress(net::CurrentNetPorts().broadcast, c.broadcast));
        UninstallGame();
        EXPECT_EQ(net::CurrentNetPorts().hostPort, before.hostPort);
        EXPECT_TRUE(net::SameAddress(net::CurrentNetPorts().broadcast, before.broadcast));
    }
    // The game's own defaults: the fixed port and the whole network.
    EXPECT_EQ(before.hostPort, 27963);
    EXPECT_TRUE(net::SameAddress(before.broadcast, net::IpAddress({255, 255, 255, 255}, 27963)));
}

}  // namespace
}  // namespace wiring

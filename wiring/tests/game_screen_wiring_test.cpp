// The game screen in the installed game: where a window is, the shell's top-form factory makes it for the
// "GameScreen" row, the world's side messages and the plain widgets' message line show on its hint label, and the
// game flow's calls up reach its pace, its hide, its commands and the end-of-game hook. Its pause requests of a
// multiplayer game go to the game's client in both modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameflow/flow_hooks.h"
#include "ingame/screen/game_screen.h"
#include "net/messages.h"
#include "net/multi.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "shell/plain_widgets.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/recording_port.h"
#include "wiring/install_game.h"
#include "wiring/tests/installed_screen_fixture.h"
#include "world/game_state.h"

namespace wiring {
namespace {

class GameScreenWiringTest : public InstalledScreenTest {
protected:
    std::u16string HintShown() const { return screen->hintLabel->visible ? screen->hintLabel->caption : u"(hidden)"; }
};

TEST_P(GameScreenWiringTest, SideMessagesAndTheMessageLineShowOnTheHintLabel) {
    EXPECT_EQ(ingame::GameScreen(), screen);
    world::PostSideMessage(1, u"Reinforcements", 2000, false);
    EXPECT_EQ(HintShown(), u"Reinforcements");
    // The message ends after its time.
    clock_.Advance(2001);
    Frame();
    EXPECT_EQ(HintShown(), u"(hidden)");
    shell::GlobalMessage(u"Stop");
    EXPECT_EQ(HintShown(), u"Stop");
    shell::GlobalMessage(u"");
    EXPECT_EQ(HintShown(), u"(hidden)");
}

TEST_P(GameScreenWiringTest, TheGameFlowReachesThePaceTheCommandsTheHideAndTheEndOfGame) {
    // No game runs, so the query's modal loop ticks no game behind it.
    world::GameRunning = false;
    flow::GameFlowHooks& hooks = flow::CurrentGameFlowHooks();
    world::GameSpeedIndex = 6;
    EXPECT_EQ(hooks.TicksPerSecond(), 67);
    world::MultiplayerGame = true;
    ingame::HostTickPeriod = 40;
    EXPECT_EQ(hooks.TicksPerSecond(), 25);
    world::MultiplayerGame = false;
    ingame::HostTickPeriod = 30;

    std::string query;
    AnswerQuery(1, &query);
    hooks.SendScreenCommand(596);
    EXPECT_EQ(query, "Q599");
    hooks.SendScreenCommand(590);
    EXPECT_EQ(shownForms, std::vector<std::string>{"LoadForm load"});

    hooks.HideGameScreen();
    EXPECT_FALSE(screen->visible);
    hooks.EndOfGame();
    EXPECT_EQ(endOfGameCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Screen565, GameScreenWiringTest, ::testing::Values(true));

// The pause requests travel as the client's chat texts once it is in a game.
class ScreenPauseWiringTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        net::Multi().SetPort(&port);
    }
    void TearDown() override {
        UninstallGame();
        net::Multi().Dispatch(Host, net::Status{});
        net::Multi().SetPort(nullptr);
        PakTest::TearDown();
    }
    std::vector<std::u16string> Chats() const {
        std::vector<std::u16string> texts;
        for (const net::Chat& chat : port.All<net::Chat>()) texts.push_back(chat.text);
        return texts;
    }

    const net::NetAddress Host = net::IpAddress({192, 168, 9, 1}, 27963);
    platform::FakeClock clock{100000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort port;
};

TEST_F(ScreenPauseWiringTest, InBothModesThePauseRequestsReachTheClient) {
    for (const Mode mode : {Mode::Window, Mode::Headless}) {
        SCOPED_TRACE(mode == Mode::Window ? "window" : "headless");
        fixtures::JoinAtOnce(net::Multi(), port, Host);
        InstallGame(mode);
        port.Clear();
        ingame::CurrentScreenHooks().MultiPause();
        ingame::CurrentScreenHooks().MultiUnpause();
        // Each request goes out (and again until the host acknowledges it), the pause first.
        std::vector<std::u16string> requests;
        for (const std::u16string& chat : Chats()) {
            for (const std::u16string request : {u"#PAUSE#", u"#UNPAUSE#"})
                if (chat.find(request) != std::u16string::npos &&
                    std::find(requests.begin(), requests.end(), request) == requests.end())
                    requests.push_back(request);
        }
        EXPECT_EQ(requests, (std::vector<std::u16string>{u"#PAUSE#", u"#UNPAUSE#"}));
        UninstallGame();
        net::Multi().Dispatch(Host, net::Status{});
    }
}

}  // namespace
}  // namespace wiring

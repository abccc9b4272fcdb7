// The multiplayer game's start and its leaving on the headless game screen: the game flow's start of the map recorded
// (it makes a small battlefield of two sides), the forms the multiplayer layer shows recorded in the same log; the
// game's client is joined to a host the test plays through Dispatch.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/surf.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/game_screen_start.h"
#include "ingame/tests/game_screen_fixture.h"
#include "net/lobby_form.h"
#include "net/map_description.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "net/server.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/recording_port.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/world_reset.h"

namespace net {
namespace multi_game_start_test {
namespace {

const NetAddress StartHost = IpAddress({192, 168, 9, 1}, 27963);

class LoggingScreens final : public MultiplayerScreens {
public:
    explicit LoggingScreens(std::vector<std::string>& log) : log_(log) {}
    void MakeTestForm() override { log_.push_back("make test form"); }
    void SetTestFormReturnToLobby() override { log_.push_back("test form returns to the lobby"); }
    void ShowTestForm() override { log_.push_back("show test form"); }
    void HideDesktopImage() override { log_.push_back("hide desktop image"); }

private:
    std::vector<std::string>& log_;
};

// The game flow's start of the map: a flat map with a soldier of each side, as the lobby's map would bring.
class MapStartCalls final : public ingame::GameStartCalls {
public:
    explicit MapStartCalls(std::vector<std::string>& log) : log_(log) {}
    void GameInitOnce() override { log_.push_back("init"); }
    void StartMultiplayerMap() override {
        log_.push_back(std::string("multiplayer map") + (world::MultiplayerGame ? "" : " outside multiplayer") +
                       " of " + std::to_string(world::PlayerTable.count) + " players");
        fixtures::MakeFlatMapOf(12, 12, "01");
        fixtures::MakeHuman({1, 1, 2, 2, 0}, fixtures::tiny::Soldier);
        fixtures::MakeHuman({2, 2, 9, 9, 3}, fixtures::tiny::Soldier);
    }
    void ApplyInterface(ingame::TGameScreen& screen, int32_t index) override {
        log_.push_back("apply " + std::to_string(index));
        screen.appliedInterfaceIndex = index;
    }

private:
    std::vector<std::string>& log_;
};

class MultiGameStartTest : public ingame::screen_test::GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        fixtures::LoadTinyRules();
        screen->Hide();
        ingame::SetGameStartCalls(&calls);
        ingame::GameInitDone = true;
        fixtures::JoinAtOnce(Multi(), port, StartHost);
        Players players;
        players.tableVersion = 1;
        players.count = 2;
        players.ownIndex = 1;
        players.entries[0].name = u"Ann";
        players.entries[1].name = u"Bob";
        Multi().Dispatch(StartHost, players);
        Multi().Dispatch(StartHost, StatusOf(ServerState::Loading));
        std::array<MultiSide, 8> sides{};
        sides[0].playerCount = 1;
        sides[0].players[0] = 0;
        sides[1].playerCount = 1;
        sides[1].players[0] = 1;
        Multi().SetSides(MultiDef{sides, {}, -1});
    }
    static Status StatusOf(ServerState state) {
        Status status;
        status.member = 1;
        status.hostState = static_cast<uint8_t>(state);
        status.connectedMask = 0b11;
        status.msPerTick = 30;
        status.tableVersion = 1;
        status.optionsVersion = 1;
        return status;
    }
    void TearDown() override {
        Multi().Dispatch(StartHost, Status{});
        Multi().SetPort(nullptr);
        ingame::SetGameStartCalls(nullptr);
        ingame::GameInitDone = false;
        ingame::MultiKeyHookOn = false;
        ingame::MultiFrameHookOn = false;
        WaitWindowEnabled = false;
        GameScreenTest::TearDown();
    }

    std::vector<std::string> log;
    LoggingScreens screens{log};
    platform::ScopedDevice<MultiplayerScreens> useScreens{&CurrentMultiplayerScreens, &SetMultiplayerScreens, &screens};
    MapStartCalls calls{log};
    fixtures::RecordingPort port;
};

TEST_P(MultiGameStartTest, TheStartFillsThePlayersThenStartsTheMapOnTheGameScreenAndShowsIt) {
    world::CurrentTick = 25;
    ASSERT_FALSE(screen->visible);
    StartMultiGame(false);

    // The forms, then the map's start with the tables already filled (the look stays the screen's).
    EXPECT_EQ(log, (std::vector<std::string>{"hide desktop image", "multiplayer map of 2 players"}));
    EXPECT_TRUE(screen->visible);
    EXPECT_FALSE(ingame::GameLoadingForm()->visible);
    EXPECT_EQ(world::CurrentTick, 0);
    EXPECT_TRUE(world::MultiplayerGame);
    EXPECT_TRUE(MultiFirstFrame);
    EXPECT_TRUE(ingame::MultiKeyHookOn);
    EXPECT_EQ(Multi().Game().players[0].colour, 1);
    EXPECT_EQ(Multi().Game().players[1].colour, 2);
    ASSERT_EQ(world::PlayerTable.count, 2);
    EXPECT_EQ(world::PlayerTable.players[1].name, "Bob");
    EXPECT_EQ(world::PlayerTable.players[1].side, 2);
    EXPECT_EQ(world::SidePlayerTable[1], 0);
    EXPECT_EQ(world::SidePlayerTable[2], 1);
    int32_t objects = 0;
    for (const world::tmapobject& o : world::TableObjects()) objects += o.side == 1 || o.side == 2 ? 1 : 0;
    EXPECT_EQ(objects, 2) << "the map's battlefield";

    // The end-of-game hook is the multiplayer game's end.
    ingame::CallEndOfGameHook();
    EXPECT_FALSE(ingame::MultiKeyHookOn);
    EXPECT_EQ(endOfGameCalls, 0) << "the fixture's hook was replaced";
}

// The connection lost in a running game: the frame hook sends the game screen its leave command, whose question the
// player answers with No here, which allows the wait window again.
TEST_P(MultiGameStartTest, ALostConnectionMakesTheFrameHookAskToLeaveTheGame) {
    Multi().Dispatch(StartHost, StatusOf(ServerState::Running));
    StartMultiGame(false);
    MultiFrameHook();
    EXPECT_TRUE(hooks.calls.empty()) << "connected: nothing to leave";
    Multi().Dispatch(StartHost, Status{});
    std::string question;
    AnswerQuery(1, &question);
    MultiFrameHook();
    EXPECT_EQ(question, "Q602");
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"AllowWaitingForm"});
}

TEST_P(MultiGameStartTest, TheLobbySwitchesTheFrameHookOnAndStartsTheGameWhenTheHostLoads) {
    Multi().Dispatch(StartHost, StatusOf(ServerState::Lobby));
    TOPMultiForm* lobby = MakeLobbyForm(shell::WidgetState.desktop);
    ASSERT_NE(lobby, nullptr);
    // The map of this game is the fixture's: nothing to read.
    lobby->setup = LobbySetup([](std::u16string_view) { return std::optional<MapDescriptionReading>(); });
    lobby->Show();
    ASSERT_TRUE(lobby->visible);
    EXPECT_TRUE(ingame::MultiFrameHookOn);
    EXPECT_FALSE(screen->visible);

    Multi().Dispatch(StartHost, StatusOf(ServerState::Loading));
    shell::WidgetState.desktop->TickTree();
    EXPECT_FALSE(lobby->visible);
    EXPECT_TRUE(screen->visible);
    EXPECT_EQ(log, (std::vector<std::string>{"hide desktop image", "multiplayer map of 2 players"}));
    EXPECT_EQ(world::CurrentTick, 0);
    EXPECT_TRUE(world::MultiplayerGame);
}

TEST_P(MultiGameStartTest, ATestStartShowsTheTestFormAndStartsNoMap) {
    world::CurrentTick = 25;
    StartMultiGame(true);
    const std::vector<std::string> shown = {"test form returns to the lobby", "show test form"};
    ASSERT_GE(log.size(), shown.size());
    // The test form is made once in the run; a test start before this one may have made it.
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), shown);
    EXPECT_LE(log.size(), shown.size() + 1);
    EXPECT_EQ(world::CurrentTick, 0);
    EXPECT_FALSE(screen->visible);
    EXPECT_EQ(world::PlayerTable.count, 0);
}

INSTANTIATE_TEST_SUITE_P(Screen565, MultiGameStartTest, ::testing::Values(true));

}  // namespace
}  // namespace multi_game_start_test
}  // namespace net

// The start of a multiplayer game, the per-frame multiplayer work and the game's end, on the game's client joined to
// a host that the test plays through Dispatch, on the fake clock; the forms are recording screens. The last case puts
// a real host on the test's thread between two clients.
#include "net/multi_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "core/console_output.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_tick.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "net/lockstep.h"
#include "net/messages.h"
#include "net/multi.h"
#include "net/multiplayer_screens.h"
#include "net/server.h"
#include "net/wait_window.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "shell/dx_control.h"
#include "shell/hint_list.h"
#include "shell/top_forms.h"
#include "tests/fixtures/recording_port.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"

namespace net {
namespace multi_game_test {
namespace {

// The same address serves as the joined host in the base fixture and as the sender of every
// message handed to the clients' Dispatch, with the real host of the last case too.
const NetAddress GameHost = IpAddress({192, 168, 9, 1}, 27963);

// The calls go into one list, so a test can compare their order as well as their presence; tests
// add entries of their own, such as "Leave", to the same list. TeamFormOpen is a question and
// leaves no entry, so a frame that finds the form open keeps the list empty.
class RecordingScreens final : public MultiplayerScreens {
public:
    void MakeTestForm() override { calls.push_back("MakeTestForm"); }
    void SetTestFormReturnToLobby() override { calls.push_back("SetTestFormReturnToLobby"); }
    void ShowTestForm() override { calls.push_back("ShowTestForm"); }
    bool TeamFormOpen() override { return teamFormOpen; }
    void RunTeamForm() override { calls.push_back("RunTeamForm"); }
    void ShowMultiDebriefing(bool won) override {
        calls.push_back(won ? "ShowMultiDebriefing won" : "ShowMultiDebriefing");
    }
    void HideDesktopImage() override { calls.push_back("HideDesktopImage"); }
    void ShowDesktopImage() override { calls.push_back("ShowDesktopImage"); }
    std::vector<std::string> calls;
    bool teamFormOpen = false;
};

// Counts the view's ticks and frames, which the game tick and the game frame each step once.
class CountingFlowHooks final : public flow::GameFlowHooks {
public:
    void ViewTick() override { ++ticks; }
    void ViewFrame(int32_t) override { ++frames; }
    int ticks = 0;
    int frames = 0;
};

// The names and ids follow from the index: TableOf(3, 1) gives P0, P1 and P2 with ids 1, 2 and 3,
// and the client is P1. The name has a single digit, so a count above 10 would run past '9'. The
// table version is the one StatusOf names.
Players TableOf(uint8_t count, uint8_t own) {
    Players players;
    players.tableVersion = 1;
    players.count = count;
    players.ownIndex = own;
    for (uint8_t i = 0; i < count; ++i) {
        players.entries[i].name = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        players.entries[i].id = static_cast<int16_t>(i + 1);
    }
    return players;
}

// Bit i of the mask stands for player i: 0b101 has players 0 and 2 connected, and the default sets
// twelve bits. The member must not be 0 here, because a status with member 0, such as a default
// Status{}, ends the client's connection.
Status StatusOf(ServerState state, uint16_t connected = 0xFFF) {
    Status status;
    status.member = 1;
    status.hostState = static_cast<uint8_t>(state);
    status.connectedMask = connected;
    status.msPerTick = 30;
    status.tableVersion = 1;
    status.optionsVersion = 1;
    return status;
}

// The client behind Multi() and the flags and hooks of the game are globals that outlive a test,
// so SetUp joins afresh and TearDown puts back by hand what a start may have set.
class MultiGameTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeFlatMap(20, 20);
        // The texts with %s take the name a message record carries: "%s left" with Bob becomes the
        // hint "Bob left" that the message case expects.
        core::LoadTextTable(core::BuildTextTable("883\tno answer\n886\t%s left\n889\t%s timed out\n890\t%s dropped\n"
                                                 "891\t%s hosts now\n",
                                                 "texts"),
                            "texts");
        fixtures::JoinAtOnce(Multi(), port, GameHost);
        ASSERT_TRUE(Multi().Connected());
        shell::ClearHints();
        // With the window not allowed, a test can check the wait reason apart from the showing,
        // and switches this on when it wants to see the window itself.
        WaitWindowEnabled = false;
        // The wait window the frame work shows and hides, on a desktop of its own.
        desktop.reset(shell::TDXControl::Create<shell::TDXDesktop>(nullptr, 0, 0, 640, 480, "Desktop"));
        // The widget state holds a plain pointer while the fixture owns the desktop, so TearDown
        // resets both.
        shell::WidgetState.desktop = desktop.get();
        ASSERT_NE(MakeWaitWindow(desktop.get()), nullptr);
    }
    void TearDown() override {
        // The default status has member 0 and so disconnects the client. It goes first, while the
        // port is still there for anything the client sends in response.
        Multi().Dispatch(GameHost, Status{});
        Multi().SetPort(nullptr);
        ingame::MultiKeyHookOn = false;
        ingame::MultiFrameHookOn = false;
        ingame::SetEndOfGameHook({});
        world::MultiplayerGame = false;
        shell::ClearHints();
        desktop.reset();
        shell::WidgetState = {};
        SimulationTest::TearDown();
    }
    // The host's answers to the client: its player table and a status of the state.
    void HostSays(ServerState state, uint8_t players = 3, uint8_t own = 1, uint16_t connected = 0xFFF) {
        // The table goes before the status, since the status names table version 1, the version
        // this table carries.
        Multi().Dispatch(GameHost, TableOf(players, own));
        Multi().Dispatch(GameHost, StatusOf(state, connected));
    }
    // The keep-alives of the client's next one that goes (its time is the game's client's own, left from before).
    std::vector<KeepAlive> NextKeepAlive() {
        // Earlier keep-alives are cleared, so the result holds what goes out from here on. The
        // loop gives up after 50 steps of 100 ms, five seconds of the fake clock; the vector is
        // then empty and the callers' at(0) throws instead of reading past the end.
        port.Clear();
        for (int step = 0; step < 50 && port.All<KeepAlive>().empty(); ++step) {
            clock.Advance(100);
            Multi().ClientTimer();
        }
        return port.All<KeepAlive>();
    }

    platform::FakeClock clock{100000};
    // Members are destroyed in reverse order, so each scoped device goes before the object it
    // points to. Keep each one declared after its object.
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort port;
    shell::ControlPtr<shell::TDXDesktop> desktop;
    RecordingScreens screens;
    platform::ScopedDevice<MultiplayerScreens> useScreens{&CurrentMultiplayerScreens, &SetMultiplayerScreens, &screens};
    CountingFlowHooks flowHooks;
    platform::ScopedDevice<flow::GameFlowHooks> useFlow{&flow::CurrentGameFlowHooks, &flow::SetGameFlowHooks,
                                                        &flowHooks};
};

TEST_F(MultiGameTest, TheStartColoursThePlayersBySideAndFillsTheTablesAndFlags) {
    // Players 0 and 2 connected, 1 not; side 2 lists 2 before 1, side 3 an index past the table.
    HostSays(ServerState::Loading, 3, 1, 0b101);
    // Index i holds side i + 1: player 0 is on side 1, and players 2 and 1 are on side 2. Side 3
    // names player 7, whom a table of three doesn't have.
    std::array<MultiSide, 8> sides{};
    sides[0].playerCount = 1;
    sides[0].players[0] = 0;
    sides[1].playerCount = 2;
    sides[1].players[0] = 2;
    sides[1].players[1] = 1;
    sides[2].playerCount = 1;
    sides[2].players[0] = 7;
    Multi().SetSides(MultiDef{sides, {}, -1});
    world::CurrentTick = 0;

    BeginMultiGame(false);

    EXPECT_EQ(screens.calls, (std::vector<std::string>{"HideDesktopImage"}));
    const MultiGame game = Multi().Game();
    // The colour is the number of the side that lists the player, so players 1 and 2 share colour
    // 2.
    EXPECT_EQ(game.players[0].colour, 1);
    EXPECT_EQ(game.players[1].colour, 2);
    EXPECT_EQ(game.players[2].colour, 2);
    ASSERT_EQ(world::PlayerTable.count, 3);
    // Active comes from the connected mask 0b101: bits 0 and 2 are set, so P1 is in the table but
    // not active. A player who isn't connected still gets a name and a side.
    const std::vector<std::tuple<bool, std::string, int32_t>> expected = {
        {true, "P0", 1}, {false, "P1", 2}, {true, "P2", 2}};
    for (int32_t i = 0; i < 3; ++i) {
        const world::PlayerEntry& p = world::PlayerTable.players[i];
        EXPECT_EQ(std::make_tuple(p.active, p.name, p.side), expected[static_cast<size_t>(i)]) << "player " << i;
    }
    EXPECT_EQ(world::SidePlayerTable[1], 0);
    EXPECT_EQ(world::SidePlayerTable[2], 2) << "the first player the side lists";
    // Side 3 belongs in this range although it lists a player: index 7 matches nobody, so the side
    // ends up with no player, like the empty sides 4 to 8.
    for (int32_t s = 3; s <= 8; ++s) EXPECT_EQ(world::SidePlayerTable[s], world::NoPlayer) << "side " << s;
    EXPECT_TRUE(world::MultiplayerGame);
    EXPECT_TRUE(MultiFirstFrame);
    EXPECT_TRUE(ingame::MultiKeyHookOn);
    EXPECT_FALSE(ingame::MultiFrameHookOn) << "the lobby's showing switches it on";
    EXPECT_EQ(Lockstep().CmdsCount(), 0);
    EXPECT_EQ(Lockstep().NextTick(), 1);

    // The game's end goes through the hook the start set: the key hook off, the game left, the forms.
    screens.calls.clear();
    // The result is a global that the end hook reads to choose the won debriefing; it is put back
    // to 0 right after the call.
    flow::GameResult = WonInMultiplayerEnd;
    ingame::CallEndOfGameHook();
    flow::GameResult = 0;
    EXPECT_FALSE(ingame::MultiKeyHookOn);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"ShowMultiDebriefing won", "ShowDesktopImage"}));
    EXPECT_GT(port.CountOf(MultiMessageType::Leave), 0u) << "the game was left";
}

TEST_F(MultiGameTest, ATestStartShowsTheTestFormAtTickZeroAndMakesItOnce) {
    HostSays(ServerState::Running);
    // A tick other than 0 makes the reset by the test start visible.
    world::CurrentTick = 40;
    BeginMultiGame(true);
    EXPECT_EQ(world::CurrentTick, 0);
    EXPECT_EQ(world::PlayerTable.count, 0) << "a test start fills no tables";
    // The second start repeats the return setting and the showing but doesn't make the form again,
    // hence five calls and not six.
    BeginMultiGame(true);
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"MakeTestForm", "SetTestFormReturnToLobby", "ShowTestForm",
                                                       "SetTestFormReturnToLobby", "ShowTestForm"}));
}

TEST_F(MultiGameTest, LoadingRunsOneTickAndOneFrameAtTickZeroAndTheNextKeepAliveSaysLoaded) {
    HostSays(ServerState::Loading);
    BeginMultiGame(false);
    // The loading frame runs its tick and frame only at tick 0, so the tick is set here and the
    // keep-alive before that frame must still say not loaded.
    world::CurrentTick = 0;
    ASSERT_EQ(NextKeepAlive().at(0).loaded, 0);
    const uint32_t before = platform::GetTickCount();
    EXPECT_FALSE(MultiFrameWork());
    // The fake clock moves only when something advances it, so the time that passed is exactly the
    // frame work's sleep.
    EXPECT_EQ(platform::TicksElapsed(before, platform::GetTickCount()), LoadingFrameSleepMs);
    EXPECT_EQ(flowHooks.ticks, 1);
    EXPECT_EQ(flowHooks.frames, 1);
    // This step away from tick 0 is what keeps the next call from running a second tick and frame.
    EXPECT_EQ(world::CurrentTick, 1);
    // The reason is set even while the window may not show.
    EXPECT_EQ(WaitWindowReason(), 3);
    EXPECT_FALSE(WaitWindowShown()) << "not allowed";
    WaitWindowEnabled = true;
    EXPECT_FALSE(MultiFrameWork());
    EXPECT_EQ(flowHooks.ticks, 1) << "only at tick 0";
    EXPECT_EQ(flowHooks.frames, 1);
    EXPECT_TRUE(WaitWindowShown());
    EXPECT_EQ(NextKeepAlive().at(0).loaded, 1);
}

TEST_F(MultiGameTest, TeamSelectionRunsTheTeamFormOnceThenWaits) {
    HostSays(ServerState::TeamSelection);
    BeginMultiGame(false);
    screens.calls.clear();
    WaitWindowEnabled = true;
    screens.teamFormOpen = true;
    EXPECT_FALSE(MultiFrameWork());
    EXPECT_TRUE(screens.calls.empty()) << "the form is open already";
    screens.teamFormOpen = false;
    // The window is put up beforehand, so that finding it hidden after the call proves that the
    // frame work hid it before the form ran or on its way out.
    SetWaitWindow(WaitForTeams, true);
    EXPECT_FALSE(MultiFrameWork());
    EXPECT_EQ(screens.calls, std::vector<std::string>{"RunTeamForm"});
    EXPECT_FALSE(WaitWindowShown());
    EXPECT_EQ(NextKeepAlive().at(0).teamDone, 1);
    // The form has run once, so this call goes on to the waiting: no new RunTeamForm, and the
    // window comes back with reason 2.
    EXPECT_FALSE(MultiFrameWork());
    EXPECT_EQ(screens.calls.size(), 1u);
    EXPECT_EQ(WaitWindowReason(), 2);
    EXPECT_TRUE(WaitWindowShown());
}

TEST_F(MultiGameTest, RunningShowsEachNewMessageOnceAsAHintAndAConsoleLine) {
    HostSays(ServerState::Running);
    BeginMultiGame(false);
    // The chat below comes from player 2. The side set here goes with hint kind 23 in the expected
    // list, while the hints of the other messages have kind 0.
    world::PlayerTable.players[2].side = 3;
    std::vector<std::string> console;
    platform::ScopedHook lines(core::SetConsoleOutputHook, [&](const std::string& line) { console.push_back(line); });
    // Seven records make five hints: Joined and Removed show nothing. The chat's text is shown as
    // it stands, and the other texts are names to be put into the loaded texts.
    const std::vector<std::pair<MessageKind, std::u16string>> records = {
        {MessageKind::Joined, u"Ann"},  {MessageKind::Chat, u"[P2]  hello"}, {MessageKind::Left, u"Bob"},
        {MessageKind::Removed, u"Cid"}, {MessageKind::TimedOut, u"Dan"},     {MessageKind::Dropped, u"Eve"},
        {MessageKind::NewHost, u"Fay"}};
    for (size_t i = 0; i < records.size(); ++i) {
        MessageRecord record;
        // The indices run from 0 without a gap, because a client takes only the next record in
        // order.
        record.index = static_cast<int32_t>(i);
        record.kind = static_cast<int32_t>(records[i].first);
        record.sender = records[i].first == MessageKind::Chat ? 2 : 0;
        record.text = records[i].second;
        Multi().Dispatch(GameHost, record);
    }
    EXPECT_FALSE(MultiFrameWork());
    EXPECT_FALSE(MultiFirstFrame);
    EXPECT_EQ(WaitWindowReason(), 4);
    const std::vector<std::tuple<std::u16string, int32_t, int32_t>> hints = {{u"[P2]  hello", MessageHintMs, 23},
                                                                             {u"Bob left", MessageHintMs, 0},
                                                                             {u"Dan timed out", MessageHintMs, 0},
                                                                             {u"Eve dropped", MessageHintMs, 0},
                                                                             {u"Fay hosts now", MessageHintMs, 0}};
    ASSERT_EQ(shell::HintList.size(), hints.size());
    for (size_t i = 0; i < hints.size(); ++i) {
        const shell::THint& h = shell::HintList[i];
        EXPECT_EQ(std::make_tuple(h.text, h.life, h.kind), hints[i]) << "hint " << i;
        EXPECT_EQ(std::make_pair(h.targetX, h.targetY), std::make_pair(-1, -1));
    }
    EXPECT_EQ(console,
              (std::vector<std::string>{"[P2]  hello", "Bob left", "Dan timed out", "Eve dropped", "Fay hosts now"}));
    // Nothing new has arrived, so a second frame must leave the hints and the console lines as
    // they were.
    EXPECT_FALSE(MultiFrameWork());
    EXPECT_EQ(shell::HintList.size(), hints.size()) << "each record once";
    EXPECT_EQ(console.size(), hints.size());

    // The wait window shows exactly while the host waits and it is allowed.
    WaitStatus wait;
    wait.subType = 4;
    // A nonzero entry means that the host waits for that player. The window needs this and the
    // permission: the first frame has only the wait, the second has both, and the third has only
    // the permission.
    wait.players[0] = 1;
    Multi().Dispatch(GameHost, wait);
    MultiFrameWork();
    EXPECT_FALSE(WaitWindowShown());
    WaitWindowEnabled = true;
    MultiFrameWork();
    EXPECT_TRUE(WaitWindowShown());
    Multi().Dispatch(GameHost, WaitStatus{4, {}});
    MultiFrameWork();
    EXPECT_FALSE(WaitWindowShown());
}

TEST_F(MultiGameTest, WithoutAConnectionTheFrameWorkLeavesTheGame) {
    HostSays(ServerState::Running);
    BeginMultiGame(false);
    WaitWindowEnabled = true;
    // The connected frame returns false and clears the first-frame flag, so that the true seen
    // after the loss must come from leaving the game.
    EXPECT_FALSE(MultiFrameWork());
    EXPECT_FALSE(MultiFirstFrame);
    // The window is shown by hand, so that the last check proves that leaving hides it.
    SetWaitWindow(WaitInGame, true);
    Multi().Dispatch(GameHost, Status{});
    ASSERT_FALSE(Multi().Connected());
    // True tells the caller that the game is over for this client; the first-frame flag is set
    // again for the next start.
    EXPECT_TRUE(MultiFrameWork());
    EXPECT_TRUE(MultiFirstFrame);
    EXPECT_FALSE(WaitWindowShown());
}

// The end of the game in its order; the client is stopped only when the create/join form started it. The stop leaves
// the game's client stopped for good, so that case runs in a process of its own.
TEST_F(MultiGameTest, TheEndLeavesShowsTheDebriefingThePictureAndTheMenuAndStopsOnlyTheFormsClient) {
    HostSays(ServerState::Running);
    BeginMultiGame(false);
    screens.calls.clear();
    platform::ScopedHook menu(shell::SetShowMainMenuHook, [&] { screens.calls.push_back("ShowMainMenu"); });
    // The Leave datagram goes into the same list as the screens' calls, which lets the test see
    // that it was sent before the debriefing opened.
    port.onSend = [&](const fixtures::SentDatagram& sent) {
        if (TypeOf(sent.message) == MultiMessageType::Leave) screens.calls.push_back("Leave");
    };
    CreateJoinClientStarted = false;
    MultiGameEnded();
    // The handler is taken off before the later sends, which would otherwise add to the list.
    port.onSend = nullptr;
    EXPECT_FALSE(ingame::MultiKeyHookOn);
    ASSERT_FALSE(screens.calls.empty());
    EXPECT_EQ(screens.calls.front(), "Leave");
    // The client may send Leave more than once. The first must lead the list; the rest are removed
    // so that the forms' order can be compared exactly.
    std::erase(screens.calls, "Leave");
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"ShowMultiDebriefing", "ShowDesktopImage", "ShowMainMenu"}));
    EXPECT_FALSE(Multi().Stopped());

    // The statement runs in a child process, so the stopped client and the cleared flag stay
    // there. Exit code 0 needs both: the client stopped and CreateJoinClientStarted back to false.
    EXPECT_EXIT(
        {
            CreateJoinClientStarted = true;
            MultiGameEnded();
            std::exit(Multi().Stopped() && !CreateJoinClientStarted ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A real host on the test's thread between the game's client (a machine that falls silent) and another client.
class DroppedClientTest : public MultiGameTest {
protected:
    // The host tells the machines apart by these addresses, and Pump uses them to choose the
    // receiver. No client object stands behind OwnAt, the host's own player.
    const NetAddress SilentAt = IpAddress({192, 168, 9, 20}, 41000);
    const NetAddress OtherAt = IpAddress({192, 168, 9, 21}, 41000);
    const NetAddress OwnAt = IpAddress({127, 0, 0, 1}, 50000);

    void SetUp() override {
        MultiGameTest::SetUp();
        // This ends the base fixture's join to the played host, so that the client can join the
        // real one below.
        Multi().Dispatch(GameHost, Status{});
        server.SetPort(&hostPort);
        server.Started();
        // Datagrams wait in one queue, so that no endpoint is called while it sends.
        hostPort.onSend = [&](const fixtures::SentDatagram& sent) { queue.push_back({false, sent.to, sent}); };
        port.onSend = [&](const fixtures::SentDatagram& sent) { Post(SilentAt, sent); };
        otherPort.onSend = [&](const fixtures::SentDatagram& sent) { Post(OtherAt, sent); };
        other.SetPort(&otherPort);
        core::PacketBuffer packet;
        // The host's own player joins first, by a datagram built by hand, since the server takes
        // raw sealed bytes where the clients' Dispatch takes decoded messages. This player takes
        // place 0 among the remote clients; the answer has no receiver and is cleared with the
        // queue.
        Encode(Join{ProtocolVersion, u"Host", OwnAt, 1}, packet);
        core::SealPacket(packet);
        server.DatagramReceived(OwnAt, packet.Datagram().size(), packet.Datagram());
        queue.clear();
        // The order of the joins counts: this client is to take place 1 and the game's client
        // place 2, which the test checks by index. The host's answers arrive while Join is still
        // running, because Post pumps at once outside a timer step.
        other.Join(GameHost);
        Multi().Join(GameHost);
    }
    void TearDown() override {
        // The handlers go first, so that whatever the base TearDown makes the client send no
        // longer reaches the queue and the host.
        port.onSend = nullptr;
        otherPort.onSend = nullptr;
        hostPort.onSend = nullptr;
        MultiGameTest::TearDown();
    }
    // Both forms of the datagram travel along: the way to the host uses its bytes, and the way to
    // a client uses the decoded message.
    struct InFlight {
        bool toHost;
        NetAddress peer;  // the sender to the host, the receiver from it
        fixtures::SentDatagram sent;
    };
    void Post(const NetAddress& from, const fixtures::SentDatagram& sent) {
        queue.push_back({true, from, sent});
        // During a timer step the datagram just waits, and Step pumps afterwards. If a send
        // happens inside a delivery, the nested Pump returns at once and the outer loop takes the
        // new entry.
        if (!timerRunning) Pump();
    }
    // A client's timer step; what it sent is delivered after the step, as its socket thread would.
    void Step(TMulti& client) {
        timerRunning = true;
        client.ClientTimer();
        timerRunning = false;
        Pump();
    }
    void Pump() {
        // This guard keeps deliveries from nesting: an answer sent while an endpoint handles a
        // datagram waits until that endpoint has returned.
        if (pumping) return;
        pumping = true;
        while (!queue.empty()) {
            // The entry is copied and removed before delivery, since the delivery may add answers
            // to the queue. The loop delivers those too, so a request and its answer are both done
            // when Pump returns. Datagrams for an address that belongs to neither client are
            // discarded.
            const InFlight next = queue.front();
            queue.pop_front();
            if (next.toHost) {
                server.DatagramReceived(next.peer, next.sent.bytes.size(), next.sent.bytes);
            } else if (SameAddress(next.peer, SilentAt)) {
                Multi().Dispatch(GameHost, next.sent.message);
            } else if (SameAddress(next.peer, OtherAt)) {
                other.Dispatch(GameHost, next.sent.message);
            }
        }
        pumping = false;
    }

    std::deque<InFlight> queue;
    bool pumping = false;
    bool timerRunning = false;
    fixtures::RecordingPort hostPort;
    fixtures::RecordingPort otherPort;
    TServer server;
    TMulti other;
};

TEST_F(DroppedClientTest, AClientDroppedAfterTenSilentSecondsIsToldAtItsNextKeepAliveAndLeaves) {
    ASSERT_TRUE(Multi().Connected());
    ASSERT_TRUE(other.Connected());
    // Their first keep-alives seat them in the lobby, in the order they joined.
    for (int step = 0; step < 20 && server.RemoteClients().size() < 3; ++step) {
        clock.Advance(100);
        // The other client steps first, to be seated before the game's client. The count of three
        // to reach includes the host's own player.
        for (TMulti* client : {&other, &Multi()}) Step(*client);
    }
    ASSERT_EQ(server.RemoteClients().size(), 3u);
    // The change alone reaches no client. Each learns the state from the answer to a keep-alive,
    // hence the loop that follows.
    server.SetState(ServerState::Running);
    // The next keep-alives bring the state.
    for (int step = 0; step < 100 && Multi().HostState() != static_cast<uint8_t>(ServerState::Running); ++step) {
        clock.Advance(100);
        for (TMulti* client : {&Multi(), &other}) Step(*client);
    }
    ASSERT_EQ(Multi().HostState(), static_cast<uint8_t>(ServerState::Running));
    BeginMultiGame(false);
    EXPECT_FALSE(MultiFrameWork());

    // The game's machine falls silent; the other one keeps talking and, after ten seconds, drops the waited.
    for (int step = 0; step < 101; ++step) {
        clock.Advance(100);
        // Only the other client is stepped, although the clock is common to all: 101 steps of 100
        // ms make 10.1 seconds, just past the ten that the game's client must be silent.
        Step(other);
    }
    // The request is pumped to the host within this call, so the next line can already see the
    // mark.
    other.DropWaitedPlayers(static_cast<uint8_t>(ServerState::Running));
    ASSERT_TRUE(server.RemoteClients().at(2).gone) << "the game's machine joined third";
    EXPECT_TRUE(Multi().Connected()) << "nothing told it yet";
    // The dropped client still believes itself connected, so its frame work goes on with the game.
    EXPECT_FALSE(MultiFrameWork());

    port.Clear();
    for (int step = 0; step < 20 && port.All<KeepAlive>().empty(); ++step) {
        clock.Advance(100);
        // The keep-alive and the host's answer to it are both delivered within this step, so the
        // client is disconnected as soon as the loop ends.
        Step(Multi());
    }
    // The loop looks after each step and stops at the first keep-alive, so a single one was enough
    // to learn of the drop.
    ASSERT_EQ(port.All<KeepAlive>().size(), 1u);
    EXPECT_FALSE(Multi().Connected()) << "the status with member 0";
    EXPECT_TRUE(MultiFrameWork());
}

}  // namespace
}  // namespace multi_game_test
}  // namespace net

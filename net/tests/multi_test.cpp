// The multiplayer client driven on the test's own thread with the fake clock: what it sends lands in a recording port,
// and what it receives goes in through Dispatch. The wire cases put a real host (also on the test's thread) at the
// other end, with datagrams queued between the two and delivered by the test, which can lose them on the way.
#include "net/multi.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "net/map_description.h"
#include "net/messages.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "shell/command_line.h"
#include "tests/fixtures/recording_port.h"

namespace net {
namespace {

const NetAddress HostAt = IpAddress({192, 168, 9, 1}, 27963);
const NetAddress Stranger = IpAddress({192, 168, 9, 66}, 27963);
const NetAddress ClientAt = IpAddress({192, 168, 9, 20}, 41000);
const NetAddress PhantomHost = IpAddress({127, 0, 0, 1}, 50000);

void LoadJoinTexts() {
    core::LoadTextTable(
        core::BuildTextTable("879\tfull\n880\tlocked\n881\tstarted\n883\tno answer\n884\tversion\n", "join texts"),
        "join texts");
}

Players TableOf(int32_t version, uint8_t count, uint8_t own) {
    Players players;
    players.tableVersion = version;
    players.count = count;
    players.ownIndex = own;
    for (uint8_t i = 0; i < count && i < MaxPlayers; ++i) {
        players.entries[i].name = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        players.entries[i].id = static_cast<int16_t>(i + 1);
        players.entries[i].side = static_cast<int8_t>(i);
        players.entries[i].address = IpAddress({10, 0, 0, static_cast<uint8_t>(i + 1)}, 2000);
    }
    return players;
}

Status MemberStatus() {
    Status status;
    status.member = 1;
    status.hostState = 1;
    status.msPerTick = 30;
    return status;
}

class MultiTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadJoinTexts();
        multi.SetPort(&port);
    }
    void TearDown() override { shell::StartupSwitches.joinAtStart = false; }

    // Joins HostAt, which accepts at once.
    void Connect() {
        port.onSend = [&](const fixtures::SentDatagram& sent) {
            if (TypeOf(sent.message) == MultiMessageType::Join) multi.Dispatch(HostAt, JoinResult{0});
        };
        multi.Join(HostAt);
        port.onSend = nullptr;
        ASSERT_TRUE(multi.Connected());
        port.Clear();
    }
    void Tick(uint32_t ms) {
        clock.Advance(ms);
        multi.ClientTimer();
    }
    size_t SentOf(MultiMessageType type) const { return port.CountOf(type); }
    uint32_t Drops(DropReason reason) const { return multi.Drops().Count(reason); }

    platform::FakeClock clock{100000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort port;
    TMulti multi;
};

// ---- Finding hosts ----

TEST_F(MultiTest, AServerLeavesTheListTwoSecondsAfterItsAnswerAndTheNamesWithTheLast) {
    const NetAddress second = IpAddress({192, 168, 9, 2}, 27963);
    multi.Dispatch(HostAt, ServerInfo{2, 12, u"Alpha", 7});
    multi.Dispatch(HostAt, ServerInfo{3, 12, u"Alpha", 7});  // the same host again: one entry
    multi.Dispatch(HostAt, Names{u"Ann\rBob\r"});
    Tick(1000);
    multi.Dispatch(second, ServerInfo{1, 12, u"Beta", 8});
    ASSERT_EQ(multi.Servers().size(), 2u);
    EXPECT_EQ(multi.Servers()[0].players, 3);
    EXPECT_EQ(multi.Servers()[1].gameName, u"Beta");
    Tick(999);
    EXPECT_EQ(multi.Servers().size(), 2u) << "Alpha still listed at 1999 ms";
    Tick(1);
    ASSERT_EQ(multi.Servers().size(), 1u) << "Alpha gone at 2000 ms";
    EXPECT_TRUE(SameAddress(multi.Servers()[0].address, second));
    EXPECT_EQ(multi.NamesText(), u"Ann\rBob\r") << "kept while a server is listed";
    Tick(999);
    EXPECT_EQ(multi.Servers().size(), 1u);
    Tick(1);
    EXPECT_TRUE(multi.Servers().empty());
    EXPECT_EQ(multi.NamesText(), u"") << "cleared with the last one";
}

// ---- Joining ----

TEST_F(MultiTest, JoinResultsSetTheStatusTexts) {
    struct Case {
        int result;  // -1: no answer
        bool connected;
        std::u16string text;
    };
    const Case cases[] = {
        {0, true, u""},         {1, false, u"full"},    {2, false, u"locked"},
        {3, false, u"started"}, {5, false, u"version"}, {-1, false, u"no answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        TMulti client;
        client.SetPort(&port);
        std::vector<std::u16string> shown;
        client.SetStatusCallback([&](const std::u16string& text, void*) { shown.push_back(text); }, nullptr);
        port.Clear();
        port.onSend = [&](const fixtures::SentDatagram& sent) {
            if (c.result >= 0 && TypeOf(sent.message) == MultiMessageType::Join) {
                client.Dispatch(HostAt, JoinResult{static_cast<uint8_t>(c.result)});
            }
        };
        client.Join(HostAt);
        port.onSend = nullptr;
        EXPECT_EQ(client.Connected(), c.connected);
        EXPECT_FALSE(client.Joining());
        EXPECT_EQ(client.StatusText(), c.text);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], u"no answer") << "shown while connecting";
        EXPECT_EQ(client.HostState(), c.connected ? 1 : TMulti::NotConnected);
        if (c.result >= 0) {
            EXPECT_EQ(SentOf(MultiMessageType::Join), 1u);
        }
    }
}

TEST_F(MultiTest, AnUnansweredJoinTriesTwentyTimesOrAHundredAndFiftyWithTheSwitch) {
    for (bool joinSwitch : {false, true}) {
        SCOPED_TRACE(joinSwitch);
        shell::StartupSwitches.joinAtStart = joinSwitch;
        port.Clear();
        std::vector<uint32_t> times;
        port.onSend = [&](const fixtures::SentDatagram& sent) {
            if (TypeOf(sent.message) != MultiMessageType::Join) return;
            times.push_back(clock.TickCount());
            const net::Join& join = std::get<net::Join>(sent.message);
            EXPECT_EQ(join.version, ProtocolVersion);
            EXPECT_EQ(join.name, u"asdf");
            EXPECT_TRUE(SameAddress(join.target, HostAt));
            EXPECT_EQ(join.hostFlag, 0);
            EXPECT_TRUE(SameAddress(sent.to, HostAt));
        };
        multi.Join(HostAt);
        port.onSend = nullptr;
        ASSERT_EQ(times.size(), joinSwitch ? 150u : 20u);
        for (size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], 200u);
            EXPECT_LT(times[i] - times[i - 1], 220u) << "the rounds come every 10 ms";
        }
        EXPECT_EQ(multi.StatusText(), u"no answer");
        EXPECT_FALSE(multi.Connected());
    }
}

TEST_F(MultiTest, AJoinResultFromAnotherAddressIsCountedAndChangesNothing) {
    port.onSend = [&](const fixtures::SentDatagram& sent) {
        if (TypeOf(sent.message) == MultiMessageType::Join) multi.Dispatch(Stranger, JoinResult{0});
    };
    multi.Join(HostAt);
    port.onSend = nullptr;
    EXPECT_FALSE(multi.Connected());
    EXPECT_EQ(multi.HostAddress().Family(), NoFamily);
    EXPECT_EQ(multi.StatusText(), u"no answer");
    EXPECT_EQ(Drops(DropReason::NotFromHost), 20u);
    // Not joining: a result from the host itself is not taken either.
    multi.Dispatch(HostAt, JoinResult{0});
    EXPECT_FALSE(multi.Connected());
}

TEST_F(MultiTest, JoinWhileConnectedAndHostAfterStopClientDoNothing) {
    Connect();
    multi.Join(Stranger);
    EXPECT_TRUE(port.Sent().empty());
    EXPECT_TRUE(SameAddress(multi.HostAddress(), HostAt));

    TMulti stopped;
    stopped.SetPort(&port);
    stopped.StopClient();
    ASSERT_TRUE(stopped.Stopped());
    port.Clear();
    stopped.Host();
    stopped.Join(HostAt);
    stopped.QueryServers();
    EXPECT_TRUE(port.Sent().empty());
    EXPECT_EQ(CurrentServer(), nullptr);
    EXPECT_FALSE(stopped.Hosting());
    EXPECT_EQ(stopped.StatusText(), u"");
}

// A client played in one game, stopped and started again joins the next with a clean game block: none of the first
// game's players, options, sides, chat recipients or own command bits.
TEST_F(MultiTest, AClientStoppedAndStartedAgainJoinsWithACleanGameBlock) {
    multi.SetTestDriven(true);
    multi.StartClient();
    Connect();
    multi.Dispatch(HostAt, TableOf(1, 3, 2));
    Options options{1, u"Hills\\1", 77, 1, {}, {}};
    options.mapParams[3] = 5;
    options.teamLocation[0] = 2;
    multi.Dispatch(HostAt, options);
    MultiDef def;
    def.localSide = 3;
    def.colors[2].names = u"P2 ";
    def.colors[2].playerCount = 1;
    def.colors[2].players[0] = 2;
    def.teams[0].sideCount = 1;
    multi.SetSides(def);
    multi.SetRecipients({1, 0, 1, 0, 0, 0, 0, 1});
    multi.AddMyCommand("first");
    {
        const MultiGame first = multi.Game();
        ASSERT_EQ(first.playerCount, 3);
        ASSERT_EQ(first.mapName, u"Hills\\1");
        ASSERT_EQ(first.def.colors[2].recipient, 1);
        ASSERT_EQ(multi.MyCommands().at(0).playerSequence >> 28, 3u) << "own index 2";
    }
    multi.StopClient();
    ASSERT_TRUE(multi.Stopped());
    multi.StartClient();
    EXPECT_FALSE(multi.Stopped());
    ASSERT_TRUE(multi.Running());

    Connect();
    const MultiGame second = multi.Game();
    EXPECT_EQ(second.playerCount, 0);
    EXPECT_EQ(second.localIndex, 0);
    EXPECT_EQ(second.seed, NoGameSeed);
    EXPECT_EQ(second.mapName, u"");
    EXPECT_EQ(second.mapParams, (std::array<int32_t, 30>{}));
    EXPECT_EQ(second.teamLocation, (std::array<uint8_t, 8>{}));
    EXPECT_EQ(second.def, MultiDef{}) << "no sides and no chat recipients of the first game";
    for (const MultiPlayer& player : second.players) EXPECT_EQ(player, MultiPlayer{});
    multi.AddMyCommand("second");
    EXPECT_EQ(multi.MyCommands().at(0).playerSequence >> 28, 1u) << "own index 0 until the host's table says more";
    // The new host's table fills it as usual.
    multi.Dispatch(HostAt, TableOf(1, 2, 1));
    EXPECT_EQ(multi.Game().playerCount, 2);
    EXPECT_EQ(multi.Game().players[0].name, u"P0");
}

// ---- Staying connected ----

TEST_F(MultiTest, AStatusWithMemberZeroDisconnectsAtOnce) {
    Connect();
    multi.Dispatch(HostAt, Options{3, u"Hills\\1", 1234, 0, {}, {}});
    ASSERT_EQ(multi.Game().seed, 1234);
    Status bare;
    multi.Dispatch(HostAt, bare);
    EXPECT_FALSE(multi.Connected());
    EXPECT_EQ(multi.HostState(), TMulti::NotConnected);
    EXPECT_EQ(multi.Game().seed, NoGameSeed);
    EXPECT_EQ(multi.HostAddress().Family(), NoFamily);
}

TEST_F(MultiTest, InTheLobbyTheHostIsSilentAfterFourSecondsAndLostAfterTen) {
    Connect();
    Tick(4000);
    EXPECT_FALSE(multi.HostSilent());
    EXPECT_EQ(SentOf(MultiMessageType::KeepAlive), 1u) << "the first keep-alive at once";
    Tick(1);
    EXPECT_TRUE(multi.HostSilent());
    EXPECT_TRUE(multi.Connected());
    // A status ends the silence.
    multi.Dispatch(HostAt, MemberStatus());
    Tick(100);
    EXPECT_FALSE(multi.HostSilent());
    Tick(9900);
    EXPECT_TRUE(multi.Connected());
    EXPECT_FALSE(multi.HostLost());
    Tick(1);
    EXPECT_FALSE(multi.Connected());
    EXPECT_TRUE(multi.HostLost());
}

TEST_F(MultiTest, KeepAlivesGoEverySecondAndAStatusAsksForWhatIsNewer) {
    Connect();
    for (int i = 0; i < 25; ++i) Tick(100);
    EXPECT_EQ(SentOf(MultiMessageType::KeepAlive), 3u) << "at 0, 1000 and 2000 ms";
    port.Clear();
    Status status = MemberStatus();
    status.tableVersion = 4;
    status.optionsVersion = 2;
    status.messageCount = 1;
    status.msPerTick = 0;
    status.pause = 1;
    status.connectedMask = 0b101;
    multi.Dispatch(HostAt, TableOf(4, 3, 1));
    multi.Dispatch(HostAt, status);
    EXPECT_EQ(SentOf(MultiMessageType::AskPlayers), 0u) << "the table of version 4 is held";
    EXPECT_EQ(SentOf(MultiMessageType::AskOptions), 1u);
    ASSERT_EQ(port.All<AskMessages>().size(), 1u);
    EXPECT_EQ(port.All<AskMessages>()[0].firstMissing, 0);
    EXPECT_EQ(multi.MsPerTick(), 1u) << "a period of 0 gives 1 ms per tick";
    EXPECT_TRUE(multi.PauseFlag());
    MultiGame game = multi.Game();
    EXPECT_EQ(game.players[0].present, 1);
    EXPECT_EQ(game.players[1].present, 0);
    EXPECT_EQ(game.players[2].present, 1);
    EXPECT_EQ(game.localIndex, 1);
}

TEST_F(MultiTest, LeaveSendsEighteenTenTimesAtMostAndTheNextStepDisconnects) {
    Connect();
    multi.Leave();
    EXPECT_EQ(SentOf(MultiMessageType::Leave), 10u);
    EXPECT_TRUE(multi.Connected());
    EXPECT_TRUE(multi.LeaveFailed());
    Tick(100);
    EXPECT_FALSE(multi.Connected());
    EXPECT_FALSE(multi.LeaveFailed());

    // A host that answers: one leave, then the status with member 0 ends the connection.
    Connect();
    port.onSend = [&](const fixtures::SentDatagram& sent) {
        if (TypeOf(sent.message) == MultiMessageType::Leave) multi.Dispatch(HostAt, Status{});
    };
    multi.Leave();
    port.onSend = nullptr;
    EXPECT_EQ(SentOf(MultiMessageType::Leave), 1u);
    EXPECT_FALSE(multi.Connected());
    EXPECT_FALSE(multi.LeaveFailed());
}

TEST_F(MultiTest, WhileRunningASilentHostMakesTheGameWaitAndCommandsRepeat) {
    Connect();
    Status running = MemberStatus();
    running.hostState = 4;
    multi.Dispatch(HostAt, TableOf(1, 2, 1));
    multi.Dispatch(HostAt, running);
    multi.AddMyCommand("");
    multi.AddMyCommand("M 1 2");
    ASSERT_EQ(multi.MyCommands().size(), 1u);
    EXPECT_EQ(multi.MyCommands()[0].playerSequence, MakeSequence(1, 1));
    port.Clear();
    Tick(100);
    Tick(100);
    EXPECT_EQ(port.All<Commands>().size(), 2u) << "each step until the ticks echo it";
    EXPECT_EQ(port.All<Commands>()[0].text, "M 1 2");
    Tick(2800);
    EXPECT_FALSE(multi.Waiting());
    Tick(1);
    EXPECT_TRUE(multi.Waiting());
    EXPECT_EQ(multi.Game().players[0].waitedFor, 1) << "the host's player";
}

// ---- What peers may not do ----

TEST_F(MultiTest, BadPlayerTablesAndOptionsAndStrangersChangeNothingAndAreCounted) {
    Connect();
    multi.Dispatch(HostAt, TableOf(2, 3, 1));
    multi.Dispatch(HostAt, Options{2, u"Hills\\1", 55, 0, {}, {}});
    const MultiGame before = multi.Game();

    Players thirteen = TableOf(3, 12, 1);
    thirteen.count = 13;
    Players ownPastCount = TableOf(3, 2, 2);
    Players team9 = TableOf(3, 3, 1);
    team9.entries[2].team = 9;
    Players nation4 = TableOf(3, 3, 1);
    nation4.entries[0].nation = 4;
    Players side12 = TableOf(3, 3, 1);
    side12.entries[1].side = 12;
    struct Case {
        const char* name;
        Message message;
        DropReason reason;
        NetAddress from = HostAt;
    };
    const Case cases[] = {
        {"13 players", thirteen, DropReason::BadField},
        {"own index 2 of 2", ownPastCount, DropReason::BadField},
        {"team 9", team9, DropReason::BadField},
        {"nation 4", nation4, DropReason::BadField},
        {"side 12", side12, DropReason::BadField},
        {"map ..\\x\\y", Options{3, u"..\\x\\y", 1, 0, {}, {}}, DropReason::BadField},
        {"map ..\\x", Options{3, u"..\\x", 1, 0, {}, {}}, DropReason::BadField},
        {"map without variant", Options{3, u"Hills", 1, 0, {}, {}}, DropReason::BadField},
        {"map with a slash", Options{3, u"Hills\\a/b", 1, 0, {}, {}}, DropReason::BadField},
        {"absolute map", Options{3, u"C:\\x", 1, 0, {}, {}}, DropReason::BadField},
        {"location 9", Options{3, u"Hills\\2", 1, 0, {}, {0, 0, 9}}, DropReason::BadField},
        {"a table from a stranger", TableOf(3, 3, 1), DropReason::NotFromHost, Stranger},
        {"options from a stranger", Options{3, u"Hills\\2", 1, 0, {}, {}}, DropReason::NotFromHost, Stranger},
        {"host lost from a non-player", EmptyMessage{MultiMessageType::HostLost}, DropReason::NotPermitted, Stranger},
        {"a client's message", KeepAlive{}, DropReason::NotPermitted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t dropped = Drops(c.reason);
        multi.Dispatch(c.from, c.message);
        EXPECT_EQ(Drops(c.reason), dropped + 1);
        const MultiGame after = multi.Game();
        EXPECT_EQ(after.players, before.players);
        EXPECT_EQ(after.playerCount, before.playerCount);
        EXPECT_EQ(after.mapName, before.mapName);
        EXPECT_EQ(after.seed, before.seed);
        EXPECT_EQ(after.teamLocation, before.teamLocation);
        EXPECT_EQ(multi.HeldTableVersion(), 2);
        EXPECT_EQ(multi.HeldOptionsVersion(), 2);
    }
    // A folder's unnamed variant ("MultiDesc.wri") is a map name too.
    multi.Dispatch(HostAt, Options{3, u"Crossing\\", 1, 0, {}, {}});
    EXPECT_EQ(multi.Game().mapName, u"Crossing\\");
    EXPECT_EQ(SplitMapName(multi.Game().mapName), std::make_pair(std::u16string(u"Crossing"), std::u16string()));
    // The same table from the host, in range, is taken.
    multi.Dispatch(HostAt, TableOf(3, 4, 1));
    EXPECT_EQ(multi.Game().playerCount, 4);
    // Host lost from a present player starts the host migration (net/tests/migration_test.cpp).
}

TEST_F(MultiTest, ChatCarriesItsRecipientsAndTheSenderName) {
    Connect();
    multi.Dispatch(HostAt, TableOf(1, 3, 2));
    multi.SendChatToAll(u"hello");
    multi.Pause();
    std::vector<Chat> chats = port.All<Chat>();
    ASSERT_EQ(chats.size(), 3u) << "each send repeats the unacknowledged ones";
    EXPECT_EQ(chats[0].text, u"012\x01hello");
    EXPECT_EQ(chats[2].index, 1);
    EXPECT_EQ(chats[2].text, u"#PAUSE#");
    port.Clear();
    multi.SendChat(u"quiet");
    ASSERT_EQ(multi.ChatTexts().size(), 3u);
    EXPECT_EQ(multi.ChatTexts()[2], u"\x01[P2]  quiet") << "no side is a recipient before the game set-up";
}

// ---- Through a host ----

// The client and a host on the test's thread. Datagrams wait in a queue between them; what the client sends is
// delivered at once (the host's answers too), what the host sends on its own timer when the test pumps. The way to
// the host can be cut, and single datagrams to the client can be held back.
class WireTest : public MultiTest {
protected:
    struct InFlight {
        bool toHost;
        fixtures::SentDatagram sent;
    };

    void SetUp() override {
        LoadJoinTexts();
        server.SetPort(&hostPort);
        server.Started();
        multi.SetPort(&port);
        port.onSend = [&](const fixtures::SentDatagram& sent) {
            queue.push_back({true, sent});
            Pump();
        };
        hostPort.onSend = [&](const fixtures::SentDatagram& sent) { queue.push_back({false, sent}); };
        // The host's own player, which never speaks again.
        core::PacketBuffer packet;
        Encode(net::Join{ProtocolVersion, u"Host", PhantomHost, 1}, packet);
        core::SealPacket(packet);
        server.DatagramReceived(PhantomHost, packet.Datagram().size(), packet.Datagram());
        queue.clear();
        multi.Join(HostAt);
        ASSERT_TRUE(multi.Connected());
        // The first step's keep-alive brings the status, and with it the table, the options and the joining.
        Step();
    }
    void Pump() {
        if (pumping) return;
        pumping = true;
        while (!queue.empty()) {
            InFlight next = queue.front();
            queue.pop_front();
            if (next.toHost) {
                if (hostCut) continue;
                if (loseToHost > 0) {
                    --loseToHost;
                    continue;
                }
                server.DatagramReceived(ClientAt, next.sent.bytes.size(), next.sent.bytes);
            } else if (SameAddress(next.sent.to, ClientAt)) {
                if (holdToClient) {
                    held.push_back(next.sent);
                    continue;
                }
                multi.Dispatch(HostAt, next.sent.message);
            }
        }
        pumping = false;
    }
    // The client's timer step; the host keeps its player alive meanwhile.
    void Step(uint32_t ms = 100) {
        Tick(ms);
        Pump();
    }
    const TClientInfo& Remote() const { return server.RemoteClients().at(1); }

    fixtures::RecordingPort hostPort;
    TServer server;
    std::deque<InFlight> queue;
    std::vector<fixtures::SentDatagram> held;
    bool pumping = false;
    bool hostCut = false;
    int loseToHost = 0;  // the next datagrams to the host that are lost
    bool holdToClient = false;
};

// The host refuses a command with a byte below 32 and takes a player's commands only in sequence: a client that
// queued one would repeat it for ever, and every later command would wait behind it. It queues none.
TEST_F(WireTest, ACommandWithAControlByteIsNotQueuedAndTheNextGoesThrough) {
    server.SetState(ServerState::Running);
    for (int i = 0; i < 10 && multi.HostState() != 4; ++i) Step();
    ASSERT_EQ(multi.HostState(), 4);
    multi.AddMyCommand(
        std::string("M 1\x01"
                    "2",
                    5));
    multi.AddMyCommand("M 3 4");
    ASSERT_EQ(multi.MyCommands().size(), 1u);
    EXPECT_EQ(SequenceCount(multi.MyCommands()[0].playerSequence), 1u);
    Step();
    EXPECT_EQ(Remote().acceptedCommands, 1u);
    EXPECT_EQ(server.Drops().Count(DropReason::ControlByteInCommand), 0u);
    const core::TTickHist& history = server.History();
    ASSERT_GT(history.Count(), 0);
    EXPECT_EQ(history.Get(history.Count() - 1).Text(), "M 3 4");
}

TEST_F(WireTest, SettingsQueuedWhileTheHostIsCutArriveInOrderAndARefusedOneLeavesTheQueue) {
    hostCut = true;
    multi.SetLobbyValue(0, 0, u"First");
    multi.SetLobbyValue(12, 1);  // the lock is the host's player's alone: refused, but its number is used up
    multi.SetLobbyValue(0, 0, u"Second");
    multi.SetLobbyValue(5, 3);
    port.Clear();
    Step();
    Step();
    std::vector<Setting> sent = port.All<Setting>();
    ASSERT_EQ(sent.size(), 8u) << "all four again at every step";
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].sequence, i % 4 + 1);
    EXPECT_EQ(multi.QueuedSettings().size(), 4u);

    hostCut = false;
    Step();
    EXPECT_EQ(Remote().lastSetting, 4u);
    EXPECT_EQ(Remote().name, u"Second");
    EXPECT_EQ(Remote().colour, 3);
    EXPECT_FALSE(server.Locked());
    EXPECT_EQ(server.Drops().Count(DropReason::NotPermitted), 1u);
    EXPECT_EQ(multi.QueuedSettings().size(), 4u) << "acknowledged only by a status";
    // The keep-alive of the next second brings the status.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_TRUE(multi.QueuedSettings().empty());
    EXPECT_EQ(multi.Game().players[1].name, u"Second") << "the newer table was asked for";
    port.Clear();
    Step();
    EXPECT_TRUE(port.All<Setting>().empty());
}

TEST_F(WireTest, AChatTextIsSentEveryStepUntilAStatusAcknowledgesIt) {
    hostCut = true;
    multi.SendChatToAll(u"anyone?");
    port.Clear();
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(port.All<Chat>().size(), 5u);
    hostCut = false;
    Step();
    EXPECT_EQ(Remote().nextChat, 1);
    port.Clear();
    Step();
    EXPECT_EQ(port.All<Chat>().size(), 1u) << "taken, not yet acknowledged";
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(multi.ChatAcknowledged(), 1);
    port.Clear();
    Step();
    EXPECT_TRUE(port.All<Chat>().empty());
    // The host posted it to everybody named: the client got its own chat back.
    ASSERT_EQ(multi.Messages().size(), 2u);
    EXPECT_EQ(multi.Messages()[1].text, u"anyone?");
}

// The host removes a lobby player it has not heard for more than 5 s; five keep-alives lost in a row, one a second,
// would reach that. Here the host's timer runs too, and its own player speaks at every step.
TEST_F(WireTest, FiveKeepAlivesLostInARowDoNotCostTheClientItsPlaceInTheLobby) {
    core::PacketBuffer hostPlayer;
    Encode(KeepAlive{}, hostPlayer);
    core::SealPacket(hostPlayer);
    auto step = [&] {
        Step();
        server.DatagramReceived(PhantomHost, hostPlayer.Datagram().size(), hostPlayer.Datagram());
        server.TimerTick();
    };
    port.Clear();
    loseToHost = 5;
    for (int i = 0; i < 35; ++i) step();
    EXPECT_EQ(loseToHost, 0);
    // At 1, 2 and 3 s, then at every step from 3.1 s until a status came (the third of those went through).
    EXPECT_EQ(SentOf(MultiMessageType::KeepAlive), 6u);
    // Answered again: once a second. The host's limit passes 5.1 s after it last heard the client before the loss.
    port.Clear();
    for (int i = 0; i < 20; ++i) step();
    EXPECT_EQ(SentOf(MultiMessageType::KeepAlive), 2u) << "at 4.4 and 5.4 s";
    EXPECT_EQ(server.RemoteClients().size(), 2u) << "still in the host's table";
    EXPECT_TRUE(multi.Connected());
    EXPECT_FALSE(multi.HostSilent());
}

TEST_F(WireTest, MessageRecordsOutOfOrderAreDroppedAndFetchedAgainInOrder) {
    ASSERT_EQ(multi.Messages().size(), 1u) << "its own joining";
    holdToClient = true;
    server.PostMessage(0, MessageKind::Chat, u"1\x01one");
    server.PostMessage(0, MessageKind::Chat, u"1\x01two");
    server.PostMessage(0, MessageKind::Chat, u"1\x01three");
    Pump();
    ASSERT_EQ(held.size(), 3u);
    holdToClient = false;
    // The last one first: not the next index, dropped.
    multi.Dispatch(HostAt, held[2].message);
    multi.Dispatch(HostAt, held[0].message);
    ASSERT_EQ(multi.Messages().size(), 2u);
    multi.Dispatch(HostAt, held[2].message);
    EXPECT_EQ(multi.Messages().size(), 2u);
    // The next status shows four records kept for the client; it asks from the third.
    for (int i = 0; i < 10; ++i) Step();
    std::vector<MessageRecord> records = multi.Messages();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].text, u"one");
    EXPECT_EQ(records[2].text, u"two");
    EXPECT_EQ(records[3].text, u"three");
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].index, static_cast<int32_t>(i));
}

}  // namespace
}  // namespace net

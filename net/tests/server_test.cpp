// The game host driven on the test's own thread: datagrams go in through DatagramReceived, the timer steps on the fake
// clock, and everything it sends lands in a recording port. The last case runs it on real sockets.
#include "net/server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/mp_containers.h"
#include "net/messages.h"
#include "net/net_ports.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "platform/udp_socket.h"
#include "tests/fixtures/recording_port.h"

namespace net {
namespace {

// The address every joiner sends to: the host as the network sees it.
const NetAddress HostSeen = IpAddress({192, 168, 7, 1}, 27963);
// The host's own client sits on loopback. Join uses this address to choose the target, and the
// tests use it wherever a message is accepted only from the host's player.
const NetAddress OwnClient = IpAddress({127, 0, 0, 1}, 50000);

NetAddress Peer(int n) {
    return IpAddress({192, 168, 7, static_cast<uint8_t>(10 + n)}, static_cast<uint16_t>(40000 + n));
}

// The fixture needs no thread and no real waiting: From puts a datagram into the server, Tick
// moves the fake clock and runs one timer step, and the answers are read from the recording port.
// Tests that count answers call port.Clear() first, because the port keeps what was sent since the
// last clear.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetPort(&port);
        server.Started();
    }

    // Encodes and seals the message as a peer would, then hands over the bytes with their size, so
    // a test message passes through the server's own reading of datagrams instead of skipping it.
    void From(const NetAddress& sender, const Message& message) {
        core::PacketBuffer packet;
        Encode(message, packet);
        core::SealPacket(packet);
        std::span<const uint8_t> datagram = packet.Datagram();
        server.DatagramReceived(sender, datagram.size(), datagram);
    }

    // The join result the sender got, or -1 for none. A joiner given a pending seat then keeps alive, as a client
    // does at once, and is seated, unless `seat` is off.
    int Join(const NetAddress& sender, const std::u16string& name, bool hostFlag = false,
             int32_t version = ProtocolVersion, bool seat = true) {
        // Cleared first, so that the result read below belongs to this join and not to an earlier
        // one from the same address.
        port.Clear();
        net::Join join;
        join.version = version;
        join.name = name;
        // The target is the address the joiner believes it is sending to. The server takes the
        // host's public address from it, as JoinMatrix checks, so remote players must name
        // HostSeen and not loopback.
        join.target = sender.bytes == OwnClient.bytes ? IpAddress({127, 0, 0, 1}, 27963) : HostSeen;
        join.hostFlag = hostFlag ? 1 : 0;
        From(sender, join);
        std::vector<JoinResult> results = port.To<JoinResult>(sender);
        const int result = results.empty() ? -1 : results.back().result;
        // Looked up before any keep-alive is sent, as that first keep-alive turns the pending seat
        // into a player. A refused join or a repeated one from a seated player leaves nothing
        // pending, so no keep-alive follows.
        const bool pending = std::any_of(server.PendingSeats().begin(), server.PendingSeats().end(),
                                         [&](const TClientInfo& c) { return SameAddress(c.address, sender); });
        if (seat && pending) From(sender, net::KeepAlive{});
        return result;
    }

    // The host's own client and `others` remote players (Peer(1) ..).
    void JoinPlayers(int others) {
        // The own client has to come first, since nobody else gets in before it. The names use a
        // single digit, '0' + i, so others should stay at 9 or less.
        ASSERT_EQ(Join(OwnClient, u"Host", true), 0);
        for (int i = 1; i <= others; ++i) ASSERT_EQ(Join(Peer(i), u"P" + std::u16string(1, u'0' + i)), 0);
    }
    // Returns a copy, which stays valid after the table changes; at() throws for an index outside
    // the table. A player marked gone has no usable address left.
    NetAddress AddressOf(int index) const { return server.RemoteClients().at(static_cast<size_t>(index)).address; }
    int PlayerCount() const { return static_cast<int>(server.RemoteClients().size()); }

    // Reports the server's current versions, so the sender counts as up to date. A test that needs
    // a player with an old table sends a plain net::KeepAlive{} through From instead.
    void KeepAlive(const NetAddress& sender, uint8_t loaded = 0, int32_t backlog = 0, uint8_t migrating = 0) {
        net::KeepAlive keepAlive;
        keepAlive.tableVersion = server.TableVersion();
        keepAlive.optionsVersion = server.OptionsVersion();
        keepAlive.shownTableVersion = server.TableVersion();
        keepAlive.loaded = loaded;
        keepAlive.migrating = migrating;
        keepAlive.backlog = backlog;
        From(sender, keepAlive);
    }
    // The clock moves before the step, so the step already sees the new time. Tick(0) runs the
    // timer at the present moment, which the tests of exact time limits need.
    void Tick(uint32_t ms = TServer::PeriodMs) {
        clock.Advance(ms);
        server.TimerTick();
    }
    // Lobby, loading, running, with every player up to date.
    void StartGame() {
        // Ready is refused while a player's reported table is old, so everyone reports first.
        // Ready{0} leads to Loading, and the step after the last loaded = 1 leads to Running.
        for (int i = 0; i < PlayerCount(); ++i) KeepAlive(AddressOf(i));
        From(OwnClient, Ready{0});
        ASSERT_EQ(server.State(), ServerState::Loading);
        for (int i = 0; i < PlayerCount(); ++i) KeepAlive(AddressOf(i), 1);
        Tick();
        ASSERT_EQ(server.State(), ServerState::Running);
        // Drops the statuses of the start, so that a test counts only what the running game sends.
        port.Clear();
    }
    // Every player heard from just now.
    void AllAlive(int32_t backlog = 0) {
        // Speaks for each entry of the table by its address, so it fits only while no player is
        // gone: a gone one has lost its address.
        for (int i = 0; i < PlayerCount(); ++i) KeepAlive(AddressOf(i), 1, backlog);
    }

    // The counts add up over the whole test, so a test with several refusals compares them with a
    // value taken before.
    uint32_t Drops(DropReason reason) const { return server.Drops().Count(reason); }

    // Members are destroyed in reverse order: the server goes before the port it points to, and
    // the clock hook before the clock. The start at 100000 keeps recorded times away from 0, which
    // behindSince uses for "not behind".
    platform::FakeClock clock{100000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort port;
    TServer server;
};

// ---- The table, messages and the shutdown ----

TEST_F(ServerTest, ComputerPlayersAreNamedByTheCountBeforeThem) {
    JoinPlayers(1);
    server.AddComputerPlayer();
    server.AddComputerPlayer();
    ASSERT_EQ(server.ComputerPlayers().size(), 2u);
    EXPECT_EQ(server.ComputerPlayers()[0].name, u"COMP0");
    EXPECT_EQ(server.ComputerPlayers()[1].name, u"COMP1");
    // With COMP0 removed one computer player is left, so the next name is built from the count 1
    // and becomes COMP1 a second time. Names are therefore not unique; playerId is what tells the
    // two apart.
    server.RemovePlayer(server.ComputerPlayers()[0].playerId);
    server.AddComputerPlayer();
    ASSERT_EQ(server.ComputerPlayers().size(), 2u);
    EXPECT_EQ(server.ComputerPlayers()[0].name, u"COMP1");
    EXPECT_EQ(server.ComputerPlayers()[1].name, u"COMP1") << "named as the one left";
    EXPECT_EQ(server.ComputerPlayers()[1].sideLock, 1);

    // Sides in team 0: two remote (0, 1), the computers took 2 and 3, the removed one's 2 was free again.
    std::vector<int> sides;
    for (const auto* list : {&server.RemoteClients(), &server.ComputerPlayers()}) {
        for (const TClientInfo& c : *list) sides.push_back(c.side);
    }
    // The list order is remote players, then computer players. The remaining COMP1 kept side 3,
    // and the new one took 2, the lowest free side.
    EXPECT_EQ(sides, (std::vector<int>{0, 1, 3, 2}));
    // Sides 0 to 3 of team 0 are taken, so 4 is the first free one; team 5 has no players and
    // starts at 0.
    EXPECT_EQ(server.FreePosition(0), 4);
    EXPECT_EQ(server.FreePosition(5), 0);
    // The mask has a bit for remote and computer players alike, four here, while ConnectedCount
    // takes in the two remote ones only.
    EXPECT_EQ(server.PlayerMask(), 0b1111);
    EXPECT_EQ(server.ConnectedCount(), 2);
}

TEST_F(ServerTest, MessagesGoToTheirRecipientsAndEachListKeepsItsRoom) {
    // Gives indices 0, 1 and 2. The digits in front of byte 1 in a chat text are such indices, so
    // "02" leaves out Peer(1).
    JoinPlayers(2);
    port.Clear();
    // Chat for players 0 and 2 only; the prefix does not travel.
    server.PostMessage(1, MessageKind::Chat, u"02\x01hello");
    EXPECT_EQ(port.To<MessageRecord>(Peer(1)).size(), 0u);
    std::vector<MessageRecord> got = port.To<MessageRecord>(Peer(2));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, u"hello");
    EXPECT_EQ(got[0].sender, 1);
    // The index is the record's place in the recipient's own list, not a number shared by all
    // players. The record was just appended, so it is the list's size less one.
    EXPECT_EQ(got[0].index, static_cast<int32_t>(server.RemoteClients()[2].messages.size()) - 1);
    // Other kinds go to everybody, cut to 127 characters.
    port.Clear();
    // Sent once to each of the three players; a text of 200 characters keeps its first 127.
    server.PostMessage(0, MessageKind::Left, std::u16string(200, u'x'));
    ASSERT_EQ(port.CountOf(MultiMessageType::MessageRecord), 3u);
    EXPECT_EQ(port.To<MessageRecord>(Peer(1))[0].text.size(), 127u);

    // A player gone during the game keeps its records but has no address to send to.
    server.SetState(ServerState::Running);
    // The state was set to Running first because a leave in the lobby would delete the entry and
    // shift the indices after it.
    From(Peer(1), EmptyMessage{MultiMessageType::Leave});
    ASSERT_TRUE(server.RemoteClients()[1].gone);
    port.Clear();
    server.SendToAll(PauseState{1});
    EXPECT_EQ(port.Sent().size(), 2u);
    // Bit 1 is cleared for the gone player while player 2 keeps bit 2, because a gone entry stays
    // in its place.
    EXPECT_EQ(server.PlayerMask(), 0b101);

    // Enough records to fill the fullest list and two more.
    size_t posts = 0;
    for (const TClientInfo& c : server.RemoteClients())
        posts = std::max(posts, TServer::MessageRoom - c.messages.size());
    // The maximum above picks the list with the most room left, so two more posts make every list
    // overflow. With room for 3 and for 5 records, posts is 7 and the lists turn away 4 and 2.
    posts += 2;
    uint32_t over = 0;
    for (const TClientInfo& c : server.RemoteClients()) {
        // Signed arithmetic, since a list that did not overflow would give a negative difference,
        // which an unsigned type would turn into a huge count.
        over += static_cast<uint32_t>(
            std::max<int64_t>(0, int64_t(c.messages.size() + posts) - int64_t(TServer::MessageRoom)));
    }
    for (size_t i = 0; i < posts; ++i) {
        server.PostMessage(0, MessageKind::Joined, u"n");
        // The port records every datagram sent; clearing it now and then keeps that record small
        // over the many posts.
        if (i % 1000 == 0) port.Clear();
    }
    // This includes the gone player: its list goes on filling although nothing is sent to it.
    for (const TClientInfo& c : server.RemoteClients()) EXPECT_EQ(c.messages.size(), TServer::MessageRoom);
    EXPECT_EQ(Drops(DropReason::MessageListFull), over);
    port.Clear();
    server.PostMessage(0, MessageKind::Joined, u"n");
    EXPECT_EQ(port.Sent().size(), 0u) << "a record not kept is not sent";
}

TEST_F(ServerTest, StoppingInTheLobbyTellsEveryPlayerFourTimes) {
    JoinPlayers(2);
    // Stopping empties the player table: the addresses are taken before.
    std::vector<NetAddress> players;
    for (int i = 0; i < 3; ++i) players.push_back(AddressOf(i));
    port.Clear();
    // The pauses between the rounds run on the fake clock, so the test reads them from its tick
    // count and spends no real time.
    uint32_t before = clock.TickCount();
    server.Stopped();
    for (const NetAddress& player : players) {
        std::vector<Status> statuses = port.To<Status>(player);
        ASSERT_EQ(statuses.size(), 4u);
        // A default Status means "not a member", the same answer a stranger gets, so the clients
        // need no separate message to learn that the lobby has closed.
        for (const Status& s : statuses) EXPECT_EQ(s, Status{});
    }
    // Four rounds have three gaps between them, 3 * 100 ms.
    EXPECT_EQ(clock.TickCount() - before, 300u) << "100 ms apart";
}

// The acknowledgement is a keep-alive with migrating set to 1. It is sent from inside onSend, so
// the server receives it while it is still in its announcing loop, as no other thread runs here.
TEST_F(ServerTest, StopWhileRunningAnnouncesUntilEveryPlayerAcknowledged) {
    JoinPlayers(2);
    StartGame();
    // Peer 1 answers the second announcement, peer 2 the fourth.
    int rounds[3] = {0, 0, 0};
    port.onSend = [&](const fixtures::SentDatagram& sent) {
        if (TypeOf(sent.message) != MultiMessageType::ServerGone) return;
        for (int i = 1; i <= 2; ++i) {
            if (!SameAddress(sent.to, Peer(i))) continue;
            // Peer 1 answers at round 1 * 2 and peer 2 at 2 * 2. The exact counts below then show
            // that a player who has answered is not told again, while the other still is.
            if (++rounds[i] == i * 2) KeepAlive(Peer(i), 1, 0, 1);
        }
    };
    server.AnnounceShutdown();
    EXPECT_EQ(rounds[0], 0) << "the own player is not told";
    EXPECT_EQ(rounds[1], 2);
    EXPECT_EQ(rounds[2], 4);
    EXPECT_TRUE(server.ShutdownAcknowledged());

    // Nobody answers: 20 times, no more.
    TServer silent;
    // A second server with its own port, so that its announcements are not mixed with the first
    // one's and no onSend answers them.
    fixtures::RecordingPort silentPort;
    silent.SetPort(&silentPort);
    silent.Started();
    auto from = [&](const NetAddress& sender, const Message& message) {
        core::PacketBuffer packet;
        Encode(message, packet);
        core::SealPacket(packet);
        silent.DatagramReceived(sender, packet.Datagram().size(), packet.Datagram());
    };
    // The own client first, as in JoinPlayers. It needs no keep-alive to be let in, unlike the
    // remote player after it.
    from(OwnClient, net::Join{ProtocolVersion, u"Host", IpAddress({127, 0, 0, 1}, 27963), 1});
    from(Peer(1), net::Join{ProtocolVersion, u"P1", HostSeen, 0});
    from(Peer(1), net::KeepAlive{});  // seated
    // Sets the state directly; the announcement needs a running game but not the steps of loading.
    silent.SetState(ServerState::Running);
    silent.AnnounceShutdown();
    EXPECT_EQ(silentPort.To<EmptyMessage>(Peer(1)).size(), 20u);
    EXPECT_EQ(silentPort.To<EmptyMessage>(OwnClient).size(), 0u);
}

// ---- Receiving, joining, the lobby ----

TEST_F(ServerTest, JoinMatrix) {
    // Before the own client nobody gets in, and nobody gets an answer.
    EXPECT_EQ(Join(Peer(1), u"Early"), -1);
    // Result -1 stands for no answer at all, and the early joiner was not kept for later either:
    // the count is still 0.
    EXPECT_EQ(PlayerCount(), 0);
    EXPECT_EQ(Join(OwnClient, u"Host", true), 0);
    EXPECT_EQ(Join(Peer(1), u"P1"), 0);

    // The own entry's public address now carries the address the joiner sent to; its port stays.
    const NetAddress& own = server.RemoteClients()[0].publicAddress;
    EXPECT_EQ(AddressText(own, true), "192.168.7.1:50000");
    EXPECT_TRUE(SameAddress(server.RemoteClients()[1].publicAddress, Peer(1)));

    // A changed version would make every client ask for the table again, so a join repeated
    // because its answer was lost must leave the version and the table alone.
    int32_t version = server.TableVersion();
    EXPECT_EQ(Join(Peer(1), u"P1 again"), 0) << "a repeated join";
    EXPECT_EQ(PlayerCount(), 2);
    EXPECT_EQ(server.TableVersion(), version);
    EXPECT_EQ(Join(Peer(2), u"Old", false, 18), 5);

    // Ten more: remote and computer players together make twelve.
    for (int i = 2; i <= 6; ++i) ASSERT_EQ(Join(Peer(i), u"P"), 0);
    // Seven remote players and five computer players make the twelve, so the next join gets 1 for
    // a full game.
    for (int i = 0; i < 5; ++i) server.AddComputerPlayer();
    EXPECT_EQ(Join(Peer(7), u"13th"), 1);
    server.AddComputerPlayer();
    EXPECT_EQ(server.ComputerPlayers().size(), 5u) << "no thirteenth computer player either";
    // Frees a place, so that the refusals below come from the lock and the state and not from a
    // full table.
    server.RemovePlayer(server.ComputerPlayers()[0].playerId);

    // Locked: a setting of the host's own player (field 12).
    From(OwnClient, Setting{12, 1, 1, 0, 0, u""});
    ASSERT_TRUE(server.Locked());
    EXPECT_EQ(Join(Peer(7), u"Late"), 2);
    EXPECT_EQ(Join(Peer(8), u"Old", false, 18), 5) << "the version is checked first";
    From(OwnClient, Setting{12, 2, 0, 0, 0, u""});

    // The refusals have an order: an old version gives 5 in every state, and only then comes 3 for
    // a game that has left the lobby, even for a player already in the table.
    for (ServerState state : {ServerState::Loading, ServerState::Running}) {
        server.SetState(state);
        EXPECT_EQ(Join(Peer(7), u"Late"), 3);
        EXPECT_EQ(Join(Peer(1), u"P1"), 3) << "a known player outside the lobby";
        EXPECT_EQ(Join(Peer(8), u"Old", false, 18), 5);
    }
    EXPECT_EQ(PlayerCount(), 7);

    // Every player learnt of each join.
    const std::vector<MessageRecord>& records = server.RemoteClients()[0].messages;
    // One record for each of the seven seated joins, the host's own first. Repeated and refused
    // joins and computer players add none.
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records[1].kind, static_cast<int32_t>(MessageKind::Joined));
    EXPECT_EQ(records[1].text, u"P1");
}

TEST_F(ServerTest, StrangersGetABareStatusWhileAnyoneMayAskForTheGame) {
    JoinPlayers(1);
    server.AddComputerPlayer();
    port.Clear();
    NetAddress stranger = Peer(9);
    // Neither message gives a stranger any detail of the game. Both get the default Status, from
    // which a client dropped earlier also learns that it is no longer a member.
    From(stranger, net::KeepAlive{});
    From(stranger, EmptyMessage{MultiMessageType::AskPlayers});
    std::vector<Status> statuses = port.To<Status>(stranger);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], Status{});
    // Counts the datagrams to all addresses: the players heard nothing of the stranger.
    EXPECT_EQ(port.Sent().size(), 2u);

    From(stranger, EmptyMessage{MultiMessageType::ServerQuery});
    std::vector<ServerInfo> info = port.To<ServerInfo>(stranger);
    ASSERT_EQ(info.size(), 1u);
    // The count includes the computer player, two remote and one computer, but the name list below
    // holds remote players only, each name ended by a carriage return.
    EXPECT_EQ(info[0].players, 3);
    EXPECT_EQ(info[0].maximum, 12);
    EXPECT_EQ(info[0].gameId, static_cast<int32_t>(server.Seed()));
    From(stranger, EmptyMessage{MultiMessageType::AskNames});
    std::vector<Names> names = port.To<Names>(stranger);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].names, u"Host\rP1\r");
}

TEST_F(ServerTest, KeepAliveTableAndOptionsAnswerTheSender) {
    JoinPlayers(2);
    server.AddComputerPlayer();
    port.Clear();
    KeepAlive(Peer(2));
    std::vector<Status> statuses = port.To<Status>(Peer(2));
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].member, 1);
    EXPECT_EQ(statuses[0].hostState, 1);
    EXPECT_EQ(statuses[0].tableVersion, server.TableVersion());
    EXPECT_EQ(statuses[0].optionsVersion, 1);
    EXPECT_EQ(statuses[0].msPerTick, 30u);
    // Bits 0 to 2 are the remote players and bit 3 the computer player, which counts as connected.
    EXPECT_EQ(statuses[0].connectedMask, 0b1111);
    // Each list starts with its owner's join. Peer 2 came last, so it has one record, while the
    // host has three.
    EXPECT_EQ(statuses[0].messageCount, 1) << "its own join";

    From(Peer(2), EmptyMessage{MultiMessageType::AskPlayers});
    std::vector<Players> tables = port.To<Players>(Peer(2));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].count, 4);
    // The asker's place in the table it is being sent. Computer players follow the remote ones, so
    // COMP0 is entry 3.
    EXPECT_EQ(tables[0].ownIndex, 2);
    EXPECT_EQ(tables[0].entries[1].name, u"P1");
    EXPECT_TRUE(SameAddress(tables[0].entries[1].address, Peer(1)));
    EXPECT_EQ(tables[0].entries[3].name, u"COMP0");
    EXPECT_EQ(tables[0].entries[3].computer, 1);
    EXPECT_EQ(tables[0].entries[3].id, 4);

    From(Peer(2), EmptyMessage{MultiMessageType::AskOptions});
    std::vector<Options> options = port.To<Options>(Peer(2));
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].optionsVersion, 1);
    EXPECT_EQ(options[0].seed, static_cast<int32_t>(server.Seed()));
}

TEST_F(ServerTest, ReadyStartsOnlyFromTheOwnPlayerWithEveryoneUpToDate) {
    JoinPlayers(2);
    // Everyone is up to date here, so the refusal of Peer 1 below can only come from who is
    // asking.
    for (int i = 0; i < 3; ++i) KeepAlive(AddressOf(i));
    From(Peer(1), Ready{0});
    EXPECT_EQ(server.State(), ServerState::Lobby);
    EXPECT_EQ(Drops(DropReason::NotPermitted), 1u);

    // One player behind on the table.
    server.AddComputerPlayer();
    // Adding the computer player raised the table version. Peer 2's last report still names the
    // old one, and that alone keeps the own player's Ready from starting the game.
    KeepAlive(OwnClient);
    KeepAlive(Peer(1));
    From(OwnClient, Ready{0});
    EXPECT_EQ(server.State(), ServerState::Lobby);

    // This report was the one missing; the same Ready is now accepted.
    KeepAlive(Peer(2));
    From(OwnClient, Ready{0});
    EXPECT_EQ(server.State(), ServerState::Loading);
    EXPECT_EQ(server.GameSpeed(), 35);

    // Loading: a wait status each step until every player has loaded (or is gone).
    KeepAlive(OwnClient, 1);
    KeepAlive(Peer(1), 1);
    port.Clear();
    Tick();
    std::vector<WaitStatus> waits = port.To<WaitStatus>(Peer(2));
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].subType, 3);
    // While loading, a 1 marks a player that has loaded. In the running game's wait status,
    // subtype 4, a 1 marks a player being waited for instead.
    EXPECT_EQ(waits[0].players, (std::array<uint8_t, 12>{1, 1, 0}));
    EXPECT_EQ(server.State(), ServerState::Loading);
    // The number names the state the request is meant for, 3 for loading. It removes the players
    // that have not loaded, here the sender itself.
    From(Peer(2), DropWaited{3});
    EXPECT_TRUE(server.RemoteClients()[2].gone);
    // Players 0 and 1 have loaded and the third is gone, so nothing holds the start back any more.
    Tick();
    EXPECT_EQ(server.State(), ServerState::Running);
}

TEST_F(ServerTest, SilentAndLeavingPlayers) {
    JoinPlayers(3);
    // The lobby drops a player after more than 5000 ms of silence.
    clock.Advance(5000);
    // Everyone but Peer 1 speaks, so at each of the two limits only Peer 1 has been silent for the
    // full time.
    KeepAlive(OwnClient);
    KeepAlive(Peer(2));
    KeepAlive(Peer(3));
    Tick(0);
    EXPECT_EQ(PlayerCount(), 4) << "5000 ms is not yet too long";
    clock.Advance(1);
    KeepAlive(OwnClient);
    KeepAlive(Peer(2));
    KeepAlive(Peer(3));
    // Taken after the keep-alives and before the step, so the single rise below belongs to the
    // removal.
    int32_t version = server.TableVersion();
    Tick(0);
    ASSERT_EQ(PlayerCount(), 3);
    // Deleting in the lobby closes the gap: P2 moves from index 2 to 1. An index kept from before
    // a removal names another player afterwards.
    EXPECT_EQ(server.RemoteClients()[1].name, u"P2");
    EXPECT_EQ(server.TableVersion(), version + 1);
    EXPECT_EQ(server.RemoteClients()[0].messages.back().kind, static_cast<int32_t>(MessageKind::TimedOut));
    EXPECT_EQ(server.RemoteClients()[0].messages.back().text, u"P1");

    // Leaving in the lobby deletes the player; it is told it is no member.
    port.Clear();
    From(Peer(2), EmptyMessage{MultiMessageType::Leave});
    // The host and P3 are left, so P3 has index 1 in the running game below.
    ASSERT_EQ(PlayerCount(), 2);
    ASSERT_EQ(port.To<Status>(Peer(2)).size(), 1u);
    EXPECT_EQ(port.To<Status>(Peer(2))[0], Status{});
    EXPECT_EQ(server.RemoteClients()[0].messages.back().kind, static_cast<int32_t>(MessageKind::Left));

    // Running: a leaving player is marked gone and keeps its place.
    StartGame();
    From(Peer(3), EmptyMessage{MultiMessageType::Leave});
    ASSERT_EQ(PlayerCount(), 2);
    EXPECT_TRUE(server.RemoteClients()[1].gone);
    EXPECT_FALSE(server.RemoteClients()[1].connected);
    // With the family cleared no later datagram matches this entry, and none is sent to it. The
    // entry itself has to stay, as commands, chat and masks go by index.
    EXPECT_EQ(server.RemoteClients()[1].address.Family(), NoFamily);
    EXPECT_EQ(port.To<Status>(Peer(3)).size(), 1u);
}

TEST_F(ServerTest, DropWaitedWhileRunningTakesOnlyPlayersSilentOverTenSeconds) {
    JoinPlayers(2);
    StartGame();
    // Peer 1 speaks one timer period after the start's keep-alives. That puts it at exactly 10000
    // ms and Peer 2 at 10150 ms when the drop is asked for, one on each side of the limit.
    KeepAlive(Peer(1));
    clock.Advance(10000);
    From(OwnClient, DropWaited{3});
    EXPECT_FALSE(server.RemoteClients()[2].gone) << "asked for another state";
    // The host's own datagrams count as a sign of life, so the request refreshes its sender before
    // the silent players are looked for.
    From(OwnClient, DropWaited{4});
    EXPECT_FALSE(server.RemoteClients()[0].gone) << "it just spoke";
    EXPECT_FALSE(server.RemoteClients()[1].gone) << "silent 10000 ms";
    EXPECT_TRUE(server.RemoteClients()[2].gone) << "silent since the start, 10150 ms";
    EXPECT_EQ(server.RemoteClients()[0].messages.back().kind, static_cast<int32_t>(MessageKind::Dropped));
    EXPECT_EQ(server.RemoteClients()[0].messages.back().text, u"P2");
}

// Stranger n of a flood: one IP address of its own (as many programs behind one NAT) or all on one.
NetAddress Flooder(int n, bool oneAddress) {
    // With separate addresses n + 1 is the last byte, so n may go up to 254; on one address only
    // the port tells the strangers apart.
    return oneAddress ? IpAddress({10, 1, 1, 1}, static_cast<uint16_t>(30000 + n))
                      : IpAddress({10, 1, 1, static_cast<uint8_t>(n + 1)}, 30000);
}

TEST_F(ServerTest, AJoinIsSeatedByItsFirstKeepAliveAndAPendingSeatIsFreedWithoutAWord) {
    JoinPlayers(1);
    struct Case {
        const char* name;
        uint32_t silentMs;  // after the join, before what comes
        bool leaves;        // a leave comes, else a keep-alive
        bool seated;
    };
    // The limit is exclusive: a seat silent for exactly PendingSeatMs can still be taken, and one
    // millisecond more frees it.
    const Case cases[] = {
        {"kept alive at once", 0, false, true},
        {"kept alive at the pending time", TServer::PendingSeatMs, false, true},
        {"silent past the pending time", TServer::PendingSeatMs + 1, false, false},
        {"leaves before it is seated", 100, true, false},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        // A new address for each case, Peer(5) to Peer(8), so no case meets what an earlier joiner
        // left behind.
        const NetAddress joiner = Peer(5 + static_cast<int>(k));
        const size_t records = server.RemoteClients()[0].messages.size();
        const int32_t version = server.TableVersion();
        // Waits out the gap the server asks for between joins, so the rate limit does not refuse
        // this one.
        clock.Advance(TServer::JoinGapMs);
        ASSERT_EQ(Join(joiner, u"J", false, ProtocolVersion, false), 0) << "answered at once";
        EXPECT_EQ(server.PendingSeats().size(), 1u);
        EXPECT_EQ(PlayerCount(), 2) << "not in the table yet";
        // Comes with no gap at all and still gets 0: it finds the pending seat again and does not
        // take a second one.
        EXPECT_EQ(Join(joiner, u"J", false, ProtocolVersion, false), 0) << "a repeated join: the same seat";
        EXPECT_EQ(server.PendingSeats().size(), 1u);
        clock.Advance(c.silentMs);
        // The real players must speak, or the silence meant for the joiner might get them dropped
        // from the lobby as well. The timer step then frees the pending seat if its time is over.
        KeepAlive(OwnClient);
        KeepAlive(Peer(1));
        server.TimerTick();
        port.Clear();
        From(joiner, c.leaves ? Message{EmptyMessage{MultiMessageType::Leave}} : Message{net::KeepAlive{}});
        // Holds in all four cases: the seat became a player, ran out or was given up.
        EXPECT_TRUE(server.PendingSeats().empty());
        if (c.seated) {
            ASSERT_EQ(PlayerCount(), 3);
            EXPECT_EQ(server.RemoteClients()[2].name, u"J");
            EXPECT_EQ(server.RemoteClients()[0].messages.back().kind, static_cast<int32_t>(MessageKind::Joined));
            ASSERT_EQ(port.To<Status>(joiner).size(), 1u);
            EXPECT_EQ(port.To<Status>(joiner)[0].member, 1);
            // Brings the table back to two players, which the next case starts from.
            From(joiner, EmptyMessage{MultiMessageType::Leave});
            continue;
        }
        EXPECT_EQ(PlayerCount(), 2);
        // A join that was never completed leaves no record and no new table version, so a stranger
        // cannot make the other clients fetch anything.
        EXPECT_EQ(server.RemoteClients()[0].messages.size(), records) << "nobody heard of it";
        EXPECT_EQ(server.TableVersion(), version);
        ASSERT_EQ(port.To<Status>(joiner).size(), 1u) << "told it is no member";
        EXPECT_EQ(port.To<Status>(joiner)[0], Status{});
    }
}

TEST_F(ServerTest, JoinFloodsFillNoMessageListAndHoldNoSeat) {
    for (bool oneAddress : {false, true}) {
        SCOPED_TRACE(oneAddress ? "100 ports of one address" : "20 addresses");
        // Starts the host afresh, so the second kind of flood does not begin with the players of
        // the first.
        server.Started();
        JoinPlayers(2);
        // Copies the records, so the comparison after the flood covers their content and not just
        // the list sizes.
        auto lists = [&] {
            std::vector<std::vector<MessageRecord>> all;
            for (const TClientInfo& c : server.RemoteClients()) all.push_back(c.messages);
            return all;
        };
        const std::vector<std::vector<MessageRecord>> before = lists();
        const int strangers = oneAddress ? 100 : 20;
        // 15 s: every stranger joins and leaves every 50 ms.
        for (int step = 0; step < 300; ++step) {
            for (int n = 0; n < strangers; ++n) {
                From(Flooder(n, oneAddress), net::Join{ProtocolVersion, u"flood", HostSeen, 0});
                // Only the separate addresses give up their seats again. The hundred ports of one
                // address just keep asking, which tests the limit per address, while the twenty
                // addresses test the limit for all pending seats together.
                if (!oneAddress) From(Flooder(n, oneAddress), EmptyMessage{MultiMessageType::Leave});
            }
            EXPECT_LE(server.PendingSeats().size(), oneAddress ? TServer::PendingPerAddress : TServer::PendingRoom);
            clock.Advance(50);
            // Every third step of 50 ms is one timer step per 150 ms, which lets pending seats run
            // out during the flood.
            if (step % 3 == 0) server.TimerTick();
            // The real players keep alive.
            if (step % 20 == 0) {
                // Once every 20 * 50 = 1000 ms, well within the 5000 ms after which the lobby
                // drops a silent player.
                for (int i = 0; i < PlayerCount(); ++i) KeepAlive(AddressOf(i));
            }
        }
        EXPECT_GT(Drops(DropReason::JoinRateLimited), 0u);
        EXPECT_EQ(lists(), before) << "only the real players' records";
        EXPECT_EQ(PlayerCount(), 3);
        // A real player joins during the flood, and the game starts at the own player's ready.
        ASSERT_EQ(Join(Peer(7), u"Late"), 0);
        ASSERT_EQ(PlayerCount(), 4);
        for (int i = 0; i < PlayerCount(); ++i) KeepAlive(AddressOf(i));
        // Ready{1} goes straight to Running, without the Loading that Ready{0} leads to. Seats
        // still pending are not players and do not hold it back.
        From(OwnClient, Ready{1});
        EXPECT_EQ(server.State(), ServerState::Running);
    }
}

TEST_F(ServerTest, ASilentSeatDoesNotHoldTheStartBack) {
    JoinPlayers(2);
    // The first round ends with Peer 2 still seated, so the second can use the same lobby with one
    // more millisecond of silence.
    for (uint32_t silence : {TServer::ReadySilenceMs, TServer::ReadySilenceMs + 1}) {
        SCOPED_TRACE(silence);
        // Peer 2 holds an old table and falls silent; the others are up to date.
        From(Peer(2), net::KeepAlive{});
        // No timer step runs in this test, so a removal can only come from the Ready itself and
        // not from the lobby's own limit.
        clock.Advance(silence);
        KeepAlive(OwnClient);
        KeepAlive(Peer(1));
        From(OwnClient, Ready{1});
        if (silence == TServer::ReadySilenceMs) {
            EXPECT_EQ(server.State(), ServerState::Lobby) << "it may still answer";
            EXPECT_EQ(PlayerCount(), 3);
            continue;
        }
        // This Ready removes the silent player but does not start the game: the removal changed
        // the table, and the others have not yet reported the new one.
        ASSERT_EQ(PlayerCount(), 2);
        EXPECT_EQ(server.RemoteClients()[0].messages.back().kind, static_cast<int32_t>(MessageKind::TimedOut));
        EXPECT_EQ(server.RemoteClients()[0].messages.back().text, u"P2");
        // The others learn the new table, and the next ready starts the game.
        KeepAlive(OwnClient);
        KeepAlive(Peer(1));
        From(OwnClient, Ready{1});
        EXPECT_EQ(server.State(), ServerState::Running);
    }
}

// ---- Lobby settings ----

class SettingTest : public ServerTest {
protected:
    // The base must run first: it gives the server its port and starts it, and the joins need
    // both.
    void SetUp() override {
        ServerTest::SetUp();
        JoinPlayers(2);
    }
    // A setting with the sender's next sequence.
    void Set(const NetAddress& sender, uint8_t field, int32_t value, int32_t second = 0, int32_t target = 0,
             const std::u16string& text = u"") {
        // The number continues from the last one the server took for this sender, so the sender
        // must be a seated remote player. A test of wrong numbers has to build its Setting by
        // hand.
        int32_t index = IndexOf(sender);
        ASSERT_GE(index, 0);
        uint32_t sequence = server.RemoteClients()[static_cast<size_t>(index)].lastSetting + 1;
        From(sender, Setting{field, sequence, value, second, target, text});
    }
    // Compares whole addresses, port included. Players marked gone are not found, because their
    // address has been cleared.
    int32_t IndexOf(const NetAddress& address) const {
        for (size_t i = 0; i < server.RemoteClients().size(); ++i) {
            if (SameAddress(server.RemoteClients()[i].address, address)) return static_cast<int32_t>(i);
        }
        return -1;
    }
    // Refers into the server's table, so do not keep the result across a call that adds or removes
    // players.
    const TClientInfo& Client(int index) const { return server.RemoteClients()[static_cast<size_t>(index)]; }
};

TEST_F(SettingTest, OnlyTheNextSequenceIsTakenAndARefusedFieldStillUsesItsNumber) {
    // The first number a new player may use is 1. The repeated 1 and the skipped 3 below both
    // carry nation 3, so taking either would show in the value.
    From(Peer(1), Setting{1, 1, 2, 0, 0, u""});
    EXPECT_EQ(Client(1).nation, 2);
    From(Peer(1), Setting{1, 1, 3, 0, 0, u""});  // repeated
    From(Peer(1), Setting{1, 3, 3, 0, 0, u""});  // skipped
    EXPECT_EQ(Client(1).nation, 2);
    EXPECT_EQ(Client(1).lastSetting, 1u);

    // Field 12 (locking) is the host's own: refused, but the number is used up.
    port.Clear();
    // If a refused setting did not use up its number, the client's next one would not fit and all
    // its later settings would be stuck.
    From(Peer(1), Setting{12, 2, 1, 0, 0, u""});
    EXPECT_FALSE(server.Locked());
    EXPECT_EQ(Client(1).lastSetting, 2u);
    EXPECT_EQ(Drops(DropReason::NotPermitted), 1u);
    EXPECT_TRUE(port.Sent().empty());
    // Number 3 was refused above as skipped; now that 2 is used up, it is the next one.
    From(Peer(1), Setting{1, 3, 3, 0, 0, u""});
    EXPECT_EQ(Client(1).nation, 3);

    // The status reports the last number taken, so the client moves on.
    port.Clear();
    KeepAlive(Peer(1));
    // The refusal itself was not answered, so the status is where the client learns that the
    // server is at 3.
    EXPECT_EQ(port.To<Status>(Peer(1)).back().lastSetting, 3);
}

TEST_F(SettingTest, FieldsChangeTheirValueAndTellTheSender) {
    int32_t table = server.TableVersion();
    port.Clear();
    Set(Peer(1), 0, 0, 0, 0, u"A name longer than twenty");
    // The name is cut to 20 characters.
    EXPECT_EQ(Client(1).name, u"A name longer than t");
    EXPECT_EQ(server.TableVersion(), table + 1);
    ASSERT_EQ(port.To<Players>(Peer(1)).size(), 1u);
    EXPECT_EQ(port.To<Players>(Peer(1))[0].tableVersion, table + 1);
    // The same value again changes nothing and tells nothing.
    port.Clear();
    // The text sent is longer than the stored name, yet it counts as unchanged: the comparison is
    // made with the cut name.
    Set(Peer(1), 0, 0, 0, 0, u"A name longer than twenty");
    EXPECT_EQ(server.TableVersion(), table + 1);
    EXPECT_TRUE(port.Sent().empty());

    Set(Peer(1), 1, 3);
    Set(Peer(1), 2, 8);
    Set(Peer(1), 5, 7);
    Set(Peer(1), 6, -2);
    Set(Peer(1), 7, 1);
    Set(Peer(1), 8, 1);
    EXPECT_EQ(Client(1).nation, 3);
    EXPECT_EQ(Client(1).position, 8);
    EXPECT_EQ(Client(1).colour, 7);
    // The value is kept as one byte, so -2 becomes 256 - 2 = 254.
    EXPECT_EQ(Client(1).field6, 0xFE);
    EXPECT_EQ(Client(1).sideLock, 1);
    EXPECT_EQ(Client(1).ready, 1);
    // One step for the name and one for each of the six settings after it.
    EXPECT_EQ(server.TableVersion(), table + 7);

    // Team and side: side 255 takes the team's first free side.
    Set(Peer(2), 3, 4, 0);
    EXPECT_EQ(Client(2).team, 4);
    EXPECT_EQ(Client(2).side, 0);
    // Side 0 of team 4 is Peer 2's, so 255 gives side 1. The computer player placed next finds 0
    // and 1 taken and gets 2.
    Set(Peer(1), 3, 4, 255);
    EXPECT_EQ(Client(1).team, 4);
    EXPECT_EQ(Client(1).side, 1);
    // The host may place another player, a computer player too.
    server.AddComputerPlayer();
    Set(OwnClient, 3, 4, 255, server.ComputerPlayers()[0].playerId);
    EXPECT_EQ(server.ComputerPlayers()[0].team, 4);
    EXPECT_EQ(server.ComputerPlayers()[0].side, 2);
    table = server.TableVersion();
    // An unknown target is not treated as the sender, so the host's own team stays as it is.
    Set(OwnClient, 3, 4, 255, 999);  // nobody
    EXPECT_EQ(server.TableVersion(), table);

    // Options: MapParams, with 27 and 28 raising the table too; locking; a new map tells the sender the options.
    int32_t options = server.OptionsVersion();
    // For this field the value is the place in MapParams and the second number is what to store
    // there.
    Set(OwnClient, 11, 5, -7);
    EXPECT_EQ(server.MapParamValues()[5], -7);
    EXPECT_EQ(server.OptionsVersion(), options + 1);
    EXPECT_EQ(server.TableVersion(), table);
    Set(OwnClient, 11, 27, 1);
    EXPECT_EQ(server.TableVersion(), table + 1);
    // Place 30 is not accepted: the options version stays at the two steps made by places 5 and
    // 27.
    Set(OwnClient, 11, 30, 1);
    EXPECT_EQ(server.OptionsVersion(), options + 2);

    port.Clear();
    Set(OwnClient, 10, 0, 0, 0, u"Hills\\2");
    EXPECT_EQ(server.MapName(), u"Hills\\2");
    EXPECT_EQ(server.OptionsVersion(), options + 3);
    ASSERT_EQ(port.To<Options>(OwnClient).size(), 1u);
    EXPECT_EQ(port.To<Options>(OwnClient)[0].mapName, u"Hills\\2");
    // A new map leaves the map options as they were; only the players' places are put back.
    EXPECT_EQ(port.To<Options>(OwnClient)[0].mapParams[5], -7);
    // The new map put every remote player back into team 0, its index its side.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Client(i).team, 0);
        EXPECT_EQ(Client(i).side, i);
        EXPECT_EQ(Client(i).position, 0);
    }

    // Kicking and adding.
    Set(OwnClient, 14, 0);
    EXPECT_EQ(server.ComputerPlayers().size(), 2u);
    // A kick names its player by playerId, not by index, as an index changes when someone before
    // it is removed.
    Set(OwnClient, 13, Client(2).playerId);
    EXPECT_EQ(PlayerCount(), 2);
    // The kicked player gets the record before its address is forgotten; afterwards it could not
    // be told.
    EXPECT_EQ(port.To<MessageRecord>(Peer(2)).back().kind, static_cast<int32_t>(MessageKind::Removed));
}

TEST_F(SettingTest, PlayersOfOneSideShareTheirValues) {
    // Peer 1 on team 2, side 0 with its values.
    Set(Peer(1), 3, 2, 0);
    Set(Peer(1), 1, 2);
    Set(Peer(1), 2, 5);
    Set(Peer(1), 5, 6);
    // Peer 2 joins that side taking the values over (target -1)...
    Set(Peer(2), 1, 1);
    // Target -1 means the sender and also asks it to take over the side's values. Its own nation 1
    // gives way to 2, and position and colour follow.
    Set(Peer(2), 3, 2, 0, -1);
    EXPECT_EQ(Client(2).nation, 2);
    EXPECT_EQ(Client(2).position, 5);
    EXPECT_EQ(Client(2).colour, 6);
    // ... and whatever either changes later, the other follows.
    Set(Peer(2), 5, 3);
    // Two players on the same team and side act as one, so a change by either has to reach the
    // other's entry too.
    EXPECT_EQ(Client(1).colour, 3);
    Set(Peer(1), 1, 0);
    EXPECT_EQ(Client(2).nation, 0);

    // Joining a side without taking over (target 0) gives the side the joiner's values.
    Set(OwnClient, 2, 7);
    // Target 0 is the sender as well, but here the values go the other way: the host's position 7
    // and its unset colour 0 replace the 5 and 3 of both players already there.
    Set(OwnClient, 3, 2, 0, 0);
    EXPECT_EQ(Client(1).position, 7);
    EXPECT_EQ(Client(2).position, 7);
    EXPECT_EQ(Client(1).colour, 0);

    // A team's location puts its players' nation and start position back to 0; both versions move.
    int32_t table = server.TableVersion();
    int32_t options = server.OptionsVersion();
    port.Clear();
    Set(Peer(1), 9, 2, 4);
    // Teams count from 1 here and the list from 0, so team 2 has place 1. Peer 1 may set it
    // because it is in that team.
    EXPECT_EQ(server.TeamLocations()[1], 4);
    EXPECT_EQ(Client(1).position, 0);
    EXPECT_EQ(Client(2).position, 0);
    // One step each, although two positions of the table were changed by the same setting.
    EXPECT_EQ(server.TableVersion(), table + 1);
    EXPECT_EQ(server.OptionsVersion(), options + 1);
    EXPECT_EQ(port.To<Options>(Peer(1)).size(), 1u);
    EXPECT_EQ(port.To<Players>(Peer(1)).size(), 1u);
}

TEST_F(SettingTest, AClientsRefusedValuesChangeNothingAndAreCounted) {
    // Kept as an id, so the host can use the same values after the loop to show that they were
    // refused because of the sender.
    const int32_t p2 = Client(2).playerId;
    struct Case {
        const char* what;
        uint8_t field;
        int32_t value;
        int32_t second;
        int32_t target;
        DropReason reason;
    };
    // The refused values lie just past the accepted ones where a limit exists: other tests set
    // nation 3 and position 8, so 4 and 9 are tried here. Side 254 shows that only 255 asks for a
    // free side.
    const Case cases[] = {
        {"nation 4", 1, 4, 0, 0, DropReason::RefusedValue},
        {"nation -1", 1, -1, 0, 0, DropReason::RefusedValue},
        {"start position 9", 2, 9, 0, 0, DropReason::RefusedValue},
        {"team 9", 3, 9, 0, 0, DropReason::RefusedValue},
        {"team -1", 3, -1, 0, 0, DropReason::RefusedValue},
        {"side 12", 3, 1, 12, 0, DropReason::RefusedValue},
        {"side 254", 3, 1, 254, 0, DropReason::RefusedValue},
        {"colour 9", 5, 9, 0, 0, DropReason::RefusedValue},
        {"side lock 2", 7, 2, 0, 0, DropReason::RefusedValue},
        {"ready 256", 8, 256, 0, 0, DropReason::RefusedValue},
        {"another player's team", 3, 1, 0, p2, DropReason::NotPermitted},
        {"another team's location", 9, 1, 3, 0, DropReason::NotPermitted},
        {"field 4", 4, 1, 0, 0, DropReason::NotPermitted},
        {"the map", 10, 0, 0, 0, DropReason::NotPermitted},
        {"a map option", 11, 3, 1, 0, DropReason::NotPermitted},
        {"locking", 12, 1, 0, 0, DropReason::NotPermitted},
        {"a kick", 13, p2, 0, 0, DropReason::NotPermitted},
        {"a computer player", 14, 0, 0, 0, DropReason::NotPermitted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port.Clear();
        // All counts are taken anew in each case, because the sequence and the drop counts go on
        // rising from case to case.
        int32_t table = server.TableVersion();
        int32_t options = server.OptionsVersion();
        uint32_t sequence = Client(1).lastSetting;
        uint32_t counted = Drops(c.reason);
        Set(Peer(1), c.field, c.value, c.second, c.target, c.field == 10 ? u"Elsewhere" : u"");
        // The number is used up for a bad value just as for a forbidden field, so the next case
        // can go on from it.
        EXPECT_EQ(Client(1).lastSetting, sequence + 1);
        EXPECT_EQ(Drops(c.reason), counted + 1);
        EXPECT_EQ(server.TableVersion(), table);
        EXPECT_EQ(server.OptionsVersion(), options);
        // The sender gets no answer to a refusal; it finds out from the next status.
        EXPECT_TRUE(port.Sent().empty());
        EXPECT_EQ(PlayerCount(), 3);
        EXPECT_TRUE(server.ComputerPlayers().empty());
        EXPECT_EQ(Client(2).team, 0);
        EXPECT_EQ(Client(1).nation, 0);
    }
    // The same values from the host's own player are its to set.
    Set(OwnClient, 3, 1, 0, p2);
    EXPECT_EQ(Client(2).team, 1);
    // A client's own id is the sender, as 0 and -1 are; the team's own location is its to set.
    Set(Peer(1), 3, 3, 1, Client(1).playerId);
    EXPECT_EQ(Client(1).team, 3);
    // Setting a location was refused above for team 1, which Peer 1 was not in. It has just moved
    // to team 3, so its own team's location is accepted.
    Set(Peer(1), 9, 3, 5);
    EXPECT_EQ(server.TeamLocations()[2], 5);
    Set(Peer(1), 3, 0, 255);
    EXPECT_EQ(Client(1).team, 0);
}

// ---- The running game: commands, ticks, flow control, chat ----

class GameTest : public ServerTest {
protected:
    // The game starts with nothing committed: the first step of a test sends ticks 0 to 4. The
    // joins have left three, two and one records in the lists of players 0, 1 and 2.
    void SetUp() override {
        ServerTest::SetUp();
        JoinPlayers(2);
        StartGame();
        AllAlive();
    }
    void Command(const NetAddress& sender, uint32_t sequence, const std::string& text, int32_t time = 7) {
        From(sender, Commands{sequence, time, text});
    }
    // Every tick sent to the address, by tick; a tick sent twice fails.
    std::map<int32_t, TickEntry> TicksTo(const NetAddress& to) {
        // Reads everything since the last port.Clear(), so a test that asks for ticks again must
        // clear first, or the repeated ones fail here.
        std::map<int32_t, TickEntry> ticks;
        for (const Ticks& datagram : port.To<Ticks>(to)) {
            // Counted for each datagram on its own: the size limit holds for one datagram, not for
            // all the ticks of a step.
            size_t bytes = 0;
            for (size_t i = 0; i < datagram.entries.size(); ++i) {
                bytes += TickEntryBytes(datagram.entries[i]);
                EXPECT_TRUE(ticks.emplace(datagram.firstTick + static_cast<int32_t>(i), datagram.entries[i]).second)
                    << "tick " << datagram.firstTick + i << " sent twice";
            }
            EXPECT_LE(bytes, MaxTickEntryBytes);
        }
        return ticks;
    }
    // A step in which everybody is heard.
    void Step(int32_t backlog = 0) {
        // The backlog goes to every player alike. Hearing from everybody keeps the step from
        // waiting for a silent one.
        AllAlive(backlog);
        Tick();
    }
};

TEST_F(GameTest, CommandsOfOneStepLandInOneTickInArrivalOrder) {
    // Peer 2 sends first although its index is higher, so the order in the tick can only be that
    // of arrival.
    Command(Peer(2), MakeSequence(2, 1), "b");
    Command(Peer(1), MakeSequence(1, 1), "a");
    Command(Peer(1), MakeSequence(1, 1), "again");  // repeated: ignored
    Command(Peer(1), MakeSequence(1, 3), "skipped");
    Step();
    // One step commits five ticks, with or without commands; the four empty ones are sent as well,
    // since the clients need every tick to move on.
    EXPECT_EQ(server.NextCommitTick(), 5);
    for (int i = 0; i < 3; ++i) {
        std::map<int32_t, TickEntry> ticks = TicksTo(AddressOf(i));
        ASSERT_EQ(ticks.size(), 5u);
        ASSERT_EQ(ticks[0].commands.size(), 2u);
        EXPECT_EQ(ticks[0].commands[0], (TickCommand{MakeSequence(2, 1), 7, "b"}));
        EXPECT_EQ(ticks[0].commands[1], (TickCommand{MakeSequence(1, 1), 7, "a"}));
        for (int32_t t = 1; t < 5; ++t) EXPECT_TRUE(ticks[t].commands.empty());
    }
    // After its tick went out, a command lands in the next unsent one.
    port.Clear();
    // Number 2 is still the next one: the skipped 3 was neither taken nor kept for later.
    Command(Peer(1), MakeSequence(1, 2), "late");
    Step();
    std::map<int32_t, TickEntry> ticks = TicksTo(Peer(2));
    ASSERT_EQ(ticks.count(5), 1u);
    ASSERT_EQ(ticks[5].commands.size(), 1u);
    EXPECT_EQ(ticks[5].commands[0].text, "late");
    // Two steps of five ticks; the history holds empty ticks too.
    EXPECT_EQ(server.History().Count(), 10);
}

TEST_F(GameTest, WhatTheHostDoesNotTakeIsCountedByItsReason) {
    Command(Peer(1), MakeSequence(1, 1), "a");
    From(Peer(1), Chat{0, u"hi"});
    // Command 1 and chat 0 have now been taken, which makes the same numbers replays in the cases
    // below and command 3 a gap.
    Step();
    struct Case {
        const char* name;
        NetAddress from;
        Message message;
        DropReason reason;
    };
    const Case cases[] = {
        {"a stranger's keep-alive", Peer(9), net::KeepAlive{}, DropReason::UnknownSender},
        {"a stranger's command", Peer(9), Commands{MakeSequence(1, 2), 0, "x"}, DropReason::UnknownSender},
        // A player's port, another address: no player.
        {"a player's port from elsewhere", IpAddress({192, 168, 7, 99}, 40001), net::KeepAlive{},
         DropReason::UnknownSender},
        {"a replayed command", Peer(1), Commands{MakeSequence(1, 1), 0, "a"}, DropReason::OutOfSequence},
        {"a skipped command", Peer(1), Commands{MakeSequence(1, 3), 0, "c"}, DropReason::OutOfSequence},
        {"a replayed chat", Peer(1), Chat{0, u"hi"}, DropReason::OutOfSequence},
        {"Ready during the game", OwnClient, Ready{1}, DropReason::WrongState},
        {"a setting during the game", Peer(1), Setting{1, 1, 2, 0, 0, u""}, DropReason::WrongState},
        {"ticks sent to the host", Peer(1), Ticks{5, {TickEntry{}}}, DropReason::WrongState},
        {"a candidate sent to a running host", Peer(1), Candidate{1, 2, 10}, DropReason::WrongState},
        {"a drop asked for another state", Peer(1), DropWaited{3}, DropReason::WrongState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = Drops(c.reason);
        // The total is compared as well, so a datagram counted under a second reason would be
        // noticed.
        const uint32_t total = server.Drops().Total();
        From(c.from, c.message);
        EXPECT_EQ(Drops(c.reason), before + 1);
        EXPECT_EQ(server.Drops().Total(), total + 1) << "one reason per datagram";
    }
    // None of the refused datagrams moved the counters on, so Peer 1 can still go on with command
    // 2 and chat 1.
    EXPECT_EQ(server.RemoteClients()[1].acceptedCommands, 1u);
    EXPECT_EQ(server.RemoteClients()[1].nextChat, 1);
    EXPECT_EQ(server.State(), ServerState::Running);
}

TEST_F(ServerTest, TheLobbyCountsMessagesOfAGameAndRepeatedSettings) {
    JoinPlayers(1);
    From(Peer(1), Setting{1, 1, 2, 0, 0, u""});
    // The same number again, as when a client repeats a setting because it has not seen it
    // confirmed.
    From(Peer(1), Setting{1, 1, 2, 0, 0, u""});
    EXPECT_EQ(Drops(DropReason::OutOfSequence), 1u);
    From(Peer(1), AskTicks{0});
    From(Peer(1), Commands{MakeSequence(1, 1), 0, "x"});
    EXPECT_EQ(Drops(DropReason::WrongState), 2u);
    EXPECT_TRUE(server.History().Count() == 0) << "no command taken in the lobby";
}

TEST_F(GameTest, ATickTakesCommandsWhileItsTextStaysBelow246) {
    struct Case {
        size_t second;
        bool sameTick;
    };
    // With the 200 characters of the first command, 45 more make 245 and fit, while 46 make 246,
    // which is no longer below the limit.
    for (Case c : {Case{45, true}, Case{46, false}}) {
        SCOPED_TRACE(c.second);
        port.Clear();
        int32_t tick = server.NextCommitTick();
        // Numbers go on from what each player has had accepted, because the second case runs in
        // the same game as the first.
        uint32_t n1 = server.RemoteClients()[1].acceptedCommands + 1;
        uint32_t n2 = server.RemoteClients()[2].acceptedCommands + 1;
        Command(Peer(1), MakeSequence(1, n1), std::string(200, 'x'));
        Command(Peer(2), MakeSequence(2, n2), std::string(c.second, 'y'));
        Step();
        std::map<int32_t, TickEntry> ticks = TicksTo(Peer(1));
        if (c.sameTick) {
            ASSERT_EQ(ticks[tick].commands.size(), 2u);
            EXPECT_EQ(ticks[tick].commands[1].text, std::string(45, 'y'));
            EXPECT_TRUE(ticks[tick + 1].commands.empty());
        } else {
            ASSERT_EQ(ticks[tick].commands.size(), 1u);
            // A command that does not fit is not split or lost: it opens the next tick whole.
            ASSERT_EQ(ticks[tick + 1].commands.size(), 1u);
            EXPECT_EQ(ticks[tick + 1].commands[0].text, std::string(46, 'y'));
        }
    }
}

// Two commands of 130 characters would make 260, over the limit for one tick, so each gets its
// own. In a datagram two entries take 278 bytes and a third would bring 417, over 350.
TEST_F(GameTest, LongCommandsTravelInDatagramsOfAtMost350EntryBytes) {
    // 30 commands of 130 characters: each its own tick, ticks 0 .. 29, sent over six steps.
    for (uint32_t n = 1; n <= 30; ++n) Command(Peer(1), MakeSequence(1, n), std::string(130, char('A' + n % 26)));
    for (int step = 0; step < 6; ++step) Step();
    std::map<int32_t, TickEntry> ticks = TicksTo(Peer(2));
    ASSERT_EQ(ticks.size(), 30u);
    for (int32_t t = 0; t < 30; ++t) {
        ASSERT_EQ(ticks[t].commands.size(), 1u);
        // Tick t holds command t + 1, so nothing was reordered while most of the commands waited
        // for a later step.
        EXPECT_EQ(ticks[t].commands[0].text, std::string(130, char('A' + (t + 1) % 26)));
        EXPECT_EQ(ticks[t].commands[0].sequence, MakeSequence(1, static_cast<uint32_t>(t + 1)));
    }
    // 139 bytes an entry: two in a datagram, so three datagrams for each step's five ticks.
    EXPECT_EQ(port.To<Ticks>(Peer(2)).size(), 18u);
}

TEST_F(GameTest, TheSenderIsWhoSentItAndControlBytesAreRefused) {
    // Player 2 writes player 5's bits: the command is its own.
    Command(Peer(2), MakeSequence(5, 1), "move");
    // A byte 1 would smuggle a forged command into the tick; any byte below 32 is refused and not taken.
    std::string forged = std::string("a\x01") + "\x61\x00\x00\x10" + "\x00\x00\x00\x00" + "b";
    Command(Peer(1), MakeSequence(1, 1), forged);
    // A tab is byte 9, below 32 like byte 1, so it is refused by the same rule.
    Command(Peer(1), MakeSequence(1, 1), std::string("tab\there"));
    EXPECT_EQ(Drops(DropReason::ControlByteInCommand), 2u);
    EXPECT_EQ(server.RemoteClients()[1].acceptedCommands, 0u);
    // Uses number 1 again: the refused commands did not use it up, unlike a refused setting in the
    // lobby.
    Command(Peer(1), MakeSequence(1, 1), "clean");
    Step();
    std::map<int32_t, TickEntry> ticks = TicksTo(Peer(1));
    ASSERT_EQ(ticks[0].commands.size(), 2u);
    // The server replaced the player's part of the sequence by the sender's index 2 and kept the
    // count 1.
    EXPECT_EQ(ticks[0].commands[0], (TickCommand{MakeSequence(2, 1), 7, "move"}));
    EXPECT_EQ(ticks[0].commands[1], (TickCommand{MakeSequence(1, 1), 7, "clean"}));
    EXPECT_EQ(server.History().Get(0).playerSequence, MakeSequence(2, 1));
}

TEST_F(GameTest, ASilentPlayerIsWaitedForFrom3000Ms) {
    for (uint32_t silence : {2999u, 3000u}) {
        SCOPED_TRACE(silence);
        AllAlive();
        clock.Advance(silence);
        // Only Peer 1 stays silent, so the wait status must name index 1 alone.
        KeepAlive(OwnClient, 1);
        KeepAlive(Peer(2), 1);
        port.Clear();
        int32_t next = server.NextCommitTick();
        Tick(0);
        std::vector<WaitStatus> waits = port.To<WaitStatus>(Peer(2));
        if (silence < 3000) {
            EXPECT_TRUE(waits.empty());
            // At 2999 ms the game still runs as usual and commits its five ticks.
            EXPECT_EQ(server.NextCommitTick(), next + 5);
            continue;
        }
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(waits[0].subType, 4);
        EXPECT_EQ(waits[0].players, (std::array<uint8_t, 12>{0, 1, 0}));
        EXPECT_EQ(server.NextCommitTick(), next) << "no ticks while waiting";
        // Heard again: one more status saying nobody is waited for, and the ticks go on.
        port.Clear();
        Step();
        waits = port.To<WaitStatus>(Peer(2));
        ASSERT_EQ(waits.size(), 1u);
        // The empty list takes the waiting notice off the clients' screens. It is sent once; the
        // step after it sends no wait status.
        EXPECT_EQ(waits[0].players, (std::array<uint8_t, 12>{}));
        EXPECT_EQ(server.NextCommitTick(), next + 5);
        port.Clear();
        Step();
        EXPECT_TRUE(port.To<WaitStatus>(Peer(2)).empty());
    }
}

TEST_F(GameTest, ABacklogOf52HoldsTheTicksAndPauseHoldsThemToo) {
    int32_t next = server.NextCommitTick();
    // The limit is 35 * 3 / 2 = 52 in whole numbers. A backlog of 51 is under it and 52 reaches
    // it.
    Step(51);
    EXPECT_EQ(server.NextCommitTick(), next + 5);
    Step(52);
    EXPECT_EQ(server.NextCommitTick(), next + 5) << "behind at 35 * 3 / 2";

    // Paused by a chat text: no ticks, but statuses go on and carry the pause.
    port.Clear();
    From(Peer(1), Chat{0, u"#PAUSE#"});
    EXPECT_EQ(port.To<PauseState>(Peer(2)).size(), 1u);
    From(Peer(2), Chat{0, u"#PAUSE#"});
    // One for each of the three players, all from the first text. The second finds the game
    // already paused.
    EXPECT_EQ(port.CountOf(MultiMessageType::PauseState), 3u) << "no change, no message";
    next = server.NextCommitTick();
    port.Clear();
    Step();
    Step();
    EXPECT_EQ(server.NextCommitTick(), next);
    EXPECT_EQ(port.CountOf(MultiMessageType::Ticks), 0u);
    ASSERT_FALSE(port.To<Status>(Peer(1)).empty());
    EXPECT_EQ(port.To<Status>(Peer(1)).back().pause, 1);
    // The pause text used up Peer 1's chat number 0 although it was not passed on, so the next
    // text must have number 1.
    EXPECT_EQ(port.To<Status>(Peer(1)).back().nextChat, 1);
    From(Peer(1), Chat{1, u"#UNPAUSE#"});
    EXPECT_EQ(port.To<PauseState>(Peer(1)).back().pause, 0);
    // This step also reports a backlog of 0, so nothing but the pause could have held the ticks
    // before it.
    Step();
    EXPECT_EQ(server.NextCommitTick(), next + 5);
    // The three records are the three joins.
    EXPECT_TRUE(server.RemoteClients()[0].messages.size() == 3u) << "pause texts are not chat";
}

TEST_F(GameTest, APlayerThatHoldsTheTicksBackIsWaitedForAndCanBeDropped) {
    // Peer 1 claims a backlog of 100 at every keep-alive; the others are heard.
    auto step = [&](uint32_t ms) {
        KeepAlive(OwnClient, 1);
        KeepAlive(Peer(1), 1, 100);
        KeepAlive(Peer(2), 1);
        Tick(ms);
    };
    const int32_t next = server.NextCommitTick();
    // The first step in which the backlog is noticed; the time held back is counted from here.
    step(TServer::PeriodMs);
    port.Clear();
    // Adds 19 steps of 150 ms, 2850 ms in all, so the single step after the loop reaches 3000 ms.
    for (uint32_t held = TServer::PeriodMs; held < TServer::WaitSilenceMs; held += TServer::PeriodMs) {
        step(TServer::PeriodMs);
    }
    EXPECT_TRUE(port.To<WaitStatus>(Peer(2)).empty()) << "held back under 3000 ms: flow control, no wait";
    step(TServer::PeriodMs);
    std::vector<WaitStatus> waits = port.To<WaitStatus>(Peer(2));
    ASSERT_FALSE(waits.empty()) << "held back for 3000 ms: waited for as a silent player";
    EXPECT_EQ(waits.back().players, (std::array<uint8_t, 12>{0, 1, 0}));
    // No tick was committed in the whole time, neither under flow control nor while waiting.
    EXPECT_EQ(server.NextCommitTick(), next);

    From(OwnClient, DropWaited{4});
    EXPECT_FALSE(server.RemoteClients()[1].gone) << "not yet held back for 10 s";
    // Steps until the time behind is over DropSilenceMs, as exactly that long is not enough. The
    // check for 0 ends the loop if the server should stop counting Peer 1 as behind.
    while (server.RemoteClients()[1].behindSince != 0 &&
           platform::TicksElapsed(server.RemoteClients()[1].behindSince, clock.TickCount()) <= TServer::DropSilenceMs) {
        step(TServer::PeriodMs);
    }
    From(OwnClient, DropWaited{4});
    // Peer 1 spoke at every step, so it is dropped for holding the game back and not for silence.
    ASSERT_TRUE(server.RemoteClients()[1].gone);
    EXPECT_EQ(server.RemoteClients()[0].messages.back().kind, static_cast<int32_t>(MessageKind::Dropped));
    EXPECT_EQ(server.RemoteClients()[0].messages.back().text, u"P1");
    // The game goes on without it.
    port.Clear();
    // Only the two remaining players speak, as the dropped one no longer has an address in the
    // table.
    KeepAlive(OwnClient, 1);
    KeepAlive(Peer(2), 1);
    Tick();
    Tick();
    EXPECT_GT(server.NextCommitTick(), next);
    // A last wait status may still be sent to clear the notice, but it must not name player 1.
    EXPECT_TRUE(port.To<WaitStatus>(Peer(2)).empty() || port.To<WaitStatus>(Peer(2)).back().players[1] == 0);
}

TEST_F(GameTest, ChatGoesToItsRecipientsInOrder) {
    port.Clear();
    From(Peer(2), Chat{0, u"01\x01hi"});
    From(Peer(2), Chat{0, u"01\x01hi again"});  // repeated index
    From(Peer(2), Chat{2, u"01\x01skipped"});
    // The sender is not among the recipients 0 and 1 and gets no copy of its own text.
    EXPECT_EQ(port.To<MessageRecord>(Peer(2)).size(), 0u);
    ASSERT_EQ(port.To<MessageRecord>(Peer(1)).size(), 1u);
    EXPECT_EQ(port.To<MessageRecord>(Peer(1))[0].text, u"hi");
    EXPECT_EQ(port.To<MessageRecord>(Peer(1))[0].sender, 2);
    // One record also shows that the repeated and the skipped number reached nobody.
    EXPECT_EQ(port.To<MessageRecord>(OwnClient).size(), 1u);
}

TEST_F(GameTest, SpeedComesOnlyFromTheOwnPlayer) {
    From(Peer(1), Speed{1});
    EXPECT_EQ(server.GameSpeed(), 35);
    EXPECT_EQ(Drops(DropReason::NotPermitted), 1u);
    From(OwnClient, Speed{1});
    EXPECT_EQ(server.GameSpeed(), 45);
    // A step of the timer covers five ticks, so the period is 5 * 1000 / 45 = 111 ms, rounded
    // down.
    EXPECT_EQ(server.Period(), 111u);
    // Far below the range: the speed stops at 10, where five ticks take 500 ms and one takes the
    // 100 ms reported in the status.
    From(OwnClient, Speed{-100});
    EXPECT_EQ(server.GameSpeed(), 10);
    EXPECT_EQ(server.Period(), 500u);
    port.Clear();
    KeepAlive(Peer(1));
    EXPECT_EQ(port.To<Status>(Peer(1)).back().msPerTick, 100u);
}

TEST_F(GameTest, TickRequestsResendFromTheNextTick) {
    Step();
    Step();
    port.Clear();
    // The number is the last tick the client holds, so of the ticks 0 to 9 it gets 7, 8 and 9.
    From(Peer(1), AskTicks{6});
    std::map<int32_t, TickEntry> ticks = TicksTo(Peer(1));
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks.begin()->first, 7);
    port.Clear();
    From(Peer(1), AskTicks{9});  // holds everything
    From(Peer(1), AskTicks{-2});
    EXPECT_TRUE(port.To<Ticks>(Peer(1)).empty());
    // A client that holds nothing yet asks with -1 and gets all ten; anything lower is ignored.
    From(Peer(1), AskTicks{-1});
    EXPECT_EQ(TicksTo(Peer(1)).size(), 10u);
}

TEST_F(GameTest, MessageRequestsInsideTheListAreAnsweredAndOthersCounted) {
    const int32_t count = static_cast<int32_t>(server.RemoteClients()[1].messages.size());
    // Peer 1 has its own join and that of P2, so 0 and 1 are stored records and 2 is the next one
    // to come.
    ASSERT_EQ(count, 2);
    port.Clear();
    From(Peer(1), AskMessages{-1});
    From(Peer(1), AskMessages{count + 1});
    EXPECT_EQ(Drops(DropReason::BadMessageIndex), 2u);
    // Asking for the next record is what a client does that has them all: no answer, and not a bad
    // index like count + 1.
    From(Peer(1), AskMessages{count});
    EXPECT_TRUE(port.Sent().empty());
    From(Peer(1), AskMessages{1});
    std::vector<MessageRecord> records = port.To<MessageRecord>(Peer(1));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].index, 1);
    EXPECT_EQ(records[0].text, u"P2");
}

// ---- On real sockets ----

TEST(ServerSocketTest, StartServerAnswersARawJoinAndFailsOnATakenPort) {
    // Port 0 lets the system pick a free port. Holding it makes the first start fail for certain,
    // and its number is used again once it is released.
    platform::UdpSocket holder;
    ASSERT_TRUE(holder.Open(0));
    const uint16_t port = holder.BoundPort();
    const std::array<uint8_t, 4> loopback{127, 0, 0, 1};
    ScopedNetPorts ports({port, IpAddress(loopback, port)});
    EXPECT_FALSE(StartServer());
    // A failed start leaves no half-made server behind, so the next attempt begins from nothing.
    EXPECT_EQ(CurrentServer(), nullptr);
    holder.Close();

    ASSERT_TRUE(StartServer());
    EXPECT_TRUE(SameAddress(ServerJoinAddress(), IpAddress(loopback, port)));
    // A second start reports success and does not try to open the port again, which the running
    // host already holds.
    EXPECT_TRUE(StartServer()) << "the host exists";
    platform::UdpSocket joiner;
    ASSERT_TRUE(joiner.Open(0));
    core::PacketBuffer packet;
    // The last field is the host flag: the first join has to be the host's own client, as nobody
    // else is answered before it.
    Encode(net::Join{ProtocolVersion, u"Host", IpAddress(loopback, port), 1}, packet);
    core::SealPacket(packet);
    ASSERT_TRUE(joiner.SendTo({loopback, port}, packet.Datagram()));

    std::array<uint8_t, 700> buffer{};
    platform::SocketEvent never, neverEither;
    DecodeResult answer;
    // The answer is waited for, a minute at most: far above what a loaded machine takes on the loopback network.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // The two events are not signalled here, so the wait ends with a datagram or after 100 ms,
        // and the loop then looks at the deadline again.
        platform::SocketWait(&joiner, never, neverEither, 100);
        platform::ReceiveResult got = joiner.ReceiveFrom(buffer);
        if (got.status != platform::ReceiveStatus::Datagram) continue;
        answer = ReadDatagram(buffer.data(), got.size);
        // Anything else that arrives is read and passed over, so the order of the server's first
        // datagrams does not matter.
        if (answer.reason == DropReason::None && TypeOf(answer.message) == MultiMessageType::JoinResult) break;
    }
    // Must stop the test on failure, because std::get throws if the deadline passed without a join
    // result.
    ASSERT_TRUE(std::holds_alternative<JoinResult>(answer.message));
    EXPECT_EQ(std::get<JoinResult>(answer.message).result, 0);
    StopServer();
    EXPECT_EQ(CurrentServer(), nullptr);
}

}  // namespace
}  // namespace net

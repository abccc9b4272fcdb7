// The host migration on the test's own thread with the fake clock. The election is a pure function of its entries;
// the rest runs whole games: a host and three clients, each client with a candidate host of its own (no sockets and
// no threads: each host sends into a recording port), the datagrams queued between them and delivered by the test,
// and the host leaving (message 17) or dying mid-game.
#include "net/migration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/mp_containers.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "net/messages.h"
#include "net/multi.h"
#include "net/server.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/recording_port.h"

namespace net {
// The cases of this file share the test program's unity batches with the other network tests.
namespace migration_test {
namespace {

const NetAddress HostAt = IpAddress({10, 0, 0, 100}, 27963);
// The host's own player: it leaves, or dies, with the host.
const NetAddress HostOwn = IpAddress({10, 0, 0, 100}, 2000);
const NetAddress Stranger = IpAddress({10, 0, 0, 99}, 2000);

// Player i's client; the candidate host its machine starts in a migration sends through it. Another program on
// the same machine (the same IP, another port) is no player.
NetAddress ClientAt(int i) {
    return IpAddress({10, 0, 0, static_cast<uint8_t>(i + 1)}, 2000);
}
NetAddress SameMachineAt(int i) {
    return IpAddress({10, 0, 0, static_cast<uint8_t>(i + 1)}, 3000);
}

void LoadTexts() {
    core::LoadTextTable(core::BuildTextTable("883\tno answer\n", "texts"), "texts");
}

// A client's host slot whose hosts have no socket thread: they send into the slot's port (which stands for the
// client's socket they send through) and the test drives them.
class TestSlot : public HostSlot {
public:
    fixtures::RecordingPort port;
    int launched = 0;

protected:
    bool Launch(TServer& server, bool, bool) override {
        ++launched;
        server.SetPort(&port);
        server.Started();
        return true;
    }
};

// ---- The election ----

struct Entry {
    int index;
    int32_t ticks;
    int32_t answers;
};

TEST(ElectHostTest, MostTicksThenMostAnswersThenTheLowestIndex) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        int32_t chosen;
    };
    const Case cases[] = {
        {"all equal: the lowest index", {{3, 300, 2}, {1, 300, 2}, {2, 300, 2}}, 1},
        {"fewer ticks lose even with more answers", {{0, 298, 3}, {1, 300, 1}}, 1},
        // Both greater was the old rule: the first one kept its place with fewer ticks.
        {"fewer ticks lose with equal answers", {{0, 298, 2}, {4, 300, 2}}, 4},
        {"equal ticks: more answers win", {{0, 300, 1}, {5, 300, 3}, {7, 300, 2}}, 5},
        {"ticks without answers", {{2, 0, 0}, {3, 10, 0}}, 3},
        {"answers without ticks", {{6, 0, 2}}, 6},
        {"the last index", {{0, 300, 2}, {11, 301, 1}}, 11},
        {"nothing above zero ticks and zero answers", {{0, 0, 0}, {1, -4, 3}, {11, -1, 9}}, -1},
        {"no entry", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<ElectionEntry, MaxPlayers> entries{};
        for (const Entry& e : c.entries)
            entries[static_cast<size_t>(e.index)] = {e.answers, e.ticks, ClientAt(e.index)};
        EXPECT_EQ(ElectHost(entries), c.chosen);
    }
}

// One client of three (it is player 1) in a running game, its candidate host in a test slot.
class ElectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadTexts();
        multi.SetHostSlot(&slot);
        fixtures::JoinAtOnce(multi, port, HostAt);
        ASSERT_TRUE(multi.Connected());
        Players players;
        players.tableVersion = 1;
        players.count = 3;
        players.ownIndex = 1;
        for (int i = 0; i < 3; ++i) {
            players.entries[static_cast<size_t>(i)].name = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            players.entries[static_cast<size_t>(i)].id = static_cast<int16_t>(i + 1);
            players.entries[static_cast<size_t>(i)].side = static_cast<int8_t>(i);
            players.entries[static_cast<size_t>(i)].address = ClientAt(i);
        }
        multi.Dispatch(HostAt, players);
        Status running;
        running.member = 1;
        running.hostState = static_cast<uint8_t>(ServerState::Running);
        running.msPerTick = 30;
        running.connectedMask = 0b111;
        multi.Dispatch(HostAt, running);
        port.Clear();
    }
    void Tick(uint32_t ms) {
        clock.Advance(ms);
        multi.ClientTimer();
    }

    platform::FakeClock clock{100000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort port;
    TestSlot slot;
    TMulti multi;
};

TEST_F(ElectionTest, TheOwnCandidateTakesOverOnceChosenForMoreThan2000MsAndEveryChangeStartsThemAgain) {
    multi.Dispatch(ClientAt(2), EmptyMessage{MultiMessageType::HostLost});
    ASSERT_TRUE(multi.Migrating());
    ASSERT_EQ(slot.launched, 1);
    TServer* candidate = slot.Current();
    ASSERT_NE(candidate, nullptr);
    EXPECT_EQ(candidate->State(), ServerState::Migration);
    EXPECT_EQ(candidate->OwnIndex(), 1);
    // Forwarded once, to every player, this machine included.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(port.To<EmptyMessage>(ClientAt(i)).size(), 1u) << i;

    // Another machine's candidate, chosen for long: this machine only follows it once it hears from it.
    multi.Dispatch(ClientAt(2), Candidate{2, 1, 40});
    std::vector<MigrationAnswer> answers = port.To<MigrationAnswer>(ClientAt(2));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (MigrationAnswer{-1, 0, 0}));
    Tick(100);
    EXPECT_EQ(multi.ElectedIndex(), 2);
    Tick(5000);
    EXPECT_TRUE(multi.Migrating());

    // The own candidate with more ticks is chosen; 1600 ms later another with still more ticks, then the own one
    // again with as many and more answers: the 2000 ms count from that last change.
    multi.Dispatch(ClientAt(1), Candidate{1, 2, 41});
    Tick(100);
    EXPECT_EQ(multi.ElectedIndex(), 1);
    Tick(1500);
    multi.Dispatch(ClientAt(2), Candidate{2, 1, 42});
    Tick(100);
    EXPECT_EQ(multi.ElectedIndex(), 2);
    multi.Dispatch(ClientAt(1), Candidate{1, 3, 42});
    Tick(100);
    ASSERT_EQ(multi.ElectedIndex(), 1);
    Tick(400);
    EXPECT_TRUE(multi.Migrating()) << "2100 ms after it was first chosen";
    Tick(1600);
    EXPECT_TRUE(multi.Migrating()) << "2000 ms after the last change";
    EXPECT_FALSE(candidate->Elected());
    Tick(1);
    EXPECT_FALSE(multi.Migrating()) << "2001 ms";
    EXPECT_TRUE(candidate->Elected());
    EXPECT_TRUE(SameAddress(multi.HostAddress(), ClientAt(1)));
    EXPECT_EQ(multi.HostPlayerIndex(), 1u);

    // Its next step: a new host, no "left" (the host was lost, it did not leave), and the running state.
    slot.port.Clear();
    candidate->TimerTick();
    EXPECT_EQ(candidate->State(), ServerState::Running);
    EXPECT_FALSE(candidate->Elected());
    std::vector<MessageRecord> posted = slot.port.To<MessageRecord>(ClientAt(1));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, static_cast<int32_t>(MessageKind::NewHost));
    EXPECT_EQ(posted[0].text, u"P1");
}

TEST_F(ElectionTest, TheWaitWindowsDropGivesUpAWaitedHostDropsOtherPlayersAndDoesNothingWhileMigrating) {
    multi.WaitWindowDrop(4);
    ASSERT_EQ(port.All<DropWaited>().size(), 1u) << "the host is not waited for";
    EXPECT_EQ(port.All<DropWaited>()[0].hostState, 4);
    multi.WaitWindowDrop(3);
    EXPECT_EQ(port.All<DropWaited>().back().hostState, 3);
    // Silent for more than 3 s: the host's player is waited for, and the drop tells every player it is lost.
    Tick(3001);
    ASSERT_TRUE(multi.HostWaitedFor());
    port.Clear();
    multi.WaitWindowDrop(4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(port.To<EmptyMessage>(ClientAt(i)).size(), 1u) << i;
    EXPECT_TRUE(port.All<DropWaited>().empty());
    EXPECT_FALSE(multi.Migrating()) << "its own host lost comes back to it";
    multi.Dispatch(ClientAt(1), EmptyMessage{MultiMessageType::HostLost});
    ASSERT_TRUE(multi.Migrating());
    port.Clear();
    multi.WaitWindowDrop(4);
    EXPECT_TRUE(port.Sent().empty()) << "a host lost now would start a migration again at the machines that follow";
}

TEST_F(ElectionTest, ComputerPlayersAreTheCandidatesOwnAndNeverHoldItsTicksBack) {
    // Player 2 becomes a computer player, after the remote ones as always.
    Players players;
    players.tableVersion = 2;
    players.count = 4;
    players.ownIndex = 1;
    for (int i = 0; i < 4; ++i) {
        PlayerEntry& e = players.entries[static_cast<size_t>(i)];
        e.name = i == 3 ? u"COMP0" : u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        e.id = static_cast<int16_t>(i + 1);
        e.side = static_cast<int8_t>(i);
        if (i < 3) e.address = ClientAt(i);
        e.computer = i == 3 ? 1 : 0;
    }
    multi.Dispatch(HostAt, players);
    Status running;
    running.member = 1;
    running.hostState = static_cast<uint8_t>(ServerState::Running);
    running.msPerTick = 30;
    running.connectedMask = 0b1111;
    multi.Dispatch(HostAt, running);
    // The host leaves.
    multi.Dispatch(HostAt, EmptyMessage{MultiMessageType::ServerGone});
    TServer* candidate = slot.Current();
    ASSERT_NE(candidate, nullptr);
    ASSERT_EQ(candidate->RemoteClients().size(), 3u);
    ASSERT_EQ(candidate->ComputerPlayers().size(), 1u);
    EXPECT_EQ(candidate->ComputerPlayers()[0].name, u"COMP0");
    EXPECT_EQ(candidate->PlayerMask(), 0b1110) << "the old host gone, the computer player in place 3";

    // Chosen and running, with the remote players heard: the first step commits.
    candidate->SetElected(true);
    candidate->TimerTick();
    ASSERT_EQ(candidate->State(), ServerState::Running);
    for (int i = 1; i <= 2; ++i) {
        core::PacketBuffer packet;
        Encode(KeepAlive{}, packet);
        core::SealPacket(packet);
        candidate->DatagramReceived(ClientAt(i), packet.Datagram().size(), packet.Datagram());
    }
    slot.port.Clear();
    clock.Advance(TServer::PeriodMs);
    candidate->TimerTick();
    EXPECT_EQ(slot.port.To<Ticks>(ClientAt(1)).size(), 1u);
    EXPECT_EQ(slot.port.To<Ticks>(ClientAt(2)).size(), 1u);
    EXPECT_TRUE(slot.port.All<WaitStatus>().empty()) << "nobody waited for";
}

TEST_F(ElectionTest, AVoteSetsWhetherAnAnsweredPlayerCountsForTheCandidate) {
    multi.Dispatch(HostAt, EmptyMessage{MultiMessageType::ServerGone});
    TServer* candidate = slot.Current();
    ASSERT_NE(candidate, nullptr);
    auto from = [&](int i, const Message& message) {
        core::PacketBuffer packet;
        Encode(message, packet);
        core::SealPacket(packet);
        candidate->DatagramReceived(ClientAt(i), packet.Datagram().size(), packet.Datagram());
    };
    auto answers = [&] {
        slot.port.Clear();
        candidate->TimerTick();
        const std::vector<Candidate> sent = slot.port.To<Candidate>(ClientAt(1));
        return sent.empty() ? -1 : sent.back().answers;
    };
    from(2, Vote{2});  // not answered yet: nothing
    EXPECT_EQ(answers(), 0);
    from(1, MigrationAnswer{-1, 0, 0});
    from(2, MigrationAnswer{-1, 0, 0});
    EXPECT_EQ(answers(), 2);
    from(2, Vote{2});
    EXPECT_EQ(answers(), 1) << "player 2 votes for another candidate";
    from(2, Vote{1});
    EXPECT_EQ(answers(), 2) << "and for this one again";
}

// ---- Whole games ----

struct Line {
    int32_t tick = 0;
    uint32_t sequence = 0;
    std::string text;
    bool operator==(const Line&) const = default;
};

// A host, its own player (which speaks only to it) and three clients (players 1..3), each client with its candidate
// slot. Every 50 ms step: the clients' timers every second step, the hosts' every third; the clients take their
// received ticks at once (each machine's record of (tick, sequence, text)) and post their commands when their tick
// has been taken. Datagrams are delivered after the timers, in sending order; the host, once dead or gone, neither
// receives nor sends.
class MigrationGame {
public:
    static constexpr int Clients = 3;

    struct Machine {
        fixtures::RecordingPort port;
        TestSlot slot;
        TMulti multi;
        std::vector<Line> lines;
        int32_t next = 1;
        std::vector<std::pair<int32_t, std::string>> posts;  // (tick, text), in tick order
        size_t posted = 0;
        bool drops = false;  // gives up waiting after 3 s, as the wait window's drop
        bool waiting = false;
        uint32_t waitingSince = 0;
        core::TTickList taken{"Cmds", core::SlotCount(200)};
    };

    MigrationGame() {
        LoadTexts();
        host.SetPort(&hostPort);
        host.Started();
        hostPort.onSend = [this](const fixtures::SentDatagram& sent) { Queue(HostAt, sent); };
        FromHostOwn(net::Join{ProtocolVersion, u"Host", HostOwn, 1});
        for (int i = 1; i <= Clients; ++i) {
            machines[static_cast<size_t>(i)] = std::make_unique<Machine>();
            Machine& m = At(i);
            m.port.onSend = [this, i](const fixtures::SentDatagram& sent) { Queue(ClientAt(i), sent); };
            m.slot.port.onSend = [this, i](const fixtures::SentDatagram& sent) { Queue(ClientAt(i), sent); };
            m.multi.SetPort(&m.port);
            m.multi.SetHostSlot(&m.slot);
            m.multi.SetPlayerName(u"C" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
        }
    }

    Machine& At(int i) { return *machines[static_cast<size_t>(i)]; }

    ::testing::AssertionResult Start() {
        for (int i = 1; i <= Clients; ++i) {
            At(i).multi.Join(HostAt);
            if (!At(i).multi.Connected()) return ::testing::AssertionFailure() << "client " << i << " did not join";
        }
        if (!RunUntil([&] { return Every([](Machine& m) { return m.multi.Game().playerCount == 4; }); }, 200)) {
            return ::testing::AssertionFailure() << "the tables do not list every player";
        }
        for (int i = 1; i <= Clients; ++i) At(i).multi.SetShownTableVersion(At(i).multi.HeldTableVersion());
        // A ready value above 0 starts the game at once, without the loading step. The host commits its first
        // ticks once every client knows it runs.
        hostTimer_ = false;
        if (!RunUntil(
                [&] {
                    FromHostOwn(Ready{1});
                    return host.State() == ServerState::Running;
                },
                200)) {
            return ::testing::AssertionFailure() << "the game did not start";
        }
        if (!RunUntil([&] { return Every([](Machine& m) { return m.multi.HostState() == 4; }); }, 200)) {
            return ::testing::AssertionFailure() << "the clients do not follow";
        }
        hostTimer_ = true;
        return ::testing::AssertionSuccess();
    }

    // Steps until the condition holds, at most `steps` of them.
    bool RunUntil(const std::function<bool()>& condition, int steps) {
        for (int s = 0; s < steps; ++s) {
            if (condition()) return true;
            Step();
        }
        return condition();
    }
    // Until every client has taken the tick.
    bool RunTo(int32_t tick, int steps = 3000) {
        return RunUntil([&] { return Every([&](Machine& m) { return m.next > tick; }); }, steps);
    }
    bool Every(const std::function<bool(Machine&)>& test) {
        for (int i = 1; i <= Clients; ++i) {
            if (!test(At(i))) return false;
        }
        return true;
    }

    void Step() {
        clock.Advance(50);
        ++steps_;
        pumping_ = true;
        if (hostAlive) {
            KeepAlive alive{host.TableVersion(), host.OptionsVersion(), host.TableVersion(), 1, 0, 0, 0};
            FromHostOwn(alive);
            if (steps_ % 3 == 0 && hostTimer_) host.TimerTick();
        }
        for (int i = 1; i <= Clients; ++i) {
            if (steps_ % 2 == 0) At(i).multi.ClientTimer();
        }
        for (int i = 1; i <= Clients; ++i) {
            if (steps_ % 3 != 0) continue;
            if (TServer* candidate = At(i).slot.Current()) candidate->TimerTick();
        }
        pumping_ = false;
        Pump();
        for (int i = 1; i <= Clients; ++i) {
            Machine& m = At(i);
            Drain(m);
            while (m.posted < m.posts.size() && m.posts[m.posted].first < m.next) {
                m.multi.AddMyCommand(m.posts[m.posted++].second);
            }
            if (m.drops) DropAfterWaiting(m);
        }
    }

    // The host leaves the running game (its shutdown announced), or dies without a word.
    void HostLeaves() {
        host.AnnounceShutdown();
        hostAlive = false;
    }
    void HostDies() { hostAlive = false; }

    // A datagram from `from` to a client, read as its socket thread reads it.
    void ToClient(int i, const NetAddress& from, const Message& message) {
        pumping_ = true;
        At(i).multi.Dispatch(from, message);
        pumping_ = false;
        Pump();
    }
    // A datagram to a host (the old one, or a candidate), through its reader.
    void ToHost(TServer& server, const NetAddress& from, const Message& message) {
        core::PacketBuffer packet;
        Encode(message, packet);
        core::SealPacket(packet);
        pumping_ = true;
        server.DatagramReceived(from, packet.Datagram().size(), packet.Datagram());
        pumping_ = false;
        Pump();
    }

    // Every tick the host sent, once, as its first datagram of that tick carried it.
    std::vector<Line> HostLines() const {
        std::vector<Line> lines;
        int32_t next = 0;
        for (const fixtures::SentDatagram& sent : hostPort.Sent()) {
            const Ticks* ticks = std::get_if<Ticks>(&sent.message);
            if (!ticks) continue;
            for (size_t k = 0; k < ticks->entries.size(); ++k) {
                const int32_t tick = ticks->firstTick + static_cast<int32_t>(k);
                if (tick != next) continue;
                ++next;
                if (ticks->entries[k].commands.empty()) lines.push_back({tick, 0u, ""});
                for (const TickCommand& c : ticks->entries[k].commands) lines.push_back({tick, c.sequence, c.text});
            }
        }
        return lines;
    }

    platform::FakeClock clock{100000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort hostPort;
    TServer host;
    bool hostAlive = true;
    std::array<std::unique_ptr<Machine>, Clients + 1> machines;

private:
    struct InFlight {
        NetAddress from;
        fixtures::SentDatagram sent;
    };

    void FromHostOwn(const Message& message) {
        if (!hostAlive) return;
        const bool pumping = pumping_;
        pumping_ = true;
        core::PacketBuffer packet;
        Encode(message, packet);
        core::SealPacket(packet);
        host.DatagramReceived(HostOwn, packet.Datagram().size(), packet.Datagram());
        pumping_ = pumping;
        if (!pumping_) Pump();
    }
    void Queue(const NetAddress& from, const fixtures::SentDatagram& sent) {
        queue_.push_back({from, sent});
        if (!pumping_) Pump();
    }
    void Pump() {
        if (pumping_) return;
        pumping_ = true;
        while (!queue_.empty()) {
            const InFlight next = queue_.front();
            queue_.pop_front();
            Deliver(next);
        }
        pumping_ = false;
    }
    void Deliver(const InFlight& d) {
        const std::vector<uint8_t>& bytes = d.sent.bytes;
        if (SameAddress(d.from, HostAt) && !hostAlive) return;
        if (SameAddress(d.sent.to, HostAt)) {
            if (hostAlive) host.DatagramReceived(d.from, bytes.size(), bytes);
            return;
        }
        // A client hands what comes for its candidate host on to it.
        for (int i = 1; i <= Clients; ++i) {
            if (SameAddress(d.sent.to, ClientAt(i))) At(i).multi.Dispatch(d.from, d.sent.message);
        }
    }
    void Drain(Machine& m) {
        for (;;) {
            m.taken.Clear();
            m.multi.MoveTickRecords(m.next, m.taken);
            if (m.taken.Count() == 0) return;
            for (int32_t k = 0; k < m.taken.Count(); ++k) {
                const core::TickRecord record = m.taken.Get(k);
                m.lines.push_back({record.tick, record.playerSequence, record.Text()});
            }
            ++m.next;
        }
    }
    void DropAfterWaiting(Machine& m) {
        const uint32_t now = clock.TickCount();
        if (!m.multi.Waiting()) {
            m.waiting = false;
            return;
        }
        if (!m.waiting) {
            m.waiting = true;
            m.waitingSince = now;
        } else if (now - m.waitingSince >= 3000) {
            m.multi.WaitWindowDrop(static_cast<uint8_t>(ServerState::Running));
            m.waitingSince = now;
        }
    }

    std::deque<InFlight> queue_;
    bool pumping_ = false;
    bool hostTimer_ = true;
    int steps_ = 0;
};

// The lines of one machine up to a tick.
std::vector<Line> UpTo(const std::vector<Line>& lines, int32_t last) {
    std::vector<Line> kept;
    for (const Line& line : lines) {
        if (line.tick <= last) kept.push_back(line);
    }
    return kept;
}

// Each client's lines up to `last` equal client 1's, and those of the ticks the old host sent equal its.
void ExpectSameStreams(MigrationGame& game, int32_t last) {
    const std::vector<Line> reference = UpTo(game.At(1).lines, last);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(reference.front().tick, 0);
    EXPECT_EQ(reference.back().tick, last);
    for (int i = 2; i <= MigrationGame::Clients; ++i) EXPECT_EQ(UpTo(game.At(i).lines, last), reference) << i;
    const std::vector<Line> host = game.HostLines();
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(UpTo(reference, host.back().tick), host);
}

// Client i's command texts, in the order every machine ran them.
std::vector<std::string> CommandsOf(const std::vector<Line>& lines, int i) {
    std::vector<std::string> texts;
    for (const Line& line : lines) {
        if (!line.text.empty() && SequencePlayer(line.sequence) == i) texts.push_back(line.text);
    }
    return texts;
}

TEST(MigrationGameTest, TheCandidatesTakeOverTheTicksTheyHoldMarkedSentAndANewCommandLandsInANewTick) {
    MigrationGame game;
    ASSERT_TRUE(game.Start());
    // All three post at ticks 10, 20 and 30, in the same step: three commands in one tick. Player 1 also at 15.
    for (int i = 1; i <= 3; ++i) {
        for (int32_t tick : {10, 20, 30}) {
            game.At(i).posts.push_back({tick, "c" + std::to_string(i) + " t" + std::to_string(tick)});
            if (i == 1 && tick == 10) game.At(i).posts.push_back({15, "c1 t15"});
        }
    }
    // The host's history ends at tick 39: 40 ticks from 0.
    ASSERT_TRUE(game.RunUntil([&] { return game.host.NextCommitTick() == 40; }, 1000));
    ASSERT_TRUE(game.Every([](MigrationGame::Machine& m) { return m.multi.MyCommandCount() == 0; }));
    const core::TTickHist& old = game.host.History();
    ASSERT_EQ(old.Count(), 40);
    std::array<int, 40> perTick{};
    for (const Line& line : game.HostLines()) perTick[static_cast<size_t>(line.tick)] += line.text.empty() ? 0 : 1;
    ASSERT_EQ(std::count(perTick.begin(), perTick.end(), 3), 3) << "ticks with three commands";
    std::vector<core::TickRecord> oldRecords;
    for (int32_t k = 0; k < old.Count(); ++k) oldRecords.push_back(old.Get(k));

    game.HostLeaves();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        MigrationGame::Machine& m = game.At(i);
        ASSERT_TRUE(m.multi.Migrating());
        ASSERT_EQ(m.multi.LastReceivedTick(), 39);
        TServer* candidate = m.slot.Current();
        ASSERT_NE(candidate, nullptr);
        EXPECT_EQ(candidate->State(), ServerState::Migration);
        EXPECT_EQ(candidate->BaseTick(), 0);
        EXPECT_EQ(candidate->NextCommitTick(), 39) << "the last tick received";
        EXPECT_TRUE(candidate->OldHostLeft());
        EXPECT_EQ(candidate->OwnIndex(), i);
        EXPECT_EQ(candidate->OldHostIndex(), 0);
        EXPECT_EQ(candidate->GameSpeed(), 35);
        const core::TTickHist& history = candidate->History();
        ASSERT_EQ(history.Count(), 40);
        for (int32_t k = 0; k < 40; ++k) {
            const core::TickRecord& r = history.Get(k);
            const core::TickRecord& o = oldRecords[static_cast<size_t>(k)];
            EXPECT_EQ(r.tick, o.tick);
            EXPECT_EQ(r.playerSequence, o.playerSequence);
            EXPECT_EQ(r.time, o.time);
            EXPECT_EQ(r.Text(), o.Text()) << "tick " << k;
            EXPECT_EQ(r.flag, 1) << "tick " << k << " not marked sent";
        }
        const MultiGame table = m.multi.Game();
        const std::vector<TClientInfo>& players = candidate->RemoteClients();
        ASSERT_EQ(players.size(), 4u);
        EXPECT_TRUE(players[0].gone) << "the old host left";
        EXPECT_FALSE(players[0].connected);
        EXPECT_EQ(players[0].address.Family(), NoFamily);
        for (int p = 1; p <= 3; ++p) {
            const TClientInfo& c = players[static_cast<size_t>(p)];
            EXPECT_TRUE(c.connected);
            EXPECT_TRUE(SameAddress(c.address, ClientAt(p)));
            EXPECT_EQ(c.acceptedCommands, static_cast<uint32_t>(table.players[static_cast<size_t>(p)].lastSequence));
            EXPECT_EQ(c.acceptedCommands, p == 1 ? 4u : 3u);
            EXPECT_EQ(c.name, table.players[static_cast<size_t>(p)].name);
            EXPECT_FALSE(c.answeredCandidate);
            EXPECT_TRUE(c.messages.empty());
        }
    }

    // Player 1 gives a command while the machines elect: its machine's candidate wins (equal ticks, equal answers,
    // the lowest index), and the command reaches it between its running and its first commit.
    game.At(1).multi.AddMyCommand("late");
    ASSERT_TRUE(game.RunTo(120));
    EXPECT_TRUE(game.Every([](MigrationGame::Machine& m) { return !m.multi.Migrating(); }));
    EXPECT_EQ(game.At(1).multi.HostPlayerIndex(), 1u);
    EXPECT_EQ(game.At(1).slot.Current()->State(), ServerState::Running);
    EXPECT_EQ(game.At(2).slot.Current(), nullptr) << "a losing candidate is stopped by its client";
    EXPECT_EQ(game.At(3).slot.Current(), nullptr);
    ExpectSameStreams(game, 120);
    const std::vector<Line>& lines = game.At(1).lines;
    auto late = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.text == "late"; });
    ASSERT_NE(late, lines.end()) << "the command went into a tick every machine held already";
    EXPECT_EQ(late->tick, 40);
    EXPECT_EQ(CommandsOf(lines, 1), (std::vector<std::string>{"c1 t10", "c1 t15", "c1 t20", "c1 t30", "late"}));
    EXPECT_EQ(CommandsOf(lines, 2), (std::vector<std::string>{"c2 t10", "c2 t20", "c2 t30"}));
    EXPECT_TRUE(game.Every([](MigrationGame::Machine& m) { return m.multi.MyCommandCount() == 0; }));
}

TEST(MigrationGameTest, MessageAndChatNumbersGoOnAndLeftIsPostedOnlyWhenTheHostLeft) {
    for (bool leaves : {true, false}) {
        SCOPED_TRACE(leaves ? "the host leaves" : "the host dies");
        MigrationGame game;
        ASSERT_TRUE(game.Start());
        game.At(2).drops = true;
        game.At(2).multi.SendChatToAll(u"before");
        ASSERT_TRUE(game.RunTo(40));
        std::array<size_t, 4> held{};
        for (int i = 1; i <= 3; ++i) held[static_cast<size_t>(i)] = game.At(i).multi.Messages().size();
        ASSERT_EQ(game.At(2).multi.ChatAcknowledged(), 1);
        ASSERT_GE(held[3], 2u) << "its joining and the chat at least";

        leaves ? game.HostLeaves() : game.HostDies();
        // A dead host: 3 s of waiting, the drop sends 32, the election; the new host then waits for the old one
        // until the drop asks it to drop the players it waits for.
        ASSERT_TRUE(game.RunTo(200, 6000));
        TServer* winner = game.At(1).slot.Current();
        ASSERT_NE(winner, nullptr);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(winner->RemoteClients()[static_cast<size_t>(i)].messages.size() >= held[static_cast<size_t>(i)],
                      true);
        }
        game.At(2).multi.SendChatToAll(u"after");
        ASSERT_TRUE(game.RunTo(240));
        EXPECT_EQ(winner->RemoteClients()[2].nextChat, 2) << "the chat index went on";

        std::vector<std::u16string> expected;
        std::vector<int32_t> kinds;
        if (leaves) {
            kinds = {2, 6, 0};
            expected = {u"Host", u"C1", u"after"};
        } else {
            kinds = {6, 5, 0};
            expected = {u"C1", u"Host", u"after"};
        }
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            const std::vector<MessageRecord> records = game.At(i).multi.Messages();
            for (size_t k = 0; k < records.size(); ++k) EXPECT_EQ(records[k].index, static_cast<int32_t>(k));
            ASSERT_EQ(records.size(), held[static_cast<size_t>(i)] + 3);
            for (size_t k = 0; k < 3; ++k) {
                const MessageRecord& r = records[held[static_cast<size_t>(i)] + k];
                EXPECT_EQ(r.kind, kinds[k]) << k;
                EXPECT_EQ(r.text, expected[k]) << k;
            }
            // The placeholders that fill the new host's list are never sent, not even when asked for.
            const std::vector<MessageRecord>& kept = winner->RemoteClients()[static_cast<size_t>(i)].messages;
            ASSERT_EQ(kept.size(), records.size());
            for (size_t k = 0; k < held[static_cast<size_t>(i)]; ++k) {
                EXPECT_EQ(kept[k].kind, static_cast<int32_t>(MessageKind::Placeholder));
            }
            game.At(1).slot.port.Clear();
            game.ToHost(*winner, ClientAt(i), AskMessages{0});
            std::vector<MessageRecord> sent = game.At(1).slot.port.To<MessageRecord>(ClientAt(i));
            ASSERT_EQ(sent.size(), 3u);
            EXPECT_EQ(sent[0].index, static_cast<int32_t>(held[static_cast<size_t>(i)]));
        }
        ExpectSameStreams(game, 240);
    }
}

TEST(MigrationGameTest, RefusedCandidatesHostLostAndAnswersChangeNothingAndAreCounted) {
    // The same game twice, the second with the refused datagrams: the same result.
    MigrationGame plain;
    ASSERT_TRUE(plain.Start());
    ASSERT_TRUE(plain.RunTo(40));
    plain.HostLeaves();
    ASSERT_TRUE(plain.RunTo(160));

    MigrationGame game;
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.RunTo(40));
    TMulti& client = game.At(2).multi;
    game.ToClient(2, Stranger, EmptyMessage{MultiMessageType::HostLost});
    EXPECT_FALSE(client.Migrating()) << "a host lost from a stranger";
    EXPECT_EQ(client.Drops().Count(DropReason::NotPermitted), 1u);
    EXPECT_EQ(game.At(2).slot.launched, 0);

    game.HostLeaves();
    ASSERT_TRUE(client.Migrating());
    // Indices outside the players do not even pass the reader.
    for (int32_t index : {12, 255}) {
        core::PacketBuffer packet;
        Encode(Candidate{index, 9, 999}, packet);
        core::SealPacket(packet);
        EXPECT_EQ(ReadDatagram(packet.Datagram().data(), packet.Datagram().size()).reason, DropReason::BadField);
    }
    struct Case {
        const char* name;
        NetAddress from;
        Candidate candidate;
        DropReason reason;
    };
    const Case cases[] = {
        {"index 12", ClientAt(1), {12, 9, 60}, DropReason::BadField},
        {"index 255", ClientAt(1), {255, 9, 60}, DropReason::BadField},
        {"from a non-player", Stranger, {3, 9, 60}, DropReason::NotPermitted},
        {"another player's index", ClientAt(1), {3, 9, 60}, DropReason::NotPermitted},
        // Another program on player 1's machine, or behind its NAT: the same IP address, another port.
        {"the player's address from another port", SameMachineAt(1), {1, 9, 60}, DropReason::NotPermitted},
        {"the host that left", HostAt, {0, 9, 60}, DropReason::NotPermitted},
        {"the host's player from its own endpoint", HostOwn, {0, 9, 60}, DropReason::NotPermitted},
        // Every machine holds ticks up to about 40: a million is no machine's, and electing it would stop every
        // survivor's game.
        {"a million ticks", ClientAt(1), {1, 9, 1000000}, DropReason::ImplausibleTick},
        {"just past the window",
         ClientAt(1),
         {1, 9, client.LastReceivedTick() + 2 + CandidateTickWindow},
         DropReason::ImplausibleTick},
    };
    const std::array<ElectionEntry, MaxPlayers> entries = client.Election();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = client.Drops().Count(c.reason);
        game.At(2).port.Clear();
        game.ToClient(2, c.from, c.candidate);
        EXPECT_EQ(client.Drops().Count(c.reason), before + 1);
        EXPECT_EQ(client.Election(), entries);
        EXPECT_TRUE(game.At(2).port.Sent().empty()) << "not answered";
    }
    // Answers to player 1's candidate that claim more records than a list holds.
    TServer& candidate = *game.At(1).slot.Current();
    for (int32_t count : {INT32_MIN, 10001}) {
        const uint32_t before = candidate.Drops().Count(DropReason::BadField);
        game.ToHost(candidate, ClientAt(2), MigrationAnswer{40, 0, count});
        EXPECT_EQ(candidate.Drops().Count(DropReason::BadField), before + 1) << count;
        EXPECT_FALSE(candidate.RemoteClients()[2].answeredCandidate);
        EXPECT_TRUE(candidate.RemoteClients()[2].messages.empty());
    }

    ASSERT_TRUE(game.RunTo(160));
    ExpectSameStreams(game, 160);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(game.At(i).lines, plain.At(i).lines);
        EXPECT_EQ(game.At(i).multi.Messages(), plain.At(i).multi.Messages());
        EXPECT_EQ(game.At(i).multi.HostPlayerIndex(), plain.At(i).multi.HostPlayerIndex());
    }
}

}  // namespace
}  // namespace migration_test
}  // namespace net

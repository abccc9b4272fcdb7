// The lockstep road on real sockets and the real clock: a host and its clients in one process, each with its own
// socket, and per machine a loop that asks the gate, takes the released commands and records (tick, sender, text).
// The host's ticks come fast, so that thousands of ticks take seconds; behind the lossy relay the test paces them by
// the slowest machine, so that a slow or busy machine makes the run longer and never makes it fail.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "gameflow/game_state_hash.h"
#include "net/lockstep.h"
#include "net/messages.h"
#include "net/multi.h"
#include "net/net_ports.h"
#include "net/server.h"
#include "net/tests/lockstep_hooks.h"
#include "net/tests/socket_helpers.h"
#include "platform/udp_socket.h"
#include "simulation/command_layouts.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "tests/fixtures/udp_relay.h"
#include "world/game_state.h"

namespace net {
namespace {

using namespace std::chrono_literals;

const std::array<uint8_t, 4> Loopback = {127, 0, 0, 1};
namespace tiny = fixtures::tiny;

struct Line {
    int32_t tick = 0;
    int32_t sender = 0;
    std::string text;
    bool operator==(const Line&) const = default;
};

std::string Show(const std::vector<Line>& lines, size_t from) {
    std::string text;
    for (size_t i = from; i < lines.size() && i < from + 8; ++i) {
        text += std::to_string(lines[i].tick) + " " + std::to_string(lines[i].sender) + " " + lines[i].text + "\n";
    }
    return text;
}

// One machine: its client, its lockstep and the lines its loop recorded.
struct Machine {
    TMulti multi;
    TLockstep lockstep{multi};
    std::vector<Line> lines;
    // The ticks at which the loop posts the texts, in order.
    std::vector<std::pair<int32_t, std::string>> posts;
    size_t posted = 0;
    std::atomic<int32_t> released{0};
    std::atomic<bool> allPosted{false};
    std::thread loop;

    // One gate; the released commands recorded, the due texts posted. False when the gate held the tick back.
    bool Step() {
        if (!lockstep.WaitForTick()) return false;
        const int32_t tick = lockstep.NextTick() - 1;
        while (std::optional<LockstepCommand> command = lockstep.NextCommand()) {
            lines.push_back({tick, command->sender, command->text});
        }
        while (posted < posts.size() && posts[posted].first <= tick) lockstep.SendCommand(posts[posted++].second);
        allPosted.store(posted == posts.size());
        released.store(tick);
        return true;
    }
    void Run(const std::atomic<int32_t>& until) {
        loop = std::thread([this, &until] {
            while (released.load() < until.load()) {
                if (!Step()) std::this_thread::sleep_for(1ms);
            }
        });
    }
};

// A game of the host's machine and `clients` more, on the host port given; the clients join at `joinAt` (the host,
// or a relay's face of it). `extraPlayers` join otherwise (raw sockets of the test).
class LockstepGame {
public:
    LockstepGame(uint16_t hostPort, const NetAddress& joinAt, int clients, int extraPlayers = 0)
        : extra_(extraPlayers), hostPort_(hostPort), ports_(NetPorts{hostPort, IpAddress(Loopback, hostPort)}) {
        core::LoadTextTable(core::BuildTextTable("883\tno answer\n", "texts"), "texts");
        machines.push_back(std::make_unique<Machine>());
        Host().multi.SetPlayerName(u"Host");
        Host().multi.StartClient();
        Host().multi.Host();
        for (int i = 0; i < clients; ++i) {
            machines.push_back(std::make_unique<Machine>());
            machines.back()->multi.SetPlayerName(u"C" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
            machines.back()->multi.StartClient();
            machines.back()->multi.Join(joinAt);
        }
    }
    ~LockstepGame() {
        StopLoops();
        // The clients first: the host answers their leaving at once, and then has nobody to announce its end to.
        for (auto m = machines.rbegin(); m != machines.rend(); ++m) (*m)->multi.StopClient();
    }

    Machine& Host() { return *machines.front(); }

    // Every machine joined and in the running game, the lockstep started; the host's timer then at `periodMs`, and
    // the clients' at `clientPeriodMs` (they repeat their commands at every step).
    ::testing::AssertionResult Start(uint32_t periodMs, uint32_t clientPeriodMs = TMulti::PeriodMs) {
        for (auto& m : machines) {
            if (!m->multi.Connected()) return ::testing::AssertionFailure() << "a client did not join";
        }
        const int32_t players = static_cast<int32_t>(machines.size()) + extra_;
        if (!WaitUntil(
                [&] {
                    for (auto& m : machines) {
                        if (m->multi.Game().playerCount != players) return false;
                    }
                    return true;
                },
                60s)) {
            return ::testing::AssertionFailure() << "the tables do not list every player";
        }
        for (auto& m : machines) m->lockstep.Start();
        // A ready value above 0 starts the game at once, without the loading step.
        if (!WaitUntil(
                [&] {
                    for (auto& m : machines) m->multi.SetShownTableVersion(m->multi.HeldTableVersion());
                    Host().multi.SetReady(1);
                    for (auto& m : machines) {
                        if (m->multi.HostState() != static_cast<uint8_t>(ServerState::Running)) return false;
                    }
                    return true;
                },
                60s)) {
            return ::testing::AssertionFailure() << "the game did not start";
        }
        // The host's own player asks for the highest speed, so that the host's flow control (no new ticks while a
        // machine holds 1.5 x speed of them) holds back no machine that the test lets wait.
        // Sent once: a request still on its way when the test sets the timer below would set the host's period back
        // to that of the highest speed (5 ms), and the host would run away from clients that lost ticks.
        core::PacketBuffer speed;
        Encode(Speed{100}, speed);
        Host().multi.Client()->SendPacket(IpAddress(Loopback, hostPort_), speed);
        if (!WaitUntil([&] { return CurrentServer()->TimerPeriod() == 5; }, 10s)) {
            return ::testing::AssertionFailure() << "the host took no speed";
        }
        CurrentServer()->SetTimerPeriod(periodMs);
        for (auto& m : machines) m->multi.Client()->SetTimerPeriod(clientPeriodMs);
        return ::testing::AssertionSuccess();
    }

    // Every machine's loop on its own thread, until its gate has released the tick `until` holds.
    void RunLoops() {
        for (auto& m : machines) m->Run(until);
    }
    void StopLoops() {
        until.store(INT32_MIN);
        for (auto& m : machines) {
            if (m->loop.joinable()) m->loop.join();
        }
    }

    std::vector<std::unique_ptr<Machine>> machines;
    std::atomic<int32_t> until{INT32_MAX};

private:
    int extra_;
    uint16_t hostPort_;
    HostGuard guard_;
    ScopedNetPorts ports_;
};

// Drives the host's commits in place of its timer, at most five ticks every `periodMs` (as the host's timer would),
// and only while every machine has released more than the host's own machine less `lead` ticks: the host never runs
// further ahead of the slowest machine than the relay's holding back needs, however slow the machine running the test.
// A host that ran away would answer each lost datagram's request with the whole lead again, and the clients, asking
// for more with each answer that reached them out of order, would fall further behind the longer the run took. While a
// machine is that far behind, one commit every `probeMs` still comes: a machine that lost the newest ticks learns of
// the gap only from a later datagram, and asks for them again.
class HostPacer {
public:
    HostPacer(LockstepGame& game, int32_t lead, uint32_t periodMs, uint32_t probeMs) : game_(game) {
        // Only the test's wake-ups run the host's timer work from now on.
        CurrentServer()->SetTimerPeriod(24u * 3600u * 1000u);
        thread_ = std::thread([this, lead, periodMs, probeMs] {
            auto lastCommit = std::chrono::steady_clock::now();
            while (!stop_.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
                int32_t slowest = INT32_MAX;
                for (auto& m : game_.machines) slowest = std::min(slowest, m->released.load());
                const auto now = std::chrono::steady_clock::now();
                if (game_.Host().released.load() - slowest < lead ||
                    now - lastCommit >= std::chrono::milliseconds(probeMs)) {
                    CurrentServer()->Wake();
                    lastCommit = now;
                }
            }
        });
    }
    ~HostPacer() {
        stop_.store(true);
        thread_.join();
    }

private:
    LockstepGame& game_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The lines of ticks up to `last`.
std::vector<Line> UpTo(const std::vector<Line>& lines, int32_t last) {
    std::vector<Line> kept;
    for (const Line& line : lines) {
        if (line.tick <= last) kept.push_back(line);
    }
    return kept;
}

// Each machine's lines up to `last` equal the host's; the first difference is shown.
void ExpectSameStreams(LockstepGame& game, int32_t last) {
    const std::vector<Line> reference = UpTo(game.Host().lines, last);
    for (size_t i = 1; i < game.machines.size(); ++i) {
        const std::vector<Line> lines = UpTo(game.machines[i]->lines, last);
        size_t first = 0;
        while (first < lines.size() && first < reference.size() && lines[first] == reference[first]) ++first;
        EXPECT_EQ(lines.size(), reference.size()) << "machine " << i;
        EXPECT_EQ(first, reference.size()) << "machine " << i << " parts at\n"
                                           << Show(lines, first) << "from the host's\n"
                                           << Show(reference, first);
    }
}

TEST(LockstepSocketTest, ThreeClientsBehindALossyRelayRecordTheSameStreamWithEveryCommandOnce) {
    const uint16_t hostPort = FreePort();
    fixtures::UdpRelayOptions options;
    options.host = {Loopback, hostPort};
    options.dropChance = 0.2;
    options.doubleChance = 0.1;
    options.maxHoldMs = 300;
    options.seed = 167;
    options.printCounts = false;
    fixtures::UdpRelay relay(options);
    ASSERT_TRUE(relay.Start());

    constexpr int Clients = 3;
    constexpr int Posts = 300;
    constexpr int32_t PostTicks = 2000;
    LockstepGame game(hostPort, FromEndpoint(relay.HostFace()), Clients);
    for (int i = 1; i <= Clients; ++i) {
        // Seeded ticks in 1..2000, each with a text of its own.
        std::mt19937 draws(static_cast<uint32_t>(i) * 7919u);
        std::vector<int32_t> ticks;
        for (int k = 0; k < Posts; ++k) ticks.push_back(1 + static_cast<int32_t>(draws() % PostTicks));
        std::sort(ticks.begin(), ticks.end());
        Machine& m = *game.machines[static_cast<size_t>(i)];
        for (int k = 0; k < Posts; ++k) {
            m.posts.emplace_back(
                ticks[static_cast<size_t>(k)],
                "000000c" + std::to_string(i) + " n" + std::to_string(k) + " d" + std::to_string(draws() % 1000));
        }
    }
    // Five ticks every 10 ms, 500 ticks a second, while no machine is 400 ticks behind the host's (the relay holds
    // datagrams back up to 150 ticks' time); the clients repeat their commands every 5 ms.
    ASSERT_TRUE(game.Start(10, 5));
    HostPacer pacer(game, 400, 10, 200);
    game.RunLoops();
    const bool echoed = WaitUntil(
        [&] {
            for (auto& m : game.machines) {
                if (!m->allPosted.load() && !m->posts.empty()) return false;
                if (m->multi.MyCommandCount() != 0) return false;
            }
            return true;
        },
        300s);
    if (!echoed) {
        game.StopLoops();
        for (auto& m : game.machines) {
            ADD_FAILURE() << "released " << m->released.load() << " posted " << m->posted << " not echoed "
                          << m->multi.MyCommandCount();
        }
        return;
    }
    // A few ticks past the furthest machine, for every machine to reach.
    int32_t furthest = 0;
    for (auto& m : game.machines) furthest = std::max(furthest, m->released.load());
    const int32_t last = furthest + 10;
    game.until.store(last);
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (auto& m : game.machines) {
                if (m->released.load() < last) return false;
            }
            return true;
        },
        60s));
    game.StopLoops();
    relay.Stop();

    ExpectSameStreams(game, last);
    const std::vector<Line> reference = UpTo(game.Host().lines, last);
    // Every tick once, and each command exactly once with its real sender, in its poster's order.
    std::vector<int32_t> ticks;
    for (const Line& line : reference) {
        if (ticks.empty() || ticks.back() != line.tick) ticks.push_back(line.tick);
    }
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front(), 1);
    EXPECT_EQ(ticks.size(), static_cast<size_t>(last));
    for (int i = 1; i <= Clients; ++i) {
        // The host numbers the players in the order their joins reach it, which the relay may turn round.
        const int32_t sender = game.machines[static_cast<size_t>(i)]->multi.Game().localIndex;
        EXPECT_TRUE(sender >= 1 && sender <= Clients) << "client " << i << " is player " << sender;
        std::vector<std::string> got;
        for (const Line& line : reference) {
            if (line.text.rfind("000000c" + std::to_string(i) + " ", 0) == 0) {
                EXPECT_EQ(line.sender, sender) << line.text;
                got.push_back(line.text);
            }
        }
        std::vector<std::string> want;
        for (const auto& post : game.machines[static_cast<size_t>(i)]->posts) want.push_back(post.second);
        EXPECT_EQ(got, want) << "client " << i;
    }
    for (auto& m : game.machines) EXPECT_EQ(m->multi.MyCommandCount(), 0);
    const fixtures::UdpRelayCounts counts = relay.Counts();
    EXPECT_GT(counts.dropped, 0u);
    EXPECT_GT(counts.doubled, 0u);
    EXPECT_GT(counts.delayed, 0u);
}

// A player of the game on a raw socket: it joins, answers every status with a keep-alive that holds the host's
// versions, and sends what the test gives it.
class RawPeer {
public:
    explicit RawPeer(uint16_t hostPort) : host_{Loopback, hostPort} {
        EXPECT_TRUE(socket_.Open(0));
        thread_ = std::thread([this] { Run(); });
    }
    ~RawPeer() {
        stop_.store(true);
        thread_.join();
    }
    bool Joined() const { return joined_.load(); }
    void Send(const Message& message) const {
        core::PacketBuffer packet;
        Encode(message, packet);
        core::SealPacket(packet);
        socket_.SendTo(host_, packet.Datagram());
    }

private:
    void Run() {
        std::array<uint8_t, 700> buffer{};
        while (!stop_.load()) {
            if (!joined_.load()) {
                Send(net::Join{ProtocolVersion, u"Raw", FromEndpoint(host_), 0});
            } else {
                KeepAlive alive;
                alive.tableVersion = tableVersion_;
                alive.optionsVersion = optionsVersion_;
                alive.shownTableVersion = tableVersion_;
                Send(alive);
            }
            for (;;) {
                platform::ReceiveResult got = socket_.ReceiveFrom(buffer);
                if (got.status != platform::ReceiveStatus::Datagram) break;
                DecodeResult read = ReadDatagram(buffer.data(), std::min(got.size, buffer.size()));
                if (read.reason != DropReason::None) continue;
                if (const auto* result = std::get_if<JoinResult>(&read.message)) joined_.store(result->result == 0);
                if (const auto* status = std::get_if<Status>(&read.message)) {
                    tableVersion_ = status->tableVersion;
                    optionsVersion_ = status->optionsVersion;
                }
            }
            std::this_thread::sleep_for(100ms);
        }
    }

    platform::Ipv4Endpoint host_;
    platform::UdpSocket socket_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> joined_{false};
    int32_t tableVersion_ = 0;
    int32_t optionsVersion_ = 0;
    std::thread thread_;
};

class ForgedCommandTest : public fixtures::SimulationTest {
protected:
    // A fresh battlefield of two sides: two soldiers of side 1 (players 0 and 1 play it), side 2 for players 2 and 3.
    void FreshWorld() {
        fixtures::ResetWorldState();
        sim::ResetSimulationState();
        fixtures::LoadTinyRules();
        RecordHooks();
        MakeFlatMap(30, 30);
        target = Human({1, 1, 5, 5, 0}, tiny::Soldier);
        own = Human({1, 1, 8, 8, 0}, tiny::Soldier);
        world::MultiplayerGame = true;
        world::PlayerTable.count = 4;
        world::PlayerTable.players[0] = {true, "Host", 1};
        world::PlayerTable.players[1] = {true, "C1", 1};
        world::PlayerTable.players[2] = {true, "Raw", 2};
        world::PlayerTable.players[3] = {true, "C2", 2};
    }
    void TearDown() override {
        world::MultiplayerGame = false;
        SimulationTest::TearDown();
    }

    world::tclovek* target = nullptr;
    world::tclovek* own = nullptr;
};

// Player 2, on a raw socket, sends a move of player 1's soldier with player 1's bits in its sequence, and then a text
// that holds a byte 1 followed by a forged sequence and a second command. Every machine runs the first as player 2's,
// which the interpreter refuses for a soldier of side 1, and never the second; the battlefields stay equal, also
// through 50 ticks of a frozen world.
TEST_F(ForgedCommandTest, NoPeerOrdersAnotherPeersUnitsOrForgesACommand) {
    FreshWorld();
    const int32_t targetId = target->id, ownId = own->id;
    const std::string stolen = MoveText(targetId, 20, 20).substr(6);
    const std::string smuggled = MoveText(targetId, 22, 22).substr(6);
    std::string forged = "x\x01";
    uint8_t numbers[8];
    platform::StoreU32(numbers, MakeSequence(1, 2));
    platform::StoreU32(numbers + 4, 0);
    forged.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    forged += smuggled;

    const uint16_t hostPort = FreePort();
    LockstepGame game(hostPort, IpAddress(Loopback, hostPort), 1, 1);
    RawPeer raw(hostPort);
    ASSERT_TRUE(WaitUntil([&] { return raw.Joined(); }, 30s));
    game.machines.push_back(std::make_unique<Machine>());
    Machine& late = *game.machines.back();
    late.multi.StartClient();
    late.multi.Join(IpAddress(Loopback, hostPort));
    ASSERT_TRUE(game.Start(30));
    ASSERT_EQ(game.machines[1]->multi.Game().localIndex, 1);
    ASSERT_EQ(late.multi.Game().localIndex, 3);

    game.machines[1]->lockstep.SendCommand(MoveText(ownId, 25, 25));
    for (int i = 0; i < 3; ++i) {
        raw.Send(Commands{MakeSequence(1, 1), 0, stolen});
        raw.Send(Commands{MakeSequence(1, 2), 0, forged});
        std::this_thread::sleep_for(30ms);
    }
    constexpr int32_t Ticks = 80;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (auto& m : game.machines) {
                if (m->multi.LastReceivedTick() < Ticks || m->multi.MyCommandCount() != 0) return false;
            }
            return true;
        },
        30s));
    EXPECT_EQ(CurrentServer()->Drops().Count(DropReason::ControlByteInCommand), 3u);

    // Each machine in turn runs the ticks on a fresh battlefield through its own gate and next-command hook.
    std::vector<uint64_t> hashes;
    for (auto& m : game.machines) {
        SCOPED_TRACE("machine " + std::to_string(m->multi.Game().localIndex));
        FreshWorld();
        LockstepHooks hooks(m->lockstep);
        int32_t tick = 0;
        hooks.onTake = [&](const LockstepCommand& c) { m->lines.push_back({tick, c.sender, c.text}); };
        platform::ScopedDevice<sim::SimHooks> useHooks(&sim::CurrentSimHooks, &sim::SetSimHooks, &hooks);
        // A script dialogue holds the world still for 50 ticks; the gate goes on releasing the host's.
        while (m->lockstep.NextTick() <= Ticks) {
            tick = m->lockstep.NextTick();
            world::WorldFrozen = tick >= 15 && tick < 65;
            ASSERT_TRUE(m->lockstep.WaitForTick()) << "tick " << tick;
            RunTicks(1);
        }
        world::WorldFrozen = false;
        EXPECT_EQ(world::CurrentTick, Ticks - 50);
        EXPECT_EQ(target->orders, nullptr) << "player 2 moved player 1's soldier";
        EXPECT_NE(own->orders, nullptr) << "player 1's own move";
        hashes.push_back(flow::GameStateHash());
        size_t stolenLines = 0;
        for (const Line& line : m->lines) {
            if (line.text == "000000" + stolen) {
                ++stolenLines;
                EXPECT_EQ(line.sender, 2);
            }
            EXPECT_EQ(line.text.find(smuggled), std::string::npos);
            EXPECT_EQ(line.text.find('\x01'), std::string::npos);
        }
        EXPECT_EQ(stolenLines, 1u);
    }
    ExpectSameStreams(game, Ticks);
    for (uint64_t hash : hashes) EXPECT_EQ(hash, hashes.front());
}

}  // namespace
}  // namespace net

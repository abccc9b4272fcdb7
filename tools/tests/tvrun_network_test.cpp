// tvrun over the network: several processes on the loopback network play one scenario in lockstep, some of them
// through tvrelay's bad network, and must print the same lines. Each test takes ports of its own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/mp_containers.h"
#include "net/messages.h"
#include "net/tests/lockstep_hooks.h"
#include "platform/udp_socket.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace tvrun_network {
namespace {

using namespace std::chrono_literals;

// The silence after which a relay ends, its peers gone. A busy machine can keep every peer from sending for a few
// seconds: a relay that ended then would strand the players behind it, waiting for each other for good.
constexpr const char* RelayIdleSeconds = "20";

// A port no socket holds just now.
uint16_t FreePort() {
    platform::UdpSocket probe;
    EXPECT_TRUE(probe.Open(0));
    return probe.BoundPort();
}

// The players the host on `port` counts, as its answer to a server query tells; -1 while it does not answer.
int PlayersAt(uint16_t port) {
    platform::UdpSocket socket;
    if (!socket.Open(0)) return -1;
    core::PacketBuffer packet;
    net::Encode(net::EmptyMessage{net::MultiMessageType::ServerQuery}, packet);
    core::SealPacket(packet);
    socket.SendTo({{127, 0, 0, 1}, port}, packet.Datagram());
    std::array<uint8_t, 2048> buffer{};
    for (int i = 0; i < 50; ++i) {
        const platform::ReceiveResult got = socket.ReceiveFrom(buffer);
        if (got.status == platform::ReceiveStatus::Datagram) {
            const net::DecodeResult read = net::ReadDatagram(buffer.data(), got.size);
            if (read.reason == net::DropReason::None && std::holds_alternative<net::ServerInfo>(read.message))
                return std::get<net::ServerInfo>(read.message).players;
        }
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

// Waits (real time, a generous limit against a hung start) until the host counts `players`.
bool WaitForPlayers(uint16_t port, int players) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (PlayersAt(port) >= players) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix = "") {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

// Two sides of three soldiers far apart; player 0 plays side 1, players 1 and 2 (and a fourth) side 2.
const std::string Battlefield =
    "rules tiny\n"
    "seed 176\n"
    "map 40 30\n"
    "human 1 1 1 10 5 0\n"
    "human 1 1 1 12 5 1\n"
    "human 1 1 1 38 2 2\n"  // out of the way of the moves
    "human 2 2 1 20 25 3\n"
    "human 2 2 1 22 25 4\n"
    "human 2 2 1 24 25 5\n"
    "side 0 1\n"
    "side 1 2\n"
    "side 2 2\n";

// Seeded moves of the players' own units (unit 3 of side 1 is left alone); the texts, each once.
std::vector<std::string> SeededMoves(std::string& scenario, int ticks) {
    std::mt19937 draws(176);
    std::vector<std::string> texts;
    for (int i = 0; i < 36; ++i) {
        const int player = static_cast<int>(draws() % 3);
        const int unit = player == 0 ? 1 + static_cast<int>(draws() % 2) : 4 + static_cast<int>(draws() % 3);
        const int tick = 1 + static_cast<int>(draws() % static_cast<uint32_t>(ticks - 100));
        // The destination makes each text one of its own.
        const std::string text = net::MoveText(unit, 2 + i, 8 + static_cast<int>(draws() % 14));
        scenario += "at " + std::to_string(tick) + " player " + std::to_string(player) + " " + text + "\n";
        texts.push_back(text.substr(6));
    }
    return texts;
}

class TvrunNetworkTest : public ::testing::Test {
protected:
    // A hung program is killed: a guard far above a run under the sanitizers on a busy machine, as are the relays'
    // lifetimes (they end once their peers have, by --idle).
    TvrunNetworkTest() { guard.killAfterSeconds = 500; }

    std::unique_ptr<fixtures::RunningProgram> Start(const std::string& program, const std::vector<std::string>& args) {
        return std::make_unique<fixtures::RunningProgram>(program, args, tree.Root(), guard);
    }
    std::unique_ptr<fixtures::RunningProgram> Tvrun(const std::string& scenario, std::vector<std::string> more) {
        std::vector<std::string> args = {"--scenario", scenario, "--ticks", std::to_string(Ticks), "--commands"};
        args.insert(args.end(), more.begin(), more.end());
        return Start(TREV_TVRUN, args);
    }

    static constexpr int Ticks = 600;
    fixtures::TempTree tree;
    fixtures::ProgramOptions guard;
    const uint16_t hostPort = FreePort();
    const uint16_t facePort = FreePort();
};

TEST_F(TvrunNetworkTest, FourProcessesThroughALossyRelayPrintOneStreamAndAForgerOrdersNobodyElsesUnits) {
    std::string text = Battlefield + "side 3 2\n";
    const std::vector<std::string> moves = SeededMoves(text, Ticks);
    // The fourth player orders side 1's unit 3, once plainly and once in each forged first datagram.
    const std::vector<std::string> forged = {"", "forge bits=0 ", "forge byte1 ", "forge length ", "forge check "};
    std::vector<std::string> forgedTexts;
    for (size_t i = 0; i < forged.size(); ++i) {
        const std::string move = net::MoveText(3, 30 + static_cast<int>(i), 20);
        text += "at " + std::to_string(50 + 40 * i) + " player 3 " + forged[i] + move + "\n";
        forgedTexts.push_back(move.substr(6));
    }
    const std::string scenario = tree.Write("battle.txt", text).string();

    auto host = Tvrun(scenario, {"--host", std::to_string(hostPort), "--players", "4"});
    ASSERT_TRUE(WaitForPlayers(hostPort, 1));
    auto relay = Start(TREV_TVRELAY, {"--host", "127.0.0.1:" + std::to_string(hostPort), "--seconds", "500", "--idle",
                                      RelayIdleSeconds, "--face-port", std::to_string(facePort), "--drop", "0.2",
                                      "--double", "0.1", "--hold", "300", "--seed", "176"});
    // One player after the other, so that each has the index the scenario gives it.
    std::vector<std::unique_ptr<fixtures::RunningProgram>> clients;
    const std::string face = "127.0.0.1:" + std::to_string(facePort);
    for (const std::string name : {"C1", "C2"}) {
        clients.push_back(Tvrun(scenario, {"--join", face, "--name", name}));
        ASSERT_TRUE(WaitForPlayers(hostPort, static_cast<int>(clients.size()) + 1)) << name;
    }
    clients.push_back(Tvrun(scenario, {"--join", "127.0.0.1:" + std::to_string(hostPort), "--name", "Forger"}));

    std::vector<fixtures::ProgramRun> runs;
    for (auto& client : clients) runs.push_back(client->Wait());
    const fixtures::ProgramRun hosted = host->Wait();
    for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].exitCode, 0) << "client " << i << "\n" << runs[i].err;
    ASSERT_EQ(hosted.exitCode, 0) << hosted.err;

    // One stream: the hash lines, the commands and the objects.
    const std::vector<std::string> hashes = Lines(hosted.out);
    ASSERT_EQ(Lines(hosted.out, "command ").size() + Ticks + 6, hashes.size());
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].out, hosted.out) << "client " << i;
    // Every posted command ran once; the forger's, whatever bits it wrote, as its own, and they moved nothing of side
    // 1: unit 3 only idles about its corner, far from the forged destinations (30..34, 20).
    std::map<std::string, int> runCount;
    std::map<std::string, int> senderOf;
    for (const std::string& line : Lines(hosted.out, "command ")) {
        std::istringstream words(line.substr(8));
        int tick = 0, sender = 0;
        std::string rest;
        words >> tick >> sender;
        std::getline(words, rest);
        ++runCount[rest.substr(1 + 6)];
        senderOf[rest.substr(1 + 6)] = sender;
    }
    for (const std::string& move : moves) EXPECT_EQ(runCount[move], 1) << move;
    for (const std::string& move : forgedTexts) {
        EXPECT_EQ(runCount[move], 1) << move;
        EXPECT_EQ(senderOf[move], 3) << move;
    }
    int x = 0, y = 0;
    const std::string unit3 = Lines(hosted.out, "#3 ").at(0);
    ASSERT_EQ(std::sscanf(unit3.c_str(), "#3 (%d, %d)", &x, &y), 2) << unit3;
    EXPECT_LE(y, 6) << unit3;
    EXPECT_NE(unit3.find(" orders none"), std::string::npos) << unit3;
    // The host refused the datagrams that broke its rules, each once; the others' bits became the sender's own.
    const std::string drops = Lines(hosted.err, "tvrun: host drops: ").at(0);
    EXPECT_NE(drops.find("control byte in command 1"), std::string::npos) << drops;
    EXPECT_NE(drops.find("size mismatch 1"), std::string::npos) << drops;
    EXPECT_NE(drops.find("bad check value 1"), std::string::npos) << drops;

    const fixtures::ProgramRun relayed = relay->Wait();
    std::istringstream counts(relayed.out);
    std::string word;
    long dropped = 0;
    while (counts >> word) {
        if (word == "dropped") counts >> dropped;
    }
    EXPECT_GT(dropped, 0) << relayed.out;
}

TEST_F(TvrunNetworkTest, AClientCutOffForFourSecondsIsWaitedForAndTheGameGoesOn) {
    std::string text = Battlefield;
    SeededMoves(text, Ticks);
    const std::string scenario = tree.Write("battle.txt", text).string();

    auto host = Tvrun(scenario, {"--host", std::to_string(hostPort), "--players", "3"});
    ASSERT_TRUE(WaitForPlayers(hostPort, 1));
    auto relay = Start(TREV_TVRELAY, {"--host", "127.0.0.1:" + std::to_string(hostPort), "--seconds", "500", "--idle",
                                      RelayIdleSeconds, "--face-port", std::to_string(facePort), "--hold-player", "C1",
                                      "--hold-from", "200", "--hold-for", "4000"});
    std::vector<std::unique_ptr<fixtures::RunningProgram>> clients;
    for (const std::string name : {"C1", "C2"}) {
        clients.push_back(Tvrun(scenario, {"--join", "127.0.0.1:" + std::to_string(facePort), "--name", name}));
        ASSERT_TRUE(WaitForPlayers(hostPort, static_cast<int>(clients.size()) + 1)) << name;
    }
    const fixtures::ProgramRun cut = clients[0]->Wait();
    const fixtures::ProgramRun other = clients[1]->Wait();
    const fixtures::ProgramRun hosted = host->Wait();
    ASSERT_EQ(hosted.exitCode, 0) << hosted.err;
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_EQ(cut.out, hosted.out);
    EXPECT_EQ(other.out, hosted.out);

    // The host's own client and the other client were told that the game waits for C1, and no tick came meanwhile;
    // the cut-off client missed the host.
    for (const fixtures::ProgramRun* run : {&hosted, &other}) {
        EXPECT_EQ(Lines(run->err, "tvrun: waiting for "), std::vector<std::string>{"tvrun: waiting for 1:C1"})
            << run->err;
        EXPECT_EQ(Lines(run->err, "tvrun: the wait is over"),
                  std::vector<std::string>{"tvrun: the wait is over; ticks received meanwhile 0"})
            << run->err;
    }
    EXPECT_EQ(Lines(cut.err, "tvrun: waiting for "), std::vector<std::string>{"tvrun: waiting for 0:Host"}) << cut.err;
    const fixtures::ProgramRun relayed = relay->Wait();
    EXPECT_EQ(relayed.out.find("held 0"), std::string::npos) << relayed.out;
}

// ---- Host migration ----

// The UDP ports the process holds open (its sockets' inodes looked up in the system's UDP table).
std::vector<uint16_t> UdpPortsOf(pid_t pid) {
    std::set<std::string> inodes;
    std::error_code ec;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
    std::vector<uint16_t> ports;
    std::ifstream table("/proc/" + std::to_string(pid) + "/net/udp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (!inodes.count(inode) || local.find(':') == std::string::npos) continue;
        ports.push_back(static_cast<uint16_t>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16)));
    }
    return ports;
}

// A stranger that sends, every 100 ms, what no machine of the game may take to every port the given processes hold.
// On another loopback address (127.0.0.2): candidates with the indices 12 and 255, a candidate claiming player 1 from
// another IP address than player 1's, a host lost, and an answer claiming 2^31 message records. On the players' own
// address (127.0.0.1, as another program on their machine or behind their NAT): candidates for the lost host's index
// and for player 1 with a million ticks and 99 answers, and what a host sends: ticks 330 on carrying a move in player
// 0's name, a wait status; and what a host takes: a keep-alive and a command of player 1.
class Stranger {
public:
    explicit Stranger(std::vector<pid_t> pids, bool playersAddress = false) : pids_(std::move(pids)) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(playersAddress ? 0x7F000001 : 0x7F000002);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&self), sizeof self) == 0;
        net::TickEntry forged;
        forged.commands.push_back({net::MakeSequence(0, 1000), 0, net::MoveText(3, 30, 20)});
        const std::vector<net::Message> strangers = {
            net::Candidate{12, 3, 100000}, net::Candidate{255, 3, 100000}, net::Candidate{1, 3, 100000},
            net::EmptyMessage{net::MultiMessageType::HostLost}, net::MigrationAnswer{100000, 0, INT32_MIN}};
        const std::vector<net::Message> neighbours = {
            net::Candidate{0, 99, 1000000},
            net::Candidate{1, 99, 1000000},
            net::Ticks{330, {forged, net::TickEntry{}, net::TickEntry{}}},
            net::WaitStatus{4, {}},
            net::KeepAlive{},
            net::Commands{net::MakeSequence(1, 1000), 0, net::MoveText(4, 30, 20)}};
        for (const net::Message& m : playersAddress ? neighbours : strangers) {
            core::PacketBuffer packet;
            net::Encode(m, packet);
            core::SealPacket(packet);
            datagrams_.emplace_back(packet.Datagram().begin(), packet.Datagram().end());
        }
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                for (const pid_t pid : pids_) {
                    for (const uint16_t port : UdpPortsOf(pid)) {
                        sockaddr_in to{};
                        to.sin_family = AF_INET;
                        to.sin_addr.s_addr = htonl(0x7F000001);
                        to.sin_port = htons(port);
                        for (const auto& d : datagrams_) {
                            ::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                        }
                        sent_.fetch_add(1);
                    }
                }
                std::this_thread::sleep_for(100ms);
            }
        });
    }
    ~Stranger() {
        stop_.store(true);
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool Bound() const { return bound_; }
    // The ports it sent to, once each round.
    int Sent() const { return sent_.load(); }

private:
    std::vector<pid_t> pids_;
    int fd_ = -1;
    bool bound_ = false;
    std::vector<std::vector<uint8_t>> datagrams_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread thread_;
};

// The message records a run listed, as "KIND TEXT", leaving out the lobby's joins; each index in its place.
std::vector<std::string> GameMessages(const std::string& err) {
    std::vector<std::string> records;
    int next = 0;
    for (const std::string& line : Lines(err, "tvrun: message ")) {
        std::istringstream words(line.substr(15));
        int index = -1, kind = -1;
        std::string text;
        words >> index >> kind;
        std::getline(words, text);
        EXPECT_EQ(index, next++) << line;
        if (kind != 1) records.push_back(std::to_string(kind) + text);
    }
    return records;
}

// The tick lines "TICK HASH" of a run.
std::vector<std::string> HashLines(const std::string& out) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(out)) {
        if (!line.empty() && line[0] >= '0' && line[0] <= '9') lines.push_back(line);
    }
    return lines;
}

// A host and three clients, all through the relay; the host dies (the relay kills it) or leaves at tick 300, the
// clients run to tick 900. Player 1 gives up waiting for a silent host after 3 s, as the wait window's drop.
class TvrunMigrationTest : public TvrunNetworkTest {
protected:
    static constexpr int LastTick = 900;
    static constexpr int EndTick = 300;

    struct Result {
        fixtures::ProgramRun host;
        std::vector<fixtures::ProgramRun> clients;
        fixtures::ProgramRun relay;
        std::vector<std::string> survivorMoves;  // the moves of players 1..3, each given once
    };

    Result Play(bool killed, bool stranger, bool neighbour = false) {
        Result result;
        // Player 0 plays side 1 with player 3, players 1 and 2 side 2. No command near the host's end: its last
        // ticks, which the others may never receive, carry none either, so its lines equal theirs to its end.
        std::string text = Battlefield + "side 3 1\n";
        std::mt19937 draws(180);
        for (int i = 0; i < 40; ++i) {
            const int player = static_cast<int>(draws() % 4);
            const int unit =
                player == 0 || player == 3 ? 1 + static_cast<int>(draws() % 2) : 4 + static_cast<int>(draws() % 3);
            int tick = 1 + static_cast<int>(draws() % 820);
            if (player == 0) tick = 1 + tick % 230;
            if (tick > 240 && tick < 360) tick += 120;
            const std::string move = net::MoveText(unit, 2 + i, 8 + static_cast<int>(draws() % 14));
            text += "at " + std::to_string(tick) + " player " + std::to_string(player) + " " + move + "\n";
            if (player != 0) result.survivorMoves.push_back(move.substr(6));
        }
        const std::string scenario = tree.Write("battle.txt", text).string();
        auto tvrun = [&](std::vector<std::string> more) {
            std::vector<std::string> args = {"--scenario", scenario, "--ticks", std::to_string(LastTick), "--commands"};
            args.insert(args.end(), more.begin(), more.end());
            return Start(TREV_TVRUN, args);
        };

        std::vector<std::string> hostArgs = {"--host", std::to_string(hostPort), "--players", "4"};
        if (!killed) hostArgs.insert(hostArgs.end(), {"--leave-at", std::to_string(EndTick)});
        auto host = tvrun(hostArgs);
        EXPECT_TRUE(WaitForPlayers(hostPort, 1));
        std::vector<std::string> relayArgs = {"--host",      "127.0.0.1:" + std::to_string(hostPort),
                                              "--seconds",   "500",
                                              "--idle",      RelayIdleSeconds,
                                              "--face-port", std::to_string(facePort),
                                              "--drop",      "0.1",
                                              "--double",    "0.05",
                                              "--hold",      "40",
                                              "--seed",      "180"};
        if (killed) {
            relayArgs.insert(relayArgs.end(),
                             {"--kill", std::to_string(host->Pid()), "--at-tick", std::to_string(EndTick)});
        }
        auto relay = Start(TREV_TVRELAY, relayArgs);
        std::vector<std::unique_ptr<fixtures::RunningProgram>> clients;
        for (const std::string name : {"C1", "C2", "C3"}) {
            std::vector<std::string> args = {"--join", "127.0.0.1:" + std::to_string(facePort), "--name", name};
            if (name == "C1") args.insert(args.end(), {"--drop-after", "3000"});
            clients.push_back(tvrun(args));
            EXPECT_TRUE(WaitForPlayers(hostPort, static_cast<int>(clients.size()) + 1)) << name;
        }
        std::unique_ptr<Stranger> injector;
        if (stranger) {
            std::vector<pid_t> pids;
            for (auto& client : clients) pids.push_back(client->Pid());
            injector = std::make_unique<Stranger>(pids, neighbour);
            EXPECT_TRUE(injector->Bound());
        }
        for (auto& client : clients) result.clients.push_back(client->Wait());
        if (injector) {
            EXPECT_GT(injector->Sent(), 30) << "the stranger found the ports";
        }
        injector.reset();
        result.host = host->Wait();
        result.relay = relay->Wait();
        return result;
    }

    // What every ending gives: the survivors end well with one stream, the host's lines up to its end; one new host,
    // every survivor's command once, the message records continued as they were and the same for every survivor.
    void ExpectOneGame(const Result& r, const std::vector<std::string>& kinds) {
        for (size_t i = 0; i < r.clients.size(); ++i)
            ASSERT_EQ(r.clients[i].exitCode, 0) << i << "\n" << r.clients[i].err;
        for (size_t i = 1; i < r.clients.size(); ++i) EXPECT_EQ(r.clients[i].out, r.clients[0].out) << "client " << i;
        const std::vector<std::string> lines = HashLines(r.clients[0].out);
        ASSERT_EQ(lines.size(), static_cast<size_t>(LastTick)) << "ticks 1 to 900";
        const std::vector<std::string> hostLines = HashLines(r.host.out);
        ASSERT_GE(hostLines.size(), static_cast<size_t>(EndTick - 10)) << r.host.err;
        EXPECT_EQ(hostLines,
                  std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(hostLines.size())));

        std::map<std::string, int> runCount;
        for (const std::string& line : Lines(r.clients[0].out, "command ")) {
            std::istringstream words(line.substr(8));
            int tick = 0, sender = 0;
            std::string rest;
            words >> tick >> sender;
            std::getline(words, rest);
            ++runCount[rest.substr(1 + 6)];
        }
        for (const std::string& move : r.survivorMoves) EXPECT_EQ(runCount[move], 1) << move;

        const std::vector<std::string> hosts = Lines(r.clients[0].err, "tvrun: player ");
        ASSERT_EQ(hosts.size(), 2u) << r.clients[0].err;  // its own index, then the new host
        const std::string newHost = hosts[1];
        int index = -1;
        ASSERT_EQ(std::sscanf(newHost.c_str(), "tvrun: player %d hosts the game", &index), 1) << newHost;
        ASSERT_TRUE(index >= 1 && index <= 3) << newHost;
        const std::string name = "C" + std::to_string(index);
        std::vector<std::string> expected;
        for (const std::string& kind : kinds) expected.push_back(kind == "6" ? "6 " + name : kind + " Host");
        for (size_t i = 0; i < r.clients.size(); ++i) {
            SCOPED_TRACE("client " + std::to_string(i));
            const std::string& err = r.clients[i].err;
            EXPECT_EQ(Lines(err, "tvrun: host migration").size(), 1u) << err;
            EXPECT_EQ(Lines(err, "tvrun: player ").back(), newHost);
            // The new host's own machine saw the others leave as well, after these.
            std::vector<std::string> records = GameMessages(err);
            ASSERT_GE(records.size(), expected.size()) << err;
            EXPECT_EQ(std::vector<std::string>(records.begin(), records.begin() + static_cast<long>(expected.size())),
                      expected);
            for (size_t k = expected.size(); k < records.size(); ++k) EXPECT_EQ(records[k].substr(0, 3), "2 C");
        }
    }
};

TEST_F(TvrunMigrationTest, TheRelayKillsTheHostAtTick300AndTheSurvivorsElectANewHostAndRunTo900) {
    const Result r = Play(true, false);
    EXPECT_EQ(r.host.signal, SIGKILL) << r.host.err;
    EXPECT_NE(r.relay.out.find("killed "), std::string::npos) << r.relay.out;
    EXPECT_EQ(r.relay.out.find("killed 0"), std::string::npos) << r.relay.out;
    // Player 1 told the others the host is lost; the new host waited for the dead one until player 1 had it dropped.
    EXPECT_EQ(Lines(r.clients[0].err, "tvrun: drop: the host is lost").size(), 1u) << r.clients[0].err;
    ExpectOneGame(r, {"6", "5"});
}

TEST_F(TvrunMigrationTest, TheHostLeavesAtTick300WhileAStrangerSendsWhatNobodyTakesAndTheGameGoesOn) {
    const Result r = Play(false, true);
    ASSERT_EQ(r.host.exitCode, 0) << r.host.err;
    EXPECT_EQ(HashLines(r.host.out).size(), static_cast<size_t>(EndTick)) << "ticks 1 to 300";
    EXPECT_TRUE(Lines(r.clients[0].err, "tvrun: drop: ").empty()) << "nobody waited for the host";
    ExpectOneGame(r, {"2", "6"});
    for (const fixtures::ProgramRun& run : r.clients) {
        const std::string drops = Lines(run.err, "tvrun: client drops: ").at(0);
        EXPECT_NE(drops.find("not permitted "), std::string::npos) << drops;
        const std::string read = Lines(run.err, "tvrun: client datagram drops: ").at(0);
        EXPECT_NE(read.find("bad field "), std::string::npos) << read;
    }
}

TEST_F(TvrunMigrationTest, ANeighbourOnThePlayersAddressCannotTakeTheGameOverWhenTheHostIsKilled) {
    const Result r = Play(true, true, true);
    EXPECT_EQ(r.host.signal, SIGKILL) << r.host.err;
    // The survivors elect one of themselves and run one stream to tick 900; none went out of step.
    ExpectOneGame(r, {"6", "5"});
    bool newHostCounted = false;
    for (const fixtures::ProgramRun& run : r.clients) {
        EXPECT_TRUE(Lines(run.err, "tvrun: out of step").empty()) << run.err;
        const std::string drops = Lines(run.err, "tvrun: client drops: ").at(0);
        EXPECT_NE(drops.find("not permitted "), std::string::npos) << drops;
        EXPECT_NE(drops.find("not from the host "), std::string::npos) << drops;
        // The new host's machine: what the neighbour sent it for a host.
        const std::vector<std::string> host = Lines(run.err, "tvrun: host drops: ");
        if (!host.empty() && host[0].find("unknown sender ") != std::string::npos) newHostCounted = true;
    }
    EXPECT_TRUE(newHostCounted);
}

// 20 sockets on the players' address that join the host and leave again, every 50 ms, until it ends.
class JoinFlood {
public:
    explicit JoinFlood(uint16_t hostPort) {
        core::PacketBuffer join, leave;
        net::Encode(net::Join{net::ProtocolVersion, u"flood", net::IpAddress({127, 0, 0, 1}, hostPort), 0}, join);
        core::SealPacket(join);
        net::Encode(net::EmptyMessage{net::MultiMessageType::Leave}, leave);
        core::SealPacket(leave);
        join_.assign(join.Datagram().begin(), join.Datagram().end());
        leave_.assign(leave.Datagram().begin(), leave.Datagram().end());
        for (auto& socket : sockets_) EXPECT_TRUE(socket.Open(0));
        thread_ = std::thread([this, hostPort] {
            while (!stop_.load()) {
                for (auto& socket : sockets_) {
                    socket.SendTo({{127, 0, 0, 1}, hostPort}, join_);
                    socket.SendTo({{127, 0, 0, 1}, hostPort}, leave_);
                }
                rounds_.fetch_add(1);
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    ~JoinFlood() {
        stop_.store(true);
        thread_.join();
    }
    int Rounds() const { return rounds_.load(); }

private:
    std::array<platform::UdpSocket, 20> sockets_;
    std::vector<uint8_t> join_, leave_;
    std::atomic<bool> stop_{false};
    std::atomic<int> rounds_{0};
    std::thread thread_;
};

TEST_F(TvrunNetworkTest, AJoinAndLeaveFloodPostsNothingToThePlayersAndHoldsNoSeat) {
    std::string text = Battlefield;
    SeededMoves(text, Ticks);
    const std::string scenario = tree.Write("battle.txt", text).string();
    auto host = Tvrun(scenario, {"--host", std::to_string(hostPort), "--players", "3"});
    ASSERT_TRUE(WaitForPlayers(hostPort, 1));
    auto flood = std::make_unique<JoinFlood>(hostPort);
    std::vector<std::unique_ptr<fixtures::RunningProgram>> clients;
    for (const std::string name : {"C1", "C2"}) {
        clients.push_back(Tvrun(scenario, {"--join", "127.0.0.1:" + std::to_string(hostPort), "--name", name}));
        ASSERT_TRUE(WaitForPlayers(hostPort, static_cast<int>(clients.size()) + 1)) << name;
    }
    std::vector<fixtures::ProgramRun> runs;
    for (auto& client : clients) runs.push_back(client->Wait());
    runs.push_back(host->Wait());
    EXPECT_GT(flood->Rounds(), 20) << "the flood ran through the lobby";
    flood.reset();
    for (const fixtures::ProgramRun& run : runs) {
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, runs.back().out);
        // Only the real players joined, and left at the end: nobody heard of the flood.
        std::vector<std::string> joins;
        for (const std::string& line : Lines(run.err, "tvrun: message ")) {
            std::istringstream words(line.substr(15));
            int index = -1, kind = -1;
            std::string name;
            words >> index >> kind >> name;
            EXPECT_TRUE(kind == 1 || kind == 2) << line;
            EXPECT_NE(name, "flood") << line;
            if (kind == 1) joins.push_back(name);
        }
        EXPECT_FALSE(joins.empty()) << run.err;
        EXPECT_EQ(joins.back(), "C2") << run.err;
    }
    const std::string drops = Lines(runs.back().err, "tvrun: host drops: ").at(0);
    EXPECT_NE(drops.find("join rate limited "), std::string::npos) << drops;
}

// ---- Games on the lobby's map ----

// Games on the maps of the packs: the host chooses the map, each process queues its player's lobby lines, and the
// game set-up of every machine makes the sides the map starts with.
class TvrunLobbyMapTest : public TvrunNetworkTest {
protected:
    TvrunLobbyMapTest() { guard.environment = {"TREV_CONFIG_DIR=" + config.Folder()}; }

    std::unique_ptr<fixtures::RunningProgram> OnMap(const std::string& scenario, int ticks,
                                                    std::vector<std::string> more) {
        std::vector<std::string> args = {"--scenario", scenario, "--ticks", std::to_string(ticks)};
        args.insert(args.end(), more.begin(), more.end());
        return Start(TREV_TVRUN, args);
    }
    // The definition a run started from, as log channel 7 takes it.
    static std::vector<std::string> Definition(const fixtures::ProgramRun& run) {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(run.out, "multidef ")) lines.push_back(line.substr(9));
        return lines;
    }
    // The lines of the ticks.
    static std::vector<std::string> TickLines(const fixtures::ProgramRun& run) {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(run.out)) {
            if (!line.empty() && line[0] >= '0' && line[0] <= '9') lines.push_back(line);
        }
        return lines;
    }
    // The numbers of a definition line after its title: a colour's nation, team, position, extra, player count and
    // players; a team's positions or colours; the map parameters.
    static std::vector<int> Numbers(const std::string& line) {
        std::string text = line;
        const size_t title = text.find(']');
        if (title != std::string::npos) text = text.substr(title + 1);
        if (text.rfind("MultiMap.MapParams", 0) == 0) text = text.substr(18);
        std::replace(text.begin(), text.end(), ':', ' ');
        std::istringstream words(text);
        std::vector<int> numbers;
        for (std::string word; words >> word;) {
            if (word != "Players") numbers.push_back(std::stoi(word));
        }
        return numbers;
    }

    fixtures::TempTree config;
};

// Players 0 and 1 take the two sides of lobby team 1 and player 2 team 2, with colours 1, 2 and 3; the host sets the
// time limit (option 1) to its first entry, one minute, after the map's defaults (ten minutes).
TEST_F(TvrunLobbyMapTest, ThreeProcessesThroughALossyRelayStartCrossingTeamsAndTeamOneWinsAtTheLimitEverywhere) {
    const std::string scenario = tree.Write("teams.txt",
                                            "lobby 0 3 1 0\nlobby 1 3 1 1\nlobby 2 3 2 0\n"
                                            "lobby 0 5 1\nlobby 1 5 2\nlobby 2 5 3\n"
                                            "lobby 0 11 1 0\n"
                                            "lobby 1 8 1\nlobby 2 8 1\n")
                                     .string();
    // A tick of the game well past the limit's, so that the game's end ends every run.
    const int ticks = 2400;
    auto host =
        OnMap(scenario, ticks,
              {"--host", std::to_string(hostPort), "--players", "3", "--map", "Crossing\\Teams", "--speed", "10"});
    ASSERT_TRUE(WaitForPlayers(hostPort, 1));
    auto relay = Start(TREV_TVRELAY,
                       {"--host", "127.0.0.1:" + std::to_string(hostPort), "--seconds", "500", "--idle",
                        RelayIdleSeconds, "--face-port", std::to_string(facePort), "--drop", "0.2", "--seed", "204"});
    std::vector<std::unique_ptr<fixtures::RunningProgram>> clients;
    for (const std::string name : {"C1", "C2"}) {
        clients.push_back(OnMap(scenario, ticks, {"--join", "127.0.0.1:" + std::to_string(facePort), "--name", name}));
        ASSERT_TRUE(WaitForPlayers(hostPort, static_cast<int>(clients.size()) + 1)) << name;
    }
    std::vector<fixtures::ProgramRun> runs;
    runs.push_back(host->Wait());
    for (auto& client : clients) runs.push_back(client->Wait());
    for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].exitCode, 0) << "player " << i << "\n" << runs[i].err;

    // One definition and one game on every machine.
    const std::vector<std::string> definition = Definition(runs[0]);
    ASSERT_EQ(definition.size(), 35u) << runs[0].out;
    for (size_t i = 1; i < runs.size(); ++i) {
        EXPECT_EQ(Definition(runs[i]), definition) << "player " << i;
        EXPECT_EQ(TickLines(runs[i]), TickLines(runs[0])) << "player " << i;
    }
    // Colours 1 and 2 are team 1's sides of players 0 and 1, colour 3 team 2's side of player 2; no other colour
    // plays. Each side stands on a position of its own, those of one team on one map team's pair (1-2 or 3-4).
    std::vector<int> positions;
    const int teams[] = {1, 1, 2};
    for (int k = 0; k < 3; ++k) {
        const std::vector<int> colour = Numbers(definition[static_cast<size_t>(k)]);
        ASSERT_EQ(colour.size(), 17u) << definition[static_cast<size_t>(k)];
        EXPECT_GE(colour[0], 1) << "a nation of the position: " << definition[static_cast<size_t>(k)];
        EXPECT_EQ(colour[1], teams[k]) << definition[static_cast<size_t>(k)];
        EXPECT_EQ(colour[4], 1) << definition[static_cast<size_t>(k)];
        EXPECT_EQ(colour[5], k) << definition[static_cast<size_t>(k)];
        positions.push_back(colour[2]);
    }
    for (size_t k = 3; k < 8; ++k) EXPECT_EQ(Numbers(definition[k])[0], -1) << definition[k];
    EXPECT_EQ((positions[0] - 1) / 2, (positions[1] - 1) / 2);
    EXPECT_NE(positions[0], positions[1]);
    EXPECT_NE((positions[0] - 1) / 2, (positions[2] - 1) / 2);
    EXPECT_EQ(definition[8], "SideCount: 2");
    EXPECT_EQ(Numbers(definition[9]), (std::vector<int>{positions[0], positions[1], -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(Numbers(definition[10]), (std::vector<int>{1, 2, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(definition[11], "SideCount: 1");
    EXPECT_EQ(Numbers(definition[13]), (std::vector<int>{3, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(Numbers(definition[34]).at(1), 0) << "the host's time limit over the map's default";

    // The limit's tick ends the game alike everywhere: team 1, two sides' soldiers against one, wins. The game tick
    // that ends it leaves the tick as it was and is no tick of its own: every tick has one line, in order.
    const int results[] = {11, 11, 10};
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::vector<std::string> lines = TickLines(runs[i]);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(0, 5), "2100 ") << "player " << i;
        for (size_t k = 0; k < lines.size(); ++k) {
            if (lines[k].substr(0, lines[k].find(' ')) == std::to_string(k + 1)) continue;
            ADD_FAILURE() << "player " << i << ": line " << k << " is " << lines[k];
            break;
        }
        EXPECT_EQ(Lines(runs[i].out, "result "), std::vector<std::string>{"result " + std::to_string(results[i])})
            << "player " << i;
    }
    const fixtures::ProgramRun relayed = relay->Wait();
    EXPECT_EQ(relayed.out.find("dropped 0 "), std::string::npos) << relayed.out;
}

// Narrows draws every side's nation: both machines draw the same, whatever the players chose.
TEST_F(TvrunLobbyMapTest, OnNarrowsTheDrawnNationsAgreeOnBothMachines) {
    const std::string scenario = tree.Write("narrows.txt", "lobby 0 1 1\nlobby 1 1 1\nlobby 1 8 1\n").string();
    auto host = OnMap(scenario, 30, {"--host", std::to_string(hostPort), "--players", "2", "--map", "Narrows"});
    ASSERT_TRUE(WaitForPlayers(hostPort, 1));
    auto client = OnMap(scenario, 30, {"--join", "127.0.0.1:" + std::to_string(hostPort), "--name", "C1"});
    const fixtures::ProgramRun joined = client->Wait();
    const fixtures::ProgramRun hosted = host->Wait();
    ASSERT_EQ(hosted.exitCode, 0) << hosted.err;
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    const std::vector<std::string> definition = Definition(hosted);
    ASSERT_EQ(definition.size(), 35u) << hosted.out;
    EXPECT_EQ(Definition(joined), definition);
    EXPECT_EQ(TickLines(joined), TickLines(hosted));
    int sides = 0;
    for (size_t k = 0; k < 8; ++k) {
        const int nation = Numbers(definition[k])[0];
        if (nation == -1) continue;
        ++sides;
        EXPECT_GE(nation, 1) << definition[k];
        EXPECT_LE(nation, 3) << definition[k];
    }
    EXPECT_EQ(sides, 2);
}

TEST_F(TvrunLobbyMapTest, AMapNotInThePacksEndsTheHostsRunWithItsName) {
    const std::string scenario = tree.Write("none.txt", "").string();
    const fixtures::ProgramRun run =
        OnMap(scenario, 10, {"--host", std::to_string(hostPort), "--players", "2", "--map", "Nowhere"})->Wait();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("tvrun: no multiplayer map Nowhere\\ in the packs of "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tvrun_network

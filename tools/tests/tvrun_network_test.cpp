// tvrun over the network: several processes on the loopback network play one scenario in lockstep, some of them
// through tvrelay's bad network, and must print the same lines. Each test takes ports of its own.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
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
    TvrunNetworkTest() { guard.killAfterSeconds = 150; }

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
    auto relay = Start(TREV_TVRELAY, {"--host", "127.0.0.1:" + std::to_string(hostPort), "--seconds", "120", "--idle",
                                      "3", "--face-port", std::to_string(facePort), "--drop", "0.2", "--double", "0.1",
                                      "--hold", "300", "--seed", "176"});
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
    auto relay = Start(TREV_TVRELAY, {"--host", "127.0.0.1:" + std::to_string(hostPort), "--seconds", "120", "--idle",
                                      "3", "--face-port", std::to_string(facePort), "--hold-player", "C1",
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

}  // namespace
}  // namespace tvrun_network

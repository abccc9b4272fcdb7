// tvrelay between two processes of the small UDP peer: one echoes, the other sends through the relay and counts the
// echoes. The relay's counts must add up with what the peers saw, and it must end by itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "platform/file_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"

namespace {

namespace fs = std::filesystem;

// The number in a file another process writes whole, once it is there (real time, a generous limit).
int PortFrom(const fs::path& file) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(file)) return std::stoi(fixtures::Text(platform::ReadFileBytes(file)));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// The numbers after the words of a line such as "sent 200 received 180".
std::map<std::string, long> Counts(const std::string& line) {
    std::map<std::string, long> counts;
    std::istringstream words(line);
    std::string word;
    long value = 0;
    while (words >> word >> value) counts[word] = value;
    return counts;
}

TEST(RelayProcessTest, TvrelayForwardsDropsAndDoublesAsItsCountsSayAndEndsByItself) {
    fixtures::TempTree scratch;
    fixtures::ProgramOptions guard;
    guard.killAfterSeconds = 120;
    const fs::path echoPort = scratch.Root() / "echo.port";
    const fs::path relayPort = scratch.Root() / "relay.port";

    fixtures::RunningProgram echo(TREV_UDP_PEER, {"echo", echoPort.string(), "1500", "60000"}, scratch.Root(), guard);
    const int hostPort = PortFrom(echoPort);
    ASSERT_GT(hostPort, 0);
    fixtures::RunningProgram relay(
        TREV_TVRELAY,
        {"--host", "127.0.0.1:" + std::to_string(hostPort), "--seconds", "10", "--port-file", relayPort.string(),
         "--drop", "0.2", "--double", "0.1", "--hold", "40", "--seed", "161"},
        scratch.Root(), guard);
    const int facePort = PortFrom(relayPort);
    ASSERT_GT(facePort, 0);
    const fixtures::ProgramRun sender = fixtures::RunProgram(
        TREV_UDP_PEER, {"send", std::to_string(facePort), "200", "1000", "60000"}, scratch.Root(), guard);
    const fixtures::ProgramRun echoed = echo.Wait();
    const fixtures::ProgramRun relayed = relay.Wait();
    ASSERT_EQ(sender.exitCode, 0) << sender.err;
    ASSERT_EQ(echoed.exitCode, 0) << echoed.err;
    EXPECT_EQ(relayed.signal, 0) << "the relay ends by itself";
    ASSERT_EQ(relayed.exitCode, 0) << relayed.err;

    std::map<std::string, long> sent = Counts(sender.out);
    std::map<std::string, long> atEcho = Counts(echoed.out);
    std::map<std::string, long> relayCounts = Counts(relayed.out);
    ASSERT_EQ(sent["sent"], 200);
    ASSERT_EQ(relayCounts.size(), 5u) << relayed.out;
    // Every datagram that reached the relay (the sender's and the echoes) was forwarded or dropped ...
    EXPECT_EQ(relayCounts["forwarded"] + relayCounts["dropped"], sent["sent"] + atEcho["received"]);
    // ... and every forwarded one arrived, a doubled one twice.
    EXPECT_EQ(relayCounts["forwarded"] + relayCounts["doubled"], atEcho["received"] + sent["received"]);
    EXPECT_GT(relayCounts["dropped"], 0);
    EXPECT_GT(relayCounts["doubled"], 0);
    EXPECT_GT(relayCounts["delayed"], 0);
    EXPECT_EQ(relayCounts["refused"], 0);
}

}  // namespace

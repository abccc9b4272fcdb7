// The way into a multiplayer game through the whole program, with two and then three game processes of one machine,
// each in a game folder and a settings folder of its own, under SDL's dummy drivers, all at one test port: A hosts at
// start-up (/H) and waits in its lobby; B starts at the main menu, clicks Multiplayer, A's game in the create/join
// form and Join, and leaves the lobby again; C joins A at start-up with the join switch (/J) and no choice. The test
// waits for the screenshots the programs write, never for a time; a program kept open is ended by the window's close
// request (SIGTERM), which ends it as its close button would.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "programs/tests/program_screens.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/tga_reading.h"

// Named apart: the test sources are compiled in batches.
namespace multiplayer_road_test {
namespace {

namespace fs = std::filesystem;

using fixtures::Tga555At;
using program_screens::ButtonLeft;
using program_screens::ButtonTops;
using program_screens::ButtonWidth;

struct Point {
    int x, y;
};
std::string At(Point p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

// The main menu's Multiplayer button (see program_screens.h).
constexpr Point MultiplayerButton{ButtonLeft + ButtonWidth / 2, ButtonTops[2] + 28 / 2};
// The create/join form ("Start MultiServer" of UIDlgAlien.txt): its frame "alien window" nx 60 and ny 9 (24 + 60 x
// 12 + 24 by 48 + 9 x 44 + 24, 768 x 468) centred across and in the band from 100 to 600 down, at (16, 116). Its
// server list at (24, 40) and its players list at (392, 40), their first rows at (24, 40) of the list; its Join
// button at (24, 384), "alien button" nx 16 (12 + 16 x 8 + 12 by 28, 152 x 28).
constexpr Point FormLeftTop{(800 - 768) / 2, (500 - 468) / 2 + 100};
constexpr Point FirstServer{FormLeftTop.x + 24 + 24 + 40, FormLeftTop.y + 40 + 40 + 6};
constexpr Point JoinButton{FormLeftTop.x + 24 + 152 / 2, FormLeftTop.y + 384 + 28 / 2};
// The first rows of the two lists, as rectangles (left, top, right, bottom) to look for text in; and a point of each
// list below its rows, where nothing is written.
constexpr int ServerRow[] = {FormLeftTop.x + 48, FormLeftTop.y + 80, FormLeftTop.x + 330, FormLeftTop.y + 94};
constexpr int PlayerRow[] = {FormLeftTop.x + 416, FormLeftTop.y + 80, FormLeftTop.x + 700, FormLeftTop.y + 94};
constexpr Point ServerListBlank{FormLeftTop.x + 48, FormLeftTop.y + 300};
constexpr Point PlayerListBlank{FormLeftTop.x + 416, FormLeftTop.y + 300};
// The lobby ("Multi", 800 x 600 at (0, 0)): its frame's corner, and its Leave button at (560, 520), "alien button"
// nx 16 (152 x 28).
constexpr Point LobbyCorner{5, 5};
constexpr Point LeaveButton{560 + 152 / 2, 520 + 28 / 2};
// Where the pointer rests for every shot.
constexpr Point Rest{790, 300};

// A UDP port no socket of the machine holds now.
uint16_t FreePort() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

// Pixels of the rectangle that differ from the colour at `blank`: text written there.
int Written(const std::vector<uint8_t>& shot, const int (&rect)[4], Point blank) {
    const uint16_t background = Tga555At(shot, blank.x, blank.y);
    int count = 0;
    for (int y = rect[1]; y < rect[3]; ++y)
        for (int x = rect[0]; x < rect[2]; ++x) count += Tga555At(shot, x, y) != background ? 1 : 0;
    return count;
}

// Whether a picture file holds its header, its identification and every pixel its header names (the program writes
// a screenshot in several writes).
bool Whole(const std::vector<uint8_t>& tga) {
    if (tga.size() < 18) return false;
    const size_t width = tga[12] | (tga[13] << 8), height = tga[14] | (tga[15] << 8), bytes = tga[16] / 8;
    return width > 0 && height > 0 && tga.size() >= 18 + tga[0] + width * height * bytes;
}

// One game process in a game folder of its own with every pack of the build.
class Machine {
public:
    Machine(const char* program, const std::string& name) : name_(name) {
        program_ = tree_.Root() / fs::path(program).filename();
        fs::copy_file(program, program_, fs::copy_options::overwrite_existing);
        program_screens::CopyBuildPacks(tree_.Root());
    }
    // Starts it with the events, at the port.
    void Start(const std::vector<std::string>& parameters, const std::string& events, uint16_t port) {
        const fs::path script = tree_.Root() / "events.txt";
        platform::WriteFileAtomic(script, std::vector<uint8_t>(events.begin(), events.end()));
        fixtures::ProgramOptions options;
        options.keepEnvironment = false;
        options.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TREV_CONFIG_DIR=" + config_.Folder(),
                               "TREV_EVENTS=" + script.string(), "TREV_NET_PORT=" + std::to_string(port)};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) options.environment.push_back(std::string(name) + "=" + value);
        // A run that goes on for minutes is hung.
        options.killAfterSeconds = 300;
        running_ = std::make_unique<fixtures::RunningProgram>(program_.string(), parameters, tree_.Root(), options);
    }
    // Screenshot `number` once the program has written it whole (it writes the next shot, or it ended), or the
    // program ended; empty when it never came.
    std::vector<uint8_t> WaitForShot(int number) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (std::chrono::steady_clock::now() < until) {
            std::vector<uint8_t> shot = Shot(number);
            if (Whole(shot)) return shot;
            if (ended_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Shot(number);
    }
    std::vector<uint8_t> Shot(int number) const {
        char file[32];
        std::snprintf(file, sizeof file, "ScreenShot%03d.tga", number);
        const fs::path path = tree_.Root() / file;
        return fs::exists(path) ? platform::ReadFileBytes(path) : std::vector<uint8_t>{};
    }
    // Asks the window to close, as its close button does.
    void Close() const {
        if (running_ && running_->Pid() > 0) ::kill(running_->Pid(), SIGTERM);
    }
    fixtures::ProgramRun Wait() {
        fixtures::ProgramRun run = running_->Wait();
        ended_ = true;
        EXPECT_TRUE(run.started) << name_;
        EXPECT_EQ(run.signal, 0) << name_ << " was killed";
        return run;
    }

private:
    std::string name_;
    fixtures::TempTree tree_;
    fixtures::TempTree config_;
    fs::path program_;
    std::unique_ptr<fixtures::RunningProgram> running_;
    bool ended_ = false;
};

std::string Shoot(int wait) {
    return std::to_string(wait) + " move " + At(Rest) + "\n300 key ctrl+F12\n";
}
// A run ends when its script is spent: one that the test closes waits long after its last shot.
const std::string StayOpen = "250000 move " + At(Rest) + "\n";

class MultiplayerRoadTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MultiplayerRoadTest, AHostsBJoinsFromTheMenuAndLeavesAndCJoinsWithTheSwitch) {
    const uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    Machine a(GetParam(), "A"), b(GetParam(), "B"), c(GetParam(), "C");

    // A in its lobby as host.
    a.Start({"/H", "SKIP", "WINDOW", "LOG"}, Shoot(1500) + StayOpen, port);
    const std::vector<uint8_t> hostLobby = a.WaitForShot(0);
    ASSERT_FALSE(hostLobby.empty()) << "A never showed its lobby";
    const uint16_t lobbyFrame = Tga555At(hostLobby, LobbyCorner.x, LobbyCorner.y);

    // B from the menu into A's lobby and back; then it returns to the menu and quits.
    const std::string walk = Shoot(1500) + "300 click left " + At(MultiplayerButton) + "\n" + Shoot(1500) +
                             "300 click left " + At(FirstServer) + "\n500 click left " + At(JoinButton) + "\n" +
                             Shoot(1500) + "300 click left " + At(LeaveButton) + "\n" + Shoot(1500) +
                             "300 key Escape\n1000 close\n";
    b.Start({"SKIP", "WINDOW", "LOG"}, walk, port);
    const fixtures::ProgramRun walked = b.Wait();
    EXPECT_EQ(walked.exitCode, 0) << walked.err;
    const std::vector<uint8_t> menu = b.Shot(0), form = b.Shot(1), joined = b.Shot(2), left = b.Shot(3);
    for (const std::vector<uint8_t>* shot : {&menu, &form, &joined, &left}) ASSERT_FALSE(shot->empty());
    EXPECT_TRUE(b.Shot(4).empty()) << "the walk went on after its last step";
    // The form lists A's game; nobody's players yet.
    EXPECT_NE(Tga555At(form, LobbyCorner.x, LobbyCorner.y), lobbyFrame) << "the form, not a lobby";
    EXPECT_GT(Written(form, ServerRow, ServerListBlank), 0) << "A's game is listed";
    EXPECT_EQ(Written(form, PlayerRow, PlayerListBlank), 0);
    // Joined: B's lobby.
    EXPECT_EQ(Tga555At(joined, LobbyCorner.x, LobbyCorner.y), lobbyFrame);
    // Left: the form again, with A's game chosen and its player listed.
    EXPECT_EQ(Tga555At(left, LobbyCorner.x, LobbyCorner.y), Tga555At(form, LobbyCorner.x, LobbyCorner.y));
    EXPECT_GT(Written(left, ServerRow, ServerListBlank), 0);
    EXPECT_GT(Written(left, PlayerRow, PlayerListBlank), 0) << "A's players";

    // C joins A with the switch, no game chosen.
    // The words after the join switch's address are not read: the others come first.
    c.Start({"WINDOW", "LOG", "/J", "x", "127.0.0.1:" + std::to_string(port)}, Shoot(2500) + StayOpen, port);
    const std::vector<uint8_t> switched = c.WaitForShot(0);
    ASSERT_FALSE(switched.empty()) << "C never showed a screen";
    EXPECT_EQ(Tga555At(switched, LobbyCorner.x, LobbyCorner.y), lobbyFrame) << "C is in a lobby";
    c.Close();
    EXPECT_EQ(c.Wait().exitCode, 0);

    a.Close();
    const fixtures::ProgramRun hosted = a.Wait();
    EXPECT_EQ(hosted.exitCode, 0) << hosted.err;
}

INSTANTIATE_TEST_SUITE_P(Editions, MultiplayerRoadTest, ::testing::Values(TREV_GAME_PROGRAM),
                         [](const auto& info) { return fs::path(info.param).filename().string(); });

}  // namespace
}  // namespace multiplayer_road_test

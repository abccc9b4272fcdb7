// The way into a multiplayer game through the whole program, with two and then three game processes of one machine,
// each in a game folder and a settings folder of its own, under SDL's dummy drivers, all at one test port: A hosts at
// start-up (/H) and waits in its lobby; B starts at the main menu, clicks Multiplayer, A's game in the create/join
// form and Join, and leaves the lobby again; C joins A at start-up with the join switch (/J) and no choice. The test
// waits for the screenshots the programs write, never for a time; a program kept open is ended by the window's close
// request (SIGTERM), which ends it as its close button would.
// And a whole game as two people play it from the main menu, in both editions: A creates a game of Crossing with a
// time limit of one minute and chats; B joins it, takes a name, a colour and the ready box and chats; A starts. In the
// game both send their soldiers off, B takes A's side for a friend, A chats and reads the help; at the time limit both
// pass the multiplayer debriefing to the main menu and quit. The checks read what the programs leave in their game
// folders when they have ended: the shots, the script logs and the definition logs.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "programs/tests/program_screens.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/tga_reading.h"

// Named apart: the test sources are compiled in batches.
namespace multiplayer_road_test {
namespace {

namespace fs = std::filesystem;

using fixtures::Tga555At;

using program_screens::At;
using Point = program_screens::Spot;

// The main menu's Multiplayer button (see program_screens.h).
constexpr Point MultiplayerButton = program_screens::MenuButton(2);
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
    // The text of the log file of its game folder whose name holds `part`, "" when there is none.
    std::string Log(const std::string& part) const {
        for (const fs::directory_entry& file : fs::directory_iterator(tree_.Root())) {
            const std::string name = file.path().filename().string();
            if (name.starts_with("LOG_") && name.find(part) != std::string::npos)
                return fixtures::ReadText(file.path());
        }
        return "";
    }
    // Asks the window to close, as its close button does.
    void Close() const {
        if (running_ && running_->Pid() > 0) ::kill(running_->Pid(), SIGTERM);
    }
    const fs::path& Folder() const { return tree_.Root(); }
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

// An event script, step by step; each step's wait counts from the step before.
class Steps {
public:
    // Ctrl+F12 with the pointer at rest, `wait` after the last step.
    Steps& Shot(int wait = 1000) { return Line(wait, "move " + At(Rest)).Line(300, "key ctrl+F12"); }
    Steps& Click(Point p, int wait = 400, const char* button = "left") {
        return Line(wait, std::string("click ") + button + " " + At(p));
    }
    Steps& Key(const std::string& name, int wait = 300) { return Line(wait, "key " + name); }
    Steps& Type(const std::string& text, int wait = 300) { return Line(wait, "text \"" + text + "\""); }
    // A box drawn with the left button from one corner to the other, in steps.
    Steps& Box(Point from, Point to, int wait = 400) {
        Line(wait, "down left " + At(from));
        for (int i = 1; i <= 4; ++i)
            Line(50, "move " + At({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4}));
        return Line(100, "up left " + At(to));
    }
    // The script holds until the state comes (a form in front, a file, the game's tick); the next step's wait counts
    // from then.
    Steps& Until(const std::string& kind, const std::string& argument) {
        return Line(0, "until " + kind + " " + argument);
    }
    Steps& UntilForm(const std::string& form) { return Until("form", form); }
    Steps& UntilTick(int tick) { return Until("tick", std::to_string(tick)); }
    Steps& Line(int wait, const std::string& event) {
        text += std::to_string(wait) + " " + event + "\n";
        return *this;
    }
    std::string text;
};

// A value of the script's log: a number or a list of values.
struct Value {
    int number = 0;
    std::vector<Value> list;
    bool isList = false;
};

// A value of the log's text from `at`, past its end; a list "[a,b,...]" or a number.
Value ReadValue(const std::string& text, size_t& at) {
    Value value;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && text[at] == '[') {
        value.isList = true;
        ++at;
        while (at < text.size() && text[at] != ']') {
            value.list.push_back(ReadValue(text, at));
            while (at < text.size() && (text[at] == ',' || text[at] == ' ')) ++at;
        }
        ++at;
        return value;
    }
    const size_t from = at;
    if (at < text.size() && text[at] == '-') ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    value.number = from < at ? std::stoi(text.substr(from, at - from)) : 0;
    return value;
}

// A line the map's script logs every five seconds: the tick; for each side in play its humans (number, x, y, lives);
// and each side's attitude to each other side.
struct Census {
    int tick = 0;
    std::map<int, std::vector<std::array<int, 4>>> humans;
    std::map<std::pair<int, int>, int> attitudes;
};

// The census lines of a script log; lines of another shape are left out.
std::vector<Census> CensusLines(const std::string& log) {
    std::vector<Census> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        size_t at = 0;
        const Value value = ReadValue(line, at);
        if (!value.isList || value.list.size() < 2 || value.list.front().isList || !value.list.back().isList) continue;
        Census census;
        census.tick = value.list.front().number;
        for (size_t k = 1; k + 1 < value.list.size(); ++k) {
            const Value& side = value.list[k];
            if (!side.isList || side.list.empty()) continue;
            std::vector<std::array<int, 4>>& humans = census.humans[side.list[0].number];
            for (size_t h = 1; h < side.list.size(); ++h) {
                const std::vector<Value>& u = side.list[h].list;
                if (u.size() == 4) humans.push_back({u[0].number, u[1].number, u[2].number, u[3].number});
            }
        }
        for (const Value& side : value.list.back().list) {
            if (!side.isList || side.list.empty()) continue;
            for (size_t t = 1; t < side.list.size(); ++t) {
                const std::vector<Value>& other = side.list[t].list;
                if (other.size() == 2) census.attitudes[{side.list[0].number, other[0].number}] = other[1].number;
            }
        }
        lines.push_back(census);
    }
    return lines;
}

// The lines of the definition block of a log channel 7 text, from the first colour's line to its end mark.
std::vector<std::string> DefinitionBlock(const std::string& log) {
    std::vector<std::string> block;
    std::istringstream in(log);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("MultiDef.Colors[1]")) inside = true;
        if (inside) block.push_back(line);
        if (line == "END OF DumpMultiDef") inside = false;
    }
    return block;
}

// The numbers of a definition line after its title: a colour's nation, team, position, extra, player count and
// players; the map parameters.
std::vector<int> Numbers(std::string line) {
    const size_t title = line.find(']');
    line = line.substr(title != std::string::npos ? title + 1 : std::min(line.find(' '), line.size()));
    std::istringstream words(line);
    std::vector<int> numbers;
    for (std::string word; words >> word;)
        if (word != "Players:") numbers.push_back(std::stoi(word));
    return numbers;
}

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

// ---- A game played from the menu to its end ----

// The lobby as the host sees it: the tabs' boxes at (24, 40), (120, 40) and (216, 40) of "Multi" (players, options,
// map), 16 pixels square; the map tab's map combo box at (8, 178) of "MapGame" in the panel at (24, 64), its list's
// rows 15 pixels apart from 20 below the box's top; the options tab's second combo box ("Time limit") below its
// caption at the panel's "hint1" place, its list the same; the chat edit "chatedit" at (24, 556), 456 x 28; the name
// edit at (560, 84), 200 x 28; the lock box, a joined player's ready box, at (560, 130); Start at (560, 480).
constexpr Point PlayersTab{32, 47}, OptionsTab{128, 47}, MapTab{224, 47};
constexpr Point MapCombo{158, 251}, FirstMap{60, 272};
constexpr Point TimeLimitCombo{150, 150}, OneMinute{60, 171};
// The status line "status" at (560, 256), 208 x 128; the lobby's background beside the option boxes.
constexpr int StatusLine[] = {560, 256, 768, 300};
constexpr Point StatusBlank{760, 290};
constexpr Point ChatEdit{250, 570}, NameEdit{660, 98}, ReadyBox{568, 137}, StartButton{560 + 152 / 2, 480 + 28 / 2};
// The players tab: a side line ("Player", "alien button" nx 53: 460 x 28) for each side, from (44, 64) 28 pixels
// apart; the second line's colour combo box at 106 of the line, its list's rows ("?", 1, 2, ...) 15 pixels apart.
constexpr int SideLineLeft = 44, SideLineTop = 64, SideLineStep = 28, SideLineWidth = 446;
constexpr Point SecondColourCombo{178, 105}, ColourThree{158, 171};
// The game screen (1024 x 768): the top bar's diplomacy and help buttons; the third face of the face panel (the
// soldiers come before the engineer); the middle of the minimap, the middle of the map, where the soldiers are sent.
constexpr Point DiplomacyButton{186, 18}, HelpButton{332, 18}, SoldierFace{494, 732}, MapMiddle{890, 663};
// The diplomacy window ("Diplomacie", centred): the first other side's own attitude box and the first row of its list
// ("friend") under it; OK.
constexpr Point AttitudeBox{480, 358}, FriendRow{470, 381}, DiplomacyOk{512, 500};
// The multiplayer debriefing (800 x 600): a point of each of its tab boxes ("zalozka1".."zalozka4" at (650, 130),
// (650, 176), (650, 222) and (650, 268), the ticked one lit), and one of the form's background below them.
constexpr Point DebriefingTabs[] = {{665, 140}, {665, 186}, {665, 232}, {665, 278}};
constexpr Point DebriefingBackground{700, 320};
// Whether a shot of the menu's screen mode is the empty frame of the mode's switch: black at every eighth pixel.
bool Blank(const std::vector<uint8_t>& shot) {
    for (int y = 0; y < 600; y += 8)
        for (int x = 0; x < 800; x += 8)
            if (Tga555At(shot, x, y) != 0) return false;
    return true;
}
// The main menu's Quit, which brings the closing picture.
constexpr Point QuitButton = program_screens::MenuButton(5);

// Each player selects its soldiers (a click on a soldier's face, then a double click selects every soldier), keeps
// them as group 1 and centres the view on them (1 twice), and sends them off with the right button on the minimap.
void SendSoldiers(Steps& steps) {
    steps.Click(SoldierFace).Line(400, "dblclick left " + At(SoldierFace));
    steps.Key("ctrl+1").Key("1").Key("1", 120);
    steps.Click(MapMiddle, 600, "right");
}

// The end of the game at its time limit, as a player meets it: the multiplayer debriefing (a shot), Enter closes it;
// the main menu (a shot), Quit and the closing picture, which Escape ends. The game's minute ends at its tick 2100:
// the script waits for it in two steps, each well within the longest wait of a line.
void ToTheEnd(Steps& steps) {
    steps.UntilTick(1200).UntilForm("MultiDebriefing").Shot(1500).Key("Return");
    steps.UntilForm("MainMenu").Shot(1000).Click(QuitButton).UntilForm("OutroForm").Key("Escape", 1000);
}

// Whether the rectangle (left, top, width, height) of the shot holds anything but the colour at `blank`.
bool Drawn(const std::vector<uint8_t>& shot, int left, int top, int width, int height, Point blank) {
    const int rect[4] = {left, top, left + width, top + height};
    return Written(shot, rect, blank) > width;
}

// The side lines of a lobby shot: lines drawn one after the other from the first.
int SideLines(const std::vector<uint8_t>& shot) {
    int lines = 0;
    while (lines < 8 && Drawn(shot, SideLineLeft, SideLineTop + lines * SideLineStep + 2, SideLineWidth, 24,
                              {SideLineLeft + SideLineWidth + 60, 200}))
        ++lines;
    return lines;
}

// The hex distance, as the map's rows and columns count it, near enough: the larger of the two steps.
int Distance(int x1, int y1, int x2, int y2) {
    return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
}

// The camps of the map's positions 1 to 4.
constexpr int CampX[] = {0, 12, 55, 37, 80}, CampY[] = {0, 8, 8, 57, 57};

class PeoplesRoadTest : public ::testing::TestWithParam<const char*> {};

// Each script waits for the forms, the game's ticks and the other machine's shot where a player would look before the
// next step, so that a loaded machine meets every step as a quick one does.
TEST_P(PeoplesRoadTest, TwoPeopleChooseTalkPlayToTheTimeLimitAndQuit) {
    const uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    Machine a(GetParam(), "A"), b(GetParam(), "B");

    // A: the menu, Multiplayer, Create; Crossing with a time limit of one minute; "hello"; once B is ready, Start.
    Steps host;
    host.UntilForm("MainMenu").Shot().Click(MultiplayerButton).UntilForm("OPSerMulti").Shot();
    host.Click({FormLeftTop.x + 200 + 152 / 2, FormLeftTop.y + 398}).UntilForm("OPMulti").Shot(2500);
    host.Click(MapTab)
        .Click(MapCombo)
        .Click(FirstMap)
        .Click(OptionsTab)
        .Click(TimeLimitCombo)
        .Click(OneMinute)
        .Click(PlayersTab);
    host.Click(ChatEdit).Type("hello").Key("Return");
    // B's shot after its ready box; its ready flag comes to A's lobby soon after.
    host.Until("file", (b.Folder() / "ScreenShot003.tga").string()).Shot(2500).Click(StartButton);
    // The game: the soldiers sent off; Enter opens the chat line (a shot), "gg" sent; at 20 seconds the help, still
    // open at 25 seconds (a shot each), closed by Escape.
    host.UntilForm("GameScreen").UntilTick(70).Shot(500);
    SendSoldiers(host);
    host.Key("Return", 1500).UntilForm("ChatForm").Shot(300).Type("gg").Key("Return").UntilForm("GameScreen");
    host.UntilTick(700).Click(HelpButton).UntilForm("HelpForm").Shot(300).UntilTick(875).Shot(0);
    host.Key("Escape").UntilForm("GameScreen").Shot(500);
    ToTheEnd(host);
    a.Start({"SKIP", "WINDOW", "LOG"}, host.text, port);
    ASSERT_FALSE(a.WaitForShot(2).empty()) << "A never showed its lobby";

    // B: the menu, Multiplayer, A's game, Join; the name "Ben", colour 3, "hi", ready.
    Steps joiner;
    joiner.UntilForm("MainMenu").Shot().Click(MultiplayerButton).UntilForm("OPSerMulti").Shot(2500);
    joiner.Click(FirstServer).Click(JoinButton, 500).UntilForm("OPMulti").Shot(2500);
    joiner.Click(SecondColourCombo).Click(ColourThree, 600).Click(NameEdit, 600).Key("End");
    for (int i = 0; i < 16; ++i) joiner.Key("Backspace", 50);
    joiner.Type("Ben").Key("Return").Click(ChatEdit).Type("hi").Key("Return").Click(ReadyBox).Shot(600);
    // The game: the soldiers sent off; A's side a friend (a shot of the window), OK.
    joiner.UntilForm("GameScreen").UntilTick(70);
    SendSoldiers(joiner);
    joiner.UntilTick(350).Click(DiplomacyButton).UntilForm("DiplomacyForm").Click(AttitudeBox, 1000);
    joiner.Click(FriendRow, 600).Shot(600).Click(DiplomacyOk, 300).UntilForm("GameScreen");
    ToTheEnd(joiner);
    b.Start({"SKIP", "WINDOW", "LOG"}, joiner.text, port);

    const fixtures::ProgramRun hosted = a.Wait(), joined = b.Wait();
    EXPECT_EQ(hosted.exitCode, 0) << hosted.err;
    EXPECT_EQ(joined.exitCode, 0) << joined.err;
    // Every state the scripts waited for came.
    for (const fixtures::ProgramRun* run : {&hosted, &joined})
        EXPECT_EQ(run->err.find("The events script waited"), std::string::npos) << run->err;

    // B's console (the terminal) has A's chat line once.
    size_t chats = 0;
    std::istringstream out(joined.out);
    for (std::string line; std::getline(out, line);) chats += line.find("gg") != std::string::npos ? 1 : 0;
    EXPECT_EQ(chats, 1u) << joined.out;

    // Each lobby shows both sides' lines before the start.
    EXPECT_EQ(SideLines(a.Shot(3)), 2) << "A's lobby";
    EXPECT_EQ(SideLines(b.Shot(3)), 2) << "B's lobby";
    // Once B is ready the host's status line says nothing, though A's focus stayed in its chat edit.
    EXPECT_EQ(Written(a.Shot(3), StatusLine, StatusBlank), 0) << "A's status line";

    // One definition on both machines: B plays colour 3, A the colour the set-up gave it; the time limit's first
    // entry.
    const std::vector<std::string> definition = DefinitionBlock(a.Log("Multi2"));
    ASSERT_GE(definition.size(), 8u) << "no definition in A's channel 7";
    EXPECT_EQ(DefinitionBlock(b.Log("Multi2")), definition);
    int hostSide = 0, inPlay = 0;
    for (size_t k = 0; k < 8; ++k) {
        const std::vector<int> colour = Numbers(definition[k]);
        ASSERT_GE(colour.size(), 6u) << definition[k];
        if (colour[4] == 0) continue;
        ++inPlay;
        EXPECT_EQ(colour[4], 1) << definition[k];
        if (colour[5] == 0) hostSide = static_cast<int>(k) + 1;
        if (colour[5] == 1) {
            EXPECT_EQ(k, 2u) << "B's colour";
        }
    }
    EXPECT_EQ(inPlay, 2);
    ASSERT_NE(hostSide, 0);
    const std::string channel = a.Log("Multi2");
    const size_t paramsAt = channel.find("MultiMap.MapParams");
    ASSERT_NE(paramsAt, std::string::npos);
    const std::vector<int> params = Numbers(channel.substr(paramsAt, channel.find('\n', paramsAt) - paramsAt));
    ASSERT_GE(params.size(), 2u);
    EXPECT_EQ(params[1], 0) << "the time limit of one minute";

    // One game on both machines, never out of step.
    const std::string hostLog = a.Log("zorl"), joinerLog = b.Log("zorl");
    EXPECT_EQ(hostLog, joinerLog);
    for (const std::string* log : {&hostLog, &joinerLog}) EXPECT_EQ(log->find("DUMPED:"), std::string::npos);
    const std::vector<Census> census = CensusLines(hostLog);
    ASSERT_GE(census.size(), 10u) << hostLog;
    ASSERT_EQ(census.front().humans.size(), 2u) << hostLog;
    for (const auto& [side, humans] : census.front().humans) {
        // The side's soldiers on their way off their camp (in the middle of the map they meet the other side's).
        ASSERT_TRUE(side == hostSide || side == 3) << hostLog;
        const int position = Numbers(definition[static_cast<size_t>(side - 1)])[2];
        ASSERT_TRUE(position >= 1 && position <= 4) << definition[static_cast<size_t>(side - 1)];
        int mostAway = 0;
        for (const Census& line : census) {
            int away = 0;
            for (const auto& human : line.humans.at(side))
                away += Distance(human[1], human[2], CampX[position], CampY[position]) > 5;
            mostAway = std::max(mostAway, away);
        }
        EXPECT_GE(mostAway, 4) << "side " << side;
    }
    // B's side takes A's for a friend at one tick, and keeps it.
    const int own = 3, other = hostSide;
    size_t changed = 0;
    for (size_t k = 0; k < census.size(); ++k) {
        const int attitude = census[k].attitudes.at({own, other});
        if (k > 0 && attitude != census[k - 1].attitudes.at({own, other})) {
            EXPECT_EQ(changed, 0u) << "a second change at " << census[k].tick;
            changed = k;
        }
    }
    ASSERT_GT(changed, 0u) << "B's side never changed its attitude";
    EXPECT_EQ(census[changed].attitudes.at({other, own}), 2) << "A's side keeps its own";
    EXPECT_EQ(census.front().attitudes.at({own, other}), 2);
    EXPECT_EQ(census.back().attitudes.at({own, other}), 1);
    EXPECT_EQ(census.back().attitudes.at({other, own}), 2) << "A's side keeps its own";

    // A's game went on while its help was open: the help shown at once and still at the later tick (the wait for the
    // tick came, see above), the game screen after it.
    const fixtures::TgaSize menuMode{800, 600}, gameMode = fixtures::TgaSizeOf(a.Shot(4));
    EXPECT_NE(gameMode, menuMode);
    EXPECT_EQ(fixtures::TgaSizeOf(a.Shot(5)), gameMode) << "the chat line over the game";
    EXPECT_EQ(fixtures::TgaSizeOf(a.Shot(6)), menuMode) << "the help";
    EXPECT_TRUE(a.Shot(7) == a.Shot(6)) << "the help, unchanged, at the later tick";
    EXPECT_EQ(fixtures::TgaSizeOf(a.Shot(8)), gameMode);

    // At the time limit the debriefing (a shot of the menu's screen mode, neither empty nor the menu), then Enter and
    // the main menu, on both machines.
    const int menuRect[4] = {program_screens::MenuLeft, program_screens::MenuTop,
                             program_screens::MenuLeft + program_screens::MenuWidth,
                             program_screens::MenuTop + program_screens::MenuHeight};
    for (auto [m, debriefing] : {std::pair{&a, 9}, std::pair{&b, 5}}) {
        const std::vector<uint8_t> start = m->Shot(0), debriefed = m->Shot(debriefing), menu = m->Shot(debriefing + 1);
        ASSERT_EQ(fixtures::TgaSizeOf(debriefed), menuMode);
        ASSERT_EQ(fixtures::TgaSizeOf(menu), menuMode);
        EXPECT_TRUE(m->Shot(debriefing + 2).empty()) << "a shot after the menu's";
        auto differing = [&](const std::vector<uint8_t>& shot) {
            int count = 0;
            for (int y = menuRect[1]; y < menuRect[3]; ++y)
                for (int x = menuRect[0]; x < menuRect[2]; ++x) count += Tga555At(shot, x, y) != Tga555At(start, x, y);
            return count;
        };
        EXPECT_FALSE(Blank(debriefed));
        EXPECT_GE(differing(debriefed), 100) << "the debriefing, not the menu";
        // A game without a score opens on tab 3, and has no tab 4.
        uint16_t tab[4];
        for (int k = 0; k < 4; ++k) tab[k] = Tga555At(debriefed, DebriefingTabs[k].x, DebriefingTabs[k].y);
        const uint16_t background = Tga555At(debriefed, DebriefingBackground.x, DebriefingBackground.y);
        EXPECT_EQ(tab[0], tab[1]) << "tabs 1 and 2 alike";
        EXPECT_NE(tab[0], background);
        EXPECT_NE(tab[2], tab[0]) << "tab 3 lit";
        EXPECT_EQ(tab[3], background) << "no tab 4";
        EXPECT_LT(differing(menu), 100) << "the main menu after the debriefing";
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, PeoplesRoadTest, ::testing::Values(TREV_GAME_PROGRAM, TREV_FULL_PROGRAM),
                         [](const auto& info) { return fs::path(info.param).filename().string(); });

}  // namespace
}  // namespace multiplayer_road_test

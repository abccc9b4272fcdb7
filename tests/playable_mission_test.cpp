// The first playable mission, the whole program in this process: the game's units over the default packs of the
// build, SDL's dummy video and audio drivers, the game screen shown with the mission Drill and a player's input from
// an events script (the one TREV_EVENTS names, as for the game programs). The player clicks a soldier and sends it
// across the field, drags a box around the other two and sends them elsewhere; the mission's script logs where the
// three stand once a second, and two screenshots show the field before and after the walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/edition.h"
#include "core/log_channels.h"
#include "core/reg_tree.h"
#include "engine/display_cells.h"
#include "gameflow/game_end.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/game_screen_start.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "shell/message_loop.h"
#include "shell/run_game.h"
#include "shell/top_forms.h"
#include "tests/drill_packs.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/tga_reading.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"

namespace {

namespace fs = std::filesystem;

struct Hex {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Hex&, const Hex&) = default;
};
struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// The Drill's soldiers as the map places them.
constexpr Hex SoldierStarts[3] = {{4, 6}, {5, 8}, {6, 8}};
// Where soldier 1 is sent, and a hex no walk comes near that soldiers 2 and 3 see from where they start, on their
// way and where they are sent, so that it looks the same all along.
constexpr Hex Goal1{14, 6};
constexpr Hex Untouched{10, 12};

// Where each edition draws the field at the start, worked out by hand. The map view lies below the top bar at the
// top of the "gamescreen" parameter for 1024 x 768 (32), 1024 wide and 768 - 32 - 70 = 666 high. A hex (x, y) has
// its centre at the map pixel (x * columnStep - y * halfWidth, y * rowStep). The map's pixel bounds reach two
// columns and four cell heights past its hexes (the first row starts at column 0) and are made even; the scroll
// bounds leave the two columns out. The view is wider and higher than the Drill's field, so it starts at the left of
// the scroll bounds and at their top, and the field lies at the top left of the map view:
//   small (18 / 9 / 12, cells 16 high): scroll left 0 - 36 + 36 = 0, x = 0; top 0 - 4 * 16 = -64, y = -64;
//   full (28 / 14 / 18, cells 24 high): scroll left 0, x = 0; top 0 - 4 * 24 = -96, y = -96.
// A soldier's figure (the default data's human picture) stands 24 pixels above its hex's centre in both editions.
struct EditionPlan {
    core::EditionKind kind;
    const char* name;
    int32_t columnStep, halfWidth, rowStep;
    int32_t viewX, viewY;
    // Where soldiers 2 and 3 are sent.
    Hex goal2;

    Point Centre(Hex h) const {
        return {h.x * columnStep - h.y * halfWidth - viewX, h.y * rowStep - viewY + MapViewTop};
    }
    Point Figure(Hex h) const { return {Centre(h).x, Centre(h).y - FigureRise}; }

    static constexpr int32_t MapViewTop = 32;
    static constexpr int32_t FigureRise = 24;
};
constexpr EditionPlan Plans[] = {
    {core::EditionKind::Small, "small", 18, 9, 12, 0, -64, {14, 9}},
    {core::EditionKind::Full, "full", 28, 14, 18, 0, -96, {14, 9}},
};

std::string At(Point p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

// One line of the script's log: the tick and the three soldiers' hexes.
struct LogLine {
    int32_t tick = 0;
    Hex soldiers[3];
};
std::vector<LogLine> ParseLog(const std::string& text) {
    std::vector<LogLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        std::vector<int32_t> values;
        const char* p = line.data() + 1;
        const char* last = line.data() + line.size();
        while (p < last) {
            int32_t value = 0;
            const auto [next, error] = std::from_chars(p, last, value);
            if (error != std::errc()) break;
            values.push_back(value);
            p = next + 1;
        }
        EXPECT_EQ(values.size(), 7u) << line;
        if (values.size() != 7) continue;
        lines.push_back({values[0], {{values[1], values[2]}, {values[3], values[4]}, {values[5], values[6]}}});
    }
    return lines;
}

// The 16 x 16 pixels of a shot around a point.
std::vector<uint16_t> Box(const std::vector<uint8_t>& shot, Point centre) {
    std::vector<uint16_t> pixels;
    for (int32_t y = centre.y - 8; y < centre.y + 8; ++y) {
        for (int32_t x = centre.x - 8; x < centre.x + 8; ++x) pixels.push_back(fixtures::Tga555At(shot, x, y));
    }
    return pixels;
}

class PlayableMissionTest : public ::testing::TestWithParam<EditionPlan> {
protected:
    void SetUp() override {
        fixtures::CopyDrillPacks(game.Root());
        platform::SetProgramFolder(game.Folder());
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config.Folder().c_str());
        fixtures::SavedEnvironment::Set("TREV_HEADLESS", nullptr);
        fixtures::SavedEnvironment::Set("SDL_VIDEODRIVER", "dummy");
        fixtures::SavedEnvironment::Set("SDL_AUDIODRIVER", "dummy");
        core::SetEdition(GetParam().kind);
        // What a run before this one in the process leaves: its log channels, its window closed, the game's
        // one-time set-up made.
        core::ResetLogChannels();
        engine::WindowClosing = false;
        ingame::GameInitDone = false;
    }
    void TearDown() override {
        core::ResetLogChannels();
        core::ResetEdition();
        platform::SetProgramFolder("");
    }

    // The text of the log file whose name holds `part`, "" when there is none.
    std::string LogFile(std::string_view part) const {
        for (const auto& file : fs::directory_iterator(game.Root())) {
            const std::string name = file.path().filename();
            if (name.starts_with("LOG_") && name.find(part) != std::string::npos)
                return fixtures::ReadText(file.path());
        }
        return "";
    }

    fixtures::TempTree game;
    fixtures::TempTree config;
    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR", "TREV_EVENTS", "TREV_HEADLESS", "SDL_VIDEODRIVER",
                                           "SDL_AUDIODRIVER"};
};

// The start, as a menu starts a test mission: the game screen prepared with the mission and shown. The player has
// chosen to stand ground, so that soldiers stay where they are sent rather than stroll about there.
void StartDrill() {
    core::ProfileSettings().WriteBool("GO_PermanentStandGround", true);
    ingame::TGameScreen* screen = ingame::GameScreen();
    ASSERT_NE(screen, nullptr);
    screen->StartGame(ingame::StartKind::Mission, "Drill");
    screen->Show();
}

TEST_P(PlayableMissionTest, SoldiersGoWhereThePlayerSendsThem) {
    const EditionPlan& plan = GetParam();
    const Point figure1 = plan.Figure(SoldierStarts[0]);
    const Point goal1 = plan.Centre(Goal1);
    const Point goal2 = plan.Centre(plan.goal2);
    // The box around soldiers 2 and 3 holds their hexes' centres and not soldier 1's, two rows above.
    const Point boxFrom{plan.Centre(SoldierStarts[1]).x - 10, plan.Centre(SoldierStarts[1]).y - 8};
    const Point boxTo{plan.Centre(SoldierStarts[2]).x + 10, plan.Centre(SoldierStarts[2]).y + 8};
    // Each delay counts from the event before.
    const std::vector<std::string> script = {
        "3000 key ctrl+F12",
        "300 click left " + At(figure1),
        "300 click right " + At(goal1),
        // The press is where the pointer was before it: the pointer goes to the corner first.
        "300 move " + At(boxFrom),
        "50 down left " + At(boxFrom),
        "50 move " + At({(boxFrom.x + boxTo.x) / 2, (boxFrom.y + boxTo.y) / 2}),
        "50 move " + At(boxTo),
        "50 up left " + At(boxTo),
        "300 click right " + At(goal2),
        "15000 key ctrl+F12",
        // A last event, so that the frames after the shot end the game before the run ends.
        "1000 move 1 1",
    };
    std::string events;
    for (const std::string& line : script) events += line + "\n";
    platform::WriteFileAtomic(game.Root() / "events.txt", fixtures::Bytes(events));
    fixtures::SavedEnvironment::Set("TREV_EVENTS", (game.Root() / "events.txt").c_str());

    // Once the second shot is taken the game ends as leaving it does: the clean-up, the game screen hidden.
    bool started = false, cleanedUp = false;
    world::ViewState firstView;
    const fs::path secondShot = game.Root() / "ScreenShot001.tga";
    shell::GameUnitSteps units;
    units.start = [&] {
        wiring::InstallGame(wiring::Mode::Window);
        shell::SetShowMainMenuHook([&] {
            StartDrill();
            started = true;
            shell::PerFrameHook frame = shell::SetPerFrameHook({});
            shell::SetPerFrameHook([&, frame, frames = 0]() mutable {
                const bool drew = frame();
                if (++frames == 10) firstView = world::ViewOrigin;
                if (!cleanedUp && fs::exists(secondShot)) {
                    cleanedUp = true;
                    flow::EndGameCleanup();
                    ingame::GameScreen()->Hide();
                }
                return drew;
            });
        });
    };
    units.stop = [] { wiring::UninstallGame(); };
    shell::RunGame({"SKIP", "WINDOW", "LOG"}, units);
    ASSERT_TRUE(started);
    EXPECT_TRUE(cleanedUp);
    EXPECT_EQ(firstView.x, plan.viewX);
    EXPECT_EQ(firstView.y, plan.viewY);

    // The script's log: the soldiers where the map put them, then walking at most three hexes a second, then where
    // they were sent: soldier 1 on its hex, one of the other two on theirs. The other stops where its path search
    // finds that hex taken, a few hexes short of it.
    const std::vector<LogLine> log = ParseLog(LogFile("zorl.txt"));
    ASSERT_GT(log.size(), 10u);
    EXPECT_EQ(log.front().tick, 35);
    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(log.front().soldiers[s], SoldierStarts[s]) << s + 1;
    for (size_t i = 1; i < log.size(); ++i) {
        EXPECT_EQ(log[i].tick, log[i - 1].tick + 35);
        for (int32_t s = 0; s < 3; ++s) {
            const Hex a = log[i - 1].soldiers[s], b = log[i].soldiers[s];
            EXPECT_LE(world::HexDistance(a.x, a.y, b.x, b.y), 3) << "soldier " << s + 1 << " at tick " << log[i].tick;
        }
    }
    const LogLine& last = log.back();
    EXPECT_EQ(last.soldiers[0], Goal1);
    const int32_t d2 = world::HexDistance(last.soldiers[1].x, last.soldiers[1].y, plan.goal2.x, plan.goal2.y);
    const int32_t d3 = world::HexDistance(last.soldiers[2].x, last.soldiers[2].y, plan.goal2.x, plan.goal2.y);
    EXPECT_EQ(std::min(d2, d3), 0);
    const int32_t follower = d2 == 0 ? 2 : 1;
    const int32_t left = std::max(d2, d3);
    const Hex from = SoldierStarts[follower];
    EXPECT_GE(left, 1);
    EXPECT_LE(left, 5);
    EXPECT_LE(left, world::HexDistance(from.x, from.y, plan.goal2.x, plan.goal2.y) - 3);

    // The two shots: the whole screen of the game mode, the field drawn, the panels their pictures.
    const std::vector<uint8_t> before = platform::ReadFileBytes(game.Root() / "ScreenShot000.tga");
    const std::vector<uint8_t> after = platform::ReadFileBytes(secondShot);
    ASSERT_EQ(fixtures::TgaSizeOf(before), (fixtures::TgaSize{1024, 768}));
    ASSERT_EQ(fixtures::TgaSizeOf(after), (fixtures::TgaSize{1024, 768}));
    const fs::path pack = fs::path(TREV_BIN_DIR) / "Data1.TVP";
    struct Sample {
        const char* picture;  // below "interface\Amer\1024\GameScreen\"
        Point at;             // on the screen
        Point from;           // the picture's top left corner on the screen
    };
    const Sample samples[] = {
        {"toolbar.tga", {600, 16}, {0, 0}},
        {"InfoPanel.tga", {100, 620}, {0, 608}},
        {"FacePanel.tga", {740, 760}, {400, 698}},
        {"MiniMap.tga", {1010, 760}, {754, 558}},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.picture);
        const std::vector<uint8_t> picture =
            fixtures::PackFileEntry(pack, std::string("interface\\Amer\\1024\\GameScreen\\") + s.picture);
        ASSERT_FALSE(picture.empty());
        const uint16_t colour = fixtures::Tga555At(picture, s.at.x - s.from.x, s.at.y - s.from.y);
        EXPECT_EQ(fixtures::Tga555At(before, s.at.x, s.at.y), colour);
        EXPECT_EQ(fixtures::Tga555At(after, s.at.x, s.at.y), colour);
    }
    const Point untouched = plan.Centre(Untouched);
    EXPECT_NE(fixtures::Tga555At(before, untouched.x, untouched.y), 0);
    EXPECT_NE(Box(before, plan.Centre(SoldierStarts[0])), Box(after, plan.Centre(SoldierStarts[0])));
    EXPECT_NE(Box(before, goal1), Box(after, goal1));
    EXPECT_EQ(Box(before, untouched), Box(after, untouched));

    // The program's own check at its end: every surface it made has been released.
    const std::string display = LogFile("_DX.txt");
    EXPECT_FALSE(display.empty());
    EXPECT_EQ(display.find("not correctly released"), std::string::npos) << display;
}

INSTANTIATE_TEST_SUITE_P(Editions, PlayableMissionTest, ::testing::ValuesIn(Plans),
                         [](const ::testing::TestParamInfo<EditionPlan>& info) { return info.param.name; });

}  // namespace

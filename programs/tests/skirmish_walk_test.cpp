// The skirmish walked from the developer test menu in the whole program, as a player tries it: the line
// `_skirmish\Ridge` of the test list and its start; the player's first engineer selected on the map, sent six hexes
// to the north-west and told to hold there; a minute of the game at the highest speed, while the two computer
// sides begin their bases; then the objectives window, its end-mission button, the defeat query's leave button and the
// test menu again, whose quit button ends the run. The run plays a file of input events in a game folder with all the
// packs of the build, under SDL's dummy drivers; each step waits for the form or the game tick it is meant for, and the
// checks compare screenshots and read the script log, never times.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/tests/program_screens.h"
#include "tests/fixtures/tga_reading.h"

// Named apart: the test sources are compiled in batches.
namespace skirmish_walk_test {
namespace {

namespace fs = std::filesystem;

using fixtures::Tga555At;
using fixtures::TgaSizeOf;
using program_screens::At;
using program_screens::Click;
using program_screens::Lines;
using program_screens::Rest;
using program_screens::Script;
using program_screens::Shoot;
using program_screens::Spot;
using program_screens::Step;
using program_screens::Until;
using program_screens::UntilTick;

// The test menu on its 800 x 600 screen (data/interface/ui.txt): the list of test missions (250, 30, 300 x 250),
// its rows 16 high from 27 down, `_skirmish\Ridge` the fourth line of MapList.txt; the start button (250, 290,
// 145 x 25); the quit button (600, 400, 180 x 25).
constexpr int RidgeRowTop = 27 + 3 * 16;
constexpr Spot RidgeLine{300, RidgeRowTop + 11};
constexpr Spot StartButton{250 + 145 / 2, 290 + 25 / 2};
constexpr Spot QuitButton{600 + 180 / 2, 400 + 25 / 2};

// The game screen of 1024 x 768: the top bar's objectives button, the objectives window's end-mission button and the
// defeat query's leave button of the Amer look (player_road_test.cpp works them out). The command panel right of the
// info panel holds its buttons, 40 x 30, three in a row from (206, 623) (read off the shots): with the side standing
// its ground the sixth is hold, which with Shift comes after the orders the unit has.
constexpr Spot ObjectivesButton{152 + 64 / 2, 4 + 24 / 2};
constexpr Spot EndMissionButton{(1024 - 440) / 2 + 264 + 116 / 2, (575 - 24 - 280) / 2 + 24 + 240 + 24 / 2};
constexpr Spot LeaveAnswer{1024 / 2, 340};
constexpr Spot HoldButton{206 + 2 * 40 + 20, 623 + 30 + 15};
// The map view, below the top bar and above the face panel.
constexpr int MapViewTop = 32, MapViewBottom = 768 - 70;

// Ridge's south start, (41, 33), where the player's first engineer stands: the first draw of the placement's stream
// in a fresh program puts the first unit made on the start place itself. Its goal is six hexes to the north-west, in
// sight from the start and south of the ridge: five hexes and more from the others of the start, whose idle steps
// keep them about their places, and away from the oil and the crates.
struct Hex {
    int32_t x, y;
};
constexpr Hex StartPlace{41, 33};
constexpr Hex Goal{35, 27};

// Where each edition draws Ridge at the start: a hex (x, y) centred at (x * column - y * half, y * row) of the map,
// less the view's origin, the map view from 32 down. The script centres the view on the start place, held to the
// scroll bounds, which reach four cell heights above and below the hexes. Small (18 / 9 / 12, cells 16 high): the
// map is narrower and lower than the view, which stays at the bounds' top left, (0, -64). Full (28 / 14 / 18, cells
// 24 high): centred across, 41 x 28 - 33 x 14 - 512 = 174, and held at the bounds' bottom, 39 x 18 + 96 - 666 = 132.
struct EditionPlan {
    int32_t column, half, row, viewX, viewY;
    constexpr Spot Centre(Hex h) const { return {h.x * column - h.y * half - viewX, h.y * row - viewY + MapViewTop}; }
};
constexpr EditionPlan SmallPlan{18, 9, 12, 0, -64};
constexpr EditionPlan FullPlan{28, 14, 18, 174, 132};
// A click on a human picks it within 13 pixels across and 39 above its hex's centre, the lowest on the screen
// winning: 8 to the left of the engineer and 14 above keeps clear of the mechanic one row below and to the right.
constexpr Spot EngineerClick(const EditionPlan& plan) {
    const Spot c = plan.Centre(StartPlace);
    return {c.x - 8, c.y - 14};
}

// The points round a human's hex centre where its selection mark (the frame and the life bar over it) may lie.
constexpr int MarkLeft = -20, MarkRight = 20, MarkTop = -45, MarkBottom = 5;
struct Offset {
    int dx, dy;
};
// The offsets from `centre` where `after` differs from `before` within the mark's box.
std::vector<Offset> Changes(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, Spot centre) {
    std::vector<Offset> changed;
    for (int dy = MarkTop; dy <= MarkBottom; ++dy)
        for (int dx = MarkLeft; dx <= MarkRight; ++dx)
            if (Tga555At(before, centre.x + dx, centre.y + dy) != Tga555At(after, centre.x + dx, centre.y + dy))
                changed.push_back({dx, dy});
    return changed;
}

class SkirmishWalkTest : public program_screens::ProgramTest {
protected:
    bool Full() const { return fs::path(GetParam()).filename() == fs::path(TREV_FULL_PROGRAM).filename(); }
    // The script log's text: its channel file is named "LOG_" + the machine + "_zorl.txt" and a part number.
    std::string ScriptLog() {
        for (const auto& file : fs::directory_iterator(tree.Root())) {
            const std::string name = file.path().filename();
            if (name.starts_with("LOG_") && name.find("_zorl.txt") != std::string::npos)
                return fixtures::ReadText(file.path());
        }
        return "";
    }
};

TEST_P(SkirmishWalkTest, RidgeFromTheTestMenuAMinuteOfItAndBack) {
    CopyAllPacks();
    fs::copy_file(fs::path(TREV_BIN_DIR) / "MapList.txt", tree.Root() / "MapList.txt");
    program_screens::WriteStandGroundSettings(config.Root());
    const EditionPlan& plan = Full() ? FullPlan : SmallPlan;
    const Spot start = plan.Centre(StartPlace), goal = plan.Centre(Goal);

    // The shots: M (the test menu, Ridge chosen), P (the game paused at its start), A (the engineer selected),
    // R (the game running again, nobody at the goal yet), S (a minute on), Q (the defeat query), B (the test menu
    // back). The game is paused before its second tick, so that the engineer still stands where it was placed, and
    // takes its order paused; running again, it is told to hold at its goal (an idle human left free steps about the
    // place it was sent to); the speed keys (the numeric pad's plus, three steps up from the normal speed) make the
    // minute of 2,100 ticks short, and the census of tick 2,100 is written by then.
    const std::vector<Step> steps =
        Until("DemoMenu") + Click(1500, RidgeLine) + Shoot(300) + Click(300, StartButton) + Until("GameScreen") +
        UntilTick(1) + std::vector<Step>{{0, "key space"}} + Shoot(500) + Click(300, EngineerClick(plan)) + Shoot(300) +
        Click(300, goal, "right") + std::vector<Step>{{300, "key space"}} + Shoot(300) +
        std::vector<Step>{{300, "keydown Left Shift"}} + Click(100, HoldButton) +
        std::vector<Step>{{100, "keyup Left Shift"}} +
        std::vector<Step>{{300, "key Keypad +"}, {200, "key Keypad +"}, {200, "key Keypad +"}} + UntilTick(2110) +
        Shoot(0) + Click(300, ObjectivesButton) + Until("DialogForm") + Click(1000, EndMissionButton) + Shoot(1000) +
        Click(300, LeaveAnswer) + Until("DemoMenu") + Shoot(1000) + Click(300, QuitButton);

    std::vector<std::string> environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    environment.push_back("TREV_EVENTS=" + Events(Script(steps)));
    ASSERT_EQ(Run({"DEMOMENU", "WINDOW", "LOG"}, environment), 0) << errors;
    std::vector<std::vector<uint8_t>> shots;
    for (int n = 0; n < 7; ++n) {
        shots.push_back(Shot(n));
        ASSERT_FALSE(shots.back().empty()) << "shot " << n << " was not taken";
    }
    EXPECT_TRUE(Shot(7).empty()) << "the run went on after the test menu's quit button";
    const auto &menu = shots[0], &paused = shots[1], &selected = shots[2], &running = shots[3], &minute = shots[4],
               &query = shots[5], &back = shots[6];
    for (const auto* game : {&paused, &selected, &running, &minute, &query})
        ASSERT_EQ(TgaSizeOf(*game), (fixtures::TgaSize{1024, 768}));
    // The test menu came back as it was left, Ridge still chosen and the list holding the keys again: its chosen
    // row keeps the colour of a list with the focus.
    ASSERT_EQ(TgaSizeOf(menu), (fixtures::TgaSize{800, 600}));
    ASSERT_EQ(TgaSizeOf(back), (fixtures::TgaSize{800, 600}));
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            if (Tga555At(back, x, y) != Tga555At(menu, x, y)) {
                ADD_FAILURE() << "the test menu differs at " << x << ", " << y;
                return;
            }
        }
    // The row is still marked: its background is not the list's.
    EXPECT_NE(Tga555At(back, 530, RidgeLine.y), Tga555At(back, 530, RidgeLine.y + 16));

    // The map view a minute on shows the battlefield round the start, not the black of the unseen map alone.
    int lit = 0;
    for (int y = MapViewTop; y < MapViewBottom; ++y)
        for (int x = 0; x < 1024; ++x) lit += Tga555At(minute, x, y) != 0;
    EXPECT_GT(lit, 1024 * (MapViewBottom - MapViewTop) / 10);

    // The engineer's selection mark: what the click drew round its hex in the paused game. A minute on the mark is
    // drawn round the goal: the frame is see-through, so its pixels blend with the ground there, and they differ
    // from the ground R showed at the goal (the paused shots have the paused label across it).
    const std::vector<Offset> mark = Changes(paused, selected, start);
    ASSERT_GT(mark.size(), 40u) << "the click selected nobody";
    // A human that stands at a hex may be drawn a pixel or so off its centre: the mark is looked
    // for within 3 pixels of the spot, far less than a hex.
    auto markedAt = [&mark](const std::vector<uint8_t>& shot, const std::vector<uint8_t>& ground, Spot centre) {
        for (int y = centre.y - 3; y <= centre.y + 3; ++y)
            for (int x = centre.x - 3; x <= centre.x + 3; ++x) {
                size_t differing = 0;
                for (Offset o : mark)
                    differing += Tga555At(shot, x + o.dx, y + o.dy) != Tga555At(ground, x + o.dx, y + o.dy);
                if (differing * 10 >= mark.size() * 9) return true;
            }
        return false;
    };
    EXPECT_TRUE(markedAt(minute, running, goal)) << "the engineer is not at its goal";
    // Beside the goal, a hex to either side, the mark is not drawn.
    for (int side : {-1, 1}) EXPECT_FALSE(markedAt(minute, running, plan.Centre({Goal.x + side, Goal.y}))) << side;

    // The census of tick 2,100: each computer side has begun a building (its depot, the first of its strategy),
    // the player none. A census line is ["census", tick, side, depots, laboratories, factories, technologies,
    // vehicles, humans, buildings].
    int censusLines = 0;
    for (const std::string& line : Lines(ScriptLog())) {
        const std::string head = "[\"census\",2100,";
        if (!line.starts_with(head)) continue;
        ++censusLines;
        const int side = std::stoi(line.substr(head.size()));
        const int buildings = std::stoi(line.substr(line.rfind(',') + 1));
        if (side == 1) {
            EXPECT_EQ(buildings, 0) << line;
        } else {
            EXPECT_GE(buildings, 1) << line;
        }
    }
    EXPECT_EQ(censusLines, 3) << ScriptLog();

    // The defeat query over the battlefield: the leave answer's button stands where the walk clicked it.
    EXPECT_NE(Tga555At(query, LeaveAnswer.x, LeaveAnswer.y), Tga555At(minute, LeaveAnswer.x, LeaveAnswer.y));

    const std::string dx = LogFile("_DX.txt");
    EXPECT_EQ(dx.find("not correctly released"), std::string::npos) << dx;
    EXPECT_EQ(errors.find("not correctly released"), std::string::npos) << errors;
    EXPECT_EQ(LogFile("_Crash.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(Editions, SkirmishWalkTest, ::testing::Values(TREV_GAME_PROGRAM, TREV_FULL_PROGRAM),
                         [](const auto& info) { return fs::path(info.param).filename().string(); });

}  // namespace
}  // namespace skirmish_walk_test

// The game programs run as they are, in a game folder made for the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/reg_tree.h"
#include "platform/file_io.h"
#include "programs/tests/program_screens.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/tga_reading.h"

namespace {

namespace fs = std::filesystem;

using fixtures::PackOf;
using fixtures::ReadText;
using fixtures::Tga555At;

class GameProgramTest : public program_screens::ProgramTest {};
using program_screens::ButtonHeight;
using program_screens::ButtonLeft;
using program_screens::ButtonTops;
using program_screens::ButtonWidth;
using program_screens::InMenu;
using program_screens::MenuHeight;
using program_screens::MenuLeft;
using program_screens::MenuTop;
using program_screens::MenuWidth;

TEST_P(GameProgramTest, StartsOnItsPacksAndEndsCleanly) {
    CopyDefaultPacks();
    EXPECT_EQ(Run({"log"}), 0) << errors;

    std::string usedFiles = LogFile("_UsedFiles.txt");
    EXPECT_NE(usedFiles.find("Opening: Data1 | "), std::string::npos) << usedFiles;
    EXPECT_NE(usedFiles.find("Closing: " + tree.Folder() + "Data1.TVP"), std::string::npos) << usedFiles;
    EXPECT_NE(usedFiles.find("PPAK shutdown."), std::string::npos) << usedFiles;

    // The engine's end dumps the object logs before the core writes the logs out: picture sets, then the layers. The
    // one layer alive is the speaker's portrait among the game screen's overlay layers, which the program keeps to
    // its end.
    std::string prmem = LogFile("_prmem.txt");
    size_t picSets = prmem.find("start of TPicSet\r\nend of TPicSet\r\n");
    size_t layers = prmem.find("start of layer\r\nlayer: unknow\r\nend of layer\r\n");
    size_t layers256 = prmem.find("start of layer256\r\nend of layer256\r\n");
    EXPECT_NE(picSets, std::string::npos) << prmem;
    EXPECT_NE(layers, std::string::npos) << prmem;
    EXPECT_NE(layers256, std::string::npos) << prmem;
    EXPECT_LT(picSets, layers);
    EXPECT_LT(layers, layers256);
}

TEST_P(GameProgramTest, WithoutTheGamePackItNamesTheMissingFile) {
    platform::WriteFileAtomic(tree.Root() / "Data3.TVP", PackOf("Faces\\faces.txt", {'f'}));
    EXPECT_NE(Run({}), 0);
    EXPECT_NE(errors.find("File not found: " + tree.Folder() + "Data1.TVP"), std::string::npos) << errors;
}

// A file out of the game pack of the build.
std::vector<uint8_t> GamePackFile(const std::string& name) {
    return fixtures::PackFileEntry(fs::path(TREV_BIN_DIR) / "Data1.TVP", name);
}

// The menu picture.
std::vector<uint8_t> MenuPicture() {
    return GamePackFile("interface\\Menu\\Kelm\\menu-main.tga");
}

TEST_P(GameProgramTest, TheMainMenuIsWhatAScreenshotOfAPlainRunShows) {
    CopyDefaultPacks();
    const std::vector<uint8_t> menu = MenuPicture();
    ASSERT_FALSE(menu.empty());
    const std::string events = Events("1500 key ctrl+F12\n1500 close\n");
    // SDL's dummy drivers run on the real clock: the shot waits longer there, for a start that a busy machine slows.
    const std::string later = Events("4000 key ctrl+F12\n500 close\n", "later.txt");
    const std::vector<std::vector<std::string>> backends = {
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TREV_EVENTS=" + later},
        {"TREV_HEADLESS=1", "TREV_EVENTS=" + events},
    };
    // With SKIP the display starts in the menu mode; without it in the video mode, and the menu (here at once: the
    // folder holds no intro video) switches to the menu mode.
    const std::vector<std::vector<std::string>> starts = {{"SKIP", "WINDOW"}, {"WINDOW"}};
    for (const std::vector<std::string>& environment : backends) {
        for (const std::vector<std::string>& parameters : starts) {
            SCOPED_TRACE(environment.front() + " " + parameters.front());
            fs::remove(tree.Root() / "ScreenShot000.tga");
            ASSERT_EQ(Run(parameters, environment), 0) << errors;
            const std::vector<uint8_t> shot = platform::ReadFileBytes(tree.Root() / "ScreenShot000.tga");
            ASSERT_GE(shot.size(), 18u + 800u * 600u * 2u);
            EXPECT_EQ(std::vector<uint8_t>(shot.begin() + 12, shot.begin() + 16),
                      (std::vector<uint8_t>{0x20, 3, 0x58, 2}));
            // Where the main menu leaves the picture visible.
            for (auto [x, y] : {std::pair{0, 0},
                                {1, 300},
                                {2, 2},
                                {49, 49},
                                {50, 49},
                                {75, 125},
                                {400, 598},
                                {797, 597},
                                {799, 599}}) {
                ASSERT_FALSE(InMenu(x, y));
                EXPECT_EQ(Tga555At(shot, x, y), Tga555At(menu, x, y)) << x << ", " << y;
            }
        }
    }
}

// The main menu of the default look over its picture, in both backends; a click on its quit button and Esc at the
// outro end the run without a close event: the screenshot asked for a second after it is never taken. The pointer
// rests off the menu, at (700, 60).
TEST_P(GameProgramTest, TheMainMenuShowsItsFrameAndButtonsOverThePictureAndQuits) {
    CopyDefaultPacks();
    const std::vector<uint8_t> menu = MenuPicture();
    const std::vector<uint8_t> window = GamePackFile("interface\\Alien\\edit\\alien_window_mm.tga");
    const std::vector<uint8_t> button = GamePackFile("interface\\Alien\\edit\\alien_bt_l.tga");
    ASSERT_FALSE(menu.empty() || window.empty() || button.empty());
    const std::string quit =
        std::to_string(ButtonLeft + ButtonWidth / 2) + " " + std::to_string(ButtonTops[5] + ButtonHeight / 2);
    const std::string click = "500 click left " + quit + "\n500 key Escape\n1000 key ctrl+F12\n";
    const std::vector<std::vector<std::string>> backends = {
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
         "TREV_EVENTS=" + Events("4000 move 700 60\n200 key ctrl+F12\n" + click, "later.txt")},
        {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events("1500 move 700 60\n200 key ctrl+F12\n" + click)},
    };
    for (const std::vector<std::string>& environment : backends) {
        SCOPED_TRACE(environment.front());
        for (const char* file : {"ScreenShot000.tga", "ScreenShot001.tga"}) fs::remove(tree.Root() / file);
        ASSERT_EQ(Run({"SKIP", "WINDOW"}, environment), 0) << errors;
        EXPECT_FALSE(fs::exists(tree.Root() / "ScreenShot001.tga")) << "the run went on after the quit button";
        const std::vector<uint8_t> shot = platform::ReadFileBytes(tree.Root() / "ScreenShot000.tga");
        ASSERT_GE(shot.size(), 18u + 800u * 600u * 2u);
        // The picture round the frame, up to its edges.
        for (auto [x, y] : {std::pair{MenuLeft - 1, 300},
                            {MenuLeft + MenuWidth, 300},
                            {400, MenuTop - 1},
                            {400, MenuTop + MenuHeight},
                            {100, 100},
                            {700, 500}}) {
            ASSERT_FALSE(InMenu(x, y));
            EXPECT_EQ(Tga555At(shot, x, y), Tga555At(menu, x, y)) << x << ", " << y;
        }
        // The window inside the frame: in its top band and between the buttons.
        for (auto [x, y] : {std::pair{MenuLeft + 100, MenuTop + 30},
                            {MenuLeft + 100, ButtonTops[0] + ButtonHeight + 8},
                            {MenuLeft + 10, MenuTop + 200},
                            {MenuLeft + MenuWidth - 10, ButtonTops[5]}})
            EXPECT_EQ(Tga555At(shot, x, y), Tga555At(window, 0, 0)) << x << ", " << y;
        // Each button's face near its left end, away from the caption.
        for (int top : ButtonTops) EXPECT_EQ(Tga555At(shot, ButtonLeft + 5, top + 14), Tga555At(button, 5, 14)) << top;
    }
}

// The credits from the main menu roll over their background (its corners left as they are), Esc brings the menu
// back as it was, Quit shows the outro picture (no game was won), and Esc there ends the run.
TEST_P(GameProgramTest, TheCreditsRollAndQuitShowsTheOutroUntilEsc) {
    CopyDefaultPacks();
    const std::vector<uint8_t> background = GamePackFile("interface\\CreditsBk.tga");
    const std::vector<uint8_t> outro = GamePackFile("interface\\demo-outro.tga");
    ASSERT_FALSE(background.empty() || outro.empty());
    auto at = [](int top) {
        return std::to_string(ButtonLeft + ButtonWidth / 2) + " " + std::to_string(top + ButtonHeight / 2);
    };
    const std::string road = "200 click left " + at(ButtonTops[4]) + "\n1000 key ctrl+F12\n300 key Escape\n" +
                             "300 move 700 60\n500 key ctrl+F12\n300 click left " + at(ButtonTops[5]) +
                             "\n500 key ctrl+F12\n300 key Escape\n1000 key ctrl+F12\n";
    const std::vector<std::vector<std::string>> backends = {
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
         "TREV_EVENTS=" + Events("4000 move 700 60\n200 key ctrl+F12\n" + road, "later.txt")},
        {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events("1500 move 700 60\n200 key ctrl+F12\n" + road)},
    };
    for (const std::vector<std::string>& environment : backends) {
        SCOPED_TRACE(environment.front());
        RemoveLogsAndShots();
        ASSERT_EQ(Run({"SKIP", "WINDOW"}, environment), 0) << errors;
        const std::vector<uint8_t> menu = Shot(0), credits = Shot(1), menuAgain = Shot(2), closing = Shot(3);
        EXPECT_TRUE(Shot(4).empty()) << "the run went on after Esc at the outro";
        for (const std::vector<uint8_t>* shot : {&menu, &credits, &menuAgain, &closing})
            ASSERT_GE(shot->size(), 18u + 800u * 600u * 2u);
        for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {5, 300}, {794, 300}})
            EXPECT_EQ(Tga555At(credits, x, y), Tga555At(background, x, y)) << x << ", " << y;
        EXPECT_EQ(std::vector<uint8_t>(menuAgain.begin() + 18, menuAgain.end()),
                  std::vector<uint8_t>(menu.begin() + 18, menu.end()))
            << "the menu as it was";
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) ASSERT_EQ(Tga555At(closing, x, y), Tga555At(outro, x, y)) << x << ", " << y;
    }
}

// Button 1 names the stored profile; the screenshots of two runs with different profiles differ inside it only.
TEST_P(GameProgramTest, TheMenusFirstButtonNamesTheStoredProfile) {
    CopyDefaultPacks();
    std::vector<std::vector<uint8_t>> shots;
    for (const char* profile : {"Al", "Bartholomew"}) {
        SCOPED_TRACE(profile);
        {
            fixtures::SavedEnvironment saved{"TREV_CONFIG_DIR"};
            fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config.Folder().c_str());
            core::OpenProgramSettings();
            core::ProgramSettings().WriteString("profile", profile);
            core::ResetSettingsTrees();
        }
        // A profile is a folder of the game folder's profiles; the setting names one of them.
        fs::create_directories(tree.Root() / "UserProfiles" / profile);
        fs::remove(tree.Root() / "ScreenShot000.tga");
        ASSERT_EQ(Run({"SKIP", "WINDOW"},
                      {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events("1500 move 700 60\n200 key ctrl+F12\n500 close\n")}),
                  0)
            << errors;
        shots.push_back(platform::ReadFileBytes(tree.Root() / "ScreenShot000.tga"));
        ASSERT_GE(shots.back().size(), 18u + 800u * 600u * 2u);
    }
    int inside = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (Tga555At(shots[0], x, y) == Tga555At(shots[1], x, y)) continue;
            const bool inButton = x >= ButtonLeft && x < ButtonLeft + ButtonWidth && y >= ButtonTops[0] &&
                                  y < ButtonTops[0] + ButtonHeight;
            if (inButton) {
                ++inside;
            } else {
                ADD_FAILURE() << "differs outside button 1 at " << x << ", " << y;
                return;
            }
        }
    }
    EXPECT_GT(inside, 0);
}

// The menu on a desktop larger than its 800 x 600 (the dummy driver's 1024 x 768), in full screen (scaled by 1.28)
// and in a window (of the game mode's 1024 x 768 fitted to the desktop, the menu centred in it at its own size),
// started with and without the intro's 640 x 480 video mode: the script's click on the campaign button, a point of
// the picture, goes through where the window shows it and back, and opens the side choice.
TEST_P(GameProgramTest, TheMenuFitsTheScreenAndTakesClicksWhereItIsShown) {
    CopyDefaultPacks();
    const std::vector<uint8_t> american = GamePackFile("interface\\Alien\\edit\\alien_amer.tga");
    ASSERT_FALSE(american.empty());
    struct Case {
        const char* name;
        std::vector<std::string> parameters;
    };
    const Case cases[] = {
        {"full screen", {"SKIP"}},
        {"full screen after the video mode", {}},
        {"window", {"SKIP", "WINDOW"}},
        {"window after the video mode", {"WINDOW"}},
    };
    const int x = ButtonLeft + ButtonWidth / 2, y = ButtonTops[1] + ButtonHeight / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string events =
            Events("4000 move " + std::to_string(x) + " " + std::to_string(y) + "\n200 click left " +
                       std::to_string(x) + " " + std::to_string(y) + "\n1500 key ctrl+F12\n300 key Escape\n500 close\n",
                   "fit.txt");
        fs::remove(tree.Root() / "ScreenShot000.tga");
        ASSERT_EQ(Run(c.parameters, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TREV_EVENTS=" + events}), 0)
            << errors;
        const std::vector<uint8_t> shot = platform::ReadFileBytes(tree.Root() / "ScreenShot000.tga");
        ASSERT_GE(shot.size(), 18u + 800u * 600u * 2u);
        // The side choice's American picture at (100, 150), 260 x 200.
        for (auto [px, py] : {std::pair{30, 40}, {130, 100}, {200, 160}})
            EXPECT_EQ(Tga555At(shot, 100 + px, 150 + py), Tga555At(american, px, py)) << px << ", " << py;
    }
}

// A new user's patch: tvupdate, beside its patch folder, replaces the menu picture in a copy of the default packs (a
// pack path from the current folder, written in other case; a CR LF file); the game starts on them and shows it.
TEST_P(GameProgramTest, TheGameShowsWhatThePatcherPutInItsPack) {
    CopyDefaultPacks();
    std::vector<uint8_t> menu = MenuPicture();
    ASSERT_GE(menu.size(), 18u + 800u * 600u * 2u);
    // Every pixel of the picture's own depth in one colour: 5-5-5 red, or 24/32-bit red.
    const size_t bytes = menu[16] / 8, first = 18 + menu[0];
    for (size_t at = first; at + bytes <= first + 800u * 600u * bytes; at += bytes) {
        if (bytes == 2) {
            menu[at] = 0x00;
            menu[at + 1] = 0x7C;
        } else {
            menu[at] = 0;
            menu[at + 1] = 0;
            menu[at + 2] = 0xFF;
        }
    }
    const fs::path patcher = config.Root() / "patcher";
    fs::create_directories(patcher / "patch");
    fs::copy_file(TREV_UPDATE_PROGRAM, patcher / "tvupdate");
    platform::WriteFileAtomic(patcher / "patch" / "menu.tga", menu);
    const std::string lines = " data1.tvp\r\ninterface\\Menu\\Kelm\\menu-main.tga#Patch\\MENU.tga\r\n";
    platform::WriteFileAtomic(config.Root() / "patch.cfg", std::vector<uint8_t>(lines.begin(), lines.end()));
    fixtures::ProgramOptions options;
    options.workingFolder = tree.Root();
    options.environment = {"TREV_HEADLESS=1"};
    options.killAfterSeconds = 300;
    fixtures::ProgramRun update = fixtures::RunProgram((patcher / "tvupdate").string(),
                                                       {(config.Root() / "patch.cfg").string()}, tree.Root(), options);
    ASSERT_EQ(update.exitCode, 0) << update.err;
    EXPECT_NE(update.err.find("Now Patching data1.tvp"), std::string::npos) << update.err;
    EXPECT_NE(update.err.find("1 PakFile updated."), std::string::npos) << update.err;

    ASSERT_EQ(Run({"SKIP", "WINDOW"}, {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events("1500 key ctrl+F12\n1500 close\n")}),
              0)
        << errors;
    const std::vector<uint8_t> shot = platform::ReadFileBytes(tree.Root() / "ScreenShot000.tga");
    ASSERT_GE(shot.size(), 18u + 800u * 600u * 2u);
    for (auto [x, y] : {std::pair{0, 0}, {1, 300}, {400, 598}, {799, 599}})
        EXPECT_EQ(Tga555At(shot, x, y), 0x7C00) << x << ", " << y;
}

// The default intro film beside the program plays before the menu: a shot during it is the video mode's 640 x 480,
// the film over it with the black bar at the left, and one after it the menu; with SKIP the menu comes at once.
TEST_P(GameProgramTest, TheDefaultIntroFilmPlaysBeforeTheMenuUnlessSkipped) {
    CopyDefaultPacks();
    fs::copy_file(fs::path(TREV_BIN_DIR) / "data4a.tvp", tree.Root() / "data4a.tvp");
    const std::vector<uint8_t> menu = MenuPicture();
    // On the real clock of SDL's dummy drivers: the film is paced by the clock, which the headless window's fake one
    // would let the program's other threads move on at their own pace.
    const std::string events = Events("1000 key ctrl+F12\n4000 key ctrl+F12\n500 close\n");
    ASSERT_EQ(Run({"WINDOW"}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TREV_EVENTS=" + events}), 0)
        << errors;
    const std::vector<uint8_t> film = platform::ReadFileBytes(tree.Root() / "ScreenShot000.tga");
    ASSERT_GE(film.size(), 18u + 640u * 480u * 2u);
    EXPECT_EQ(std::vector<uint8_t>(film.begin() + 12, film.begin() + 16), (std::vector<uint8_t>{0x80, 2, 0xE0, 1}));
    int32_t lit = 0;
    for (int y = 0; y < 480; y += 8) {
        EXPECT_EQ(Tga555At(film, 0, y), 0) << y;
        EXPECT_EQ(Tga555At(film, 1, y), 0) << y;
        for (int x = 2; x < 640; x += 8) lit += Tga555At(film, x, y) != 0;
    }
    EXPECT_GT(lit, 60 * 80 * 9 / 10);
    const std::vector<uint8_t> after = platform::ReadFileBytes(tree.Root() / "ScreenShot001.tga");
    ASSERT_GE(after.size(), 18u + 800u * 600u * 2u);
    for (auto [x, y] : {std::pair{0, 0}, {100, 300}, {799, 599}})
        EXPECT_EQ(Tga555At(after, x, y), Tga555At(menu, x, y)) << x << ", " << y;

    for (const char* shot : {"ScreenShot000.tga", "ScreenShot001.tga"}) fs::remove(tree.Root() / shot);
    ASSERT_EQ(Run({"SKIP", "WINDOW"}, {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events("1000 key ctrl+F12\n500 close\n")}),
              0)
        << errors;
    const std::vector<uint8_t> skipped = platform::ReadFileBytes(tree.Root() / "ScreenShot000.tga");
    ASSERT_GE(skipped.size(), 18u + 800u * 600u * 2u);
    EXPECT_EQ(Tga555At(skipped, 100, 300), Tga555At(menu, 100, 300));
}

TEST_P(GameProgramTest, AClosedWindowEndsTheRunWithEverySurfaceReleased) {
    CopyDefaultPacks();
    for (const char* script : {"1000 key alt+F4\n", "1000 key F6\n500 close\n"}) {
        SCOPED_TRACE(script);
        for (const auto& file : fs::directory_iterator(tree.Root()))
            if (file.path().filename().string().ends_with("_DX.txt")) fs::remove(file.path());
        EXPECT_EQ(Run({"SKIP", "LOG"}, {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events(script)}), 0) << errors;
        const std::string dx = LogFile("_DX.txt");
        EXPECT_NE(dx.find("wm_close"), std::string::npos) << dx;
        EXPECT_NE(dx.find("Desktop.Hide"), std::string::npos) << dx;
        EXPECT_EQ(dx.find("not correctly released"), std::string::npos) << dx;
        EXPECT_EQ(errors.find("not correctly released"), std::string::npos) << errors;
    }
}

TEST_P(GameProgramTest, RunsThatCannotGoOnEndWithTheFatalExit) {
    CopyDefaultPacks();
    const std::string events = Events("1500 key ctrl+F12\n1500 close\n");
    struct Case {
        std::vector<std::string> parameters;
        std::vector<std::string> environment;
        const char* error;
    };
    const Case cases[] = {
        // No display to be reached.
        {{},
         {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "TREV_EVENTS=" + events},
         "CreateWindow Failed . (Error code 00000001)"},
        // No display named at all (and no events to end the run): SDL's fallback on a driver that shows nothing is no
        // window either.
        {{}, {"SDL_AUDIODRIVER=dummy"}, "CreateWindow Failed . (Error code 00000001)"},
        {{"SKIP", "/J", "x", "010.1.2.3"},
         {"TREV_HEADLESS=1", "TREV_EVENTS=" + events},
         "010.1.2.3 is not valid IP address"},
        // Without the address the message says what is missing, not " is not valid IP address".
        {{"SKIP", "/J"},
         {"TREV_HEADLESS=1", "TREV_EVENTS=" + events},
         "Fatal error: /J needs an address as the second parameter after it: /J NAME 192.168.0.2 (or "
         "192.168.0.2:PORT)"},
        {{"SKIP", "/J", "x", "test"},
         {"TREV_HEADLESS=1", "TREV_EVENTS=" + events},
         "Fatal error: test.txt in the program folder names no address for /J test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Run(c.parameters, c.environment), 3) << errors;
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        // The message is kept in the crash log too, for a box that showed on no screen.
        EXPECT_NE(LogFile("_Crash.txt").find(c.error), std::string::npos) << LogFile("_Crash.txt");
        EXPECT_FALSE(fs::exists(tree.Root() / "ScreenShot000.tga"));
    }
}

// The packs a game beside them plays a mission on (the game, sound and face packs, the maps' ground packs, the speech
// packs of the second disc) and the build's list of test missions, in the game folder; the settings of the runs. The
// headless runs keep the cursor thread off: its sleeps would move their clock on behind the game's back.
void CopyMissionFolder(const fs::path& to, const fs::path& config) {
    program_screens::CopyBuildPacks(to);
    fs::copy_file(fs::path(TREV_BIN_DIR) / "MapList.txt", to / "MapList.txt", fs::copy_options::overwrite_existing);
    program_screens::WriteStandGroundSettings(config);
}

// The test menu of DEMOMENU, its points as data/interface/ui.txt and the menu's own table place them: the line
// "Drill" of the list (250, 30, 300 x 250; the third row), the start button (250, 290, 145 x 25), the rebuild
// button (250, 550, 200 x 25) that hides the menu and shows it again once Enter has closed the query that reports
// the missing development tree, which drops the list's focus, and the quit button
// (600, 400, 180 x 25). In Drill, the objectives button of the top bar, the objectives window's end-mission button
// and the defeat query's leave button, where the game screen of 1024 x 768 shows them. Soldier 1 is clicked on its
// figure, 24 pixels above the centre of its hex (4, 6), and sent to the centre of (14, 6): a hex (x, y) has its centre
// on the screen at (x * column step - y * half width - view x, y * row step - view y + 32), the view at the start
// being where the first playable mission's test works it out for each edition.
TEST_P(GameProgramTest, TheTestMenuLeadsIntoDrillAndBackToItselfAndItsQuitButtonEndsTheRun) {
    CopyMissionFolder(tree.Root(), config.Root());
    const std::vector<uint8_t> logo = GamePackFile("interface\\loga.tga");
    ASSERT_FALSE(logo.empty());
    const bool small = fs::path(GetParam()).filename() == "trevlite";
    // Small: steps 18 / 9 / 12, the view at (0, -64); full: 28 / 14 / 18, the view at (0, -96).
    const std::string soldier = small ? "18 144" : "28 212";
    const std::string goal = small ? "198 168" : "308 236";
    // The run waits for the forms and the ticks it acts on (a busy machine loads the mission later than its clock):
    // soldier 1 is sent after the log's first line and has walked his ten hexes well before tick 360.
    const std::vector<std::pair<int, std::string>> steps = {
        {0, "until form DemoMenu"},   {1500, "click left 300 66"},    {300, "click left 350 562"},
        {300, "key Return"},          {0, "until form DemoMenu"},     {300, "move 790 590"},
        {500, "key ctrl+F12"},        {300, "click left 322 302"},    {0, "until form GameScreen"},
        {0, "until tick 36"},         {300, "click left " + soldier}, {300, "click right " + goal},
        {0, "until tick 360"},        {300, "click left 184 15"},     {0, "until form DialogForm"},
        {1000, "click left 613 410"}, {1000, "click left 511 336"},   {0, "until form DemoMenu"},
        {1000, "move 790 590"},       {500, "key ctrl+F12"},          {500, "click left 690 412"},
    };
    auto script = [&steps](int slow) {
        std::string text;
        for (const auto& [ms, event] : steps) text += std::to_string(ms * slow) + " " + event + "\n";
        return text;
    };
    // SDL's dummy drivers run on the real clock: their script waits longer, for a start that a busy machine slows.
    const std::vector<std::vector<std::string>> backends = {
        {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events(script(1))},
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TREV_EVENTS=" + Events(script(2), "slow.txt")},
    };
    for (const std::vector<std::string>& environment : backends) {
        SCOPED_TRACE(environment.front());
        for (const auto& file : fs::directory_iterator(tree.Root())) {
            const std::string name = file.path().filename().string();
            if (name.starts_with("LOG_") || name.starts_with("ScreenShot")) fs::remove(file.path());
        }
        ASSERT_EQ(Run({"DEMOMENU", "WINDOW", "LOG"}, environment), 0) << errors;
        const std::vector<uint8_t> menu = platform::ReadFileBytes(tree.Root() / "ScreenShot000.tga");
        ASSERT_GE(menu.size(), 18u + 800u * 600u * 2u);
        EXPECT_EQ(std::vector<uint8_t>(menu.begin() + 12, menu.begin() + 16), (std::vector<uint8_t>{0x20, 3, 0x58, 2}));
        // Black where no control is; the buttons' frames at their places; the logo at the bottom right.
        for (auto [x, y] : {std::pair{220, 5}, {599, 412}, {249, 302}, {560, 350}}) EXPECT_EQ(Tga555At(menu, x, y), 0);
        for (auto [x, y] : {std::pair{600, 412}, {250, 302}, {600, 42}, {0, 40}}) EXPECT_NE(Tga555At(menu, x, y), 0);
        for (auto [x, y] : {std::pair{0, 0}, {110, 80}, {219, 159}})
            EXPECT_EQ(Tga555At(menu, 580 + x, 440 + y), Tga555At(logo, x, y)) << x << ", " << y;
        // Drill ran with soldier 1 sent across the field, and its end brought the same menu back.
        const std::string log = LogFile("_zorl.txt_0_.txt");
        EXPECT_TRUE(log.starts_with("[35,4,6,5,8,6,8]\r\n")) << log;
        const size_t lastLine = log.rfind('[');
        ASSERT_NE(lastLine, std::string::npos);
        EXPECT_EQ(log.find(",14,6,", lastLine), log.find(',', lastLine)) << log;
        EXPECT_EQ(platform::ReadFileBytes(tree.Root() / "ScreenShot001.tga"), menu);
        const std::string dx = LogFile("_DX.txt");
        EXPECT_EQ(dx.find("not correctly released"), std::string::npos) << dx;
        EXPECT_EQ(errors.find("not correctly released"), std::string::npos) << errors;
    }
}

// TIMEDEMO names a mission that the test menu starts by itself at its first tick; without DEMOMENU the main menu comes
// first and nothing starts.
TEST_P(GameProgramTest, TheTimeDemoMissionStartsFromTheTestMenuOnly) {
    CopyMissionFolder(tree.Root(), config.Root());
    for (const bool demoMenu : {true, false}) {
        SCOPED_TRACE(demoMenu);
        for (const auto& file : fs::directory_iterator(tree.Root()))
            if (file.path().filename().string().starts_with("LOG_")) fs::remove(file.path());
        std::vector<std::string> parameters = {"TIMEDEMO", "Drill", "WINDOW"};
        if (demoMenu) parameters.insert(parameters.begin(), "DEMOMENU");
        ASSERT_EQ(Run(parameters, {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events("4000 close\n")}), 0) << errors;
        const std::string log = LogFile("_zorl.txt_0_.txt");
        if (demoMenu) {
            EXPECT_TRUE(log.starts_with("[35,4,6,5,8,6,8]\r\n")) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

// The options form of the main menu ("Options" of UIDlgAlien.txt: "alien window" nx 42 and ny 8, 24 + 42 x 12 + 24 by
// 48 + 8 x 44 + 24, 552 x 424, centred across and in the band from 100 to 600 down: at (124, 138)), its music bar at
// (28, 64) of it, with the up arrow "alien_hbar_ub" (16 x 16) first; Esc brings the menu back. In Drill, F10 shows the
// file menu ("FileMenu" of UIDlgAmer.txt: "amer menu window" nx 22, 20 + 22 x 10 + 20 = 260 wide, its seven buttons
// "amer button" 30 from its left, the first 38 down): centred across the 1024 x 768 screen at 382, its buttons start at
// 412.
TEST_P(GameProgramTest, TheOptionsOpenFromTheMainMenuAndF10ShowsTheFileMenuInTheGame) {
    CopyMissionFolder(tree.Root(), config.Root());
    const std::vector<uint8_t> window = GamePackFile("interface\\Alien\\edit\\alien_window_mm.tga");
    const std::vector<uint8_t> arrow = GamePackFile("interface\\Alien\\edit\\alien_hbar_ub.tga");
    const std::vector<uint8_t> menu = MenuPicture();
    const std::vector<uint8_t> button = GamePackFile("interface\\Amer\\edit\\amer_bt_l.tga");
    ASSERT_FALSE(window.empty() || arrow.empty() || menu.empty() || button.empty());
    const std::string options =
        std::to_string(ButtonLeft + ButtonWidth / 2) + " " + std::to_string(ButtonTops[3] + ButtonHeight / 2);
    const std::string events = "1500 click left " + options + "\n500 move 790 590\n300 key ctrl+F12\n300 key Escape\n" +
                               "500 key ctrl+F12\n300 close\n";
    ASSERT_EQ(Run({"SKIP", "WINDOW"}, {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events(events)}), 0) << errors;
    const std::vector<uint8_t> shown = platform::ReadFileBytes(tree.Root() / "ScreenShot000.tga");
    const std::vector<uint8_t> back = platform::ReadFileBytes(tree.Root() / "ScreenShot001.tga");
    ASSERT_GE(shown.size(), 18u + 800u * 600u * 2u);
    ASSERT_GE(back.size(), 18u + 800u * 600u * 2u);
    constexpr int Left = 124, Top = 138;
    EXPECT_EQ(Tga555At(shown, Left + 270, Top + 300), Tga555At(window, 0, 0));
    EXPECT_EQ(Tga555At(shown, Left + 28 + 8, Top + 64 + 8), Tga555At(arrow, 8, 8));
    EXPECT_EQ(Tga555At(shown, Left - 1, 300), Tga555At(menu, Left - 1, 300)) << "the picture round the form";
    // Back at the menu: its window where the options' bar stood, the picture where the form reached beyond it.
    EXPECT_EQ(Tga555At(back, MenuLeft + 100, MenuTop + 30), Tga555At(window, 0, 0));
    EXPECT_EQ(Tga555At(back, Left + 20, Top + 20), Tga555At(menu, Left + 20, Top + 20));

    for (const char* file : {"ScreenShot000.tga", "ScreenShot001.tga"}) fs::remove(tree.Root() / file);
    const std::string game = "4000 key F10\n800 move 1000 740\n300 key ctrl+F12\n300 key Escape\n300 close\n";
    ASSERT_EQ(Run({"DEMOMENU", "TIMEDEMO", "Drill", "WINDOW"}, {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events(game)}), 0)
        << errors;
    // The one shot of the run (its number goes on from the run before).
    std::vector<uint8_t> fileMenu;
    for (const auto& file : fs::directory_iterator(tree.Root()))
        if (file.path().filename().string().starts_with("ScreenShot")) fileMenu = platform::ReadFileBytes(file.path());
    ASSERT_GE(fileMenu.size(), 18u + 1024u * 768u * 2u);
    // The left end of each of the seven buttons, one 30-pixel row below the other (the quick restart is hidden), in a
    // frame of the template's row and one row a button.
    constexpr int FrameTop = (575 - 24 - (20 + 8 * 30 + 20)) / 2 + 24;
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(Tga555At(fileMenu, 412 + 5, FrameTop + 38 + 30 * k + 12), Tga555At(button, 5, 12)) << k;
    EXPECT_NE(Tga555At(fileMenu, 412 + 5, FrameTop + 38 + 30 * 7 + 12), Tga555At(button, 5, 12));
}

// The minimap of Drill (20 x 14 hexes) in the 1024 x 768 game screen: the minimap frame ("MiniMap.tga", 270 x 210 at
// the bottom right) shows the picture in its "Minimap" area (8, 8, 254 x 194 of ui.txt) at scale 8 (the smaller of
// 4 x 254 div 20 and 4 x 194 div 14, the largest), 40 x 28 pixels enlarged to the area's width, 254 x 177 (28 x 254
// div 40), centred: at (762, 574). The soldiers' corner is seen and drawn in colour; the far side, which nobody has
// seen, stays black.
TEST_P(GameProgramTest, TheMinimapShowsTheSeenPartOfTheBattlefieldAndBlackWhereNobodyLooked) {
    CopyMissionFolder(tree.Root(), config.Root());
    const std::vector<uint8_t> background = GamePackFile("interface\\Amer\\1024\\GameScreen\\MiniMap.tga");
    ASSERT_FALSE(background.empty());
    const std::string events = "4000 move 500 300\n300 key ctrl+F12\n300 close\n";
    ASSERT_EQ(Run({"DEMOMENU", "TIMEDEMO", "Drill", "WINDOW"}, {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events(events)}), 0)
        << errors;
    std::vector<uint8_t> shot;
    for (const auto& file : fs::directory_iterator(tree.Root()))
        if (file.path().filename().string().starts_with("ScreenShot")) shot = platform::ReadFileBytes(file.path());
    ASSERT_GE(shot.size(), 18u + 1024u * 768u * 2u);
    constexpr int Left = 762, Top = 574, Width = 254, Height = 177, FrameLeft = 1024 - 270, FrameTop = 768 - 210;
    int coloured = 0, black = 0;
    for (int y = Top; y < Top + Height; ++y) {
        for (int x = Left; x < Left + Width; ++x) {
            const uint16_t p = Tga555At(shot, x, y);
            if (p == 0) {
                ++black;
            } else if (p != Tga555At(background, x - FrameLeft, y - FrameTop)) {
                ++coloured;
            }
        }
    }
    EXPECT_GT(coloured, Width * Height / 8) << "the seen hexes are drawn";
    EXPECT_GT(black, 0) << "the hexes nobody has seen stay black";
    EXPECT_EQ(Tga555At(shot, Left + Width - 10, Top + Height / 2), 0) << "the far side is unseen";
    // Outside the picture, above it in the area, the frame shows its background.
    EXPECT_EQ(Tga555At(shot, Left + 20, Top - 4), Tga555At(background, Left + 20 - FrameLeft, Top - 4 - FrameTop));
}

// In Drill, F2 opens the save form: a typed name and Enter save the game into the profile's saves; F3 lists it in the
// load form, and Enter there loads it (the game goes on to the next shot).
TEST_P(GameProgramTest, F2SavesTheGameUnderATypedNameAndF3LoadsItBack) {
    CopyMissionFolder(tree.Root(), config.Root());
    const std::string events =
        "4000 key F2\n1000 text \"first\"\n300 key Return\n1000 key Return\n1000 key F3\n1000 key Return\n3000 key "
        "ctrl+F12\n500 close\n";
    ASSERT_EQ(Run({"DEMOMENU", "TIMEDEMO", "Drill", "WINDOW"}, {"TREV_HEADLESS=1", "TREV_EVENTS=" + Events(events)}), 0)
        << errors;
    bool saved = false;
    for (const auto& file : fs::recursive_directory_iterator(tree.Root() / "UserProfiles"))
        saved = saved || (file.path().filename() == "first.tvp" && file.path().parent_path().filename() == "GameSaves");
    EXPECT_TRUE(saved);
    bool shot = false;
    for (const auto& file : fs::directory_iterator(tree.Root()))
        shot = shot || file.path().filename().string().starts_with("ScreenShot");
    EXPECT_TRUE(shot) << "the loaded game ran on";
}

// A time demo of a mission the packs do not hold (or of none) has nothing to show: the run ends with the reason,
// not in the test menu.
TEST_P(GameProgramTest, ATimeDemoWithoutItsMissionEndsTheRun) {
    CopyMissionFolder(tree.Root(), config.Root());
    const std::string events = Events("1500 key ctrl+F12\n1500 close\n");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"DEMOMENU", "WINDOW", "TIMEDEMO", "NoSuchMission"},
         "Fatal error: TIMEDEMO: Test mission not started, no such mission: NoSuchMission (MapList.txt beside the game "
         "lists the test missions)"},
        {{"DEMOMENU", "WINDOW", "TIMEDEMO", "..\\Drill"},
         "Fatal error: TIMEDEMO: Test mission not started, unsafe name: ..\\Drill"},
        {{"DEMOMENU", "WINDOW", "TIMEDEMO"},
         "Fatal error: TIMEDEMO needs the name of a mission after it (TIMEDEMO Drill)"},
    };
    for (const auto& [parameters, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(Run(parameters, {"TREV_HEADLESS=1", "TREV_EVENTS=" + events}), 3) << errors;
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(tree.Root() / "ScreenShot000.tga"));
    }
}

// --help, in any place and case, prints the words and starts nothing: no window, no log, no settings.
TEST_P(GameProgramTest, HelpPrintsTheWordsAndEnds) {
    for (const std::vector<std::string>& parameters :
         {std::vector<std::string>{"--help"}, {"SKIP", "--HELP"}, {"-h"}, {"/?"}}) {
        SCOPED_TRACE(parameters.back());
        fs::path program = tree.Root() / fs::path(GetParam()).filename();
        fs::copy_file(GetParam(), program, fs::copy_options::overwrite_existing);
        fixtures::ProgramOptions options;
        options.keepEnvironment = false;
        options.environment = {"TREV_HEADLESS=1", "TREV_CONFIG_DIR=" + config.Folder()};
        options.killAfterSeconds = 60;
        const fixtures::ProgramRun run = fixtures::RunProgram(program.string(), parameters, tree.Root(), options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with("Usage: trevlite [WORD...]")) << run.out;
        for (const char* word :
             {"SKIP", "WINDOW", "LOG", "DEMOMENU", "TIMEDEMO MISSION", "CONSOLE", "/H", "/J NAME ADDRESS"})
            EXPECT_NE(run.out.find("\n  " + std::string(word) + " "), std::string::npos) << word;
        EXPECT_EQ(run.err, "");
        for (const auto& file : fs::directory_iterator(tree.Root())) {
            const std::string name = file.path().filename().string();
            if (name.starts_with("run")) continue;  // the runner's own capture of the output
            EXPECT_EQ(name, program.filename()) << "the run left " << file.path();
        }
    }
}

// The help viewer of Drill, under SDL's dummy drivers: the help button ("ToolBtn4" of ui.txt at (296, 4), 64 x 24)
// shows the default book in the 800 x 600 menu mode. The look's "Help" (UIDlgAmer.txt): "amer window" nx 72 and ny 43,
// 20 + 72 x 10 + 20 by 20 + 43 x 12 + 20, 760 x 556, centred at (20, 22); the tree at (20, 20) of it, the page box
// "current help" at (280, 20), the page's text from L0 10 and the first line at 8, "done" at (648, 506), 92 x 24.
// Chapter 1 begins with its heading, the empty line after it, and a link: on the page's third line, at
// 8 + 2 x (H + 2) with H the tallest of the six styles' fonts.
TEST_P(GameProgramTest, TheHelpButtonShowsTheBookAndALinkOpensItsPageAndDoneBringsTheGameBack) {
    CopyMissionFolder(tree.Root(), config.Root());
    int lineHeight = 0;
    for (const char* font : {"tahoma_bold_10", "tahoma_bold_11", "tahoma_bold_12", "tahoma_bold_13", "ADMUI3Lg10x10"}) {
        const std::vector<uint8_t> file = GamePackFile(std::string("fonts\\") + font);
        ASSERT_GE(file.size(), 70u) << font;
        lineHeight = std::max(lineHeight, file[68] | file[69] << 8);
    }
    constexpr int FormLeft = 20, FormTop = 22;
    constexpr int PageLeft = FormLeft + 280, PageTop = FormTop + 20;
    const int linkY = PageTop + 8 + 2 * (lineHeight + 2) + lineHeight / 2;
    const std::string link = std::to_string(PageLeft + 10 + 20) + " " + std::to_string(linkY);
    const std::string done = std::to_string(FormLeft + 648 + 46) + " " + std::to_string(FormTop + 506 + 12);
    // Each step waits for the form it acts on: a busy machine starts the mission later than its clock.
    const std::string events =
        "0 until form GameScreen\n1000 click left 328 16\n0 until form HelpForm\n"
        "2000 move 790 590\n600 key ctrl+F12\n600 click left " +
        link + "\n1600 move 790 590\n600 key ctrl+F12\n600 click left " + done +
        "\n0 until form GameScreen\n3000 move 1000 740\n600 key ctrl+F12\n600 close\n";
    ASSERT_EQ(Run({"DEMOMENU", "TIMEDEMO", "Drill", "WINDOW"},
                  {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TREV_EVENTS=" + Events(events)}),
              0)
        << errors;
    std::vector<std::vector<uint8_t>> shots;
    for (const char* name : {"ScreenShot000.tga", "ScreenShot001.tga", "ScreenShot002.tga"})
        shots.push_back(platform::ReadFileBytes(tree.Root() / name));
    const std::vector<uint8_t>& help = shots[0];
    const std::vector<uint8_t>& linked = shots[1];
    ASSERT_GE(help.size(), 18u + 800u * 600u * 2u);
    ASSERT_GE(linked.size(), 18u + 800u * 600u * 2u);
    EXPECT_EQ(std::vector<uint8_t>(help.begin() + 12, help.begin() + 16), (std::vector<uint8_t>{0x20, 3, 0x58, 2}));
    EXPECT_EQ(Tga555At(help, 5, 5), 0) << "the screen round the form is black";
    // Something drawn in a band: the tree's first rows, the page's heading.
    auto drawnIn = [](const std::vector<uint8_t>& shot, int left, int top, int width, int height) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                if (Tga555At(shot, x, y) != 0) return true;
        return false;
    };
    auto sameIn = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int left, int top, int width,
                     int height) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                if (Tga555At(a, x, y) != Tga555At(b, x, y)) return false;
        return true;
    };
    EXPECT_TRUE(drawnIn(help, FormLeft + 30, FormTop + 26, 180, lineHeight)) << "the tree";
    EXPECT_TRUE(drawnIn(help, PageLeft + 10, PageTop + 8, 200, lineHeight)) << "the heading of chapter 1";
    // The link opened section 1.1.: another page, and the tree opened below chapter 1.
    EXPECT_FALSE(sameIn(help, linked, PageLeft, PageTop, 440, 4 * lineHeight)) << "the page changed";
    EXPECT_FALSE(sameIn(help, linked, FormLeft + 20, FormTop + 20, 220, 120)) << "the tree changed";
    // Done: the game screen at its own size.
    EXPECT_EQ(std::vector<uint8_t>(shots[2].begin() + 12, shots[2].begin() + 16), (std::vector<uint8_t>{0, 4, 0, 3}));
}

INSTANTIATE_TEST_SUITE_P(Editions, GameProgramTest, ::testing::Values(TREV_GAME_PROGRAM, TREV_FULL_PROGRAM),
                         [](const auto& info) { return fs::path(info.param).filename().string(); });

}  // namespace

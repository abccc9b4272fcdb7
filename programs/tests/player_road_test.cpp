// The player's road through the whole program, as a new user walks it with the mouse and the keys: from the main menu
// through a new profile and the American side to the campaign screen, into the first mission (its briefing, its
// loading form, its battlefield, the pause, the log window, the objectives window) and out of it as lost, back to the
// campaign screen and the menu; then a second run of the same profile on the Russian side and a third that adds a
// profile whose first Russian choice asks for confirmation. Every run plays a file of input events in a fresh game
// folder with all the packs of the build, under SDL's dummy drivers and headless; the checks compare screenshots,
// pictures of the packs and the files the runs leave, never times.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/reg_tree.h"
#include "platform/file_io.h"
#include "programs/tests/program_screens.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/tga_reading.h"

// Named apart: the test sources are compiled in batches.
namespace player_road_test {
namespace {

namespace fs = std::filesystem;

using fixtures::Tga555At;
using fixtures::TgaSizeOf;
using program_screens::ButtonHeight;
using program_screens::ButtonLeft;
using program_screens::ButtonTops;
using program_screens::ButtonWidth;

using program_screens::At;
using Point = program_screens::Spot;
using program_screens::Click;
using program_screens::Lines;
using program_screens::Rest;
using program_screens::Script;
using program_screens::Shoot;
using program_screens::Step;
using program_screens::Until;
using program_screens::UntilTick;

// The main menu's buttons (see program_screens.h): the profile, the campaign and the quit button.
constexpr Point ProfileButton = program_screens::MenuButton(0);
constexpr Point CampaignButton = program_screens::MenuButton(1);
constexpr Point QuitButton = program_screens::MenuButton(5);
// The profile dialog ("Profile" of UIDlgAlien.txt): its frame "alien window" nx 24 and ny 5 (24 + 24 x 12 + 24 by
// 48 + 5 x 44 + 24, 336 x 292) centred on the screen at (232, 154); its new button at (216, 48), "alien button" nx 10
// (12 + 10 x 8 + 12 by 28, 104 x 28). The name dialog that follows takes the typed name and Enter.
constexpr Point NewProfileButton{(800 - 336) / 2 + 216 + 104 / 2, (600 - 292) / 2 + 48 + 28 / 2};
// The side choice ("Choose side"), 800 x 600 at (0, 0): the American button at (100, 150) and the Russian at
// (440, 150), each a picture of 260 x 200 ("alien amer" and "alien rus": alien_amer.tga, alien_rus.tga).
constexpr Point AmericanButton{100 + 260 / 2, 150 + 200 / 2};
constexpr Point RussianButton{440 + 260 / 2, 150 + 200 / 2};
// The query of the Russian choice in the Alien look ("Query"): its window "alien window" nx 22 and ny 1 is
// 24 + 22 x 12 + 24 = 312 wide and as many rows high as it has answers (two: 48 + 2 x 44 + 24 = 160), centred across
// the screen and in the band from 100 to 600 down, at (244, 270); the buttons ("button" at y 56, 28 high: the bottom
// margin is 48 + 44 + 24 - 84 = 32) stand in one column up from the bottom margin, centred across, "Yes" the upper.
constexpr Point YesAnswer{800 / 2, (500 - 160) / 2 + 100 + 160 - 32 - 2 * 28 + 28 / 2};
// The campaign screen ("Campaign" of UIDlgAmer.txt and UIDlgRus.txt, the same places): its frame "amer window" (or
// "rus window") nx 58 and ny 36, pieces 20 + 58 x 10 + 20 by 20 + 36 x 12 + 20 (620 x 472), centred at (90, 64);
// its open button at (482, 362), "amer button" nx 16 (10 + 16 x 6 + 10 by 24, 116 x 24); the tree pane at (200, 20).
constexpr Point CampaignLeftTop{(800 - 620) / 2, (600 - 472) / 2};
constexpr Point OpenButton{CampaignLeftTop.x + 482 + 116 / 2, CampaignLeftTop.y + 362 + 24 / 2};
// Two points of the frame's middle piece: between the text pane (20, 20; 170 wide) and the tree pane.
constexpr Point CampaignFramePoints[] = {{CampaignLeftTop.x + 195, CampaignLeftTop.y + 136},
                                         {CampaignLeftTop.x + 195, CampaignLeftTop.y + 236}};
// A node of the tree at column x and row y is drawn round (20 + 40 x, 20 + 35 y) of the tree; the selected node and
// the provisional one stand 2 up and to the left. Without saves the root (column 0, row 0) is selected and the
// provisional node of mission 1 stands below it.
constexpr Point RootNode{CampaignLeftTop.x + 200 + 20 - 2, CampaignLeftTop.y + 20 + 20 - 2};
constexpr Point NextNode{CampaignLeftTop.x + 200 + 20 - 2, CampaignLeftTop.y + 20 + 20 + 35 - 2};

// The game screen of 1024 x 768: the objectives button, the third of the top bar's tools ("ToolBtn2" of ui.txt at
// (152, 4) on a screen 1024 wide; ToolBtn3.tga holds its three states of 64 x 24 one above the other).
constexpr int GameWidth = 1024, GameHeight = 768;
constexpr Point ObjectivesButton{152 + 64 / 2, 4 + 24 / 2};
// The log button ("LogButton" of ui.txt at (404, 676); LogButton.tga holds its three states of 60 x 20 one above the
// other). The log window it shows ("1024_Log" of UIDlgAmer.txt: "amer window" nx 40 and ny 37, 440 x 484) stands
// at (-108, -575) of the face panel ("LogForm" of ui.txt), which lies at the bottom of the screen (70 high) right of
// the info panel (200 wide) and one frame of the command panel (200 wide): at (292, 123). Points of its middle piece
// below its list (12 + 416 by 50 + 392) beside its OK button (170 + 116 by 442 + 24).
constexpr Point LogButton{404 + 60 / 2, 676 + 20 / 2};
constexpr Point LogLeftTop{400 - 108, GameHeight - 70 - 575};
constexpr Point LogPoints[] = {{LogLeftTop.x + 100, LogLeftTop.y + 455}, {LogLeftTop.x + 350, LogLeftTop.y + 455}};
// The objectives window ("Mission objectives" of UIDlgAmer.txt): "amer window" nx 40 and ny 20, 440 x 280, which the
// mission's four lines leave as it is, centred across and in the band from 24 to 575 down of the Amer look, at
// (292, 159); its end-mission button at (264, 240) (the bottom margin of 16 puts it there as well), 116 x 24.
constexpr Point ObjectivesLeftTop{(GameWidth - 440) / 2, (575 - 24 - 280) / 2 + 24};
constexpr Point EndMissionButton{ObjectivesLeftTop.x + 264 + 116 / 2, ObjectivesLeftTop.y + 240 + 24 / 2};
// Points of its middle piece below the lines and above the buttons.
constexpr Point ObjectivesPoints[] = {{ObjectivesLeftTop.x + 220, ObjectivesLeftTop.y + 200},
                                      {ObjectivesLeftTop.x + 60, ObjectivesLeftTop.y + 180},
                                      {ObjectivesLeftTop.x + 400, ObjectivesLeftTop.y + 150}};
// The defeat query of the Amer look ("Query": "amer window" nx 24, 280 wide, the text box 240 wide at y 18, the
// buttons 24 high from y 58, so a bottom margin of 100 - 82 = 18 and a gap of 6): three answers (restart, load,
// leave) under the two lines of the mission's message make it 20 + 9 x 12 + 20 = 148 high (one line: 136), centred
// in the band at y 225 (231): the leave button, the last, covers 331 to 355 down (325 to 349) and is centred across.
constexpr Point LeaveAnswer{GameWidth / 2, 340};
// The paused label: 600 wide, centred across the map view and from its middle down; the map view runs from 32 down to
// 70 above the screen's bottom ("gamescreen" of ui.txt on a screen 1024 wide: 0 32 1024 70).
constexpr int PausedTop = 32 + (GameHeight - 32 - 70) / 2, PausedLeft = (GameWidth - 600) / 2, PausedHeight = 20;

// A pack's picture.
std::vector<uint8_t> PackPicture(const char* pack, const std::string& name) {
    return fixtures::PackFileEntry(fs::path(TREV_BIN_DIR) / pack, name);
}

// The points where two shots of a size differ, at most `limit` of them.
std::vector<Point> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t limit = 1000000) {
    std::vector<Point> found;
    const fixtures::TgaSize size = TgaSizeOf(a);
    for (int y = 0; y < size.height && found.size() < limit; ++y)
        for (int x = 0; x < size.width && found.size() < limit; ++x)
            if (Tga555At(a, x, y) != Tga555At(b, x, y)) found.push_back({x, y});
    return found;
}

class PlayerRoadTest : public program_screens::ProgramTest {
protected:
    // The settings the runs left: the program's "profile" and a setting of that profile.
    std::pair<std::string, std::string> Settings(const std::string& profileSetting) {
        fixtures::SavedEnvironment saved{"TREV_CONFIG_DIR"};
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config.Folder().c_str());
        core::OpenProgramSettings();
        const std::string profile = core::ProgramSettings().ReadString("profile", "");
        core::OpenProfileSettings(profile);
        const std::string value = core::ProfileSettings().ReadString(profileSetting, "");
        core::ResetSettingsTrees();
        return {profile, value};
    }
    // A game folder and a settings folder as new as a fresh machine's, with the build's packs.
    void FreshFolders() {
        for (const fs::path& folder : {tree.Root(), config.Root()})
            for (const fs::directory_entry& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
        CopyAllPacks();
    }
    // The run of a script; its screenshots, in order.
    std::vector<std::vector<uint8_t>> Walk(const std::vector<std::string>& backend, const std::vector<Step>& steps,
                                           int shots) {
        RemoveLogsAndShots();
        std::vector<std::string> environment = backend;
        environment.push_back("TREV_EVENTS=" + Events(Script(steps)));
        EXPECT_EQ(Run({"SKIP", "WINDOW", "LOG"}, environment), 0) << errors;
        std::vector<std::vector<uint8_t>> taken;
        for (int n = 0; n < shots; ++n) {
            taken.push_back(Shot(n));
            EXPECT_FALSE(taken.back().empty()) << "shot " << n << " was not taken";
        }
        EXPECT_TRUE(Shot(shots).empty()) << "the run went on after its last step";
        const std::string dx = LogFile("_DX.txt");
        EXPECT_EQ(dx.find("not correctly released"), std::string::npos) << dx;
        EXPECT_EQ(errors.find("not correctly released"), std::string::npos) << errors;
        EXPECT_EQ(LogFile("_Crash.txt"), "");
        return taken;
    }
};

TEST_P(PlayerRoadTest, FromTheMenuIntoTheFirstMissionAndBackOnBothSides) {
    const std::vector<uint8_t> amerFrame = PackPicture("Data1.TVP", "interface\\Amer\\edit\\amer_window_mm.tga");
    const std::vector<uint8_t> rusFrame = PackPicture("Data1.TVP", "interface\\Rus\\edit\\rus_window_mm.tga");
    const std::vector<uint8_t> alienButton = PackPicture("Data1.TVP", "interface\\Alien\\edit\\alien_bt_m.tga");
    const std::vector<uint8_t> amerFirst = PackPicture("Data1.TVP", "interface\\Amer\\Tree\\First.tga");
    const std::vector<uint8_t> amerEmpty = PackPicture("Data1.TVP", "interface\\Amer\\Tree\\Empty.tga");
    const std::vector<uint8_t> rusFirst = PackPicture("Data1.TVP", "interface\\Rus\\Tree\\First.tga");
    const std::vector<uint8_t> loading = PackPicture("Data1.TVP", "interface\\LoadImgs\\1024\\Am01.tga");
    for (const auto& picture : {amerFrame, rusFrame, alienButton, amerFirst, amerEmpty, rusFirst, loading})
        ASSERT_FALSE(picture.empty());
    // The tree's node pictures are 34 x 24: their middle.
    const uint16_t amerRoot = Tga555At(amerFirst, 17, 12), amerNext = Tga555At(amerEmpty, 17, 12);
    const uint16_t rusRoot = Tga555At(rusFirst, 17, 12);

    // The first run: the shots A to J, and the log window between G and H. The run goes on once each form is in
    // front, however long the way there took.
    const std::vector<Step> first =
        Until("MainMenu") + Shoot(1500) + std::vector<Step>{{300, "click left " + At(ProfileButton)}} +
        Until("Profile") + std::vector<Step>{{700, "click left " + At(NewProfileButton)}} + Until("Add player") +
        std::vector<Step>{{700, "text \"Rita\""}, {300, "key Return"}} + Until("MainMenu") + Shoot(700) +
        std::vector<Step>{{300, "click left " + At(CampaignButton)}} + Until("Choose side") +
        std::vector<Step>{{700, "click left " + At(AmericanButton)}} + Until("CampForm") + Shoot(1000) +
        // The briefing's sequence, ended by End; the loading form, then the mission, shot (D) a second into it and
        // paused well before the landing's first line at tick 105: while a line is heard its speaker's mark on the
        // map blinks on, paused or not, which E and F would catch.
        std::vector<Step>{{300, "click left " + At(OpenButton)}} + Until("VexSeqForm") +
        std::vector<Step>{{2000, "key End"}} + Until("GameScreen") + UntilTick(35) + Shoot(0) +
        std::vector<Step>{{300, "key space"}, {300, "key ctrl+F12"},  {2000, "key ctrl+F12"},
                          {300, "key space"}, {3000, "key ctrl+F12"}, {300, "click left " + At(LogButton)}} +
        // The log window, shown and hidden again by its button; the objectives button takes the next click.
        Shoot(700) +
        std::vector<Step>{{300, "click left " + At(LogButton)}, {300, "click left " + At(ObjectivesButton)}} +
        Shoot(700) +
        std::vector<Step>{{300, "click left " + At(EndMissionButton)}, {1000, "click left " + At(LeaveAnswer)}} +
        Until("CampForm") + Shoot(1500) + std::vector<Step>{{300, "key Escape"}} + Until("MainMenu") + Shoot(700) +
        std::vector<Step>{{300, "click left " + At(QuitButton)}, {500, "key Escape"}, {1000, "key ctrl+F12"}};
    // The second: the same profile on the Russian side, asked nothing. Each run waits for the forms it acts on.
    const std::vector<Step> second =
        Until("MainMenu") + Shoot(1500) + std::vector<Step>{{300, "click left " + At(CampaignButton)}} +
        Until("Choose side") + std::vector<Step>{{700, "click left " + At(RussianButton)}} + Until("CampForm") +
        Shoot(1000) + std::vector<Step>{{300, "key Escape"}} + Until("MainMenu") +
        std::vector<Step>{{700, "click left " + At(QuitButton)}, {500, "key Escape"}, {1000, "key ctrl+F12"}};
    // The third: a new profile, whose first Russian choice is asked about and confirmed.
    const std::vector<Step> third =
        Until("MainMenu") + std::vector<Step>{{1500, "click left " + At(ProfileButton)}} + Until("Profile") +
        std::vector<Step>{{700, "click left " + At(NewProfileButton)}} + Until("Add player") +
        std::vector<Step>{{700, "text \"Ivo\""}, {300, "key Return"}} + Until("MainMenu") +
        std::vector<Step>{{700, "click left " + At(CampaignButton)}} + Until("Choose side") +
        std::vector<Step>{{700, "click left " + At(RussianButton)}} + Shoot(700) +
        std::vector<Step>{{300, "click left " + At(YesAnswer)}} + Until("CampForm") + Shoot(1000) +
        std::vector<Step>{{300, "key Escape"}} + Until("MainMenu") +
        std::vector<Step>{{700, "click left " + At(QuitButton)}, {500, "key Escape"}, {1000, "key ctrl+F12"}};

    const std::vector<std::vector<std::string>> backends = {
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
        {"TREV_HEADLESS=1"},
    };
    for (const std::vector<std::string>& backend : backends) {
        SCOPED_TRACE(backend.front());
        FreshFolders();
        const std::vector<std::vector<uint8_t>> shots = Walk(backend, first, 11);
        if (HasFailure()) return;
        const std::vector<uint8_t>&a = shots[0], &b = shots[1], &c = shots[2], &d = shots[3], &e = shots[4],
              &f = shots[5], &g = shots[6], &log = shots[7], &h = shots[8], &i = shots[9], &j = shots[10];
        for (const std::vector<uint8_t>* menuScreen : {&a, &b, &c, &i, &j})
            EXPECT_EQ(TgaSizeOf(*menuScreen), (fixtures::TgaSize{800, 600}));
        // B: the new profile's name on button 1, nothing else changed.
        const std::vector<Point> changed = Differences(a, b);
        EXPECT_FALSE(changed.empty());
        for (Point p : changed) {
            ASSERT_TRUE(p.x >= ButtonLeft && p.x < ButtonLeft + ButtonWidth && p.y >= ButtonTops[0] &&
                        p.y < ButtonTops[0] + ButtonHeight)
                << "B differs from A outside button 1 at " << p.x << ", " << p.y;
        }
        // C: the American campaign screen, its root and the provisional node below it.
        for (Point p : CampaignFramePoints) EXPECT_EQ(Tga555At(c, p.x, p.y), Tga555At(amerFrame, 0, 0));
        EXPECT_EQ(Tga555At(c, RootNode.x, RootNode.y), amerRoot);
        EXPECT_EQ(Tga555At(c, NextNode.x, NextNode.y), amerNext);
        // D: the battlefield on the game screen, neither the menu nor the loading picture.
        ASSERT_EQ(TgaSizeOf(d), (fixtures::TgaSize{GameWidth, GameHeight}));
        EXPECT_GT(Differences(d, loading).size(), static_cast<size_t>(GameWidth * GameHeight / 2));
        // E and F: the paused game, two seconds apart, the same, with the label's white letters where D had none.
        EXPECT_EQ(e, f);
        int lettersShown = 0;
        for (int y = PausedTop; y < PausedTop + PausedHeight; ++y)
            for (int x = PausedLeft; x < PausedLeft + 600; ++x)
                lettersShown += Tga555At(e, x, y) == 0x7FFF && Tga555At(d, x, y) != 0x7FFF;
        EXPECT_GT(lettersShown, 20);
        // G: the game went on.
        EXPECT_NE(f, g);
        // The log window over the battlefield.
        for (Point p : LogPoints) EXPECT_EQ(Tga555At(log, p.x, p.y), Tga555At(amerFrame, 0, 0));
        // H: the objectives window over the battlefield, where the log window has left the map as it was.
        for (Point p : ObjectivesPoints) EXPECT_EQ(Tga555At(h, p.x, p.y), Tga555At(amerFrame, 0, 0));
        for (Point p : LogPoints) EXPECT_EQ(Tga555At(h, p.x, p.y), Tga555At(g, p.x, p.y));
        // I: left as lost, back on the campaign screen as it was; J: the menu as it was.
        EXPECT_EQ(i, c);
        EXPECT_EQ(j, b);

        EXPECT_TRUE(fs::is_directory(tree.Root() / "UserProfiles" / "Rita"));
        EXPECT_EQ(Settings("RussianQuestionRita"), (std::pair<std::string, std::string>{"Rita", "Ano"}));
        // A lost mission adds no node to the campaign.
        const fs::path saves = tree.Root() / "UserProfiles" / "Rita" / "CampaignSaves";
        EXPECT_TRUE(!fs::exists(saves) || fs::is_empty(saves));
        const std::string usedFiles = LogFile("_UsedFiles.txt");
        const std::vector<std::string> lines = {
            "GamePakLink: Opening data5", "GamePakUnlink: Closing data5",
            "FileOpen: interface\\LoadImgs\\" + std::to_string(TgaSizeOf(d).width) + "\\Am01.tga",
            "GamePakLink: Opening am01\r\n", "GamePakUnlink: Closing am01\r\n"};
        for (const std::string& line : lines) EXPECT_NE(usedFiles.find(line), std::string::npos) << line;

        // The second run: Rita, then the Russian campaign screen at once, in the Rus look.
        const std::vector<std::vector<uint8_t>> again = Walk(backend, second, 2);
        if (HasFailure()) return;
        EXPECT_EQ(again[0], b);
        for (Point p : CampaignFramePoints) EXPECT_EQ(Tga555At(again[1], p.x, p.y), Tga555At(rusFrame, 0, 0));
        EXPECT_EQ(Tga555At(again[1], RootNode.x, RootNode.y), rusRoot);

        // The third run: Ivo is asked before the Russian campaign, which then looks as it did for Rita.
        const std::vector<std::vector<uint8_t>> asked = Walk(backend, third, 2);
        if (HasFailure()) return;
        EXPECT_EQ(Tga555At(asked[0], YesAnswer.x - 70, YesAnswer.y), Tga555At(alienButton, 0, 14));
        EXPECT_EQ(asked[1], again[1]);
        EXPECT_EQ(Settings("RussianQuestionIvo"), (std::pair<std::string, std::string>{"Ivo", "Ano"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, PlayerRoadTest, ::testing::Values(TREV_GAME_PROGRAM, TREV_FULL_PROGRAM),
                         [](const auto& info) { return fs::path(info.param).filename().string(); });

}  // namespace
}  // namespace player_road_test

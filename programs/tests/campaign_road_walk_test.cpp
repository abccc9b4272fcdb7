// The campaign's road through won missions in the whole program, as a new user walks it with the mouse and the keys:
// a new profile on the American side wins the first mission by sending its four to the Russian outpost's gate, goes
// through the victory form, the skills-up form (skill 2 for everyone), the debriefing and the campaign's question of
// the way into the second mission's team selection, hires two, looks at the team review, leaves the mission through
// the objectives window and ends at the campaign screen, the credits and the closing picture; a second run of the same
// profile on the Russian side wins its first mission by sending its four to the American outpost's gate, takes the
// team into the second and leaves it through the objectives window. A third run, headless, plays the American
// campaign to its end: the second and third missions won by sending their forces against the Russian depot, with the
// team of the first mission offered, placed and raised along the way, and the closing sequence after the last
// debriefing. Every run plays a file of input events in a game folder with all the packs of the build, under SDL's
// dummy drivers or headless; each step waits for the form or the tick it is meant for, and the checks compare
// screenshots, pictures of the packs and the files the runs leave, never times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "programs/tests/program_screens.h"
#include "tests/fixtures/tga_reading.h"

// Named apart: the test sources are compiled in batches.
namespace campaign_road_walk_test {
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

// The main menu's buttons (program_screens.h; "current user", "campaign", "multiplayer", "options", "credits" and
// "quit" of the menu's six shown buttons).
constexpr Spot ProfileButton = program_screens::MenuButton(0);
constexpr Spot CampaignButton = program_screens::MenuButton(1);
constexpr Spot CreditsButton = program_screens::MenuButton(4);
constexpr Spot QuitButton = program_screens::MenuButton(5);
// The profile dialog's new button, the side choice's pictures and the campaign screen's open button, as the player's
// road test works them out (player_road_test.cpp).
constexpr Spot NewProfileButton{(800 - 336) / 2 + 216 + 104 / 2, (600 - 292) / 2 + 48 + 28 / 2};
constexpr Spot AmericanButton{100 + 260 / 2, 150 + 200 / 2};
constexpr Spot RussianButton{440 + 260 / 2, 150 + 200 / 2};
constexpr Spot CampaignLeftTop{(800 - 620) / 2, (600 - 472) / 2};
constexpr Spot OpenButton{CampaignLeftTop.x + 482 + 116 / 2, CampaignLeftTop.y + 362 + 24 / 2};
// A node of the campaign tree at column 0 and row y is drawn round (20, 20 + 35 y) of the tree pane at (200, 20):
// the won first mission is row 1.
constexpr Spot WonNode(int32_t row) {
    return {CampaignLeftTop.x + 200 + 20, CampaignLeftTop.y + 20 + 20 + 35 * row};
}
constexpr Spot FirstWonNode = WonNode(1);

// The game screen of 1024 x 768: the top bar's team review ("ToolBtn1" at (80, 4), 64 x 24) and objectives
// ("ToolBtn2" at (152, 4)) buttons of ui.txt.
constexpr Spot ReviewButton{80 + 64 / 2, 4 + 24 / 2};
constexpr Spot ObjectivesButton{152 + 64 / 2, 4 + 24 / 2};
// The objectives window ("Mission objectives" of UIDlgAmer.txt, "amer window" nx 40 and ny 20, 440 x 280) centred
// across and in the band from 24 to 575 down, at (292, 159); its end-mission button at (264, 240), 116 x 24; the
// defeat query's leave button, the last of three (player_road_test.cpp).
constexpr Spot EndMissionButton{(1024 - 440) / 2 + 264 + 116 / 2, (575 - 24 - 280) / 2 + 24 + 240 + 24 / 2};
constexpr Spot LeaveAnswer{1024 / 2, 340};
// The between-mission forms where the default look draws them on the game screen of 1024 x 768 (read off its shots:
// the templates place them by the screen's width). The victory form, 380 x 400 at (322, 99): its OK button, 66 x 22
// at (472, 448), shown once the medals have come in.
constexpr Spot VictoryOk{1024 / 2 - 7, 448 + 22 / 2};
// The skills-up form, 840 x 640 at (92, 64): the four faces of the reward in a row from (113, 166), 94 apart, 54 x
// 64; the info panel's skill buttons at (567, 300), 14 apart, skill 1 the top one; its OK, 66 x 22 at (472, 634).
constexpr Spot RewardFaces[] = {{113 + 27, 166 + 32}, {207 + 27, 166 + 32}, {301 + 27, 166 + 32}, {395 + 27, 166 + 32}};
constexpr Spot SkillButton2{567 + 8, 300 + 14 + 7};
constexpr Spot SkillsOk{472 + 33, 634 + 11};
// The debriefing, the whole menu screen of 800 x 600: its continue button, 90 x 22 at (600, 540), which sends 702
// after the campaign's last mission.
constexpr Spot ContinueButton{600 + 45, 540 + 11};
// The campaign's question after the first American mission over it (read off its shot): the query box, 280 wide, at
// (260, 173) under its two lines of text, its answers 24 high from 58 down; the first, "Along the river", centred.
constexpr Spot FirstAnswer{800 / 2, 173 + 58 + 24 / 2};
// The team selection, 980 x 712 at (22, 28): the first candidate's face of "selectable" at (522, 93), 54 x 64 (a
// double click hires it, and the next candidate moves up into its place); its OK, 66 x 22 at (782, 696).
constexpr Spot FirstCandidate{522 + 27, 93 + 32};
constexpr Spot TeamOk{782 + 33, 696 + 11};
// The team form's faces, 54 x 64: the fixed soldier's at (43, 75), the candidates' from (522, 93), 94 apart.
constexpr Spot FixedFace{43, 75};
constexpr Spot CandidateFace(int k) {
    return {522 + 94 * k, 93};
}
// The minimap's image on the game screen, its top right corner: a click there moves the view to the map's north-east
// corner, where the Russian bases of the second and third missions stand.
constexpr Spot MinimapNorthEast{960, 606};

// Where each edition draws the small campaign maps at the start: the view at the top left of the scroll bounds, a hex
// (x, y) centred at (x * column - y * half, y * row) of the map, the map view from 32 down, the view's top row at
// -4 cells (playable_mission_test.cpp works them out); a human's figure stands 16 pixels above its hex's centre.
//
// The second and third missions' maps of 80 x 60 hexes start with the view at the left edge, its top at `baseViewY`
// (read off their shots: centred on the depot's row in the full edition, at the map's bottom in the small one); the
// view moved to the north-east corner has its right edge on the last row's last hex, (109, 59), and its top at -4
// cells.
struct EditionPlan {
    int32_t column, half, row, viewY, baseViewY;
    Spot Figure(int32_t x, int32_t y) const { return {x * column - y * half, y * row - viewY + 32 - 16}; }
    Spot Centre(int32_t x, int32_t y) const { return {x * column - y * half, y * row - viewY + 32}; }
    // A hex's centre on the large maps at their start and with the view in the north-east corner.
    Spot AtBase(int32_t x, int32_t y) const { return {x * column - y * half, y * row - baseViewY + 32}; }
    Spot NorthEast(int32_t x, int32_t y) const {
        const int32_t left = 109 * column - 59 * half - 1024;
        return {x * column - y * half - left, y * row - viewY + 32};
    }
};
constexpr EditionPlan SmallPlan{18, 9, 12, -64, 108};
constexpr EditionPlan FullPlan{28, 14, 18, -96, 496};

// The battlefield in front, its game a second on.
std::vector<Step> UntilBattlefield() {
    return Until("GameScreen") + UntilTick(35);
}

// A mission won by all its people sent to a goal beyond their sight: the game at its highest speed (the numeric
// pad's plus, three steps up from the normal one), the people in the box from `from` to `to` (a hex's width wider on
// either side) selected by dragging it and sent along the hops, each in sight once they reached the one before (a
// click on ground never seen sends nobody there): the next hop at every 600th tick from tick 900; the victory form
// with its medals (a gained one grows in well under a second) and OK (shot).
std::vector<Step> WinAlong(Spot from, Spot to, const std::vector<Spot>& hops, int32_t column) {
    from = {from.x - column, from.y - column};
    to = {to.x + column, to.y + column};
    std::vector<Step> steps{{300, "key Keypad +"},
                            {200, "key Keypad +"},
                            {200, "key Keypad +"},
                            {300, "down left " + At(from)},
                            {200, "move " + At(Spot{(from.x + to.x) / 2, (from.y + to.y) / 2})},
                            {200, "move " + At(to)},
                            {200, "up left " + At(to)}};
    for (size_t i = 0; i < hops.size(); ++i) {
        if (i > 0) steps.push_back({0, "until tick " + std::to_string(300 + 600 * i)});
        steps = steps + Click(300, hops[i], "right");
    }
    return steps + Until("VictoryForm") + Shoot(2500);
}
// The box round the hexes' centres, `grow` pixels wider on either side and `rise` higher at the top.
struct Box {
    Spot from, to;
};
Box BoxAround(const std::vector<Spot>& centres, int32_t grow, int32_t rise) {
    Box box{centres.front(), centres.front()};
    for (Spot p : centres) {
        box.from = {std::min(box.from.x, p.x), std::min(box.from.y, p.y)};
        box.to = {std::max(box.to.x, p.x), std::max(box.to.y, p.y)};
    }
    return {{box.from.x - grow, box.from.y - grow - rise}, {box.to.x + grow, box.to.y + grow}};
}
// A box dragged with the left button (`shift` held: what it holds toggled in the selection).
std::vector<Step> Drag(Box box, bool shift = false) {
    std::vector<Step> steps{{300, "down left " + At(box.from)},
                            {200, "move " + At(Spot{(box.from.x + box.to.x) / 2, (box.from.y + box.to.y) / 2})},
                            {200, "move " + At(box.to)},
                            {200, "up left " + At(box.to)}};
    if (!shift) return steps;
    return std::vector<Step>{{300, "keydown Left Shift"}} + steps + std::vector<Step>{{200, "keyup Left Shift"}};
}

// The battles of the second and third missions, won against the enemy's depot: the game at its highest speed, the
// view moved to the enemy base through the minimap and the depot, under the fog, right-clicked by those selected at
// the tick `first` (at `at`, the depot's hex or a little above it); the victory form with its medals (shot). Every
// order waits for its tick: the battle's course follows the ticks its orders came at. The wins take some 5,500 and
// 10,500 ticks: the wait for one is renewed once, each holding a bit over 11,000 ticks at the highest speed.
std::vector<Step> Faster() {
    return {{300, "key Keypad +"}, {200, "key Keypad +"}, {200, "key Keypad +"}};
}
std::vector<Step> AttackAndWin(Spot at, int32_t first, const std::vector<Step>& meanwhile) {
    return Click(300, MinimapNorthEast) + UntilTick(first) + Click(0, at, "right") + meanwhile + Until("VictoryForm") +
           Until("VictoryForm") + Shoot(2500);
}
// The mission's own crew and tanks go first, two of the team (the characters carried on through the campaign) once
// the defenders are down, and the fixed soldier, whom the next mission's team needs, stays at home: the two selected
// by dragging a box over `helpers` and kept as group 2, everyone by a box over `everyone` and the team taken out of
// it again by a box over `team` with the shift key; the two sent after them at tick 4000.
std::vector<Step> WinWithTheTeamBehind(Box everyone, Box team, Box helpers, Spot depot) {
    depot.y -= 8;
    return Faster() + Drag(helpers) + std::vector<Step>{{300, "key ctrl+2"}} + Drag(everyone) + Drag(team, true) +
           AttackAndWin(depot, 300, UntilTick(4000) + std::vector<Step>{{0, "key 2"}} + Click(0, depot, "right"));
}
// Everyone goes together, selected by dragging a box over `everyone`, at tick 60; the attack renewed on the depot in
// sight at tick 6000.
std::vector<Step> WinAllTogether(Box everyone, Spot depot) {
    return Faster() + Drag(everyone) +
           AttackAndWin(depot, 60, UntilTick(6000) + Click(0, Spot{depot.x, depot.y - 8}, "right"));
}
// The skills-up form (shot), skill 2 for each of the first `faces` faces, OK.
std::vector<Step> RewardInSkill2(size_t faces = std::size(RewardFaces)) {
    std::vector<Step> steps = Until("SkillsUpForm") + Shoot(2000);
    for (size_t k = 0; k < faces; ++k) steps = steps + Click(500, RewardFaces[k]) + Click(500, SkillButton2);
    return steps + Click(500, SkillsOk);
}

// Two of the candidates hired: the first one double-clicked, twice.
std::vector<Step> Hire2() {
    return {{300, "dblclick left " + At(FirstCandidate)}, {700, "dblclick left " + At(FirstCandidate)}};
}

// A new profile's American campaign from the main menu into the second mission: the first won, the shots V
// (victory), S (skills-up), D (debriefing) and T (team selection) on the way. The won first mission asks which way to
// go: the first answer takes the river to the second mission, with the team of the first and two of it hired.
std::vector<Step> AmericanIntoTheRiver(const EditionPlan& plan) {
    return Until("MainMenu") + Click(1500, ProfileButton) + Until("Profile") + Click(700, NewProfileButton) +
           Until("Add player") + std::vector<Step>{{700, "text \"Vera\""}, {300, "key Return"}} + Until("MainMenu") +
           Click(700, CampaignButton) + Until("Choose side") + Click(700, AmericanButton) + Until("CampForm") +
           Click(1000, OpenButton) + Until("VexSeqForm") + std::vector<Step>{{2000, "key End"}} + UntilBattlefield() +
           std::vector<Step>{{1000, "move " + At(Rest)}} +
           WinAlong(plan.Centre(10, 11), plan.Centre(14, 14),
                    {plan.Centre(20, 11), plan.Centre(26, 9), plan.Centre(31, 7)}, plan.column) +
           Click(300, VictoryOk) + RewardInSkill2() + Until("Debriefing") + Shoot(3000) + Click(300, ContinueButton) +
           Until("DialogForm") + Click(700, FirstAnswer) + Until("TeamForm") + Shoot(3000) + Hire2() +
           Click(700, TeamOk) + Until("GameScreen");
}

std::vector<uint8_t> PackPicture(const char* pack, const std::string& name) {
    return fixtures::PackFileEntry(fs::path(TREV_BIN_DIR) / pack, name);
}

// The pixels of the 54 x 64 face at `at` of a shot, two pixels in from its edges (where a frame marks the one in
// focus).
std::vector<uint16_t> FaceAt(const std::vector<uint8_t>& shot, Spot at) {
    std::vector<uint16_t> pixels;
    for (int y = at.y + 2; y < at.y + 62; ++y)
        for (int x = at.x + 2; x < at.x + 52; ++x) pixels.push_back(Tga555At(shot, x, y));
    return pixels;
}

// Whether the 34 x 24 box of the campaign tree's node round `node` holds the colour anywhere.
bool NodeHolds(const std::vector<uint8_t>& shot, Spot node, uint16_t colour) {
    for (int y = node.y - 12; y < node.y + 12; ++y)
        for (int x = node.x - 17; x < node.x + 17; ++x)
            if (Tga555At(shot, x, y) == colour) return true;
    return false;
}

// A mission's script log line of the people it placed, by name: class and the four skill levels.
std::map<std::string, std::vector<int>> PlacedPeople(const std::string& line) {
    static const std::regex person(R"re(\["([^"]+)",(\d+),(\d+),(\d+),(\d+),(\d+)\])re");
    std::map<std::string, std::vector<int>> people;
    for (std::sregex_iterator it(line.begin(), line.end(), person), end; it != end; ++it)
        for (int k = 2; k <= 6; ++k) people[(*it)[1]].push_back(std::stoi((*it)[k]));
    return people;
}

// Whether a shot shows the picture, pixel for pixel, with its top left at `at`.
bool ShowsPicture(const std::vector<uint8_t>& shot, const std::vector<uint8_t>& picture, Spot at = {0, 0}) {
    const fixtures::TgaSize size = TgaSizeOf(picture);
    if (at.x + size.width > TgaSizeOf(shot).width || at.y + size.height > TgaSizeOf(shot).height) return false;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            if (Tga555At(shot, at.x + x, at.y + y) != Tga555At(picture, x, y)) return false;
    return true;
}

class CampaignRoadWalkTest : public program_screens::ProgramTest {
protected:
    bool Full() const { return fs::path(GetParam()).filename() == fs::path(TREV_FULL_PROGRAM).filename(); }
    const EditionPlan& Plan() const { return Full() ? FullPlan : SmallPlan; }

    void FreshFolders() {
        for (const fs::path& folder : {tree.Root(), config.Root()})
            for (const fs::directory_entry& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
        CopyAllPacks();
    }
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
    // The script log's text: its channel file is named "LOG_" + the machine + "_zorl.txt" and a part number.
    std::string ScriptLog() {
        for (const auto& file : fs::directory_iterator(tree.Root())) {
            const std::string name = file.path().filename();
            if (name.starts_with("LOG_") && name.find("_zorl.txt") != std::string::npos)
                return fixtures::ReadText(file.path());
        }
        return "";
    }
    // The profile's campaign saves, by name.
    std::set<std::string> Saves() {
        std::set<std::string> names;
        const fs::path folder = tree.Root() / "UserProfiles" / "Vera" / "CampaignSaves";
        if (fs::is_directory(folder))
            for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
        return names;
    }
};

TEST_P(CampaignRoadWalkTest, BothCampaignsAlongTheirWonMissions) {
    const std::vector<uint8_t> outro = PackPicture("Data1.TVP", "interface\\demo-outro.tga");
    const std::vector<uint8_t> creditsBack = PackPicture("Data1.TVP", "interface\\CreditsBk.tga");
    const std::vector<uint8_t> wonNode = PackPicture("Data1.TVP", "interface\\Amer\\Tree\\Yellow.tga");
    const std::vector<uint8_t> medal = PackPicture("Data1.TVP", "interface\\Amer\\Tree\\M1.tga");
    ASSERT_FALSE(outro.empty() || creditsBack.empty() || wonNode.empty() || medal.empty());
    const EditionPlan& plan = Plan();

    // The American run: the shots V (victory), S (skills-up), D (debriefing), T (team selection), R (review), C
    // (campaign screen), K (credits), O (the closing picture).
    const std::vector<Step> american =
        AmericanIntoTheRiver(plan) + Click(4000, ReviewButton) + Until("ReviewTeamForm") + Shoot(1000) +
        // Esc closes the review; the objectives window's end-mission button and leave.
        std::vector<Step>{{300, "key Escape"}} + Until("GameScreen") + Click(1000, ObjectivesButton) +
        Until("DialogForm") + Click(1000, EndMissionButton) + Click(1000, LeaveAnswer) + Until("CampForm") +
        Shoot(2000) + std::vector<Step>{{300, "key Escape"}} + Until("MainMenu") + Click(1000, CreditsButton) +
        Until("TitleForm") + Shoot(1500) + std::vector<Step>{{300, "key Escape"}} + Until("MainMenu") +
        Click(1000, QuitButton) + Until("OutroForm") + Shoot(1000) + std::vector<Step>{{300, "key Escape"}};
    // The Russian run of the same profile, asked nothing (it chose a side before): the first mission won, the second
    // (a battle against the Americans' base) started with the team and left through the objectives window; the shots
    // V (victory), S, D (debriefing), T, C (campaign screen), O.
    const std::vector<Step> russian =
        Until("MainMenu") + Click(1500, CampaignButton) + Until("Choose side") + Click(700, RussianButton) +
        Until("CampForm") + Click(1000, OpenButton) + Until("VexSeqForm") + std::vector<Step>{{2000, "key End"}} +
        UntilBattlefield() + std::vector<Step>{{1000, "move " + At(Rest)}} +
        WinAlong(plan.Centre(4, 3), plan.Centre(7, 6),
                 {plan.Centre(11, 7), plan.Centre(18, 10), plan.Centre(22, 12), plan.Centre(26, 15)}, plan.column) +
        Click(300, VictoryOk) + RewardInSkill2() + Until("Debriefing") + Shoot(3000) + Click(300, ContinueButton) +
        Until("TeamForm") + Shoot(3000) + Hire2() + Click(700, TeamOk) + Until("GameScreen") +
        Click(4000, ObjectivesButton) + Until("DialogForm") + Click(1000, EndMissionButton) + Click(1000, LeaveAnswer) +
        Until("CampForm") + Shoot(2000) + std::vector<Step>{{300, "key Escape"}} + Until("MainMenu") +
        Click(1000, QuitButton) + Until("OutroForm") + Shoot(1000) + std::vector<Step>{{300, "key Escape"}};

    const std::vector<std::vector<std::string>> backends = {
        {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
        {"TREV_HEADLESS=1"},
    };
    for (const std::vector<std::string>& backend : backends) {
        SCOPED_TRACE(backend.front());
        FreshFolders();
        const std::vector<std::vector<uint8_t>> shots = Walk(backend, american, 8);
        if (HasFailure()) return;
        const auto &victory = shots[0], &skills = shots[1], &debriefing = shots[2], &team = shots[3],
                   &review = shots[4], &campaign = shots[5], &credits = shots[6], &closing = shots[7];
        for (const auto* game : {&victory, &skills, &team, &review})
            EXPECT_EQ(TgaSizeOf(*game), (fixtures::TgaSize{1024, 768}));
        for (const auto* menu : {&debriefing, &campaign, &credits})
            EXPECT_EQ(TgaSizeOf(*menu), (fixtures::TgaSize{800, 600}));
        // Each form over the one before it: none of them left the screen as it was.
        for (size_t i = 1; i < 5; ++i) EXPECT_NE(shots[i - 1], shots[i]) << i;
        // The victory form's OK and the skills-up form's stand where the events clicked: their buttons' faces differ
        // from the screen around them.
        EXPECT_NE(Tga555At(victory, VictoryOk.x, VictoryOk.y), Tga555At(victory, VictoryOk.x, VictoryOk.y + 30));
        EXPECT_NE(Tga555At(skills, SkillsOk.x, SkillsOk.y), Tga555At(skills, SkillsOk.x, SkillsOk.y + 30));
        for (Spot p : {Spot{0, 0}, Spot{799, 0}, Spot{0, 599}, Spot{799, 599}})
            EXPECT_EQ(Tga555At(credits, p.x, p.y), Tga555At(creditsBack, p.x, p.y)) << p.x << ", " << p.y;
        EXPECT_TRUE(ShowsPicture(closing, outro));
        // The campaign screen: the won first mission's node, with its medal.
        EXPECT_TRUE(NodeHolds(campaign, FirstWonNode, Tga555At(wonNode, 17, 12)));
        EXPECT_TRUE(NodeHolds(campaign, FirstWonNode, Tga555At(medal, 4, 4)));

        // The won first mission's node, and the second mission's line: the fixed soldier first, then the two hired,
        // nobody else, each with its class and four skill levels.
        EXPECT_EQ(Saves().size(), 1u);
        const std::vector<std::string> log = Lines(ScriptLog());
        ASSERT_EQ(log.size(), 1u);
        EXPECT_TRUE(log[0].starts_with("[[\"Ray Dunn\",1,")) << log[0];
        int others = 0;
        for (const char* name : {"\"Hal Price\",2,", "\"Meg Ortiz\",3,", "\"Zoe Hart\",4,"})
            others += log[0].find(std::string("[") + name) != std::string::npos;
        EXPECT_EQ(others, 2) << log[0];

        const std::vector<std::vector<uint8_t>> ru = Walk(backend, russian, 6);
        if (HasFailure()) return;
        EXPECT_TRUE(ShowsPicture(ru[5], outro));
        for (size_t menu : {2u, 4u}) EXPECT_EQ(TgaSizeOf(ru[menu]), (fixtures::TgaSize{800, 600})) << menu;
        // The Russian first mission's won node beside the American one; the second mission's line: the fixed
        // soldier first.
        EXPECT_EQ(Saves().size(), 2u);
        const std::vector<std::string> ruLog = Lines(ScriptLog());
        ASSERT_EQ(ruLog.size(), 1u);
        EXPECT_TRUE(ruLog[0].starts_with("[[\"Lev Gorin\",1,")) << ruLog[0];
    }
}

// The American campaign to its end, headless: the first mission won as above and its team taken into the second;
// the second won by its crew and tanks sent against the Russian depot, two of the team after them, the fixed soldier
// at home, through its victory form, skills-up form (the team's three, skill 2 each) and debriefing into the third
// mission's team selection, where the same four are offered again (two hired), placed and raised; the third won by
// everyone sent against the Russian stronghold's depot, through its victory form and debriefing (the campaign's
// last: no reward), whose continue plays the campaign's closing sequence and goes back to the campaign screen, where
// all three are won. The shots V1, S1, D1, T2 (the second mission's team selection), V2, S2, D2, T3, V3, D3, C
// (campaign screen), O (the closing picture).
TEST_P(CampaignRoadWalkTest, TheAmericanCampaignWonToItsEnd) {
    const std::vector<uint8_t> outro = PackPicture("Data1.TVP", "interface\\demo-outro.tga");
    const std::vector<uint8_t> wonNode = PackPicture("Data1.TVP", "interface\\Amer\\Tree\\Yellow.tga");
    ASSERT_FALSE(outro.empty() || wonNode.empty());
    const EditionPlan& plan = Plan();
    // The people and vehicles each mission places: its team by the depot (on the hexes the script gives them, or
    // the nearest free one), its crew and tanks around two hexes, three hexes either way; the Russian depot, at (62,
    // 6) on both maps.
    const Box everyone =
        BoxAround({plan.AtBase(43, 46), plan.AtBase(40, 51), plan.AtBase(45, 50)}, 3 * plan.column, 16);
    const Box team = BoxAround({plan.AtBase(43, 46), plan.AtBase(44, 47), plan.AtBase(42, 48)}, plan.half, 0);
    const Box helpers = BoxAround({plan.AtBase(43, 47), plan.AtBase(42, 48)}, plan.half, 0);
    const Box hillsEveryone =
        BoxAround({plan.AtBase(40, 48), plan.AtBase(44, 46), plan.AtBase(38, 53)}, 3 * plan.column, 16);
    const Spot depot = plan.NorthEast(62, 6);

    const std::vector<Step> walk =
        AmericanIntoTheRiver(plan) + UntilTick(35) + std::vector<Step>{{1000, "move " + At(Rest)}} +
        WinWithTheTeamBehind(everyone, team, helpers, depot) + Click(300, VictoryOk) + RewardInSkill2(3) +
        Until("Debriefing") + Shoot(3000) + Click(300, ContinueButton) + Until("TeamForm") + Shoot(3000) + Hire2() +
        Click(700, TeamOk) + Until("GameScreen") + UntilTick(35) + std::vector<Step>{{1000, "move " + At(Rest)}} +
        WinAllTogether(hillsEveryone, depot) + Click(300, VictoryOk) + Until("Debriefing") + Shoot(3000) +
        Click(300, ContinueButton) + Until("VexSeqForm") + std::vector<Step>{{2000, "key End"}} + Until("CampForm") +
        Shoot(2000) + std::vector<Step>{{300, "key Escape"}} + Until("MainMenu") + Click(1000, QuitButton) +
        Until("OutroForm") + Shoot(1000) + std::vector<Step>{{300, "key Escape"}};

    FreshFolders();
    const std::vector<std::vector<uint8_t>> shots = Walk({"TREV_HEADLESS=1"}, walk, 12);
    if (HasFailure()) return;
    const auto &teamAtRiver = shots[3], &riverWon = shots[4], &riverSkills = shots[5], &teamAtHills = shots[7],
               &hillsWon = shots[8], &campaign = shots[10];
    for (size_t game : {4u, 5u, 7u, 8u}) EXPECT_EQ(TgaSizeOf(shots[game]), (fixtures::TgaSize{1024, 768})) << game;
    for (size_t menu : {6u, 9u, 10u}) EXPECT_EQ(TgaSizeOf(shots[menu]), (fixtures::TgaSize{800, 600})) << menu;
    // The forms stand where the events clicked.
    for (const auto* won : {&riverWon, &hillsWon})
        EXPECT_NE(Tga555At(*won, VictoryOk.x, VictoryOk.y), Tga555At(*won, VictoryOk.x, VictoryOk.y + 30));
    EXPECT_NE(Tga555At(riverSkills, SkillsOk.x, SkillsOk.y), Tga555At(riverSkills, SkillsOk.x, SkillsOk.y + 30));
    EXPECT_TRUE(ShowsPicture(shots[11], outro));
    // The campaign screen: the three missions won, each with its save.
    for (int32_t row : {1, 2, 3}) EXPECT_TRUE(NodeHolds(campaign, WonNode(row), Tga555At(wonNode, 17, 12))) << row;
    EXPECT_EQ(Saves().size(), 3u);

    // The third mission's team selection offers the four of the second's: the same fixed soldier, the same three
    // candidates (in any order).
    EXPECT_EQ(FaceAt(teamAtHills, FixedFace), FaceAt(teamAtRiver, FixedFace));
    std::multiset<std::vector<uint16_t>> riverCandidates, hillsCandidates;
    for (int k = 0; k < 3; ++k) {
        riverCandidates.insert(FaceAt(teamAtRiver, CandidateFace(k)));
        hillsCandidates.insert(FaceAt(teamAtHills, CandidateFace(k)));
    }
    EXPECT_EQ(hillsCandidates, riverCandidates);
    EXPECT_NE(FaceAt(teamAtRiver, CandidateFace(0)), FaceAt(teamAtRiver, FixedFace));

    // Each mission's line of the people it placed: the fixed soldier first and two more of the four; whoever went
    // along to both missions has the same class and no skill lower in the third, and the soldier, rewarded in skill
    // 2 after the second, has it higher.
    const std::vector<std::string> log = Lines(ScriptLog());
    ASSERT_EQ(log.size(), 2u);
    const std::set<std::string> four = {"Ray Dunn", "Hal Price", "Meg Ortiz", "Zoe Hart"};
    for (const std::string& line : log) {
        EXPECT_TRUE(line.starts_with("[[\"Ray Dunn\",1,")) << line;
        const auto people = PlacedPeople(line);
        EXPECT_EQ(people.size(), 3u) << line;
        for (const auto& [name, levels] : people) EXPECT_TRUE(four.count(name)) << name;
    }
    const auto river = PlacedPeople(log[0]), hills = PlacedPeople(log[1]);
    for (const auto& [name, before] : river) {
        const auto after = hills.find(name);
        if (after == hills.end()) continue;
        SCOPED_TRACE(name);
        ASSERT_EQ(after->second.size(), before.size());
        EXPECT_EQ(after->second[0], before[0]) << "the class changed";
        for (size_t skill = 1; skill < before.size(); ++skill) EXPECT_GE(after->second[skill], before[skill]) << skill;
    }
    ASSERT_TRUE(river.count("Ray Dunn") && hills.count("Ray Dunn"));
    EXPECT_GT(hills.at("Ray Dunn")[2], river.at("Ray Dunn")[2]);
}

INSTANTIATE_TEST_SUITE_P(Editions, CampaignRoadWalkTest, ::testing::Values(TREV_GAME_PROGRAM, TREV_FULL_PROGRAM),
                         [](const auto& info) { return fs::path(info.param).filename().string(); });

}  // namespace
}  // namespace campaign_road_walk_test

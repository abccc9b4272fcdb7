// The start of a game on a bare game screen (its own controls not made) over the dialogs' display: the loading form
// the preparations fill, the phases of every kind of start with the game flow's starts recorded, FinishStart's choice
// of the look, the follow-on mission of a script and the clean-up at the end of a game.
#include "ingame/screen/game_screen_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/display_cells.h"
#include "engine/music_cells.h"
#include "engine/redraw_rects.h"
#include "engine/sequence_script.h"
#include "engine/surf.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_tick.h"
#include "gameflow/saved_games.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/input/panel_model.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/tests/dialog_fixture.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "script/builtins_interface.h"
#include "shell/hint_list.h"
#include "shell/screen_modes.h"
#include "sounds/music.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/temp_tree.h"
#include "world/game_state.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;
using dialog_test::ScreenH;
using dialog_test::ScreenW;

// The game screen without its controls: what the start does to the screen itself.
class BareGameScreen : public TGameScreen {
public:
    void FormCreate() override {}

protected:
    // The protected destructor keeps a test from deleting the screen or making it on the stack. It
    // is made through TDXControl::Create, and the fixture holds only a plain pointer.
    ~BareGameScreen() override = default;
};

// The game flow's starts and the look's application, recorded with whether the loading form showed at the time.
class RecordingStartCalls : public GameStartCalls {
public:
    // Keeps a reference, so the log must outlive this object.
    explicit RecordingStartCalls(std::vector<std::string>& log) : log_(log) {}
    void GameInitOnce() override { Note("init"); }
    // Notes the call before it throws, so the log shows the attempt even when the start fails.
    void StartMissionGame(const std::string& name) override {
        Note("mission " + name);
        if (!failure.empty()) throw platform::Error(failure);
    }
    // Reads the flag at the moment of the call, which proves that the start has set it by then and
    // not only afterwards.
    void StartMultiplayerMap() override {
        Note(world::MultiplayerGame ? "multiplayer map" : "map outside multiplayer");
    }
    void StartCampaignMission(const std::string& saveName, int32_t answer) override {
        Note("campaign " + saveName + " " + std::to_string(answer));
    }
    void StartSavedGame(const std::string& name) override { Note("saved " + name); }
    void RestartMission() override { Note("restart"); }
    bool RestartFromQuickSave() override {
        Note("quick restart");
        return true;
    }
    void EndGameCleanup() override { Note("cleanup"); }
    // Stores the index as applied, because FinishStart compares its choice with that field: a
    // second start that chooses the same index then logs no further "apply".
    void ApplyInterface(TGameScreen& screen, int32_t index) override {
        Note("apply " + std::to_string(index));
        screen.appliedInterfaceIndex = index;
    }
    bool TerrainMissing() override { return terrainMissing; }
    // Takes the phase line's caption while the call runs, so the log shows which text stood on the
    // form during the ground's building. A "?" in the log means that there was no loading form.
    void BuildGround256() override {
        TLoadingForm* form = GameLoadingForm();
        Note("ground 256, line " + platform::Utf16ToUtf8(form ? form->phaseLabel->caption : u"?"));
    }

    bool terrainMissing = false;
    // The error the mission start raises; none when empty.
    std::string failure;

private:
    // Looks the form up afresh for each call and adds " [loading]" only while it is visible. One
    // string therefore checks both the call and its place between the form's showing and hiding.
    void Note(const std::string& what) {
        const TLoadingForm* form = GameLoadingForm();
        log_.push_back(what + (form != nullptr && form->visible ? " [loading]" : ""));
    }
    std::vector<std::string>& log_;
};

// Puts a loading form and a bare screen on the dialogs' display and sends the start's calls to the
// recorder. The starts work on process-wide state (campaign, music, multiplayer set-up, script
// requests), so whatever a test changes there has to be put back in TearDown or by the test
// itself.
class GameStartTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        LoadColours({{"Loading Label text", 0x101010},
                     {"Loading Label text hi-light", 0x202020},
                     {"Loading Label text outline", 0x303030},
                     {"novej font 640 text", 0x000640},
                     {"Mission name", 0x0000AA}});
        // Text 436, "Drawing the ground", is the line the FinishStart test expects while the
        // 256-colour ground is built.
        core::LoadTextTable(
            core::BuildTextTable("420\tSetting up\n436\tDrawing the ground\n" + std::string(dialog_test::DialogTexts),
                                 "fixture"),
            "fixture");
        for (const char* name : {"Loading.tga", "Loading1a.tga", "Loading2.tga", "LoadingProgress.tga"}) Picture(name);
        // The two looks a campaign's name selects, each with its loading template at its own place.
        for (const auto& [side, index, nameTop] : {std::tuple{"Amer", 1, 40}, std::tuple{"Rus", 2, 140}}) {
            fixtures::WidgetLook look = TestLook();
            look.side = side;
            // The tops tell the looks apart: "1_Loading" puts name, coordinate and briefing at 40,
            // 60 and 80, "2_Loading" at 140, 160 and 180. A label's top thus shows which look laid
            // the form out.
            look.Template(std::to_string(index) + "_Loading").elements = {
                Text("name", nameTop), Text("coordinate", nameTop + 20), Text("briefing", nameTop + 40)};
            look.PutInto(pack_);
        }
        // Ru has a single mission, number 1 on map 01. The picture name "Ru01" of the quick
        // restart comes from this definition.
        pack_.files["Campaigns\\Ru\\missions.dat"] =
            fixtures::WideFileBytes(u"CAMPAIGN Ru\r\nMISSION 1 MAP 01 FINISH\r\nEND_OF_CAMPAIGN\r\n");
        // Each entry is a key line, then the name, the briefing and the coordinate with "-" lines
        // between them; the briefing stands before the coordinate. There is no entry for Ar, which
        // the campaign test uses for the empty texts.
        pack_.files["Campaigns\\Headers.wri"] = fixtures::WideFileBytes(
            u"__Am\\01\r\nFirst Light\r\n-\r\nCross the river.\r\n-\r\n50N 20E\r\n"
            u"__Ru\\01\r\nRed Dawn\r\n-\r\nHold the bridge.\r\n-\r\n55N 37E\r\n");
        // Comes after the pack is filled, since both looks and their loading templates are read
        // from it.
        LoadLook(1);
        loading =
            shell::TDXControl::Create<TLoadingForm>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "LoadingForm");
        screen =
            shell::TDXControl::Create<BareGameScreen>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "GameScreen");
        // The recorder stays the fixture's own member; TearDown must take it out again before the
        // fixture is destroyed.
        SetGameStartCalls(&calls);
        // At a width of 1024 FinishStart chooses index 1 as long as no nation 3 is in play, which
        // is why most tests expect "apply 1".
        shell::ScreenModes.sizes[shell::ScreenModeGame] = {1024, 768};
        // The display plays in the game's mode already (the width FinishStart reads is that of the mode's setting).
        shell::ScreenModes.current = shell::ScreenModeGame;
        // The flag outlives a test. Without this reset only the first test of the process would
        // see the one-time "init".
        GameInitDone = false;
        flow::ResetCampaigns();
    }
    void TearDown() override {
        // Taken out first, so that nothing in the rest of the clean-up can reach a recorder that
        // is about to go.
        SetGameStartCalls(nullptr);
        GameInitDone = false;
        flow::ResetCampaigns();
        flow::CampaignMode = false;
        flow::PendingCampaignSave.clear();
        flow::CampaignNation = 0;
        flow::MusicCountdown = 0;
        engine::MusicClass = 0;
        engine::SequenceResult = 0;
        world::MultiplayerGame = false;
        // The FinishStart test writes a nation into the player table; left there, it would change
        // the look chosen in a later multiplayer test.
        world::MultiplayerSetup = {};
        world::ResetProfileName();
        zorl::PendingMapChange.clear();
        zorl::ChangeMapRequested = false;
        shell::ClearHints();
        DialogTest::TearDown();
    }

    // Stores a small 8 x 8 picture under the path the engine resolves the name to, so the pack's
    // key follows the engine's own rule.
    void Picture(const std::string& name) {
        pack_.files[engine::ResolveImagePath(name)] = fixtures::Tga16(8, 8, std::vector<uint16_t>(64, 0x1F));
    }
    static fixtures::LookElement Text(const char* name, int32_t top) {
        fixtures::LookElement e;
        e.kind = "Text";
        e.name = name;
        e.x = 30;
        e.y = top;
        e.width = 200;
        e.height = 10;
        e.colour = "Mission name";
        return e;
    }
    // The description of a save in its folder, where the game pack's reader finds it.
    void PutFolderSave(const std::string& name, const std::string& description) {
        // Root and base name come from the game flow's own functions, so the file lands where they
        // place a plain name such as "Road" as well as "___tmp".
        pack_.files[flow::SaveRoot(name) + flow::SaveBaseName(name) + "\\description.txt"] =
            fixtures::Bytes(description);
    }
    // Hands the log over and leaves it empty, so each expectation covers only the calls since the
    // last take.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
    // The lines of the game flow's log channel so far.
    std::string FlowLog() {
        // Flushes first, since lines may still be waiting in memory. A log file that does not
        // exist gives an empty string, so a search in it fails as an ordinary expectation.
        core::FlushAllLogs();
        const std::filesystem::path path = tree_.Root() / "LOG_TESTBOX_Multi2.txt_0_.txt";
        return std::filesystem::exists(path) ? fixtures::ReadText(path) : std::string();
    }

    // Declared before the recorder, which binds a reference to it; members are built in this order
    // and destroyed in reverse.
    std::vector<std::string> log;
    RecordingStartCalls calls{log};
    TLoadingForm* loading = nullptr;
    BareGameScreen* screen = nullptr;
};

// Runs the rows one after another on the same screen, so the state one start leaves is what the
// next one meets. The order of the rows matters: the quick restart gets its picture from the
// campaign the saved game has loaded.
TEST_P(GameStartTest, EveryKindOfStartFillsTheLoadingFormStartsAndFinishes) {
    PutFolderSave("Road", "SAVE MISSION __Ru\\01 CAMPAIGN Ru Ru01-0$B END_OF_SAVE");
    PutFolderSave("___tmp", "SAVE MISSION Drill END_OF_SAVE");
    // This is the answer handed on to the campaign start: the row for "Am01-0$B" expects "campaign
    // Am01-0$B 2".
    engine::SequenceResult = 2;
    struct Case {
        int32_t kind;
        const char* name;
        std::vector<std::string> log;  // the recorded calls, the one-time set-up of the first start aside
        // An empty string means a start without a picture; nullptr marks a kind that starts
        // nothing at all, as 9 does.
        const char* picture;           // the loading form's picture name at the start
    };
    const Case cases[] = {
        {StartKind::Mission, "Drill", {"mission Drill [loading]"}, ""},
        // The lobby set up no map here: a path that names nothing gives no picture.
        {StartKind::Multiplayer, "", {"multiplayer map [loading]"}, ""},
        {StartKind::CampaignMission, "Am01-0$B", {"campaign Am01-0$B 2 [loading]"}, "Am01"},
        {StartKind::SavedGame, "Road", {"saved Road [loading]"}, "Ru01"},
        {StartKind::RestartMission, "ignored", {"restart [loading]"}, ""},
        // The saved game before loaded the campaign "Ru", whose first mission a save without a node names.
        {StartKind::QuickRestart, "ignored", {"quick restart [loading]"}, "Ru01"},
        {9, "Drill", {}, nullptr},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A start clears what the game before it left; only the multiplayer start sets its flag again.
        world::MultiplayerGame = true;
        // Both flags are lowered before each start, so finding them raised afterwards shows that
        // this start did it.
        screen->hideCursorOnce = screen->clearViewOnce = false;
        loading->pictureName = "left over";
        screen->StartGame(c.kind, c.name);
        std::vector<std::string> expected = c.log;
        // The set-up belongs to the first start that really runs. The first row therefore expects
        // "init", "mission Drill" and "apply 1", the later ones no "init".
        if (first && c.picture != nullptr) expected.insert(expected.begin(), "init [loading]");
        // The index is 1 whatever look the preparation loaded, because FinishStart chooses again
        // by the width of 1024.
        if (c.picture != nullptr) expected.push_back("apply 1 [loading]");
        EXPECT_EQ(TakeLog(), expected);
        // An unknown kind must only leave the log empty; the form and the flags are not looked at.
        if (c.picture == nullptr) continue;
        first = false;
        EXPECT_EQ(loading->pictureName, c.picture);
        EXPECT_FALSE(loading->visible);
        EXPECT_TRUE(screen->hideCursorOnce);
        EXPECT_TRUE(screen->clearViewOnce);
        EXPECT_EQ(world::MultiplayerGame, c.kind == StartKind::Multiplayer);
        // Forgets the applied look. Otherwise the next row would find index 1 already applied and
        // its "apply 1" would be missing.
        screen->appliedInterfaceIndex = -1;
    }
    // The save named the campaign "Ru": its definition is the loaded one now.
    EXPECT_EQ(flow::CampaignName, "Ru");
}

TEST_P(GameStartTest, TheFirstStartMakesTheOneTimeSetUpAndARestartCleansUpFirst) {
    screen->StartGame(StartKind::Mission, "Drill");
    screen->RestartGame(StartKind::RestartMission);
    // "cleanup" has no "[loading]" because it runs before the form is shown again. There is no
    // second "apply 1" since the first start left that index applied.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"init [loading]", "mission Drill [loading]", "apply 1 [loading]",
                                                   "cleanup", "restart [loading]"}));
    EXPECT_TRUE(GameInitDone);
}

TEST_P(GameStartTest, AStartThatFailsTakesTheLoadingFormDownAndReportsItsError) {
    // The recorder throws exactly this text from the mission start, and StartGame has to let it
    // through unchanged after hiding the form.
    calls.failure = "File not found: Missions\\Nowhere\\description.txt";
    std::string error;
    try {
        screen->StartGame(StartKind::Mission, "Nowhere");
    } catch (const platform::Error& e) {
        error = e.what();
    }
    EXPECT_EQ(error, calls.failure);
    EXPECT_FALSE(loading->visible);
    // The next start goes on as any other (the one-time set-up was made by the first).
    calls.failure.clear();
    // No "apply" follows the failed mission: the error left StartGame before the look was fitted.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"init [loading]", "mission Nowhere [loading]"}));
    screen->StartGame(StartKind::Mission, "Drill");
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"mission Drill [loading]", "apply 1 [loading]"}));
}

TEST_P(GameStartTest, AStartLetsATrackTheScriptsChoseGoOnlyWhileTheMusicIsHeldBack) {
    struct Case {
        int32_t countdown;
        int16_t musicClass;
        int16_t after;
    };
    // A named track is dropped (class 0) at a countdown of 3, but keeps its 5 at 0 and at -1. A
    // one-off track keeps its 4 even at 3, so both the class and a countdown above zero are
    // needed.
    for (const Case& c : {Case{3, engine::MusicClassOf::Named, 0}, Case{0, engine::MusicClassOf::Named, 5},
                          Case{3, engine::MusicClassOf::OneOff, 4}, Case{-1, engine::MusicClassOf::Named, 5}}) {
        SCOPED_TRACE(std::to_string(c.countdown) + " " + std::to_string(c.musicClass));
        flow::MusicCountdown = c.countdown;
        engine::MusicClass = c.musicClass;
        screen->StartGame(StartKind::Mission, "Drill");
        EXPECT_EQ(engine::MusicClass, c.after);
    }
}

TEST_P(GameStartTest, ACampaignPreparationTakesTheLookOfItsNameAndTheHeaderTexts) {
    struct Case {
        const char* campaign;
        int32_t indexBefore;
        int32_t index;    // InterfaceIndex after the preparation
        int32_t nameTop;  // where the look's loading template puts the mission name
        const char16_t* name;
        const char16_t* coordinate;
        const char16_t* briefing;
    };
    const Case cases[] = {
        {"Ru", 1, 2, 140, u"Red Dawn", u"55N 37E", u"Hold the bridge."},
        {"Am", 2, 1, 40, u"First Light", u"50N 20E", u"Cross the river."},
        // Neither name: the look stays; the file has no key for it.
        {"Ar", 2, 2, 140, u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.campaign);
        flow::CampaignName = c.campaign;
        // For Ru and Am the other look is loaded first, so the new index and label tops can only
        // come from the preparation. For Ar look 2 is loaded and has to stay.
        LoadLook(c.indexBefore);
        // The mission number 1 becomes two digits after the campaign's name: Ru gives the picture
        // "Ru01", and the texts are those under "__Ru\01".
        screen->PrepareCampaignLoading(nullptr, 1, false);
        EXPECT_EQ(engine::InterfaceIndex, c.index);
        EXPECT_TRUE(loading->visible);
        EXPECT_EQ(loading->pictureName, std::string(c.campaign) + "01");
        EXPECT_EQ(loading->nameLabel->top, c.nameTop);
        EXPECT_EQ(loading->nameLabel->caption, c.name);
        EXPECT_EQ(loading->coordinateLabel->top, c.nameTop + 20);
        EXPECT_EQ(loading->coordinateLabel->caption, c.coordinate);
        EXPECT_EQ(loading->briefingLabel->caption, c.briefing);
        // Hidden again so that the next row, and the plain preparation after the loop, have to
        // show the form themselves.
        loading->Hide();
    }
    // The plain and the multiplayer preparations clear the texts.
    screen->PreparePlainLoading();
    EXPECT_EQ(loading->pictureName, "");
    EXPECT_EQ(loading->nameLabel->caption, u"");
    EXPECT_EQ(loading->briefingLabel->caption, u"");
    EXPECT_TRUE(loading->visible);
}

TEST_P(GameStartTest, TheMultiplayerPictureIsTheMapsFolderOrNoneForAPathFromOutside) {
    struct Case {
        const char* path;
        const char* picture;
    };
    // A path inside the maps' folder loses its closing backslash and gets "multiplayer\" in front.
    // One that climbs up, starts at a root or names a drive gives an empty name, as does an empty
    // path.
    const Case cases[] = {
        {"Desert\\", "multiplayer\\Desert"},
        {"Desert", "multiplayer\\Desert"},
        {"Islands\\North\\", "multiplayer\\Islands\\North"},
        {"..\\..\\Interface", ""},
        {"/etc", ""},
        {"C:\\x", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MultiplayerLoadingPicture(c.path), c.picture);
        // The same answer has to reach the form. The form still holds the row before, so
        // "..\..\Interface" must clear the "multiplayer\Islands\North" left there.
        screen->PrepareMultiplayerLoading(c.path);
        EXPECT_EQ(loading->pictureName, c.picture);
        EXPECT_EQ(loading->nameLabel->caption, u"");
    }
}

// The width sets the base index: 640 gives 7, 800 gives 4, 1024 gives 1, and 1152 keeps the
// current one. Nation 3 adds one, so campaign 3 at 800 gives 4 + 1 = 5. In a multiplayer game the
// local player's nation counts, otherwise the campaign's; the other one is ignored.
TEST_P(GameStartTest, FinishStartFitsTheLookToTheGameWidthAndTheNation) {
    struct Case {
        const char* what;
        int32_t width;
        bool multiplayer;
        int32_t nation;    // the local player's in the player table
        int32_t campaign;  // the running mission's campaign
        int32_t before;    // InterfaceIndex before
        // The choice is compared with this index and not with the one before. In "the index
        // already applied" InterfaceIndex goes from 2 to 1, yet nothing is applied because 1 was
        // applied last.
        int32_t applied;   // the index last applied
        int32_t index;
        bool applies;
    };
    const Case cases[] = {
        {"640", 640, false, 0, 0, 2, 2, 7, true},
        {"800", 800, false, 0, 0, 2, 2, 4, true},
        {"1024", 1024, false, 0, 0, 2, 2, 1, true},
        {"1152 keeps the index", 1152, false, 0, 0, 2, 1, 2, true},
        {"1152 keeps it, campaign 3 raises it", 1152, false, 0, 3, 1, 1, 2, true},
        {"campaign 3 at 800", 800, false, 0, 3, 1, 1, 5, true},
        {"nation 3 in a multiplayer game", 640, true, 3, 0, 1, 1, 8, true},
        {"nation 3 outside one", 1024, false, 3, 0, 2, 2, 1, true},
        {"campaign 3 in a multiplayer game", 1024, true, 1, 3, 2, 2, 1, true},
        {"the index already applied", 1024, false, 0, 0, 2, 1, 1, false},
        {"the second look applied", 1024, false, 0, 3, 1, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell::ScreenModes.sizes[shell::ScreenModeGame] = {c.width, 768};
        world::MultiplayerGame = c.multiplayer;
        // The local player's entry is found through the log's player number, so the nation is
        // written at that index.
        world::MultiplayerSetup.playerNations[core::LogPlayerNumber.load()] = c.nation;
        flow::CampaignNation = c.campaign;
        engine::InterfaceIndex = c.before;
        screen->appliedInterfaceIndex = c.applied;
        // FinishStart is called here without a preparation, so the form is shown by hand; its
        // hiding can then be checked, and the look must be applied while it is still up.
        loading->Show();
        screen->FinishStart();
        EXPECT_EQ(engine::InterfaceIndex, c.index);
        EXPECT_EQ(TakeLog(), c.applies ? std::vector<std::string>{"apply " + std::to_string(c.index) + " [loading]"}
                                       : std::vector<std::string>{});
        EXPECT_FALSE(loading->visible);
    }

    // Without terrain tiles the loading line tells of the 256-colour ground, which is built after the look.
    calls.terrainMissing = true;
    world::MultiplayerGame = false;
    // The last row left campaign nation 3 and the width 1024. Clearing the nation brings the
    // choice back to 1, and the applied index -1 makes sure the look is applied before the ground.
    flow::CampaignNation = 0;
    screen->appliedInterfaceIndex = -1;
    loading->Show();
    screen->FinishStart();
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"apply 1 [loading]", "ground 256, line Drawing the ground [loading]"}));
    EXPECT_FALSE(loading->visible);
}

TEST_P(GameStartTest, AFollowOnMissionStartsOnceAndAcrossTheCampaignAsItsContinuation) {
    zorl::PendingMapChange = "Drill";
    zorl::ChangeMapRequested = true;
    EXPECT_TRUE(screen->StartPendingMission());
    EXPECT_FALSE(screen->StartPendingMission());
    // One set of calls for two StartPendingMission calls: the first used the request up, so the
    // second found none. The clean-up of the old game comes before the loading form is shown.
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"cleanup", "init [loading]", "mission Drill [loading]", "apply 1 [loading]"}));
    EXPECT_EQ(zorl::PendingMapChange, "");
    EXPECT_FALSE(zorl::ChangeMapRequested);
    EXPECT_FALSE(flow::CampaignMode);
    EXPECT_EQ(loading->pictureName, "");

    // Inside a campaign the mission continues the one the campaign's node leads to: its "_cont" texts.
    flow::CampaignMode = true;
    flow::PendingCampaignSave = "Am01-0$B";
    screen->StartGame(StartKind::Mission, "__Am\\01_b");
    // The picture is the node's mission, "Am01", with "_cont" added, not the plain "Am01" a start
    // of that campaign mission shows.
    EXPECT_EQ(loading->pictureName, "Am01_cont");

    // A name from the scripts that would leave the missions' folder starts nothing.
    TakeLog();
    zorl::PendingMapChange = "..\\..\\x";
    zorl::ChangeMapRequested = true;
    EXPECT_FALSE(screen->StartPendingMission());
    EXPECT_EQ(TakeLog(), std::vector<std::string>{});
    // A refused request is dropped as well, so it is not tried again on a later call.
    EXPECT_FALSE(zorl::ChangeMapRequested);
    EXPECT_NE(FlowLog().find("Follow-on mission refused: ..\\..\\x"), std::string::npos);
}

// A control that counts how often it lost the mouse.
class MouseHolder : public shell::TDXControl {
public:
    void MouseLeave() override { ++leaves; }
    int32_t leaves = 0;
};

TEST_P(GameStartTest, CloseGameTakesItsStepsInOrder) {
    std::vector<std::string> steps;
    CloseGameSteps recording;
    // Makes a step that only notes its name. The name is captured by value because the inner
    // function outlives the call that made it; the list is captured by reference and outlives
    // both.
    auto record = [&steps](const char* name) { return [&steps, name] { steps.push_back(name); }; };
    recording.clearObjectLayer = record("object layer");
    recording.clearPauseFlags = record("pause flags");
    recording.clearInfoSubject = record("info subject");
    recording.requestPanelRefresh = record("panel refresh");
    recording.clearMainSelection = record("main selection");
    recording.clearResourceBases = record("resource bases");
    recording.freeFaces = record("faces");
    recording.clearHints = record("hints");
    recording.releaseMouseCapture = record("mouse capture");
    recording.clearFocus = record("focus");
    recording.stopAllSounds = record("sounds");
    recording.drawMouseLayer = record("mouse layer");
    CloseGame(recording);
    // Comparing the whole list also catches a step that is left out or taken twice.
    EXPECT_EQ(steps, (std::vector<std::string>{"object layer", "pause flags", "info subject", "panel refresh",
                                               "main selection", "resource bases", "faces", "hints", "mouse capture",
                                               "focus", "sounds", "mouse layer"}));
}

TEST_P(GameStartTest, CloseGameLeavesNothingOfTheGameInTheInterface) {
    fixtures::RecordingSoundCalls sounds;
    auto* holder = shell::TDXControl::Create<MouseHolder>(screen, 0, 0, 10, 10, "Holder");
    // The same control holds both the hover and the focus, so the close has to let go of each of
    // them.
    shell::WidgetState.hover = holder;
    shell::TDXControl::SetFocus(holder);
    engine::GamePaused = PauseLabelShown = MultiplayerPaused = true;
    // Values unlike the cleared ones, so the close has to change both: the subject goes from 12 to
    // 0, the kind from 1 to 0xFF.
    SelectionInfo.subject = 12;
    SelectionInfo.kind = 1;
    // Lowered first because the close raises them: the panels must be drawn anew once their game
    // is gone.
    world::GameScreenRefreshRequest = world::InfoRefreshPending = false;
    shell::AddHint(u"Build a depot", 5000, 0, -1, -1);

    screen->CloseGame();
    EXPECT_FALSE(engine::GamePaused);
    EXPECT_FALSE(PauseLabelShown);
    EXPECT_FALSE(MultiplayerPaused);
    EXPECT_EQ(SelectionInfo.subject, 0);
    EXPECT_EQ(SelectionInfo.kind, 0xFF);
    EXPECT_TRUE(world::GameScreenRefreshRequest);
    EXPECT_TRUE(world::InfoRefreshPending);
    EXPECT_FALSE(world::MainSelectedObject);
    EXPECT_TRUE(shell::HintList.empty());
    // The control is told exactly once that it lost the mouse; merely setting the hover to nullptr
    // would leave the count at 0.
    EXPECT_EQ(holder->leaves, 1);
    EXPECT_EQ(shell::WidgetState.hover, nullptr);
    EXPECT_EQ(shell::WidgetState.focus, nullptr);
    EXPECT_EQ(sounds.stopAlls, 1);
    // TearDown does not reset this record, so the test does it itself; the kind 0xFF would
    // otherwise stay for later tests.
    SelectionInfo = {};
}

// The parameter is handed through to the dialog fixture. Without this line none of the TEST_P
// cases above would run.
INSTANTIATE_TEST_SUITE_P(Screen565, GameStartTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame

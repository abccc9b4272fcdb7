// The end of a game: the defeat's message and restart offer, what a victory writes inside and outside a campaign
// and where it may write, the debriefing's answers, what each code does to the game screen, the order and effect of
// the clean-up, and the game options through the profile settings.
#include "gameflow/game_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "gameflow/campaign_store.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "gameflow/message_lines.h"
#include "gameflow/mission_start.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "script/mission_result.h"
#include "script/mission_texts.h"
#include "script/script_game_state.h"
#include "script/values.h"
#include "tests/fixtures/campaign_files.h"
#include "world/common_hints.h"
#include "world/game_state.h"
#include "world/side_options.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace flow {
namespace {

namespace fs = std::filesystem;
using Log = std::vector<std::string>;

// Each line is a number, a tab and a text. Text 605 closes the defeat message; 596, 595, 590 and
// 592 are the buttons in the order they are shown.
const char* const EndTexts =
    "590\tLoad\n"
    "592\tMenu\n"
    "595\tQuick\n"
    "596\tRestart\n"
    "605\tTry again?\n";

// The query of the defeat as it was shown, answering with the button the test chose.
class QueryHooks final : public world::WorldHooks {
public:
    // Keeps what was shown and returns the preset answer, which is the index of a button counted
    // from 0.
    int32_t ShowQuery(std::u16string_view text, std::span<const std::u16string> buttons, bool flag) override {
        shownText = platform::Utf16ToUtf8(text);
        shownButtons.clear();
        // Joins the captions with a bar between them, so one string comparison checks their
        // number, order and wording.
        for (const std::u16string& b : buttons)
            shownButtons += (shownButtons.empty() ? "" : "|") + platform::Utf16ToUtf8(b);
        escapeAccepted = flag;
        return answer;
    }
    int32_t answer = 0;
    std::string shownText;
    std::string shownButtons;
    // Starts true, so that a false seen after the first query can only come from the call.
    bool escapeAccepted = true;
};

// The screens' side of the end of a game, noted in order.
class RecordingEndHooks final : public GameFlowHooks {
public:
    // The answer defaults to 0, for which VictoryResult gives code 1.
    int32_t RunDebriefing() override {
        log.push_back("RunDebriefing");
        return debriefingAnswer;
    }
    void HideGameScreen() override { log.push_back("HideGameScreen"); }
    void SendScreenCommand(int32_t command) override { log.push_back("Command " + std::to_string(command)); }
    void EndOfGame() override { log.push_back("EndOfGame"); }
    void BeforeNextCampaignMission() override { log.push_back("BeforeNextCampaignMission"); }
    void StartNextCampaignMission() override { log.push_back("StartNextCampaignMission"); }
    void AfterCampaignStart() override { log.push_back("AfterCampaignStart"); }
    // Logged as "Cleanup" to mark where the clean-up ran among the screen calls, since RunGameEnd
    // performs it without a hook for the whole.
    void FirstCleanupHook() override { log.push_back("Cleanup"); }

    int32_t debriefingAnswer = 0;
    Log log;
};

// Gives each test a reset world, a small text table and the end-of-game globals at known values.
// The query and the screens are replaced by recorders, so no window is needed and the order of
// calls can be compared.
class GameEndTest : public fixtures::CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        world::ResetWorldState();
        world::SetWorldHooks(&query);
        core::LoadTextTable(core::BuildTextTable(EndTexts, "test"), "test");
        zorl::MissionTextList().Clear();
        ResetEndState();
    }
    // The query recorder is a member of the test, so the world's pointer to it is cleared before
    // it goes. The base class is torn down last, after everything set up on top of it.
    void TearDown() override {
        ResetEndState();
        zorl::ClearScriptGameState();
        zorl::MissionTextList().Clear();
        core::ResetTextTable();
        world::SetWorldHooks(nullptr);
        CampaignTest::TearDown();
    }
    // These are globals that outlive a test. Resetting them both before and after keeps one test's
    // campaign mode, output file or flags out of the next.
    static void ResetEndState() {
        CampaignMode = false;
        CampaignAnswer = 1;
        StoreOutputFile.clear();
        RejectionFlag = false;
        WonFlag = false;
        QuickRestartAvailable = false;
        zorl::SavedAndLoaded = false;
        MusicCountdown = 0;
    }
    // Adds to the list without clearing it; a test that loops over cases has to clear it first.
    static void MissionTexts(std::initializer_list<std::u16string_view> lines) {
        for (std::u16string_view line : lines) zorl::MissionTextList().Add(line);
    }
    // A one-variable store in set 0, so that a written store is not empty.
    static void FillStore() {
        zorl::ScopedVar v;
        zorl::set_var_int(v.v, 5);
        StoreVariable("carried", v.v, 0);
    }

    QueryHooks query;
    RecordingEndHooks screen;
    // Must stay below screen: members are destroyed in reverse order, so the previous hooks return
    // before the recorder is gone.
    platform::ScopedDevice<GameFlowHooks> screenScope{CurrentGameFlowHooks, SetGameFlowHooks, &screen};
};

// The message is the line after "| key", closed with a full stop if it has none, then a space and
// text 605. With "| k" at index 1, index 2 gives "You lost", which becomes "You lost. Try again?".
// An empty message gets no full stop, so only " Try again?" is left.
TEST_F(GameEndTest, TheDefeatMessageComesFromTheLineAfterItsKey) {
    struct Case {
        const char* name;
        std::initializer_list<std::u16string_view> texts;
        const char* key;
        const char* message;
    } const cases[] = {
        {"the line after the key", {u"First", u"| k", u"You lost"}, "k", "You lost. Try again?"},
        {"a full stop is kept", {u"First", u"| k", u"You lost.", u"| j"}, "k", "You lost. Try again?"},
        {"the key is the last line", {u"First", u"| j", u"Other", u"| k"}, "k", " Try again?"},
        {"a missing key takes the first line", {u"First", u"| j", u"Other"}, "k", "First. Try again?"},
        {"no texts at all", {}, "k", " Try again?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zorl::MissionTextList().Clear();
        MissionTexts(c.texts);
        EXPECT_EQ(platform::Utf16ToUtf8(DefeatMessage(c.key)), c.message);
    }
}

// The code follows the button's meaning and not its index. Button 1 is Quick, code -2, when a
// quick restart is available; without it the buttons move up, button 1 is Load and the code is -3.
TEST_F(GameEndTest, TheDefeatOffersTheRestartsAndGivesTheChosenCode) {
    MissionTexts({u"| k", u"Lost"});
    struct Case {
        bool quickRestart;
        int32_t answer;
        const char* buttons;
        int32_t code;
    } const cases[] = {
        {true, 0, "Restart|Quick|Load|Menu", -1}, {true, 1, "Restart|Quick|Load|Menu", -2},
        {true, 2, "Restart|Quick|Load|Menu", -3}, {true, 3, "Restart|Quick|Load|Menu", -4},
        {false, 0, "Restart|Load|Menu", -1},      {false, 1, "Restart|Load|Menu", -3},
        {false, 2, "Restart|Load|Menu", -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + (c.quickRestart ? " with quick restart" : ""));
        QuickRestartAvailable = c.quickRestart;
        query.answer = c.answer;
        EXPECT_EQ(DefeatResult("k"), c.code);
        EXPECT_EQ(query.shownText, "Lost. Try again?");
        EXPECT_EQ(query.shownButtons, c.buttons);
        EXPECT_FALSE(query.escapeAccepted);
    }
}

// The store may be written below the game folder's Missions and UserProfiles only. A refused path
// writes nothing and still leaves the victory's code and the debriefing as they are.
TEST_F(GameEndTest, AVictoryOutsideACampaignWritesOnlyAnAllowedOutputFile) {
    OpenData({});
    SelectProfile();
    FillStore();
    // Joined to the folder names below without a separator, so it has to end in one.
    const std::string game = core::GameFolder();
    struct Case {
        std::string output;
        fs::path written;  // empty: nothing may be written
    } const cases[] = {
        {"", {}},
        {game + "Missions\\m\\out.txt", tree.Root() / "Missions" / "m" / "out.txt"},
        {game + "UserProfiles\\Tester\\kept.txt", tree.Root() / "UserProfiles" / "Tester" / "kept.txt"},
        {"..\\x.txt", {}},
        {"Saves\\x.txt", {}},
        {game + "Saves\\x.txt", {}},
        {game + "Missions\\..\\x.txt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        screen.log.clear();
        StoreOutputFile = c.output;
        // Lists the whole tree before the call, so that a file written to an unexpected place is
        // found as well as one at the refused path.
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(tree.Root())) files.push_back(entry.path());

        // The result is 1 for allowed, refused and empty output alike, as the debriefing answer
        // stays 0.
        EXPECT_EQ(VictoryResult(), 1);
        EXPECT_EQ(screen.log, Log{"RunDebriefing"});
        if (!c.written.empty()) {
            EXPECT_TRUE(fs::exists(c.written));
            EXPECT_EQ(fs::path(c.written).extension(), ".txt");
        } else {
            std::vector<fs::path> after;
            for (const auto& entry : fs::recursive_directory_iterator(tree.Root())) after.push_back(entry.path());
            // Only the log may have grown.
            for (const fs::path& p : after) {
                // The refusal itself is logged, so a log file may appear that was not in the first
                // listing.
                if (p.filename().string().rfind("LOG_", 0) == 0) continue;
                EXPECT_NE(std::find(files.begin(), files.end(), p), files.end()) << p;
            }
        }
    }
    // The log must quote a refused path exactly as it was given, not as it was resolved.
    const std::vector<std::string> lines = FlowLogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Campaign store not written to '..\\x.txt'"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Campaign store not written to 'Saves\\x.txt'"), lines.end());
}

// A victory adds a child to the current node, copies the script's result into it, makes it the
// current node and saves the store under its name. The second victory therefore hangs below the
// first and not beside it.
TEST_F(GameEndTest, ACampaignVictoryAddsTheWonMissionAndWritesItsStore) {
    OpenDataWithDefinition(
        u"CAMPAIGN Tree\r\n"
        u"MISSION 1 MAP 01 NEXT 2\r\n"
        u"MISSION 2 MAP 02 FINISH\r\n"
        u"END_OF_CAMPAIGN\r\n");
    SelectProfile();
    LoadCampaignDefinition("Am");
    FillStore();
    CampaignMode = true;
    // The root stands for a campaign with no mission won yet; the first won mission becomes its
    // child.
    CurrentCampaignNode = CampaignRoot();
    // Above the most a mission can give: the 7 medals are stored as 3, and the -2 further down as
    // 0.
    zorl::set_var_int(zorl::ScriptGameState.gainedMedals, 7);
    zorl::ScriptGameState.difficulty = 2;

    EXPECT_EQ(VictoryResult(), 1);
    ASSERT_EQ(CampaignRoot()->children.size(), 1u);
    const tcampsave* node = CampaignRoot()->children[0].get();
    EXPECT_EQ(node->medals, 3);
    EXPECT_EQ(node->difficulty, 2);
    EXPECT_TRUE(node->playedThrough);
    // The move to the new node is what makes the next victory continue the chain.
    EXPECT_EQ(CurrentCampaignNode.get(), node);
    // The one save file bears the node's name, so a change to how nodes are named also changes the
    // files.
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{node->name + ".tvp"});

    // Loaded from a save, the mission was not played through; negative medals count as none.
    zorl::SavedAndLoaded = true;
    zorl::set_var_int(zorl::ScriptGameState.gainedMedals, -2);
    EXPECT_EQ(VictoryResult(), 1);
    const tcampsave* second = CurrentCampaignNode.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->parent, node);
    EXPECT_EQ(second->medals, 0);
    EXPECT_FALSE(second->playedThrough);
}

// With no campaign and no output file set, only the debriefing's answer decides. 701 and 702 both
// lead to code 4, 700 to the same -4 as the defeat's Menu button, and 0 and 703 to the plain 1.
TEST_F(GameEndTest, TheDebriefingAnswerChoosesTheNextStep) {
    struct Case {
        int32_t answer;
        int32_t code;
    } const cases[] = {{0, 1}, {700, -4}, {701, 4}, {702, 4}, {703, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        screen.debriefingAnswer = c.answer;
        EXPECT_EQ(VictoryResult(), c.code);
    }
}

// Codes 2, 3 and -4 share one path and differ only in the flag they set. Code 4 skips hiding the
// screen and EndOfGame, and cleans up between the two campaign steps. The restart and load codes
// just send a command: a defeat answered with Quick gives -2, which sends 595. Codes 0 and 10 do
// nothing.
TEST_F(GameEndTest, EachCodeEndsTheGameItsWay) {
    struct Case {
        int32_t code;
        Log log;
        bool rejection;
        bool won;
    } const cases[] = {
        {1, {"HideGameScreen"}, false, false},
        {2, {"HideGameScreen", "Cleanup", "EndOfGame"}, true, false},
        {3, {"HideGameScreen", "Cleanup", "EndOfGame"}, false, true},
        {-4, {"HideGameScreen", "Cleanup", "EndOfGame"}, false, false},
        {4,
         {"BeforeNextCampaignMission", "Cleanup", "StartNextCampaignMission", "AfterCampaignStart", "Command 701"},
         false,
         false},
        {-3, {"Command 590"}, false, false},
        {-2, {"Command 595"}, false, false},
        {-1, {"Command 596"}, false, false},
        {10, {}, false, false},
        {0, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        screen.log.clear();
        // Cleared for each case, or the flag left by code 2 or 3 would show up in the cases after
        // it.
        RejectionFlag = false;
        WonFlag = false;
        RunGameEnd(c.code);
        EXPECT_EQ(screen.log, c.log);
        EXPECT_EQ(RejectionFlag, c.rejection);
        EXPECT_EQ(WonFlag, c.won);
    }
}

// Puts a recorder in place of each clean-up step, so the log shows the order in which
// EndGameCleanup calls them, without touching the real world, sounds or packs.
TEST_F(GameEndTest, TheCleanupRunsInItsOrder) {
    Log log;
    // Makes a step that logs its name. The name is captured by value because the parameter is gone
    // when the step runs; the log is captured by reference and must outlive the calls.
    auto note = [&log](const char* name) { return [&log, name] { log.push_back(name); }; };
    // Filled by position, so the entries must follow the order of the struct's fields. A swapped
    // pair here would make the log wrong even if the calls were in order.
    const CleanupCalls calls{
        note("stopAllSounds"),
        note("freeScripts"),
        note("freeUnitGroups"),
        note("clearWorld"),
        note("freeGameView"),
        note("clearCampaignStore"),
        note("freeUnitNames"),
        note("freeMissionDialogueTexts"),
        note("releaseGroupTasks"),
        note("stopAmbientSounds"),
        note("freeAreas"),
        note("firstCleanupHook"),
        note("clearPlacementPreview"),
        note("secondCleanupHook"),
        note("unlinkSpeechPack"),
        note("releaseGroundPak"),
        note("clearMessageLines"),
    };
    // Set to the opposite of what the clean-up must leave, so the checks below can't pass on
    // defaults.
    world::GameRunning = true;
    GroundPictureName = "ground";
    zorl::ScriptGameState.inGameVideo = true;
    EndGameCleanup(calls);
    EXPECT_EQ(log, (Log{"stopAllSounds", "freeScripts", "freeUnitGroups", "clearWorld", "freeGameView",
                        "clearCampaignStore", "freeUnitNames", "freeMissionDialogueTexts", "releaseGroupTasks",
                        "stopAmbientSounds", "freeAreas", "firstCleanupHook", "clearPlacementPreview",
                        "secondCleanupHook", "unlinkSpeechPack", "releaseGroundPak", "clearMessageLines"}));
    EXPECT_FALSE(world::GameRunning);
    EXPECT_TRUE(GroundPictureName.empty());
    EXPECT_FALSE(zorl::ScriptGameState.inGameVideo);
    // The music falls silent for one tick only when it was not silenced already.
    EXPECT_EQ(MusicCountdown, 1);
    // A countdown already running keeps its value: 0 became 1 above, while 40 must stay 40.
    MusicCountdown = 40;
    EndGameCleanup(calls);
    EXPECT_EQ(MusicCountdown, 40);
}

// Called without arguments, the clean-up runs its real steps, so this test looks at the state they
// leave behind.
TEST_F(GameEndTest, TheCleanupLeavesNoLinkNorMessageLine) {
    Log links;
    // Notes both directions, so an unwanted link would show up as well as a missing unlink.
    platform::ScopedHook speech(SetSpeechPackLinkHook, [&links](const std::string& name, bool link) {
        links.push_back((link ? "link " : "unlink ") + name);
    });
    MissionSpeechPack = "amam05";
    MessageLines.lines[0] = u"^FFFFFFHold on";
    // The line is written straight into the array, so its count has to be set by hand.
    MessageLines.count = 1;
    FillStore();
    EndGameCleanup();
    EXPECT_EQ(links, Log{"unlink amam05"});
    // The emptied name is what keeps the second clean-up from unlinking the same pack again.
    EXPECT_TRUE(MissionSpeechPack.empty());
    EXPECT_EQ(MessageLines.count, 0);
    EXPECT_FALSE(HasStoredVariable("carried", 0));
    // A second clean-up has nothing left to unlink.
    EndGameCleanup();
    EXPECT_EQ(links, Log{"unlink amam05"});
}

TEST_F(GameEndTest, TheOptionsComeFromTheProfileAndGoToTheOwnSide) {
    OpenData({});
    // A profile with nothing saved yet, so the load has to give the defaults.
    SelectProfile("Fresh");
    // 9 is none of the defaults, so a value the load fails to set stays visible.
    world::GameOptions = {9, 9, 9, 9, 9};
    world::CommonHintsShown = 9;
    world::WeaponHintsShown[2] = 9;
    LoadGameOptions();
    EXPECT_EQ(world::GameOptions, (std::array<uint8_t, 5>{1, 0, 0, 1, 0}));
    EXPECT_EQ(world::CommonHintsShown, 0);
    // The words are counted from 1, and the last one is included.
    for (int32_t word = 1; word <= LoadedWeaponHintWords; ++word) EXPECT_EQ(world::WeaponHintsShown[word], 0);

    // Saved and loaded back.
    world::GameOptions = {0, 1, 1, 0, 1};
    // Each of the five values differs from its default, 1 against 0 or 0 against 1, so a load that
    // fell back to the defaults would be noticed.
    SaveGameOptions();
    // Zeroed in between, so the values checked can only come from the profile.
    world::GameOptions = {};
    LoadGameOptions();
    EXPECT_EQ(world::GameOptions, (std::array<uint8_t, 5>{0, 1, 1, 0, 1}));

    // Applied only to a running game, and only to the own side.
    world::PlayerSide = 3;
    world::GameRunning = false;
    ApplyGameOptions();
    EXPECT_EQ(world::SideHoldMode[3], 0);
    world::GameRunning = true;
    ApplyGameOptions();
    // Options 1 to 4 go to hold mode, wounded, non-soldier and vehicle retreat in that order: {0,
    // 1, 1, 0, 1} gives 1, 1, 0, 1. Option 0 has no table among these.
    EXPECT_EQ(world::SideHoldMode[3], 1);
    EXPECT_EQ(world::SideWoundedRetreat[3], 1);
    EXPECT_EQ(world::SideNonSoldierRetreat[3], 0);
    EXPECT_EQ(world::SideVehicleRetreat[3], 1);
    // The neighbours of side 3 must stay untouched.
    EXPECT_EQ(world::SideHoldMode[2], 0);
    EXPECT_EQ(world::SideVehicleRetreat[4], 0);

    // In a multiplayer game the hashed tables stay as every machine holds them: the choices travel as commands.
    const auto tables = {&world::SideHoldMode, &world::SideWoundedRetreat, &world::SideNonSoldierRetreat,
                         &world::SideVehicleRetreat};
    // Clears what the single-player part wrote, since the check is for zeros.
    for (auto* table : tables) table->Fill(0);
    world::MultiplayerGame = true;
    // Options 1 to 4 are all set, so a write to any of the four tables would show.
    world::GameOptions = {0, 1, 1, 1, 1};
    ApplyGameOptions();
    for (const auto* table : tables) EXPECT_EQ((*table)[3], 0);
    // ResetEndState does not cover these two flags, so the test puts them back itself.
    world::MultiplayerGame = false;
    world::GameRunning = false;
}

}  // namespace
}  // namespace flow

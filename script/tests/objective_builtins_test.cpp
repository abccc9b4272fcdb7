// The objectives, hint and interface built-ins run as mission scripts: objectives sections of the mission texts
// with the display list they leave and the window they open, the campaign hints with their references, and the
// built-ins that reach the program around the game (change of map, gamma, sounds, withdrawn music built-ins,
// exclamations, the scripts' own event, the multiplayer settings and scores).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/exclamation_switches.h"
#include "platform/text.h"
#include "script/builtins_interface.h"
#include "script/objectives.h"
#include "script/tests/mission_text_fixture.h"
#include "script/tests/script_world_fixture.h"
#include "world/common_hints.h"
#include "world/game_state.h"
#include "world/message_log.h"

namespace zorl::testing {
namespace {

constexpr std::string_view ObjectiveTexts =
    "# First\n"
    "ADD SECONDARY scouts\n"
    "Find the scouts\n"
    "add Main bridge\n"
    "Hold the bridge\n"
    "#\n"
    "# Twice\n"
    "ADD MAIN bridge\n"
    "Hold the bridge again\n"
    "OUT BRIDGE\n"
    "#\n"
    "# Optional\n"
    "ADD OPTIONALY k1\n"
    "First choice\n"
    "ADD OPTIONAL k2\n"
    "Second choice\n"
    "#\n"
    "# Quiet\n"
    "DND\n"
    "#\n"
    "# Odd\n"
    "ADD X rest\n"
    "Odd one\n"
    "#\n"
    "# Open\n"
    "CHG scouts\n"
    "Scouts found\n"
    "DEL k1\n"
    "ADD MAIN tail";

class ObjectiveBuiltinsTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        RecordHooks();
        core::LoadTextTable(
            core::BuildTextTable("379\tHint\n625\tMain goals\n626\tSide goals\n627\tExtra goals\n", "test"), "test");
        world::GameOptions[world::GameOption::AutoMissionObjectives] = 1;
    }
    void TearDown() override {
        core::ResetTextTable();
        world::HintTexts = nullptr;
        engine::ExclamationsOff = false;
        engine::VideoExclamations = false;
        MultiplayerScores.fill(0);
        MultiplayerSettings.fill(0);
        PendingMapChange.clear();
        ChangeMapRequested = false;
        ScriptWorldTest::TearDown();
    }

    // Runs the text as the body of a starting block, one tick; the hook calls of the compilation are left out.
    void Run(const std::string& body) {
        Compile("starting begin " + body + " end;");
        scriptHooks.calls.clear();
        RecordHooks().ClearCalls();
        log.clear();
        RunTicks(1);
    }

    // The log with each fault report shortened to its message (without the report's closing "!").
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const ScriptLogLine& line : log) {
            std::string text = line.text;
            if (text.starts_with("Runtime error at ") && text.ends_with('!')) {
                const size_t from = text.find(": ") + 2;
                text = "fault " + text.substr(from, text.size() - 1 - from);
            }
            lines.push_back(text);
        }
        return lines;
    }

    static std::vector<tobjective_params> Params() {
        std::vector<tobjective_params> params;
        for (const ObjectiveLine& line : ObjectiveList) params.push_back(line.params);
        return params;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Objectives

TEST_F(ObjectiveBuiltinsTest, SectionsAddStrikeAndOrderObjectivesUnderTheirHeadings) {
    LoadMissionTextFile(ObjectiveTexts);
    Run("DebugLog(ChangeMissionObjectives('first'));");
    EXPECT_EQ(Lines(), std::vector<std::string>{"1"});
    // The window shows the new objectives as new, type 1 first; the list kept afterwards holds them as old.
    ASSERT_EQ(scriptHooks.shownObjectives.size(), 1u);
    EXPECT_EQ(scriptHooks.shownObjectives[0],
              (std::vector<std::string>{"TMain goals", "NHold the bridge", "TSide goals", "NFind the scouts"}));
    EXPECT_EQ(ObjectivesDisplay,
              (std::vector<std::string>{"TMain goals", "OHold the bridge", "TSide goals", "OFind the scouts"}));
    EXPECT_EQ(Params(), (std::vector<tobjective_params>{{1, 'O', "bridge"}, {3, 'O', "scouts"}}));

    // The same key again keeps two; OUT strikes out only the first.
    Run("ChangeMissionObjectives('Twice');");
    EXPECT_EQ(ObjectivesDisplay, (std::vector<std::string>{"TMain goals", "XHold the bridge", "OHold the bridge again",
                                                           "TSide goals", "OFind the scouts"}));

    // Both spellings give type 2, the key being what follows the word and its blank.
    Run("ChangeMissionObjectives('OPTIONAL');");
    EXPECT_EQ(Params(),
              (std::vector<tobjective_params>{
                  {1, 'X', "bridge"}, {1, 'O', "bridge"}, {2, 'O', "k1"}, {2, 'O', "k2"}, {3, 'O', "scouts"}}));
    EXPECT_EQ(ObjectivesDisplay[3], "TExtra goals");
}

TEST_F(ObjectiveBuiltinsTest, QuietUnknownMissingAndUnclosedSections) {
    LoadMissionTextFile(ObjectiveTexts);
    Run("ChangeMissionObjectives('First'); ChangeMissionObjectives('Optional');");
    const std::vector<std::string> before = ObjectivesDisplay;

    // Only DND before the "#": nothing changes and nothing shows. A missing section changes nothing either.
    for (const char* section : {"Quiet", "Missing"}) {
        SCOPED_TRACE(section);
        Run(std::string("DebugLog(ChangeMissionObjectives('") + section + "'));");
        EXPECT_EQ(Lines(), std::vector<std::string>{section == std::string("Quiet") ? "1" : "0"});
        EXPECT_TRUE(scriptHooks.calls.empty());
        EXPECT_EQ(ObjectivesDisplay, before);
    }

    // An unknown type word is reported with the rest of the line and kept as type 0, in front, with no heading.
    Run("DebugLog(ChangeMissionObjectives('Odd'));");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"fault Unknown objective type 'X rest'", "1"}));
    EXPECT_EQ(ObjectiveList.front().params, (tobjective_params{0, 'O', "X rest"}));
    EXPECT_EQ(ObjectivesDisplay.front(), "OOdd one");
    EXPECT_TRUE(scriptHooks.calls.empty());

    // Without a closing "#" the section reads to the end of the list; the last ADD has no text and adds nothing.
    Run("DebugLog(ChangeMissionObjectives('Open'));");
    EXPECT_EQ(Lines(), std::vector<std::string>{"1"});
    EXPECT_EQ(Params(), (std::vector<tobjective_params>{
                            {0, 'O', "X rest"}, {1, 'O', "bridge"}, {2, 'O', "k2"}, {3, 'O', "scouts"}}));
    EXPECT_EQ(ObjectivesDisplay.back(), "OScouts found");
}

TEST_F(ObjectiveBuiltinsTest, WithoutTheAutomaticOptionTheWindowStaysShut) {
    LoadMissionTextFile(ObjectiveTexts);
    world::GameOptions[world::GameOption::AutoMissionObjectives] = 0;
    Run("ChangeMissionObjectives('First');");
    EXPECT_TRUE(scriptHooks.shownObjectives.empty());
    EXPECT_EQ(ObjectivesDisplay[1], "OHold the bridge");
}

// ---------------------------------------------------------------------------------------------------------------
// Hints

class HintBuiltinsTest : public ObjectiveBuiltinsTest {
protected:
    void SetUp() override {
        ObjectiveBuiltinsTest::SetUp();
        world::HintTexts = std::make_unique<core::TUnicodeStringList>();
        for (const char16_t* line : {u"  am03 hint x name ", u"//see AM03 HINT X REAL", u"---", u"AM03 HINT X REAL",
                                     u"Title line", u"[picture", u"$sound", u"", u"Second line", u"Third line", u"---",
                                     u"AM03 HINT X LOOP", u"//see am03 hint x loop", u"---", u"AM03 HINT X LOST",
                                     u"//see AM03 HINT X NOWHERE", u"AM03 HINT X OPEN", u"Text without end"})
            world::HintTexts->Add(line);
        world::CurrentCampaign = 1;
        world::CurrentMission = 3;
        world::ClearMessageLog();
    }
};

TEST_F(HintBuiltinsTest, AFoundHintGoesToTheScreenAndTheMessageLog) {
    Run("DebugLog(HintSpec('Name', 2)); DebugLog(Hint('real'));");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1", "1"}));
    // The first line stands as a title above a blank line; an empty line is a blank; "[" and "$" lines are skipped.
    const std::string text = "\rTitle line \r\rSecond line\rThird line";
    EXPECT_EQ(RecordHooks().Calls(fixtures::HookGroup::Shell),
              (std::vector<std::string>{"AddHint(\"" + text + "\", 0, 2, -1, -1)",
                                        "AddHint(\"" + text + "\", 0, 0, -1, -1)"}));
    ASSERT_EQ(world::MessageLog->size(), 2u);
    const world::TDialogLog& entry = world::MessageLog->front();
    EXPECT_EQ(platform::Utf16ToUtf8(entry.text), "Hint: Title line \r\rSecond line\rThird line");
    EXPECT_EQ(entry.kind, 1);
    EXPECT_EQ(entry.jumpKind, 4);
}

TEST_F(HintBuiltinsTest, MissingUnfinishedCircularAndOutsideACampaign) {
    struct Case {
        const char* name;
        int32_t campaign;
        int32_t mission;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // The key of another mission number is another key.
        {"name", 1, 4, {"fault Hint not found: AM04 HINT X NAME", "0"}},
        // A reference to a key that no line holds is reported under that key.
        {"lost", 1, 3, {"fault Hint not found: AM03 HINT X NOWHERE", "0"}},
        {"open", 1, 3, {"---"}},
        {"loop", 1, 3, {"---"}},
        {"name", 0, 3, {"---"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in campaign " + std::to_string(c.campaign));
        world::CurrentCampaign = static_cast<uint8_t>(c.campaign);
        world::CurrentMission = static_cast<uint8_t>(c.mission);
        Run(std::string("DebugLog(Hint('") + c.name + "'));");
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_TRUE(RecordHooks().Calls(fixtures::HookGroup::Shell).empty());
        EXPECT_TRUE(world::MessageLog->empty());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The program around the game

TEST_F(ObjectiveBuiltinsTest, InterfaceBuiltinsReachTheirHooksAndCells) {
    scriptHooks.brightness = 3;
    scriptHooks.gamma = 7;
    scriptHooks.musicPlaying = true;
    MultiplayerSettings[29] = 41;
    struct Case {
        const char* body;
        std::vector<std::string> lines;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"DebugLog([GetGraphicsGamma, GetGraphicsBrightness]); SetGraphicsGamma(12); SetGraphicsBrightness(-4);",
         {"[7,3]"},
         {"SetGammaRamp(3, 12)", "SetGammaRamp(-4, 7)"}},
        // The position is not used.
        {"PlaySoundXY(1, 2, 'x'); PlaySoundXY(100, 200, 'x'); PlaySoundXY(1, 2, '..\\x'); PlaySoundXY(1, 2, 'a\\b');",
         {"fault PlaySoundXY: bad file name", "fault PlaySoundXY: bad file name"},
         {"PlaySoundFile(x.wav)", "PlaySoundFile(x.wav)"}},
        {"StopMusic; PlayMusic('a'); PlayMusicNoLoop('a'); AddMusic('a'); InsertMusic('a'); DebugLog(MusicIsPlaying);",
         {"fault StopMusic: obsolete ZORL function not supported.",
          "fault PlayMusic: obsolete ZORL function not supported.",
          "fault PlayMusicNoLoop: obsolete ZORL function not supported.",
          "fault AddMusic: obsolete ZORL function not supported.",
          "fault InsertMusic: obsolete ZORL function not supported.", "1"},
         {}},
        {"ExitGame; MultiplayerCRC; DebugLogAll;", {}, {"CloseMainWindow"}},
        {"DebugLog([GetMultiplayerSetting(29), GetMultiplayerSetting(30), GetMultiplayerSetting(-1)]);",
         {"[41,0,0]"},
         {}},
        {"DebugLog(GetMultiScore(9)); SetMultiScore(2, 7); SetMultiScore(0, 5); SetMultiScore(9, 5);"
         "DebugLog([GetMultiScore(2), GetMultiScore(8)]); ResetMultiScore; DebugLog(GetMultiScore(2));",
         {"---", "[7,0]", "0"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Run(c.body);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(scriptHooks.calls, c.calls);
    }
    EXPECT_EQ(MultiplayerScores, (std::array<int32_t, 8>{}));

    // A mission start's reset of the scripts' side of the game clears the scores and keeps the settings.
    Run("SetMultiScore(8, -3);");
    ResetScriptGameState();
    EXPECT_EQ(MultiplayerScores, (std::array<int32_t, 8>{}));
    EXPECT_EQ(MultiplayerSettings[29], 41);
}

TEST_F(ObjectiveBuiltinsTest, ExclamationSwitches) {
    Run("DisableExclamations; EnableVideoExclamations;");
    EXPECT_TRUE(engine::ExclamationsOff);
    EXPECT_TRUE(engine::VideoExclamations);
    Run("EnableExclamations; DisableVideoExclamations;");
    EXPECT_FALSE(engine::ExclamationsOff);
    EXPECT_FALSE(engine::VideoExclamations);
}

TEST_F(ObjectiveBuiltinsTest, RaiseZorlEventRunsTheHandlerInsideTheCall) {
    Compile(
        "starting begin DebugLog('before'); RaiseZorlEvent(4); DebugLog('after'); end;"
        "on ZorlEvent(n) do DebugLog(['event', n]);");
    RunTicks(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\"before\"", "[\"event\",4]", "\"after\""}));
}

TEST_F(ObjectiveBuiltinsTest, ChangeMapAsksForTheMapAndKeepsTheStore) {
    world::SetProfileName("Ann");
    struct Case {
        const char* map;
        const char* pending;  // "" none asked for
    };
    const Case cases[] = {
        {"%m2", "__am\\m2"}, {"m3", "m3"}, {"..\\m2", ""}, {"%..\\m2", ""}, {"%a\\m2", ""}, {"%", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        PendingMapChange.clear();
        ChangeMapRequested = false;
        Compile(std::string("starting begin ChangeMap(0, '") + c.map + "'); end;");
        SetScriptMission("__am\\m1");
        scriptHooks.calls.clear();
        log.clear();
        RunTicks(1);
        SetScriptMission("test");
        EXPECT_EQ(PendingMapChange, c.pending);
        EXPECT_EQ(ChangeMapRequested, *c.pending != '\0');
        if (*c.pending != '\0') {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(scriptHooks.calls, std::vector<std::string>{"SaveCampaignStore(" + core::UserProfileFolder() +
                                                                  "Ann\\TempSaves\\tmp.txt, 0, 1)"});
        } else {
            EXPECT_EQ(Lines(), std::vector<std::string>{"fault ChangeMap: bad file name"});
            EXPECT_TRUE(scriptHooks.calls.empty());
        }
    }
}

}  // namespace
}  // namespace zorl::testing

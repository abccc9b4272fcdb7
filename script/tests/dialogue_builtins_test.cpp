// The side, camera, speech and question built-ins run as mission scripts on a 20 x 16 flat map: the attitudes and
// allied-victory flags, the camera target and the view jump, the spoken lines of the mission texts with their
// speech files, waits and message log entries, and the questions through the query dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_setup.h"
#include "platform/text.h"
#include "script/builtins_general.h"
#include "script/script_game_state.h"
#include "script/tests/mission_text_fixture.h"
#include "script/tests/script_world_fixture.h"
#include "script/threads.h"
#include "script/wait_queries.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/object_table.h"

namespace zorl::testing {
namespace {

using world::tclovek;

// Spoken lines, questions and a heading of another kind between them.
constexpr std::string_view SpeechTexts =
    "$ DHello\n"
    "- Hello~ there\n"
    "$ DBye\n"
    "- Bye\n"
    "$ x..\\..\\y\n"
    "- Sneaky\n"
    "? QWhere\n"
    "Where to?\n"
    "- A\n"
    "- B\n"
    "- C\n"
    "? QAlone\n"
    "Only one way\n"
    "- Go\n"
    "? QOdd\n"
    "Odd?\n"
    "- first\n"
    "\n"
    "-\n"
    "- ?stop\n"
    "- never\n"
    "? QLast\n"
    "Last one\n"
    "- X";

// A message log entry as text, kind, jump kind and its two values.
struct LogEntry {
    std::string text;
    int32_t kind;
    int32_t jump;
    int32_t x;
    int32_t y;
    friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

void PrintTo(const LogEntry& e, std::ostream* os) {
    *os << "{\"" << e.text << "\", " << e.kind << ", " << e.jump << ", " << e.x << ", " << e.y << "}";
}

const std::string Dashes(46, '-');

// Sound 7 plays until the tick counter reaches `stopTick`.
class SpeechSoundQueries final : public WaitQueries {
public:
    bool SoundPlaying(int32_t sound) override {
        asked.push_back(sound);
        return sound == 7 && world::CurrentTick < stopTick;
    }
    int32_t stopTick = 0;
    std::vector<int32_t> asked;
};

class SpeechBuiltinsTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        RecordHooks();
        MakeFlatMap(20, 16);
        world::CameraTarget = {};
        world::CameraGlide = 0;
        LoadMissionTextFile(SpeechTexts);
        world::CharNameTexts.Clear();
        for (const char16_t* line : {u"Nobody", u"No One", u"Hero", u"John Hero", u"Weak", u"Will Weak"})
            world::CharNameTexts.Add(line);
        world::CurrentCampaign = 1;
        world::CurrentMission = 5;
    }
    void TearDown() override {
        core::SetVideoFolderSuffix("\\");
        world::CharNameTexts.Clear();
        world::CameraTarget = {};
        world::CameraGlide = 0;
        ScriptWorldTest::TearDown();
    }

    // A placed human of side 1 at (x, y) named `name`.
    tclovek* Human(int32_t number, int32_t x, int32_t y, const char* name = "Hero") {
        tclovek* human = Put<tclovek>(number, 1, x, y);
        human->name = name;
        human->nation = 1;
        human->placed = true;
        return human;
    }

    // Runs the text as the body of a starting block, one tick; the hook calls of the compilation are left out.
    void Run(const std::string& body) {
        Compile("starting begin " + body + " end;");
        scriptHooks.calls.clear();
        RunTicks(1);
    }

    static std::vector<LogEntry> MessageLogEntries() {
        std::vector<LogEntry> entries;
        if (world::MessageLog == nullptr) return entries;
        for (const world::TDialogLog& e : *world::MessageLog)
            entries.push_back({platform::Utf16ToUtf8(e.text), e.kind, e.jumpKind, e.x, e.y});
        return entries;
    }

    std::vector<std::string> QueryCalls() { return RecordHooks().Calls(fixtures::HookGroup::Interface); }
};

// ---------------------------------------------------------------------------------------------------------------
// Sides

TEST_F(SpeechBuiltinsTest, AttitudesAndAlliedVictoryFlagsChangeOnlyForSidesZeroToEight) {
    Run("SetAttitude(1, 2, 0, true); SetAttitude(3, 4, 0, true);"
        "DebugLog([SetAttitude(1, 2, 2, false), GetAttitude(1, 2), GetAttitude(2, 1)]);"
        "DebugLog([SetAttitude(3, 4, 1, true), GetAttitude(3, 4), GetAttitude(4, 3)]);"
        "DebugLog([SetAttitude(9, 1, 2, true), SetAttitude(1, -1, 2, true), GetAttitude(9, 1), GetAttitude(1, 9)]);"
        "DebugLog([SetAttitude(0, 8, 2, false), GetAttitude(0, 8), GetAttitude(8, 0)]);"
        "DebugLog([SetAlliedVictory(9, 1), GetAlliedVictory(9), SetAlliedVictory(-1, 1)]);"
        "DebugLog([SetAlliedVictory(2, false), GetAlliedVictory(2), SetAlliedVictory(2, 7), GetAlliedVictory(2)]);");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{
                              "[1,2,0]",  // one way only
                              "[1,1,1]",  // both ways
                              "[0,0,0,0]",
                              "[1,2,0]",
                              "[0,0,0]",
                              "[1,0,1,1]",
                          }));
    EXPECT_EQ(world::SideAttitudes[1][2], 2);
    EXPECT_EQ(world::AlliedVictory[2], 1);  // a flag, not the integer given
}

// ---------------------------------------------------------------------------------------------------------------
// The camera

TEST_F(SpeechBuiltinsTest, CentringOnUnitsAveragesThePlacedUnitsOutsideVehicles) {
    Human(2, 10, 5);
    Human(3, 13, 5);
    // Inside a vehicle far to the right, and one not placed: neither counts.
    tclovek* passenger = Human(4, 19, 15);
    passenger->container = Put<world::tvehicle>(5, 1, 19, 15);
    Human(6, 1, 1)->placed = false;
    Run("DebugLog([CenterOnUnits([2, 3, 4, 5, 6, 0, 999, 2001, -3]), 0]);");
    // The vehicle itself is not placed: 10 + 13 over 2 units, the fraction dropped.
    ASSERT_EQ(LogTexts(), (std::vector<std::string>{"[1,0]"}));
    EXPECT_EQ(world::CameraTarget, (world::CameraHex{11, 5}));

    struct Case {
        const char* call;
        const char* result;
        world::CameraHex target;  // the target after the call, which was (3, 3) before it
    };
    const Case cases[] = {
        {"CenterOnXY(12, 7)", "1", {12, 7}},         {"CenterOnXY(60, 7)", "0", {3, 3}},
        {"CenterOnXY(4, -1)", "0", {3, 3}},          {"CenterOnUnits([])", "0", {3, 3}},
        {"CenterOnUnits([4, 6, 999])", "0", {3, 3}},  // nobody who counts
        {"CenterOnUnits(3)", "1", {13, 5}},           // a single number is a list of itself
        {"CenterNowOnUnits([2, 3])", "1", {-1, -1}},  // the view jumps and the target is dropped
        {"CenterNowOnUnits([6])", "0", {3, 3}},      {"CenterNowOnXY(30, 30)", "0", {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        world::CameraTarget = {3, 3};
        world::CameraGlide = 77;
        log.clear();
        Run(std::string("DebugLog(") + c.call + ");");
        EXPECT_EQ(LogTexts(), (std::vector<std::string>{c.result}));
        EXPECT_EQ(world::CameraTarget, c.target);
    }
    // Only CenterOnXY starts a new glide.
    world::CameraGlide = 77;
    Run("CenterOnXY(5, 5);");
    EXPECT_EQ(world::CameraGlide, 0);
}

TEST_F(SpeechBuiltinsTest, CentringNowPutsTheHexInTheMiddleOfTheWindowAndKeepsTheViewOnTheMap) {
    Human(2, 8, 6);
    Human(3, 12, 8);
    const world::ViewState small{1000, 1000, 160, 96, 160, 96};
    const world::ViewState tall{1000, 1000, 160, 400, 160, 400};
    const int32_t lastRow = world::MapGrid->lastRow;
    const world::HexPos corner{world::MapGrid->rowLastColumn[lastRow], lastRow};
    const std::string cornerCall = "CenterNowOnXY(" + std::to_string(corner.x) + ", " + std::to_string(corner.y) + ")";
    struct Case {
        const char* call;
        world::ViewState view;
        world::HexPos hex;  // the hex that should be in the middle
        bool clamped;       // the view meets the map's right edge and, taller than it, starts at its top
    };
    const Case cases[] = {
        {"CenterNowOnXY(10, 7)", small, {10, 7}, false},
        {"CenterNowOnUnits([2, 3])", small, {10, 7}, false},
        {cornerCall.c_str(), tall, corner, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        world::ViewOrigin = c.view;
        log.clear();
        Run(std::string("DebugLog(") + c.call + ");");
        EXPECT_EQ(LogTexts(), (std::vector<std::string>{"1"}));
        const world::ScreenPos middle = world::HexToScreen(c.hex.x, c.hex.y);
        const int32_t halfWidth = c.view.width1 / 2, halfHeight = c.view.height1 / 2;
        if (!c.clamped) {
            // The view keeps to even pixels.
            EXPECT_EQ(world::ViewOrigin.x, (middle.x - halfWidth) & ~1);
            EXPECT_EQ(world::ViewOrigin.y, (middle.y - halfHeight) & ~1);
        } else {
            // Half the window right of and below the last hex lies off the map: the view ends at its right edge
            // and, taller than the map, starts at its top.
            const core::Rectangle& bounds = world::MapGrid->scrollBounds;
            ASSERT_LT(bounds.right, middle.x + halfWidth);
            ASSERT_LT(bounds.bottom, middle.y + halfHeight);
            ASSERT_LT(bounds.bottom - bounds.top, c.view.height2);
            EXPECT_EQ(world::ViewOrigin.x, bounds.right - c.view.width2);
            EXPECT_EQ(world::ViewOrigin.y, bounds.top);
        }
    }
    world::ViewOrigin = small;
    Run("DebugLog(CenterNowOnXY(-1, 2));");
    EXPECT_EQ(world::ViewOrigin.x, small.x);  // a hex off the map moves nothing
}

// ---------------------------------------------------------------------------------------------------------------
// Spoken lines

TEST_F(SpeechBuiltinsTest, WhoMaySpeakWhatPlaysAndWhatTheMessageLogReceives) {
    Human(2, 5, 5);
    tclovek* weak = Human(3, 6, 5, "Weak");
    weak->lives = 200;
    tclovek* asleep = Human(4, 7, 5);
    asleep->sleepTicks = 10;
    // Stimulated: of nation 2, on a side with technology 5.
    tclovek* stimulated = Human(6, 8, 5, "Weak");
    stimulated->lives = 200;
    stimulated->nation = 2;
    world::SideTechState[5][1].researched = 1;
    Put<world::tvehicle>(5, 1, 9, 5);

    const LogEntry separator{"", 0, 4, 0, 0};
    const auto line = [](const std::string& text, int32_t unit) { return LogEntry{text, 0, 1, -1, unit}; };
    struct Case {
        const char* before;  // statements before the call
        const char* call;
        int32_t campaign;
        const char* result;
        std::vector<std::string> hooks;
        std::vector<LogEntry> messages;
    };
    const std::string hello = "PlayDialogLine(2, Am\\05\\05_Hello, Hello~ there, 0)";
    const std::vector<LogEntry> heroSays{separator, line("John Hero: Hello there", 2)};
    const Case cases[] = {
        {"", "Say(2, 'DHello')", 1, "1", {hello}, heroSays},
        {"", "SayNoFace(2, 'DHello')", 1, "1", {hello}, heroSays},
        {"", "SayNoName(2, 'DHello')", 1, "1", {hello}, heroSays},
        {"", "ForceSayNoName(2, 'DHello')", 1, "1", {hello}, heroSays},
        {"", "ForceSayNoFace(2, 'DHello')", 1, "1", {hello}, heroSays},
        // Case ignored in the search; the stem keeps the identifier as the script wrote it.
        {"", "Say(2, 'dhello')", 1, "1", {"PlayDialogLine(2, Am\\05\\05_hello, Hello~ there, 0)"}, heroSays},
        {"",
         "SayRadio(2, 'DBye')",
         3,
         "1",
         {"PlayRadioSound(Ru\\05\\05_Bye)", "PlayDialogLine(2, Ru\\05\\05_Bye, Bye, 1)"},
         {separator, line("John Hero: Bye", 2)}},
        {"",
         "SayRadioNoName(2, 'DBye')",
         4,
         "1",
         {"PlayRadioSound(Ap\\05\\05_Bye)", "PlayDialogLine(2, Ap\\05\\05_Bye, Bye, 1)"},
         {separator, line("John Hero: Bye", 2)}},
        // Too weak, unless forced or stimulated; asleep.
        {"", "Say(3, 'DHello')", 1, "0", {}, {}},
        {"",
         "ForceSay(3, 'DHello')",
         1,
         "1",
         {"PlayDialogLine(3, Am\\05\\05_Hello, Hello~ there, 0)"},
         {separator, line("Will Weak: Hello there", 3)}},
        {"",
         "Say(6, 'DHello')",
         1,
         "1",
         {"PlayDialogLine(6, Am\\05\\05_Hello, Hello~ there, 0)"},
         {separator, line("Will Weak: Hello there", 6)}},
        {"", "Say(4, 'DHello')", 1, "0", {}, {}},
        {"",
         "ForceSay(4, 'DHello')",
         1,
         "1",
         {"PlayDialogLine(4, Am\\05\\05_Hello, Hello~ there, 0)"},
         {separator, line("John Hero: Hello there", 4)}},
        // No human, no such number, no such line.
        {"", "ForceSay(5, 'DHello')", 1, "0", {}, {}},
        {"", "Say(0, 'DHello')", 1, "0", {}, {}},
        {"", "ForceSay(2001, 'DHello')", 1, "0", {}, {}},
        {"", "Say(2, 'DNone')", 1, "0", {}, {}},
        // Skipped, or outside a campaign: written to the log, nothing played.
        {"dialogue_skipped := true;", "Say(2, 'DHello')", 1, "0", {}, heroSays},
        {"", "Say(2, 'DHello')", 0, "0", {}, heroSays},
        {"", "Say(2, 'DHello')", 5, "0", {}, heroSays},
        // A stem that would leave the speech folder.
        {"", "Say(2, 'x..\\..\\y')", 1, "0", {}, {separator, line("John Hero: Sneaky", 2)}},
        // A sound with no speaker and no log entries.
        {"", "SayEffect('DHello')", 1, "0", {"PlayNamedSound(Dialogs\\Am\\05\\05_Hello.wav)"}, {}},
        {"", "SayEffect('x..\\..\\y')", 1, "0", {}, {}},
        {"dialogue_skipped := true;", "SayEffect('DHello')", 1, "0", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " in campaign " + std::to_string(c.campaign) + " " + c.before);
        world::CurrentCampaign = static_cast<uint8_t>(c.campaign);
        world::ClearMessageLog();
        scriptHooks.calls.clear();
        scriptHooks.dialogHandle = 7;
        ScriptGameState.dialogueSkipped = false;
        log.clear();
        Run(std::string("async; ") + c.before + " DebugLog(" + c.call + ");");
        EXPECT_EQ(LogTexts(), (std::vector<std::string>{c.result}));
        EXPECT_EQ(scriptHooks.calls, c.hooks);
        EXPECT_EQ(MessageLogEntries(), c.messages);
    }

    // The speech of another language lies in its own folder.
    world::CurrentCampaign = 1;
    core::SetVideoFolderSuffix(".GER\\");
    scriptHooks.calls.clear();
    Run("SayEffect('DBye');");
    EXPECT_EQ(scriptHooks.calls, (std::vector<std::string>{"PlayNamedSound(Dialogs.GER\\Am\\05\\05_Bye.wav)"}));

    // The handle the line got decides, and the mission number has two digits at least.
    world::CurrentCampaign = 2;
    world::CurrentMission = 12;
    scriptHooks.calls.clear();
    scriptHooks.dialogHandle = -1;
    log.clear();
    Run("async; DebugLog(Say(2, 'DHello'));");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"0"}));
    EXPECT_EQ(scriptHooks.calls, (std::vector<std::string>{"PlayDialogLine(2, Ar\\12\\12_Hello, Hello~ there, 0)"}));
}

TEST_F(SpeechBuiltinsTest, AStartedLineHoldsASynchronousThreadFiveTicksThenWhileItPlaysThenThePause) {
    Human(2, 5, 5);
    SpeechSoundQueries sounds;
    platform::ScopedDevice<WaitQueries> soundsGuard(ScriptWaitQueries, SetWaitQueries, &sounds);
    struct Case {
        const char* mode;
        int32_t handle;
        int32_t stopTick;  // sound 7 plays until this tick
        uint16_t pause;
        int32_t resumedAt;
    };
    const Case cases[] = {
        {"", 7, 0, 0, 7},    // five ticks counted from the next, then one to find the sound silent
        {"", 7, 10, 0, 10},  // then as long as the sound plays
        {"", 7, 10, 3, 13},  // then the pause after speech
        {"", -1, 10, 3, 1},  // no line started: no wait
        {"async;", 7, 10, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " handle " + std::to_string(c.handle) + " until " +
                     std::to_string(c.stopTick) + " pause " + std::to_string(c.pause));
        world::CurrentTick = 0;
        scriptHooks.dialogHandle = c.handle;
        sounds.stopTick = c.stopTick;
        sounds.asked.clear();
        log.clear();
        Compile(std::string("starting var said; begin ") + c.mode +
                " said := ForceSay(2, 'DHello'); DebugLog(said); end;");
        SpeechPause = c.pause;
        RunTicks(20);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], (ScriptLogLine{c.resumedAt, c.handle >= 0 ? "1" : "0"}));
        for (int32_t asked : sounds.asked) EXPECT_EQ(asked, c.handle);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Questions

TEST_F(SpeechBuiltinsTest, QuestionsShowTheirOptionsAndLogTheChoice) {
    const auto caption = [](const std::string& text) { return LogEntry{text, 8, 0, 0, 0}; };
    const auto other = [](const std::string& text) { return LogEntry{" - " + text, 9, 0, 0, 0}; };
    const auto chosen = [](const std::string& text) { return LogEntry{" * " + text, 10, 0, 0, 0}; };
    const LogEntry separator{Dashes, 0, 4, 0, 0};
    struct Case {
        const char* call;
        int32_t answer;  // what the dialog returns
        const char* result;
        std::string shown;  // the query as the fake recorded it; empty for none
        std::vector<LogEntry> messages;
    };
    const Case cases[] = {
        {"Query('QWhere')",
         1,
         "2",
         R"(ShowQuery("Where to?", "A|B|C", false))",
         {separator, caption("Where to?"), other("A"), chosen("B"), other("C")}},
        {"Query('qwhere')",
         0,
         "1",
         R"(ShowQuery("Where to?", "A|B|C", false))",
         {separator, caption("Where to?"), chosen("A"), other("B"), other("C")}},
        // Escape on the only option.
        {"Query('QAlone')",
         -2,
         "-1",
         R"(ShowQuery("Only one way", "Go", false))",
         {separator, caption("Only one way"), other("Go")}},
        {"Query('QNone')", 1, "0", "", {}},
        // Shown in their text order, answered by their numbers; numbers the question lacks are left out.
        {"SelectiveQuery('QWhere', [3, 1])",
         1,
         "3",
         R"(ShowQuery("Where to?", "A|C", false))",
         {separator, caption("Where to?"), other("A"), chosen("C")}},
        {"SelectiveQuery('QWhere', [0, 4, 2, -1])",
         0,
         "2",
         R"(ShowQuery("Where to?", "B", false))",
         {separator, caption("Where to?"), chosen("B")}},
        {"SelectiveQuery('QWhere', [2])",
         -2,
         "0",
         R"(ShowQuery("Where to?", "B", false))",
         {separator, caption("Where to?"), other("B")}},
        {"SelectiveQuery('QNone', [1])", 0, "0", "", {}},
        // Empty and short lines are options with empty texts; an option beginning with "?" is the last.
        {"Query('QOdd')",
         3,
         "4",
         R"(ShowQuery("Odd?", "first|||?stop", false))",
         {separator, caption("Odd?"), other("first"), other(""), other(""), chosen("?stop")}},
        // The list ends inside the block.
        {"Query('QLast')",
         0,
         "1",
         R"(ShowQuery("Last one", "X", false))",
         {separator, caption("Last one"), chosen("X")}},
        // An answer that names no option.
        {"Query('QWhere')",
         3,
         "0",
         R"(ShowQuery("Where to?", "A|B|C", false))",
         {separator, caption("Where to?"), other("A"), other("B"), other("C")}},
        {"BuildQuery('QWhere', [1, 2])", 1, "---", "", {}},
        {"Msg('QWhere')", 1, "1", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        world::ClearMessageLog();
        RecordHooks().ClearCalls();
        RecordHooks().queryAnswer = c.answer;
        log.clear();
        Run(std::string("DebugLog(") + c.call + ");");
        EXPECT_EQ(LogTexts(), (std::vector<std::string>{c.result}));
        EXPECT_EQ(QueryCalls(), c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
        EXPECT_EQ(MessageLogEntries(), c.messages);
    }
}

}  // namespace
}  // namespace zorl::testing

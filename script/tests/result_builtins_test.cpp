// The built-ins that end a mission run as mission scripts: the mission result values, the medal lists and the
// mission-accomplished record composed from the mission texts, the multiplayer side test, and the tags.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/music_cells.h"
#include "platform/text.h"
#include "script/game_variables.h"
#include "script/mission_result.h"
#include "script/script_tags.h"
#include "script/tests/mission_text_fixture.h"
#include "script/tests/script_world_fixture.h"
#include "world/game_state.h"

namespace zorl::testing {
namespace {

// A result caption and three medal blocks, the last one running to the end of the list.
constexpr std::string_view ResultTexts =
    "^ Victory\n"
    "Mission accomplished\n"
    "* HERO\n"
    "+ Hero won\n"
    "- Hero missed\n"
    "+  Hero won again\n"
    "-Hero missed again\n"
    "\n"
    "* SPEED\n"
    "- Too slow\n"
    "\n"
    "* LATE\n"
    "+ Late win\n"
    "^ Orphan";

// Each test runs its statements through Run and reads the log or the recorded hook calls. The text
// table, the load flag and the music class outlive a test, so they are given known values before
// it and put back after it.
class ResultBuiltinsTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        LoadMissionTextFile(ResultTexts);
        // Entries 489 and 490 feed the fourth line of the record, the first when the game had been
        // loaded, the second when not.
        core::LoadTextTable(core::BuildTextTable("489\tLoaded on the way\n490\tNo load\n", "test"), "test");
        SavedAndLoaded = false;
        // Not 4, so that the class 4 seen with UpdateMusic must have been set by GiveMedals.
        engine::MusicClass = 0;
    }
    void TearDown() override {
        // The game variables keep a copy of the value read last: a scalar read lets a list read last go.
        int32_t yourSide = 0;
        EXPECT_TRUE(ZORL_find_game_var("your_side", yourSide));
        ZORL_get_game_var(yourSide);
        core::ResetTextTable();
        SavedAndLoaded = false;
        engine::MusicClass = 0;
        ScriptWorldTest::TearDown();
    }

    // Runs the text as the body of a starting block, one tick; the hook calls of the compilation are left out.
    void Run(const std::string& body) {
        Compile("starting begin " + body + " end;");
        scriptHooks.calls.clear();
        RunTicks(1);
    }
};

TEST_F(ResultBuiltinsTest, TheResultBuiltinsReplaceTheWholeMissionResult) {
    // The first assignment has three items, so a built-in that filled in only part of the value
    // would leave traces. Each call writes a fresh pair of code and text: the 'x' of YouLost is
    // gone again after the next call.
    Run("mission_result := [5, 'a', 6];"
        "YouWin; DebugLog(mission_result);"
        "YouLost('x'); DebugLog(mission_result);"
        "YouDidSomethingExtraordinary; DebugLog(mission_result);"
        "YouWinInMultiplayer; DebugLog(mission_result);"
        "YouLostInMultiplayer; DebugLog(mission_result);"
        "YouLost(''); DebugLog(mission_result);");
    EXPECT_EQ(LogTexts(),
              (std::vector<std::string>{"[1,\"\"]", "[-1,\"x\"]", "[2,\"\"]", "[11,\"\"]", "[10,\"\"]", "[-1,\"\"]"}));
}

TEST_F(ResultBuiltinsTest, AddMedalSortsByTheSignOfTheVariant) {
    // The sign picks the list and the stored variant is positive: -2 goes to the missing medals as
    // 2, and 3 to the gained ones as 3. Variant 0 counts as missing with variant 1. AddMedal has
    // no answer, hence the first ---.
    Run("DebugLog(AddMedal('N', 0));"
        "AddMedal('N', -2); AddMedal('G', 3); AddMedal('G', 1);"
        "DebugLog([gained_medals, missing_medals]);"
        "missing_medals := 'old'; AddMedal('M', -1); DebugLog(missing_medals);");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{
                              "---", R"([[["G",3],["G",1]],[["N",1],["N",2]]])",
                              R"(["old",["M",1]])",  // a value that is no list becomes one first
                          }));
}

TEST_F(ResultBuiltinsTest, TheMissionAccomplishedRecordTakesItsLinesFromTheMissionTexts) {
    struct Case {
        const char* name;
        const char* medals;  // statements that fill the lists
        const char* result;  // the identifier given to GiveMedals
        bool loaded;
        std::string title;
        std::array<uint8_t, 4> gained;
        std::array<std::string, 4> lines;
    };
    // A medal takes the n-th + or - line of its block: 'hero' with 2 gives the second + line and
    // 'Hero' with -2 the second - line, names matching in any case. Gained medals come first, then
    // missed ones, three at the most; the fourth flag and line tell of loading. A variant not met
    // before the next block gives the bad identifier text, one not met before the end of the list
    // an empty line. A bare 'Hero' or ['Hero'] counts as variant 1.
    const Case cases[] = {
        {"nothing won", "", "Victory", false, "Mission accomplished", {0, 0, 0, 1}, {"", "", "", "No load"}},
        {"after a load", "", "Victory", true, "Mission accomplished", {0, 0, 0, 0}, {"", "", "", "Loaded on the way"}},
        {"won and missed variants",
         "AddMedal('hero', 2); AddMedal('Hero', -2); AddMedal('speed', 0);",
         "victory",
         false,
         "Mission accomplished",
         {1, 0, 0, 1},
         {" Hero won again", "Hero missed again", "Too slow", "No load"}},  // one blank dropped after the mark
        {"gained first, then missed",
         "AddMedal('Speed', -1); AddMedal('Hero', 1);",
         "Victory",
         false,
         "Mission accomplished",
         {1, 0, 0, 1},
         {"Hero won", "Too slow", "", "No load"}},
        {"five gained",
         "AddMedal('Hero', 1); AddMedal('Hero', 2); AddMedal('Late', 1); AddMedal('Hero', 1); AddMedal('Hero', 1);",
         "Victory",
         false,
         "Mission accomplished",
         {1, 1, 1, 1},
         {"Hero won", " Hero won again", "Late win", "No load"}},
        {"a block ending before the variant",
         "AddMedal('Hero', 3); AddMedal('Speed', 1); AddMedal('Speed', -2);",
         "Victory",
         false,
         "Mission accomplished",
         {1, 1, 0, 1},
         {"Bad identifier in ZORL", "Bad identifier in ZORL", "Bad identifier in ZORL", "No load"}},
        {"the list ending before the variant",
         "AddMedal('Late', 2); AddMedal('Late', -1);",
         "Victory",
         false,
         "Mission accomplished",
         {1, 0, 0, 1},
         {"", "", "", "No load"}},
        {"missing headings", "AddMedal('Ghost', 1);", "Defeat", false, "", {1, 0, 0, 1}, {"", "", "", "No load"}},
        {"a caption heading on the last line", "", "Orphan", false, "", {0, 0, 0, 1}, {"", "", "", "No load"}},
        {"entries as the scripts may write them",
         "gained_medals := ['Hero', ['Hero'], [], ['Hero', 2, 9]];",
         "Victory",
         false,
         "Mission accomplished",
         {1, 1, 1, 1},
         {"Hero won", "Hero won", "", "No load"}},
        {"a lone name",
         "gained_medals := 'Hero';",
         "Victory",
         false,
         "Mission accomplished",
         {1, 0, 0, 1},
         {"Hero won", "", "", "No load"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptHooks.calls.clear();
        // One record is kept per GiveMedals, so an old one would break the count of one expected
        // below.
        scriptHooks.victories.clear();
        // Set before the script runs, because the fourth line of the record depends on it.
        SavedAndLoaded = c.loaded;
        Run(std::string(c.medals) + " GiveMedals('" + c.result + "');");
        ASSERT_EQ(scriptHooks.victories.size(), 1u);
        const TMissionResult& shown = scriptHooks.victories[0];
        EXPECT_EQ(platform::Utf16ToUtf8(shown.title), c.title);
        // The count is 4 even where lines are empty, as in the row with nothing won.
        EXPECT_EQ(shown.lineCount, 4);
        EXPECT_EQ(shown.medalGained, c.gained);
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(platform::Utf16ToUtf8(shown.medalLines[k]), c.lines[k]) << k;
        for (const std::u16string& further : shown.further) EXPECT_TRUE(further.empty());
    }
    // The sounds stop and the music turns to the victory class before the screen shows.
    EXPECT_EQ(scriptHooks.calls, (std::vector<std::string>{"StopAllSounds", "UpdateMusic(1) class 4", "ShowVictory"}));
    // A bad identifier shows up in the record's line and leaves the script log empty.
    EXPECT_TRUE(log.empty());
}

TEST_F(ResultBuiltinsTest, ASideIsAliveWhileOneOfItsPlayersIsInTheGame) {
    world::MultiplayerGame = true;
    // Slots 0 to 3 count, so the player in slot 5 does not keep side 5 alive.
    world::PlayerTable.count = 4;
    world::PlayerTable.players[0] = {true, "Ann", 2};
    world::PlayerTable.players[1] = {false, "Bob", 4};
    // This player of side 3 is out and the next one, on the same side, is in: one is enough. Side
    // 4 has a single player, who is out, and answers 0.
    world::PlayerTable.players[2] = {false, "Cid", 3};
    world::PlayerTable.players[3] = {true, "Dee", 3};
    world::PlayerTable.players[5] = {true, "Eve", 5};  // past the count
    Run("DebugLog([MultiplayerSideAlive(2), MultiplayerSideAlive(3), MultiplayerSideAlive(4),"
        " MultiplayerSideAlive(5), MultiplayerSideAlive(0), MultiplayerSideAlive(9), MultiplayerSideAlive(-1)]);");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[1,1,0,0,0,0,0]"}));
}

TEST_F(ResultBuiltinsTest, TagsKeepOneValuePerKeyInKeyOrder) {
    // GetTag answers 0 for a key not set and SetTag answers 1, so the first list traces as 0, 1,
    // 1, 1, 2, the second set replacing the value.
    Run("DebugLog([GetTag(7), SetTag(7, 1), GetTag(7), SetTag(7, 2), GetTag(7)]);"
        "SetTag(3, 5); SetTag(-4, 9); DebugLog([GetTag(3), GetTag(-4), GetTag(4)]);");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[0,1,1,1,2]", "[5,9,0]"}));
    std::vector<std::pair<int32_t, int32_t>> tags;
    for (const ScriptTag& tag : ScriptTags()) tags.emplace_back(tag.key, tag.value);
    // Key -4 was set last and stands first, so the order is by signed key and not by time.
    EXPECT_EQ(tags, (std::vector<std::pair<int32_t, int32_t>>{{-4, 9}, {3, 5}, {7, 2}}));
}

}  // namespace
}  // namespace zorl::testing

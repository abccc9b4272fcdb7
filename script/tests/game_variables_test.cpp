// The predefined constants and the game variables: the two tables against the figures of the language's reference,
// and each variable's reading and writing into the game.
#include "script/game_variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pakformat/crc32.h"
#include "core/random_streams.h"
#include "engine/music_cells.h"
#include "script/image_check.h"
#include "script/predefined_constants.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_install.h"
#include "script/tests/script_fixture.h"
#include "script/wait_queries.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/side_options.h"
#include "world/world_reset.h"

namespace zorl::testing {
namespace {

// Checks the predefined constants and the game variables on two levels. Whole tables are pinned by
// counts, sums and this CRC over the joined rows, so a changed name, value or order shows up.
// Single variables are then written and read through the fixture's Set and Get, which take and
// give script text, and the results are compared with the game's own cells. Those cells are
// globals, so the fixture resets them before and after each test and installs the script tables
// before the test body runs.
uint32_t Crc(const std::string& text) {
    return core::Crc32(text.data(), text.size());
}

TEST(PredefinedConstants, TheTableHasTheFiguresOfTheReference) {
    const auto rows = PredefinedConstants();
    ASSERT_EQ(rows.size(), 403u);
    int64_t sum = 0;
    std::string joined;
    for (const PredefinedConstant& row : rows) {
        sum += row.value;
        joined += std::string(row.name) + "=" + std::to_string(row.value) + ";";
    }
    // The sum depends on the values alone, while the CRC below also covers names and row order. A
    // failing CRC with a matching sum therefore points to a renamed or moved row rather than to a
    // single changed value.
    EXPECT_EQ(sum, 9025);
    EXPECT_EQ(Crc(joined), 0x3CE1EF0Eu);
}

TEST(PredefinedConstants, NamesAreFoundWhateverTheirCase) {
    const struct {
        const char* name;
        bool found;
        int32_t value;
    } cases[] = {
        {"B_DEPOT", true, 0},
        {"b_depot", true, 0},
        {"mat_artefact", true, 4},
        {"mat_artifact", true, 4},
        {"sel_dont_ignore_class_nation", true, -8},
        {"TECH_SOLPOW", true, 35},
        {"music_menu", true, 5},
        {"b_behemoth", true, 37},  // out of the table's order
        {"b_depo", false, 0},
        {"b_depots", false, 0},
        {"", false, 0},
        {"tick", false, 0},  // a game variable, not a constant
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The odd starting value shows that a failed lookup leaves the output as it was, not set
        // to 0.
        int32_t value = 12345;
        EXPECT_EQ(ZORL_find_constant(c.name, value), c.found);
        EXPECT_EQ(value, c.found ? c.value : 12345);
    }
    // Every name leads back to its own value in either case.
    for (const PredefinedConstant& row : PredefinedConstants()) {
        // Two rows whose names differ only in case but whose values differ would fail here, since
        // both upper-cased names reach the same row. The cast to unsigned char is needed because
        // toupper is undefined for a negative char.
        std::string upper(row.name);
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        int32_t value = 0;
        EXPECT_TRUE(ZORL_find_constant(upper, value)) << upper;
        EXPECT_EQ(value, row.value) << upper;
    }
}

TEST(GameVariableNames, TheTableHasTheFiguresOfTheReference) {
    std::string joined;
    std::vector<int32_t> readOnly, writable;
    // Variable numbers start at 1. The 20 read-only and 55 writable ones make up 75 in all, so 76
    // below is the first number past the end.
    for (int32_t n = 1; n <= GameVariableCount; ++n) {
        joined += std::string(GameVariableName(n)) + ";";
        (ZORL_game_var_read_only(n) ? readOnly : writable).push_back(n);
        int32_t found = 0;
        // Finding by name must undo GameVariableName for every number; a name used twice would
        // come back with the wrong number for one of its two owners.
        EXPECT_TRUE(ZORL_find_game_var(GameVariableName(n), found));
        EXPECT_EQ(found, n);
    }
    EXPECT_EQ(Crc(joined), 0x95C2562Eu);
    EXPECT_EQ(readOnly,
              (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 63, 68, 69, 70, 73}));
    ASSERT_EQ(writable.size(), 55u);
    // WritableGameVariables has to list the same numbers in ascending order, because the vectors
    // are compared element by element.
    EXPECT_EQ(std::vector<int32_t>(WritableGameVariables().begin(), WritableGameVariables().end()), writable);

    int32_t n = 0;
    EXPECT_TRUE(ZORL_find_game_var("ZORL_RANDSEED", n));
    EXPECT_EQ(n, 66);
    // A constant's name is not found among the variables, and the miss keeps the 66 of the lookup
    // before it.
    EXPECT_FALSE(ZORL_find_game_var("b_depot", n));
    EXPECT_EQ(n, 66);
    // Numbers outside 1 to 75 count as read-only, on both sides of the range.
    EXPECT_TRUE(ZORL_game_var_read_only(0));
    EXPECT_TRUE(ZORL_game_var_read_only(76));
    EXPECT_EQ(GameVariableName(76), "");
}

class GameVariablesTest : public ScriptTest {
protected:
    // The tables go in last, on top of a world and a script state that are already cleared.
    GameVariablesTest() {
        world::ResetWorldState();
        ClearScriptGameState();
        InstallScriptTables();
    }
    // The tests also write random seeds and the two music cells, so these are put back here beside
    // the world and the script state.
    ~GameVariablesTest() override {
        ClearScriptGameState();
        world::ResetWorldState();
        core::ResetRandomStreams();
        engine::MusicNation = engine::MusicClass = 0;
        ZORL_get_game_var(10);  // reading empty releases the value of the last read
    }

    // An unknown name fails the test and gives 0, which is no variable's number.
    static int32_t Number(const char* name) {
        int32_t n = 0;
        EXPECT_TRUE(ZORL_find_game_var(name, n)) << name;
        return n;
    }
    // Values are compared as text, so numbers, strings and nested lists can all be checked with
    // one kind of expectation.
    static std::string Get(const char* name) { return var_to_string(ZORL_get_game_var(Number(name))); }
    // The text is in script notation: 5 is a number, 'Faces' with its quotes a string, and [1,2] a
    // list.
    static void Set(const char* name, const char* value) {
        Val v(value);
        ZORL_set_game_var(Number(name), v.v);
    }
};

TEST_F(GameVariablesTest, TickMovesTheScriptClockAndKeepsFollowingTheTickCounter) {
    // Writing 1000 at tick 250 stores an offset of 750, so at tick 251 the variable reads 251 +
    // 750 = 1001.
    world::CurrentTick = 250;
    Set("tick", "1000");
    EXPECT_EQ(Get("tick"), "1000");
    ++world::CurrentTick;
    EXPECT_EQ(Get("tick"), "1001");

    // The offset wraps in 32 bits.
    world::CurrentTick = -5;
    // The offset is 2147483647 - (-5) = 2147483652, which wraps to -2147483644. Adding the tick of
    // -5 wraps back to 2147483647. The expected value is computed in unsigned arithmetic because
    // signed overflow is undefined.
    Set("tick", "2147483647");
    EXPECT_EQ(ScriptClockOffset, static_cast<int32_t>(2147483647u + 5u));
    EXPECT_EQ(Get("tick"), "2147483647");
}

TEST_F(GameVariablesTest, YourSideChangesOnlyToAnotherSideAndCallsTheHookOnce) {
    std::vector<int32_t> calls;
    // The hook notes the side as it stands during the call, so the expected 3 also proves that
    // PlayerSide is changed before the hook runs.
    SetPlayerSideChangedHook([&calls] { calls.push_back(world::PlayerSide); });
    world::PlayerSide = 2;
    // 9 and -1 are no sides, 2 is the side already held, and 2.4 rounds to that same 2.
    for (const char* ignored : {"9", "2", "-1", "2.4"}) {
        Set("your_side", ignored);
        EXPECT_EQ(world::PlayerSide, 2) << ignored;
    }
    EXPECT_TRUE(calls.empty());
    Set("your_side", "3");
    EXPECT_EQ(world::PlayerSide, 3);
    EXPECT_EQ(calls, (std::vector<int32_t>{3}));
    // Side 0 is a valid target, unlike -1.
    Set("your_side", "0");
    EXPECT_EQ(calls, (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(Get("your_side"), "0");
}

TEST_F(GameVariablesTest, DifficultyKeepsTheLowByteWithinOneToThree) {
    const struct {
        const char* written;
        const char* read;
    } cases[] = {{"0", "1"},   {"1", "1"},   {"3", "3"},  {"7", "3"},  {"259", "3"},
                 {"256", "1"}, {"258", "2"}, {"-1", "3"}, {"1.6", "2"}};
    // The value is rounded, cut to its low byte and then limited to 1 to 3. So 256 becomes 0 and
    // reads 1, 258 becomes 2, and -1 becomes 255 and reads 3.
    for (const auto& c : cases) {
        Set("difficulty", c.written);
        EXPECT_EQ(Get("difficulty"), c.read) << c.written;
    }
}

TEST_F(GameVariablesTest, ReadOnlyVariablesIgnoreWritesAndThoseWithoutAReadingAreEmpty) {
    // The records are made in the order 9, 4 and are of two kinds, yet the list must come out as
    // one, ascending by number.
    world::NewNumberedRecord<world::tclovek>(9)->placed = true;
    world::NewNumberedRecord<world::tvehicle>(4)->placed = true;
    world::NewNumberedRecord<world::tclovek>(5);  // not placed
    EXPECT_EQ(Get("all_units"), "[4,9]");
    Set("all_units", "[1]");
    EXPECT_EQ(Get("all_units"), "[4,9]");

    // These numbers are valid but have no reading. They give an empty value, just as 76 past the
    // end does.
    for (int32_t n : {10, 68, 69, 70}) EXPECT_EQ(ZORL_get_game_var(n).kind, VarKind::Empty) << n;
    EXPECT_EQ(ZORL_get_game_var(76).kind, VarKind::Empty);
    Set("multiplayer", "1");
    EXPECT_FALSE(world::MultiplayerGame);

    // end_of_mission reads the game's end type once the game flow gives one.
    EXPECT_EQ(Get("end_of_mission"), "0");
    SetEndOfMissionHook([] { return -4; });
    EXPECT_EQ(Get("end_of_mission"), "-4");
}

TEST_F(GameVariablesTest, CreationParametersAreWrittenAsTheirFieldsTakeThem) {
    // The skill arrays are filled from index 1. Reading hc_skills gives the basic level plus the
    // points held in skills, so writing 5 over a basic level of 6 stores 0 points and reads back
    // 6.
    ScriptGameState.hc.baseSkills[1] = 3;
    ScriptGameState.hc.baseSkills[2] = 6;
    ScriptGameState.hc.baseSkills[3] = 0;
    ScriptGameState.hc.baseSkills[4] = 2;
    Set("hc_skills", "[5,5,5,5]");
    EXPECT_EQ(Get("hc_skills"), "[5,6,5,5]");
    EXPECT_EQ(ScriptGameState.hc.skills[2], 0);  // never below the basic level

    // The field holds two attributes, so the third element is dropped.
    Set("hc_attr", "[1,2,3]");
    EXPECT_EQ(Get("hc_attr"), "[1,2]");
    Set("hc_attr", "[7]");  // a missing element reads as 0
    EXPECT_EQ(Get("hc_attr"), "[7,0]");
    Set("hc_basic_skills", "4");  // a single value is a list of one
    EXPECT_EQ(Get("hc_basic_skills"), "[4,0,0,0]");

    // A number written to a text field is stored as its text and reads back as a string.
    Set("hc_name", "5");
    EXPECT_EQ(ZORL_get_game_var(Number("hc_name")).kind, VarKind::String);
    EXPECT_EQ(Get("hc_name"), "5");
    Set("hc_gallery", "'Faces'");
    EXPECT_EQ(ScriptGameState.hc.galleryName, "Faces");

    // 259 - 256 = 3 is what remains in the byte.
    Set("uc_side", "259");  // a byte
    EXPECT_EQ(Get("uc_side"), "3");
    Set("uc_x", "-7");
    EXPECT_EQ(ScriptGameState.uc.x, -7);
    Set("bc_type", "6");
    Set("bc_kind1", "10");
    EXPECT_EQ(ScriptGameState.bc.buildingType, 6);
    EXPECT_EQ(ScriptGameState.bc.labPartA, 10);
    Set("vc_fuel_battery", "2.5");  // halves to even
    EXPECT_EQ(Get("vc_fuel_battery"), "2");
}

TEST_F(GameVariablesTest, FlagsAreTruthValuesStoredWhereTheGameReadsThem) {
    const struct {
        const char* name;
        bool* cell;
    } flags[] = {
        {"stop_action", &world::WorldFrozen},
        {"autoenemy", &world::HostileOnAttack},
        {"godmode", &world::GodMode},
        {"com_queue", &ScriptGameState.appendOrders},
        {"dialogue_skipped", &ScriptGameState.dialogueSkipped},
        {"uc_placed", &ScriptGameState.uc.placed},
        {"interface_hidden", &ScriptGameState.interfaceHidden},
    };
    // Each flag is checked in the game's own cell and through the variable. Writing 2.7 must read
    // back as 1, which shows that only the truth of the value is kept, not the number.
    for (const auto& f : flags) {
        SCOPED_TRACE(f.name);
        Set(f.name, "2.7");
        EXPECT_TRUE(*f.cell);
        EXPECT_EQ(Get(f.name), "1");
        Set(f.name, "0");
        EXPECT_FALSE(*f.cell);
        EXPECT_EQ(Get(f.name), "0");
    }
    // The game keeps prediction as enabled: the variable reads its inverse.
    Set("disable_prediction", "1");
    EXPECT_FALSE(ScriptGameState.predictionEnabled);
    EXPECT_EQ(Get("disable_prediction"), "1");

    // A skipped dialogue ends the speech waits through the neutral queries.
    Set("dialogue_skipped", "1");
    EXPECT_TRUE(ScriptWaitQueries().DialogueSkipped());
}

TEST_F(GameVariablesTest, OtherCellsOfTheGame) {
    // The variable follows the mode of the player's current side: with side 4 cleared, the mode
    // set for side 3 must not show.
    world::PlayerSide = 4;
    world::SideHoldMode[4] = 1;
    EXPECT_EQ(Get("holdfreemode"), "1");
    world::SideHoldMode[4] = 0;
    world::SideHoldMode[3] = 1;
    EXPECT_EQ(Get("holdfreemode"), "0");

    // The variable is the seed of stream 14. The stream holds it unsigned, the script sees it
    // signed, and the bits stay the same both ways.
    Set("ZORL_randseed", "-2");
    EXPECT_EQ(core::RandomStreamSeed(14), 0xFFFFFFFEu);
    EXPECT_EQ(Get("zorl_randseed"), "-2");

    // 65539 is 65536 + 3, so 3 is left in the cell.
    Set("music_nat", "65539");  // 16 bits
    EXPECT_EQ(engine::MusicNation, 3);
    Set("music_class", "4");
    EXPECT_EQ(Get("music_class"), "4");

    Set("game_speed", "6");
    EXPECT_EQ(world::GameSpeedIndex, 6);

    // var_to_string writes a string inside a list without quotes, so 'key' comes back as key.
    Set("mission_result", "[1,'key']");
    EXPECT_EQ(Get("mission_result"), "[1,key]");
    EXPECT_EQ(var_to_string(ScriptGameState.missionResult), "[1,key]");
}

TEST_F(GameVariablesTest, MultiplayerVariablesReadTheSetUp) {
    world::MultiplayerGame = true;
    world::PlayerTable.count = 3;
    const char* names[] = {"Ann", "Bob", "Cy"};
    const int32_t sides[] = {2, 5, 2};
    // Players are counted from 0 and sides from 1. Ann and Cy share side 2 and Bob has side 5,
    // which lets the lists below tell players from sides.
    for (int32_t p = 0; p < 3; ++p) {
        world::PlayerTable.players[p] = {true, names[p], sides[p]};
        world::MultiplayerSetup.playerNations[p] = p + 1;
    }
    world::SidePlayerTable[2] = 0;
    world::SidePlayerTable[5] = 1;
    // The first value is read back as the side's team, the third as its position and the fourth as
    // its player count.
    world::MultiplayerSetup.sides[2] = {1, 1, 3, 2};
    world::MultiplayerSetup.sides[5] = {3, 2, 1, 1};
    world::MultiplayerSetup.teamSides[1] = {2};
    world::MultiplayerSetup.teamSides[3] = {5, 7};
    world::MultiplayerSetup.localSide = 5;
    world::MultiplayerSetup.localTeam = 3;

    EXPECT_EQ(Get("multiplayer"), "1");
    // Three players on two sides read as 2 here, not 3.
    EXPECT_EQ(Get("multi_players"), "2");
    EXPECT_EQ(Get("mp_player_side"), "5");
    EXPECT_EQ(Get("mp_player_team"), "3");
    EXPECT_EQ(Get("mp_nations"), "[1,2,3]");
    // Team 2 has no sides and is left out, so the second entry belongs to team 3.
    EXPECT_EQ(Get("mp_teams"), "[[2],[5,7]]");
    // The lists by side have eight entries, and the first one is side 1. Side 2 is therefore the
    // second entry and side 5 the fifth, with 0 or a dash for sides nobody plays.
    EXPECT_EQ(Get("mp_sides_teams"), "[0,1,0,0,3,0,0,0]");
    EXPECT_EQ(Get("mp_sides_positions"), "[0,3,0,0,1,0,0,0]");
    EXPECT_EQ(Get("mp_sides_players_counts"), "[0,2,0,0,1,0,0,0]");
    EXPECT_EQ(Get("mp_sides_players_names"), "[-,Ann + Cy,-,-,Bob,-,-,-]");
}

TEST_F(GameVariablesTest, TheMissionStartResetsTheScriptsSideOfTheGame) {
    // The cells are first moved away from their starting values, so that the checks after the
    // reset cannot pass on values that were there all along.
    Set("stop_action", "1");
    Set("ingame_video", "1");
    Set("hide_interface_automaticaly", "0");
    Set("disable_prediction", "1");
    Set("uc_x", "5");
    Set("hc_sex", "2");
    Set("hc_importance", "7");  // stays
    Set("bc_tread", "0");
    Set("gained_medals", "3");
    Set("debug_strings", "'x'");
    Set("game_speed", "1");
    Set("tick", "77");
    ResetScriptGameState();
    EXPECT_FALSE(world::WorldFrozen);
    EXPECT_EQ(Get("ingame_video"), "0");
    EXPECT_EQ(Get("hide_interface_automaticaly"), "1");
    EXPECT_EQ(Get("disable_prediction"), "0");
    EXPECT_EQ(Get("uc_x"), "-1");
    EXPECT_EQ(ScriptGameState.uc.lives, 1000);
    EXPECT_EQ(Get("hc_sex"), "1");
    EXPECT_EQ(Get("hc_importance"), "7");
    EXPECT_EQ(Get("bc_tread"), "1");
    EXPECT_EQ(ZORL_get_game_var(Number("mission_result")).kind, VarKind::Empty);
    EXPECT_EQ(Get("gained_medals"), "[]");
    EXPECT_EQ(Get("debug_strings"), "[]");
    EXPECT_EQ(Get("game_speed"), "4");
    // Writing tick had moved the offset; at 0 the script clock equals the tick counter again.
    EXPECT_EQ(ScriptClockOffset, 0);
}

TEST_F(GameVariablesTest, AnImageMayUseTheLastGameVariableOnceTheTableIsInstalled) {
    CodeBuilder uses75, uses76;
    // The image check compares the variable number of a load with the size of the installed table:
    // 75 is the last one accepted and 76 is refused.
    uses75.Var(Op::LD_TVVAR, 75).Op(Op::END);
    uses76.Var(Op::LD_TVVAR, 76).Op(Op::END);
    EXPECT_NO_THROW(InstallCodeImage(ImageOf(uses75)));
    EXPECT_THROW(InstallCodeImage(ImageOf(uses76)), CodeImageError);
    // Without a table even a number that was accepted a moment ago is refused. The next fixture's
    // constructor installs the table again.
    SetGameVariableTable(nullptr);
    EXPECT_THROW(InstallCodeImage(ImageOf(uses75)), CodeImageError);
}

}  // namespace
}  // namespace zorl::testing

// The unit filters, the nearest-unit searches and the dialogue wait, run as mission scripts on the dozen units and
// two areas of the unit query fixture: which units each filter lists and in what order, the exact filter errors
// (once per unit tested), and which of several units counts as nearest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_game_state.h"
#include "script/tests/unit_query_fixture.h"
#include "world/game_state.h"
#include "world/order_queue.h"

namespace zorl::testing {
namespace {

class FilterBuiltinsTest : public UnitQueryTest {
protected:
    void SetUp() override {
        UnitQueryTest::SetUp();
        world::ResetSideAttitudes();
    }

    // The script log of DebugLog(call) alone.
    std::vector<std::string> LinesOf(const std::string& call) {
        log.clear();
        Run("DebugLog(" + call + ");");
        return Lines();
    }
};

using Texts = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------------------------
// The filter language

TEST_F(FilterBuiltinsTest, FilterAllUnitsListsThePlacedUnitsThatPassInNumberOrder) {
    world::AddOrder(*world::ObjectAt(1), true);
    world::AddOrder(*world::ObjectAt(5), false);  // orders, but not given as orders are
    world::ObjectAt(5)->seenBy[3] = 1;
    struct Case {
        const char* filter;
        const char* units;
    };
    const Case cases[] = {
        // Unit 10 is not placed; the humans inside 3 and 6 are.
        {"[]", "[1,2,3,4,5,6,7,8,9,11,12]"},
        {"[f_side, 1]", "[1,2,3,4,12]"},
        {"[[f_side, 1]]", "[1,2,3,4,12]"},
        {"[f_and, [f_side, 1], [f_type, 1]]", "[1,2,4,12]"},
        {"[[f_side, 1], [f_type, 1], f_not, [f_class, 1]]", "[2,4,12]"},
        {"[f_or, [f_side, 1], f_not, f_not, [f_side, 2]]", "[1,2,3,4,5,6,7,12]"},
        {"[f_or, [f_side, 3], f_not, f_not, f_not, [f_lives, 1]]", "[8,9,11]"},
        {"[f_not, [f_type, 1]]", "[3,6,9,11]"},
        {"[f_not, [f_type, 1], f_not, [f_side, 3]]", "[3,6]"},
        {"[f_or]", "[]"},
        {"[f_and]", "[1,2,3,4,5,6,7,8,9,11,12]"},
        // 7 counts at its vehicle's hex (12, 8): 6 and 8 are near, 9 at (14, 6) is four steps away.
        {"[f_dist, 7, 3]", "[6,7,8]"},
        {"[f_dist, 10, 30]", "[]"},  // not placed
        {"[f_distxy, 2, 2, 3]", "[1,2]"},
        {"[f_lives, 900]", "[1,2,3,4,5,6,7,9,11,12]"},
        {"[f_nation, 2]", "[8]"},
        {"[f_class, 4]", "[2]"},
        {"[f_sex, 2]", "[2]"},
        {"[f_minskill, 2, 4]", "[2]"},
        {"[f_maxskill, 2, 0]", "[4,5,7,8,12]"},
        {"[f_minskill, 5, 0]", "[]"},  // no skill 5
        {"[f_btype, 2]", "[3]"},
        {"[f_control, 2]", "[9]"},
        {"[f_ok]", "[1,2,3,4,5,6,7,8,9,11,12]"},
        {"[f_inside]", "[4,12]"},
        {"[f_driving]", "[7]"},
        {"[f_outside]", "[1,2,5,8]"},
        {"[f_constructed]", "[11]"},
        {"[f_empty]", "[11]"},  // 9 is remote controlled; 3 holds 4
        {"[f_occupied]", "[3,6]"},
        {"[f_hastask]", "[1]"},
        {"[f_linked]", "[]"},
        {"[f_enemy, 1]", "[5,6,7,8,9,11]"},
        {"[f_ally, 2]", "[5,6,7]"},
        {"[f_neutral, 0]", "[1,2,3,4,5,6,7,8,9,11,12]"},
        {"[f_enemy, 9]", "[]"},
        // 7 and 6 stand in the east area; 8 stands on a hex whose byte has bit 1 only.
        {"[f_inarea, 2]", "[6,7]"},
        {"[f_exceptarea, 1]", "[6,7,8,9,11]"},
        {"[f_inarea, 3]", "[]"},
        {"[f_see, 3]", "[5,8,9,11]"},  // side 3 sees its own units
        {"[f_see, 9]", "[]"},
        {"[27]", "[]"},  // no predicate: false without a report
        {"[27, 1, 2, 3, 4]", "[]"},
        {"[0]", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(LinesOf(std::string("FilterAllUnits(") + c.filter + ")"), Texts{c.units});
    }
}

TEST_F(FilterBuiltinsTest, AMalformedFilterIsReportedOncePerUnitTestedAndGivesFalse) {
    const std::string suffix = "  Result set to false!";
    struct Case {
        const char* call;
        Texts lines;
    };
    const Case cases[] = {
        {"UnitFilter([5], [f_side])", {"! Filter error: parameters missing in f_side" + suffix, "[]"}},
        {"UnitFilter([5], [f_dist, 7])", {"! Filter error: parameters missing in f_dist" + suffix, "[]"}},
        // Unit 5 is fit, but the extra argument makes the filter false.
        {"UnitFilter([5], [f_ok, 1])", {"! Filter error: too many parameters in f_ok" + suffix, "[]"}},
        {"UnitFilter([5], [f_side, 2, 2])", {"! Filter error: too many parameters in f_side" + suffix, "[]"}},
        {"UnitFilter([5, 9], [f_linked, 0])", {"[]"}},  // f_linked takes one argument or none
        // A trailing f_not with nothing after it is a missing operand, for each unit tested.
        {"UnitFilter([5, 6], [f_or, [f_side, 9], f_not])",
         {"! Filter error: list or 'not' expected" + suffix, "! Filter error: list or 'not' expected" + suffix, "[]"}},
        {"UnitFilter([5], [f_and, 22, 2])", {"! Filter error: list or 'not' expected" + suffix, "[]"}},
        {"UnitFilter([5], [[f_side, 2], 7])", {"! Filter error: list or 'not' expected" + suffix, "[]"}},
        // The first false operand ends a conjunction before the bad one is reached, the first true a disjunction.
        {"UnitFilter([5], [f_and, [f_side, 1], 7])", {"[]"}},
        {"UnitFilter([5], [f_or, [f_side, 2], 7])", {"[5]"}},
        {"UnitFilter([5], [[f_side]])", {"! Filter error: parameters missing in f_side" + suffix, "[]"}},
        // An error ends the whole evaluation with false: no f_not before the operand turns it into true.
        {"UnitFilter([5], [f_not, [f_side]])", {"! Filter error: parameters missing in f_side" + suffix, "[]"}},
        {"UnitFilter([5], [f_or, f_not, [f_ok, 2], [f_side, 2]])",
         {"! Filter error: too many parameters in f_ok" + suffix, "[]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(LinesOf(c.call), c.lines);
    }
}

TEST_F(FilterBuiltinsTest, UnitFilterKeepsTheGivenOrderAndEveryUnitThatExists) {
    const struct {
        const char* call;
        const char* units;
    } cases[] = {
        {"UnitFilter([9, 1, 10, 13, 0, -4, 2001, 5, 1], [])", "[9,1,10,5,1]"},  // 10 exists, not placed
        {"UnitFilter([9, 1, 10], [f_placed])", "[9,1]"},
        {"UnitFilter(7, [f_driving])", "[7]"},
        {"UnitFilter([], [f_side, 1])", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(LinesOf(c.call), Texts{c.units});
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Areas

TEST_F(FilterBuiltinsTest, AreaFiltersWalkTheAreaByRowsAndTakeEachObjectAtItsOwnHex) {
    const struct {
        const char* call;
        const char* units;
    } cases[] = {
        // Row 1: 5 at column 9; row 2: 2 at column 2, 1 at column 5; row 3: the workshop 3 at its own hex (8, 3),
        // not again at (9, 3) or (8, 4); the humans inside it are never found.
        {"FilterUnitsInArea(1, [])", "[5,2,1,3]"},
        {"FilterUnitsInArea(1, [f_type, 1])", "[5,2,1]"},
        {"FilterUnitsInArea(2, [])", "[6]"},  // 8 stands on a hex outside the bitmap, 7 drives 6
        {"FilterUnitsInArea(0, [])", "[]"},
        {"FilterUnitsInArea(3, [])", "[]"},
        // Outside: by each unit's own hex, so 7 (whose own hex is (8, 14)) counts and 6 does not.
        {"FilterUnitsExceptArea(2, [])", "[1,2,3,4,5,7,8,9,11,12]"},
        {"FilterUnitsExceptArea(1, [f_side, 3])", "[8,9,11]"},
        {"FilterUnitsExceptArea(3, [])", "[]"},
        {"FilterUnitsExceptArea(-1, [])", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(LinesOf(c.call), Texts{c.units});
    }
}

TEST_F(FilterBuiltinsTest, AnAreaFilterOnAHexOffTheMapFindsNothingThere) {
    // The box reaches past the left and top edges; only its on-map hexes are looked at.
    const int32_t corner = world::NewArea("corner", 0, false, world::NoAreaShortcut, -3, -3, 9, 6);
    for (int32_t i = 0; i < 9; ++i)
        for (int32_t j = 0; j < 6; ++j) world::AreaAt(corner)->hexes.At(i, j) = 1;
    EXPECT_EQ(LinesOf("FilterUnitsInArea(3, [])"), Texts{"[2,1]"});
}

// ---------------------------------------------------------------------------------------------------------------
// Nearest units

TEST_F(FilterBuiltinsTest, TheNearestUnitIsTheFirstOfTheEquallyNearOnes) {
    const struct {
        const char* call;
        int32_t unit;
    } cases[] = {
        // 1 at (5, 2) and 2 at (2, 2) are both two steps from (3, 1).
        {"NearestUnitToXY([1, 2], 3, 1)", 1},
        {"NearestUnitToXY([2, 1], 3, 1)", 2},
        {"NearestUnitToXY([1, 2], 2, 3)", 2},
        {"NearestUnitToXY([7, 6], 12, 8)", 6},  // a driver does not count
        {"NearestUnitToXY([7, 10, 13, 0], 1, 1)", 0},
        {"NearestUnitToXY([], 1, 1)", 0},
        // From 9 at (14, 6): 5 is five steps away, 6 and 8 four.
        {"NearestUnitToUnit([5, 6, 8], 9)", 6},
        {"NearestUnitToUnit([5, 8, 6], 9)", 8},
        {"NearestUnitToUnit([6, 9], 9)", 9},  // itself at distance 0
        {"NearestUnitToUnit([7, 8], 9)", 8},
        {"NearestUnitToUnit([1, 2, 5], 7)", 0},  // from a unit inside a vehicle
        {"NearestUnitToUnit([1, 2, 5], 10)", 0},
        {"NearestUnitToUnit([1, 2, 5], 13)", 0},
        // Counting drivers at their vehicle's hex, four steps away as 8 is.
        {"AllNearestUnitToUnit([7, 8], 9)", 7},
        {"AllNearestUnitToUnit([8, 7], 9)", 8},
        {"AllNearestUnitToUnit([1, 2, 5], 7)", 0},
        {"AllNearestUnitToUnit([12, 5], 1)", 12},  // in the workshop at (8, 3), three steps from 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(LinesOf(c.call), Texts{std::to_string(c.unit)});
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The dialogue wait

TEST_F(FilterBuiltinsTest, ADialogueWaitEndsWithTheCountOrAtOnceWhenTheDialogueIsSkipped) {
    // The tick at which the thread goes on after the wait (and logs the wait's result), when it was never skipped.
    const auto resumeTick = [this](const std::string& wait) {
        log.clear();
        world::CurrentTick = 0;
        Compile("starting begin DebugLog(" + wait + "); DebugLog(0); end;");
        RunTicks(60);
        EXPECT_EQ(LogTexts(), (std::vector<std::string>{"1", "0"}));
        return log.size() == 2 && log.front().tick == log.back().tick ? log.back().tick : -1;
    };
    const int32_t afterWait = resumeTick("Wait(35)");
    EXPECT_EQ(resumeTick("DWait(35)"), afterWait);
    EXPECT_GT(afterWait, 30);

    // Skipped before the call: -1 and no wait, the next statement in the same tick.
    log.clear();
    world::CurrentTick = 0;
    Compile("starting begin DebugLog(DWait(35)); DebugLog(0); end;");
    ScriptGameState.dialogueSkipped = true;
    RunTicks(3);
    EXPECT_EQ(log, (std::vector<ScriptLogLine>{{1, "-1"}, {1, "0"}}));

    // Skipped while it waits: it goes on in that tick.
    log.clear();
    world::CurrentTick = 0;
    Compile("starting begin DebugLog(DWait(35)); DebugLog(0); end;");
    ScriptGameState.dialogueSkipped = false;
    RunTicks(10);
    EXPECT_TRUE(log.empty());
    ScriptGameState.dialogueSkipped = true;
    RunTicks(1);
    EXPECT_EQ(log, (std::vector<ScriptLogLine>{{11, "1"}, {11, "0"}}));
}

}  // namespace
}  // namespace zorl::testing

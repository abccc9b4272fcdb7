// The MICROLOGIC and SHAPES sections.
#include "world/rules_micrologic.h"

#include <gtest/gtest.h>

#include "tests/fixtures/rules_text.h"
#include "world/rules_shapes.h"

namespace world {
namespace {

using fixtures::RulesTest;

// The text gives the fields the values 1 to 31 in the order in which MicroLogicValues lists them.
// A value stored in the wrong field, or a swapped pair, therefore shows up at its own index. A
// keyword added in the middle shifts every number after it.
TEST_F(RulesTest, MicroLogicValuesGoToTheirFields) {
    Load(
        "GAMEINIT MICROLOGIC\n"
        "NERVOUSNESS BASE 1 INCR 2 KOEF_MOVING 3 KOEF_FREE 4 KOEF_WAITING 5 END_OF_NERVOUSNESS\n"
        "HOMESICKNESS DISTANCE 6 DELAY 7 END_OF_HOMESICKNESS\n"
        "SEARCHING SUBST_TARGET_COUNT 8 SUBST_TARGET_INCR 9 MAX_JOB 10 MIN_PLAN 11 END_OF_SEARCHING\n"
        "WAITING CANNOT 12 ATTACK 13 SOMEONE 14 FOLLOW 15 END_OF_WAITING\n"
        "JOBS_REGISTRING ATTACKER 16 VICTIM 17 ATT_INCR 18 ATT_MAX 19 LIGHTLY_WOUNDED 20 SERIOUSLY_WOUNDED 21\n"
        "DYING 22 WOUND_DECR_INTERVAL 23 LIGHTLY_DAMAGED 24 SERIOUSLY_DAMAGED 25 BURNING 26\n"
        "DAMAGE_DECR_INTERVAL 27 LIGHTLY_DESTROYED 28 SERIOUSLY_DESTROYED 29 FALLING 30\n"
        "DESTROYING_DECR_INTERVAL 31 END_OF_JOBS_REGISTRING\n"
        "END_OF_MICROLOGIC END_OF_GAMEINIT");
    const auto got = MicroLogicValues(MicroLogicParams);
    // Index 7, for example, must hold 8, the value after SUBST_TARGET_COUNT. The index is printed
    // to lead back to the keyword.
    for (int32_t i = 0; i < 31; ++i) EXPECT_EQ(got[i], i + 1) << i;
}

TEST_F(RulesTest, MicroLogicAndShapeErrors) {
    struct Case {
        std::string text;
        const char* message;
    };
    // DELAY belongs to HOMESICKNESS, so NERVOUSNESS refuses it, and the message names the block as
    // well as the section. In the two HEXES 0 cases the refused 0 is the shape number, not the
    // count: HEXES with no SHAPE_TYPE before it fails just like shape 0. HEXES 2 promises two
    // pairs but finds one, so the end of the text is read as a number.
    const Case cases[] = {
        {"GAMEINIT MICROLOGIC NERVOUSNESS DELAY 3",
         "Unexpected identifier DELAY in MICROLOGIC NERVOUSNESS (at line 1)"},
        {"GAMEINIT MICROLOGIC WAITING\nEND_OF_NERVOUSNESS",
         "Unexpected identifier END_OF_NERVOUSNESS in MICROLOGIC WAITING (at line 2)"},
        {"GAMEINIT MICROLOGIC BASE 3", "Unexpected identifier BASE in MICROLOGIC (at line 1)"},
        {"GAMEINIT MICROLOGIC SEARCHING MAX_JOB x",
         "'x' is not a valid integer value in MICROLOGIC SEARCHING (at line 1)"},
        {"GAMEINIT SHAPES\nSHAPE_TYPE 11", "in SHAPES_TYPE (at line 2)"},
        {"GAMEINIT SHAPES SHAPE_TYPE 0 HEXES 0", "Value 0 out of range 1..10 in SHAPES (at line 1)"},
        {"GAMEINIT SHAPES HEXES 0", "Value 0 out of range 1..10 in SHAPES (at line 1)"},
        {"GAMEINIT SHAPES SHAPE_TYPE 1 HEXES 2 0 0", "'' is not a valid integer value in SHAPES (at line 1)"},
        {"GAMEINIT SHAPES SHAPE_TYPE 1 NAME x", "Unexpected identifier NAME in SHAPES (at line 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

TEST_F(RulesTest, ShapesAreReplacedWhenReadAgain) {
    Load("GAMEINIT SHAPES SHAPE_TYPE 4 HEXES 3 0 0 1 0 -1 1 SHAPE_TYPE 10 HEXES 0 END_OF_SHAPES END_OF_GAMEINIT");
    // HEXES 3 takes six numbers as three pairs. The parentheses keep the commas inside the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(ShapeDefinitions[4], (tshape{{{0, 0}, {1, 0}, {-1, 1}}}));
    // Shape 10 is the last one allowed, and a count of 0 is valid and leaves it empty.
    EXPECT_TRUE(ShapeDefinitions[10].Empty());
    Load("GAMEINIT SHAPES SHAPE_TYPE 4 HEXES 1 2 2 END_OF_SHAPES END_OF_GAMEINIT");
    // Were the second list appended, shape 4 would now hold four pairs instead of this one.
    EXPECT_EQ(ShapeDefinitions[4], (tshape{{{2, 2}}}));
}

}  // namespace
}  // namespace world

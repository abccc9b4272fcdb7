// The OBJECTS, SIDES, GROUNDS, GRASS and NATIONS sections: what each entry keyword resets, the light colour, the
// ranges and the keywords each section refuses.
#include <gtest/gtest.h>

#include "tests/fixtures/rules_text.h"
#include "world/rules_grass.h"
#include "world/rules_grounds.h"
#include "world/rules_nations.h"
#include "world/rules_objects.h"
#include "world/rules_sides.h"

namespace world {
namespace {

using fixtures::RulesTest;

// A component c becomes c + 0.7 * (255 - c): red 5 gives 5 + 175 = 180. Exact halves go to the
// even neighbour, so 178.5 becomes 178 where ordinary rounding up would give 179. The function
// needs no loaded rules, hence no fixture.
TEST(RulesLightColor, EachComponentMovesSevenTenthsOfTheWayToWhiteHalvesToEven) {
    struct Case {
        uint32_t minimap;
        uint32_t light;
    };
    const Case cases[] = {
        {0x000000, 0xB2B2B2},                          // 178.5 -> 178
        {0xFFFFFF, 0xFFFFFF},   {0x140A00, 0xB8B6B2},  // 20 -> 184.5 -> 184, 10 -> 181.5 -> 182
        {0x01FE05, 0xB3FFB4},                          // blue 1 -> 178.8, green 254 -> 254.7, red 5 -> 180
        {0xFF000000, 0xB2B2B2},                        // the byte above blue is no colour
    };
    for (const Case& c : cases) {
        // Hexadecimal output lets a failing colour be matched with the table.
        EXPECT_EQ(LightColorOf(c.minimap), c.light) << std::hex << c.minimap;
    }
}

TEST_F(RulesTest, SidesKeepColoursOverASecondSideKeywordButNotTheNameOrNation) {
    Load(
        "GAMEINIT SIDES SIDE_LABEL Sides\n"
        "NAME Wild COLOR 808080 { before any SIDE: side 0 }\n"
        "SIDE 4 NAME Red DEFAULT_NATION 2 COLOR 0000ff MINIMAP_COLOR 140A00\n"
        "SIDE 1 NAME Blue\n"
        "SIDE 4\n"
        "END_OF_SIDES END_OF_GAMEINIT");
    EXPECT_EQ(DefSides.label, "Sides");
    // The highest side number decides the count, so SIDE 1 in between does not lower it.
    EXPECT_EQ(DefinedSideCount, 4);
    // Values that come before the first SIDE are stored, not refused.
    EXPECT_EQ(DefSides.side[0].name, "Wild");
    EXPECT_EQ(DefSides.side[0].color, 0x808080u);
    // Side 1 never names a nation, which leaves it at -1, the same value a repeated SIDE restores.
    EXPECT_EQ(DefSides.side[1].defaultNation, -1);
    const tdefside& red = DefSides.side[4];
    EXPECT_EQ(red.name, "");
    EXPECT_EQ(red.defaultNation, -1);
    // Colours are written as bare hexadecimal digits, in either letter case.
    EXPECT_EQ(red.color, 0x0000FFu);
    EXPECT_EQ(red.minimapColor, 0x140A00u);
    // Worked out from the minimap colour 140A00, not from COLOR, and kept along with it.
    EXPECT_EQ(red.lightColor, 0xB8B6B2u);
}

TEST_F(RulesTest, GroundsResetNameAndColourAndPassOverTheirActions) {
    Load(
        "GAMEINIT GROUNDS GROUND_LABEL Grounds\n"
        "GROUND 3 NAME Sand DUMMY_COLOR 30C0E0\n"
        "ACTIONS WALK 5 NAME Mud GROUND 9 END_OF_ACTIONS\n"
        "GROUND 2 NAME Rock\n"
        "GROUND 3\n"
        "END_OF_GROUNDS END_OF_GAMEINIT");
    // GROUND 9 stands inside ACTIONS, so a count of 3 shows that the block was passed over;
    // reading it would have raised the count to 9.
    EXPECT_EQ(GroundCount, 3);
    EXPECT_EQ(DefGrounds.label, "Grounds");
    EXPECT_EQ(DefGrounds.ground[2].name, "Rock");
    // Ground 2 gives no DUMMY_COLOR and so shows the default that the GROUND keyword sets.
    EXPECT_EQ(DefGrounds.ground[2].dummyColor, 0x507090u);
    EXPECT_EQ(DefGrounds.ground[3].name, "");
    // The repeated GROUND 3 puts the default back over 30C0E0.
    EXPECT_EQ(DefGrounds.ground[3].dummyColor, 0x507090u);
    EXPECT_EQ(DefGrounds.ground[9].name, "");
}

TEST_F(RulesTest, GrassPicturesAreCutToSixteenCharactersAndAGrassTypeClearsOnlyItsCounts) {
    Load(
        "GAMEINIT GRASS GRASS_TYPE 2 NAME Meadow\n"
        "UNTRAMPLED 2 tall_meadow_grass_01 short\n"
        "TRAMPLED 1 flat\n"
        "GRASS_TYPE 1 GRASS_TYPE 2\n"
        "END_OF_GRASS END_OF_GAMEINIT");
    EXPECT_EQ(GrassCount, 2);
    const tdefgrasstype& meadow = DefGrass.type[2];
    // The name outlives the repeated GRASS_TYPE 2, unlike the names of sides, grounds and nations.
    EXPECT_EQ(meadow.name, "Meadow");
    EXPECT_EQ(meadow.untrampledCount, 0);
    EXPECT_EQ(meadow.trampledCount, 0);
    // The pictures stay although both counts are 0. Code that uses them must go by the counts,
    // because entries beyond them may be left over from an earlier definition.
    EXPECT_EQ(meadow.untrampled[0], "tall_meadow_gras");
    EXPECT_EQ(meadow.untrampled[1], "short");
    EXPECT_EQ(meadow.trampled[0], "flat");

    Load("GAMEINIT GRASS UNTRAMPLED 3 a b c END_OF_GRASS END_OF_GAMEINIT");
    // Each GRASS section starts its count again, and without a GRASS_TYPE it stays at 0.
    EXPECT_EQ(GrassCount, 0);
    // Pictures given before any GRASS_TYPE go to type 1, not to type 2, where the previous load
    // ended.
    EXPECT_EQ(DefGrass.type[1].untrampledCount, 3);
    EXPECT_EQ(DefGrass.type[1].untrampled[2], "c");
}

TEST_F(RulesTest, NationsClearTheNameButKeepTheSymbol) {
    Load(
        "GAMEINIT NATIONS NATION_LABEL Nations\n"
        "NATION 0 NAME Wild SYMBOL nat\n"
        "NATION 3 NAME East SYMBOL ru\n"
        "NATION 3\n"
        "END_OF_NATIONS END_OF_GAMEINIT");
    // Nations are numbered from 0, so the count is the highest number and not the number of
    // entries: here 0 and 3 are defined.
    EXPECT_EQ(NationCount, 3);
    EXPECT_EQ(DefNations.label, "Nations");
    EXPECT_EQ(DefNations.nation[0].name, "Wild");
    EXPECT_EQ(DefNations.nation[3].name, "");
    // Code that reads the symbol may find one beside an empty name.
    EXPECT_EQ(DefNations.nation[3].symbol, "ru");
}

TEST_F(RulesTest, ObjectsStoreTheirSixLabels) {
    Load(
        "GAMEINIT OBJECTS OBJECT_LABEL Object XCOORD_LABEL X YCOORD_LABEL Y DIRECTION_LABEL Dir\n"
        "FRAME_LABEL Frame RANDOM_LABEL \"Random seed\" END_OF_OBJECTS END_OF_GAMEINIT");
    EXPECT_EQ(DefObjects.objectLabel, "Object");
    EXPECT_EQ(DefObjects.xCoordLabel, "X");
    EXPECT_EQ(DefObjects.yCoordLabel, "Y");
    EXPECT_EQ(DefObjects.directionLabel, "Dir");
    EXPECT_EQ(DefObjects.frameLabel, "Frame");
    // Quotes make one value of words with a space between them and are not stored.
    EXPECT_EQ(DefObjects.randomLabel, "Random seed");
}

TEST_F(RulesTest, SectionErrors) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"GAMEINIT SIDES SIDE 0 SIDE 8 SIDE 9", "Value 9 out of range 0..8 in SIDES (at line 1)"},
        {"GAMEINIT GROUNDS GROUND 21", "Value 21 out of range 1..20 in GROUNDS (at line 1)"},
        {"GAMEINIT GROUNDS GROUND 0", "Value 0 out of range 1..20 in GROUNDS (at line 1)"},
        {"GAMEINIT GROUNDS\nGROUND 1\nACTIONS WALK 5\nEND_OF_GROUNDS\n",
         "Missing END_OF_ACTIONS in GROUNDS (at line 3)"},
        {"GAMEINIT GRASS GRASS_TYPE 11", "Value 11 out of range 1..10 in GRASS (at line 1)"},
        {"GAMEINIT GRASS UNTRAMPLED 256", "Value 256 out of range 0..255 in GRASS (at line 1)"},
        {"GAMEINIT GRASS TRAMPLED 17\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n17",
         "Value 17 out of range 1..16 in GRASS (at line 3)"},
        {"GAMEINIT NATIONS NATION 4", "Value 4 out of range 0..3 in NATIONS (at line 1)"},
        {"GAMEINIT OBJECTS NAME x", "Unexpected identifier NAME in OBJECTS (at line 1)"},
        {"GAMEINIT GROUNDS SYMBOL x", "Unexpected identifier SYMBOL in GROUNDS (at line 1)"},
        {"GAMEINIT GRASS COLOR x", "Unexpected identifier COLOR in GRASS (at line 1)"},
        {"GAMEINIT NATIONS GROUND 1", "Unexpected identifier GROUND in NATIONS (at line 1)"},
        {"GAMEINIT SIDES END_OF_GRASS", "Unexpected identifier END_OF_GRASS in SIDES (at line 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

}  // namespace
}  // namespace world

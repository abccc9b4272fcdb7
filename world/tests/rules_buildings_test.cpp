// The BUILDINGS and BUILDINGS_EFECTS sections: what a building keyword resets, the upgrade links completed after
// the section, and the effect list.
#include "world/rules_buildings.h"

#include <gtest/gtest.h>

#include "tests/fixtures/rules_text.h"

namespace world {
namespace {

using fixtures::RulesTest;

std::string Buildings(const std::string& inside) {
    return fixtures::RulesText("BUILDINGS", inside);
}

// The links hold kinds, not type numbers, and -1 stands for no link. A type's UPGRADED_TO sets
// upgradedFrom on types of that kind in the same nation; where several lead to one kind, the last
// type wins, so type 6 ends with 5, the kind of type 9.
TEST_F(RulesTest, UpgradeLinksFollowTheUpgradedToKindWithinANation) {
    Load(
        Buildings("BUILDING 1 NATION 1 KIND 7\n"                  // kind 7 is upgraded to 8 by itself
                  "BUILDING 2 NATION 1 KIND 7 UPGRADED_TO 9\n"    // a later UPGRADED_TO wins over that
                  "BUILDING 3 NATION 2 KIND 3 UPGRADED_TO 9\n"    //
                  "BUILDING 4 NATION 2 KIND 9 UPGRADED_FROM 5\n"  // made upgraded from 3, whatever it said
                  "BUILDING 5 NATION 1 KIND 9\n"                  // from 7, by type 2
                  "BUILDING 6 NATION 1 KIND 8\n"                  // from 7 by type 1, then from 5 by type 9
                  "BUILDING 7 NATION 3 KIND 8 UPGRADED_FROM 4\n"  // no type of nation 3 leads to it
                  "BUILDING 8 NATION 3 KIND 9\n"
                  "BUILDING 9 NATION 1 KIND 5 UPGRADED_TO 8\n"));
    EXPECT_EQ(BuildingCount, 9);
    // Both arrays are indexed by type number, with an unused entry at 0. Type 8 keeps -1 although
    // types 2 and 3 lead to kind 9, because they belong to nations 1 and 2.
    const int32_t to[] = {0, 8, 9, 9, -1, -1, -1, -1, -1, 8};
    const int32_t from[] = {0, -1, -1, -1, 3, 7, 5, 4, -1, -1};
    for (size_t n = 1; n <= 9; ++n) {
        EXPECT_EQ(DefBuildings.building[n].upgradedTo, to[n]) << n;
        EXPECT_EQ(DefBuildings.building[n].upgradedFrom, from[n]) << n;
    }
}

TEST_F(RulesTest, TypesNoBuildingKeywordNamedTakeNoPartInTheLinks) {
    // Types 1 and 2 were never named; they must not count as "upgraded to kind 0".
    Load(Buildings("BUILDING 3 NATION 0 KIND 0"));
    // The count follows the type number: one BUILDING keyword with number 3 gives 3.
    EXPECT_EQ(BuildingCount, 3);
    EXPECT_EQ(DefBuildings.building[3].upgradedFrom, -1);
}

TEST_F(RulesTest, BuildingValuesAndWhatABuildingKeywordResets) {
    Load(Buildings(
        "BUILDING_LABEL Building BUILDING_SYMBOL bld\n"
        "BUILDING 4 IDENT fac NAME Factory NATION 3 KIND 17 OBSTACLE 2 MATERIAL 50 CANS 60 OIL 20 ALDURIUM 5\n"
        "POWER -30 DEFENSE 700 ATTACK 5 PHASE 1 2 3 TIME 900 HUMANS 6 TECHNOLOGY 34 FLEK_TYPE 2 SEL_XY 3 -50\n"
        "SHAPE 2 0 0 1 0 ENTRANCES 1 -1 1\n"
        "ATTACK_DORVIK MINMAX_RANGE 1 9 DAMAGE 10 20 30 END_OF_ATTACK\n"));
    EXPECT_EQ(DefBuildings.label, "Building");
    EXPECT_EQ(DefBuildings.symbol, "bld");
    // Refers to the table entry itself, so after the second load the same `b` shows what was reset
    // and what was kept.
    const tdefbuilding& b = DefBuildings.building[4];
    EXPECT_EQ(b.ident, "fac");
    EXPECT_EQ(b.name, "Factory");
    EXPECT_EQ(b.nation, 3);
    EXPECT_EQ(b.kind, 17);
    // No keyword sets this; it follows from KIND 17.
    EXPECT_TRUE(b.isExtension);
    EXPECT_TRUE(b.obstacle);
    EXPECT_EQ(b.cansCost, 60);
    EXPECT_EQ(b.oilCost, 20);
    EXPECT_EQ(b.aldurCost, 5);
    EXPECT_EQ(b.power, -30);
    EXPECT_EQ(b.defence, 700);
    EXPECT_EQ(b.buildTime, 900);
    EXPECT_EQ(b.humans, 6);
    EXPECT_EQ(b.technology, 34);
    EXPECT_EQ(b.groundMarkType, 2);
    EXPECT_EQ(b.selX, 3);
    EXPECT_EQ(b.selY, -50);
    // A shape is written as the number of hexes and then an x, y pair for each: "2 0 0 1 0" is (0,
    // 0) and (1, 0).
    EXPECT_EQ(b.shape, (tshape{{{0, 0}, {1, 0}}}));
    EXPECT_EQ(b.entrances, (tshape{{{-1, 1}}}));
    EXPECT_TRUE(b.hasSpecialAttack);
    // MINMAX_RANGE gives the minimum first, so the range is the second number, 9.
    EXPECT_EQ(b.attack.range, 9);

    // The bare keyword resets the entry, but not all of it. A new field has to be placed in one
    // group or the other, since a repeated BUILDING relies on this.
    Load(Buildings("BUILDING 4"));
    EXPECT_EQ(b.name, "");
    EXPECT_EQ(b.nation, 0);
    EXPECT_EQ(b.kind, 0);
    EXPECT_FALSE(b.isExtension);
    EXPECT_EQ(b.upgradedFrom, -1);
    EXPECT_EQ(b.upgradedTo, -1);
    // The earlier values were 60, 20, 5 and -30. No selection of them adds up to 0, so a single
    // one left over would show in the sum.
    EXPECT_EQ(b.cansCost + b.oilCost + b.aldurCost + b.power, 0);
    // The defaults are not all 0: defence starts at 1 and selY at -30.
    EXPECT_EQ(b.defence, 1);
    EXPECT_FALSE(b.hasSpecialAttack);
    EXPECT_EQ(b.technology, 0);
    EXPECT_EQ(b.humans, 0);
    EXPECT_TRUE(b.shape.Empty());
    EXPECT_TRUE(b.entrances.Empty());
    EXPECT_EQ(b.selX, 0);
    EXPECT_EQ(b.selY, -30);
    // Kept:
    EXPECT_EQ(b.ident, "fac");
    EXPECT_EQ(b.buildTime, 900);
    EXPECT_TRUE(b.obstacle);
    EXPECT_EQ(b.groundMarkType, 2);
    // The attack values outlive the reset while hasSpecialAttack goes back to false, so the flag
    // has to be asked before the attack is used.
    EXPECT_EQ(b.attack.damage[2], 30);
}

TEST_F(RulesTest, OnlyKindsSixteenToTwentyFiveAreExtensions) {
    // Both edges are tried from either side, 15 and 16, 25 and 26. The same type is used
    // throughout, so 26 must also clear the true left by 25.
    for (int32_t kind : {0, 15, 16, 20, 25, 26}) {
        Load(Buildings("BUILDING 1 KIND " + std::to_string(kind)));
        EXPECT_EQ(DefBuildings.building[1].isExtension, kind >= 16 && kind <= 25) << kind;
    }
}

TEST_F(RulesTest, EffectsFillFromIndexZeroUpToThreeHundredAndOne) {
    std::string list;
    for (int32_t i = 0; i <= MaxBuildingEffect; ++i)
        list += (i % 3 == 0 ? "N e" : i % 3 == 1 ? "P e" : "K e") + std::to_string(i) + "\n";
    Load("GAMEINIT BUILDINGS_EFECTS " + list + "END_OF_BUILDINGS_EFECTS END_OF_GAMEINIT");
    EXPECT_EQ(DefBuildings.effect[0].kind, 0);
    EXPECT_EQ(DefBuildings.effect[0].name, "e0");
    EXPECT_EQ(DefBuildings.effect[299].kind, 2);
    EXPECT_EQ(DefBuildings.effect[300].kind, 0);
    EXPECT_EQ(DefBuildings.effect[300].name, "e300");
    // A shorter list leaves the rest as it was.
    Load("GAMEINIT BUILDINGS_EFECTS P first END_OF_BUILDINGS_EFECTS END_OF_GAMEINIT");
    EXPECT_EQ(DefBuildings.effect[0].kind, 1);
    EXPECT_EQ(DefBuildings.effect[0].name, "first");
    EXPECT_EQ(DefBuildings.effect[1].name, "e1");

    EXPECT_EQ(LoadError("GAMEINIT BUILDINGS_EFECTS " + list + "\nN one_too_many END_OF_BUILDINGS_EFECTS"),
              "Value 301 out of range 0..300 in EFECTS (at line 303)");
}

TEST_F(RulesTest, BuildingErrors) {
    struct Case {
        std::string text;
        const char* message;
    };
    // The place in a message follows the block being read: inside ATTACK_DORVIK the building
    // keywords do not apply, so NAME is unexpected there and is reported in "BUILDINGS ATTACK".
    // NATION takes a number only, and each shape offset must fit 16 signed bits.
    const Case cases[] = {
        {Buildings("BUILDING 101"), "Value 101 out of range 1..100 in BUILDINGS (at line 1)"},
        {Buildings("BUILDING 0"), "Value 0 out of range 1..100 in BUILDINGS (at line 1)"},
        {Buildings("BUILDING 1 NATION 256"), "Value 256 out of range 0..255 in BUILDINGS (at line 1)"},
        {Buildings("BUILDING 1 HUMANS -1"), "Value -1 out of range 0..255 in BUILDINGS (at line 1)"},
        {Buildings("BUILDING 1\nNATION American"), "'American' is not a valid integer value in BUILDINGS (at line 2)"},
        {Buildings("BUILDING 1\nWEIGHT 3"), "Unexpected identifier WEIGHT in BUILDINGS (at line 2)"},
        {Buildings("BUILDING 1 ATTACK_DORVIK NAME x"), "Unexpected identifier NAME in BUILDINGS ATTACK (at line 1)"},
        {Buildings("BUILDING 1 SHAPE 1 0 40000"), "Value 40000 out of range -32768..32767 in BUILDINGS (at line 1)"},
        {"GAMEINIT BUILDINGS_EFECTS N a\nX b END_OF_BUILDINGS_EFECTS", "Unexpected identifier X in EFECTS (at line 2)"},
        {"GAMEINIT BUILDINGS_EFECTS N a\n", "Unexpected identifier  in EFECTS (at line 2)"},
    };
    for (const Case& c : cases) {
        // The text is printed on a failure because the cases have no names of their own.
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

}  // namespace
}  // namespace world

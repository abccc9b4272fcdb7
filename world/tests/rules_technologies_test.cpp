// The TECHNOLOGIES and UPGRADES sections: definition order, required technologies, the level fill and which
// UPGRADE keyword clears its record.
#include "world/rules_technologies.h"

#include <gtest/gtest.h>

#include "tests/fixtures/rules_text.h"
#include "world/rules_upgrades.h"

namespace world {
namespace {

using fixtures::RulesTest;

// Each test feeds a short rules text to the loader and checks the global tables it leaves behind:
// DefTechnologies with DefinedTechnologyCount, and Upgrades with UpgradeCount. Two helpers wrap
// the text in its section, Load parses it, and LoadError returns the message of a text that has to
// fail. Records outlive a load, so where a test loads twice, the second load works on what the
// first one left and the two cannot be swapped.
std::string Technologies(const std::string& inside) {
    return fixtures::RulesText("TECHNOLOGIES", inside);
}

std::string UpgradeSection(const std::string& inside) {
    return fixtures::RulesText("UPGRADES", inside);
}

TEST_F(RulesTest, TechnologyValuesAndTheirDefinitionOrder) {
    // The four entries take orders 1 to 4, so technology 5, defined first and again last, ends
    // with order 4. The count is the highest number, 9, not the number of entries.
    Load(
        Technologies("TECHNOLOGY 5 NAME Drugs LAB 4 NATIONS 1 0 5 REQUIRES 2 1 3 TIME -20\n"
                     "TECHNOLOGY 9 NAME Radar REQUIRES 1 5\n"
                     "TECHNOLOGY 2 NAME Basics\n"
                     "TECHNOLOGY 5 REQUIRES 0\n"));
    EXPECT_EQ(DefinedTechnologyCount, 9);
    const tdeftech& drugs = DefTechnologies[5];
    EXPECT_EQ(drugs.name, "Drugs");
    EXPECT_EQ(drugs.laboratory, 4);
    EXPECT_EQ(drugs.availableToNation, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(drugs.researchTime, -20);
    EXPECT_EQ(drugs.definitionOrder, 4);
    // REQUIRES 0 in the second entry empties the list 1, 3 from the first, while the name,
    // laboratory, nations and time stay.
    EXPECT_EQ(drugs.required, (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(DefTechnologies[9].required, (std::array<uint8_t, 2>{5, 0}));
    EXPECT_EQ(DefTechnologies[9].definitionOrder, 2);
    EXPECT_EQ(DefTechnologies[2].definitionOrder, 3);

    // A section read again counts its definitions from 1 again.
    Load(Technologies("TECHNOLOGY 2"));
    EXPECT_EQ(DefinedTechnologyCount, 2);
    EXPECT_EQ(DefTechnologies[2].definitionOrder, 1);
    // A bare TECHNOLOGY renumbers the record but does not clear it, so the name from the first
    // load is still there.
    EXPECT_EQ(DefTechnologies[2].name, "Basics");
}

TEST_F(RulesTest, TechnologyErrors) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        // The count is refused before the numbers after it are read.
        {Technologies("TECHNOLOGY 7\nREQUIRES 3 1 2 3"), "TECHNOLOGY 7 requires too much (at line 2)"},
        {Technologies("TECHNOLOGY 7 REQUIRES -1 x"), "TECHNOLOGY 7 requires too much (at line 1)"},
        {Technologies("TECHNOLOGY 73"), "Value 73 out of range 1..72 in TECHNOLOGIES (at line 1)"},
        {Technologies("TECHNOLOGY 1 TIME 32768"), "Value 32768 out of range -32768..32767 in TECHNOLOGIES (at line 1)"},
        {Technologies("TECHNOLOGY 1 REQUIRES 1 256"), "Value 256 out of range 0..255 in TECHNOLOGIES (at line 1)"},
        // Nothing to fill before the first TECHNOLOGY.
        {Technologies("NAME Early"), "Value 0 out of range 1..72 in TECHNOLOGIES (at line 1)"},
        {Technologies("TECHNOLOGY 1 COST 5"), "Unexpected identifier COST in TECHNOLOGIES (at line 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

TEST_F(RulesTest, UpgradeLevelsFillUpwards) {
    // LEVEL n fills slot n and those above it: 10 goes to slots 0 to 3, then 30 to slots 2 and 3.
    // LEVEL 4 starts past the last slot, so 99 is read and stored nowhere. TECH fills slots 1 to
    // 3.
    Load(UpgradeSection("UPGRADE 3 LEVEL 0 10 LEVEL 2 30 TECH 4 5 6 UHP LOS LEVEL 4 99"));
    EXPECT_EQ(UpgradeCount, 3);
    const UpgradeRecord& u = Upgrades[3];
    EXPECT_EQ(u.level, (std::array<int32_t, 4>{10, 10, 30, 30}));
    EXPECT_EQ(u.tech, (std::array<int32_t, 4>{0, 4, 5, 6}));
    EXPECT_TRUE(u.uhp);
    EXPECT_FALSE(u.uvp);
    EXPECT_FALSE(u.ubp);
    EXPECT_TRUE(u.los);
}

TEST_F(RulesTest, AnUpgradeIsClearedOnlyWhenItRaisesTheCount) {
    // The count goes 5, 7, 7, 8. The second UPGRADE 5 does not raise it, so record 5 keeps its 50s
    // and UVP, and LEVEL 3 changes the last slot alone.
    Load(
        UpgradeSection("UPGRADE 5 LEVEL 0 50 UVP\n"
                       "UPGRADE 7 LEVEL 0 70\n"
                       "UPGRADE 5 LEVEL 3 55\n"
                       "UPGRADE 8 UBP"));
    EXPECT_EQ(UpgradeCount, 8);
    EXPECT_EQ(Upgrades[5].level, (std::array<int32_t, 4>{50, 50, 50, 55}));
    EXPECT_TRUE(Upgrades[5].uvp);
    // A section read again starts its count at 0: UPGRADE 7 then raises it and clears record 7.
    Upgrades[8].level[0] = 80;
    // UPGRADE 6 follows 7 and clears nothing. UPGRADE 8 raises the count again, which wipes the 80
    // set above and the old UBP.
    Load(UpgradeSection("UPGRADE 7 UPGRADE 6 LEVEL 1 1 UPGRADE 8"));
    EXPECT_EQ(UpgradeCount, 8);
    EXPECT_EQ(Upgrades[7].level[0], 0);
    EXPECT_EQ(Upgrades[6].level, (std::array<int32_t, 4>{0, 1, 1, 1}));
    EXPECT_EQ(Upgrades[8].level[0], 0);
    EXPECT_FALSE(Upgrades[8].ubp);
    EXPECT_EQ(Upgrades[5].level[3], 55);
}

TEST_F(RulesTest, UpgradeErrors) {
    struct Case {
        std::string text;
        const char* message;
    };
    // TECH wants three numbers; given two, it takes the closing keyword for the third, which is
    // why END_OF_UPGRADES appears in that message.
    const Case cases[] = {
        {UpgradeSection("UPGRADE 51"), "Value 51 out of range 1..50 in UPGRADES (at line 1)"},
        {UpgradeSection("UPGRADE 1 LEVEL -1 5"), "Value -1 out of range 0..2147483647 in UPGRADES (at line 1)"},
        {UpgradeSection("UPGRADE 1\nTECH 1 2"),
         "'END_OF_UPGRADES' is not a valid integer value in UPGRADES (at line 2)"},
        {UpgradeSection("UPGRADE 1 NAME x"), "Unexpected identifier NAME in UPGRADES (at line 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

}  // namespace
}  // namespace world

// The PEOPLE section: classes with their partial reset, the symbols and fall directions by nation, the symbol
// files, attack blocks, and the four small subsections.
#include "world/rules_people.h"

#include <gtest/gtest.h>

#include "core/edition.h"
#include "core/text_sources.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/rules_text.h"

namespace world {
namespace {

using fixtures::RulesTest;

// The expected messages count lines from the start of `inside`, so the wrapping text must not put
// a line break before it.
std::string People(const std::string& inside) {
    return fixtures::RulesText("PEOPLE", inside);
}

// The error cases also get the closing keyword, but reading stops at the faulty token before
// reaching it.
std::string Classes(const std::string& inside) {
    return People("CLASSES " + inside + " END_OF_CLASSES");
}

// The first CLASS 3 gives the fields values that differ from their defaults. The second has
// nothing after it, so whatever has changed at the end was changed by the keyword alone.
TEST_F(RulesTest, ASecondClassKeywordResetsOnlySomeFields) {
    Load(
        Classes("CLASS 3 NAME Mechanic CLASS_TYPE 3 NATION Russian SYMBOLS ru_m1 ru_m2 FALL_DIRECTIONS 4 5\n"
                "SPEED_BONUS 2 -3 ARMOR_BONUS 1 4 SIGHT_BONUS 3 2 ANIM_COUNT 7 ATTACKS 1\n"
                "ATTACK 1 MINMAX_RANGE 1 6 DAMAGE 30 20 10 EFF 300 200 100 FREQUENCY 3 20 ANIM 4 1 9 END_OF_ATTACK\n"
                "SEL_XY 5 -20 SOUND_NAME tools SOUND_CYCLE 1\n"
                "CLASS 3"));
    // The count follows the class number, not how many classes the text holds: one class numbered
    // 3 gives 3.
    EXPECT_EQ(ClassCount, 3);
    const tdefclass& c = DefHuman.humanClass[3];
    EXPECT_EQ(c.name, "");
    // No nation is -1 because 0 is a real one, the nation that the word Nature selects.
    EXPECT_EQ(c.nation, -1);
    // Russian is nation 3, so ru_m1 and ru_m2 had gone to row 3.
    EXPECT_EQ(c.symbols[3][0], "");
    EXPECT_EQ(c.symbols[3][1], "");
    EXPECT_EQ(c.speedBonus, 0);
    EXPECT_EQ(c.speedBonusByte, 0);
    EXPECT_EQ(c.defenceBonus, 0);
    EXPECT_EQ(c.defenceBonusByte, 0);
    EXPECT_EQ(c.sightBonus, 0);
    EXPECT_EQ(c.sightBonusByte, 0);
    EXPECT_EQ(c.selX, 0);
    // The default height is -30 rather than 0, which is why the text sets -20: a value left over
    // would be noticed.
    EXPECT_EQ(c.selY, -30);
    EXPECT_EQ(c.soundName, "none");
    EXPECT_FALSE(c.soundCycles);
    // Kept:
    EXPECT_EQ(c.classType, 3);
    EXPECT_EQ(c.animCount, 7);
    // Fall directions outlive the keyword although the symbols of the same nation row do not. A
    // class defined twice can thus carry directions from its first definition.
    EXPECT_EQ(c.fallDirections[3][0], 4);
    EXPECT_EQ(c.fallDirections[3][1], 5);
    EXPECT_EQ(c.attackCount, 1);
    // MINMAX_RANGE 1 6 puts its second number here. The attack stays in place together with the
    // attack count.
    EXPECT_EQ(c.attacks[0].range, 6);
    EXPECT_EQ(c.attacks[0].anim[1], 1);
}

TEST_F(RulesTest, ClassValuesAsRead) {
    Load(
        Classes("CLASS_LABEL Classes CLASS 2 NAME Engineer\n"
                "SPEED_BONUS 2 -3 ARMOR_BONUS 1 4 SIGHT_BONUS 255 2 SEL_XY 5 -20 SOUND_NAME tools SOUND_CYCLE 1\n"
                "CLASS 5 SOUND_CYCLE 2"));
    EXPECT_EQ(DefHuman.classesLabel, "Classes");
    EXPECT_EQ(ClassCount, 5);
    const tdefclass& c = DefHuman.humanClass[2];
    EXPECT_EQ(c.name, "Engineer");
    // Each bonus keyword takes two numbers: the first goes to the byte field, the second to the
    // signed one. SPEED_BONUS 2 -3 gives 2 here and -3 in speedBonus.
    EXPECT_EQ(c.speedBonusByte, 2);
    EXPECT_EQ(c.speedBonus, -3);
    EXPECT_EQ(c.defenceBonusByte, 1);
    EXPECT_EQ(c.defenceBonus, 4);
    // 255 is the largest value the byte field takes; PeopleErrors shows 256 refused.
    EXPECT_EQ(c.sightBonusByte, 255);
    EXPECT_EQ(c.sightBonus, 2);
    EXPECT_EQ(c.selX, 5);
    EXPECT_EQ(c.selY, -20);
    EXPECT_EQ(c.soundName, "tools");
    EXPECT_TRUE(c.soundCycles);
    EXPECT_FALSE(DefHuman.humanClass[5].soundCycles);  // only 1 is true
}

// NATION decides how many values the next keywords consume. Without it, six values fill rows 1 to
// 3 in pairs; with it, two values fill that nation's row alone. NATION must therefore stand before
// SYMBOLS and FALL_DIRECTIONS in a class.
TEST_F(RulesTest, SymbolsAndFallDirectionsTakeSixValuesWithoutANationAndTwoWithOne) {
    Load(
        Classes("CLASS 1 SYMBOLS a1 a2 b1 b2 c1 c2 FALL_DIRECTIONS 1 2 3 4 5 6\n"
                "CLASS 2 NATION Russian SYMBOLS r1 r2 FALL_DIRECTIONS 7 8\n"
                "CLASS 3 NATION Nature SYMBOLS n1 n2"));
    const tdefclass& all = DefHuman.humanClass[1];
    // The six-value form starts at row 1, so the row of nation 0 stays empty.
    EXPECT_EQ(all.symbols[0][0], "");
    EXPECT_EQ(all.symbols[1][0], "a1");
    EXPECT_EQ(all.symbols[1][1], "a2");
    EXPECT_EQ(all.symbols[2][0], "b1");
    EXPECT_EQ(all.symbols[3][1], "c2");
    EXPECT_EQ(all.fallDirections[1][0], 1);
    // The values 3 and 4 are the second pair, so 4 is the second direction of nation 2.
    EXPECT_EQ(all.fallDirections[2][1], 4);
    EXPECT_EQ(all.fallDirections[3][1], 6);

    const tdefclass& russian = DefHuman.humanClass[2];
    EXPECT_EQ(russian.nation, 3);
    EXPECT_EQ(russian.symbols[3][0], "r1");
    EXPECT_EQ(russian.symbols[3][1], "r2");
    EXPECT_EQ(russian.symbols[1][0], "");
    EXPECT_EQ(russian.fallDirections[3][0], 7);
    EXPECT_EQ(russian.fallDirections[3][1], 8);
    // Rows of the other nations keep the zeros they had after the reset in SetUp.
    EXPECT_EQ(russian.fallDirections[1][0], 0);

    EXPECT_EQ(DefHuman.humanClass[3].nation, 0);
    EXPECT_EQ(DefHuman.humanClass[3].symbols[0][1], "n2");

    // With a nation, a third symbol is the next keyword.
    EXPECT_EQ(LoadError(Classes("CLASS 1 NATION Arabian SYMBOLS x1 x2 x3")),
              "Unexpected identifier x3 in PEOPLE CLASSES (at line 1)");
}

// The path is made of the edition's folder, the symbol and .gmz. Outside the full edition's scope
// the folder is people_small, so a1 and c2 are found while b1, which lies in people, is not.
TEST_F(RulesTest, SymbolFilesAreLookedUpInTheEditionsPeopleFolder) {
    Put("people_small\\a1.gmz", "");
    Put("people_small\\c2.gmz", "");
    Put("people\\b1.gmz", "");
    const std::string text = Classes("CLASS 1 SYMBOLS a1 a2 b1 b2 c1 c2");
    Load(text);
    // A reference into the global rules, so the checks after each later Load see the new flags
    // without fetching them again.
    const auto& present = DefHuman.humanClass[1].symbolFilePresent;
    EXPECT_TRUE(present[1][0]);
    EXPECT_FALSE(present[1][1]);
    EXPECT_FALSE(present[2][0]);
    EXPECT_TRUE(present[3][1]);
    {
        core::ScopedEdition full(core::EditionKind::Full);
        // Presence is recorded while the text is read, so changing the edition has to be followed
        // by another load.
        Load(text);
        EXPECT_FALSE(present[1][0]);
        EXPECT_TRUE(present[2][0]);
    }
    // An empty symbol is never present, and the pack system's own test is asked when installed.
    std::vector<std::string> asked;
    // The hook answers yes to every name, so a false flag below cannot come from a missing file.
    // It is declared after `asked` and so destroyed before it, which keeps the captured vector
    // alive for as long as the hook may be called.
    const platform::ScopedHook test(core::SetGamePakEntryTest, [&](std::string_view name) {
        asked.emplace_back(name);
        return true;
    });
    Load(Classes("CLASS 1 NATION American SYMBOLS \"\" am2"));
    // One question for two symbols: the empty one is settled without asking. The folder is the
    // small one again because the full edition's scope has ended.
    EXPECT_EQ(asked, std::vector<std::string>{"people_small\\am2.gmz"});
    EXPECT_FALSE(present[1][0]);
    EXPECT_TRUE(present[1][1]);
    EXPECT_FALSE(present[3][1]);  // cleared by CLASS, so no longer present
}

TEST_F(RulesTest, AnAttackBlockStartsFromZeroRangesAndKeepsTheRest) {
    Load(
        Classes("CLASS 4 ATTACKS 2\n"
                "ATTACK 2 MINMAX_RANGE 2 9 DAMAGE 1 2 3 EFF 4 5 6 FREQUENCY 7 8 ANIM 10 11 12 END_OF_ATTACK\n"
                "ATTACK 2 RANGE 5 END_OF_ATTACK"));
    // Attacks are numbered from 1 in the text and stored from 0, so ATTACK 2 is entry 1.
    const AttackBlock& a = DefHuman.humanClass[4].attacks[1];
    // The earlier minimum of 2 is gone, since the second block gives only RANGE 5.
    EXPECT_EQ(a.minRange, 0);
    EXPECT_EQ(a.range, 5);
    EXPECT_EQ(a.damage, (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(a.efficiency, (std::array<int32_t, 3>{4, 5, 6}));
    EXPECT_EQ(a.frequency, (std::array<int32_t, 2>{7, 8}));
    // Of the earlier 10 11 12, just the third animation survives a second block; the first two go
    // back to zero.
    EXPECT_EQ(a.anim, (std::array<uint8_t, 3>{0, 0, 12}));
    // ATTACKS 2 announces two attacks, but the first has no block and stays at zero.
    EXPECT_EQ(DefHuman.humanClass[4].attacks[0].range, 0);
}

TEST_F(RulesTest, TheSmallSubsections) {
    Load(
        People("HUMAN_LABEL Human NAME_LABEL Name DESCRIPTION_LABEL About SIGHT 9\n"
               "COLORS COLORS_LABEL Colours COLOR 2 NAME Dark END_OF_COLORS\n"
               "GENDERS GENDER_LABEL Genders GENDER 1 NAME Male SYMBOL m GENDER 2 NAME Female SYMBOL f GENDER 1\n"
               "END_OF_GENDERS\n"
               "ATTRIBUTES ATTRIBUTES_LABEL Attributes ATTRIBUTE 1 NAME Stamina END_OF_ATTRIBUTES\n"
               "SKILLS SKILLS_LABEL Skills SKILL 4 NAME Science SKILL 1 NAME Combat END_OF_SKILLS"));
    EXPECT_EQ(DefHuman.humanLabel, "Human");
    EXPECT_EQ(DefHuman.nameLabel, "Name");
    EXPECT_EQ(DefHuman.descriptionLabel, "About");
    EXPECT_EQ(DefHuman.sight, 9);
    EXPECT_EQ(DefHuman.colorsLabel, "Colours");
    EXPECT_EQ(HumanColorCount, 2);
    EXPECT_EQ(DefHuman.color[2].name, "Dark");
    EXPECT_EQ(DefHuman.gendersLabel, "Genders");
    // The last keyword is GENDER 1, yet the count stays at 2: it keeps the highest number met, not
    // the latest.
    EXPECT_EQ(GenderCount, 2);
    EXPECT_EQ(DefHuman.gender[1].name, "");  // cleared by the second GENDER 1
    // Unlike the name, the symbol survives the repeated keyword.
    EXPECT_EQ(DefHuman.gender[1].symbol, "m");
    EXPECT_EQ(DefHuman.gender[2].name, "Female");
    EXPECT_EQ(DefHuman.attributesLabel, "Attributes");
    EXPECT_EQ(AttributeCount, 1);
    EXPECT_EQ(DefHuman.attribute[1].name, "Stamina");
    EXPECT_EQ(DefHuman.skillsLabel, "Skills");
    // SKILL 4 comes before SKILL 1, so the smaller number does not lower the count.
    EXPECT_EQ(SkillCount, 4);
    EXPECT_EQ(DefHuman.skill[4].name, "Science");
    EXPECT_EQ(DefHuman.skill[1].name, "Combat");
}

TEST_F(RulesTest, PeopleErrors) {
    struct Case {
        // Owns its text: the helpers return temporary strings, and a plain pointer into one would
        // dangle once the table is built.
        std::string text;
        const char* message;
    };
    // The section path in a message tells how deep the reader was. A bad attack number is reported
    // in PEOPLE CLASSES because the block is not open yet, while a bad value inside it is reported
    // in PEOPLE CLASSES ATTACK. Keywords belong to their own level: CLASS directly under PEOPLE is
    // refused, and so is the end word of another subsection.
    const Case cases[] = {
        {Classes("CLASS 22"), "Value 22 out of range 1..21 in PEOPLE CLASSES (at line 1)"},
        {Classes("CLASS 1 ATTACK 4"), "Value 4 out of range 1..3 in PEOPLE CLASSES (at line 1)"},
        {Classes("CLASS 1 SPEED_BONUS 256 1"), "Value 256 out of range 0..255 in PEOPLE CLASSES (at line 1)"},
        {Classes("CLASS 1 ATTACK 1\nRANGE 3 NAME x"),
         "Unexpected identifier NAME in PEOPLE CLASSES ATTACK (at line 2)"},
        {Classes("CLASS 1 ATTACK 1 ANIM 0 300 0"),
         "Value 300 out of range 0..255 in PEOPLE CLASSES ATTACK (at line 1)"},
        {Classes("CLASS 1 ATTACK 1 DAMAGE 1 x"),
         "'x' is not a valid integer value in PEOPLE CLASSES ATTACK (at line 1)"},
        {Classes("CLASS 1 GENDER 1"), "Unexpected identifier GENDER in PEOPLE CLASSES (at line 1)"},
        {People("SKILLS SKILL 5"), "Value 5 out of range 1..4 in PEOPLE SKILLS (at line 1)"},
        {People("COLORS COLOR 3"), "Value 3 out of range 1..2 in PEOPLE COLORS (at line 1)"},
        {People("COLORS SYMBOL x"), "Unexpected identifier SYMBOL in PEOPLE COLORS (at line 1)"},
        {People("GENDERS GENDER 0"), "Value 0 out of range 1..2 in PEOPLE GENDERS (at line 1)"},
        {People("ATTRIBUTES END_OF_SKILLS"), "Unexpected identifier END_OF_SKILLS in PEOPLE ATTRIBUTES (at line 1)"},
        {People("SKILLS SYMBOL x"), "Unexpected identifier SYMBOL in PEOPLE SKILLS (at line 1)"},
        {People("CLASS 1"), "Unexpected identifier CLASS in PEOPLE (at line 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

// The message carries neither a section path nor a line, unlike the errors in PeopleErrors, so
// code that handles just EReadException does not catch this one.
TEST_F(RulesTest, AnUnknownNationWordIsAPlainError) {
    try {
        Load(Classes("CLASS 1 NATION Martian"));
        FAIL() << "no error";
    } catch (const core::EReadException& e) {
        // This clause stands before the general one so that a read error is reported as the wrong
        // kind rather than compared by its message.
        FAIL() << "a read error: " << e.what();
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "unknow nation Martian");
    }
}

}  // namespace
}  // namespace world

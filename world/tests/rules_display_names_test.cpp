// The six display-name lists and the choice of a label's language part.
#include "world/rules_display_names.h"

#include <gtest/gtest.h>

#include "core/text_table_build.h"
#include "platform/error.h"
#include "tests/fixtures/rules_text.h"

namespace world {
namespace {

using fixtures::RulesTest;

// Pins how PickLanguageText chooses from a label made of parts such as C(...)E(...). The E part
// wins wherever it stands, then the first part in brackets, with or without a letter, and a label
// without brackets comes back whole. A part with no closing bracket runs to the end of the label,
// so "E(B" gives B.
TEST(RulesLanguageText, TakesTheEnglishPartThenTheFirstPartThenTheWholeLabel) {
    struct Case {
        const char* label;
        const char* text;
    };
    const Case cases[] = {
        {"C(Tank)E(Tank II)", "Tank II"},
        {"C(A)E(B)", "B"},
        {"E(B)C(A)", "B"},
        {"C(A)", "A"},
        {"(Jeep)", "Jeep"},
        {"Jeep", "Jeep"},
        {"E(B", "B"},
        {"C(A)X(B", "A"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickLanguageText(c.label), c.text) << c.label;
    }
}

// Gives each test an empty copy of all six lists. LoadDisplayNameLists reads them all and throws
// when one cannot be opened, so a test replaces just the lists it is about.
class DisplayNamesTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        for (const char* stem :
             {"Exclamations", "TechNames", "BuildNames", "PeopleNames", "BonusNames", "VehicleNames"})
            PutList(stem, "");
    }
};

TEST_F(DisplayNamesTest, NumberedListsKeepTheLaterTextOfANumber) {
    // Number 5 is given twice and the second text stays. Quotes keep a text of several words
    // together, and the part in braces is skipped as a comment.
    PutList("TechNames", "{ research }\r\n0 \"Nothing\"\r\n72 Lasers\r\n5 Early 5 \"Stim drugs\"\r\n");
    // 50, 30 and 10 are the highest numbers these lists accept, as 72 is for TechNames, so the
    // upper ends are covered as well.
    PutList("BuildNames", "50 Depot");
    PutList("PeopleNames", "30 Tiger");
    PutList("BonusNames", "10 \"Quick feet\" 3");  // the last group has no text and is dropped
    LoadDisplayNameLists();
    EXPECT_EQ(TechNames[0], u"Nothing");
    EXPECT_EQ(TechNames[72], u"Lasers");
    EXPECT_EQ(TechNames[5], u"Stim drugs");
    EXPECT_EQ(BuildNames[50], u"Depot");
    EXPECT_EQ(PeopleNames[30], u"Tiger");
    EXPECT_EQ(BonusNames[10], u"Quick feet");
    EXPECT_EQ(BonusNames[3], u"");
}

TEST_F(DisplayNamesTest, VehicleNamesFollowTheKindWordAndEndWithText472) {
    // The text table has to be loaded before the lists, because the last name is taken from its
    // text 472.
    const std::vector<uint8_t> table = core::BuildTextTable("470\tA\n471\tB\n472\tUnknown part\n", "texts");
    core::LoadTextTable(table, "texts");
    PutList("VehicleNames",
            "Chassis 1 \"Light wheels\"\n"
            "Weapon 3 Cannon\n"
            "- 4 Rockets { a word that is no kind keeps the kind }\n"
            "Engine 1 Petrol\n"
            "Control 2 Remote\n");
    LoadDisplayNameLists();
    EXPECT_EQ(VehicleNames[0][1], u"Light wheels");
    EXPECT_EQ(VehicleNames[3][3], u"Cannon");
    // The dash is no kind word, so the entry stays with Weapon from the line before and lands in
    // row 3.
    EXPECT_EQ(VehicleNames[3][4], u"Rockets");
    EXPECT_EQ(VehicleNames[1][1], u"Petrol");
    EXPECT_EQ(VehicleNames[2][2], u"Remote");
    EXPECT_EQ(VehicleNames[4][0], u"Unknown part");
}

TEST_F(DisplayNamesTest, ExclamationsAreSortedAndFoundWithoutRegardToCase) {
    PutList("Exclamations", "zulu \"Z text\" Alpha A1 mike M alpha A2 ÉCLAT \"É\"");
    LoadDisplayNameLists();
    std::vector<std::string> keys;
    for (const ExclamationTextEntry& e : ExclamationTexts) keys.push_back(e.key);
    // Keys that differ only in case stay separate entries. The accented key comes after z.
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "alpha", "mike", "zulu", "ÉCLAT"}));
    ASSERT_NE(FindExclamationText("ALPHA"), nullptr);
    // Two keys match when case is ignored, and the look-up returns the first of them, so the text
    // is A1 and not A2.
    EXPECT_EQ(FindExclamationText("ALPHA")->text, u"A1");
    ASSERT_NE(FindExclamationText("Mike"), nullptr);
    EXPECT_EQ(FindExclamationText("Mike")->text, u"M");
    EXPECT_EQ(FindExclamationText("ÉCLAT")->text, u"É");
    EXPECT_EQ(FindExclamationText("november"), nullptr);

    // A second reading starts the list again.
    PutList("Exclamations", "only one");
    LoadDisplayNameLists();
    EXPECT_EQ(ExclamationTexts.size(), 1u);
}

TEST_F(DisplayNamesTest, ListErrors) {
    struct Case {
        const char* stem;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"TechNames", "1 A\n73 B", "Value 73 out of range 0..72 in TechNames (at line 2)"},
        {"TechNames", "-1 A", "Value -1 out of range 0..72 in TechNames (at line 1)"},
        {"BuildNames", "51 A", "Value 51 out of range 0..50 in BuildNames (at line 1)"},
        {"PeopleNames", "31 A", "Value 31 out of range 0..30 in PeopleNames (at line 1)"},
        {"BonusNames", "\r\n\r\n11 A", "Value 11 out of range 0..10 in BonusNames (at line 3)"},
        {"BonusNames", "two A", "'two' is not a valid integer value in BonusNames (at line 1)"},
        // A number where the kind word stands: the 7 is taken as the kind word and Tank as the number.
        {"VehicleNames", "7 Tank", "'Tank' is not a valid integer value in VehicleNames (at line 1)"},
        {"VehicleNames", "Weapon 101 X", "Value 101 out of range 0..100 in VehicleNames (at line 1)"},
    };
    for (const Case& c : cases) {
        // Puts all six lists back to empty. Otherwise the faulty list of the case before would
        // still be there and could raise its own error first.
        SetUp();
        PutList(c.stem, c.text);
        EXPECT_EQ(ReadError([] { LoadDisplayNameLists(); }), c.message) << c.stem << ": " << c.text;
    }
}

TEST_F(DisplayNamesTest, AMissingListAndTheLanguagesCopy) {
    Remove("data\\gameinit\\PeopleNames.wri");
    try {
        LoadDisplayNameLists();
        // Reached only if the load did not throw; without it the test would pass with no error at
        // all.
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot open data\\gameinit\\PeopleNames.wri");
    }
    // The lists before it are read.
    PutList("PeopleNames", "1 Soldier");
    PutList("PeopleNames_ger", "1 Soldat");
    // The localizer receives the full path and returns the path to open. Both lists exist at this
    // point, so getting Soldat rather than Soldier shows that the returned path was used. Other
    // names must come back unchanged or those lists would not be found.
    core::SetGamePakLocalizer([](std::string_view name) {
        if (name == "data\\gameinit\\PeopleNames.wri") return std::string("data\\gameinit\\PeopleNames_ger.wri");
        return std::string(name);
    });
    LoadDisplayNameLists();
    EXPECT_EQ(PeopleNames[1], u"Soldat");
}

}  // namespace
}  // namespace world

// The BIOGRAPHIES section: cumulative nationality weights, the name lists by row, kind and band, and the band
// weights.
#include "world/rules_biographies.h"

#include <gtest/gtest.h>

#include "tests/fixtures/rules_text.h"

namespace world {
namespace {

using fixtures::RulesTest;

// No line break goes in before `inside`, so the lines in the expected messages count from the
// start of the text passed in.
std::string Bio(const std::string& inside) {
    return fixtures::RulesText("BIOGRAPHIES", inside);
}

using Weights = std::array<uint16_t, 4>;

// Each column is kept as a running sum, so row 2 holds 10 + 5 = 15 in the first column and 5 + 20
// = 25 in the last. A code keeps two letters: AMX is stored as AM.
TEST_F(RulesTest, NationalityWeightsAddUpAndTheLastRowsCarryTheTotals) {
    Load(Bio("NATIONALITY AMX 10 0 0 5 RU 5 0 0 20 END_OF_NATIONALITY"));
    EXPECT_EQ(NameDatabase.row[1].code, "AM");
    EXPECT_EQ(NameDatabase.row[1].weight, (Weights{10, 0, 0, 5}));
    EXPECT_EQ(NameDatabase.row[2].code, "RU");
    EXPECT_EQ(NameDatabase.row[2].weight, (Weights{15, 0, 0, 25}));
    for (size_t r = 3; r <= MaxNationalityRow; ++r) {
        EXPECT_EQ(NameDatabase.row[r].code, "") << r;
        EXPECT_EQ(NameDatabase.row[r].weight, (Weights{15, 0, 0, 25})) << r;
    }
    EXPECT_EQ(NameDatabase.row[0].weight, (Weights{}));

    // Read again, the rows are numbered from 1 again.
    Load(Bio("NATIONALITY GE 1 2 3 4 END_OF_NATIONALITY"));
    EXPECT_EQ(NameDatabase.row[1].code, "GE");
    // The row left from the first load is emptied and the sums start from 0 again; otherwise row
    // 28 would hold 16 2 3 29.
    EXPECT_EQ(NameDatabase.row[2].code, "");
    EXPECT_EQ(NameDatabase.row[28].weight, (Weights{1, 2, 3, 4}));
}

TEST_F(RulesTest, NamesGoIntoOneListPerCodeGroup) {
    Load(
        Bio("NATIONALITY AM 1 1 1 1 RU 1 1 1 1 END_OF_NATIONALITY\n"
            "NAMES MALE_SURNAME Smith AM1RU2X Jones AM1\n"
            "MALE_FIRST John AM0 FEMALE_FIRST Ann RU4AM1 Olga RU4 END_OF_NAMES\n"
            "NAMES_PROB Freq_band 2 40 comment words Freq_band 1 60 END_OF_NAMES_PROB"));
    EXPECT_EQ(NameDatabase.names, (std::vector<std::string>{"Smith", "Jones", "John", "Ann", "Olga"}));
    using List = std::vector<int16_t>;
    // Indexes are nationality row, name kind and band; entries are name numbers counted from 1.
    // AM1RU2X splits into AM1 and RU2, so name 1, Smith, goes into row 1 band 1 and row 2 band 2,
    // and the trailing X is passed over.
    EXPECT_EQ(NameDatabase.lists[1][1][1], (List{1, 2}));
    EXPECT_EQ(NameDatabase.lists[2][1][2], (List{1}));
    EXPECT_EQ(NameDatabase.lists[1][2][0], (List{3}));
    EXPECT_EQ(NameDatabase.lists[2][3][4], (List{4, 5}));
    EXPECT_EQ(NameDatabase.lists[1][3][1], (List{4}));
    // Counts list entries, not names: 2 + 1 + 1 + 2 + 1, since Smith and Ann stand in two lists
    // each.
    EXPECT_EQ(NameDatabase.listEntries, 7);
    // Running sums in band order, not in the order of the text: 60 for band 1, then 60 + 40 = 100,
    // which the unnamed bands 3 and 4 repeat.
    EXPECT_EQ(NameDatabase.bandWeight, (std::array<uint8_t, 5>{0, 60, 100, 100, 100}));

    // A second NAMES starts the names and the lists again.
    Load(Bio("NAMES Brown RU1 END_OF_NAMES"));
    EXPECT_EQ(NameDatabase.names, (std::vector<std::string>{"Brown"}));
    // Without a kind keyword the name lands in kind 1, the one MALE_SURNAME fills. RU is still row
    // 2 because a text without NATIONALITY leaves the rows as they were.
    EXPECT_EQ(NameDatabase.lists[2][1][1], (List{1}));
    EXPECT_TRUE(NameDatabase.lists[1][1][1].empty());
    EXPECT_EQ(NameDatabase.listEntries, 1);
}

TEST_F(RulesTest, BiographyErrors) {
    std::string rows;
    for (int i = 0; i < 29; ++i) rows += "R" + std::to_string(i % 10) + " 1 1 1 1\n";
    struct Case {
        std::string text;
        const char* message;
    };
    // A missing number shows only when the next word is read in its place, so three weights make
    // END_OF_NATIONALITY the bad integer. At the end of the text the word read is empty, hence the
    // two spaces after "identifier" in some messages.
    const Case cases[] = {
        {Bio("NATIONALITY " + rows + "END_OF_NATIONALITY"),
         "Value 29 out of range 1..28 in BIO NATIONALITY (at line 29)"},
        {Bio("NATIONALITY AM 65535 0 0 0 RU 1 0 0 0 END_OF_NATIONALITY"),
         "Value 65536 out of range 0..65535 in BIO NATIONALITY (at line 1)"},
        {Bio("NATIONALITY AM 1 1 1 END_OF_NATIONALITY"),
         "'END_OF_NATIONALITY' is not a valid integer value in BIO NATIONALITY (at line 1)"},
        {Bio("NATIONALITY AM 1 1 1 1 END_OF_NATIONALITY NAMES Smith\nGE1 END_OF_NAMES"),
         "Value GE out of range of the nationality codes in BIO NAMES (at line 2)"},
        {Bio("NATIONALITY AM 1 1 1 1 END_OF_NATIONALITY NAMES Smith AMx END_OF_NAMES"),
         "'x' is not a valid integer value in BIO NAMES (at line 1)"},
        {Bio("NATIONALITY AM 1 1 1 1 END_OF_NATIONALITY NAMES Smith AM5 END_OF_NAMES"),
         "Value 5 out of range 0..4 in BIO NAMES (at line 1)"},
        {Bio("NAMES_PROB Freq_band 5 10 END_OF_NAMES_PROB"), "Value 5 out of range 1..4 in BIO NAMES_PROB (at line 1)"},
        {Bio("NAMES_PROB Freq_band 1 256 END_OF_NAMES_PROB"),
         "Value 256 out of range 0..255 in BIO NAMES_PROB (at line 1)"},
        // Bytes: weights that add up past 255 would wrap.
        {Bio("\nNAMES_PROB Freq_band 1 200 Freq_band 3 56 END_OF_NAMES_PROB"),
         "Value 256 out of range 0..255 in BIO NAMES_PROB (at line 2)"},
        // The end of the file inside a subsection ends the load.
        {"GAMEINIT BIOGRAPHIES\nNAMES_PROB Freq_band 1 100\n", "Missing END_OF_NAMES_PROB in BIO (at line 2)"},
        {"GAMEINIT BIOGRAPHIES NAMES\nMALE_FIRST\n", "Unexpected identifier  in BIO NAMES (at line 3)"},
        {"GAMEINIT BIOGRAPHIES NATIONALITY\n", "Unexpected identifier  in BIO NATIONALITY (at line 2)"},
        {Bio("NAME x"), "Unexpected identifier NAME in BIO (at line 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.text), c.message) << c.text;
    }
}

TEST_F(RulesTest, NoMoreThanFourThousandNames) {
    std::string names = "NATIONALITY AM 1 1 1 1 END_OF_NATIONALITY NAMES\n";
    for (int i = 0; i < MaxCharacterName; ++i) names += "n AM1\n";
    Load(Bio(names + "END_OF_NAMES"));
    EXPECT_EQ(NameDatabase.names.size(), 4000u);
    EXPECT_EQ(LoadError(Bio(names + "last AM1 END_OF_NAMES")),
              "Value 4001 out of range 1..4000 in BIO NAMES (at line 4002)");
}

}  // namespace
}  // namespace world

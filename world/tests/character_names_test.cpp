// Character names from a tiny name database with fixed seeds (every draw worked out by hand from the generator of
// random stream 15), the shortening of names and the texts of the three key lists.
#include "world/character_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random_streams.h"
#include "platform/text.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/rules_biographies.h"

namespace world {
namespace {

// Rows 1 "AM" (weight 10 in column 1) and 2 "RU" (5), so a draw of 0..9 gives row 1 and 10..14 row 2. Bands 1 and
// 2 weigh 60 and 40 (draws 0..59 and 60..99). Row 1: surnames Smith (band 1) and Jones (band 2), the male first
// name John (band 1), the female first names Mary and Anna (band 1). Row 2: the surname Ivanov and the male first
// name Ivan, both band 1; no female first names.
class CharacterNamesTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        for (int32_t r = 1; r <= MaxNationalityRow; ++r) NameDatabase.row[static_cast<size_t>(r)].weight[0] = 15;
        NameDatabase.row[1] = {"AM", {10, 0, 0, 0}};
        NameDatabase.row[2].code = "RU";
        Name(1, 1, 1, "Smith");
        Name(1, 1, 2, "Jones");
        Name(1, 2, 1, "John");
        Name(1, 3, 1, "Mary");
        Name(1, 3, 1, "Anna");
        Name(2, 1, 1, "Ivanov");
        Name(2, 2, 1, "Ivan");
        Bands({60, 100, 100, 100});
    }
    void TearDown() override {
        core::ResetRandomStreams();
        WorldTest::TearDown();
    }

    static void Name(int32_t row, int32_t kind, int32_t band, const char* name) {
        NameDatabase.names.push_back(name);
        NameDatabase.lists[static_cast<size_t>(row)][static_cast<size_t>(kind)][static_cast<size_t>(band)].push_back(
            static_cast<int16_t>(NameDatabase.names.size()));
    }
    static void Bands(std::array<uint8_t, 4> cumulative) {
        for (size_t b = 1; b <= 4; ++b) NameDatabase.bandWeight[b] = cumulative[b - 1];
    }
    static void ClearNames(int32_t row, int32_t kind) {
        for (auto& list : NameDatabase.lists[static_cast<size_t>(row)][static_cast<size_t>(kind)]) list.clear();
    }

    // The seed stream 15 has after n draws from `seed`.
    static uint32_t SeedAfterDraws(uint32_t seed, int32_t n) {
        core::SetRandomStreamSeed(15, seed);
        for (int32_t i = 0; i < n; ++i) core::RandomStream15(7);
        return core::RandomStreamSeed(15);
    }

    struct Generated {
        std::string name;
        int32_t nationality;
        int32_t draws;
    };
    // A name from the seed, with the number of draws it took (up to 20).
    static Generated Generate(uint32_t seed, int32_t column, int32_t gender, int32_t nationality) {
        core::SetRandomStreamSeed(15, seed);
        Generated g;
        g.name = GenerateCharacterName(column, gender, nationality);
        g.nationality = nationality;
        const uint32_t after = core::RandomStreamSeed(15);
        g.draws = -1;
        for (int32_t n = 0; n <= 20 && g.draws < 0; ++n) {
            if (SeedAfterDraws(seed, n) == after) g.draws = n;
        }
        return g;
    }
};

TEST_F(CharacterNamesTest, NamesFromTheDatabase) {
    struct Case {
        const char* name;
        uint32_t seed;
        int32_t gender;
        int32_t nationalityIn;
        Generated expected;
    };
    const Case cases[] = {
        // Row draw 11 (row 2); first name band draw 94 (band 2, none: again), 5 (band 1), index 0; surname band
        // draw 84 (band 2, none: again), 20, index 0.
        {"a male", 24, 1, 0, {"Ivan Ivanov", 2, 7}},
        // Row draw 10 (row 2, which has no female first names: row 1); band draw 11, index 1 of 2; surname band
        // draw 82 (again), 44, index 0.
        {"a female", 23, 2, 0, {"Anna Ivanov", 2, 6}},
        // Row draw 11, but nationality 28 keeps row 28, which has no names: row 1. First name band draws 77
        // (again) and 39, index 0; surname band draw 24, index 0. Row 28 keeps the surname alone.
        {"row 28", 25, 1, 28, {"Smith", 28, 6}},
        // Row draw 0 (row 1); first name 86 (again), 20; surname 67 (band 2): Jones.
        {"a male of row 1", 1, 1, 3, {"John Jones", 1, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Generated g = Generate(c.seed, 1, c.gender, c.nationalityIn);
        EXPECT_EQ(g.name, c.expected.name);
        EXPECT_EQ(g.nationality, c.expected.nationality);
        EXPECT_EQ(g.draws, c.expected.draws);
    }
}

// Databases on which the draws would never end: what can be served is served, the rest left out without draws.
TEST_F(CharacterNamesTest, DatabasesThatCannotServeEveryPart) {
    struct Case {
        const char* name;
        void (*change)();
        uint32_t seed;
        int32_t column;
        int32_t gender;
        int32_t nationalityIn;
        Generated expected;
    };
    const Case cases[] = {
        // Column 2 weighs nothing: one draw finds no row.
        {"a column of no weight", [] {}, 24, 2, 1, 0, {"", 0, 1}},
        // Column 2 with nationality 28: row 28, which takes row 1's names (seed 25: first name draws 77, 39).
        {"a column of no weight for row 28", [] {}, 25, 2, 1, 28, {"Smith", 28, 6}},
        // No female first names anywhere: the surname alone (seed 23: row draw 10, row 2; surname band draw 11,
        // index).
        {"no female first names", [] { ClearNames(1, 3); }, 23, 1, 2, 0, {"Ivanov", 2, 3}},
        // The same in row 28, whose surnames are row 1's: the surname stays.
        {"no female first names in row 28", [] { ClearNames(1, 3); }, 23, 1, 2, 28, {"Smith", 28, 3}},
        // No surnames: the first name alone; in row 28 nothing is left.
        {"no surnames", [] { ClearNames(1, 1), ClearNames(2, 1); }, 24, 1, 1, 0, {"Ivan", 2, 4}},
        {"no surnames in row 28", [] { ClearNames(1, 1), ClearNames(2, 1); }, 25, 1, 1, 28, {"", 28, 4}},
        // Every band weighs nothing: the row draw alone.
        {"bands of no weight",
         [] {
             Bands({0, 0, 0, 0});
         },
         24,
         1,
         1,
         0,
         {"", 2, 1}},
        // Row 2's male first name only in band 3, which weighs nothing: row 1's John (band draws 94, 5, index).
        {"a row whose names no draw reaches",
         [] {
             ClearNames(2, 2);
             Name(2, 2, 3, "Boris");
         },
         24,
         1,
         1,
         0,
         {"John Ivanov", 2, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.change();
        const Generated g = Generate(c.seed, c.column, c.gender, c.nationalityIn);
        EXPECT_EQ(g.name, c.expected.name);
        EXPECT_EQ(g.nationality, c.expected.nationality);
        EXPECT_EQ(g.draws, c.expected.draws);
    }
}

TEST_F(CharacterNamesTest, ShortNames) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"John Ronald Smith", u"J. R. Smith"},
        {u"Smith", u"Smith"},
        {u"  John Ronald Smith \t", u"J. R. Smith"},
        {u"Dr. John Smith", u"J. Smith"},
        {u"Major \"Nick\" John Smith", u"Major J. Smith"},
        {u"Anna Smith", u"A. Smith"},
        {u"Gen. Dr. Smith", u"Gen. Smith"},
        {u"", u""},
        {u"   ", u""},
    };
    for (const auto& [name, shortName] : cases)
        EXPECT_EQ(platform::Utf16ToUtf8(ShortenName(name)), platform::Utf16ToUtf8(shortName));
}

TEST_F(CharacterNamesTest, DisplayNamesFromTheKeyLists) {
    for (core::TUnicodeStringList* list : {&CharNameTexts, &MultiDescTexts, &BNamesTexts}) {
        for (const char16_t* line : {u"first", u"  First text", u"jsmith", u"\t John Smith  ", u"last"})
            list->Add(line);
    }
    struct Case {
        const char* key;
        const char* character;  // CharacterDisplayName, and MultiDescText alike
        const char* building;   // BuildingDisplayName
    };
    const Case cases[] = {
        {"JSmith", "John Smith", "John Smith  "},  // found without regard to case; the building keeps trailing blanks
        {"first", "first", ""},                    // the first line is never a key
        {"last", "last", ""},                      // a last line has no text after it
        {"nobody", "nobody", ""},
        {"@3", "@3", "3"},
        {"@", "@", ""},
        {"@33", "@33", ""},
        {"@x", "@x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Utf16ToUtf8(CharacterDisplayName(c.key)), c.character) << c.key;
        EXPECT_EQ(platform::Utf16ToUtf8(MultiDescText(c.key)), c.character) << c.key;
        EXPECT_EQ(platform::Utf16ToUtf8(BuildingDisplayName(c.key)), c.building) << c.key;
    }

    // In a multiplayer game "@d" names the players of side d.
    MultiplayerGame = true;
    PlayerTable.count = 2;
    PlayerTable.players[0] = {true, "Ann", 3};
    PlayerTable.players[1] = {true, "Bob", 3};
    EXPECT_EQ(platform::Utf16ToUtf8(BuildingDisplayName("@3")), "Ann + Bob");
    EXPECT_EQ(platform::Utf16ToUtf8(BuildingDisplayName("@4")), "-");
}

}  // namespace
}  // namespace world

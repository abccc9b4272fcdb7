/*
 * Pins the keyword table in both directions, number to name and name to number. Binary files store
 * the number and text files the name, so a changed entry would make existing files unreadable.
 * Spot checks cover the ends of the table, a checksum covers all of it, and the lookup tests cover
 * letter case and near misses.
 */
#include "gameflow/gsformat/gs_keywords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/pakformat/crc32.h"

namespace flow {
namespace {

TEST(GsKeywords, SpotNumbersAndTheNamesOutsideTheTable) {
    struct Case {
        int k;
        const char* name;
    };
    const Case cases[] = {
        {1, "MAIN_DEFINITIONS"},
        {10, "ENVIROMENT"},
        {107, "ALDURIUM"},
        {198, "SMALL_VERSION"},
        {243, "END_OF_CRATERS_NEW"},
        {244, "LOADED"},
        {0, ""},
        {245, ""},
        {255, ""},
        {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GsKeywordName(c.k), c.name) << c.k;
    EXPECT_EQ(kw::MAIN_DEFINITIONS, 1);
    EXPECT_EQ(kw::SMALL_VERSION, 198);
    EXPECT_EQ(kw::LOADED, 244);
}

TEST(GsKeywords, WholeTableMatchesItsChecksum) {
    // CRC-32 of the 244 names in number order joined by "\n", computed apart from this code.
    std::string joined;
    // The separator goes between names only, so the 2574 characters are 2331 of names and 243 line
    // feeds.
    for (int k = 1; k <= GsKeywordCount; ++k) {
        if (k > 1) joined += '\n';
        joined += GsKeywordName(k);
    }
    EXPECT_EQ(joined.size(), 2574u);
    EXPECT_EQ(core::Crc32(joined.data(), joined.size()), 0xC9B6AD92u);
}

TEST(GsKeywords, EveryKeywordIsFoundInAnyCase) {
    for (int k = 1; k <= GsKeywordCount; ++k) {
        const std::string name(GsKeywordName(k));
        std::string lower = name;
        // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char first.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string mixed = lower;
        // Gives a form such as "Size", with only the first letter as in the table.
        mixed[0] = name[0];
        EXPECT_EQ(GsFindKeyword(name), k) << name;
        EXPECT_EQ(GsFindKeyword(lower), k) << lower;
        EXPECT_EQ(GsFindKeyword(mixed), k) << mixed;
    }
}

// The match covers the whole word, so prefixes, longer words and stray spaces fail. ENVIRONMENT
// fails too, because the table spells it ENVIROMENT.
TEST(GsKeywords, OtherWordsAreNoKeyword) {
    for (const char* word : {"", "MAIN_DEFINITION", "MAIN_DEFINITIONSX", "LOADED ", " LOADED", "ENVIRONMENT", "A",
                             "ZZZ", "T", "255", "\xC4\x8C"}) {
        EXPECT_EQ(GsFindKeyword(word), GsNotKeyword) << word;
    }
}

// A number without a name is shown as digits, so an error message is never left blank.
TEST(GsKeywords, MessagesNameANumberOutsideTheTable) {
    EXPECT_EQ(GsKeywordText(17), "UNIT");
    EXPECT_EQ(GsKeywordText(0), "0");
    EXPECT_EQ(GsKeywordText(250), "250");
}

}  // namespace
}  // namespace flow

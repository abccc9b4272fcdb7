#include "core/mask.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(MaskTest, MatchWildcardTakesEachPieceAtItsFirstFit) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    const Case cases[] = {
        {"A.TXT.TXT", "*.TXT", false},  // the piece fits first at the first ".TXT"; the rest is left over
        {"A.TXT.TXT", "*.TXT*", true},
        {"ABC", "A?C", true},
        {"ABCD", "A?C", false},
        {"AB", "A?C", false},
        {"MAPS", "M*S", true},
        {"MISSIONS", "M*S", false},  // "S" fits first at "MIS"
        {"XAYB", "*A*B", true},
        {"XBYA", "*A*B", false},
        {"X.BIN", "**.BIN", true},  // empty pieces between stars are skipped
        {"MAP.TXT", "M??.*", true},
        {"", "*", true},
        {"", "?", false},
        {"ABC", "", false},    // an empty mask matches nothing
        {"abc", "A*", false},  // characters compare as given
    };
    for (const Case& c : cases) EXPECT_EQ(MatchWildcard(c.name, c.mask), c.matches) << c.mask << " ~ " << c.name;
}

TEST(MaskTest, MaskListsFoldCaseAndGiveNamesADot) {
    struct Case {
        const char* masks;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.txt;*.bin", "MAP.TXT", true},
        {"*.txt;*.bin", "map.bin", true},
        {"*.txt;*.bin", "map.tx", false},
        {"*.", "README", true},  // a name without a dot gains one
        {"*", "README", true},
        {"*.", "read.me", false},
        {"A?C", "abc", false},  // matched as "ABC."
        {"A?C.", "abc", true},
        {"?", "A", false},
        {"m*", "Missions", true},
        {"", "map.txt", false},
        {"*.txt;", "map.bin", false},  // an empty piece matches nothing, the others still do
        {";*.bin", "map.bin", true},
        {";", "map.bin", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TMaska(c.masks).Matches(c.name), c.matches) << c.masks << " ~ " << c.name;
    }
}

TEST(MaskTest, SetMasksReplacesTheListAndKeepsUpperCase) {
    TMaska mask("*.txt");
    mask.SetMasks("a*;;*.Bin");
    EXPECT_EQ(mask.Masks(), (std::vector<std::string>{"A*", "", "*.BIN"}));
    EXPECT_FALSE(mask.Matches("x.txt"));
    EXPECT_TRUE(mask.Matches("abc.txt"));
}

}  // namespace
}  // namespace core

// The rules reader's error lines, and the hex list that building shapes, entrances, environment pictures and the
// shapes section share.
#include "world/rules_shared_readers.h"

#include <gtest/gtest.h>

#include "core/keyword_reader.h"

namespace world {
namespace {

tshape ReadList(const std::string& text) {
    RulesReader reader;
    reader.OpenData({text.begin(), text.end()});
    RulesSection section(reader, "SHAPES");
    return ReadHexList(section);
}

std::string ListError(const std::string& text) {
    try {
        ReadList(text);
    } catch (const core::EReadException& e) {
        return e.what();
    }
    return "no EReadException";
}

// The line of an error is the line of the token at fault, whatever line ends the file uses.
TEST(RulesReaderLines, EveryKindOfLineEndCounts) {
    const char* starts[] = {"1\n0\n", "1\r\n0\r\n", "1\r0\r", "1 {\n\n} 0 ", "1\n{note}\r\n"};
    for (const char* start : starts) {
        SCOPED_TRACE(start);
        EXPECT_EQ(ListError(std::string(start) + "32768 0"),
                  "Value 32768 out of range -32768..32767 in SHAPES (at line 3)");
    }
}

TEST(RulesHexList, PairsInTheirOrder) {
    const tshape s = ReadList("3 0 0 -32768 32767 1 -1");
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s[0], (ShapeEntry{0, 0}));
    EXPECT_EQ(s[1], (ShapeEntry{-32768, 32767}));
    EXPECT_EQ(s[2], (ShapeEntry{1, -1}));
    EXPECT_TRUE(ReadList("0 5 5").Empty());
}

TEST(RulesHexList, Errors) {
    EXPECT_EQ(ListError("1 0 32768"), "Value 32768 out of range -32768..32767 in SHAPES (at line 1)");
    EXPECT_EQ(ListError("-1"), "Value -1 out of range 0..2147483647 in SHAPES (at line 1)");
    // A count beyond what the file holds meets its end.
    EXPECT_EQ(ListError("2000000000 1 1\n"), "'' is not a valid integer value in SHAPES (at line 2)");
}

}  // namespace
}  // namespace world

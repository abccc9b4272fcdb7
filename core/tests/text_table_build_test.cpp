/*
 * Checks the step from a text source, with lines of number, TAB and text, to the bytes of a table,
 * and the errors for sources that cannot be built. A built table is compared byte by byte with one
 * worked out by hand and then loaded, so the builder and the loader must agree on the layout. The
 * loaded table is global state, which is why the loading test resets it before and after.
 */
#include "core/text_table_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_table.h"
#include "platform/dialogs.h"

namespace core {
namespace {

TEST(TextTableBuildTest, LayoutAndLoading) {
    ResetTextTable();
    const std::vector<uint8_t> table = BuildTextTable("1\tAb\r\n\n3\tC~*\n4\t\n", "english.txt");
    // By hand: stamp length 16, the stamp, count 4, 5 offsets from 42 (= 2 + 16 + 4 + 20), then the texts.
    std::vector<uint8_t> expected = {16, 0};
    expected.insert(expected.end(), TextTableStamp.begin(), TextTableStamp.end());
    // Text 1 takes 4 bytes (42 to 46), text 2 is not in the source and gets two equal offsets (46,
    // 46), text 3 takes 6 bytes (46 to 52), and text 4 is empty (52, 52).
    for (uint8_t b : {4, 0, 0, 0, 42, 0, 0, 0, 46, 0, 0, 0, 46, 0, 0, 0, 52, 0, 0, 0, 52, 0, 0, 0}) {
        expected.push_back(b);
    }
    for (char c : {'A', '\0', 'b', '\0', 'C', '\0', '~', '\0', '*', '\0'}) expected.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(table, expected);

    LoadTextTable(table, "texts.bin");
    EXPECT_EQ(TextCount(), 4);
    EXPECT_EQ(GetText(1), u"Ab");
    EXPECT_EQ(GetText(2), u"");
    EXPECT_EQ(GetText(3), u"C\r|");
    EXPECT_EQ(GetText(4), u"");
    ResetTextTable();

    // Text beyond ASCII, a TAB inside a text, and an empty source.
    LoadTextTable(BuildTextTable("2\tZru\xC5\xA1it\tnow", "s"), "texts.bin");
    // Only the first TAB of a line separates; the second one belongs to the text. Text 1 is not
    // given, yet 2 keeps its number.
    EXPECT_EQ(GetText(2), u"Zru\u0161it\tnow");
    LoadTextTable(BuildTextTable("", "s"), "texts.bin");
    EXPECT_EQ(TextCount(), 0);
    ResetTextTable();
}

TEST(TextTableBuildTest, SourceFaultsNameTheirLine) {
    struct Case {
        std::string source;
        std::string message;
    };
    const Case cases[] = {
        {"1 no tab", "src.txt:1: no TAB between the number and the text"},
        {"1\ta\n\n0\tzero", "src.txt:3: \"0\" is no text number from 1 to 100000"},
        {"abc\tx", "src.txt:1: \"abc\" is no text number from 1 to 100000"},
        {"-1\tx", "src.txt:1: \"-1\" is no text number from 1 to 100000"},
        {"\tx", "src.txt:1: \"\" is no text number from 1 to 100000"},
        {"100001\tx", "src.txt:1: \"100001\" is no text number from 1 to 100000"},
        {"99999999999\tx", "src.txt:1: \"99999999999\" is no text number from 1 to 100000"},
        {"2\ta\n2\tb", "src.txt:2: text 2 is given twice"},
        {"1\t\n3\tb\n1\tc", "src.txt:3: text 1 is given twice"},
        {"3\ta\n2\tb", "src.txt:2: text 2 comes after text 3"},
        {"1\tok\n2\t\xFF", "src.txt:2: the text is not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        try {
            BuildTextTable(c.source, "src.txt");
            ADD_FAILURE() << "no error";
        } catch (const TextSourceError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace core

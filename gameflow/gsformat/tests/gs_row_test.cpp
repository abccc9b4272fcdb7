/*
 * Checks rows, the compact strings that mix single characters with values of eight bits. Values
 * are encoded by the Put calls, sent through a writer or a hand-built binary string, and taken out
 * again by the Next calls in the same order. A row does not mark where its fields are, so the
 * reader has to know that order.
 */
#include "gameflow/gsformat/gs_row.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace flow {
namespace {

// A row as a binary file holds it: the string value, then the end byte.
GsRow RowOf(const std::string& text) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(255);
    GsReader reader(GsMode::Binary);
    reader.OpenBytes(bytes, "row.bin");
    GsRow row;
    row.Read(reader);
    return row;
}

// Values 0 to 61 take one character from 0-9, A-Z, a-z; larger ones take # and two hex digits, as
// 62 = 3 * 16 + 14 gives #3E.
TEST(GsRow, ValueEncoding) {
    struct Case {
        int v;
        const char* text;
    };
    const Case cases[] = {{0, "0"},  {9, "9"},    {10, "A"},    {35, "Z"},    {36, "a"},
                          {61, "z"}, {62, "#3E"}, {128, "#80"}, {240, "#F0"}, {255, "#FF"}};
    for (const Case& c : cases) EXPECT_EQ(GsEncodeValue(static_cast<uint8_t>(c.v)), c.text) << c.v;
}

// Both places after # use the full 62-character alphabet, so #ZZ is 595, kept as 83, and #zz is
// 1037, kept as 13. A missing or unknown digit counts as 0: #F is 15 * 16 = 240 and ##3 is 3.
TEST(GsRow, DecodingOfUnusualText) {
    struct Case {
        const char* text;
        int v;
    };
    const Case cases[] = {
        {"#3E", 62},
        {"-", 0},
        {" ", 0},
        {"\xFF", 0},
        {"#ZZ", (16 * 35 + 35) & 255},  // kept to eight bits
        {"#F", 240},
        {"#", 0},
        {"#zz", (16 * 61 + 61) & 255},
        {"##3", 3},
    };
    for (const Case& c : cases) {
        GsRow row = RowOf(c.text);
        EXPECT_EQ(row.NextValue(), c.v) << c.text;
        EXPECT_TRUE(row.AtEnd()) << c.text;
        EXPECT_EQ(row.NextValue(), 0) << c.text;  // nothing past the end
    }
}

TEST(GsRow, EveryValueComesBackBetweenFieldsAndFlags) {
    // A field and its flag take up to five characters, so 32 values need at most 160 and stay
    // below the 200 limit; all 256 in one row would be cut.
    for (int first = 0; first < 256; first += 32) {
        GsRow row;
        for (int v = first; v < first + 32; ++v) {
            row.PutField('t', static_cast<uint8_t>(v));
            row.PutChar('S');
        }
        GsRow back = RowOf(row.Text());
        for (int v = first; v < first + 32; ++v) {
            EXPECT_EQ(back.NextChar(), 't');
            EXPECT_EQ(back.NextValue(), v);
            EXPECT_EQ(back.NextChar(), 'S');
        }
        EXPECT_TRUE(back.AtEnd());
        EXPECT_EQ(back.NextChar(), '\0');
    }
}

// The cut goes by characters and can split a value: after 66 * 3 = 198 characters only two of the
// next three fit, and later fields vanish. Reading cuts at the same length.
TEST(GsRow, RowsKeepTheirFirst200Characters) {
    GsRow row;
    for (int i = 0; i < 66; ++i) row.PutValue(255);  // 198 characters
    row.PutValue(255);                               // only "#F" fits
    row.PutField('x', 1);
    EXPECT_EQ(row.Text().size(), GsRowMax);
    EXPECT_EQ(row.Text().substr(195), "#FF#F");

    const std::string long201 = std::string(200, 'a') + "b";
    EXPECT_EQ(RowOf(long201).Text(), std::string(200, 'a'));
}

TEST(GsRow, RowsGoThroughBothForms) {
    fixtures::TempTree tree;
    platform::SetProgramFolder(tree.Folder());
    GsRow row;
    row.PutField('t', 3);
    row.PutField('h', 200);
    row.PutChar('S');
    for (GsMode mode : {GsMode::Text, GsMode::Binary}) {
        GsWriter w(mode);
        w.OpenWrite("rows");
        row.Write(w);
        // An empty row must still take up a value in the file, or the second Read would find
        // nothing.
        GsRow().Write(w);
        w.CloseWrite();
        GsReader r(mode);
        r.OpenBytes(platform::ReadFileBytes(tree.Root() / "rows"), "rows");
        GsRow back;
        back.Read(r);
        EXPECT_EQ(back.Text(), "t3h#C8S");
        // Reuses the same row, so Read has to replace the old text and position.
        back.Read(r);
        EXPECT_TRUE(back.AtEnd());
    }
    platform::SetProgramFolder("");
}

}  // namespace
}  // namespace flow

/*
 * Checks the output side of the keyword format: indentation, quoting, number texts and the small
 * binary writers. Files are created below the program folder, which the fixture points at a
 * temporary tree, and their bytes are compared after closing, because tokens are buffered until
 * then. One test passes written tokens back through the reader, so the quoting rules here and the
 * reader's rules have to change together. Write errors are provoked by making a chosen file
 * operation fail.
 */
#include "core/keyword_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace core {
namespace {

class KeywordWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Planned failures are global, so one left over from another test would hit the wrong
        // write.
        platform::ClearFileFailures();
        platform::SetProgramFolder(tree.Folder());
    }
    void TearDown() override {
        platform::ClearFileFailures();
        platform::SetProgramFolder("");
    }

    // Returns the raw bytes, which lets the tests see the CR LF line ends.
    std::string Content(const std::string& relative) const {
        auto bytes = platform::ReadFileBytes(tree.Root() / relative);
        return std::string(bytes.begin(), bytes.end());
    }

    fixtures::TempTree tree;
};

// The indent is applied when a line's first token is written, so raising it after C changes only
// the next line. The widths run 2, then 2 + 3 - 1 = 4 for D, and taking 10 away stops at 0 for E.
TEST_F(KeywordWriterTest, IndentationAndLines) {
    tsoubor file;
    CreateTextFile(file, "Saves\\Sub\\out.txt");  // the folders are made
    IndentMore(file, 2);
    WriteToken(file, "A");
    WriteToken(file, "B");
    WriteNewLine(file);
    WriteToken(file, "C");
    IndentMore(file, 3);
    WriteNewLine(file);
    IndentLess(file, 1);
    WriteTokenLine(file, "D");
    IndentLess(file, 10);
    WriteToken(file, "E");
    CloseTextFile(file);
    EXPECT_EQ(Content("Saves/Sub/out.txt"), "  A B\r\n  C\r\n    D\r\nE");
}

TEST_F(KeywordWriterTest, TokensAreQuotedWhereTheReaderNeedsIt) {
    struct Case {
        std::string text;
        std::string written;
    };
    // Quotes are needed for an empty token, a blank, a tab, a line end, a quote mark or a leading
    // brace; a closing brace or a plain "&" needs none. Tabs and line ends become blanks, so CR LF
    // gives two.
    const Case cases[] = {
        {"plain", "plain"},     {"", "\"\""},     {"a b", "\"a b\""},  {"say \"hi\"", "\"say &\"hi&\"\""},
        {"a\"b", "\"a&\"b\""},  {"{x", "\"{x\""}, {"x}", "x}"},        {"a\tb", "\"a b\""},
        {"a\r\nb", "\"a  b\""}, {"a&", "a&"},     {"&\"", "\"&&\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tsoubor file;
        CreateTextFile(file, "token.txt");
        WriteToken(file, c.text);
        CloseTextFile(file);
        EXPECT_EQ(Content("token.txt"), c.written);
    }
}

TEST_F(KeywordWriterTest, WrittenTokensReadBack) {
    const std::vector<std::string> tokens = {
        "SECTION",   "",
        "{",         "{not a comment}",
        "a}",        "&\"",
        "x&\"y",     "\"",
        "\"\"",      " ",
        "a b  c",    "a&b",
        "end&",      "1,5",
        "tab\there", "line\r\nend",
        "lf\nonly",  "\xC5\xBEluv",
        "&",         "x{y}z",
    };
    tsoubor out;
    CreateTextFile(out, "round.txt");
    for (size_t i = 0; i < tokens.size(); ++i) {
        WriteToken(out, tokens[i]);
        // Line ends and indents are strewn between the tokens to show that they do not change what
        // is read back.
        if (i % 3 == 2) WriteNewLine(out);
        if (i == 4) IndentMore(out, 2);
    }
    CloseTextFile(out);

    tsoubor in;
    OpenTextData(in, platform::ReadFileBytes(tree.Root() / "round.txt"));
    for (const std::string& token : tokens) {
        std::string expected = token;
        // Tabs and line ends are the one loss on the way: the writer has put a blank in place of
        // each.
        for (char& c : expected) {
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        }
        EXPECT_EQ(ReadToken(in), expected);
    }
    EXPECT_TRUE(IsEndMark(ReadToken(in)));
}

// Quoted, the text a & would end in &", which the reader takes for a quote mark inside the token,
// and it would then run on past the end. The writer raises an error instead of writing it.
TEST_F(KeywordWriterTest, QuotedTokenEndingInAmpersandIsRefused) {
    tsoubor file;
    CreateTextFile(file, "refused.txt");
    WriteToken(file, "before");
    for (const char* text : {"a &", "\"&", "{&"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(WriteToken(file, text), platform::Error);
    }
    try {
        WriteToken(file, "Tom &");
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot write the token \"Tom &\": a quoted token must not end in \"&\"");
    }
    WriteToken(file, "after");
    CloseTextFile(file);
    // A single blank between the words proves that the refused tokens left nothing behind, not
    // even a separator.
    EXPECT_EQ(Content("refused.txt"), "before after");
}

TEST_F(KeywordWriterTest, NumberTokens) {
    tsoubor file;
    CreateTextFile(file, "numbers.txt");
    // Written as a subtraction because 2147483648 itself does not fit a 32-bit int.
    WriteIntToken(file, -2147483647 - 1);
    WriteIntToken(file, 17);
    // Zero with no minimum width has no digits at all, so the token is empty and appears as a pair
    // of quotes.
    WriteHexToken(file, 0, 0);
    WriteHexToken(file, 0xAB, 4);
    WriteHexTokenPadded(file, 0xDEADBEEF, 2);
    WriteFloatToken(file, 0.1);
    WriteFloatToken(file, 1e20);
    CloseTextFile(file);
    EXPECT_EQ(Content("numbers.txt"), "-2147483648 17 \"\" 00AB DEADBEEF 0.1 1E+20");

    struct Case {
        uint32_t value;
        int32_t digits;
        const char* text;
    };
    // The digit count is a minimum: 255 with 4 gives 00FF, but 1ABCDEF0 with 2 is not cut. A
    // negative count acts like none.
    const Case cases[] = {
        {0, 0, ""},
        {0, 1, "0"},
        {255, 0, "FF"},
        {255, 4, "00FF"},
        {0x1ABCDEF0, 2, "1ABCDEF0"},
        {0xFFFFFFFF, 0, "FFFFFFFF"},
        {5, -3, "5"},
    };
    for (const Case& c : cases) EXPECT_EQ(HexText(c.value, c.digits), c.text) << c.value << " " << c.digits;
}

// The texts were made by C's printf ("%.15G", then 16 and 17 digits until the text reads back) outside this code.
TEST(RealTextTest, ShortestGeneralFormThatReadsBack) {
    struct Case {
        double value;
        const char* text;
    };
    // With 15 digits, 999999999999999 still fits the plain form while 1e15 turns to the exponent
    // form. 1/3 needs 16 digits and 0.30000000000000004 needs 17 before the text reads back equal.
    const Case cases[] = {
        {0.1, "0.1"},
        {1.5, "1.5"},
        {100.0, "100"},
        {1e20, "1E+20"},
        {1e-7, "1E-07"},
        {2.5e-5, "2.5E-05"},
        {123456789012345678.0, "1.2345678901234568E+17"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E+15"},
        {-0.0, "-0"},
        {0.0, "0"},
        {0.30000000000000004, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456.789, "123456.789"},
        {-1234.5, "-1234.5"},
        {5e-324, "4.94065645841247E-324"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
    };
    for (const Case& c : cases) EXPECT_EQ(RealText(c.value), c.text);

    // Any double reads back bit for bit.
    uint64_t bits = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 2000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        const double value = std::bit_cast<double>(bits);
        // Random bits can also form infinities and NaNs, which are left out.
        if (!std::isfinite(value)) continue;
        const std::string text = RealText(value);
        // Compares bits instead of values, so a lost sign of zero would count as a difference.
        ASSERT_EQ(std::bit_cast<uint64_t>(RealFromText(text)), bits) << text;
    }
}

TEST_F(KeywordWriterTest, BinaryWriters) {
    {
        platform::OutputFile file = platform::OutputFile::Open(tree.Root() / "bin.dat");
        WriteLenString(file, "abc");
        WriteWord(file, 0x1234);
        WriteLenString(file, "");
        // The length is stored in two bytes, so 65535 is the longest string. The size check below
        // shows that the refused string wrote nothing, not even its length.
        EXPECT_THROW(WriteLenString(file, std::string(65536, 'x')), platform::Error);
        WriteLenString(file, std::string(65535, 'y'));
        file.Close();
    }
    const std::string content = Content("bin.dat");
    // 2 + 3 for "abc", 2 for the word, 2 for the empty string and 2 for the last length make 11,
    // plus the 65535 characters.
    ASSERT_EQ(content.size(), 11u + 65535u);
    // Low byte first, so 0x1234 is stored as 34 12. The literal is split because a, b and c are
    // hex digits and would be drawn into the escape before them.
    EXPECT_EQ(content.substr(0, 9), std::string("\x03\x00"
                                                "abc\x34\x12\x00\x00",
                                                9));
    EXPECT_EQ(content.substr(9, 2), "\xFF\xFF");

    platform::OutputFile file = platform::OutputFile::Open(tree.Root() / "full.dat");
    for (int which = 0; which < 3; ++which) {
        // Set anew in each round, as it makes just the next write fail; the same open file then
        // serves the following writer.
        platform::FailNthFileOp(platform::FileOp::Write, 1);
        try {
            if (which == 0) WriteBufferChecked(file, "xyz", 3);
            if (which == 1) WriteWord(file, 1);
            if (which == 2) WriteLenString(file, "abc");
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& e) {
            EXPECT_STREQ(e.what(), "Cannot write to file. Disk full ?");
        }
    }
}

// Tokens reach the disk in blocks and at the close: a failed write raises there, never passes unseen.
TEST_F(KeywordWriterTest, TokenWriteFailureRaises) {
    {
        tsoubor file;
        CreateTextFile(file, "fail.txt");
        platform::FailNthFileOp(platform::FileOp::Write, 1);
        // One short token stays in the buffer, so the planned failure shows only at the close.
        WriteToken(file, "x");
        EXPECT_THROW(CloseTextFile(file), platform::FileError);
    }
    tsoubor file;
    CreateTextFile(file, "fail_block.txt");
    platform::FailNthFileOp(platform::FileOp::Write, 1);
    const std::string token(1000, 'y');
    // About 100000 characters are more than the buffer takes, so here the error must come from a
    // WriteToken call.
    EXPECT_THROW(for (int32_t i = 0; i < 100; ++i) WriteToken(file, token), platform::FileError);
}

}  // namespace
}  // namespace core

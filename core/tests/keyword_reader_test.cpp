/*
 * Pins down how keyword texts are split into tokens and how tokens become numbers. A text is
 * opened from memory or through a pack entry reader, then ReadToken, ReadInt, ReadFloat and
 * ReadHex take one token after another from the same position until the end mark comes. The
 * reader's line number moves along with them and is checked too. The table-driven cases hold the
 * odd corners that existing texts may rely on, so a changed expectation means changed parsing.
 */
#include "core/keyword_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/text_sources.h"
#include "tests/fixtures/bytes.h"

namespace core {
namespace {

using fixtures::Bytes;

tsoubor Open(std::string_view text) {
    tsoubor file;
    OpenTextData(file, Bytes(text));
    return file;
}

// Every token up to the end mark (which is not included).
std::vector<std::string> Tokens(tsoubor& file) {
    std::vector<std::string> tokens;
    // The bound turns a reader that fails to reach the end into a test failure instead of an
    // endless loop.
    for (int guard = 0; guard < 100; ++guard) {
        std::string token = ReadToken(file);
        if (IsEndMark(token)) return tokens;
        tokens.push_back(token);
    }
    ADD_FAILURE() << "no end mark";
    return tokens;
}

TEST(KeywordReaderTest, TokenizerCorners) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> tokens;
        int32_t lines;  // the line of the end mark: the line the text ends on
    };
    // After a comment or at the start of the text the next character is taken as it stands, so a
    // brace there begins a word: " {one}{two} x" gives "{two}" and "x". Inside quotes, &" gives a
    // quote mark and a line end becomes blanks, one per character.
    const Case cases[] = {
        {"comment inside a word is cut out", "abc{ note }def", {"abcdef"}, 1},
        {"&\" stands for a quote", "\"a &\"b&\" c\"", {"a \"b\" c"}, 1},
        {"quoted brace inside a comment", " { a \"}\" b } word", {"word"}, 1},
        {"comment right after a closing quote is a word", "\"q\"{c} next", {"q", "{c}", "next"}, 1},
        {"second of two adjacent comments is a word", " {one}{two} x", {"{two}", "x"}, 1},
        {"first character taken as it stands", "\r\nA", {"\r", "A"}, 2},
        {"a first brace is no comment either", "{c} x", {"{c}", "x"}, 1},
        {"line ends counted inside comments too", "A\r\nB\r\n{\r\n\r\n}C", {"A", "B", "C"}, 5},
        {"CR right after a comment is counted", "x{c}\r\ny", {"x", "y"}, 2},
        {"tabs and line ends separate", "a\tb\r\nc\nd", {"a", "b", "c", "d"}, 3},
        {"empty quoted token is a token", "\"\" x", {"", "x"}, 1},
        {"line ends inside quotes read as blanks", "\"a\r\nb\"", {"a  b"}, 2},
        {"unclosed quote runs to the end", "\"abc def", {"abc def"}, 1},
        {"quote inside a word stays in it", "a\"b c\"", {"a\"b", "c\""}, 1},
        {"unclosed comment runs to the end", "a {never closed", {"a"}, 1},
        {"&& before a quote keeps one &", "\"x&&\"y\"", {"x&\"y"}, 1},
        {"empty text", "", {}, 1},
        {"only blanks", "   ", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tsoubor file = Open(c.text);
        EXPECT_EQ(Tokens(file), c.tokens);
        // The end mark on every further call.
        EXPECT_TRUE(IsEndMark(ReadToken(file)));
        // Asking again must neither fail nor move the line number checked next.
        EXPECT_TRUE(IsEndMark(ReadToken(file)));
        EXPECT_EQ(file.lineNumber, c.lines);
    }
}

// lineNumber is the line on which the last token began, whichever line ends the text uses.
TEST(KeywordReaderTest, TokenLinesCountEveryKindOfLineEnd) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int32_t> lines;  // of each token, then of the end mark
    };
    const Case cases[] = {
        {"LF", "a\nb\n\nc", {1, 2, 4, 4}},
        {"CR LF", "a\r\nb\r\n\r\nc\r\n", {1, 2, 4, 5}},
        {"lone CR", "a\rb\r\rc", {1, 2, 4, 4}},
        {"mixed", "a\n\r\r\nb\rc", {1, 4, 5, 5}},
        {"LF CR is two line ends", "a\n\rb", {1, 3, 3}},
        {"inside a comment", "a {\n\r\n} b", {1, 3, 3}},
        {"a comment inside a word", "ab{\n\n}cd e", {1, 3, 3}},
        {"a quoted token begins where its quote is", "x \"a\nb\nc\" y", {1, 1, 3, 3}},
        {"a line end right after the token", "a\n", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tsoubor file = Open(c.text);
        std::vector<int32_t> lines;
        // One call more than there are tokens, because the last expected line belongs to the end
        // mark.
        for (size_t i = 0; i < c.lines.size(); ++i) {
            ReadToken(file);
            lines.push_back(file.lineNumber);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(IsEndMark(ReadToken(file)));
    }
}

TEST(KeywordReaderTest, EndMarkIsNotTheEmptyToken) {
    EXPECT_TRUE(IsEndMark(EndMark));
    EXPECT_FALSE(IsEndMark(""));
    EXPECT_FALSE(IsEndMark("0"));
    // The length is given because the string holds a NUL. A longer token that merely begins with
    // NUL must not pass for the end mark.
    EXPECT_FALSE(IsEndMark(std::string("\0x", 2)));
}

// One sign, then decimal digits, within the 32-bit range; 2147483647 passes and 2147483648 is
// refused instead of wrapping round.
TEST(KeywordReaderTest, ReadIntTakesDecimal32BitNumbersOnly) {
    struct Case {
        const char* token;
        bool good;
        int32_t value;
    };
    const Case cases[] = {
        {"42", true, 42},
        {"-17", true, -17},
        {"+5", true, 5},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"12a", false, 0},
        {"\"\"", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"0x10", false, 0},
        {"$10", false, 0},
        {"1.0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // The file is behind the bad token afterwards.
        tsoubor file = Open(std::string(c.token) + " 9");
        if (c.good) {
            EXPECT_EQ(ReadInt(file), c.value);
        } else {
            EXPECT_THROW(ReadInt(file), ConversionError);
        }
        EXPECT_EQ(ReadInt(file), 9);
    }
    tsoubor file = Open("abc");
    try {
        ReadInt(file);
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& e) {
        // The message quotes the token, which is what a user needs to find the bad spot in a text.
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    EXPECT_THROW(ReadInt(file), ConversionError);  // the end mark is no number
}

TEST(KeywordReaderTest, ReadFloatReadsCommaAsPoint) {
    struct Case {
        const char* token;
        bool good;
        double value;
    };
    // A comma is read as a point, so "1,5,2" fails for the same reason as "1.5.2". Words such as
    // INF, hexadecimal forms and values too large for a double are refused.
    const Case cases[] = {
        {"1,5", true, 1.5},
        {"1.5", true, 1.5},
        {"-2.25E+3", true, -2250.0},
        {"1E-07", true, 1e-7},
        {".5", true, 0.5},
        {"+3", true, 3.0},
        {"-0", true, -0.0},
        {"1.2345678901234568E+17", true, 123456789012345678.0},
        {"1.5.2", false, 0},
        {"1,5,2", false, 0},
        {"INF", false, 0},
        {"nan", false, 0},
        {"1e", false, 0},
        {"--1", false, 0},
        {"+-1", false, 0},
        {"0x1p3", false, 0},
        {"1e999", false, 0},
        {"\"\"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        tsoubor file = Open(std::string(c.token) + " 2");
        if (c.good) {
            const double value = ReadFloat(file);
            EXPECT_EQ(value, c.value);
            // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(value), std::signbit(c.value));
        } else {
            EXPECT_THROW(ReadFloat(file), ConversionError);
        }
        EXPECT_EQ(ReadFloat(file), 2.0);
    }
}

// Characters that are no hex digits are skipped: "1G2" gives 0x12 and "0x1F" gives 31. Beyond
// eight digits the first ones drop out, so "123456789" gives 0x23456789, and FFFFFFFF comes back
// as -1.
TEST(KeywordReaderTest, ReadHexPassesOverOtherCharacters) {
    struct Case {
        const char* token;
        int32_t value;
    };
    const Case cases[] = {
        {"0x1F", 31},   {"ff", 255}, {"FFFFFFFF", -1}, {"1G2", 0x12}, {"\"\"", 0}, {"123456789", 0x23456789},
        {"$A-b", 0xAB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        tsoubor file = Open(c.token);
        EXPECT_EQ(ReadHex(file), c.value);
    }
}

// Stands a map in for the game pack. The face pack gets no reader here, so a test that needs one
// sets it itself.
class KeywordFileOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTextSources();
        // The reader keeps a pointer to this fixture, so TearDown must remove it before the
        // fixture goes. An empty result means that there is no such entry.
        SetGamePakEntryReader([this](std::string_view name) -> EntryBytes {
            auto it = gamePak.find(std::string(name));
            if (it == gamePak.end()) return std::nullopt;
            return Bytes(it->second);
        });
    }
    void TearDown() override { ResetTextSources(); }

    std::map<std::string, std::string> gamePak{{"Data\\rules.txt", "SECTION 12"}};
};

TEST_F(KeywordFileOpenTest, OpensTheEntriesOfTheirPack) {
    tsoubor file;
    OpenTextFile(file, "Data\\rules.txt");
    EXPECT_EQ(Tokens(file), (std::vector<std::string>{"SECTION", "12"}));
    CloseTextFile(file);
    // A closed file answers with the end mark rather than an error.
    EXPECT_TRUE(IsEndMark(ReadToken(file)));

    try {
        OpenTextFile(file, "Data\\none.txt");
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        // The two open functions word their failure differently, and both texts are checked in
        // full.
        EXPECT_STREQ(e.what(), "File not found: Data\\none.txt");
    }

    // The face pack is another pack: the game pack's entry is not found there.
    try {
        OpenFaceTextFile(file, "Data\\rules.txt");
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot open Data\\rules.txt");
    }
    // Ignores the name, so any face file opens with this content; the file object is used again
    // after the failed attempts.
    SetFacePakEntryReader([](std::string_view) -> EntryBytes { return Bytes("face 3"); });
    OpenFaceTextFile(file, "Faces\\x.txt");
    EXPECT_EQ(ReadToken(file), "face");
    EXPECT_EQ(ReadInt(file), 3);
}

}  // namespace
}  // namespace core

/*
 * Runs the UTF-16 token reader on small hand-made files and compares what comes back. Most tests
 * hand their bytes over directly, while the last one installs its own game pack reader, so that a
 * file opened by name passes through the process-wide text sources. All reads on one TUniSoubor
 * share its position, so the order of the calls in a test decides which token each of them gets.
 */
#include "core/wide_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyword_reader.h"
#include "core/text_sources.h"

namespace core {
namespace {

// A UTF-16 file: the byte-order mark, then the text little-endian.
std::vector<uint8_t> WideFile(std::u16string_view text) {
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (char16_t c : text) {
        // Low byte first: U+017E is stored as 7E 01.
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

// Reads up to the end mark and leaves the mark out. The limit of 100 reads turns a reader that
// never reaches its end into a failed test instead of an endless loop.
std::vector<std::u16string> Tokens(TUniSoubor& file) {
    std::vector<std::u16string> tokens;
    for (int guard = 0; guard < 100; ++guard) {
        std::u16string token = ReadWideToken(file);
        if (IsEndMark(token)) return tokens;
        tokens.push_back(token);
    }
    ADD_FAILURE() << "no end mark";
    return tokens;
}

TEST(WideReaderTest, TokenizerCases) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::u16string> tokens;
    };
    const Case cases[] = {
        {"words", u"abc def", {u"abc", u"def"}},
        {"blanks and braces inside quotes", u"\"a b {c}\" x", {u"a b {c}", u"x"}},
        {"quotes join a word and end it", u"ab\"cd ef\"gh", {u"abcd ef", u"gh"}},
        {"comment inside a word", u"a{comment}b c", {u"ab", u"c"}},
        {"comment holding a quote", u"{say \"} x", {u"x"}},
        {"only a comment", u"{only comment}", {}},
        {"empty quoted tokens are tokens", u"\"\" x \"\"", {u"", u"x", u""}},
        {"line ends and tabs separate", u"\r\n\ttok\r\nnext\n", {u"tok", u"next"}},
        {"unclosed quote runs to the end", u"\"unclosed end", {u"unclosed end"}},
        {"no escape in quotes", u"a&\"b\" c", {u"a&b", u"c"}},
        {"letters beyond ASCII", u"\u017Elu\u0165 k\u016F\u0148", {u"\u017Elu\u0165", u"k\u016F\u0148"}},
        {"empty text", u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUniSoubor file;
        OpenWideTextData(file, WideFile(c.text));
        EXPECT_EQ(Tokens(file), c.tokens);
        // Reading past the end must give the end mark again. The row with empty quoted tokens
        // needs the mark to differ from an empty string.
        EXPECT_TRUE(IsEndMark(ReadWideToken(file)));
    }
}

TEST(WideReaderTest, ByteOrderMarkAndOddSizes) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::u16string text;
    };
    // The first two rows are shorter than a whole mark and must open as empty text.
    const Case cases[] = {
        {{}, u""},
        {{0xFF}, u""},
        {{0x00, 0x00, 'A', 0x00, 'B'}, u"A"},   // the mark is not checked; a last odd byte is left out
        {{0xFE, 0xFF, 0x1E, 0x01}, u"\u011E"},  // the characters are little-endian whatever the mark says
    };
    for (const Case& c : cases) {
        TUniSoubor file;
        OpenWideTextData(file, c.bytes);
        EXPECT_EQ(file.text, c.text);
    }
}

TEST(WideReaderTest, NumbersAndBooleans) {
    TUniSoubor file;
    OpenWideTextData(file, WideFile(u"12 -3 x TRUE FALSE true"));
    EXPECT_EQ(ReadWideInt(file), 12);
    EXPECT_EQ(ReadWideInt(file), -3);
    // The failed conversion still uses up its token x, so the next read starts at TRUE.
    EXPECT_THROW(ReadWideInt(file), ConversionError);
    EXPECT_TRUE(ReadWideBool(file));
    EXPECT_FALSE(ReadWideBool(file));
    try {
        ReadWideBool(file);
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "Expected 'TRUE' or 'FALSE', but 'true' found.");
    }
    EXPECT_THROW(ReadWideBool(file), ConversionError);  // the end mark
    ResetWideTextFile(file);
    EXPECT_TRUE(file.text.empty());
}

TEST(WideReaderTest, OpensEntriesOfTheGamePak) {
    // The sources outlive a single test, so they are cleared before and after this one.
    ResetTextSources();
    SetGamePakEntryReader([](std::string_view name) -> EntryBytes {
        if (name == "Texts\\list.wri") return WideFile(u"one \"two three\"");
        return std::nullopt;
    });
    TUniSoubor file;
    OpenWideTextFile(file, "Texts\\list.wri");
    EXPECT_EQ(Tokens(file), (std::vector<std::u16string>{u"one", u"two three"}));
    try {
        OpenWideTextFile(file, "Texts\\none.wri");
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot open Texts\\none.wri");
    }
    ResetTextSources();
}

}  // namespace
}  // namespace core

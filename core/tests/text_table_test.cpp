/*
 * Checks the loading of text tables, the reading and formatting of their texts, the replacing of
 * words in campaign 3, and the ways a load can end the program. Most tests lay out a table in
 * memory with TableFile, load it and read it back through GetText or FormatText. The loaded table,
 * the text sources and the message box hook are shared by the whole process, so the fixture resets
 * them around a test. Loads that end the program run in a child process, where the exit code and
 * the error output are checked.
 */
#include "core/text_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/text_sources.h"
#include "platform/byte_io.h"
#include "platform/dialogs.h"

namespace core {
namespace {

// A table file laid out by hand: stamp, count, count + 1 offsets, the texts.
std::vector<uint8_t> TableFile(const std::map<int32_t, std::u16string>& texts,
                               std::string_view stamp = TextTableStamp) {
    // The map is ordered, so its last key is the highest text number, and that is the count.
    // Numbers left out below it still get an offset: {1, 3} gives a count of 3 with an empty text
    // 2.
    const int32_t count = texts.empty() ? 0 : texts.rbegin()->first;
    platform::ByteWriter out;
    out.U16(static_cast<uint16_t>(stamp.size()));
    out.String(stamp);
    out.U32(static_cast<uint32_t>(count));
    // Offsets count from the start of the file, and the first text follows the offset table. With
    // a stamp of 16 bytes and 2 texts, 2 + 16 + 4 = 22 bytes are written so far, and 3 offsets of
    // 4 bytes make it 34.
    uint32_t offset = static_cast<uint32_t>(out.Size() + 4 * (count + 1));
    out.U32(offset);
    // The texts are collected apart, because the offsets that stand before them in the file need
    // their sizes.
    platform::ByteWriter data;
    for (int32_t k = 1; k <= count; ++k) {
        auto it = texts.find(k);
        if (it != texts.end()) {
            for (char16_t c : it->second) data.U16(c);
        }
        // The end of text k is also the start of the next one, so a missing text shows as two
        // equal offsets.
        out.U32(offset + static_cast<uint32_t>(data.Size()));
    }
    out.Bytes(data.Data().data(), data.Size());
    return out.Take();
}

class TextTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTextTable();
        ResetTextSources();
    }
    // The hook has to go as well: some tests set a lambda that refers to their local variables,
    // which are gone once the test returns.
    void TearDown() override {
        ResetTextTable();
        ResetTextSources();
        platform::SetMessageBoxHook(nullptr);
    }
    void Load(const std::map<int32_t, std::u16string>& texts) { LoadTextTable(TableFile(texts), "fixture.bin"); }
};

// In a stored text "~" stands for a carriage return and "*" for "|"; they are turned when the text
// is read, not in the file. Numbers outside 1 to TextCount() give an empty text instead of an
// error.
TEST_F(TextTableTest, GetTextTurnsMarkersAndKeepsToTheTable) {
    Load({{1, u"A~B*C"}, {3, u"plain \u017E"}});
    EXPECT_EQ(TextCount(), 3);
    EXPECT_EQ(GetText(1), u"A\rB|C");
    EXPECT_EQ(GetText(2), u"");
    EXPECT_EQ(GetText(3), u"plain \u017E");
    for (int32_t k : {0, 4, -1, 1000000}) EXPECT_EQ(GetText(k), u"") << k;
}

TEST_F(TextTableTest, FormatTextFillsPlaceholders) {
    struct Case {
        std::u16string text;
        std::vector<FormatArg> args;
        std::u16string result;  // when error is empty
        std::string error;
    };
    // Arguments left over are ignored, but a missing one raises an error that quotes the text with
    // its markers already turned ("~" shows as \r). The letter of a placeholder may be of either
    // case. A "%" before any other character vanishes together with it, so "100%%" gives "100",
    // and so does a "%" at the end. Narrow strings are taken as UTF-8. The lowest int32 is written
    // as a difference because 2147483648 does not fit an int.
    const std::vector<Case> cases = {
        {u"%d items", {5, 6}, u"5 items", ""},
        {u"%d items", {}, u"", "Unexpected %d in \"%d items\""},
        {u"%D/%S", {7, u"x"}, u"7/x", ""},
        {u"%s and %s", {"\xC5\xBE", std::u16string(u"y")}, u"\u017E and y", ""},
        {u"%d", {-2147483647 - 1}, u"-2147483648", ""},
        {u"a%xb", {}, u"ab", ""},
        {u"100%%", {}, u"100", ""},
        {u"end%", {}, u"end", ""},
        {u"%s", {3}, u"", "Invalid format parameters"},
        {u"%d", {"x"}, u"", "Invalid format parameters"},
        {u"%d and %S~", {1}, u"", "Unexpected %S in \"%d and %S\r\""},
        {u"no placeholders", {1, "x"}, u"no placeholders", ""},
    };
    std::map<int32_t, std::u16string> texts;
    // Text numbers start at 1, so case i is stored as text i + 1.
    for (size_t i = 0; i < cases.size(); ++i) texts[static_cast<int32_t>(i + 1)] = cases[i].text;
    Load(texts);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i + 1);
        if (c.error.empty()) {
            EXPECT_EQ(FormatText(static_cast<int32_t>(i + 1), c.args), c.result);
        } else {
            try {
                FormatText(static_cast<int32_t>(i + 1), c.args);
                ADD_FAILURE() << "no error";
            } catch (const TextFormatError& e) {
                EXPECT_EQ(e.what(), c.error);
            }
        }
    }
    // Formatting leaves the stored text alone: text 1 still has its placeholder after the loop.
    EXPECT_EQ(FormatText(1, {9}), u"9 items");
}

TEST_F(TextTableTest, SubstitutionInCampaignThree) {
    // The first word is used as stored (upper case here); the second is turned to upper case.
    Load({{10, u"SEREK and /vesna"}, {996, u"SEREK"}, {997, u"vesna"}});
    struct Case {
        std::u16string text;
        std::u16string result;
    };
    // Only the first letter's case carries over from the word found to the word put in, and a
    // match may lie inside a longer word. A word right behind "/" is kept and ends the search for
    // both words, so "VESNA /SEREK" stays whole: the first word is tried first and meets the "/".
    const Case cases[] = {
        {u"SEREK and SEREK", u"Alask and Alask"},
        {u"Serek met serek", u"Alask met alask"},  // a lower-case "s" gives a lower-case "a"
        {u"Vesna, vesna", u"Alask, Alask"},
        {u"SEREK a/SEREK SEREK", u"Alask a/SEREK SEREK"},  // stops at the first one after "/"
        {u"/SEREK", u"/SEREK"},
        {u"VESNA /SEREK", u"VESNA /SEREK"},  // the first word is looked for first
        {u"SERE", u"SERE"},
        {u"xSEREKy", u"xAlasky"},
        {u"", u""},
    };
    // The substitution works only while the query answers 3.
    SetTextVariantQuery([] { return 3; });
    for (const Case& c : cases) EXPECT_EQ(ApplyTextSubstitution(c.text), c.result);
    EXPECT_EQ(GetText(10), u"Alask and /vesna");
    EXPECT_EQ(GetText(997), u"vesna");  // the words themselves are not substituted
    EXPECT_EQ(GetText(996), u"Alask");  // but text 996 is

    // A load replaces the whole table, so the two words have to be given again beside the format
    // text.
    Load({{1, u"%s!"}, {996, u"SEREK"}, {997, u"vesna"}});
    EXPECT_EQ(FormatText(1, {"Vesna"}), u"Alask!");  // the filled-in text is substituted too

    for (int32_t campaign : {0, 1, 2, 4}) {
        SetTextVariantQuery([campaign] { return campaign; });
        EXPECT_EQ(ApplyTextSubstitution(u"SEREK"), u"SEREK");
    }
    // Without a query there is no substitution either, as with a campaign other than 3.
    SetTextVariantQuery(nullptr);
    EXPECT_EQ(ApplyTextSubstitution(u"SEREK"), u"SEREK");
}

// The substitution searches again after a replacement, so an empty word or one that the
// replacement contains could keep it going. An endless loop would show here as a test that hangs,
// not as one that fails.
TEST_F(TextTableTest, SubstitutionAlwaysEnds) {
    SetTextVariantQuery([] { return 3; });
    // No texts 996 and 997: empty words take no part.
    Load({{1, u"any text"}});
    EXPECT_EQ(GetText(1), u"any text");
    // A word the replacement gives back would be found for ever.
    Load({{996, u"ALASK"}, {997, u"alask"}});
    EXPECT_EQ(ApplyTextSubstitution(u"ALASK x alask"), u"Alask x alask");
}

TEST_F(TextTableTest, LoadTextsReadsTheLanguagesCopyFromTheGamePak) {
    // The localizer turns the plain name into the Czech one, and the reader below knows only that
    // one. Text 2 can therefore be read only if LoadTexts asks the localizer before it opens the
    // entry.
    SetGamePakLocalizer([](std::string_view name) {
        return name == "Texts\\texts.bin" ? std::string("Texts\\CZE\\texts.bin") : std::string(name);
    });
    SetGamePakEntryReader([](std::string_view name) -> EntryBytes {
        if (name == "Texts\\CZE\\texts.bin") return TableFile({{2, u"Zru\u0161it"}});
        return std::nullopt;
    });
    int boxes = 0;
    platform::SetMessageBoxHook([&](const std::string&, const std::string&, platform::BoxButtons) {
        ++boxes;
        return platform::BoxAnswer::No;
    });
    LoadTexts();
    EXPECT_EQ(GetText(2), u"Zru\u0161it");
    EXPECT_EQ(boxes, 0);  // same stamp: no question
}

// Stamps are compared as strings: a smaller one in the table counts as older, a greater one as
// newer, and the question differs accordingly.
TEST_F(TextTableTest, StampQuestion) {
    struct Case {
        std::string stamp;
        std::string question;
    };
    const Case cases[] = {
        {"0000000000000000",
         "Ident list contained in TEXTS.BIN is OLDER than ident list contained in your EXE. \rPlease rebuild "
         "TEXTS.BIN. \r\rContinue running ?"},
        {"FFFFFFFFFFFFFFFF",
         "Ident list contained in TEXTS.BIN is newer than ident list contained in your EXE. Please recompile your "
         "EXE. Continue running ?"},
        {"7E1A0C3B52D94F0",
         "Ident list contained in TEXTS.BIN is OLDER than ident list contained in your EXE. "
         "\rPlease rebuild TEXTS.BIN. \r\rContinue running ?"},  // a prefix is smaller
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        std::vector<std::string> asked;
        // Yes lets the load go on, which the text read below confirms. `asked` lives for one round
        // only, and the next round sets a new hook before it loads.
        platform::SetMessageBoxHook([&](const std::string& text, const std::string& caption, platform::BoxButtons b) {
            EXPECT_EQ(caption, "Warning");
            EXPECT_EQ(b, platform::BoxButtons::YesNo);
            asked.push_back(text);
            return platform::BoxAnswer::Yes;
        });
        LoadTextTable(TableFile({{1, u"go on"}}, c.stamp), "fixture.bin");
        // Comparing the whole list also checks that the question came exactly once.
        EXPECT_EQ(asked, std::vector<std::string>{c.question});
        EXPECT_EQ(GetText(1), u"go on");
    }
}

TEST_F(TextTableTest, StampLengthZeroReadsOneByte) {
    // Length 0, then one stamp byte "Z" (greater than the program's stamp), then the count.
    std::vector<uint8_t> file = {0, 0, 'Z', 1, 0, 0, 0, 15, 0, 0, 0, 17, 0, 0, 0, 'Q', 0};
    platform::SetMessageBoxHook(
        [](const std::string&, const std::string&, platform::BoxButtons) { return platform::BoxAnswer::Yes; });
    LoadTextTable(file, "fixture.bin");
    EXPECT_EQ(GetText(1), u"Q");
}

using TextTableDeathTest = TextTableTest;

TEST_F(TextTableDeathTest, DamagedTableEndsWithExitCode2) {
    // In this style the child starts the test program anew and runs this test up to the statement,
    // instead of going on from a fork of the running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The program's stamp (16 bytes), the count, the offsets and the text bytes as given.
    auto table = [](uint32_t count, std::vector<uint32_t> offsets,
                    std::string_view data = std::string_view("a\0b\0c\0", 6)) {
        platform::ByteWriter out;
        out.U16(16);
        out.String(TextTableStamp);
        out.U32(count);
        for (uint32_t offset : offsets) out.U32(offset);
        out.String(data);
        return out.Take();
    };
    // The stamp length, stamp and count take 2 + 16 + 4 = 22 bytes and three offsets 12 more, so
    // the texts start at 34 and the file ends at 40. The data needs its explicit length of 6,
    // since it holds zero bytes.
    const std::vector<uint8_t> good = table(2, {34, 38, 40});  // texts "ab" and "c"
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    // The cases sit just beyond a limit: 21 bytes where 22 are needed, a first offset of 30 where
    // the table ends at 34, a last offset of 41 in a file of 40. With the huge count, count + 1
    // would wrap to 0 in 32 bits.
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {16}},
        {"shorter than the stamp and count", std::vector<uint8_t>(good.begin(), good.begin() + 21)},
        {"count beyond the file", table(1000, {34, 38, 40})},
        {"huge count", table(0xFFFFFFFF, {34, 38, 40})},
        {"count words only", table(2, {30, 34})},
        {"offset inside the table", table(2, {30, 38, 40})},
        {"decreasing offsets", table(2, {34, 33, 40})},
        {"offset beyond the file", table(2, {34, 38, 41})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(LoadTextTable(c.file, "fixture.bin"), ::testing::ExitedWithCode(TextTableExitCode),
                    "File \"fixture.bin\" is corrupted\\.");
    }
    // The good one loads.
    LoadTextTable(good, "fixture.bin");
    EXPECT_EQ(GetText(2), u"c");
}

TEST_F(TextTableDeathTest, MissingTableEndsWithExitCode2) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // SetUp has reset the text sources, so there is no entry to read. The plain dot in the pattern
    // matches the backslash of the name.
    EXPECT_EXIT(LoadTexts(), ::testing::ExitedWithCode(TextTableExitCode), "Cannot open \"Texts.texts\\.bin\"");
}

TEST_F(TextTableDeathTest, RefusedStampEndsWithExitCode87) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One stamp is older and one newer than the program's; No ends the program in both cases.
    for (const char* stamp : {"0000000000000000", "FFFFFFFFFFFFFFFF"}) {
        SCOPED_TRACE(stamp);
        // The hook is set inside the tested statement, so it exists only in the child and the
        // second check below still meets the default.
        EXPECT_EXIT(
            {
                platform::SetMessageBoxHook([](const std::string&, const std::string&, platform::BoxButtons) {
                    return platform::BoxAnswer::No;
                });
                LoadTextTable(TableFile({{1, u"x"}}, stamp), "fixture.bin");
            },
            ::testing::ExitedWithCode(TextStampRefusedExitCode), "");
        // The headless default answers No.
        EXPECT_EXIT(LoadTextTable(TableFile({{1, u"x"}}, stamp), "fixture.bin"),
                    ::testing::ExitedWithCode(TextStampRefusedExitCode), "Continue running");
    }
}

// Latin-1 letters have their capital 0x20 lower, but U+00F7 lies among them and is a sign, so it
// must stay. U+00DF stays too, and U+00FF has its capital outside Latin-1, at U+0178. In the Czech
// and Polish letters from U+0100 on the capital lies one below, and the small letter is odd in
// some ranges (U+0105) and even in others (U+0142).
TEST(WideUpperCaseTest, LettersOfTheGamesLanguages) {
    EXPECT_EQ(WideUpperCase(u"abc xyz 019 _{}"), u"ABC XYZ 019 _{}");
    EXPECT_EQ(WideUpperCase(u"\u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148"),
              u"\u017DLU\u0164OU\u010CK\u00DD K\u016E\u0147");                           // Czech
    EXPECT_EQ(WideUpperCase(u"\u0105\u0107\u0119\u0142\u0144\u00F3\u015B\u017A\u017C"),  // Polish
              u"\u0104\u0106\u0118\u0141\u0143\u00D3\u015A\u0179\u017B");
    EXPECT_EQ(WideUpperCase(u"\u00E9t\u00E9 \u00FC\u00DF \u00F1 \u00FF \u00F7 \u0131"),
              u"\u00C9T\u00C9 \u00DC\u00DF \u00D1 \u0178 \u00F7 I");
}

}  // namespace
}  // namespace core

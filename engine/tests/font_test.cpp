// Bitmap fonts: reading the font file (shared glyphs, damaged files), measuring, cutting and wrapping texts.
#include "engine/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/memory_pack.h"

namespace engine {
namespace {

using fixtures::FontFile;
using fixtures::OwnGlyph;
using fixtures::SharedGlyph;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { LetterSpacing = 1; }
    void TearDown() override { LetterSpacing = 0; }

    fixtures::MemoryPack pack;
};

// The glyph records of a small font: "A" with a bitmap of its own, "B" drawn with A's bitmap but 5 wide, "C" after
// it with a bitmap of its own.
std::vector<uint8_t> SharedGlyphFont() {
    return FontFile("Shared 7", 3,
                    {OwnGlyph(u'A', {"#.", ".#", "2."}), SharedGlyph(u'B', 5, 3, u'A'), OwnGlyph(u'C', {"..#"})},
                    0xBEEF);
}

TEST_F(FontTest, ASharedGlyphRecordTakesEightBytesAndKeepsItsOwnWidth) {
    pack.files["fonts\\shared"] = SharedGlyphFont();
    TDXFont font("fonts\\shared");
    EXPECT_EQ(font.name, "Shared 7");
    EXPECT_EQ(font.lineHeight, 3);

    const TFontCell& a = font.Cell(u'A');
    ASSERT_NE(a.bitmap, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(a.bitmap, a.bitmap + 6), (std::vector<uint8_t>{1, 0, 0, 1, 2, 0}));

    const TFontCell& b = font.Cell(u'B');
    EXPECT_EQ(b.bitmap, nullptr);
    EXPECT_EQ(b.glyph, u'A');
    EXPECT_EQ(b.width, 5);
    EXPECT_EQ(b.reserved, 0);

    // C's record starts 8 bytes after B's: its bitmap reads as written.
    const TFontCell& c = font.Cell(u'C');
    ASSERT_NE(c.bitmap, nullptr);
    EXPECT_EQ(c.width, 3);
    EXPECT_EQ(c.height, 1);
    EXPECT_EQ(std::vector<uint8_t>(c.bitmap, c.bitmap + 3), (std::vector<uint8_t>{0, 0, 1}));

    // Measured by its own record: 5 + spacing, not A's 2 + spacing.
    EXPECT_EQ(font.TextWidth(u"B"), 6);
    EXPECT_EQ(font.TextWidth(u"A"), 3);
    // A code unit the file does not name has a cell of zeros.
    const TFontCell& none = font.Cell(u'Z');
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.glyph, 0);
    EXPECT_EQ(none.bitmap, nullptr);
}

TEST_F(FontTest, LoadingNamesTheFileThatIsMissingAndLeavesAnEmptyNameEmpty) {
    try {
        TDXFont font("fonts\\nowhere");
        FAIL() << "loaded a missing font";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot load fonts\\nowhere");
    }
    TDXFont empty("");
    EXPECT_EQ(empty.lineHeight, 0);
    EXPECT_EQ(empty.TextWidth(u"ABC"), 3);
}

TEST_F(FontTest, ANameFillingTheWholeFieldEndsAtItsSixtyFourthByte) {
    std::vector<uint8_t> file = FontFile("", 2, {OwnGlyph(u'x', {"#"})});
    for (size_t i = 0; i < 64; ++i) file[i] = 'n';
    TDXFont font;
    font.Load(file, "long");
    EXPECT_EQ(font.name, std::string(64, 'n'));
    EXPECT_NE(font.Cell(u'x').bitmap, nullptr);
}

TEST_F(FontTest, ADamagedFileIsNamedAndNothingIsReadPastItsEnd) {
    const std::vector<uint8_t> whole = SharedGlyphFont();
    for (size_t length = 0; length < whole.size(); ++length) {
        TDXFont font;
        try {
            font.Load(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)), "cut");
            ADD_FAILURE() << "read a font cut to " << length << " bytes";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Font file cut is damaged") << length;
        }
    }
    const struct {
        const char* what;
        fixtures::FontGlyph glyph;
    } negative[] = {
        {"width", SharedGlyph(u'x', -1, 2, u'y')},
        {"height", SharedGlyph(u'x', 2, -1, u'y')},
        {"width of a glyph with a bitmap", SharedGlyph(u'x', -2, 3, u'x')},
    };
    for (const auto& c : negative) {
        TDXFont font;
        try {
            font.Load(FontFile("bad", 3, {c.glyph}), "fonts\\bad");
            ADD_FAILURE() << "took a negative " << c.what;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Font file fonts\\bad is damaged") << c.what;
        }
    }
}

// Letters 2 wide, "w" 9 wide, "W" 40 wide; with the letter spacing of 1 a letter takes 3.
std::vector<uint8_t> MeasureFont() {
    std::vector<fixtures::FontGlyph> glyphs;
    for (char16_t c : std::u16string(u"abcdefgh ")) glyphs.push_back(OwnGlyph(c, {"##"}));
    glyphs.push_back(OwnGlyph(u'w', {"#########"}));
    glyphs.push_back(OwnGlyph(u'W', {std::string(40, '#')}));
    return FontFile("Measure", 1, glyphs);
}

TEST_F(FontTest, TextWidthFitCountAndClipText) {
    TDXFont font;
    font.Load(MeasureFont(), "measure");
    EXPECT_EQ(font.TextWidth(u""), 0);
    EXPECT_EQ(font.TextWidth(u"ab"), 6);
    // A code unit without a cell counts the spacing alone.
    EXPECT_EQ(font.TextWidth(u"a\r"), 4);
    LetterSpacing = 0;
    EXPECT_EQ(font.TextWidth(u"aw"), 11);
    LetterSpacing = 1;

    const struct {
        std::u16string text;
        int32_t width, last, first;
        int32_t count;
    } fits[] = {
        {u"abcd", 9, -1, -1, 3},   // 3, 6, 9 fit; 12 does not
        {u"abcd", 8, -1, -1, 2},   //
        {u"abcd", 12, -1, -1, 4},  // all of them
        {u"abcd", 100, 2, -1, 2},  // up to the second
        {u"abcd", 100, 9, 3, 2},   // the last cut to the length
        {u"abcd", 3, -1, 2, 1},    // from the second
        {u"abwd", 5, -1, 3, 0},    // w alone takes 10
        {u"", 10, -1, -1, 0},      //
        {u"abcd", -1, -1, -1, 0},  //
    };
    for (const auto& c : fits)
        EXPECT_EQ(font.FitCount(c.text, c.width, c.last, c.first), c.count)
            << c.width << " " << c.last << " " << c.first;

    EXPECT_EQ(font.ClipText(u"abcd", 7), u"ab");
    EXPECT_EQ(font.ClipText(u"abcd", 12), u"abcd");
    EXPECT_EQ(font.ClipText(u"abcd", -1), u"");
}

TEST_F(FontTest, WrapText) {
    TDXFont font;
    font.Load(MeasureFont(), "measure");
    using Lines = std::vector<std::pair<int32_t, int32_t>>;
    const struct {
        const char* name;
        std::u16string text;
        int32_t width;  // a letter takes 3
        Lines lines;
        int32_t widest;
    } cases[] = {
        // The space is left out of the first line and skipped before the second.
        {"two words", u"abc def", 18, {{1, 3}, {5, 3}}, 9},
        // The carriage return stays in its line, which ends there though more would fit.
        {"carriage return", u"ab\rcd", 30, {{1, 3}, {4, 2}}, 7},
        {"leading spaces", u"   ab", 30, {{4, 2}}, 6},
        {"only spaces", u"   ", 30, {}, 0},
        {"empty", u"", 30, {}, 0},
        // The break goes before the whole run of spaces.
        {"run of spaces", u"ab   cd", 12, {{1, 2}, {6, 2}}, 6},
        // A word wider than the width breaks where it stops fitting.
        {"long word", u"abcdefgh", 18, {{1, 6}, {7, 2}}, 18},
        // A character wider than the width makes a line of length 0: the rest is dropped.
        {"line of length 0", u"ab W cd", 12, {{1, 2}}, 6},
        {"nothing fits", u"W", 12, {}, 0},
        // Everything fits: one line with its trailing space.
        {"all fits", u"ab cd ", 30, {{1, 6}}, 18},
    };
    for (const auto& c : cases) {
        const TWrappedText wrapped = font.WrapText(c.text, c.width);
        Lines lines;
        for (const TTextLine& line : wrapped.lines) lines.push_back({line.start, line.length});
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(wrapped.widest, c.widest) << c.name;
    }
}

TEST_F(FontTest, WrapTextStopsAfterFiveHundredLines) {
    TDXFont font;
    font.Load(MeasureFont(), "measure");
    std::u16string text;
    for (int i = 0; i < 600; ++i) text += u"a\r";
    const TWrappedText wrapped = font.WrapText(text, 30);
    ASSERT_EQ(wrapped.lines.size(), MaxWrappedLines);
    EXPECT_EQ(wrapped.lines.back().start, 999);
    EXPECT_EQ(wrapped.lines.back().length, 2);
}

}  // namespace
}  // namespace engine

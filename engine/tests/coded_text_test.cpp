// Coded text on small layers with a font of 1-pixel-wide glyphs, in both pixel formats: colour codes, clipping,
// measuring, wrapping and splitting, and the half-brightness operations.
#include "engine/coded_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/pixel_format.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/layer_fixture.h"
#include "tests/fixtures/memory_pack.h"

namespace engine {
namespace {

using fixtures::FontFile;
using fixtures::OwnGlyph;

// Letters and the blank are 1 pixel wide and 2 high, the letters set in both rows; "M" is 3 wide with a gap in
// its lower row. Every glyph therefore advances the pen by its width + 1.
std::vector<uint8_t> CodedFont() {
    std::vector<fixtures::FontGlyph> glyphs;
    for (char16_t c : std::u16string(u"RedWhitab")) glyphs.push_back(OwnGlyph(c, {"#", "#"}));
    glyphs.push_back(OwnGlyph(u' ', {".", "."}));
    glyphs.push_back(OwnGlyph(u'M', {"###", "#.#"}));
    return FontFile("coded", 2, glyphs);
}

std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

std::optional<TColorParam> CodedColour(std::string_view name) {
    if (name != CodedTextColourName) return std::nullopt;
    return TColorParam{{0x123456, 0x123456, 0x123456, 0x123456}, {"coded", "coded", "coded", "coded"}};
}

class CodedText : public fixtures::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        pack.files["fonts\\coded"] = CodedFont();
        SetFontList({"coded"});
        SetTextOutColour();
    }
    void TearDown() override {
        CodedTextFont = nullptr;
        CodedTextColour = 0;
        EndFontUnit();
        LayerTest::TearDown();
    }

    static uint16_t Red() { return RGBToPixel(255, 0, 0); }
    static uint16_t Green() { return RGBToPixel(0, 255, 0); }
    static uint16_t White() { return RGBToPixel(255, 255, 255); }

    // The layer's view as rows of letters: "." 0, "R" red, "G" green, "W" white, "?" anything else.
    static std::vector<std::string> Picture(TLayer* l) {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < l->height; ++y) {
            std::string row;
            for (int32_t x = 0; x < l->width; ++x) {
                const uint16_t p = Px(l, x, y);
                row += p == 0 ? '.' : p == Red() ? 'R' : p == Green() ? 'G' : p == White() ? 'W' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    TLayer* Blank(int32_t w, int32_t h) {
        TLayer* l = Plain(w, h);
        std::fill(l->pixels, l->pixels + (l->pitch / 2) * h, uint16_t{0});
        return l;
    }

    fixtures::MemoryPack pack;
    platform::ScopedHook<ColorLookupHook> colours{&SetColorLookupHook, &CodedColour};
};

INSTANTIATE_TEST_SUITE_P(Formats, CodedText, ::testing::Values(true, false), fixtures::FormatName);

TEST_P(CodedText, ColourCodesRecolourTheTextAndTakeNoRoom) {
    ASSERT_NE(CodedTextFont, nullptr);
    EXPECT_EQ(CodedTextFont->name, "coded");
    EXPECT_EQ(CodedTextColour, Red());  // the interface colour's own value is not used

    TLayer* l = Blank(19, 4);
    const std::u16string text = u"^0000FFRed^FFFFFFWhite";
    CodedTextColour = Green();
    DrawCodedText(l, 1, 1, true, 0, text);
    EXPECT_EQ(Picture(l), (std::vector<std::string>{
                              "...................",
                              ".R.R.R.W.W.W.W.W...",
                              ".R.R.R.W.W.W.W.W...",
                              "...................",
                          }));
    EXPECT_EQ(MeasureCodedText(1, 1, text), (Rectangle{1, 1, 17, 3}));
    EXPECT_EQ(MeasureCodedText(4, 7, u""), (Rectangle{4, 7, 4, 7}));
    EXPECT_EQ(MeasureCodedText(0, 0, u"^00FF00"), (Rectangle{0, 0, 0, 0}));
}

TEST_P(CodedText, TheColourCarriesFromCallToCall) {
    struct Step {
        uint16_t colour;  // given to the call; 0 keeps the current colour
        const char16_t* text;
        const char* drawn;  // row 0 of a layer cleared before the step
        uint16_t after;
    };
    const uint16_t white = White(), green = Green();
    const Step steps[] = {
        {white, u"ab^00FF00", "W.W.....", green},  // the code comes after the letters
        {0, u"ab", "G.G.....", green},             // a later call with colour 0 draws in green
        {0, u"ab^12", "G.G.....", green},          // an unfinished code changes nothing
        {0, u"^000^FFa", "R.......", Red()},       // a "^" inside a code is one of its six characters
        {0, u"a^00FF00b^0000F", "R.G.....", green},
        {white, u"a", "W.......", white},
    };
    for (const Step& s : steps) {
        TLayer* l = Blank(8, 2);
        DrawCodedText(l, 0, 0, false, s.colour, s.text);
        EXPECT_EQ(Picture(l)[0], s.drawn) << Narrow(s.text);
        EXPECT_EQ(CodedTextColour, s.after);
    }
}

TEST_P(CodedText, GlyphsAreCutAtTheClipRectangleOrTheLayer) {
    // With the clip flag: M at 1 inside, M at 5 across the right edge of the clip, M at 9 outside; then an "a"
    // across its bottom edge.
    TLayer* l = Blank(12, 4);
    set_new_cliper_r(l, {0, 0, 7, 2});
    DrawCodedText(l, 1, 0, true, White(), u"MMM");
    DrawCodedText(l, 0, 1, true, 0, u"a");
    EXPECT_EQ(Picture(l), (std::vector<std::string>{
                              ".WWW.WW.....",
                              "WW.W.W......",
                              "............",
                              "............",
                          }));

    // A clip rectangle larger than the layer still ends at the layer.
    TLayer* wide = Blank(3, 2);
    set_new_cliper_r(wide, {-10, -10, 50, 50});
    std::vector<uint16_t> plane = Plane(wide, false);
    const std::vector<uint16_t> depth = Plane(wide, true);
    DrawCodedText(wide, 1, 1, true, White(), u"M");
    plane[(wide->pitch / 2) * 1 + 1] = White();
    plane[(wide->pitch / 2) * 1 + 2] = White();
    EXPECT_EQ(Plane(wide, false), plane);  // the padding column 3 included
    EXPECT_EQ(Plane(wide, true), depth);
}

TEST_P(CodedText, WithoutTheClipFlagNothingOutsideTheLayerIsWritten) {
    // Width 5 has a padding column in each row and a z-plane after the last row: a text off the right, the
    // bottom, the left or the top of the layer must leave them as they are.
    struct Case {
        int32_t x, y;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {2, 2, {".....", ".....", "..WWW"}},  // the second row and the next M's fall outside
        {-2, 0, {"W.WWW", "W.W.W", "....."}},
        {3, -1, {"...W.", ".....", "....."}},
        {6, 0, {".....", ".....", "....."}},
    };
    for (const Case& c : cases) {
        TLayer* l = Blank(5, 3);
        std::fill(LayerZPlane(*l), LayerZPlane(*l) + (l->pitch / 2) * 3, uint16_t{0x1111});
        set_new_cliper_r(l, {0, 0, 0, 0});  // not used without the flag
        DrawCodedText(l, c.x, c.y, false, White(), u"MMM");
        EXPECT_EQ(Picture(l), c.drawn) << c.x << "," << c.y;
        for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(Px(l, 5, y), 0) << "padding of row " << y;
        const std::vector<uint16_t> depth = Plane(l, true);
        EXPECT_EQ(std::count(depth.begin(), depth.end(), uint16_t{0x1111}), static_cast<long>(depth.size()));
    }
}

TEST_P(CodedText, WrapAndSplitAtAWidthOfFiveGlyphs) {
    struct Case {
        const char16_t* text;
        int32_t width;
        int32_t wrap;
        const char16_t* first;
        const char16_t* rest;
    };
    const Case cases[] = {
        {u"aaa bbb", 10, 3, u"aaa", u"bbb"},
        {u"aaaaaaa", 10, 5, u"aaaaa", u"aa"},
        {u"^0000FFaaaaaaa", 10, 12, u"^0000FFaaaaa", u"aa"},
        {u"aaaaa", 10, -1, u"aaaaa", u""},                    // exactly full
        {u"aaa ^00FF00bbbb", 10, 3, u"aaa", u"^00FF00bbbb"},  // the rest keeps its codes
        {u"ab b aaaa", 10, 4, u"ab b", u"aaaa"},              // the last blank before the overflow
        {u"Ma", 3, 0, u"", u""},                              // the first character does not fit
        {u" aaaaa", 10, 0, u"", u""},                         // the only blank is the first character
        {u"", 10, -1, u"", u""},
        {u"a^00FF", 2, -1, u"a^00FF", u""},  // an unfinished code costs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(FindCodedWrapPosition(c.text, c.width), c.wrap);
        std::u16string text = c.text, rest = u"left over";
        SplitTextAtWidth(text, rest, c.width);
        EXPECT_EQ(text, c.first);
        EXPECT_EQ(rest, c.rest);
    }
    EXPECT_EQ(TrimLeadingBlanks(u"\t\r\n \x01 x y "), u"x y ");
    EXPECT_EQ(TrimLeadingBlanks(u"!x"), u"!x");
    EXPECT_EQ(TrimLeadingBlanks(u"  "), u"");
}

TEST_P(CodedText, DarkeningHalvesEachChannelInsideTheClipOnly) {
    const uint16_t bright = GetParam() ? 0xFFFF : 0x7FFF;
    const uint16_t dark = GetParam() ? 0x7BEF : 0x3DEF;
    TLayer* l = Plain(6, 4);
    std::fill(l->pixels, l->pixels + (l->pitch / 2) * 4, bright);
    set_new_cliper_r(l, {1, 1, 9, 9});
    DarkenRect(l, {-3, 0, 3, 3});  // only columns 1, 2 of rows 1, 2 lie inside both
    DarkenRect(l, {4, 3, 4, 9});   // empty
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(Px(l, x, y), (x >= 1 && x < 3 && y >= 1 && y < 3) ? dark : bright) << x << "," << y;

    // A copy lands at half brightness; what would fall outside either layer is left out, the clip is not used.
    TLayer* source = Plain(4, 3);
    Pattern(source, 0x0842);
    TLayer* target = Blank(5, 3);
    std::fill(LayerZPlane(*target), LayerZPlane(*target) + (target->pitch / 2) * 3, uint16_t{0x1111});
    set_new_cliper_r(target, {0, 0, 0, 0});
    std::vector<uint16_t> expected = Plane(target, false);
    const auto halved = [](uint16_t p) { return uint16_t((p >> 1) & (ScreenIs565 ? 0x7BEF : 0x3DEF)); };
    // The source has no rows 3 and 4, the target no columns 5 and 6 and no row 3: columns 1, 2 of rows 0, 1 land.
    CopyDarkened(source, target, {1, 0, 4, 5}, 3, 1);
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 1; c < 3; ++c) expected[(target->pitch / 2) * (r + 1) + (c + 2)] = halved(Px(source, c, r));
    EXPECT_EQ(Plane(target, false), expected);
    CopyDarkened(source, target, {0, 0, 2, 2}, -1, -1);  // only source (1, 1) lands, at (0, 0)
    expected[0] = halved(Px(source, 1, 1));
    EXPECT_EQ(Plane(target, false), expected);
    const std::vector<uint16_t> depth = Plane(target, true);
    EXPECT_EQ(std::count(depth.begin(), depth.end(), uint16_t{0x1111}), static_cast<long>(depth.size()));
}

TEST(CodedTextCodes, HexDigitsAndColourCodes) {
    struct Parse {
        const char16_t* text;
        int32_t value;
    };
    for (const Parse& p : {Parse{u"1x2", 0x12}, Parse{u"", 0}, Parse{u"aBcDeF", 0xABCDEF}, Parse{u"g9G", 9},
                           Parse{u"^FFFFFF", 0xFFFFFF}, Parse{u"FFFFFFFF", -1}})
        EXPECT_EQ(ParseHexDigits(p.text), p.value);
    struct Code {
        uint32_t value;
        const char16_t* text;
    };
    for (const Code& c :
         {Code{0xABC, u"^000ABC"}, Code{0, u"^000000"}, Code{0xFFFFFF, u"^FFFFFF"}, Code{0x1234567, u"^234567"}})
        EXPECT_EQ(ColourCodeText(c.value), c.text);
}

}  // namespace
}  // namespace engine

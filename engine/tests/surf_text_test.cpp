// Text on surfaces: DrawTextLine and DrawText on a tiny surface, pixel by pixel, with results worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/surf.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/surf_fixture.h"

namespace engine {
namespace {

using namespace fixtures;

// The pictures: "." the background, "T" the text colour, "H" the hot-key colour, "O" the outline colour, "0" pixel 0.
constexpr uint16_t TextBackground = 0x0421;
constexpr uint32_t TextRed = 0xFF0000;
constexpr uint32_t HotkeyGreen = 0x00FF00;
constexpr uint16_t OutlinePixel = 0x001F;

// Line height 3. "a" 2 wide, "b" 1 wide, " " 1 wide and empty; "c" is 3 wide but drawn with a's bitmap; "d" is drawn
// with the bitmap of "z", which the font does not hold.
std::vector<uint8_t> DrawingFont() {
    return FontFile("Drawing", 3,
                    {OwnGlyph(u'a', {"##", "#.", ".."}), OwnGlyph(u'b', {"#", "5", "#"}),
                     OwnGlyph(u' ', {".", ".", "."}), SharedGlyph(u'c', 3, 3, u'a'), SharedGlyph(u'd', 2, 3, u'z')});
}

class SurfText : public SurfTest {
protected:
    void SetUp() override {
        SurfTest::SetUp();
        LetterSpacing = 1;
        font.Load(DrawingFont(), "drawing");
    }
    void TearDown() override {
        LetterSpacing = 0;
        SurfTest::TearDown();
    }

    // A locked 8 x 8 surface of the background colour, drawing with the test font.
    TSurf* Canvas(int32_t height = 5) {
        TSurf* s = Blank(8, height);
        EXPECT_TRUE(s->Activate());
        s->surface->Fill(TextBackground);
        s->font = &font;
        EXPECT_TRUE(s->Lock());
        return s;
    }

    // The surface as a picture of the letters above.
    std::vector<std::string> Picture(TSurf* s) {
        s->Unlock();
        const std::vector<uint16_t> pixels = Pixels(*s->surface);
        std::vector<std::string> rows;
        for (int32_t y = 0; y < s->height; ++y) {
            std::string row;
            for (int32_t x = 0; x < s->width; ++x) {
                const uint16_t p = pixels[static_cast<size_t>(y * s->width + x)];
                row += p == TextBackground    ? '.'
                       : p == Px(TextRed)     ? 'T'
                       : p == Px(HotkeyGreen) ? 'H'
                       : p == OutlinePixel    ? 'O'
                       : p == 0               ? '0'
                                              : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    TDXFont font;
};

struct TextLineCase {
    const char* name;
    int32_t x, y, right, bottom, flags;
    std::u16string text;
    std::vector<std::string> picture;
};

TEST_P(SurfText, DrawTextLine) {
    const std::vector<TextLineCase> cases = {
        {"plain", 1, 1, 0, 0, 0, u"ab", {"........", ".TT.T...", ".T..T...", "....T...", "........"}},
        // The bar is neither drawn nor counted; the letter after it takes the hot-key colour.
        {"hot key first", 1, 1, 0, 0, 0, u"|ab", {"........", ".HH.T...", ".H..T...", "....T...", "........"}},
        {"hot key second", 1, 1, 0, 0, 0, u"a|b", {"........", ".TT.H...", ".T..H...", "....H...", "........"}},
        // Nine passes of the outline colour around the set pixels, the text one pixel right.
        {"outline", 1, 1, 0, 0, TextOutline, u"ab", {".OOOOOO.", ".OTTOTO.", ".OTOOTO.", ".OOOOTO.", "....OOO."}},
        // Empty glyph pixels in the outline colour, and pixel 0 in the column after each glyph row.
        {"opaque", 1, 1, 0, 0, TextOpaque, u"ab", {"........", ".TT0T0..", ".TO0T0..", ".OO0T0..", "........"}},
        // The last row of each glyph, and the gap pixel after every character but the last.
        {"underline", 1, 1, 0, 0, TextUnderline, u"ab", {"........", ".TT.T...", ".T..T...", ".TTTT...", "........"}},
        {"underline and hot key",
         1,
         1,
         0,
         0,
         TextUnderline,
         u"a|b",
         {"........", ".TT.H...", ".T..H...", ".TTTH...", "........"}},
        {"strike-through",
         1,
         1,
         0,
         0,
         TextStrikeThrough,
         u"ab",
         {"........", ".TT.T...", ".TT.T...", "....T...", "........"}},
        // Text width (2 + 1) + (1 + 1) = 5: x = 8 - 5.
        {"right", 1, 1, 8, 0, TextRightAlign, u"ab", {"........", "...TT.T.", "...T..T.", "......T.", "........"}},
        // x += (9 - 0 - 5) / 2, y += (5 - 0 - 3) / 2.
        {"centred", 0, 0, 9, 5, TextCentre, u"ab", {"........", "..TT.T..", "..T..T..", ".....T..", "........"}},
        // Without a bottom only across.
        {"centred across", 0, 1, 9, 0, TextCentre, u"ab", {"........", "..TT.T..", "..T..T..", ".....T..", "........"}},
        // (4 - 4 - 5) / 2 is -2, the fraction dropped toward zero.
        {"centred in too little room",
         4,
         1,
         4,
         0,
         TextCentre,
         u"ab",
         {"........", "..TT.T..", "..T..T..", ".....T..", "........"}},
        // c draws a's bitmap and moves on by a's width.
        {"shared glyph", 1, 1, 0, 0, 0, u"cb", {"........", ".TT.T...", ".T..T...", "....T...", "........"}},
        // d's glyph has no bitmap: nothing is drawn, and the advance is that glyph's width 0 plus the spacing.
        {"glyph without bitmap", 1, 1, 0, 0, 0, u"db", {"........", "..T.....", "..T.....", "..T.....", "........"}},
        // Pixels off the surface are left out.
        {"off the edges",
         6,
         -1,
         0,
         0,
         TextUnderline,
         u"ab",
         {"......T.", "......TT", "........", "........", "........"}},
    };
    for (const TextLineCase& c : cases) {
        TSurf* s = Canvas();
        s->DrawTextLine(c.x, c.y, c.right, c.bottom, c.flags, c.text, RgbColor(TextRed), RgbColor(HotkeyGreen),
                        Pixel16(OutlinePixel));
        EXPECT_EQ(Picture(s), c.picture) << c.name;
        delete s;
    }
}

TEST_P(SurfText, DrawTextLineNeedsALockedSurface) {
    TSurf* s = Canvas();
    s->Unlock();
    s->DrawTextLine(1, 1, 0, 0, 0, u"ab", RgbColor(TextRed), RgbColor(HotkeyGreen), Pixel16(OutlinePixel));
    EXPECT_EQ(Picture(s), std::vector<std::string>(5, "........"));
    EXPECT_EQ(DxLines().back(), "blank not locked !!!!!!!!!!!!!!!!!!!!!!!!!!");
}

TEST_P(SurfText, DrawText) {
    const std::vector<TextLineCase> cases = {
        // Each line one line height below the last: "ab " fits 8 - 1, and the break goes before the space.
        {"wrapped",
         1,
         1,
         8,
         0,
         TextWrap,
         u"ab ab",
         {"........", ".TT.T...", ".T..T...", "....T...", ".TT.T...", ".T..T...", "....T...", "........"}},
        // Wrapped only when wider than the room.
        {"wide",
         1,
         1,
         8,
         0,
         TextWrapWhenWide,
         u"ab ab",
         {"........", ".TT.T...", ".T..T...", "....T...", ".TT.T...", ".T..T...", "....T...", "........"}},
        {"narrow",
         0,
         1,
         20,
         0,
         TextWrapWhenWide,
         u"ab ab",
         {"........", "TT.T...T", "T..T...T", "...T....", "........", "........", "........", "........"}},
        // Not wrapped: cut to what fits in 8 - 1.
        {"cut",
         1,
         1,
         8,
         0,
         0,
         u"abab",
         {"........", ".TT.T...", ".T..T...", "....T...", "........", "........", "........", "........"}},
        // The block of two lines centred between 0 and 8: (8 - 0 - 6) / 2 = 1.
        {"block centred",
         1,
         0,
         8,
         8,
         TextWrap | TextCentreLines,
         u"ab ab",
         {"........", ".TT.T...", ".T..T...", "....T...", ".TT.T...", ".T..T...", "....T...", "........"}},
        // One line centred: (7 - 0 - 3) / 2 = 2.
        {"line centred",
         1,
         0,
         8,
         7,
         TextCentreLines,
         u"ab",
         {"........", "........", ".TT.T...", ".T..T...", "....T...", "........", "........", "........"}},
        // The lines are passed on with their flags and the right margin, without the bottom.
        {"lines centred across",
         0,
         1,
         8,
         0,
         TextWrap | TextCentre,
         u"ab a",
         {"........", ".TT.T...", ".T..T...", "....T...", "..TT....", "..T.....", "........", "........"}},
        // Nothing unless (x, y) lies on the surface.
        {"left of the surface", -1, 1, 8, 0, 0, u"ab", std::vector<std::string>(8, "........")},
        {"right of the surface", 8, 1, 20, 0, 0, u"ab", std::vector<std::string>(8, "........")},
        {"below the surface", 1, 8, 8, 0, 0, u"ab", std::vector<std::string>(8, "........")},
    };
    for (const TextLineCase& c : cases) {
        TSurf* s = Canvas(8);
        s->DrawText(c.x, c.y, c.right, c.bottom, c.flags, c.text, RgbColor(TextRed), RgbColor(HotkeyGreen),
                    Pixel16(OutlinePixel));
        EXPECT_EQ(Picture(s), c.picture) << c.name;
        delete s;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfText, ::testing::Bool(), SurfFormatName);

}  // namespace
}  // namespace engine

/*
 * Draws, measures and wraps text in which a mark and six hex digits switch the colour, and darkens
 * pixel rectangles. Drawing, measuring and wrapping step through the string alike: a code takes no
 * width, a character its glyph's width plus one pixel. Font and current colour are globals; the
 * font has to be set beforehand, as SetTextOutColour does, and the colour left by one call lasts
 * into the next. Areas are cut to the layer before pixels are written.
 */
#include "engine/coded_text.h"

#include <algorithm>

#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/pixel_format.h"

namespace engine {

TDXFont* CodedTextFont = nullptr;
uint16_t CodedTextColour = 0;

namespace {

constexpr char16_t CodeMark = u'^';
constexpr size_t CodeLength = 6;  // the characters after the mark
constexpr char16_t Blank = u' ';

const TFontCell NoGlyph{};

// The cell a character is drawn with: the cell of the code unit whose bitmap it uses, so that the bitmap and its
// size always belong together.
const TFontCell& GlyphOf(char16_t c) {
    if (CodedTextFont == nullptr) return NoGlyph;
    return CodedTextFont->Cell(CodedTextFont->Cell(c).glyph);
}

// A rectangle of pixels, right and bottom excluded, in 64 bits so that no position a caller gives can overflow.
struct PixelBox {
    int64_t left, top, right, bottom;

    bool Empty() const { return left >= right || top >= bottom; }
    // Boxes that do not meet give a result with left >= right or top >= bottom, which Empty
    // reports.
    PixelBox Cut(const PixelBox& outer) const {
        return {std::max(left, outer.left), std::max(top, outer.top), std::min(right, outer.right),
                std::min(bottom, outer.bottom)};
    }
};

PixelBox WholeLayer(const TLayer& layer) {
    return {0, 0, layer.width, layer.height};
}

PixelBox ClipOf(const TLayer& layer) {
    return PixelBox{layer.clipLeft, layer.clipTop, layer.clipRight, layer.clipBottom}.Cut(WholeLayer(layer));
}

uint16_t* PixelRow(const TLayer& layer, int64_t y) {
    // The pitch is in bytes and pixels are 16-bit words, hence the halving. y is not checked here,
    // so callers cut their rows to the layer first.
    return layer.pixels + y * (layer.pitch / 2);
}

// The set pixels of the glyph at (left, top) that lie inside `area`: a glyph inside it is drawn whole, one that
// crosses its edge row by row over the part inside, one outside not at all.
void PutGlyph(const TLayer& layer, const TFontCell& glyph, int64_t left, int64_t top, const PixelBox& area,
              uint16_t colour) {
    const PixelBox box{left, top, left + glyph.width, top + glyph.height};
    if (glyph.bitmap == nullptr || box.Empty()) return;
    const PixelBox shown = box.Cut(area);
    if (shown.Empty()) return;
    for (int64_t y = shown.top; y < shown.bottom; ++y) {
        // The bitmap holds one byte per pixel and rows of exactly width bytes. A glyph at left -3
        // drawn from column 0 starts at bits[3].
        const uint8_t* bits = glyph.bitmap + (y - top) * glyph.width;
        uint16_t* out = PixelRow(layer, y);
        for (int64_t x = shown.left; x < shown.right; ++x)
            if (bits[x - left] != 0) out[x] = colour;
    }
}

uint16_t HalfBright(uint16_t p) {
    // The shift moves each channel's lowest bit into the channel below, and the mask removes it
    // there.
    return static_cast<uint16_t>((p >> 1) & (ScreenIs565 ? 0x7BEF : 0x3DEF));
}

int32_t HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

}  // namespace

void SetTextOutColour() {
    int32_t unused = 0;
    CodedTextFont = GetColorFont(CodedTextColourName, unused);
    CodedTextColour = RGBToPixel(255, 0, 0);
}

void DrawCodedText(TLayer* layer, int32_t x, int32_t y, bool clip, uint16_t colour, std::u16string_view text) {
    // Zero means keep the current colour. This comes before the null test, so the colour changes
    // even without a layer.
    if (colour != 0) CodedTextColour = colour;
    if (layer == nullptr || layer->pixels == nullptr) return;
    // The clip rectangle is the caller's wish; the layer's own bounds hold in any case.
    const PixelBox area = clip ? ClipOf(*layer) : WholeLayer(*layer);
    int64_t pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == CodeMark) {
            if (text.size() - i - 1 < CodeLength) return;  // an unfinished code changes nothing
            CodedTextColour = ColorRefToPixel(static_cast<uint32_t>(ParseHexDigits(text.substr(i + 1, CodeLength))));
            // Stops on the last digit and the loop's own increment steps past it: a mark at 4
            // gives 10, then 11.
            i += CodeLength;
            continue;
        }
        const TFontCell& glyph = GlyphOf(text[i]);
        PutGlyph(*layer, glyph, pen, y, area, CodedTextColour);
        pen += glyph.width + 1;
    }
}

Rectangle MeasureCodedText(int32_t x, int32_t y, std::u16string_view text) {
    int64_t right = x;
    int64_t bottom = y;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == CodeMark) {
            // An unfinished code pushes i past the end and so ends the loop, matching the early
            // return in DrawCodedText.
            i += CodeLength;
            continue;
        }
        const TFontCell& glyph = GlyphOf(text[i]);
        // The gap after the last glyph counts too: two glyphs 7 wide measure 16.
        right += glyph.width + 1;
        bottom = std::max<int64_t>(bottom, int64_t{y} + glyph.height);
    }
    return {x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
}

int32_t FindCodedWrapPosition(std::u16string_view text, int32_t width) {
    int64_t sum = 0;
    int32_t lastBlank = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == CodeMark) {
            i += CodeLength;
            continue;
        }
        // Recorded before the width test, so a blank that itself crosses the limit becomes the
        // break.
        if (text[i] == Blank) lastBlank = static_cast<int32_t>(i);
        sum += GlyphOf(text[i]).width + 1;
        // With all glyphs 9 wide and width 30, "ab cd" reaches 40 at index 3 and returns the blank
        // at 2; "abcd" has no blank and returns 3.
        if (sum > width) return lastBlank >= 0 ? lastBlank : static_cast<int32_t>(i);
    }
    return -1;
}

void SplitTextAtWidth(std::u16string& text, std::u16string& rest, int32_t width) {
    rest.clear();
    if (text.empty()) return;
    const int32_t i = FindCodedWrapPosition(text, width);
    if (i < 0) return;
    // A cut at 0 leaves nothing for this line; both strings end empty, so a caller looping on rest
    // comes to an end.
    if (i == 0) {
        text.clear();
        return;
    }
    rest = TrimLeadingBlanks(std::u16string_view(text).substr(static_cast<size_t>(i)));
    text.resize(static_cast<size_t>(i));
}

std::u16string TrimLeadingBlanks(std::u16string_view text) {
    // Codes below 33 are the space and control characters such as tab and line feed.
    size_t first = 0;
    while (first < text.size() && text[first] < 33) ++first;
    return std::u16string(text.substr(first));
}

void DarkenRect(TLayer* layer, const Rectangle& rect) {
    if (layer == nullptr || layer->pixels == nullptr) return;
    const PixelBox area = PixelBox{rect.left, rect.top, rect.right, rect.bottom}.Cut(ClipOf(*layer));
    if (area.Empty()) return;
    for (int64_t y = area.top; y < area.bottom; ++y) {
        uint16_t* row = PixelRow(*layer, y);
        for (int64_t x = area.left; x < area.right; ++x) row[x] = HalfBright(row[x]);
    }
}

void CopyDarkened(const TLayer* source, TLayer* destination, const Rectangle& sourceRect, int32_t x, int32_t y) {
    if (source == nullptr || destination == nullptr || source->pixels == nullptr || destination->pixels == nullptr)
        return;
    // The source rectangle cut to both layers, the destination's bounds moved into source coordinates.
    const int64_t dx = int64_t{x} - sourceRect.left;
    const int64_t dy = int64_t{y} - sourceRect.top;
    // Source column c lands at c + dx. With sourceRect.left 10 and x 4, dx is -6, so a destination
    // 100 wide admits source columns 6 to 105. Layer bounds count here, not clip rectangles.
    const PixelBox destinationInSource{-dx, -dy, destination->width - dx, destination->height - dy};
    const PixelBox area = PixelBox{sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom}
                              .Cut(WholeLayer(*source))
                              .Cut(destinationInSource);
    if (area.Empty()) return;
    for (int64_t r = area.top; r < area.bottom; ++r) {
        const uint16_t* in = PixelRow(*source, r);
        uint16_t* out = PixelRow(*destination, r + dy);
        for (int64_t c = area.left; c < area.right; ++c) out[c + dx] = HalfBright(in[c]);
    }
}

int32_t ParseHexDigits(std::u16string_view text) {
    uint32_t value = 0;
    for (char16_t c : text) {
        const int32_t digit = HexValue(c);
        // Other characters are skipped, so "12G4" gives 0x124. Beyond eight digits the earliest
        // are shifted out.
        if (digit >= 0) value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(value);
}

std::u16string ColourCodeText(uint32_t value) {
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    // Filling with marks leaves index 0 right; the loop overwrites the rest from the last digit
    // back. 0x00FF80 gives "^00FF80", and bits above the low 24 are dropped.
    std::u16string text(1 + CodeLength, CodeMark);
    for (size_t i = CodeLength; i >= 1; --i) {
        text[i] = Digits[value & 15];
        value >>= 4;
    }
    return text;
}

}  // namespace engine

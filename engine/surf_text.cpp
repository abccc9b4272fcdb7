// Text on surfaces: TSurf.DrawText and TSurf.DrawTextLine with the bitmap fonts.
#include <algorithm>
#include <limits>

#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/row_convert.h"
#include "engine/surf.h"

namespace engine {

namespace {

int32_t TextClamp32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The pixels of one locked surface, written only where they lie on it.
struct TextPixels {
    uint16_t* pixels;
    int32_t pitch;
    int32_t width;
    int32_t height;

    // Coordinates are 64-bit so that a far-off position is compared as it is and narrowed only
    // once it lies on the surface.
    void Put(int64_t x, int64_t y, uint16_t pixel) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        pixels[static_cast<size_t>(y) * static_cast<size_t>(pitch / 2) + static_cast<size_t>(x)] = pixel;
    }
};

}  // namespace

void TSurf::DrawText(int32_t x, int32_t y, int32_t right, int32_t bottom, int32_t flags, std::u16string_view text,
                     RgbColor textColour, RgbColor hotkeyColour, Pixel16 outlineColour) {
    if (x < 0 || x >= width || y < 0 || y >= height || !font) return;
    const int64_t lineHeight = font->lineHeight;
    const int32_t room = TextClamp32(int64_t{right} - x);
    const bool wrap = (flags & TextWrap) || ((flags & TextWrapWhenWide) && int64_t{x} + font->TextWidth(text) > right);
    if (wrap) {
        const TWrappedText wrapped = font->WrapText(text, room);
        const int64_t count = static_cast<int64_t>(wrapped.lines.size());
        // The block of lines is centred as one: three lines of height 16 between 0 and 100 start
        // at (100 - 48) / 2 = 26, then 42 and 58. A block taller than the room gives a negative
        // offset and rises above y.
        const int64_t offset =
            ((flags & TextCentreLines) && bottom != 0) ? (int64_t{bottom} - y - lineHeight * count) / 2 : 0;
        for (int64_t i = 0; i < count; ++i) {
            const TTextLine& line = wrapped.lines[static_cast<size_t>(i)];
            // Bottom goes on as 0 because the vertical offset is already in y; DrawTextLine would
            // otherwise centre again under TextCentre. line.start counts from 1.
            DrawTextLine(x, TextClamp32(y + lineHeight * i + offset), right, 0, flags,
                         text.substr(static_cast<size_t>(line.start - 1), static_cast<size_t>(line.length)), textColour,
                         hotkeyColour, outlineColour);
        }
        return;
    }
    const int64_t offset = ((flags & TextCentreLines) && bottom != 0) ? (int64_t{bottom} - y - lineHeight) / 2 : 0;
    DrawTextLine(x, TextClamp32(y + offset), right, 0, flags, font->ClipText(text, room), textColour, hotkeyColour,
                 outlineColour);
}

void TSurf::DrawTextLine(int32_t x, int32_t y, int32_t right, int32_t bottom, int32_t flags, std::u16string_view text,
                         RgbColor textColour, RgbColor hotkeyColour, Pixel16 outlineColour) {
    if (!CheckLocked() || !font) return;
    const TDXFont& f = *font;
    const uint16_t textPixel = RGBTo16(textColour.value);
    const uint16_t hotkeyPixel = RGBTo16(hotkeyColour.value);
    const uint16_t outlinePixel = outlineColour.value;
    const int32_t lineHeight = f.lineHeight;

    int64_t left = x, top = y;
    // With x = 10, right = 110 and a text 40 wide, left becomes 10 + 60 / 2 = 40. TextRightAlign
    // then replaces this value, so it wins when both flags are set.
    if (flags & TextCentre) left += (int64_t{right} - left - f.TextWidth(text)) / 2;
    if (flags & TextRightAlign) left = int64_t{right} - f.TextWidth(text);
    // Room for the outline, whose leftmost passes write one pixel further left. It comes after the
    // alignment, which would overwrite it.
    if (flags & TextOutline) left += 1;
    if ((flags & TextCentre) && bottom != 0) top += (int64_t{bottom} - top - lineHeight) / 2;

    const TextPixels out{pixels, pitch, width, height};
    const bool opaque = flags & TextOpaque;
    const bool strike = flags & TextStrikeThrough;
    const bool underline = flags & TextUnderline;
    // Passes 0..8 lay the outline at the offsets (p mod 3 - 1, p div 3 - 1); pass 9 draws the text.
    for (int32_t pass = (flags & TextOutline) ? 0 : 9; pass <= 9; ++pass) {
        // Pass 0 lies at (-1, -1), pass 4 at the centre and pass 5 at (1, 0). The text comes last
        // so that it covers the outline beneath it.
        const int64_t dx = pass < 9 ? pass % 3 - 1 : 0;
        const int64_t dy = pass < 9 ? pass / 3 - 1 : 0;
        int64_t advance = 0;
        bool hotkey = false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'|') {
                hotkey = true;
                continue;
            }
            // Looked up twice: the character's own cell only names the cell that holds the
            // picture, so several characters can share one.
            const TFontCell& glyph = f.Cell(f.Cell(text[i]).glyph);
            if (glyph.bitmap) {
                const uint16_t drawn = pass < 9 ? outlinePixel : hotkey ? hotkeyPixel : textPixel;
                for (int32_t k = 0; k < glyph.height; ++k) {
                    const uint8_t* row = glyph.bitmap + static_cast<size_t>(k) * static_cast<size_t>(glyph.width);
                    const bool wholeRow = (strike && k == lineHeight / 2) || (underline && k == lineHeight - 1);
                    for (int32_t l = 0; l < glyph.width; ++l) {
                        const bool set = wholeRow || row[l] != 0;
                        if (set || opaque) out.Put(left + advance + l + dx, top + k + dy, set ? drawn : outlinePixel);
                    }
                    if (opaque) out.Put(left + advance + glyph.width + dx, top + k + dy, 0);
                }
            }
            // Outside the bitmap test, so a cell without a picture still takes up its width.
            advance += glyph.width + LetterSpacing;
            // The gap pixel takes the text colour in the outline passes and after a hot-key
            // character too.
            if (underline && i + 1 < text.size()) out.Put(left + advance - 1, top + lineHeight - 1, textPixel);
            hotkey = false;
        }
    }
}

}  // namespace engine

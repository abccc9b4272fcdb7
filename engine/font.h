// Bitmap fonts: one font file per face and size in the folder "fonts" of the game pack, one monochrome bitmap per
// UTF-16 code unit. A TDXFont holds the file's glyphs in a table indexed directly by the code unit, so that measuring
// and drawing need no search, and measures, cuts and wraps texts. TSurf.DrawText and TSurf.DrawTextLine draw them.
//
// The file (little-endian): the font's name, zero-terminated, in the first 64 bytes; at 64 the number n of glyph
// records (16 bits); at 66 16 bits nobody reads; at 68 the line height in pixels (16 bits); from 70 the n records.
// A record: the code unit c (16 bits), the width and the height (signed 16 bits each), the code unit g whose bitmap
// c uses (16 bits); only when g = c, the bitmap follows: width x height bytes, row after row, 0 empty and any other
// value set. A record therefore takes 8 bytes, plus width x height when it has a bitmap of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The cell of one code unit. A code unit the file does not name has a cell of zeros.
struct TFontCell {
    int16_t width = 0;
    int16_t height = 0;
    uint16_t glyph = 0;               // the code unit whose bitmap this one is drawn with
    uint16_t reserved = 0;            // always 0
    const uint8_t* bitmap = nullptr;  // width x height bytes; none when the cell has no bitmap of its own
};

// One line of a wrapped text: its first character (1-based) and its number of characters.
struct TTextLine {
    int32_t start = 0;
    int32_t length = 0;
};

struct TWrappedText {
    std::vector<TTextLine> lines;
    int32_t widest = 0;  // TextWidth of the widest line
};

// WrapText records at most this many lines; the rest of a longer text is dropped.
inline constexpr size_t MaxWrappedLines = 500;

class TDXFont {
public:
    // An empty font: every cell zero, line height 0.
    TDXFont();
    // Reads the font file `fileName` from the game pack ("fonts\tahoma_bold_10"); an empty name leaves the font
    // empty. A missing file raises "Cannot load " + the name; a record that runs past the end of the file, or a
    // negative width or height, raises "Font file " + the name + " is damaged".
    explicit TDXFont(std::string_view fileName);
    TDXFont(const TDXFont&) = delete;
    TDXFont& operator=(const TDXFont&) = delete;

    // Takes the font from the bytes of a font file; `fileName` is for the message of a damaged file. The font keeps
    // the bytes (the cells' bitmaps point into them).
    void Load(std::vector<uint8_t> bytes, std::string_view fileName);

    const TFontCell& Cell(char16_t code) const { return cells_[code]; }

    // The sum over the characters of (cell width + LetterSpacing).
    int32_t TextWidth(std::u16string_view text) const;
    // How many characters from `first` (1-based; -1 means 1) up to `last` (-1 means the length; both cut to the
    // length) fit into `width`: the characters whose running sum of (cell width + LetterSpacing) stays at most the
    // width; all of them when none passes it.
    int32_t FitCount(std::u16string_view text, int32_t width, int32_t last = -1, int32_t first = -1) const;
    // The first FitCount(text, width) characters; empty for a negative width.
    std::u16string ClipText(std::u16string_view text, int32_t width) const;
    // Cuts the text into lines of at most `width`: spaces before a line are skipped; a line breaks before the run
    // of spaces and carriage returns nearest to where it stops fitting (after a carriage return, which stays in the
    // line), or where it stops fitting when there is none; a carriage return ends a line early. A line of length 0
    // (a character wider than the width) ends the wrapping, and so does the MaxWrappedLines-th line.
    TWrappedText WrapText(std::u16string_view text, int32_t width) const;

    std::string name;  // the file's name field
    int32_t lineHeight = 0;

private:
    std::unique_ptr<TFontCell[]> cells_;
    std::vector<uint8_t> bytes_;
};

}  // namespace engine

// Coded text: the on-map texts (unit labels, message lines, the overlay text layers, subtitles) drawn straight into
// 16-bit layers with one bitmap font, the coded-text font, and coloured in the middle by colour codes.
//
// A colour code is "^" followed by exactly six more characters, taken as they come (a "^" among them too). The six
// are read as hexadecimal digits, others skipped (ParseHexDigits), and the value N is a colour reference: red
// N and 0xFF, green (N shr 8) and 0xFF, blue (N shr 16) and 0xFF, so "^0000FF" is red and "^FF0000" blue. A code
// takes no room; a text that ends inside one leaves the colour as it is. Every other character advances the pen by
// its glyph's width + 1 pixel.
//
// The layers are plain: x and y are the layer's own pixels (a floating origin is not applied). Whatever position a
// caller gives, nothing is written outside the layer. Main thread only: the colour is one value for the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/layer.h"
#include "engine/rectangle.h"

namespace engine {

class TDXFont;

// The interface colour whose font the coded text uses (its colour value is not used).
inline constexpr std::string_view CodedTextColourName = "GameScreen Vypisy text";

// None until SetTextOutColour runs. Without a font every glyph is an empty cell 0 x 0: nothing is drawn and each
// character still advances the pen by 1.
extern TDXFont* CodedTextFont;
// The current screen pixel of coded text. It keeps the last colour set, by a colour code or by a caller, from one
// call to the next.
extern uint16_t CodedTextColour;

// CodedTextFont := the font of CodedTextColourName (GetColorFont, which raises its errors); CodedTextColour := pure
// red in the screen's format. The game view calls it when it is set up for a map, the video forms when they open.
void SetTextOutColour();

// Draws the text with its top-left corner at (x, y). A colour other than 0 first becomes CodedTextColour; 0 keeps
// the current one. Each set glyph pixel gets CodedTextColour; unset ones leave the layer as it is. With `clip` a
// glyph is drawn only where it lies inside the layer's clip rectangle; without it, wherever it lies inside the layer.
void DrawCodedText(TLayer* layer, int32_t x, int32_t y, bool clip, uint16_t colour, std::u16string_view text);

// The rectangle the text covers from (x, y): right = x + the sum of (glyph width + 1) over the characters outside
// colour codes, bottom = the largest y + glyph height (y for an empty text).
Rectangle MeasureCodedText(int32_t x, int32_t y, std::u16string_view text);

// Where a text must be broken to fit `width`: walking the characters (colour codes cost nothing, every other
// character its glyph width + 1), as soon as the sum exceeds the width, the index of the last blank seen, or of the
// character that did not fit when there was none. -1 when the whole text fits. Indices count the code characters.
int32_t FindCodedWrapPosition(std::u16string_view text, int32_t width);

// Cuts a first line that fits `width` off the text: the rest starts empty; an empty text, or one that fits, stays
// as it is; a text broken at index i > 0 keeps its first i characters and the rest gets the others without their
// leading blanks; a text broken at 0 (its first character does not fit, or its only blank before the overflow is
// its first character) becomes empty, and so does the rest. Callers split the rest again until it is empty.
void SplitTextAtWidth(std::u16string& text, std::u16string& rest, int32_t width);

// The text without its leading characters of code below 33.
std::u16string TrimLeadingBlanks(std::u16string_view text);

// Halves the brightness of the rectangle (right and bottom excluded), clipped to the layer's clip rectangle: each
// pixel becomes (p shr 1) and 0x7BEF in 5-6-5, (p shr 1) and 0x3DEF in 5-5-5 (the screen's format, ScreenIs565).
void DarkenRect(TLayer* layer, const Rectangle& rect);

// Copies the source rectangle to (x, y) of the destination at half brightness, as DarkenRect halves. The clip
// rectangles are not used; what lies outside either layer is left out.
void CopyDarkened(const TLayer* source, TLayer* destination, const Rectangle& sourceRect, int32_t x, int32_t y);

// The value of the hexadecimal digits 0-9, A-F, a-f of the text read left to right (modulo 2^32); other characters
// are skipped.
int32_t ParseHexDigits(std::u16string_view text);

// "^" followed by the six lowest hexadecimal digits of the value, most significant first, letters upper case.
std::u16string ColourCodeText(uint32_t value);

}  // namespace engine

// The help book's page mark-up and its layout: runs of text in six styles with word wrap, headings, links, pictures,
// icons and cursors with text flowing beside them, and tables with column widths in percent. The engine works over
// a small metrics interface (text widths and font heights per style) and a picture finder, and returns what to draw,
// so the help form draws the result and tests run it on a fixture font.
//
// The tags (names matched without regard to case, parameters taken as written; a tag runs from "<" to the first
// ">"): <P>, <H>, </H>, <B>, </B>, <I>, </I>, <CAPTION>, </CAPTION>, <BR>, </P>, <GOTO target>, </GOTO>,
// <IMAGE: xname>, <ICON: xname>, <CURSOR: xname> (the character after "<IMAGE: " is skipped), <TABWIDTH: w1 w2 ...>
// (percent), <TABLE ...>, <TD>, </TD>, <TR>, </TR>, </TABLE>. Any other tag disappears.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ingame {

// The six text styles; the current style is the top of a stack, or normal when it is empty.
enum HelpStyle : int32_t {
    HelpNormalStyle = 1,
    HelpHeadingStyle = 2,
    HelpTargetStyle = 3,
    HelpBoldStyle = 4,
    HelpItalicStyle = 5,
    HelpCaptionStyle = 6,
};
inline constexpr int32_t HelpStyleCount = 6;

// The transparent colours of pictures, and of icons and cursors.
inline constexpr int32_t HelpImageColourKey = 0x6A6A6A;
inline constexpr int32_t HelpIconColourKey = 0x0000FF;
// Below "Interface\" of the game pack; the picture of a name the pack does not hold.
inline constexpr std::string_view HelpImageFolder = "help\\Images\\";
inline constexpr std::string_view HelpMissingImage = "help\\Images\\NoImg.tga";

class HelpTextMetrics {
public:
    virtual ~HelpTextMetrics() = default;
    // The width of a text in a style (1..6).
    virtual int32_t TextWidth(int32_t style, std::u16string_view text) const = 0;
    virtual int32_t FontHeight(int32_t style) const = 0;
    // The width of a text in the form's own font: the gap beside an icon or cursor is its "M".
    virtual int32_t OwnTextWidth(std::u16string_view text) const = 0;
};

struct HelpPictureSize {
    int32_t width = 0;
    int32_t height = 0;
};

class HelpPictures {
public:
    virtual ~HelpPictures() = default;
    // The size of the picture file (below "Interface\") loaded with the colour key; none when the pack lacks it.
    virtual std::optional<HelpPictureSize> Find(const std::string& file, int32_t colourKey) = 0;
};

// A link of a page: its target as written and its rectangle in page pixels.
struct TOdkaz {
    std::u16string target;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct HelpTextPiece {
    std::u16string text;
    int32_t x = 0;  // the top-left corner of the text in its font
    int32_t y = 0;
    int32_t style = HelpNormalStyle;
    bool underline = false;
};

struct HelpPicturePiece {
    std::string file;  // below "Interface\"
    int32_t colourKey = -1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct HelpPageRequest {
    std::u16string_view markup;
    // L0, the first line's y and the right limit R.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    // The measuring pass learns the size; the drawing pass draws into a page of this size and records the links.
    bool drawing = false;
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    // The key of the section whose heading the page scrolls to ("2.7.1."); empty for none.
    std::u16string requestedKey;
};

struct HelpPage {
    // R and the pen's y at the end.
    int32_t width = 0;
    int32_t height = 0;
    // The drawing pass's output.
    std::vector<HelpTextPiece> texts;
    std::vector<HelpPicturePiece> pictures;
    std::vector<TOdkaz> links;
    // The y of the requested section's heading, where the vertical scroll bar goes.
    std::optional<int32_t> scrollTo;
};

HelpPage LayoutHelpPage(const HelpPageRequest& request, const HelpTextMetrics& metrics, HelpPictures& pictures);

// The numbers of a <TABWIDTH: ...> tag's parameter: each run of digits ended by a blank or ">".
std::vector<int32_t> HelpTabWidths(std::u16string_view parameter);

}  // namespace ingame

/*
 * Paints the interface's pictures: widget cells, bevelled panels, command icons, labelled
 * pictures, medals, tree shapes and debriefing figures. Functions with limits on size, label or
 * shape check them and raise EArtError before they allocate the image. Simple forms are written
 * straight into the RgbaImage by integer loops, while curved and slanted ones go onto a Canvas
 * layer whose pixels of non-zero alpha are then copied over the background. GlyphOf is the one map
 * from a command's picture number to its motif, used for large and small icons alike, and
 * LabelGlyph both validates and draws label characters, so the two cannot disagree.
 */
#include "tools/art/art_interface_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "tools/art/art_canvas.h"
#include "tools/art/art_error.h"

namespace art {
namespace {

// The scroll bar cells: a raised square in the colours of the plain widgets' track, a light arrow or grip on it.
constexpr RgbaPixel ScrollCellEdge{160, 176, 192, 255};
constexpr RgbaPixel ScrollCellFill{64, 76, 88, 255};
constexpr RgbaPixel ScrollSliderFill{106, 122, 140, 255};
constexpr RgbaPixel ScrollMark{224, 232, 240, 255};
constexpr RgbaPixel HintDisc{240, 192, 64, 255};
constexpr RgbaPixel HintInk{96, 64, 16, 255};

// The arrow's rows and the slider's grip lines are written as plain numbers for a cell of 16, so
// changing this size means reworking them too.
constexpr int32_t ScrollCell = 16;
// The hint piece covers x 34 to 53 and y 76 to 95, clear of the scroll cells, which end at x 31
// and y 47. Nothing clips it, so the picture's minimum size has to reach that far.
constexpr int32_t HintPieceX = 34, HintPieceY = 76, HintPieceSide = 20;

constexpr int32_t FaceIconWidth = 8;
constexpr int32_t FaceIconMinHeight = 20;
// The dark rim round each status bar, the same for all codes so that only the inside tells them
// apart.
constexpr RgbaPixel FaceIconOutline{40, 40, 40, 255};
// One colour per status icon code; codes past the table take its colours again.
constexpr std::array<RgbaPixel, 11> FaceIconColours = {{
    {80, 200, 80, 255},    // 0 ready
    {230, 200, 60, 255},   // 1 lying down
    {150, 110, 70, 255},   // 2 inside a building
    {90, 150, 230, 255},   // 3 inside a vehicle
    {200, 200, 200, 255},  // 4 idle, or without a driver
    {220, 60, 60, 255},    // 5 turret without a gun
    {250, 150, 40, 255},   // 6 short of power
    {120, 60, 160, 255},   // 7 out of fuel
    {60, 200, 200, 255},   // 8 remote control without an operator
    {30, 120, 120, 255},   // 9 remote control with an operator
    {250, 250, 130, 255},  // 10 busy
}};

// Thickness of the border in pixels, shared by DrawBackdrop and DrawMissionPicture.
constexpr int32_t BackdropFrame = 2;
constexpr RgbaPixel BackdropBrass{0xC8, 0xA0, 0x50, 255};

// Counted from a bordered side, pixel 0 is the bevel, pixel 1 the plain edge colour and pixel 2,
// the first inside the border, the fill's sunken rim.
constexpr int32_t PanelBorder = 2;

// A raised square cell at (x0, y0): a one-pixel edge round a fill.
void DrawScrollCell(RgbaImage& image, int32_t x0, int32_t y0, RgbaPixel fill) {
    // There is no clipping here or in the arrow and slider drawn on top: the whole 16 x 16 square
    // must lie inside the image.
    for (int32_t y = 0; y < ScrollCell; ++y)
        for (int32_t x = 0; x < ScrollCell; ++x) {
            const bool rim = x == 0 || y == 0 || x == ScrollCell - 1 || y == ScrollCell - 1;
            image.At(x0 + x, y0 + y) = rim ? ScrollCellEdge : fill;
        }
}

// Names the side the point faces; DrawScrollArrow computes the upward arrow and mirrors or
// transposes it for the others.
enum class ArrowPointing { Up, Down, Left, Right };

// A triangle six rows deep in the middle of the cell, its point towards `pointing`.
void DrawScrollArrow(RgbaImage& image, int32_t x0, int32_t y0, ArrowPointing pointing) {
    // The cell comes first because it fills the whole square and would cover the triangle.
    DrawScrollCell(image, x0, y0, ScrollCellFill);
    for (int32_t row = 0; row < 6; ++row)
        for (int32_t across = 7 - row; across <= 8 + row; ++across) {
            // Both coordinates describe the upward arrow. Row 0 is the point, columns 7 and 8 at
            // depth 5; row 5 is the base, columns 2 to 13 at depth 10.
            const int32_t along = 5 + row;  // from the point
            int32_t x = across, y = along;
            // Down and Right count the depth from the far side, so the point at depth 5 lands on
            // pixel 10. Left and Right also swap the axes.
            switch (pointing) {
                case ArrowPointing::Up: break;
                case ArrowPointing::Down: y = ScrollCell - 1 - along; break;
                case ArrowPointing::Left: x = along, y = across; break;
                case ArrowPointing::Right: x = ScrollCell - 1 - along, y = across; break;
            }
            image.At(x0 + x, y0 + y) = ScrollMark;
        }
}

void DrawScrollSlider(RgbaImage& image, int32_t x0, int32_t y0) {
    DrawScrollCell(image, x0, y0, ScrollSliderFill);
    // Three grip lines, each eight pixels long with four pixels of the cell free on either side.
    for (int32_t y : {5, 8, 11})
        for (int32_t x = 4; x <= 11; ++x) image.At(x0 + x, y0 + y) = ScrollMark;
}

// A disc with an exclamation mark.
void DrawHintPiece(RgbaImage& image, int32_t x0, int32_t y0) {
    for (int32_t y = 0; y < HintPieceSide; ++y)
        for (int32_t x = 0; x < HintPieceSide; ++x) {
            // Doubled coordinates put the centre between pixels 9 and 10 without fractions: x = 9
            // gives -1, x = 10 gives 1 and x = 0 gives -19.
            const int32_t dx = 2 * x + 1 - HintPieceSide, dy = 2 * y + 1 - HintPieceSide;
            const int32_t distance = dx * dx + dy * dy;  // in half pixels, squared
            // Pixels outside the disc keep the background. For x = 0, y = 9 the sum is 361 + 1 =
            // 362, just over the limit, so the disc spans pixels 1 to 18.
            if (distance > 19 * 19) continue;
            const bool mark = (x == 9 || x == 10) && ((y >= 4 && y <= 11) || y == 14 || y == 15);
            // The condition groups as (outer ring or mark): the ring about one pixel wide and the
            // exclamation mark share the ink, and the rest is the disc's colour.
            image.At(x0 + x, y0 + y) = distance > 17 * 17 || mark ? HintInk : HintDisc;
        }
}

}  // namespace

// Colours each pixel by its distance to the nearest bordered side. A side switched off in `sides`
// gets no bevel and the fill runs up to it, so panels can be joined there. The outer ring is light
// at the left and top, while the rim inside the border has light and dark reversed, which makes
// the field look sunken in a raised frame.
RgbaImage DrawPanel(int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge, PanelSides sides) {
    // Towards white or black by k percent; the alpha kept.
    auto lighter = [](RgbaPixel c, int32_t k) {
        // For k up to 100 the result stays within a byte: 100 lightened by 45 gives 100 + 155 * 45
        // / 100 = 169.
        auto up = [&](uint8_t v) { return uint8_t(v + (255 - v) * k / 100); };
        return RgbaPixel{up(c.r), up(c.g), up(c.b), c.a};
    };
    auto darker = [](RgbaPixel c, int32_t k) {
        // Rounded down: 100 darkened by 45 gives 55.
        auto down = [&](uint8_t v) { return uint8_t(v * (100 - k) / 100); };
        return RgbaPixel{down(c.r), down(c.g), down(c.b), c.a};
    };
    RgbaImage image(width, height, fill);
    // Stands for "no border on this side". It must exceed any real pixel distance, so that the
    // minimum ignores the side; with all four sides off, every pixel stays plain fill.
    constexpr int32_t Far = 1 << 20;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The distances to the bordered sides: the lit ones (left, top) and the shaded ones (right, bottom).
            const int32_t lit = std::min(sides.left ? x : Far, sides.top ? y : Far);
            const int32_t shaded = std::min(sides.right ? width - 1 - x : Far, sides.bottom ? height - 1 - y : Far);
            const int32_t d = std::min(lit, shaded);
            RgbaPixel& p = image.At(x, y);
            if (d == 0) {
                // Testing the shaded side first settles the ties: the top right and bottom left
                // corner pixels are at distance 0 from both kinds of side and come out dark.
                p = shaded == 0 ? darker(edge, 45) : lighter(edge, 45);  // the bevel's outer ring
            } else if (d < PanelBorder) {
                p = edge;
            } else if (d == PanelBorder) {
                // Here the lit sides are tested first, so the corners of the rim shared by both
                // kinds of side are dark as well.
                p = lit == d ? darker(fill, 30) : lighter(fill, 20);  // the fill's sunken rim
            }
        }
    return image;
}

// Lays the pieces at fixed places: up at (0, 0), down below it, left and right in the second
// column, the slider under the down arrow and the hint piece further down. They do not overlap, so
// their order is free, and everything between them keeps the key colour.
RgbaImage DrawScrollbarPicture(const std::string& name, int32_t width, int32_t height) {
    // A larger picture is accepted; the pieces keep their places and sizes and the extra area
    // stays in the key colour.
    if (width < ScrollbarPictureMinWidth || height < ScrollbarPictureMinHeight)
        throw EArtError(name + ": the scroll bar cells need " + std::to_string(ScrollbarPictureMinWidth) + " x " +
                        std::to_string(ScrollbarPictureMinHeight) + " pixels");
    RgbaImage image(width, height, InterfaceKeyColour);
    DrawScrollArrow(image, 0, 0, ArrowPointing::Up);
    DrawScrollArrow(image, 0, ScrollCell, ArrowPointing::Down);
    DrawScrollArrow(image, ScrollCell, 0, ArrowPointing::Left);
    DrawScrollArrow(image, ScrollCell, ScrollCell, ArrowPointing::Right);
    DrawScrollSlider(image, 0, 2 * ScrollCell);
    DrawHintPiece(image, HintPieceX, HintPieceY);
    return image;
}

// Draws as many status bars as the width has cells of 8 pixels, each as high as the picture less
// one pixel above and below.
RgbaImage DrawFaceIcons(const std::string& name, int32_t width, int32_t height) {
    if (width % FaceIconWidth != 0 || height < FaceIconMinHeight)
        throw EArtError(name + ": status icons are " + std::to_string(FaceIconWidth) + " pixels wide and at least " +
                        std::to_string(FaceIconMinHeight) + " high, side by side");
    RgbaImage image(width, height, InterfaceKeyColour);
    for (int32_t icon = 0; icon < width / FaceIconWidth; ++icon) {
        // The remainder keeps the index inside the table: icon 11 takes the colour of icon 0, icon
        // 12 that of icon 1.
        const RgbaPixel colour = FaceIconColours[static_cast<size_t>(icon) % FaceIconColours.size()];
        const int32_t x0 = icon * FaceIconWidth;
        // A bar one pixel in from the cell's sides, its corners cut.
        for (int32_t y = 1; y < height - 1; ++y)
            for (int32_t x = 1; x < FaceIconWidth - 1; ++x) {
                // The bar covers columns 1 to 6 of its cell. Its four corner pixels are skipped
                // and keep the key colour, which rounds it; columns 1 and 6 and the first and last
                // rows form the outline.
                const bool corner = (x == 1 || x == FaceIconWidth - 2) && (y == 1 || y == height - 2);
                if (corner) continue;
                const bool rim = x == 1 || x == FaceIconWidth - 2 || y == 1 || y == height - 2;
                image.At(x0 + x, y) = rim ? FaceIconOutline : colour;
            }
    }
    return image;
}

namespace {

// Block letters of 5 x 7 dots, the top row first, bit 4 the left column: the digits, then A to Z.
constexpr uint8_t LabelGlyphs[36][7] = {
    {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},      {14, 17, 1, 2, 4, 8, 31},
    {31, 2, 4, 2, 1, 17, 14},     {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14},
    {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},       {14, 17, 17, 14, 17, 17, 14},
    {14, 17, 17, 15, 1, 2, 12},   {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30},
    {14, 17, 16, 16, 16, 17, 14}, {28, 18, 17, 17, 17, 18, 28}, {31, 16, 16, 30, 16, 16, 31},
    {31, 16, 16, 30, 16, 16, 16}, {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17},
    {14, 4, 4, 4, 4, 4, 14},      {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17},
    {16, 16, 16, 16, 16, 16, 31}, {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17},
    {14, 17, 17, 17, 17, 17, 14}, {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13},
    {30, 17, 17, 30, 20, 18, 17}, {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},
    {17, 17, 17, 17, 17, 17, 14}, {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10},
    {17, 17, 10, 4, 10, 17, 17},  {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31},
};
// The glyph table's row width in bits and its number of rows. The table and the bit test in
// DrawLabel both depend on them.
constexpr int32_t GlyphColumns = 5;
constexpr int32_t GlyphRows = 7;
// A glyph's advance: its columns and one column of space.
constexpr int32_t GlyphAdvance = GlyphColumns + 1;

// The glyph of a label character, nullptr for a blank.
const uint8_t* LabelGlyph(char c) {
    // Digits take entries 0 to 9 and letters start at 10. Small letters are folded to capitals
    // first, so 'c' becomes 'C' and takes entry 12.
    if (c >= '0' && c <= '9') return LabelGlyphs[c - '0'];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return LabelGlyphs[10 + (c - 'A')];
    // A blank ends here, but so does any other unsupported character. Callers that must tell them
    // apart test for ' ' themselves, as IsMissionLabel does.
    return nullptr;
}

// The label in block letters of `ink`, dots of `dot` pixels, its top left corner at (left, top); blanks advance.
void DrawLabel(RgbaImage& image, std::string_view label, int32_t left, int32_t top, int32_t dot, RgbaPixel ink) {
    // `left` is the function's own copy and serves as the pen position. Nothing is clipped, so
    // callers check beforehand that the label fits.
    for (char c : label) {
        if (const uint8_t* glyph = LabelGlyph(c)) {
            for (int32_t row = 0; row < GlyphRows; ++row)
                for (int32_t column = 0; column < GlyphColumns; ++column) {
                    // The leftmost column is the highest of the five bits, hence the shift of 4
                    // for column 0 and 0 for column 4. A clear bit leaves the background showing.
                    if (((glyph[row] >> (GlyphColumns - 1 - column)) & 1) == 0) continue;
                    for (int32_t py = 0; py < dot; ++py)
                        for (int32_t px = 0; px < dot; ++px)
                            image.At(left + column * dot + px, top + row * dot + py) = ink;
                }
        }
        // Outside the glyph test, so a character without a glyph still takes up its space.
        left += GlyphAdvance * dot;
    }
}

// The width of the label in dots of `dot` pixels.
int32_t LabelWidth(std::string_view label, int32_t dot) {
    // The gap after the last character is taken off: three characters with dots of 2 measure 3 * 6
    // * 2 - 2 = 34 pixels. An empty label gives -dot, not 0.
    return static_cast<int32_t>(label.size()) * GlyphAdvance * dot - dot;
}

}  // namespace

// Draws a grid of equal panels, each brighter than the one before, with the same label centred in
// every cell. Cells are numbered left to right and then down.
RgbaImage DrawStrip(const std::string& name, int32_t width, int32_t height, int32_t across, int32_t down,
                    RgbaPixel fill, RgbaPixel edge, PanelSides sides, std::string_view label) {
    // The counts are tested before the remainders, so a zero count is reported and never divided
    // by.
    if (across <= 0 || down <= 0 || width % across != 0 || height % down != 0)
        throw EArtError(name + ": a strip's size divides into its cells");
    const int32_t cw = width / across, ch = height / down;
    // The largest dots with which the label keeps four pixels from the cell's sides and three from its top and bottom.
    int32_t dot = 0;
    // An empty label leaves the dot at 0, which turns the lettering off below. For five letters in
    // a cell of 80 x 24 the limits are 72 and 18: dots of 2 need 58 x 14 and fit, dots of 3 need
    // 87 x 21 and do not, so the dot is 2.
    if (!label.empty()) {
        if (!IsMissionLabel(label)) throw EArtError(name + ": a strip's label holds letters, digits and blanks");
        while (LabelWidth(label, dot + 1) <= cw - 8 && GlyphRows * (dot + 1) <= ch - 6) ++dot;
        // Even one-pixel dots break the margins, so the strip is refused; the label is not
        // shortened.
        if (dot == 0) throw EArtError(name + ": the label " + std::string(label) + " does not fit a cell");
    }
    RgbaImage image(width, height);
    for (int32_t cell = 0; cell < across * down; ++cell) {
        // Each cell adds 24 to every channel, stopping at 255: a channel of 200 runs 200, 224,
        // 248, 255. Cells whose channels have all reached 255 look alike.
        auto lighter = [&](uint8_t c) { return static_cast<uint8_t>(std::min(255, c + 24 * cell)); };
        const RgbaPixel shade{lighter(fill.r), lighter(fill.g), lighter(fill.b), fill.a};
        const RgbaImage piece = DrawPanel(cw, ch, shade, edge, sides);
        // The remainder is the column and the quotient the row: with four cells across, cell 5 is
        // in column 1 of row 1.
        const int32_t x0 = (cell % across) * cw, y0 = (cell / across) * ch;
        for (int32_t y = 0; y < ch; ++y)
            for (int32_t x = 0; x < cw; ++x) image.At(x0 + x, y0 + y) = piece.At(x, y);
        // Lettered after the panel has been copied in, which would otherwise cover it. The label
        // takes the edge colour unchanged, while the fill behind it brightens from cell to cell.
        if (dot > 0)
            DrawLabel(image, label, x0 + (cw - LabelWidth(label, dot)) / 2, y0 + (ch - GlyphRows * dot) / 2, dot, edge);
    }
    return image;
}

namespace {

// The digits of the icon sheet, 3 x 5, top row first, the high bit on the left.
constexpr uint8_t SheetDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
                                        {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
                                        {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
// Indexed by the column within one half of the sheet. DrawIconSheet greys the glyph in column 0
// and shifts it as pressed in column 4.
constexpr RgbaPixel StateColours[5] = {
    {80, 80, 80, 255}, {40, 90, 40, 255}, {60, 140, 60, 255}, {150, 120, 30, 255}, {30, 60, 30, 255}};
constexpr RgbaPixel SheetRim{16, 24, 16, 255};
// Used by DrawIconSheet as the glyph's ink in all columns but the greyed first one.
constexpr RgbaPixel SheetDigit{230, 240, 220, 255};

}  // namespace

namespace {

// What a command icon shows, by its picture number in the sheet (the numbers the default button layout gives).
enum class Glyph {
    Back,
    Cancel,
    Move,
    Stop,
    Attack,
    AttackGround,
    AttackFirst,
    AttackNot,
    Exit,
    Free,
    Hold,
    StandGround,
    Sleep,
    Wake,
    Star,
    Clock,
    Walk,
    Crawl,
    Bomb,
    Repair,
    Dismantle,
    Heal,
    Tame,
    Infect,
    Teleport,
    Camera,
    Destruct,
    Upgrade,
    Vehicle,
    Sabre,
    Carbine,
    Unload,
    // A house, for the run of building kinds; `Build` further down is a separate motif, a hammer.
    BuildKind,
    Research,
    Person,
    PersonF,
    LabModule,
    Extension,
    Transport,
    Build,
    Weapon,
    Pause,
    Resume,
    Link,
    Unlink,
    Invisible,
    Artefact,
    Patrol,
    Bury,
    // The fallback for picture numbers that no range names.
    Plain
};

// Finds the motif by a linear search through inclusive ranges. Several pictures may share a motif,
// and then DrawGlyph and SmallCommandGlyphOf tell them apart by their position among neighbouring
// numbers.
Glyph GlyphOf(int32_t picture) {
    struct Range {
        int32_t first, last;
        Glyph glyph;
    };
    // The ranges must not overlap, since the first match wins. A motif may own several: Research
    // has 75 to 146 and 184 to 195, and the position count starts again at 184. Numbers in the
    // gaps, such as 29 to 33 or 40, fall through to Plain.
    static constexpr Range Ranges[] = {
        {0, 0, Glyph::Back},          {1, 1, Glyph::Cancel},        {2, 2, Glyph::Move},
        {3, 4, Glyph::Stop},          {5, 5, Glyph::Attack},        {6, 6, Glyph::AttackGround},
        {7, 7, Glyph::AttackFirst},   {8, 8, Glyph::AttackNot},     {9, 9, Glyph::Exit},
        {10, 10, Glyph::Free},        {11, 11, Glyph::Hold},        {12, 12, Glyph::StandGround},
        {13, 13, Glyph::Sleep},       {14, 14, Glyph::Wake},        {15, 16, Glyph::Star},
        {17, 17, Glyph::Clock},       {18, 18, Glyph::Walk},        {19, 19, Glyph::Crawl},
        {20, 22, Glyph::Bomb},        {23, 24, Glyph::Repair},      {25, 25, Glyph::Dismantle},
        {26, 26, Glyph::Heal},        {27, 28, Glyph::Tame},        {34, 35, Glyph::Infect},
        {36, 37, Glyph::Teleport},    {38, 39, Glyph::Repair},      {41, 41, Glyph::Camera},
        {42, 42, Glyph::Destruct},    {43, 44, Glyph::Upgrade},     {45, 46, Glyph::Exit},
        {47, 47, Glyph::Vehicle},     {48, 48, Glyph::Sabre},       {49, 49, Glyph::Carbine},
        {50, 50, Glyph::Destruct},    {51, 53, Glyph::Unload},      {57, 73, Glyph::BuildKind},
        {75, 146, Glyph::Research},   {148, 155, Glyph::Person},    {156, 159, Glyph::PersonF},
        {160, 165, Glyph::LabModule}, {166, 175, Glyph::Extension}, {176, 180, Glyph::Transport},
        {181, 181, Glyph::Stop},      {182, 183, Glyph::Upgrade},   {184, 195, Glyph::Research},
        {196, 198, Glyph::Transport}, {200, 206, Glyph::Build},     {207, 207, Glyph::Weapon},
        {208, 208, Glyph::Pause},     {209, 209, Glyph::Resume},    {210, 210, Glyph::Cancel},
        {211, 211, Glyph::Link},      {212, 212, Glyph::Unlink},    {213, 213, Glyph::Link},
        {214, 214, Glyph::Unlink},    {215, 215, Glyph::Invisible}, {216, 217, Glyph::Weapon},
        {218, 218, Glyph::Cancel},    {219, 233, Glyph::Artefact},  {234, 235, Glyph::Patrol},
        {236, 236, Glyph::Link},      {237, 237, Glyph::Bury},      {238, 238, Glyph::Repair},
    };
    for (const Range& r : Ranges)
        if (picture >= r.first && picture <= r.last) return r.glyph;
    return Glyph::Plain;
}

// The glyph of a picture in a box of s x s units about the origin (units of s / 20), in the ink colour, with an
// accent colour for its detail; `variant` marks icons that share a glyph (the kinds of a building, the research
// topics) by a row of dots.
void DrawGlyph(Canvas& c, int32_t picture, double s, RgbaPixel ink, RgbaPixel accent) {
    // The motifs are written on a grid of 20 units centred on the origin, with y growing
    // downwards. For s = 40 one unit is 2 pixels, so a coordinate of 8 lies 16 pixels from the
    // centre.
    const double u = s / 20;
    // The helpers scale positions, radii and thickness alike, so an icon keeps its proportions at
    // every size.
    auto L = [&](double x0, double y0, double x1, double y1, double t, RgbaPixel col) {
        c.Line(x0 * u, y0 * u, x1 * u, y1 * u, t * u, col);
    };
    auto E = [&](double x, double y, double rx, double ry, RgbaPixel col) {
        c.Ellipse(x * u, y * u, rx * u, ry * u, col);
    };
    // Takes its points by value and scales that copy in place before handing it on.
    auto P = [&](std::vector<Point> p, RgbaPixel col) {
        for (Point& q : p) q = {q.x * u, q.y * u};
        c.Polygon(p, col);
    };
    const RgbaPixel hole{0, 0, 0, 0};
    // Traces a circle with 32 short lines, each spanning a sixteenth of a half turn; the last one
    // ends where the first began. Whatever was drawn inside the circle stays visible.
    auto ring = [&](double x, double y, double r, double t, RgbaPixel col) {
        // A ring: its disc, the inside drawn back in the cell's colour afterwards by the caller's fill.
        for (int k = 0; k < 32; ++k) {
            const double a0 = k * 3.14159265 / 16, a1 = (k + 1) * 3.14159265 / 16;
            L(x + std::cos(a0) * r, y + std::sin(a0) * r, x + std::cos(a1) * r, y + std::sin(a1) * r, t, col);
        }
    };
    (void)hole;
    const Glyph g = GlyphOf(picture);
    switch (g) {
        case Glyph::Back: P({{-7, 0}, {0, -7}, {0, -3}, {7, -3}, {7, 3}, {0, 3}, {0, 7}}, ink); break;
        case Glyph::Cancel:
            L(-6, -6, 6, 6, 3, accent);
            L(-6, 6, 6, -6, 3, accent);
            break;
        case Glyph::Move: P({{-7, 7}, {-7, -7}, {7, -7}, {3, -3}, {8, 2}, {2, 8}, {-3, 3}}, ink); break;
        case Glyph::Stop:
            P({{-5, 8}, {-5, -1}, {5, -1}, {5, 8}}, ink);
            // Four fingers rise from the palm at x = -4, -1.3, 1.4 and 4.1. The term with 1.5
            // makes the middle two reach -6.5 and the outer two just -5.5.
            for (int f = 0; f < 4; ++f) L(-4 + f * 2.7, -1, -4 + f * 2.7, -7 + std::abs(f - 1.5), 2, ink);
            L(-5, 2, -8, -2, 2, ink);
            // Pictures 3 and 4 share the hand; the accent bar at the foot marks the second.
            if (picture == 4) L(-8, 8, 8, 8, 2, accent);
            break;
        case Glyph::Attack:
        case Glyph::AttackGround:
        case Glyph::AttackFirst:
        case Glyph::AttackNot:
            // The four attack commands share this crosshair. The tests after it add a ground line,
            // an exclamation mark or a stroke across, so a change here alters all four icons.
            ring(0, 0, 6, 1.6, ink);
            L(0, -9, 0, -3, 1.6, ink);
            L(0, 3, 0, 9, 1.6, ink);
            L(-9, 0, -3, 0, 1.6, ink);
            L(3, 0, 9, 0, 1.6, ink);
            E(0, 0, 1.2, 1.2, accent);
            if (g == Glyph::AttackGround) L(-9, 8, 9, 8, 2, accent);
            if (g == Glyph::AttackFirst) {
                L(7, -9, 7, -4, 2, accent);
                E(7, -1.5, 1, 1, accent);
            }
            if (g == Glyph::AttackNot) L(-8, 8, 8, -8, 2.5, accent);
            break;
        case Glyph::Exit:
            P({{-7, -8}, {1, -8}, {1, 8}, {-7, 8}}, ink);
            L(-1, 0, 8, 0, 2.5, accent);
            P({{8, 0}, {4, -4}, {4, 4}}, accent);
            break;
        case Glyph::Free: ring(0, 0, 6, 2, ink); break;
        case Glyph::Hold: P({{-6, -7}, {6, -7}, {6, 0}, {0, 8}, {-6, 0}}, ink); break;
        case Glyph::StandGround:
            L(-4, 8, -4, -8, 2, ink);
            P({{-4, -8}, {6, -5}, {-4, -2}}, accent);
            L(-8, 8, 8, 8, 2, ink);
            break;
        case Glyph::Sleep:
        case Glyph::Wake:
            for (int z = 0; z < 2; ++z) {
                // Two letters Z along the diagonal: the first is centred at -3 and full size, the
                // second at 3 and 0.7 of that size.
                const double o = z * 6 - 3, k = 1 - z * 0.3;
                L(o - 3 * k, o - 3 * k, o + 3 * k, o - 3 * k, 1.5, ink);
                L(o + 3 * k, o - 3 * k, o - 3 * k, o + 3 * k, 1.5, ink);
                L(o - 3 * k, o + 3 * k, o + 3 * k, o + 3 * k, 1.5, ink);
            }
            if (g == Glyph::Wake) L(-8, 8, 8, -8, 2, accent);
            break;
        case Glyph::Star:
            P({{0, -8}, {2, -2}, {8, -2}, {3, 2}, {5, 8}, {0, 4}, {-5, 8}, {-3, 2}, {-8, -2}, {-2, -2}}, accent);
            break;
        case Glyph::Clock:
            ring(0, 0, 7, 1.6, ink);
            L(0, 0, 0, -5, 1.6, ink);
            L(0, 0, 4, 2, 1.6, accent);
            break;
        case Glyph::Walk:
            E(0, -7, 2, 2, ink);
            L(0, -5, 0, 2, 2.2, ink);
            L(0, 2, -4, 8, 2, ink);
            L(0, 2, 4, 8, 2, ink);
            L(0, -3, -4, 1, 1.6, ink);
            L(0, -3, 4, -1, 1.6, ink);
            break;
        case Glyph::Crawl:
            E(-7, 3, 2, 2, ink);
            L(-5, 4, 6, 5, 2.5, ink);
            L(6, 5, 9, 8, 1.6, ink);
            L(-9, 8, 9, 8, 1.2, accent);
            break;
        case Glyph::Bomb:
            E(-1, 2, 6, 6, ink);
            L(3, -3, 6, -7, 1.6, ink);
            E(7, -8, 1.5, 1.5, accent);
            break;
        case Glyph::Repair:
        case Glyph::Dismantle:
            L(-6, 6, 3, -3, 2.5, ink);
            ring(5, -5, 3, 2, ink);
            if (g == Glyph::Dismantle) {
                L(-8, -8, 8, 8, 1.5, accent);
            }
            break;
        case Glyph::Heal:
            P({{-2.5, -8},
               {2.5, -8},
               {2.5, -2.5},
               {8, -2.5},
               {8, 2.5},
               {2.5, 2.5},
               {2.5, 8},
               {-2.5, 8},
               {-2.5, 2.5},
               {-8, 2.5},
               {-8, -2.5},
               {-2.5, -2.5}},
              accent);
            break;
        case Glyph::Tame:
            E(0, 3, 4, 3.5, ink);
            // Four toes above the pad, the middle two raised by 2 units to form a paw.
            for (int t = 0; t < 4; ++t) E(-5 + t * 3.3, -3 - (t == 1 || t == 2 ? 2 : 0), 1.6, 1.8, ink);
            break;
        case Glyph::Infect:
            for (int k = 0; k < 3; ++k) {
                // Steps of a third of a turn, starting a quarter turn back so that the first ring
                // is at the top.
                const double a = k * 2.0944 - 1.5708;
                ring(std::cos(a) * 4, std::sin(a) * 4, 3, 1.5, accent);
            }
            E(0, 0, 1.5, 1.5, ink);
            break;
        case Glyph::Teleport:
            ring(0, 0, 7, 1.4, ink);
            ring(0, 0, 4, 1.4, accent);
            E(0, 0, 1.5, 1.5, ink);
            break;
        case Glyph::Camera:
            P({{-8, -4}, {8, -4}, {8, 6}, {-8, 6}}, ink);
            P({{-3, -7}, {3, -7}, {3, -4}, {-3, -4}}, ink);
            ring(0, 1, 3, 1.4, accent);
            break;
        case Glyph::Destruct:
            P({{0, -9},
               {2, -3},
               {8, -6},
               {4, 0},
               {9, 4},
               {2, 3},
               {0, 9},
               {-2, 3},
               {-9, 4},
               {-4, 0},
               {-8, -6},
               {-2, -3}},
              accent);
            E(0, 0, 2.5, 2.5, ink);
            break;
        case Glyph::Upgrade: P({{0, -8}, {7, 0}, {3, 0}, {3, 8}, {-3, 8}, {-3, 0}, {-7, 0}}, ink); break;
        case Glyph::Vehicle:
            P({{-8, 0}, {-5, -4}, {4, -4}, {8, 0}, {8, 4}, {-8, 4}}, ink);
            E(-4, 5, 2.2, 2.2, accent);
            E(4, 5, 2.2, 2.2, accent);
            break;
        case Glyph::Sabre:
            L(-6, 6, 6, -7, 1.6, ink);
            L(-7, 3, -3, 7, 1.6, accent);
            break;
        case Glyph::Carbine:
            L(-8, 2, 8, -2, 2, ink);
            L(-8, 2, -7, 6, 2.5, accent);
            break;
        case Glyph::Unload:
            P({{-6, 0}, {6, 0}, {6, 8}, {-6, 8}}, ink);
            L(0, -8, 0, -2, 2.5, accent);
            P({{0, 0}, {-4, -4}, {4, -4}}, accent);
            break;
        case Glyph::BuildKind:
            // A house.
            P({{-7, 0}, {0, -6}, {7, 0}, {7, 8}, {-7, 8}}, ink);
            P({{-2, 3}, {2, 3}, {2, 8}, {-2, 8}}, accent);
            break;
        case Glyph::Build:
            // A hammer.
            L(-7, 8, 3, -2, 2.4, accent);
            P({{-1, -6}, {5, -9}, {9, -1}, {3, 2}}, ink);
            break;
        case Glyph::Research:
        case Glyph::LabModule:
            // A flask.
            P({{-2, -8}, {2, -8}, {2, -2}, {7, 7}, {-7, 7}, {-2, -2}}, ink);
            P({{-4.5, 3}, {4.5, 3}, {7, 7}, {-7, 7}}, accent);
            // The comma joins both strokes of the plus sign into one statement, so the condition
            // governs the pair and a plain Research flask gets neither.
            if (g == Glyph::LabModule) L(5, -8, 5, -2, 1.5, accent), L(2, -5, 8, -5, 1.5, accent);
            break;
        case Glyph::Person:
        case Glyph::PersonF:
            E(0, -6, 2.6, 2.6, ink);
            // Both figures share the shoulders; the hem is 6 units to each side for PersonF and 3
            // for Person.
            P({{-4, -3}, {4, -3}, {g == Glyph::PersonF ? 6.0 : 3.0, 8}, {g == Glyph::PersonF ? -6.0 : -3.0, 8}}, ink);
            L(-6, 2, -4, -3, 1.5, accent);
            L(6, 2, 4, -3, 1.5, accent);
            break;
        case Glyph::Extension:
            // A cog.
            for (int k = 0; k < 8; ++k) {
                // Eight teeth, one every eighth of a turn, run from radius 4 to 8. The disc of
                // radius 5 is drawn after them and covers their inner ends, and the small accent
                // disc comes last as the hub.
                const double a = k * 0.785398;
                L(std::cos(a) * 4, std::sin(a) * 4, std::cos(a) * 8, std::sin(a) * 8, 2.4, ink);
            }
            E(0, 0, 5, 5, ink);
            E(0, 0, 2, 2, accent);
            break;
        case Glyph::Transport:
            // A crate carried on: the box and an arrow beyond it.
            P({{-8, -5}, {1, -5}, {1, 4}, {-8, 4}}, ink);
            L(-8, -0.5, 1, -0.5, 1, accent);
            L(3, 0, 7, 0, 2, accent);
            P({{9, 0}, {6, -3.5}, {6, 3.5}}, accent);
            break;
        case Glyph::Weapon:
            E(-2, 3, 5, 3.5, ink);
            L(0, 1, 9, -3, 2.2, ink);
            break;
        case Glyph::Pause:
            P({{-5, -7}, {-1.5, -7}, {-1.5, 7}, {-5, 7}}, ink);
            P({{1.5, -7}, {5, -7}, {5, 7}, {1.5, 7}}, ink);
            break;
        case Glyph::Resume: P({{-5, -7}, {7, 0}, {-5, 7}}, ink); break;
        case Glyph::Link:
        case Glyph::Unlink:
            ring(-3, 0, 4, 1.8, ink);
            ring(3, 0, 4, 1.8, g == Glyph::Link ? ink : accent);
            if (g == Glyph::Unlink) L(-8, 8, 8, -8, 1.5, accent);
            // Picture 236 shares the linked rings with 211 and 213; the accent shape above them
            // sets it apart.
            if (picture == 236) P({{4, -9}, {8, -6}, {8, -3}, {0, -3}, {0, -6}}, accent);
            break;
        case Glyph::Invisible:
            E(0, 0, 8, 4, ink);
            E(0, 0, 2.5, 2.5, accent);
            L(-8, 6, 8, -6, 1.5, accent);
            break;
        case Glyph::Artefact: P({{0, -8}, {6, -2}, {0, 8}, {-6, -2}}, accent), L(-6, -2, 6, -2, 1, ink); break;
        case Glyph::Patrol:
            for (int k = 0; k < 12; ++k) {
                // Twelve steps of 0.45 add up to 5.4 radians, less than a full turn of about 6.28.
                // The arrowhead drawn next sits in the gap this leaves at the upper right.
                const double a0 = k * 0.45, a1 = (k + 1) * 0.45;
                L(std::cos(a0) * 6, std::sin(a0) * 6, std::cos(a1) * 6, std::sin(a1) * 6, 1.8, ink);
            }
            P({{6, -1}, {3, -5}, {9, -5}}, accent);
            break;
        case Glyph::Bury:
            L(0, -8, 0, 8, 2.5, ink);
            L(-5, -3, 5, -3, 2.5, ink);
            L(-8, 8, 8, 8, 1.5, accent);
            break;
        case Glyph::Plain: E(0, 0, 3, 3, ink); break;
    }
    // Icons that share a glyph are told apart by their place in its run: up to five dots along the foot, then bars.
    if (g == Glyph::BuildKind || g == Glyph::Research || g == Glyph::Artefact || g == Glyph::Extension ||
        g == Glyph::LabModule || g == Glyph::Person) {
        // Walks back to the first picture of the unbroken run with this motif, stopping at 0 so
        // that no negative number is looked up.
        int32_t first = picture;
        while (first > 0 && GlyphOf(first - 1) == g) --first;
        // Counted from 1. Picture 88 lies in the run starting at 75, so its place is 14, shown as
        // two dots (14 % 6) and two bars (14 / 6).
        const int32_t place = picture - first + 1;
        for (int32_t k = 0; k < place % 6 + (place >= 6 ? 0 : 0); ++k) E(-8 + k * 3.2, 9.5, 1.0, 1.0, accent);
        // One bar for each full six places, stacked down the right side. The limit of six keeps
        // them inside the box: the last spans 7 to 8.5 units.
        for (int32_t k = 0; k < place / 6 && k < 6; ++k) L(9.5, -8 + k * 3, 9.5, -6.5 + k * 3, 1.2, accent);
    }
}

}  // namespace

namespace {

// Past the last picture number of the button pictures.
constexpr int32_t CommandPictureLimit = 256;

// The glyphs of the small buttons, six pixels square: '#' the ink, '+' the accent, '.' the button's face.
struct SmallGlyphRow {
    // The key of the row; SmallCommandGlyphOf finds rows by this value and does not rely on their
    // order.
    Glyph glyph;
    // Each string must have a character for every column, because DrawInfoPicture reads them by
    // index without looking for the end.
    std::array<const char*, SmallGlyphSize> rows;
};
// Every motif has its row here. A motif added to Glyph needs one too: without a match the lookup
// returns its default rows, and the small buttons read characters through them.
constexpr SmallGlyphRow SmallGlyphRows[] = {
    {Glyph::Back, {"..#...", ".##...", "######", ".##...", "..#...", "......"}},
    {Glyph::Cancel, {"+....+", ".+..+.", "..++..", "..++..", ".+..+.", "+....+"}},
    {Glyph::Move, {"####..", "##....", "#.#...", "#..#..", "....#.", ".....#"}},
    {Glyph::Stop, {"#.#.#.", "#.#.#.", "######", "######", ".####.", "..##.."}},
    {Glyph::Attack, {"..##..", ".#..#.", "#.++.#", "#.++.#", ".#..#.", "..##.."}},
    {Glyph::AttackGround, {"..##..", ".#..#.", "#.++.#", ".#..#.", "..##..", "++++++"}},
    {Glyph::AttackFirst, {"..##.+", ".#..#+", "#.++.+", "#.++.#", ".#..#+", "..##.."}},
    {Glyph::AttackNot, {"..##.+", ".#..+.", "#.++.#", "#.+..#", ".+..#.", "+.##.."}},
    {Glyph::Exit, {"###...", "#.#...", "#.#+..", "#.++++", "#.#+..", "###..."}},
    {Glyph::Free, {".####.", "#....#", "#....#", "#....#", "#....#", ".####."}},
    {Glyph::Hold, {"######", "######", "######", ".####.", ".####.", "..##.."}},
    {Glyph::StandGround, {"#+++..", "#+++++", "#++...", "#.....", "#.....", "######"}},
    {Glyph::Sleep, {"#####.", "...#..", "..#...", ".#....", "#####.", "......"}},
    {Glyph::Wake, {"####.+", "..#.+.", ".#.+..", "#+##..", "+.....", "......"}},
    {Glyph::Star, {"..+...", "..+...", "++++++", ".++++.", ".+..+.", "+....+"}},
    {Glyph::Clock, {".####.", "#.#..#", "#.#..#", "#..+.#", "#....#", ".####."}},
    {Glyph::Walk, {"..#...", ".###..", "#.#.#.", "..#...", ".#.#..", "#...#."}},
    {Glyph::Crawl, {"......", "......", "#.....", "######", ".#..#.", "++++++"}},
    {Glyph::Bomb, {"....+.", "...#..", ".###..", "#####.", "#####.", ".###.."}},
    {Glyph::Repair, {"....##", "...#.#", "..###.", ".##...", "##....", "#....."}},
    {Glyph::Dismantle, {"+...##", ".+.#.#", "..+##.", ".##+..", "##..+.", "#....+"}},
    {Glyph::Heal, {"..++..", "..++..", "++++++", "++++++", "..++..", "..++.."}},
    {Glyph::Tame, {"#.#.#.", "......", ".###..", "#####.", ".###..", "......"}},
    {Glyph::Infect, {"..#...", ".###..", "##+##.", "#+++#.", ".###..", "......"}},
    {Glyph::Teleport, {".####.", "#.++.#", "#+..+#", "#+..+#", "#.++.#", ".####."}},
    {Glyph::Camera, {"..##..", "######", "#.++.#", "#.++.#", "######", "......"}},
    {Glyph::Destruct, {"+.+.+.", ".+++..", "+++++.", ".+++..", "+.+.+.", "......"}},
    {Glyph::Upgrade, {"..##..", ".####.", "######", "..##..", "..##..", "..##.."}},
    {Glyph::Vehicle, {"......", ".###..", "######", "######", ".#..#.", "......"}},
    {Glyph::Sabre, {".....#", "....#.", "...#..", "+.#...", ".+....", "+.+..."}},
    {Glyph::Carbine, {"......", "......", "######", "##+...", "#.....", "......"}},
    {Glyph::Unload, {"..##..", "..##..", "######", ".####.", "..##..", "++++++"}},
    {Glyph::BuildKind, {"..##..", ".####.", "######", "#.##.#", "#.##.#", "######"}},
    {Glyph::Research, {"..##..", "..##..", ".#..#.", "#.++.#", "#++++#", "######"}},
    {Glyph::Person, {"..##..", "..##..", ".####.", "#.##.#", "..##..", ".#..#."}},
    {Glyph::PersonF, {"..##..", "..##..", ".####.", "..##..", ".####.", ".#..#."}},
    {Glyph::LabModule, {".#..#.", "######", ".#++#.", ".#++#.", "######", ".#..#."}},
    {Glyph::Extension, {"....+.", "...+++", "#...+.", "###...", "#####.", "#####."}},
    {Glyph::Transport, {"###...", "#.#...", "######", "######", ".#..#.", "......"}},
    {Glyph::Build, {"#####.", "#####.", "..#...", "..#...", "..#...", "..#..."}},
    {Glyph::Weapon, {"......", "###...", "######", "###...", "......", "......"}},
    {Glyph::Pause, {"##..##", "##..##", "##..##", "##..##", "##..##", "##..##"}},
    {Glyph::Resume, {"#.....", "###...", "#####.", "###...", "#.....", "......"}},
    {Glyph::Link, {"##....", "#.#...", ".###..", "..###.", "...#.#", "....##"}},
    {Glyph::Unlink, {"##...+", "#.#.+.", ".##+..", "..+##.", ".+.#.#", "+...##"}},
    {Glyph::Invisible, {"......", ".####+", "#.##+#", "#.#+.#", ".+###.", "+....."}},
    {Glyph::Artefact, {"..+...", ".+++..", "+++++.", ".+++..", "..+...", "......"}},
    {Glyph::Patrol, {"..#...", ".#####", "..#...", "...#..", "#####.", "...#.."}},
    {Glyph::Bury, {"..#...", "..#...", "..#...", ".###..", ".###..", "..#..."}},
    {Glyph::Plain, {"......", ".####.", ".####.", ".####.", ".####.", "......"}},
};

}  // namespace

// Returns the small bitmap of a picture's motif and its place in the run of neighbouring pictures
// sharing it. The place is 0 for a lone picture, which tells the button code to draw no marks:
// picture 5 gives 0, and picture 58, second in the run from 57, gives 2.
SmallCommandGlyph SmallCommandGlyphOf(int32_t picture) {
    const Glyph g = GlyphOf(picture);
    SmallCommandGlyph out;
    for (const SmallGlyphRow& row : SmallGlyphRows)
        if (row.glyph == g) out.rows = row.rows;
    int32_t first = picture;
    while (first > 0 && GlyphOf(first - 1) == g) --first;
    // Looks ahead just to tell a lone picture from the first of a run. The limit is what ends the
    // search past the last range, where every further number is Plain.
    int32_t last = picture;
    while (last < CommandPictureLimit && GlyphOf(last + 1) == g) ++last;
    out.place = first == last ? 0 : picture - first + 1;
    return out;
}

// Draws a sheet of two halves side by side, each with five state columns and one command per row.
// The left half holds the first `rows` picture numbers and the right half continues from there.
RgbaImage DrawIconSheet(const std::string& name, int32_t width, int32_t height, int32_t iconWidth, int32_t iconHeight) {
    // The lower limits are tested first, so the remainder below never divides by zero.
    if (iconWidth < 10 || iconHeight < 12 || width != 10 * iconWidth || height % iconHeight != 0)
        throw EArtError(name + ": an icon sheet is ten cells of at least 10 x 12 across and whole rows down");
    RgbaImage image(width, height);
    const int32_t rows = height / iconHeight;
    for (int32_t half = 0; half < 2; ++half)
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < 5; ++column) {
                const int32_t x0 = (half * 5 + column) * iconWidth, y0 = row * iconHeight;
                // The background covers the entire cell, one-pixel rim included, and so has to be
                // laid before the glyph.
                for (int32_t y = 0; y < iconHeight; ++y)
                    for (int32_t x = 0; x < iconWidth; ++x) {
                        const bool rim = x == 0 || y == 0 || x == iconWidth - 1 || y == iconHeight - 1;
                        image.At(x0 + x, y0 + y) = rim ? SheetRim : StateColours[column];
                    }
                // The command's glyph in relief: a dark shadow a pixel down and right, the ink over it; a
                // disabled cell greys it, a pressed one shifts it a pixel.
                const int32_t picture = half * rows + row;
                // The 20-unit box of DrawGlyph takes four fifths of the shorter side, leaving room
                // for the shadow and the pressed shift.
                const double size = std::min(iconWidth, iconHeight) * 0.8;
                const double press = column == 4 ? 1 : 0;
                const RgbaPixel ink = column == 0 ? RgbaPixel{120, 124, 120, 255} : SheetDigit;
                const RgbaPixel accent = column == 0 ? RgbaPixel{96, 100, 96, 255} : RgbaPixel{240, 196, 64, 255};
                // The shadow is layer 0 because the second layer has to cover it. Each layer has
                // its own canvas and is copied before the next one starts.
                for (int32_t layer = 0; layer < 2; ++layer) {
                    const double shift = layer == 0 ? 1 : 0;
                    // The canvas is a pixel smaller than the cell on every side, so no glyph can
                    // paint over the rim; the copy adds that pixel back. Its origin is the middle,
                    // moved by one for the shadow and by one more in the pressed column.
                    Canvas glyph(iconWidth - 2, iconHeight - 2, (iconWidth - 2) / 2.0 + press + shift,
                                 (iconHeight - 2) / 2.0 + press + shift);
                    const RgbaPixel shadow{16, 24, 16, 255};
                    // In the shadow layer the ink and the accent are the same dark colour, which
                    // gives a flat silhouette of the whole glyph.
                    DrawGlyph(glyph, picture, size, layer == 0 ? shadow : ink, layer == 0 ? shadow : accent);
                    for (int32_t y = 0; y < glyph.image.height; ++y)
                        for (int32_t x = 0; x < glyph.image.width; ++x)
                            if (glyph.image.At(x, y).a != 0) image.At(x0 + 1 + x, y0 + 1 + y) = glyph.image.At(x, y);
                }
            }
    return image;
}

RgbaImage DrawBackdrop(int32_t width, int32_t height) {
    // A battlefield at dusk: the sky darkening upwards, two ranges of hills, a base's silhouettes on the near ridge
    // (a depot with its flag, a factory's saw-tooth roof and chimney, a tank) and the brass frame round it all.
    RgbaImage image(width, height);
    // Held as doubles so that the positions below can be fractions of the size without integer
    // rounding.
    const double w = width, h = height;
    // Gives the height of a ridge at x as two sine waves, 1.5 and 4.1 periods across the picture,
    // which keeps it from looking regular. It strays from `base` by no more than 0.85 of
    // `amplitude`.
    auto hill = [&](double x, double base, double amplitude, double phase) {
        return base + amplitude * (std::sin(x / w * 6.2832 * 1.5 + phase) * 0.6 +
                                   std::sin(x / w * 6.2832 * 4.1 + phase * 2) * 0.25);
    };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Runs from 0 at the top towards 1 at the bottom. The sky goes from (30, 36, 70) to
            // nearly (180, 126, 110), and the squares keep the warm glow low down.
            const double t = y / h;
            RgbaPixel p{uint8_t(30 + 150 * t * t), uint8_t(36 + 90 * t * t), uint8_t(70 + 40 * t), 255};
            // With y growing downwards, "greater" means below the ridge line. The far range comes
            // first and the near one overwrites it, so swapping these two lines would put the far
            // hills in front.
            if (y > hill(x, h * 0.62, h * 0.06, 0.7)) p = {48, 58, 60, 255};
            if (y > hill(x, h * 0.74, h * 0.04, 2.1)) p = {28, 40, 30, 255};
            image.At(x, y) = p;
        }
    // The origin is the top left corner here, so the shapes are given in picture coordinates
    // rather than about a centre.
    Canvas c(width, height, 0, 0);
    const RgbaPixel ink{14, 20, 16, 255}, glow{232, 180, 80, 255};
    // Sizes follow the height alone, 1 unit being a pixel at a height of 600, while the positions
    // across follow the width. A wider picture spreads the buildings apart without stretching
    // them.
    const double s = h / 600, ground = h * 0.76;
    // The depot and its flag.
    c.Rect(w * 0.12, ground - 70 * s, w * 0.12 + 120 * s, ground + 4, ink);
    // The upper storey reaches to 69 units above the ground while the lower one rises to 70, so
    // they overlap and no seam shows between them.
    c.Rect(w * 0.12 + 35 * s, ground - 105 * s, w * 0.12 + 85 * s, ground - 69 * s, ink);
    c.Line(w * 0.12 + 60 * s, ground - 105 * s, w * 0.12 + 60 * s, ground - 150 * s, 3 * s, ink);
    c.Polygon({{w * 0.12 + 61 * s, ground - 150 * s},
               {w * 0.12 + 95 * s, ground - 140 * s},
               {w * 0.12 + 61 * s, ground - 130 * s}},
              glow);
    // The factory.
    const double fx = w * 0.58;
    c.Rect(fx, ground - 60 * s, fx + 180 * s, ground + 4, ink);
    // Four teeth of 45 units match the hall's width of 180. Each slopes up to the right by 35
    // units and then drops straight down.
    for (int k = 0; k < 4; ++k)
        c.Polygon({{fx + k * 45 * s, ground - 60 * s},
                   {fx + (k * 45 + 45) * s, ground - 95 * s},
                   {fx + (k * 45 + 45) * s, ground - 60 * s}},
                  ink);
    c.Rect(fx + 150 * s, ground - 150 * s, fx + 165 * s, ground - 60 * s, ink);
    // Five lit windows, 12 units wide and 32 apart, drawn after the hall because they lie on top
    // of it.
    for (int k = 0; k < 5; ++k)
        c.Rect(fx + (15 + k * 32) * s, ground - 40 * s, fx + (27 + k * 32) * s, ground - 28 * s, glow);
    // A tank on the ridge, its gun to the left.
    const double tx = w * 0.40;
    c.Polygon(
        {{tx - 60 * s, ground}, {tx + 60 * s, ground}, {tx + 50 * s, ground - 22 * s}, {tx - 50 * s, ground - 22 * s}},
        ink);
    c.Ellipse(tx, ground - 28 * s, 28 * s, 14 * s, ink);
    // The barrel starts inside the turret, so the two join, and rises 10 units towards its muzzle
    // on the left.
    c.Line(tx - 20 * s, ground - 30 * s, tx - 95 * s, ground - 40 * s, 6 * s, ink);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The frame is decided before the silhouettes are considered, so it stays whole even
            // where a shape reaches the border. Elsewhere a canvas pixel with alpha 0 lets the sky
            // or hills show.
            const bool frame =
                x < BackdropFrame || y < BackdropFrame || x >= width - BackdropFrame || y >= height - BackdropFrame;
            if (frame)
                image.At(x, y) = BackdropBrass;
            else if (c.image.At(x, y).a != 0)
                image.At(x, y) = c.image.At(x, y);
        }
    return image;
}

bool IsMissionLabel(std::string_view label) {
    // The blank needs its own test because LabelGlyph gives nullptr for it as for unsupported
    // characters. An empty label passes.
    return std::all_of(label.begin(), label.end(), [](char c) { return c == ' ' || LabelGlyph(c) != nullptr; });
}

// Draws a framed field with a horizontal band in the edge colour and the label in the fill colour
// on it, set towards the right.
RgbaImage DrawMissionPicture(const std::string& name, int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge,
                             std::string_view label) {
    if (!IsMissionLabel(label)) throw EArtError(name + ": a mission picture's label holds letters, digits and blanks");
    // The band lies between five eighths and thirteen sixteenths of the height. At a height of 128
    // that is rows 80 to 103 with dots of 2, so the letters are 14 high and start at row 80 + (24
    // - 14) / 2 = 85.
    const int32_t bandTop = height * 5 / 8;
    const int32_t bandBottom = height * 13 / 16;
    const int32_t dot = std::max(1, height / 64);
    const int32_t labelWidth = LabelWidth(label, dot);
    // The band's height doubles as the space right of the label. The check below reserves it once,
    // so a label may start right at the picture's left side.
    const int32_t margin = bandBottom - bandTop;
    if (labelWidth + margin > width || GlyphRows * dot > bandBottom - bandTop)
        throw EArtError(name + ": the label " + std::string(label) + " does not fit the picture");
    RgbaImage image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool frame =
                x < BackdropFrame || y < BackdropFrame || x >= width - BackdropFrame || y >= height - BackdropFrame;
            image.At(x, y) = frame || (y >= bandTop && y < bandBottom) ? edge : fill;
        }
    const int32_t top = bandTop + (bandBottom - bandTop - GlyphRows * dot) / 2;
    DrawLabel(image, label, width - margin - labelWidth, top, dot, fill);
    return image;
}

bool IsSideEmblem(std::string_view emblem) {
    // DrawSidePicture draws the shield for anything that is not "star", so a further emblem needs
    // a branch there as well as a name here.
    return emblem == "star" || emblem == "shield";
}

RgbaImage DrawSidePicture(const std::string& name, int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge,
                          const std::string& emblem, std::string_view label) {
    if (!IsSideEmblem(emblem)) throw EArtError(name + ": unknown side emblem " + emblem);
    if (!IsMissionLabel(label)) throw EArtError(name + ": a side picture's label holds letters, digits and blanks");
    // The largest dots the height and the width allow, but at least 1. At 300 x 400 with four
    // letters the limits are 10 and 300 / 26 = 11, so the dot is 10. The added 2 keeps the divisor
    // above zero for an empty label.
    const int32_t dot = std::max(1, std::min(height / 40, width / (int32_t(label.size()) * GlyphAdvance + 2)));
    const int32_t labelWidth = LabelWidth(label, dot);
    // Still needed because the dot is forced up to 1: a long label or a low picture may not hold
    // even the smallest letters with this margin.
    if (labelWidth + 8 > width || GlyphRows * dot + 8 > height / 3)
        throw EArtError(name + ": the label " + std::string(label) + " does not fit the picture");
    // Percentages above 100 brighten, so the result is capped at 255. Unlike the shading in
    // DrawPanel, this sets the alpha to 255.
    auto shade = [](RgbaPixel p, int32_t percent) {
        auto c = [&](uint8_t v) { return uint8_t(std::min(255, v * percent / 100)); };
        return RgbaPixel{c(p.r), c(p.g), c(p.b), 255};
    };
    RgbaImage image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t inset = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
            // Falls from 110 percent in the top row to about 90 in the bottom one; halfway down
            // the fill is unchanged.
            RgbaPixel p = shade(fill, 90 + 20 * (height - y) / height);  // lighter towards the top
            if (inset < 2) p = edge;
            image.At(x, y) = p;
        }
    // The bevel: the inner band light along the top and left, dark along the bottom and right.
    for (int32_t y = 2; y < height - 2; ++y)
        for (int32_t x = 2; x < width - 2; ++x) {
            const bool band = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            if (!band) continue;
            // The narrowing limits cut the bevel diagonally at the top right and bottom left:
            // column 2 is lit down to row height - 5, column 3 one row less. What fails the test
            // is the dark part.
            const bool lit = (x < 4 && y < height - 4 - (x - 2)) || (y < 4 && x < width - 4 - (y - 2));
            image.At(x, y) = lit ? shade(edge, 140) : shade(edge, 55);
        }
    // The emblem is centred at 0.38 of the height to leave room for the label. At 400 x 400 it is
    // centred on row 152 with r = 104 and the shield ends at row 256, while a label with dots of
    // 10 starts at row 265.
    Canvas c(width, height, width / 2.0, height * 0.38);
    const double r = std::min(width, height) * 0.26;
    if (emblem == "star") {
        for (int k = 0; k < 48; ++k) {
            // Forty-eight short lines close the circle round the star; their thickness follows r,
            // so the ring scales with the emblem.
            const double a0 = k * 3.14159265 / 24, a1 = (k + 1) * 3.14159265 / 24;
            c.Line(std::cos(a0) * r, std::sin(a0) * r, std::cos(a1) * r, std::sin(a1) * r, r * 0.09, edge);
        }
        std::vector<Point> star;
        for (int k = 0; k < 10; ++k) {
            // Ten corners a tenth of a turn apart, starting straight up. Even ones lie on the
            // outer radius and odd ones on the inner, which gives five points.
            const double a = -3.14159265 / 2 + k * 3.14159265 / 5, rr = k % 2 == 0 ? r * 0.8 : r * 0.32;
            star.push_back({std::cos(a) * rr, std::sin(a) * rr});
        }
        c.Polygon(star, edge);
    } else {
        // Three layers that must stay in this order: the outline's shape in the edge colour, a
        // smaller one in darkened fill that leaves a border, and a crossbar over both.
        c.Polygon({{-r * 0.8, -r}, {r * 0.8, -r}, {r * 0.8, 0}, {0, r}, {-r * 0.8, 0}}, edge);
        c.Polygon(
            {{-r * 0.6, -r * 0.8}, {r * 0.6, -r * 0.8}, {r * 0.6, -r * 0.05}, {0, r * 0.72}, {-r * 0.6, -r * 0.05}},
            shade(fill, 80));
        c.Line(-r * 0.6, -r * 0.3, r * 0.6, -r * 0.3, r * 0.22, edge);
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (c.image.At(x, y).a != 0) image.At(x, y) = c.image.At(x, y);
    // Centred on three quarters of the height and drawn after the emblem has been copied in,
    // straight onto the picture.
    DrawLabel(image, label, (width - labelWidth) / 2, height * 3 / 4 - GlyphRows * dot / 2, dot, edge);
    return image;
}

namespace {

// These names must match the branches in DrawTreeShape. That chain has no final else, so a name
// added just here would pass the check and yield a picture of nothing but the key colour.
constexpr std::string_view TreeShapes[] = {"node", "ring", "solid",  "lcorner",  "rcorner",
                                           "disc", "star", "camera", "question", "frame"};

// Inside the box whose corners are cut by two pixels.
bool InCutBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Measures the steps to the nearest side in each direction. At every corner the three pixels
    // whose sum is 0 or 1 are cut, such as (0, 0), (1, 0) and (0, 1).
    const int32_t dx = std::min(x, width - 1 - x), dy = std::min(y, height - 1 - y);
    return dx + dy >= 2;
}

// The square of the distance from the picture's centre, in half pixels.
int32_t CentreDistance(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Doubling keeps the centre of an even-sized picture exact in integers: at width 20, x = 9
    // gives -1 and x = 10 gives 1. Callers must compare with a squared limit that is also in half
    // pixels.
    const int32_t dx = 2 * x + 1 - width, dy = 2 * y + 1 - height;
    return dx * dx + dy * dy;
}

}  // namespace

bool IsTreeShape(std::string_view shape) {
    return std::find(std::begin(TreeShapes), std::end(TreeShapes), shape) != std::end(TreeShapes);
}

// Draws one frame of a medal that grows from small to full size, a rimmed disc with a four-pointed
// star once there is room for it.
RgbaImage DrawMedal(const std::string& name, int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge,
                    int32_t step, int32_t steps) {
    if (width < 4 || height < 4) throw EArtError(name + ": a medal needs 4 x 4 pixels");
    // Frames count from 0, so the last valid one is steps - 1. A count of zero is refused here,
    // before the division below.
    if (steps <= 0 || step < 0 || step >= steps) throw EArtError(name + ": no such medal frame");
    RgbaImage image(width, height, InterfaceKeyColour);
    // In a 20 x 20 picture with five steps the diameters are 4, 8, 12, 16 and 20. The floor of 2
    // keeps something visible when the first frames would round down to nothing.
    const int32_t diameter = std::max(2, std::min(width, height) * (step + 1) / steps);
    // Twice the pixel distances, so that the centre of an even-sized picture falls between pixels.
    const int32_t r2 = diameter, cx2 = width, cy2 = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
            const int32_t d = dx * dx + dy * dy;
            if (d > r2 * r2) continue;
            // The 4 is in half pixels, so the rim is two pixels wide.
            const bool rim = d > (r2 - 4) * (r2 - 4);
            const int32_t ax = std::abs(dx), ay = std::abs(dy);
            // Two thin diamonds, one lying and one upright, each three times as long as wide, make
            // the four points. The last term trims their tips: at a diameter of 20 the sum of the
            // distances may not pass 15. Below a diameter of 8 the star is left out.
            const bool star = diameter >= 8 && (ax + 3 * ay <= r2 || 3 * ax + ay <= r2) && ax + ay <= r2 * 3 / 4;
            image.At(x, y) = rim || star ? edge : fill;
        }
    return image;
}

// Each pixel is decided on its own by the branch of the named shape; pixels a branch does not set
// stay in the key colour.
RgbaImage DrawTreeShape(const std::string& name, const std::string& shape, int32_t width, int32_t height,
                        RgbaPixel fill, RgbaPixel edge) {
    if (!IsTreeShape(shape)) throw EArtError(name + ": unknown tree shape " + shape);
    // A solid fill works at any size, while the other shapes need 4 pixels for borders of 2 on
    // both sides.
    const int32_t least = shape == "solid" ? 1 : 4;
    if (width < least || height < least)
        throw EArtError(name + ": the shape " + shape + " needs " + std::to_string(least) + " x " +
                        std::to_string(least) + " pixels");
    RgbaImage image(width, height, InterfaceKeyColour);
    const int32_t radius = std::min(width, height);  // the disc's diameter, in pixels
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // A reference into the image, so the assignments in the branches below write the
            // picture directly.
            RgbaPixel& at = image.At(x, y);
            const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            if (shape == "solid") {
                at = fill;
            } else if (shape == "node") {
                if (InCutBox(x, y, width, height)) at = border ? edge : fill;
            } else if (shape == "ring") {
                // The outline of the node alone: both have the cut corners, but here the inside
                // stays in the key colour. The "frame" below keeps its corners.
                if (InCutBox(x, y, width, height) && border) at = fill;
            } else if (shape == "frame") {
                if (border) at = fill;
            } else if (shape == "lcorner" || shape == "rcorner") {
                // A corner is a bar three pixels high across the top and a leg four pixels wide
                // down the left or the right side.
                const bool down = shape == "lcorner" ? x < 4 : x >= width - 4;
                if (y < 3 || down) at = fill;
            } else if (shape == "disc" || shape == "question") {
                // The smaller side is passed as both width and height, so in an oblong picture the
                // disc sits in the top left square and the rest keeps the key colour.
                const int32_t distance = CentreDistance(x, y, radius, radius);
                if (x >= radius || y >= radius || distance > radius * radius) continue;
                // Two half pixels, so this rim is one pixel wide. Just the "disc" shows it; the
                // question mark's disc is plain fill.
                const bool rim = distance > (radius - 2) * (radius - 2);
                at = rim && shape == "disc" ? edge : fill;
                if (shape == "question") {
                    // A hook over a stem and a dot, scaled to the disc.
                    const int32_t u = x * 8 / radius, v = y * 8 / radius;
                    const bool hook = (v == 1 && u >= 3 && u <= 4) || (v == 2 && (u == 2 || u == 5)) ||
                                      (v == 3 && u == 5) || (v == 4 && u == 4);
                    const bool stem = u == 4 && v == 5;
                    const bool dot = u == 4 && v == 7;
                    if (hook || stem || dot) at = edge;
                }
            } else if (shape == "star") {
                const int32_t middle = height / 2;
                // The distance to the nearer end limits how far a column reaches above and below
                // the middle row. The middle row spans the full width in the edge colour, and
                // every row away from it is one pixel shorter at each end: at 12 x 12, row 4
                // covers x 2 to 9.
                const int32_t fromEnd = std::min(x, width - 1 - x);
                if (std::abs(y - middle) <= fromEnd) at = y == middle ? edge : fill;
            } else if (shape == "camera") {
                const int32_t top = height / 4;
                // The finder is a block on top, in the second quarter of the width; the box below
                // it stays one pixel off the left, right and bottom sides.
                const bool finder = y < top && x >= width / 4 && x < width / 2;
                const bool box = y >= top && y < height - 1 && x >= 1 && x < width - 1;
                if (!finder && !box) continue;
                at = fill;
                const int32_t lens = (height - top) / 2;
                const int32_t cx = width / 2, cy = top + (height - 1 - top) / 2;
                // The lens is a square in the middle of the box. At 20 x 20, top is 5, lens 7 and
                // the centre (10, 12), so it covers x 7 to 13 and y 9 to 15. Requiring `box` keeps
                // it out of the finder.
                if (box && std::abs(x - cx) < lens / 2 + 1 && std::abs(y - cy) < lens / 2 + 1) at = edge;
            }
        }
    return image;
}

namespace {

// The figures, 12 x 11, '#' the figure, '.' the key colour: a hunched apeman, a standing human, a vehicle on wheels, a
// house, a flask.
constexpr const char* DebriefingFigures[5][11] = {
    {"....###.....", "...#####....", "...#####....", "..#######...", ".#########..", "#####.#####.", "#.#####..#..",
     "..#####.....", "..##..##....", ".##....##...", ".##....##..."},
    {".....##.....", "....####....", ".....##.....", "...######...", "..#.####.#..", "..#.####.#..", "....####....",
     "....#..#....", "....#..#....", "....#..#....", "...##..##..."},
    {"............", "....####....", "...######...", "###########.", "############", "############", "############",
     ".##......##.", "#..#....#..#", "#..#....#..#", ".##......##."},
    {".....##.....", "....####....", "...######...", "..########..", ".##########.", "..########..", "..##.##.##..",
     "..##.##.##..", "..########..", "..###..###..", "..###..###.."},
    {"....####....", ".....##.....", ".....##.....", ".....##.....", "....####....", "...######...", "..########..",
     ".##########.", ".##########.", ".##########.", "..########.."},
};
// Side 0 neutral, then the nine side colours of the default rules' order.
constexpr RgbaPixel DebriefingSideColours[9] = {{160, 160, 160, 255}, {60, 110, 230, 255}, {210, 50, 40, 255},
                                                {230, 200, 40, 255},  {40, 170, 60, 255},  {150, 70, 190, 255},
                                                {230, 130, 30, 255},  {40, 190, 200, 255}, {240, 240, 240, 255}};
// One outline colour for all sides, so that even the lightest side colour stands out from its
// surroundings.
constexpr RgbaPixel DebriefingOutline{24, 24, 24, 255};

}  // namespace

// Draws a grid with one row per kind of figure and one column per side, the column choosing the
// colour of the figure's inside.
RgbaImage DrawDebriefingIcons(const std::string& name, int32_t width, int32_t height) {
    // The size must match exactly because the figures are fixed bitmaps that are not scaled.
    if (width != 9 * DebriefingIconWidth || height != 5 * DebriefingIconHeight)
        throw EArtError(name + ": the debriefing icons are 9 x 5 cells of 14 x 13 pixels (126 x 65)");
    RgbaImage image(width, height, InterfaceKeyColour);
    for (int32_t kind = 0; kind < 5; ++kind) {
        for (int32_t side = 0; side < 9; ++side) {
            // A figure of 12 x 11 in a cell of 14 x 13 leaves one pixel free all round, so
            // neighbouring figures never touch.
            const int32_t x0 = side * DebriefingIconWidth + 1, y0 = kind * DebriefingIconHeight + 1;
            // The range tests come before the table lookup, so asking about a neighbour outside
            // the bitmap gives false instead of reading past it. Figure pixels on the bitmap's
            // border therefore count as rim.
            const auto filled = [&](int32_t x, int32_t y) {
                return x >= 0 && y >= 0 && x < 12 && y < 11 && DebriefingFigures[kind][y][x] == '#';
            };
            for (int32_t y = 0; y < 11; ++y) {
                for (int32_t x = 0; x < 12; ++x) {
                    // Empty pixels are skipped and keep the key colour, gaps inside a figure
                    // included; the figure's pixels next to such a gap are outlined too.
                    if (!filled(x, y)) continue;
                    // The figure's rim is outlined, its inside in the side's colour.
                    const bool rim = !filled(x - 1, y) || !filled(x + 1, y) || !filled(x, y - 1) || !filled(x, y + 1);
                    image.At(x0 + x, y0 + y) = rim ? DebriefingOutline : DebriefingSideColours[side];
                }
            }
        }
    }
    return image;
}

}  // namespace art

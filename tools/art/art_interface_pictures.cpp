#include "tools/art/art_interface_pictures.h"

#include <algorithm>
#include <array>
#include <cstdlib>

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

constexpr int32_t ScrollCell = 16;
constexpr int32_t HintPieceX = 34, HintPieceY = 76, HintPieceSide = 20;

constexpr int32_t FaceIconWidth = 8;
constexpr int32_t FaceIconMinHeight = 20;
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

constexpr int32_t BackdropSquare = 50;
constexpr int32_t BackdropFrame = 2;
constexpr RgbaPixel BackdropDark{0x1C, 0x24, 0x30, 255};
constexpr RgbaPixel BackdropLight{0x2A, 0x36, 0x44, 255};
constexpr RgbaPixel BackdropBrass{0xC8, 0xA0, 0x50, 255};

constexpr int32_t PanelBorder = 2;

// A raised square cell at (x0, y0): a one-pixel edge round a fill.
void DrawScrollCell(RgbaImage& image, int32_t x0, int32_t y0, RgbaPixel fill) {
    for (int32_t y = 0; y < ScrollCell; ++y)
        for (int32_t x = 0; x < ScrollCell; ++x) {
            const bool rim = x == 0 || y == 0 || x == ScrollCell - 1 || y == ScrollCell - 1;
            image.At(x0 + x, y0 + y) = rim ? ScrollCellEdge : fill;
        }
}

enum class ArrowPointing { Up, Down, Left, Right };

// A triangle six rows deep in the middle of the cell, its point towards `pointing`.
void DrawScrollArrow(RgbaImage& image, int32_t x0, int32_t y0, ArrowPointing pointing) {
    DrawScrollCell(image, x0, y0, ScrollCellFill);
    for (int32_t row = 0; row < 6; ++row)
        for (int32_t across = 7 - row; across <= 8 + row; ++across) {
            const int32_t along = 5 + row;  // from the point
            int32_t x = across, y = along;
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
    for (int32_t y : {5, 8, 11})
        for (int32_t x = 4; x <= 11; ++x) image.At(x0 + x, y0 + y) = ScrollMark;
}

// A disc with an exclamation mark.
void DrawHintPiece(RgbaImage& image, int32_t x0, int32_t y0) {
    for (int32_t y = 0; y < HintPieceSide; ++y)
        for (int32_t x = 0; x < HintPieceSide; ++x) {
            const int32_t dx = 2 * x + 1 - HintPieceSide, dy = 2 * y + 1 - HintPieceSide;
            const int32_t distance = dx * dx + dy * dy;  // in half pixels, squared
            if (distance > 19 * 19) continue;
            const bool mark = (x == 9 || x == 10) && ((y >= 4 && y <= 11) || y == 14 || y == 15);
            image.At(x0 + x, y0 + y) = distance > 17 * 17 || mark ? HintInk : HintDisc;
        }
}

}  // namespace

RgbaImage DrawPanel(int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge, PanelSides sides) {
    RgbaImage image(width, height, fill);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool border = (sides.left && x < PanelBorder) || (sides.top && y < PanelBorder) ||
                                (sides.right && x >= width - PanelBorder) ||
                                (sides.bottom && y >= height - PanelBorder);
            if (border) image.At(x, y) = edge;
        }
    return image;
}

RgbaImage DrawScrollbarPicture(const std::string& name, int32_t width, int32_t height) {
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

RgbaImage DrawFaceIcons(const std::string& name, int32_t width, int32_t height) {
    if (width % FaceIconWidth != 0 || height < FaceIconMinHeight)
        throw EArtError(name + ": status icons are " + std::to_string(FaceIconWidth) + " pixels wide and at least " +
                        std::to_string(FaceIconMinHeight) + " high, side by side");
    RgbaImage image(width, height, InterfaceKeyColour);
    for (int32_t icon = 0; icon < width / FaceIconWidth; ++icon) {
        const RgbaPixel colour = FaceIconColours[static_cast<size_t>(icon) % FaceIconColours.size()];
        const int32_t x0 = icon * FaceIconWidth;
        // A bar one pixel in from the cell's sides, its corners cut.
        for (int32_t y = 1; y < height - 1; ++y)
            for (int32_t x = 1; x < FaceIconWidth - 1; ++x) {
                const bool corner = (x == 1 || x == FaceIconWidth - 2) && (y == 1 || y == height - 2);
                if (corner) continue;
                const bool rim = x == 1 || x == FaceIconWidth - 2 || y == 1 || y == height - 2;
                image.At(x0 + x, y) = rim ? FaceIconOutline : colour;
            }
    }
    return image;
}

RgbaImage DrawStrip(const std::string& name, int32_t width, int32_t height, int32_t across, int32_t down,
                    RgbaPixel fill, RgbaPixel edge, PanelSides sides) {
    if (across <= 0 || down <= 0 || width % across != 0 || height % down != 0)
        throw EArtError(name + ": a strip's size divides into its cells");
    const int32_t cw = width / across, ch = height / down;
    RgbaImage image(width, height);
    for (int32_t cell = 0; cell < across * down; ++cell) {
        auto lighter = [&](uint8_t c) { return static_cast<uint8_t>(std::min(255, c + 24 * cell)); };
        const RgbaPixel shade{lighter(fill.r), lighter(fill.g), lighter(fill.b), fill.a};
        const RgbaImage piece = DrawPanel(cw, ch, shade, edge, sides);
        const int32_t x0 = (cell % across) * cw, y0 = (cell / across) * ch;
        for (int32_t y = 0; y < ch; ++y)
            for (int32_t x = 0; x < cw; ++x) image.At(x0 + x, y0 + y) = piece.At(x, y);
    }
    return image;
}

namespace {

// The digits of the icon sheet, 3 x 5, top row first, the high bit on the left.
constexpr uint8_t SheetDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
                                        {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
                                        {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
constexpr RgbaPixel StateColours[5] = {
    {80, 80, 80, 255}, {40, 90, 40, 255}, {60, 140, 60, 255}, {150, 120, 30, 255}, {30, 60, 30, 255}};
constexpr RgbaPixel SheetRim{16, 24, 16, 255};
constexpr RgbaPixel SheetDigit{230, 240, 220, 255};

}  // namespace

RgbaImage DrawIconSheet(const std::string& name, int32_t width, int32_t height, int32_t iconWidth, int32_t iconHeight) {
    if (iconWidth < 10 || iconHeight < 12 || width != 10 * iconWidth || height % iconHeight != 0)
        throw EArtError(name + ": an icon sheet is ten cells of at least 10 x 12 across and whole rows down");
    RgbaImage image(width, height);
    const int32_t rows = height / iconHeight;
    for (int32_t half = 0; half < 2; ++half)
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < 5; ++column) {
                const int32_t x0 = (half * 5 + column) * iconWidth, y0 = row * iconHeight;
                for (int32_t y = 0; y < iconHeight; ++y)
                    for (int32_t x = 0; x < iconWidth; ++x) {
                        const bool rim = x == 0 || y == 0 || x == iconWidth - 1 || y == iconHeight - 1;
                        image.At(x0 + x, y0 + y) = rim ? SheetRim : StateColours[column];
                    }
                const std::string number = std::to_string(half * rows + row);
                const int32_t dot = iconWidth >= 8 * static_cast<int32_t>(number.size()) + 2 ? 2 : 1;
                const int32_t textWidth = static_cast<int32_t>(number.size()) * 4 * dot - dot;
                int32_t x = x0 + (iconWidth - textWidth) / 2;
                const int32_t y = y0 + (iconHeight - 5 * dot) / 2;
                for (char c : number) {
                    const uint8_t* glyph = SheetDigits[c - '0'];
                    for (int32_t gy = 0; gy < 5; ++gy)
                        for (int32_t gx = 0; gx < 3; ++gx) {
                            if (((glyph[gy] >> (2 - gx)) & 1) == 0) continue;
                            for (int32_t d = 0; d < dot * dot; ++d) {
                                const int32_t px = x + gx * dot + d % dot, py = y + gy * dot + d / dot;
                                if (px > x0 && px < x0 + iconWidth - 1 && py > y0 && py < y0 + iconHeight - 1)
                                    image.At(px, py) = SheetDigit;
                            }
                        }
                    x += 4 * dot;
                }
            }
    return image;
}

RgbaImage DrawBackdrop(int32_t width, int32_t height) {
    RgbaImage image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool frame =
                x < BackdropFrame || y < BackdropFrame || x >= width - BackdropFrame || y >= height - BackdropFrame;
            const bool even = (x / BackdropSquare + y / BackdropSquare) % 2 == 0;
            image.At(x, y) = frame ? BackdropBrass : even ? BackdropDark : BackdropLight;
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
constexpr int32_t GlyphColumns = 5;
constexpr int32_t GlyphRows = 7;
// A glyph's advance: its columns and one column of space.
constexpr int32_t GlyphAdvance = GlyphColumns + 1;

// The glyph of a label character, nullptr for a blank.
const uint8_t* LabelGlyph(char c) {
    if (c >= '0' && c <= '9') return LabelGlyphs[c - '0'];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return LabelGlyphs[10 + (c - 'A')];
    return nullptr;
}

}  // namespace

bool IsMissionLabel(std::string_view label) {
    return std::all_of(label.begin(), label.end(), [](char c) { return c == ' ' || LabelGlyph(c) != nullptr; });
}

RgbaImage DrawMissionPicture(const std::string& name, int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge,
                             std::string_view label) {
    if (!IsMissionLabel(label)) throw EArtError(name + ": a mission picture's label holds letters, digits and blanks");
    const int32_t bandTop = height * 5 / 8;
    const int32_t bandBottom = height * 13 / 16;
    const int32_t dot = std::max(1, height / 64);
    const int32_t labelWidth = static_cast<int32_t>(label.size()) * GlyphAdvance * dot - dot;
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
    int32_t left = width - margin - labelWidth;
    for (char c : label) {
        if (const uint8_t* glyph = LabelGlyph(c)) {
            for (int32_t row = 0; row < GlyphRows; ++row)
                for (int32_t column = 0; column < GlyphColumns; ++column) {
                    if (((glyph[row] >> (GlyphColumns - 1 - column)) & 1) == 0) continue;
                    for (int32_t py = 0; py < dot; ++py)
                        for (int32_t px = 0; px < dot; ++px)
                            image.At(left + column * dot + px, top + row * dot + py) = fill;
                }
        }
        left += GlyphAdvance * dot;
    }
    return image;
}

namespace {

constexpr std::string_view TreeShapes[] = {"node", "ring", "solid",  "lcorner",  "rcorner",
                                           "disc", "star", "camera", "question", "frame"};

// Inside the box whose corners are cut by two pixels.
bool InCutBox(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t dx = std::min(x, width - 1 - x), dy = std::min(y, height - 1 - y);
    return dx + dy >= 2;
}

// The square of the distance from the picture's centre, in half pixels.
int32_t CentreDistance(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t dx = 2 * x + 1 - width, dy = 2 * y + 1 - height;
    return dx * dx + dy * dy;
}

}  // namespace

bool IsTreeShape(std::string_view shape) {
    return std::find(std::begin(TreeShapes), std::end(TreeShapes), shape) != std::end(TreeShapes);
}

RgbaImage DrawMedal(const std::string& name, int32_t width, int32_t height, RgbaPixel fill, RgbaPixel edge,
                    int32_t step, int32_t steps) {
    if (width < 4 || height < 4) throw EArtError(name + ": a medal needs 4 x 4 pixels");
    if (steps <= 0 || step < 0 || step >= steps) throw EArtError(name + ": no such medal frame");
    RgbaImage image(width, height, InterfaceKeyColour);
    const int32_t diameter = std::max(2, std::min(width, height) * (step + 1) / steps);
    // Twice the pixel distances, so that the centre of an even-sized picture falls between pixels.
    const int32_t r2 = diameter, cx2 = width, cy2 = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
            const int32_t d = dx * dx + dy * dy;
            if (d > r2 * r2) continue;
            const bool rim = d > (r2 - 4) * (r2 - 4);
            const int32_t ax = std::abs(dx), ay = std::abs(dy);
            const bool star = diameter >= 8 && (ax + 3 * ay <= r2 || 3 * ax + ay <= r2) && ax + ay <= r2 * 3 / 4;
            image.At(x, y) = rim || star ? edge : fill;
        }
    return image;
}

RgbaImage DrawTreeShape(const std::string& name, const std::string& shape, int32_t width, int32_t height,
                        RgbaPixel fill, RgbaPixel edge) {
    if (!IsTreeShape(shape)) throw EArtError(name + ": unknown tree shape " + shape);
    const int32_t least = shape == "solid" ? 1 : 4;
    if (width < least || height < least)
        throw EArtError(name + ": the shape " + shape + " needs " + std::to_string(least) + " x " +
                        std::to_string(least) + " pixels");
    RgbaImage image(width, height, InterfaceKeyColour);
    const int32_t radius = std::min(width, height);  // the disc's diameter, in pixels
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            RgbaPixel& at = image.At(x, y);
            const bool border = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            if (shape == "solid") {
                at = fill;
            } else if (shape == "node") {
                if (InCutBox(x, y, width, height)) at = border ? edge : fill;
            } else if (shape == "ring") {
                if (InCutBox(x, y, width, height) && border) at = fill;
            } else if (shape == "frame") {
                if (border) at = fill;
            } else if (shape == "lcorner" || shape == "rcorner") {
                const bool down = shape == "lcorner" ? x < 4 : x >= width - 4;
                if (y < 3 || down) at = fill;
            } else if (shape == "disc" || shape == "question") {
                const int32_t distance = CentreDistance(x, y, radius, radius);
                if (x >= radius || y >= radius || distance > radius * radius) continue;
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
                const int32_t fromEnd = std::min(x, width - 1 - x);
                if (std::abs(y - middle) <= fromEnd) at = y == middle ? edge : fill;
            } else if (shape == "camera") {
                const int32_t top = height / 4;
                const bool finder = y < top && x >= width / 4 && x < width / 2;
                const bool box = y >= top && y < height - 1 && x >= 1 && x < width - 1;
                if (!finder && !box) continue;
                at = fill;
                const int32_t lens = (height - top) / 2;
                const int32_t cx = width / 2, cy = top + (height - 1 - top) / 2;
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
constexpr RgbaPixel DebriefingOutline{24, 24, 24, 255};

}  // namespace

RgbaImage DrawDebriefingIcons(const std::string& name, int32_t width, int32_t height) {
    if (width != 9 * DebriefingIconWidth || height != 5 * DebriefingIconHeight)
        throw EArtError(name + ": the debriefing icons are 9 x 5 cells of 14 x 13 pixels (126 x 65)");
    RgbaImage image(width, height, InterfaceKeyColour);
    for (int32_t kind = 0; kind < 5; ++kind) {
        for (int32_t side = 0; side < 9; ++side) {
            const int32_t x0 = side * DebriefingIconWidth + 1, y0 = kind * DebriefingIconHeight + 1;
            const auto filled = [&](int32_t x, int32_t y) {
                return x >= 0 && y >= 0 && x < 12 && y < 11 && DebriefingFigures[kind][y][x] == '#';
            };
            for (int32_t y = 0; y < 11; ++y) {
                for (int32_t x = 0; x < 12; ++x) {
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

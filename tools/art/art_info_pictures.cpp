/*
 * Draws the unit info panel's pictures with integer pixel loops, all shades being derived from the
 * caller's fill and edge colours except one fixed accent. DrawInfoPicture tests the shape name
 * branch by branch; each branch checks its size through Need before allocating an image, then
 * paints a background and lays small character bitmaps over it. Bevelled fields come from
 * DrawPanel and command glyphs from SmallCommandGlyphOf, both in the interface pictures code. The
 * list behind IsInfoShape and the branches are separate, so a new shape has to be added to both.
 */
#include "tools/art/art_info_pictures.h"

#include <algorithm>
#include <array>

#include "tools/art/art_error.h"
#include "tools/art/art_interface_pictures.h"

namespace art {
namespace {

constexpr std::array<std::string_view, 9> InfoShapes = {"defend",   "level",      "occupation", "power",       "params",
                                                        "skillbar", "skillicons", "progress",   "smallbuttons"};

// Moves each channel k percent of its remaining way to 255, so k from 0 to 100 cannot overflow: 55
// with k = 70 gives 55 + 200 * 70 / 100 = 195. Alpha is kept.
RgbaPixel InfoLighter(RgbaPixel c, int32_t k) {
    auto up = [&](uint8_t v) { return uint8_t(v + (255 - v) * k / 100); };
    return {up(c.r), up(c.g), up(c.b), c.a};
}
// Scales each channel to (100 - k) percent, rounding down: 200 with k = 35 gives 130. Alpha is
// kept.
RgbaPixel InfoDarker(RgbaPixel c, int32_t k) {
    auto down = [&](uint8_t v) { return uint8_t(v * (100 - k) / 100); };
    return {down(c.r), down(c.g), down(c.b), c.a};
}

// A small bitmap, '#' set, drawn with its top-left at (x, y).
template <size_t Rows>
void Stamp(RgbaImage& image, const std::array<const char*, Rows>& rows, int32_t x, int32_t y, RgbaPixel ink) {
    // A row ends at its terminating zero, so bitmaps of any width work. Pixels beyond the image
    // are skipped, and characters other than '#' leave the background as it is.
    for (size_t r = 0; r < Rows; ++r)
        for (int32_t c = 0; rows[r][c] != 0; ++c) {
            const int32_t px = x + c, py = y + int32_t(r);
            if (rows[r][c] == '#' && px >= 0 && py >= 0 && px < image.width && py < image.height)
                image.At(px, py) = ink;
        }
}

using Sign = std::array<const char*, 6>;
constexpr Sign Shield = {"######", "######", "######", ".####.", ".####.", "..##.."};
constexpr Sign RisingSteps = {".....#", "....##", "...###", "..####", ".#####", "######"};
constexpr Sign Figures = {"##..##", "##..##", "......", "##..##", "##..##", "##..##"};
constexpr Sign Bolt = {"...##.", "..##..", ".####.", "..##..", ".##...", ".#...."};
constexpr Sign FigureSign = {"..##..", "..##..", ".####.", "#.##.#", "..##..", ".#..#."};
constexpr Sign VehicleSign = {"......", ".###..", "######", "######", ".#..#.", "......"};
constexpr Sign HouseSign = {"..##..", ".####.", "######", "#.##.#", "#.##.#", "######"};
using Tool = std::array<const char*, 6>;
// Indexed by the row of the skill icons; the signs are 8 wide and 6 high, the sizes the centring
// there uses.
constexpr std::array<Tool, 4> SkillSigns = {{
    {"........", "......#.", "########", "###.....", "##......", "........"},  // combat: a rifle
    {".####...", ".####...", "..##....", "..##....", "..##....", "..##...."},  // engineering: a hammer
    {"##...##.", ".#####..", "..##....", "..##....", "..##....", "..##...."},  // mechanics: a wrench
    {"..##....", "..##....", ".####...", "######..", "######..", ".####..."},  // science: a flask
}};

void Need(bool fits, const std::string& name, const std::string& why) {
    if (!fits) throw EArtError(name + ": " + why);
}

}  // namespace

bool IsInfoShape(std::string_view shape) {
    return std::find(InfoShapes.begin(), InfoShapes.end(), shape) != InfoShapes.end();
}

RgbaImage DrawInfoPicture(const std::string& name, std::string_view shape, int32_t width, int32_t height,
                          RgbaPixel fill, RgbaPixel edge) {
    const PanelSides all{true, true, true, true};
    const RgbaPixel ink = InfoLighter(fill, 70);
    if (shape == "defend" || shape == "level" || shape == "occupation" || shape == "power") {
        Need(width >= 8 && height >= 8, name, "an icon is at least 8 x 8");
        RgbaImage image = DrawPanel(width, height, fill, edge, all);
        const Sign& sign = shape == "defend"       ? Shield
                           : shape == "level"      ? RisingSteps
                           : shape == "occupation" ? Figures
                                                   : Bolt;
        // The sign is a 6 x 6 bitmap. In the smallest icon, 8 x 8, it starts at pixel 1 and clears
        // just the bevel's outer ring.
        Stamp(image, sign, (width - 6) / 2, (height - 6) / 2, ink);
        return image;
    }
    if (shape == "params") {
        Need(width >= 24 && height >= 8, name, "the parameters' row is at least 24 x 8");
        RgbaImage image = DrawPanel(width, height, fill, edge, all);
        // Rounded down, so spare pixels stay at the right: a width of 50 gives columns of 16,
        // dividers at x = 16 and 32 and signs at 5, 21 and 37.
        const int32_t column = width / 3;
        for (int32_t c = 0; c < 3; ++c) {
            if (c > 0)
                for (int32_t y = 2; y < height - 2; ++y) image.At(c * column, y) = edge;
            const Sign& sign = c == 0 ? FigureSign : c == 1 ? VehicleSign : HouseSign;
            Stamp(image, sign, c * column + (column - 6) / 2, (height - 6) / 2, ink);
        }
        return image;
    }
    if (shape == "skillbar") {
        Need(width >= 10 && height >= 3, name, "a skill bar is at least 10 x 3");
        RgbaImage image(width, height, fill);
        // The notch test below finds the first pixel at or past each tenth of the width. At width
        // 100 it marks x = 9, 19 and so on to 89; the bar's own end gets no notch.
        for (int32_t x = 0; x < width; ++x) {
            image.At(x, 0) = InfoLighter(fill, 40);
            image.At(x, height - 1) = InfoDarker(fill, 40);
            // A notch at the end of each of the ten levels.
            if ((x + 1) * 10 % width < 10 && x + 1 < width)
                for (int32_t y = 1; y < height - 1; ++y) image.At(x, y) = InfoDarker(fill, 25);
        }
        return image;
    }
    if (shape == "skillicons") {
        Need(width % 3 == 0 && height % 4 == 0 && width / 3 >= 8 && height / 4 >= 6, name,
             "skill icons are 3 columns and 4 rows of at least 8 x 6");
        RgbaImage image(width, height);
        const int32_t cw = width / 3, ch = height / 4;
        for (int32_t column = 0; column < 3; ++column)
            for (int32_t row = 0; row < 4; ++row) {
                // Plain, highlighted (the edge colour, the sign dark) and dimmed.
                const RgbaPixel field = column == 1 ? edge : column == 2 ? InfoDarker(fill, 35) : fill;
                const RgbaPixel sign = column == 1 ? InfoDarker(edge, 70) : column == 2 ? fill : ink;
                // DrawPanel returns a whole picture, so each cell is drawn apart and copied in;
                // the sign is stamped after the copy or it would be painted over.
                const RgbaImage cell = DrawPanel(cw, ch, field, InfoDarker(field, 35), all);
                for (int32_t y = 0; y < ch; ++y)
                    for (int32_t x = 0; x < cw; ++x) image.At(column * cw + x, row * ch + y) = cell.At(x, y);
                Stamp(image, SkillSigns[size_t(row)], column * cw + (cw - 8) / 2, row * ch + (ch - 6) / 2, sign);
            }
        return image;
    }
    if (shape == "progress") {
        Need(height >= 4 && height % 2 == 0, name, "a progress bar has an even height of at least 4");
        RgbaImage image(width, height);
        const int32_t half = height / 2;
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y = 0; y < half; ++y)  // the empty trough, its top in shadow
                image.At(x, y) = y == 0 ? InfoDarker(edge, 40) : edge;
            for (int32_t y = half; y < height; ++y) {  // the full bar, lit along its top, with a mark every 8
                RgbaPixel p = y == half ? InfoLighter(fill, 40) : y == height - 1 ? InfoDarker(fill, 30) : fill;
                // The marks darken whatever shade the row has, the shaded bottom row included, but
                // leave the lit top row unbroken.
                if (x % 8 == 7 && y != half) p = InfoDarker(p, 15);
                image.At(x, y) = p;
            }
        }
        return image;
    }
    if (shape == "smallbuttons") {
        Need(width >= 4 && height % width == 0, name, "small buttons are square cells one below the other");
        // Each cell a button in relief (lit along the top and left, shaded along the bottom and right) with the
        // glyph of the command whose picture number is the cell's row, in dots as large as the cell holds; the
        // commands that share a glyph show their place in its run as accent dots along the shaded edges.
        RgbaImage image(width, height);
        const RgbaPixel lit = InfoLighter(fill, 45), shade = InfoDarker(fill, 45);
        const RgbaPixel accent{232, 184, 64, 255};
        // Whole dots only: width 16 gives dots of 2 and an inset of 2, width 20 dots of 3 and an
        // inset of 1. Below width 8 the dot is 0 and the glyph is left out.
        const int32_t dot = (width - 2) / SmallGlyphSize, inset = (width - dot * SmallGlyphSize) / 2;
        for (int32_t k = 0; k < height / width; ++k) {
            const int32_t y0 = k * width;
            for (int32_t y = 0; y < width; ++y)
                for (int32_t x = 0; x < width; ++x)
                    image.At(x, y0 + y) = (x == 0 || y == 0) ? lit : (x == width - 1 || y == width - 1) ? shade : fill;
            const SmallCommandGlyph glyph = SmallCommandGlyphOf(k);
            for (int32_t r = 0; r < SmallGlyphSize; ++r)
                for (int32_t c = 0; c < SmallGlyphSize; ++c) {
                    const char mark = glyph.rows[size_t(r)][c];
                    if (mark == '.' || dot == 0) continue;
                    for (int32_t py = 0; py < dot; ++py)
                        for (int32_t px = 0; px < dot; ++px)
                            image.At(inset + c * dot + px, y0 + inset + r * dot + py) = mark == '+' ? accent : edge;
                }
            if (glyph.place > 0 && width >= SmallGlyphSize + 2) {
                // The bottom edge shows the place modulo width - 2, the right edge how many times
                // it wrapped. At width 16, place 72 gives p = 71: the bottom dot is at x = 2 and
                // the right one at y = 5 in the cell. The clamp keeps the right dot above the
                // corner.
                const int32_t p = glyph.place - 1;
                image.At(1 + p % (width - 2), y0 + width - 1) = accent;
                if (p >= width - 2) image.At(width - 1, y0 + 1 + std::min(width - 3, p / (width - 2) - 1)) = accent;
            }
        }
        return image;
    }
    // Reached when no branch matched, so an unknown shape raises this whatever its size.
    throw EArtError(name + ": unknown info panel picture " + std::string(shape));
}

}  // namespace art

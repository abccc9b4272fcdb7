/*
 * Draws the small marks of the game's screen, such as selection brackets, status bars, logos and
 * effects, from shapes in code rather than from stored pictures. MarkFamilyOf turns a folded path
 * into a family name, MarkGeometryOf gives that family its frame size and the offset of its mark
 * point, and DrawMarkFrame takes the same geometry and passes frame n on to the family's drawing
 * function. The drawing functions keep no state, so a frame depends on its arguments alone. An
 * empty family name means the path is not one of these marks, and it has to be tested for before
 * drawing, because the last two functions treat an unknown family as a shimmer.
 */
#include "tools/art/art_mark_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "tools/art/art_canvas.h"

namespace art {
namespace {

constexpr double MarkPi = 3.14159265358979323846;

bool MarkStarts(const std::string& s, std::string_view p) {
    return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

// The last part of a backslash path: "MISC\TALK" gives "TALK". Without a backslash the whole
// string comes back, and a path that ends in one gives an empty string, which matters to callers
// that use back() on the result.
std::string MarkFile(const std::string& s) {
    const size_t at = s.find_last_of('\\');
    return at == std::string::npos ? s : s.substr(at + 1);
}

RgbaPixel Fix(Fixed c) {
    return FixedColour(c);
}
RgbaPixel MarkGrey(int32_t step) {
    // The clamp means a step outside 0 to 23 takes the darkest or lightest end of the run instead
    // of leaving it.
    return SlotShade(1, std::clamp(step, 0, 23));
}
RgbaPixel WithAlpha(RgbaPixel p, int32_t a) {
    // Clamped before it is narrowed, since 256 cast straight to uint8_t would wrap to 0 and make
    // the pixel vanish. The pixel is passed by value, so the caller's colour keeps its own alpha.
    p.a = uint8_t(std::clamp(a, 0, 255));
    return p;
}

// ---- A 5 x 7 font: each glyph seven rows of five columns, '#' set.

struct MarkGlyph {
    char c;
    // Row 0 is the top. Each string needs five characters, because DrawMarkGlyph reads columns 0
    // to 4 without looking at the length.
    std::array<const char*, 7> rows;
};

// Not a full alphabet: J, Q, U, V and X are absent, and only a, c and s have small forms. A
// character that is added to DrawDigitFrame or DrawClickLetter needs an entry here too, or its
// frame comes out without a sign.
constexpr MarkGlyph MarkFont[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", "  #  ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {':', {"     ", "  #  ", "  #  ", "     ", "  #  ", "  #  ", "     "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'a', {"     ", "     ", " ### ", "    #", " ####", "#   #", " ####"}},
    {'c', {"     ", "     ", " ### ", "#    ", "#    ", "#    ", " ### "}},
    {'s', {"     ", "     ", " ####", "#    ", " ### ", "    #", "#### "}},
};

// Draws glyph c with its top-left at (x, y) of the picture, each set pixel in `ink`, with a one-pixel outline in
// `edge` round it when `edge.a` is not 0.
void DrawMarkGlyph(RgbaImage& image, char c, int32_t x, int32_t y, RgbaPixel ink, RgbaPixel edge) {
    // The search runs through the whole table without a break, so of two entries for one character
    // the later would win. The match is by exact case.
    const MarkGlyph* glyph = nullptr;
    for (const MarkGlyph& g : MarkFont)
        if (g.c == c) glyph = &g;
    // An unknown character leaves the image as it was and reports nothing.
    if (glyph == nullptr) return;
    // Cells outside the 5 x 7 grid count as not set. The outline test depends on this, as it asks
    // about neighbours up to two cells beyond the glyph.
    auto set = [&](int32_t px, int32_t py) {
        return px >= 0 && py >= 0 && px < 5 && py < 7 && glyph->rows[size_t(py)][px] == '#';
    };
    // Runs one cell past the glyph on each side, which gives the outline its room: with an edge, a
    // glyph can cover 7 x 9 pixels.
    for (int32_t py = -1; py <= 7; ++py)
        for (int32_t px = -1; px <= 5; ++px) {
            const int32_t ix = x + px, iy = y + py;
            // Clips pixel by pixel, so a glyph that hangs over the border is cut and not refused.
            if (ix < 0 || iy < 0 || ix >= image.width || iy >= image.height) continue;
            // Ink is tested first, so the edge never eats into the glyph. Only the four straight
            // neighbours count for the edge, which leaves the outer corners of the outline open.
            if (set(px, py)) {
                image.At(ix, iy) = ink;
            } else if (edge.a != 0 && (set(px - 1, py) || set(px + 1, py) || set(px, py - 1) || set(px, py + 1))) {
                image.At(ix, iy) = edge;
            }
        }
}

// ---- The bars and frames of the selection

struct Steps {
    // Lengths in pixels, one pixel for each step. They set the width of the bars and also that of
    // the selection brackets, so the two keep together when a number changes.
    int32_t human, vehicle, smallBuilding, largeBuilding;
};
Steps StepsOf(core::EditionKind edition) {
    return edition == core::EditionKind::Small ? Steps{16, 32, 32, 60} : Steps{20, 40, 40, 80};
}

// The steps of a bar set by its name.
int32_t BarStepsOf(const std::string& file, core::EditionKind edition) {
    // Names other than the two tested here get the vehicle length.
    const Steps s = StepsOf(edition);
    if (file == "HP_LIDI") return s.human;
    if (file == "HP_BUDOVY") return s.largeBuilding;
    return s.vehicle;
}

// Bar frame n (0-based): block n div (steps + 1), filled (n mod (steps + 1)) of the steps, centred on the mark point.
RgbaImage DrawBar(const std::string& file, int32_t n, const SpriteGeometry& g, core::EditionKind edition) {
    const int32_t steps = BarStepsOf(file, edition);
    // A block has steps + 1 frames because the empty bar is a frame of its own. With 16 steps a
    // block is 17 frames, so n = 20 is block 1 with 3 steps filled.
    const int32_t block = n / (steps + 1), filled = n % (steps + 1);
    RgbaImage image(g.width, g.height);
    // With the geometry from MarkGeometryOf both come out as 0: for 16 steps the width is 18 and
    // the offset -9, so left is 9 - 8 - 1. The writes below have no bounds check and rely on that
    // exact fit.
    const int32_t left = -g.offsetX - steps / 2 - 1, top = -g.offsetY - 1;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < steps + 2; ++x) image.At(left + x, top + y) = Fix(Fixed::Black);
    RgbaPixel fill = Fix(Fixed::LeafLight), light = Fix(Fixed::LeafLight);
    if (block == 0) {  // life: green, yellow when it runs low, red near the end
        // The thirds are compared by multiplying, which avoids rounding. Of 40 steps, 27 and more
        // are green, 14 to 26 yellow, and 13 or fewer red.
        fill = filled * 3 > steps * 2 ? Fix(Fixed::Leaf)
               : filled * 3 > steps   ? Fix(Fixed::FlameYellow)
                                      : Fix(Fixed::Ember);
        light = filled * 3 > steps * 2 ? Fix(Fixed::LeafLight) : Fix(Fixed::FlameYellow);
    } else if (file == "HP_LIDI") {  // asleep
        // Tested ahead of block 1, so that the second block of the people's bar does not take the
        // fuel colours.
        fill = light = Fix(Fixed::Glass);
    } else if (block == 1) {  // fuel of an engine that burns it, or the progress of a building
        fill = Fix(Fixed::Flame);
        light = Fix(Fixed::FlameYellow);
    } else {  // the charge of the other engines
        fill = Fix(Fixed::Aldurium);
        light = Fix(Fixed::Glass);
    }
    for (int32_t x = 0; x < filled; ++x) {
        image.At(left + 1 + x, top + 1) = fill;
        // Puts a light pixel on every fourth step and on the last filled one, so the end of the
        // filling stands out. With 6 filled, these are x = 0, 4 and 5.
        if (x % 4 == 0 || x + 1 == filled) image.At(left + 1 + x, top + 1) = light;
    }
    for (int32_t x = filled; x < steps; ++x) image.At(left + 1 + x, top + 1) = MarkGrey(4);
    return image;
}

// Selection frame n (0-based; frame numbers n + 1): the corner brackets round the bars it belongs to.
RgbaImage DrawSelectionFrame(int32_t n, const SpriteGeometry& g, core::EditionKind edition) {
    const Steps s = StepsOf(edition);
    // The 44 frames are two runs of 22 with the same boxes; the second run only changes the ink.
    // So n = 25 is enemy frame 4.
    const bool enemy = n >= 22;
    const int32_t frame = n % 22 + 1;
    // Frames come in pairs with the same box: the odd one in the strong colour, the even one in
    // the weaker.
    const bool main = frame % 2 == 1;
    // The box round the bars, relative to the mark point of the frame (the bars' points as the marks place them).
    int32_t half = s.human / 2 + 3, top = 2, bottom = 8, centre = 1;
    if (frame >= 3 && frame <= 18) {
        // Frames 3 to 18 are 16 cases, read like bits: k >= 8 adds the driver, the upper half of
        // each eight adds fuel, and the upper pair of each four adds cargo. Frame 9 has k = 6, so
        // no driver but both cargo and fuel, and its box runs from -10 to 15.
        const int32_t k = frame - 3;
        const bool driver = k >= 8, cargo = (k % 8 >= 2 && k % 8 <= 3) || k % 8 >= 6, fuel = k % 8 >= 4;
        half = s.vehicle / 2 + 3;
        centre = -1;
        // Cargo reaches highest, so it decides the top whether or not there is a driver.
        top = cargo ? -10 : driver ? 3 : 7;
        bottom = fuel ? 15 : 11;
    } else if (frame >= 19) {
        half = s.largeBuilding / 2 + 3;
        centre = 0;
        top = 0;
        bottom = frame >= 21 ? 9 : 5;
    }
    RgbaImage image(g.width, g.height);
    const RgbaPixel ink = enemy ? (main ? Fix(Fixed::Ember) : Fix(Fixed::Flame)) : main ? MarkGrey(23) : MarkGrey(13);
    const RgbaPixel edge = Fix(Fixed::Black);
    // Corners of the box in image pixels; the negated offsets are where the mark point lies. The
    // frame is 12 pixels wider than the longest bar, which leaves room for the 3 pixels each side
    // that half adds and for the outline.
    const int32_t x0 = -g.offsetX + centre - half, x1 = -g.offsetX + centre + half, y0 = -g.offsetY + top,
                  y1 = -g.offsetY + bottom;
    // A third of the half width, but at least 3, so that the brackets of a narrow box still read
    // as corners.
    const int32_t arm = std::max(3, half / 3);
    auto put = [&](int32_t x, int32_t y, RgbaPixel c) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.At(x, y) = c;
    };
    // Draws the four corners in one colour, moved outwards by grow pixels. The arms keep their
    // start and length, so with grow 1 they lie just outside the ink and the very corner pixel
    // stays open.
    auto bracket = [&](RgbaPixel c, int32_t grow) {
        for (int32_t k = 0; k < arm; ++k) {
            put(x0 + k, y0 - grow, c);
            put(x1 - k, y0 - grow, c);
            put(x0 + k, y1 + grow, c);
            put(x1 - k, y1 + grow, c);
        }
        // The upright arms are cut at half the height so they meet and do not pass each other.
        // Frame 19 is 5 high: 5 / 2 + 1 = 3 pixels from the top and 3 from the bottom close the
        // side.
        for (int32_t k = 0; k < std::min(arm, (y1 - y0) / 2 + 1); ++k) {
            put(x0 - grow, y0 + k, c);
            put(x0 - grow, y1 - k, c);
            put(x1 + grow, y0 + k, c);
            put(x1 + grow, y1 - k, c);
        }
    };
    bracket(edge, 1);
    bracket(ink, 0);
    return image;
}

// ---- Small marks

RgbaImage DrawCargoPip(int32_t n, const SpriteGeometry& g) {
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const Fixed colours[] = {Fixed::Cans, Fixed::Oil, Fixed::Aldurium, Fixed::Laser};
    c.Rect(-1, -1, g.width + g.offsetX, g.height + g.offsetY, Fix(colours[n % 4]));
    c.Outline(Fix(Fixed::Black));
    return c.image;
}

// Two rings side by side. The right one is drawn whole after the left one, so it lies on top where
// they cross. Inside the loop the order matters as well: the empty inner ellipse has to follow the
// yellow one, or the yellow would cover it.
RgbaImage DrawPartner(const SpriteGeometry& g) {
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    for (double cx : {-2.0, 2.0}) {
        c.Ellipse(cx, 0, 3, 2.6, Fix(Fixed::FlameYellow));
        c.Ellipse(cx, 0, 1.6, 1.3, RgbaPixel{});
    }
    c.Outline(Fix(Fixed::Black));
    return c.image;
}

// A speech bubble whose dots count up over a cycle of four frames. The dots come after the
// outline, so they get no edge of their own.
RgbaImage DrawTalk(int32_t n, const SpriteGeometry& g) {
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const RgbaPixel paper{240, 240, 228, 255}, ink{40, 40, 48, 255};
    c.Polygon({{0, 0}, {2, -4}, {5, -4}}, paper);
    c.Ellipse(6, -7, 6, 4, paper);
    c.Outline(ink);
    for (int32_t dot = 0; dot < 3; ++dot)
        if (dot <= n % 4 - 1 || n % 4 == 0) c.Ellipse(3 + dot * 3, -7, 0.8, 0.8, n % 4 == 0 ? paper : ink);
    return c.image;
}

// A hex ring of the cell that shrinks towards the hex's middle and fades as the marker ages.
RgbaImage DrawClickMarker(char colour, int32_t n, int32_t frames, const SpriteGeometry& g) {
    RgbaImage image(g.width, g.height);
    const RgbaPixel c = colour == 'G'   ? RgbaPixel{96, 240, 96, 255}
                        : colour == 'R' ? RgbaPixel{240, 72, 48, 255}
                                        : RgbaPixel{248, 224, 64, 255};
    // Runs from 0 on the first frame to 1 on the last. A series of one frame would divide by zero,
    // so it stays at 0.
    const double t = frames > 1 ? double(n) / (frames - 1) : 0;
    // The ring ends at 0.45 of its first size, and the alpha goes from 255 to about 102, so the
    // last frame can still be seen.
    const double scale = 1.0 - 0.55 * t;
    const int32_t alpha = int32_t(255 * (1.0 - 0.6 * t));
    const double w = g.width / 2.0, h = g.height / 2.0;
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x) {
            // The hex's measure: 1 on its edge (pointed at the sides, flat at top and bottom).
            const double dx = std::abs(x + 0.5 - w) / w, dy = std::abs(y + 0.5 - h) / h;
            // The larger of two edge distances. The side corner (dx 1, dy 0) and the top corner
            // (dx 0.5, dy 1) both give 1, which makes the hex. Dividing by scale makes the measure
            // reach 1 sooner, and so draws the ring smaller.
            const double m = std::max(dy, dx + dy / 2) / scale;
            if (m <= 1.0 && m >= 0.78)
                image.At(x, y) = WithAlpha(c, alpha);
            else if (m < 0.78 && m >= 0.7)
                image.At(x, y) = WithAlpha({20, 20, 20, 255}, alpha / 2);
        }
    return image;
}

RgbaImage DrawClickLetter(int32_t n, const SpriteGeometry& g) {
    RgbaImage image(g.width, g.height);
    static constexpr char Letters[] = {'L', 'D', 'R', 's', 'c', 'a'};
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x)
            if ((x > 0 && x < g.width - 1) || (y > 0 && y < g.height - 1)) image.At(x, y) = {24, 28, 36, 200};
    // Half of what the 5 x 7 glyph leaves free goes on each side: on a 9 x 11 frame it starts at
    // (2, 2).
    DrawMarkGlyph(image, Letters[n % 6], (g.width - 5) / 2, (g.height - 7) / 2, {250, 240, 180, 255}, {});
    return image;
}

// A logo by its name, pulsing over the frames: its sign with a dark edge.
RgbaImage DrawLogo(const std::string& name, int32_t n, int32_t frames, const SpriteGeometry& g) {
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    // One full cosine wave over the series: brightest at n = 0, dimmest half way. The step after
    // the last frame would equal the first, so the loop has no jump. max() guards against a frame
    // count of 0.
    const double pulse = 0.5 + 0.5 * std::cos(2 * MarkPi * n / std::max(1, frames));
    // Stays within 150 to 255, so the narrowing to uint8_t below cannot wrap.
    const int32_t glow = int32_t(150 + 105 * pulse);
    const RgbaPixel yellow{255, 220, 60, uint8_t(glow)}, red{240, 70, 50, uint8_t(glow)},
        green{110, 240, 150, uint8_t(glow)}, white{240, 240, 240, uint8_t(glow)}, blue{110, 190, 255, uint8_t(glow)},
        brown{170, 110, 60, uint8_t(glow)}, black{16, 16, 16, uint8_t(glow)};
    auto bolt = [&](RgbaPixel p) { c.Polygon({{1, -6}, {-3, 1}, {0, 1}, {-1, 6}, {3, -1}, {0, -1}}, p); };
    if (MarkStarts(name, "POWER_")) {
        // The prefix test has passed, so name is not empty and back() is valid. The last character
        // is taken as a digit.
        const int32_t level = name.back() - '0';
        bolt(level == 3 ? red : yellow);
        // One small bar for each level, stacked upwards by 2.5: level 2 gives bars from y = 3 and
        // y = 0.5. Level 3 turns both bolt and bars red.
        for (int32_t k = 0; k < level; ++k) c.Rect(3.5, 3 - k * 2.5, 5.5, 4.5 - k * 2.5, level == 3 ? red : green);
    } else if (name == "BENZIN") {  // a fuel can
        c.Rect(-4, -3, 3, 5, red);
        c.Polygon({{1, -3}, {3, -5}, {4, -4}, {3, -3}}, red);
        c.Line(-2, -1, 1, 3, 1, black);
    } else if (name == "ROPA") {  // an oil drop
        c.Ellipse(0, 2, 3.5, 3.5, black);
        c.Polygon({{0, -5}, {-3.2, 1}, {3.2, 1}}, black);
        c.Ellipse(-1, 2, 1, 1, white);
    } else if (name == "SIB" || name == "SIBDETECT") {  // an aldurium crystal
        c.Polygon({{0, -6}, {3.5, -1}, {0, 6}, {-3.5, -1}}, green);
        c.Line(0, -6, 0, 6, 0.8, white);
        if (name == "SIBDETECT")
            c.Ellipse(0, 0, 7, 7, RgbaPixel{}), c.Polygon({{0, -5}, {3, -1}, {0, 5}, {-3, -1}}, green);
    } else if (MarkStarts(name, "MINA")) {  // a mine with its spikes
        for (int32_t k = 0; k < 8; ++k) {
            const double a = k * MarkPi / 4;
            c.Line(0, 0, 5.5 * std::cos(a), 5.5 * std::sin(a), 1, white);
        }
        // Drawn after the spikes, so it hides their crossing and leaves the outer 2 units of each
        // to be seen.
        c.Ellipse(0, 0, 3.5, 3.5, red);
        if (name == "MINA_REMOTE") c.Line(3, -3, 6, -6, 1, yellow);
    } else if (name == "REMOTE") {  // an aerial and its waves
        c.Line(0, 6, 0, -2, 1.2, white);
        for (double r : {3.0, 5.0}) {
            c.Line(-r, -2 - r / 2, -r / 2, -2 - r, 0.9, blue);
            c.Line(r, -2 - r / 2, r / 2, -2 - r, 0.9, blue);
        }
    } else if (name == "LAB") {  // a flask
        c.Rect(-1, -6, 1, -2, white);
        c.Polygon({{-1, -2}, {1, -2}, {4, 5}, {-4, 5}}, white);
        c.Polygon({{-2.4, 1.5}, {2.4, 1.5}, {3.4, 4.5}, {-3.4, 4.5}}, green);
    } else if (name == "MECH") {  // a wrench
        c.Line(-4, 4, 2, -2, 1.8, white);
        c.Ellipse(3, -3, 2.6, 2.6, white);
        c.Ellipse(4, -4, 1.1, 1.1, RgbaPixel{});
    } else if (name == "AUTO") {  // a car
        c.Rect(-5, -1, 5, 3, blue);
        c.Rect(-3, -4, 2, -1, blue);
        c.Ellipse(-3, 3.5, 1.6, 1.6, black);
        c.Ellipse(3, 3.5, 1.6, 1.6, black);
    } else if (name == "WEAPON") {  // a gun
        c.Rect(-5, -2, 5, 0, white);
        c.Rect(-5, 0, -2, 4, white);
        c.Rect(0, 0, 1, 2, white);
    } else if (name == "EXTEN") {  // an extension's plug
        c.Rect(-3, -2, 3, 4, yellow);
        c.Rect(-2, -5, -1, -2, yellow);
        c.Rect(1, -5, 2, -2, yellow);
    } else if (name == "APE") {  // an ape's face
        c.Ellipse(0, 0, 5, 5, brown);
        c.Ellipse(0, 2, 3, 2, {220, 180, 130, uint8_t(glow)});
        c.Ellipse(-2, -1.5, 0.9, 0.9, black);
        c.Ellipse(2, -1.5, 0.9, 0.9, black);
    } else if (name == "BIODETECT") {  // a leaf in a ring
        c.Ellipse(0, 0, 6, 6, green);
        c.Ellipse(0, 0, 4.8, 4.8, RgbaPixel{});
        c.Polygon({{-3, 3}, {0, -4}, {3, 0}, {0, 3}}, green);
    } else if (MarkStarts(name, "TELEPORT")) {  // rings of the gate, an arrow out of it at the exit
        c.Ellipse(0, 0, 6, 4, blue);
        c.Ellipse(0, 0, 4.5, 2.8, RgbaPixel{});
        c.Ellipse(0, 0, 2.5, 1.5, white);
        if (name == "TELEPORTEXIT") c.Polygon({{0, -7}, {3, -3}, {-3, -3}}, yellow);
    } else if (MarkStarts(name, "AREA_")) {  // a marker flag of its colour with its number of pips
        static constexpr RgbaPixel Colours[] = {
            {240, 70, 50, 255}, {80, 200, 90, 255}, {90, 150, 255, 255}, {250, 220, 60, 255}, {230, 110, 230, 255}};
        // A last character outside 0 to 4 is clamped, which keeps the index inside Colours. The
        // pips count from one: AREA_2 has the third colour and three pips.
        const int32_t k = std::clamp(name.back() - '0', 0, 4);
        c.Line(-3, 6, -3, -6, 1, white);
        c.Polygon({{-3, -6}, {5, -4}, {-3, -1}}, WithAlpha(Colours[k], glow));
        for (int32_t p = 0; p <= k; ++p) c.Ellipse(-1 + p * 1.8, 3, 0.7, 0.7, white);
    } else {  // any other: an exclamation
        c.Rect(-1, -5, 1, 2, yellow);
        c.Rect(-1, 3.5, 1, 5.5, yellow);
    }
    // Comes after all the shapes, so the edge follows the finished sign and not its parts.
    c.Outline({16, 18, 24, 220});
    return c.image;
}

// The placement dummy: a block on its hex with a roof ridge along direction d, and the arrow of its front.
RgbaImage DrawPlacementDummy(int32_t d, const SpriteGeometry& g) {
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    // Direction 1 points right along the x axis, and each further direction turns by 60 degrees.
    const double a = (d - 1) * MarkPi / 3;
    // The vertical part is halved to lay the arrow flat on the ground as seen at a slant, as the
    // 20 x 10 hex below it does.
    const double fx = std::cos(a), fy = std::sin(a) / 2;
    c.Polygon({{-10, 0}, {-5, -5}, {5, -5}, {10, 0}, {5, 5}, {-5, 5}}, MarkGrey(10));
    c.Rect(-6, -12, 6, 0, MarkGrey(15));
    c.Polygon({{-6, -12}, {0, -16}, {6, -12}}, MarkGrey(20));
    c.Line(0, 0, fx * 9, fy * 9, 2, MarkGrey(23));
    // The tip is at 12 along the direction and the two base corners at 8, set off to the sides.
    // For d = 1 that is (12, 0), (8, 3) and (8, -3).
    c.Polygon({{fx * 12, fy * 12}, {fx * 8 - fy * 6, fy * 8 + fx * 3}, {fx * 8 + fy * 6, fy * 8 - fx * 3}},
              MarkGrey(23));
    c.Outline(MarkGrey(2));
    return c.image;
}

// The entrance's hex mark: a hex outline with an arrow into it.
RgbaImage DrawEntranceMark(const SpriteGeometry& g) {
    RgbaImage image(g.width, g.height);
    const double w = g.width / 2.0, h = g.height / 2.0;
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x) {
            const double dx = std::abs(x + 0.5 - w) / w, dy = std::abs(y + 0.5 - h) / h;
            // The same hex measure as in DrawClickMarker, without the shrinking: 1 on the edge of
            // the cell, less inside it.
            const double m = std::max(dy, dx + dy / 2);
            if (m <= 1.0 && m >= 0.8) image.At(x, y) = MarkGrey(20);
            // The arrow: a shaft down the middle and its head at the bottom.
            const double ax = std::abs(x + 0.5 - w), ay = y + 0.5 - h;
            // The head starts at 0.1 h, before the shaft ends at 0.2 h, so no gap shows between
            // them. Its half width is 0.55 h - ay: with h = 10 it is 4.5 wide at ay = 1 and closes
            // to a point at 5.5. y grows downwards, so the arrow points down.
            if ((ax < 1.2 && ay > -h * 0.5 && ay < h * 0.2) || (ay >= h * 0.1 && ay < h * 0.55 && ax < (h * 0.55 - ay)))
                image.At(x, y) = MarkGrey(23);
        }
    return image;
}

// ---- The placeholder figure and its digits

RgbaImage DrawDigitFrame(int32_t n, const SpriteGeometry& g) {
    RgbaImage image(g.width, g.height);
    // Entry 3 of the palette is the colour the game sets for each nation's copy.
    const RgbaPixel ink = MarkGrey(2), edge = Fix(Fixed::Black);
    // The letters for frame 13 onwards, in frame order, so inserting one shifts the frames after
    // it.
    static constexpr char Classes[] = "SEMCNOGRBZWAYTSEKHFIL";
    char c = 0;
    if (n < 10)
        c = char('0' + n);
    else if (n == 10)
        c = '/';
    else if (n == 11)
        c = '-';
    else if (n == 12)
        c = ':';
    else
        c = Classes[size_t(std::min<int32_t>(n - 13, int32_t(sizeof Classes) - 2))];
    // Starting at (1, 1) leaves a free row and column at the top and left for the outline.
    DrawMarkGlyph(image, c, 1, 1, ink, edge);
    return image;
}

// Frames 0 to 5 are the body, 6 the rifle, and the rest hair. They share one set of coordinates,
// so the parts fit when laid over each other: the hair is centred at y = -21, just above the
// middle of the head at -19.
RgbaImage DrawMannequin(int32_t n, const SpriteGeometry& g) {
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    if (n < 6) {  // the body facing direction n: legs, trunk, head, the arm on the facing side
        const double a = (n - 1) * MarkPi / 3, fx = std::cos(a), fy = std::sin(a) / 2;
        c.Line(-1.5, 0, -1.5, -8, 2, MarkGrey(8));
        c.Line(1.5, 0, 1.5, -8, 2, MarkGrey(8));
        c.Rect(-3, -16, 3, -8, MarkGrey(14));
        c.Ellipse(0, -19, 2.6, 2.6, MarkGrey(19));
        c.Line(fx * 3, -15, fx * 6, -10 + fy * 4, 1.6, MarkGrey(17));
        // A dark dot moved from the head's middle towards the facing side, which shows the
        // direction on an otherwise round head.
        c.Ellipse(fx * 1.5, -19 + fy * 2, 0.8, 0.8, MarkGrey(3));
    } else if (n == 6) {  // the aimed rifle
        c.Line(-2, -12, 8, -13, 1.5, Fix(Fixed::Gunmetal));
        c.Rect(-3, -12, 0, -10, Fix(Fixed::Wood));
    } else {  // the genders: short hair, long hair
        c.Ellipse(0, -21, 2.8, 1.6, Fix(Fixed::Wood));
        // Frame 8 adds a strand on each side. The comma keeps both under the if; other hair frames
        // have the cap alone.
        if (n == 8) c.Rect(-3, -21, -1.5, -16, Fix(Fixed::Wood)), c.Rect(1.5, -21, 3, -16, Fix(Fixed::Wood));
    }
    c.Outline(Fix(Fixed::Black));
    return c.image;
}

// ---- Artefacts

RgbaImage DrawArtefact(int32_t kind, const SpriteGeometry& g) {
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    c.Ellipse(0, 0, 7, 2.5, Fix(Fixed::StoneDark));  // its bed on the ground
    switch (kind % 5) {
        case 0:  // a crystal cluster
            c.Polygon({{-4, 0}, {-2, -11}, {0, 0}}, Fix(Fixed::Aldurium));
            c.Polygon({{-1, 0}, {2, -14}, {4, 0}}, Fix(Fixed::Glass));
            c.Polygon({{2, 0}, {5, -8}, {6, 0}}, Fix(Fixed::Aldurium));
            break;
        case 1:  // an orb on a stand
            c.Rect(-2, -3, 2, 0, Fix(Fixed::Gunmetal));
            c.Ellipse(0, -8, 5, 5, Fix(Fixed::Laser));
            c.Ellipse(-1.5, -9.5, 1.5, 1.5, Fix(Fixed::SteelLight));
            break;
        case 2:  // a pyramid
            c.Polygon({{-7, 0}, {0, -12}, {2, 1}}, Fix(Fixed::Stone));
            c.Polygon({{2, 1}, {0, -12}, {7, -1}}, Fix(Fixed::StoneDark));
            c.Ellipse(0, -6, 1.2, 1.2, Fix(Fixed::Aldurium));
            break;
        case 3:  // a standing ring
            c.Ellipse(0, -7, 6, 7, Fix(Fixed::Steel));
            c.Ellipse(0, -7, 3.8, 4.8, RgbaPixel{});
            c.Ellipse(0, -7, 1.5, 1.5, Fix(Fixed::Glass));
            break;
        // Takes remainder 4 and negative ones as well: C++ keeps the sign, so a kind of -1, from a
        // name with 0 as its digit and n = 0, also ends here.
        default:  // a tablet with its signs
            c.Rect(-5, -13, 5, 0, Fix(Fixed::StoneLight));
            for (int32_t r = 0; r < 3; ++r) c.Line(-3, -10 + r * 3.5, 3, -10 + r * 3.5, 1, Fix(Fixed::Aldurium));
            break;
    }
    c.Outline(Fix(Fixed::Black));
    return c.image;
}

// ---- Effects

// Step `step` (0..29) of the aldurium blast: a green ring that grows, its core fading, in two flicker frames.
RgbaImage DrawAlduriumBlast(int32_t step, int32_t n, const SpriteGeometry& g) {
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    const double t = step / 29.0;
    // The root makes the ring grow fast at first and then slow down. On a 48 pixel wide frame it
    // goes from 3 to 23, and is already at about 13 after a quarter of the steps, just inside the
    // border at the end.
    const double r = 3 + (g.width / 2.0 - 4) * std::sqrt(t);
    const int32_t fade = int32_t(255 * (1.0 - 0.8 * t));
    c.Ellipse(0, 0, r, r / 2, WithAlpha({80, 240, 150, 255}, fade / 2));
    c.Ellipse(0, 0, r * 0.8, r * 0.4, WithAlpha({20, 90, 50, 255}, fade / 3));
    c.Ellipse(0, 0, r, r / 2, RgbaPixel{}), c.Ellipse(0, 0, r, r / 2, WithAlpha({80, 240, 150, 255}, fade / 2));
    c.Ellipse(0, 0, r * 0.85, r * 0.42, WithAlpha({10, 40, 25, 255}, fade / 4));
    // The core shrinks to nothing at t = 0.625, so it is last drawn at step 18 and the ring goes
    // on without it. max() keeps the radius from turning negative.
    const double core = std::max(0.0, 8 * (1 - t * 1.6));
    if (core > 0) c.Ellipse(0, -core / 2, core, core, WithAlpha({220, 255, 230, 255}, fade));
    for (int32_t k = 0; k < 6; ++k) {
        // Six sparks 60 degrees apart. The step turns them slowly, and n shifts them by half a
        // radian, which is what makes the frames of one step differ.
        const double a = k * MarkPi / 3 + n * 0.5 + step * 0.2;
        c.Ellipse(std::cos(a) * r * 0.9, std::sin(a) * r * 0.45, 1.2, 1.2, WithAlpha({200, 255, 210, 255}, fade));
    }
    return c.image;
}

// The warp's displacement: pixels within a growing circle pushed outwards from its middle ((red, green) = 128 +
// the shift).
RgbaImage DrawWarp(int32_t n, int32_t frames, const SpriteGeometry& g) {
    RgbaImage image(g.width, g.height);
    // n + 1 lets the first frame show something already and brings the last, n = frames - 1, to
    // exactly half the width.
    const double radius = 4 + (g.width / 2.0 - 4) * (n + 1) / std::max(1, frames);
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x) {
            // Measured from the mark point. Doubling dy makes the circle appear half as high as it
            // is wide.
            const double dx = x + 0.5 + g.offsetX, dy = (y + 0.5 + g.offsetY) * 2;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Also keeps d away from 0, as the shift below divides by it. Skipped pixels are left
            // as the new image has them.
            if (d >= radius || d < 0.5) continue;
            // Zero in the middle and on the rim and 3 at half the radius, so the shifted area
            // joins its surroundings without a seam.
            const double push = 3 * std::sin(MarkPi * d / radius);
            // The shift is at most 3, so the bytes stay close to 128 and cannot wrap. Straight
            // right of the middle at half the radius, red is 128 - 3 = 125 and green stays 128.
            // The vertical shift is halved to match the flattened circle.
            image.At(x, y) = {uint8_t(128 + std::lround(-dx / d * push)),
                              uint8_t(128 + std::lround(-dy / d * push / 2)), 0, 255};
        }
    return image;
}

// A shimmer: the time lapse's pale blue arcs turning, the contamination's green motes rising; variant v of the
// series.
RgbaImage DrawShimmer(bool timeLapse, int32_t v, int32_t n, int32_t frames, const SpriteGeometry& g) {
    Canvas c(g.width, g.height, -g.offsetX, -g.offsetY);
    // A full turn over the series, so the arcs return to their start. Only the time lapse uses it;
    // the motes move by n itself.
    const double phase = 2 * MarkPi * n / std::max(1, frames);
    if (timeLapse) {
        for (int32_t ring = 0; ring < 3; ++ring) {
            const double r = 4 + ring * 3.5;
            for (int32_t k = 0; k < 10; ++k) {
                // The middle ring turns against the other two. The ten dots are 0.25 radians apart
                // and their alpha climbs from 90 to 225, so each arc has a faint tail and a bright
                // head. The variant only changes the starting angle.
                const double a = phase * (ring % 2 ? -1 : 1) + k * 0.25 + v * 0.7;
                c.Ellipse(std::cos(a) * r, -6 + std::sin(a) * r / 2, 0.9, 0.9, {150, 210, 255, uint8_t(90 + 15 * k)});
            }
        }
    } else {
        for (int32_t k = 0; k < 9; ++k) {
            // Spreads the motes over columns -8 to 8. As 7 and 17 share no factor, the nine motes
            // never share a column. The range needs v not to be negative, which DrawMarkFrame sees
            // to.
            const double x = ((k * 7 + v * 3) % 17) - 8.0;
            // Each mote climbs 1.5 a frame and starts again at the bottom after 14. It fades on
            // the way: a rise of 11.6 leaves an alpha of 90, and below 14 the alpha stays above
            // 60, so the cast cannot wrap.
            const double rise = std::fmod(k * 2.3 + n * 1.5 + v, 14.0);
            c.Ellipse(x, -rise, 1.1, 1.1, {100, 255, 140, uint8_t(230 - rise * 12)});
        }
    }
    return c.image;
}

}  // namespace

// The comparisons are exact, so the path has to come in upper case and with backslashes. Some
// entries are whole paths and others only beginnings, such as "MISC\ART", which takes whatever
// follows it. An unknown path gives an empty string.
std::string MarkFamilyOf(const std::string& folded) {
    const std::string file = MarkFile(folded);
    if (MarkStarts(folded, "MISC\\SELEKCE\\")) {
        if (file == "RAMECKY") return "selection";
        if (MarkStarts(file, "HP_")) return "bar";
        if (file == "NAKLAD") return "cargo";
        if (file == "PARTNER") return "partner";
        // Ends the search for this folder, so an unknown picture in it is reported as no mark.
        return "";
    }
    if (folded == "MISC\\TALK") return "talk";
    if (MarkStarts(folded, "MISC\\KLIKNAHEX_")) return "click";
    if (MarkStarts(folded, "MISC\\LOGA\\LOGO_")) return "logo";
    if (folded == "MISC\\TEXTIKY") return "letters";
    if (folded == "MISC\\B-DUMMY") return "dummy";
    if (folded == "MISC\\B-ENTER") return "entrance";
    if (folded == "PEOPLE\\SADA") return "digits";
    if (folded == "PEOPLE\\FIGURKY2") return "mannequin";
    if (MarkStarts(folded, "MISC\\ART")) return "artefact";
    if (MarkStarts(folded, "EFECTS\\SIB\\")) return "blast";
    if (MarkStarts(folded, "EFECTS\\WARP\\")) return "warp";
    if (MarkStarts(folded, "EFECTS\\LAPSER\\") || MarkStarts(folded, "EFECTS\\SIBCONT\\")) return "shimmer";
    return "";
}

// Gives the width, the height and the offset from the mark point to the top-left corner, hence the
// negative or zero offsets. The drawing functions place their shapes by these numbers, so a size
// changed here may cut a shape off. Only the bars read the path.
SpriteGeometry MarkGeometryOf(const std::string& family, const std::string& folded, core::EditionKind edition) {
    const core::EditionConstants& cell = core::EditionConstantsOf(edition);
    const SpriteGeometry hex{cell.cellWidth, cell.cellHeight, int16_t(-cell.cellWidth / 2),
                             int16_t(-cell.cellHeight / 2)};
    if (family == "selection") {
        // The widest box needs the large building's bar, 3 pixels beyond it on each side and the
        // outline: 72 wide for the small edition and 92 otherwise.
        const int32_t w = StepsOf(edition).largeBuilding + 12;
        return {w, 32, int16_t(-w / 2), -14};
    }
    if (family == "bar") {
        // One black pixel at each end of the steps. DrawBar fills exactly this width, so both have
        // to take the length from BarStepsOf.
        const int32_t w = BarStepsOf(MarkFile(folded), edition) + 2;
        return {w, 3, int16_t(-w / 2), -1};
    }
    if (family == "cargo")
        return edition == core::EditionKind::Small ? SpriteGeometry{2, 3, 0, -1} : SpriteGeometry{3, 4, 0, -2};
    if (family == "partner") return {11, 7, -5, -3};
    if (family == "talk") return {14, 12, -2, -11};
    if (family == "click" || family == "entrance") return hex;
    if (family == "logo") return {16, 16, -8, -8};
    if (family == "letters") return {9, 11, -4, -5};
    if (family == "dummy") return {28, 24, -14, -18};
    if (family == "digits") return {8, 10, -4, -5};
    if (family == "mannequin") return {20, 28, -10, -24};
    if (family == "artefact") return {18, 18, -9, -15};
    if (family == "blast" || family == "warp") return {48, 32, -24, -16};
    return {24, 24, -12, -18};  // the shimmers
}

// The family has to be the one MarkFamilyOf gives for the same path, since the branches below take
// letters and digits from fixed places in the file name. n counts from 0.
RgbaImage DrawMarkFrame(const std::string& family, const std::string& folded, int32_t n, int32_t frames,
                        core::EditionKind edition) {
    const SpriteGeometry g = MarkGeometryOf(family, folded, edition);
    const std::string file = MarkFile(folded);
    if (family == "selection") return DrawSelectionFrame(n, g, edition);
    if (family == "bar") return DrawBar(file, n, g, edition);
    if (family == "cargo") return DrawCargoPip(n, g);
    if (family == "partner") return DrawPartner(g);
    if (family == "talk") return DrawTalk(n, g);
    // The last letter of the name selects the colour: G green, R red, anything else yellow.
    if (family == "click") return DrawClickMarker(file.back(), n, frames, g);
    // Cuts off the five characters of "LOGO_". substr throws if the name is shorter, which the
    // prefix test in MarkFamilyOf rules out for a plain file in that folder.
    if (family == "logo") return DrawLogo(file.substr(5), n, frames, g);
    if (family == "letters") return DrawClickLetter(n, g);
    if (family == "dummy") return DrawPlacementDummy(n % 6, g);
    if (family == "entrance") return DrawEntranceMark(g);
    if (family == "digits") return DrawDigitFrame(n, g);
    if (family == "mannequin") return DrawMannequin(n, g);
    // The digit after "ART" counts from 1 and selects the first shape, and n moves on from there:
    // ART3 with n = 1 gives kind 3, the ring.
    if (family == "artefact") return DrawArtefact(file.size() > 3 ? file[3] - '1' + n : n, g);
    if (family == "blast") {
        const int32_t step =
            file.size() >= 2 ? std::clamp((file[file.size() - 2] - '0') * 10 + file.back() - '0', 0, 29) : 0;
        return DrawAlduriumBlast(step, n, g);
    }
    if (family == "warp") return DrawWarp(n, frames, g);
    // The last character as a digit. max() keeps the variant from going negative, as the remainder
    // in DrawShimmer would then give columns left of the frame.
    const int32_t variant = file.empty() ? 0 : std::max(0, file.back() - '0');
    return DrawShimmer(MarkStarts(folded, "EFECTS\\LAPSER\\"), variant, n, frames, g);
}

}  // namespace art

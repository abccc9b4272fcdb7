/*
 * Draws the placeholder pieces of a face by arithmetic, one piece per call, and turns a finished
 * piece into file bytes. DrawFacePart checks slot, shape, part and depth against one table before
 * it picks a drawing function, so those functions can let a final else stand for the remaining
 * shape. Pieces of 8 bits are painted on a Canvas8 as shade-ramp entries over a transparent 0,
 * then handed to Image8. Pieces of 16 bits start out filled with the transparent green and are
 * painted through Set16. A later fill overwrites an earlier one, so the order of fills matters.
 * The same arguments give the same pixels.
 */
#include "tools/art/art_faces.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/pixel_format.h"
#include "platform/rounding.h"
#include "render/face_slots.h"
#include "tools/art/art_error.h"

namespace art {

namespace {

// Full green with no red or blue in RGB 565. It marks a transparent pixel in the 16-bit pieces, so
// Set16 keeps painted colours off it.
constexpr uint16_t Clear16 = 0x07E0;

// The shade-ramp entry of channel 1..4 at level 1..63 (channel 1 never at level 0, which is transparent).
uint8_t RampEntry(int channel, int level) {
    // Each channel owns 64 entries: channel 2 at level 30 is entry 94. The clamp keeps lighting
    // from spilling over: without it, level 64 of channel 1 would be entry 64, inside channel 2's
    // block.
    return static_cast<uint8_t>((channel - 1) * 64 + std::clamp(level, 1, 63));
}

// An 8-bit drawing surface, stored row by row. The vector starts zeroed, so a pixel that is never
// set stays transparent.
struct Canvas8 {
    Canvas8(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h)) {}
    void Set(int32_t x, int32_t y, uint8_t v) {
        // Clipping here lets the shapes run past the canvas edge without a bounds check of their
        // own.
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y * width + x)] = v;
    }
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
};

// Whether (x, y), a pixel's centre, lies in the ellipse of centre (cx, cy) and radii rx, ry.
bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx;
    const double dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Fills the ellipse lit from the top left: the level runs from base + light there to base - light at the far side.
void FillEllipse(Canvas8& c, double cx, double cy, double rx, double ry, int channel, int base, int light) {
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            if (!InEllipse(px, py, cx, cy, rx, ry)) continue;
            // Inside the ellipse t stays within about 0.71 of zero, because the corners of its box
            // are cut off. With base 34 and light 10 the levels therefore run from 41 down to 27.
            const double t = ((px - cx) / rx + (py - cy) / ry) / 2.0;  // -1 top left .. 1 bottom right
            c.Set(x, y, RampEntry(channel, base - platform::RoundHalfEven32(light * t)));
        }
}

// Fills columns x0 to x1 - 1 and rows y0 to y1 - 1, lit from the top left like the ellipse. Here
// the corners are reached, so the level does run from base + light to base - light; light 0 gives
// a flat fill.
void FillRect(Canvas8& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int channel, int base, int light) {
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            // The max avoids a division by zero when the rectangle is one pixel wide or high.
            const double t =
                (double(x - x0) / std::max(1, x1 - x0 - 1) + double(y - y0) / std::max(1, y1 - y0 - 1)) - 1.0;
            c.Set(x, y, RampEntry(channel, base - platform::RoundHalfEven32(light * t)));
        }
}

// Takes the canvas over: its pixels are moved out, so the caller must not draw on it afterwards.
FacePartImage Image8(Canvas8&& c) {
    FacePartImage image;
    image.bits = 8;
    image.width = c.width;
    image.height = c.height;
    image.pixels8 = std::move(c.pixels);
    return image;
}

FacePartImage Image16(int32_t w, int32_t h) {
    FacePartImage image;
    image.bits = 16;
    image.width = w;
    image.height = h;
    // Starting from the transparent colour means a drawing function need only set the pixels it
    // wants seen.
    image.pixels16.assign(static_cast<size_t>(w) * static_cast<size_t>(h), Clear16);
    return image;
}

void Set16(FacePartImage& image, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    uint16_t p = engine::RGBTo565(r, g, b);
    // Green level 62 instead of 63: a colour that rounds to the transparent value would otherwise
    // punch a hole in the picture.
    if (p == Clear16) p = 0x07C0;  // an opaque green next to the transparent one
    image.pixels16[static_cast<size_t>(y * image.width + x)] = p;
}

// Looks the slot up for its section name, so the slot number must have been checked before this is
// called.
[[noreturn]] void RefuseShape(int32_t slot, std::string_view shape, int32_t part, const char* why) {
    throw EArtError(std::string(render::FaceSlot(slot).section) + " shape \"" + std::string(shape) + "\" part " +
                    std::to_string(part) + ": " + why);
}

FacePartImage Background(std::string_view shape) {
    uint8_t top[3];
    uint8_t bottom[3];
    if (shape == "sky") {
        const uint8_t t[3] = {90, 130, 200}, b[3] = {190, 210, 235};
        std::copy(t, t + 3, top), std::copy(b, b + 3, bottom);
    } else if (shape == "grass") {
        const uint8_t t[3] = {150, 190, 120}, b[3] = {60, 110, 50};
        std::copy(t, t + 3, top), std::copy(b, b + 3, bottom);
    } else {
        const uint8_t t[3] = {220, 200, 150}, b[3] = {170, 130, 80};
        std::copy(t, t + 3, top), std::copy(b, b + 3, bottom);
    }
    FacePartImage image = Image16(160, 200);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            uint8_t rgb[3];
            // Dividing by 199, the last row, makes row 0 exactly the top colour and row 199
            // exactly the bottom one. The sky's red in row 100 is 90 + 100 * 100 / 199 = 140. The
            // sum is done in int, so a colour that falls towards the bottom works too.
            for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(top[i] + (bottom[i] - top[i]) * y / 199);
            Set16(image, x, y, rgb[0], rgb[1], rgb[2]);
        }
    return image;
}

FacePartImage Glasses(std::string_view shape) {
    FacePartImage image = Image16(80, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            bool frame = false;
            // Each lens is a ring two pixels thick around column 20 or 60; its inside stays
            // transparent.
            for (double cx : {20.0, 60.0}) {
                const double dx = x + 0.5 - cx;
                const double dy = y + 0.5 - 10.0;
                if (shape == "round") {
                    const double d = std::sqrt(dx * dx + dy * dy);
                    frame = frame || (d >= 7.5 && d <= 9.5);
                } else {
                    // The larger of the two distances gives a rectangular ring; the 1.3 widens it
                    // to about 12 pixels either side of the centre against 9.5 up and down.
                    const double d = std::max(std::abs(dx) / 1.3, std::abs(dy));
                    frame = frame || (d >= 7.5 && d <= 9.5);
                }
            }
            if (y >= 8 && y <= 10 && x >= 30 && x < 50) frame = true;  // the bridge
            if (frame) Set16(image, x, y, 40, 40, 48);
        }
    return image;
}

FacePartImage Foreground(std::string_view shape) {
    FacePartImage image = Image16(160, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            if (shape == "plate")
                Set16(image, x, y, 60, 50, 40);
            else if ((x / 8 + y / 5) % 2 == 0)
                Set16(image, x, y, 200, 180, 60);
        }
    return image;
}

FacePartImage Face(std::string_view shape, int32_t part) {
    const double rx = shape == "narrow" ? 42 : 50;
    Canvas8 c(100, 130);
    if (shape == "broad") {
        // A squarer face: a wide ellipse over a block.
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const double dx = std::abs(x + 0.5 - 50) / 50;
                const double dy = std::abs(y + 0.5 - 65) / 65;
                // The fourth powers bulge the outline towards the corners of the canvas, where
                // squares would give the plain ellipse.
                if (std::pow(dx, 4) + std::pow(dy, 4) > 1.0) continue;
                // Lit from the middle, not the top left: about level 46 at the centre, falling to
                // 29 where the outline comes nearest the corners.
                if (part == 1)
                    c.Set(x, y, RampEntry(1, 36 - platform::RoundHalfEven32(10 * (dx + dy - 1))));
                else if (x + y > 130)
                    c.Set(x, y, RampEntry(1, 22));
            }
        return Image8(std::move(c));
    }
    if (part == 1) {
        FillEllipse(c, 50, 65, rx, 65, 1, 34, 10);
        return Image8(std::move(c));
    }
    // The shadow: the lower right crescent of the face.
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            if (InEllipse(x + 0.5, y + 0.5, 50, 65, rx, 65) && !InEllipse(x + 0.5, y + 0.5, 44, 58, rx, 65))
                c.Set(x, y, RampEntry(1, 22));
    return Image8(std::move(c));
}

FacePartImage Eye(std::string_view shape) {
    Canvas8 c(20, 12);
    if (shape == "shut") {
        FillRect(c, 2, 5, 18, 7, 1, 8, 0);
        return Image8(std::move(c));
    }
    FillEllipse(c, 10, 6, 9, shape == "half" ? 3 : 5.5, 1, 58, 4);                              // the white
    // Painted after the white, so it lies on top. It uses channel 2, which keeps its ramp apart
    // from the white's in channel 1. A half-open eye flattens both ellipses, and both end at row
    // 9.
    FillEllipse(c, 10, shape == "half" ? 6.5 : 6, 3.5, shape == "half" ? 2.5 : 3.5, 2, 30, 6);  // the iris
    c.Set(10, 6, RampEntry(2, 4));
    return Image8(std::move(c));
}

FacePartImage Mouth(std::string_view shape) {
    Canvas8 c(36, 16);
    if (shape == "closed") {
        FillRect(c, 4, 7, 32, 10, 1, 26, 6);
    } else {
        const double ry = shape == "half" ? 4 : 7;
        FillEllipse(c, 18, 8, 15, ry, 1, 30, 8);
        // Painted over the lips with radii smaller by 4 across and 2 down, which leaves a rim of
        // lip around a flat dark opening.
        FillEllipse(c, 18, 8, 11, ry - 2, 1, 6, 0);  // the dark inside
    }
    return Image8(std::move(c));
}

FacePartImage Brow(std::string_view shape) {
    Canvas8 c(22, 6);
    for (int32_t x = 1; x < 21; ++x) {
        int32_t top = 2;
        // An arch: the top row goes from 2 at the left end to 0 in the middle and back to 2 at the
        // right.
        if (shape == "raised") top = x < 11 ? 2 - x / 4 : (x - 10) / 4;
        // A slope: the top row drops from 1 at the left end to 3 at the right.
        if (shape == "frown") top = 1 + x / 7;
        // The brow is three rows thick on a canvas of six, so a top of 3 is the lowest that fits
        // whole.
        top = std::clamp(top, 0, 3);
        for (int32_t y = top; y < top + 3; ++y) c.Set(x, y, RampEntry(1, 24 + x / 4));
    }
    return Image8(std::move(c));
}

FacePartImage Hair(std::string_view shape) {
    Canvas8 c(120, 100);
    if (shape == "fur") {
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 120; ++x) {
                // The sine makes a ragged lower edge that wavers by up to six rows around row 38.
                const int32_t edge = 38 + static_cast<int32_t>(6 * std::sin(x * 0.7));
                if (y < edge && InEllipse(x + 0.5, y + 0.5, 60, 45, 60, 45))
                    c.Set(x, y, RampEntry(1, 30 + (x + y) % 7));
            }
        return Image8(std::move(c));
    }
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const bool cap = InEllipse(x + 0.5, y + 0.5, 60, 40, 58, 38) && y < 34;
            // Long hair adds a strip 14 columns wide down each side, from row 20 to the bottom;
            // short hair is the cap alone.
            const bool locks = shape == "long" && y >= 20 && (x < 14 || x >= 106);
            // Darker downwards and on the right half. The darkest pixel, at the bottom right, is
            // 40 - 24 - 4 = 12, still well inside the ramp.
            if (cap || locks) c.Set(x, y, RampEntry(1, 40 - y / 4 - (x > 60 ? 4 : 0)));
        }
    return Image8(std::move(c));
}

FacePartImage Beard(std::string_view shape) {
    Canvas8 c(80, 50);
    if (shape == "mole") {
        FillEllipse(c, 60, 10, 2, 2, 1, 12, 0);
    } else if (shape == "stubble") {
        for (int32_t y = 10; y < 50; y += 3)
            for (int32_t x = (y / 3) % 2; x < 80; x += 3)
                if (InEllipse(x + 0.5, y + 0.5, 40, 14, 40, 36)) c.Set(x, y, RampEntry(1, 20));
    } else {
        for (int32_t y = 0; y < 50; ++y)
            for (int32_t x = 0; x < 80; ++x)
                if (InEllipse(x + 0.5, y + 0.5, 40, 12, 40, 38) && !InEllipse(x + 0.5, y + 0.5, 40, 14, 16, 7))
                    c.Set(x, y, RampEntry(1, (shape == "fur" ? 34 : 26) + (x * 7 + y * 3) % 5));
    }
    return Image8(std::move(c));
}

FacePartImage Clothing(std::string_view shape, int32_t part) {
    // Part 2 ignores the shape and uses channel 2, while part 1 uses channel 4, so the two can be
    // coloured apart.
    if (part == 2) {
        Canvas8 c(40, 14);
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 40; ++x)
                if (std::abs(x - 20) >= 20 - y * 3 / 2 - 4 && std::abs(x - 20) <= 20 - y)
                    c.Set(x, y, RampEntry(2, 40 - y));
        return Image8(std::move(c));
    }
    Canvas8 c(160, 50);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            // Cuts 40 columns from each side in row 0, 20 in row 10 and none from row 20 down.
            const int32_t shoulder = std::max(0, 20 - y) * 2;  // the rounded shoulders
            if (x < shoulder || x >= 160 - shoulder) continue;
            int level = 40 - y / 3 - std::abs(x - 80) / 12;
            if (shape == "jacket" && std::abs(x - 80) < 8) level -= 14;  // the opening
            if (shape == "robe" && (x / 10) % 2 == 0) level -= 6;        // the folds
            c.Set(x, y, RampEntry(4, level));
        }
    return Image8(std::move(c));
}

}  // namespace

FacePartImage DrawFacePart(int32_t slot, std::string_view shape, int32_t part, int32_t bits) {
    if (slot < 1 || slot > render::FaceSlotCount) throw EArtError("no face slot " + std::to_string(slot));
    struct ShapeList {
        int32_t parts;
        int32_t bits;
        std::vector<std::string_view> shapes;
    };
    // Row n - 1 belongs to slot n, so the rows must keep the order of the slot numbers. The parts
    // and bits given here are what callers are held to, so bits must agree with the image the
    // slot's drawing function builds.
    static const ShapeList lists[render::FaceSlotCount] = {
        {1, 16, {"sky", "grass", "sand"}},
        {1, 8, {"neck", "thick"}},
        {2, 8, {"oval", "narrow", "broad"}},
        {1, 8, {"blush", "freckles"}},
        {2, 8, {"open", "half", "shut"}},
        {1, 8, {"straight", "button", "flat"}},
        {1, 8, {"closed", "half", "open"}},
        {2, 8, {"ear", "big"}},
        {2, 8, {"flat", "raised", "frown"}},
        {1, 8, {"short", "long", "fur"}},
        {1, 8, {"stubble", "full", "mole", "fur"}},
        {2, 8, {"shirt", "jacket", "robe"}},
        {1, 16, {"round", "square"}},
        {1, 16, {"plate", "stripe"}},
    };
    const ShapeList& list = lists[slot - 1];
    if (std::find(list.shapes.begin(), list.shapes.end(), shape) == list.shapes.end())
        RefuseShape(slot, shape, part, "no such shape");
    if (part < 1 || part > list.parts) RefuseShape(slot, shape, part, "no such part");
    if (bits != list.bits) RefuseShape(slot, shape, part, ("drawn at " + std::to_string(list.bits) + " bits").c_str());

    switch (slot) {
        case render::SlotBackground: return Background(shape);
        case render::SlotNeck: {
            Canvas8 c(48, 50);
            // The thick neck fills the whole 48 columns; the other covers columns 6 to 41.
            const int32_t half = shape == "thick" ? 24 : 18;
            FillRect(c, 24 - half, 0, 24 + half, 50, 1, 28, 6);
            return Image8(std::move(c));
        }
        case render::SlotFace: return Face(shape, part);
        case render::SlotCheeks: {
            Canvas8 c(80, 30);
            if (shape == "blush") {
                FillEllipse(c, 12, 15, 10, 7, 1, 36, 4);
                FillEllipse(c, 68, 15, 10, 7, 1, 36, 4);
            } else {
                // Multiplying by 7 or 11 modulo 18 gives twelve different columns on each cheek,
                // so the freckles look scattered yet are the same on each run.
                for (int32_t i = 0; i < 12; ++i) {
                    c.Set(4 + (i * 7) % 18, 8 + (i * 5) % 14, RampEntry(1, 20));
                    c.Set(58 + (i * 11) % 18, 8 + (i * 3) % 14, RampEntry(1, 20));
                }
            }
            return Image8(std::move(c));
        }
        case render::SlotEyes: return Eye(shape);
        case render::SlotNose: {
            Canvas8 c(16, 24);
            if (shape == "straight") {
                FillRect(c, 7, 0, 10, 20, 1, 26, 4);
                FillRect(c, 3, 20, 13, 23, 1, 22, 2);
            } else if (shape == "button") {
                FillEllipse(c, 8, 16, 6, 5, 1, 30, 8);
            } else {
                FillEllipse(c, 8, 17, 8, 6, 1, 26, 6);
                // The nostrils must follow the nose itself, which would otherwise cover them.
                FillEllipse(c, 4, 19, 2, 2, 1, 6, 0);
                FillEllipse(c, 12, 19, 2, 2, 1, 6, 0);
            }
            return Image8(std::move(c));
        }
        case render::SlotMouth: return Mouth(shape);
        // The part number is not passed on here, nor for the eyes and eyebrows, so both parts of
        // these slots get the same picture.
        case render::SlotEars: {
            Canvas8 c(14, 26);
            if (shape == "big")
                FillEllipse(c, 7, 13, 7, 13, 1, 30, 8);
            else
                FillEllipse(c, 7, 13, 5, 11, 1, 30, 8);
            return Image8(std::move(c));
        }
        case render::SlotEyebrows: return Brow(shape);
        case render::SlotHair: return Hair(shape);
        case render::SlotBeard: return Beard(shape);
        case render::SlotClothing: return Clothing(shape, part);
        case render::SlotGlasses: return Glasses(shape);
        default: return Foreground(shape);
    }
}

// Writes a five-byte header, the depth and then width and height low byte first, followed by the
// pixels row by row. A 160 x 200 background starts 16, 160, 0, 200, 0 and comes to 64005 bytes.
// Two bytes per dimension limit each to 65535.
std::vector<uint8_t> FacePartFileBytes(const FacePartImage& image) {
    std::vector<uint8_t> bytes;
    bytes.reserve(5 + image.pixels8.size() + 2 * image.pixels16.size());
    for (int32_t value : {image.bits, image.width & 0xFF, image.width >> 8, image.height & 0xFF, image.height >> 8})
        bytes.push_back(static_cast<uint8_t>(value));
    if (image.bits == 16) {
        for (uint16_t p : image.pixels16) {
            // Low byte first whatever the machine's own byte order, so the transparent 0x07E0 is
            // written as E0 07.
            bytes.push_back(static_cast<uint8_t>(p));
            bytes.push_back(static_cast<uint8_t>(p >> 8));
        }
    } else {
        for (uint8_t p : image.pixels8) bytes.push_back(p);
    }
    return bytes;
}

}  // namespace art

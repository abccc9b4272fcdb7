// The drawing operations of TSurf.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/display_cells.h"
#include "engine/gamma.h"
#include "engine/pixel_format.h"
#include "engine/row_convert.h"
#include "engine/surf.h"
#include "platform/rounding.h"

namespace engine {

namespace {

// One row of PasteLayer by the strongest of its flags.
void PasteLayerRow(uint16_t* out, const uint16_t* in, int32_t count, int32_t flags, uint16_t transparent) {
    const bool is565 = ScreenIs565;
    if (flags & PasteShowDepth) {
        for (int32_t i = 0; i < count; ++i) out[i] = DepthColorTable[in[i]];
    } else if (flags & PasteHalf) {
        // Halving a whole pixel pushes the low bit of one channel into the next; the mask clears
        // such bits, so the two halves add without a carry between channels. In 565, white over
        // white gives 0x7BCF + 0x7BCF = 0xF79E, a little under white.
        const uint16_t mh = is565 ? 0x7BCF : 0x3DEF;
        for (int32_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(((out[i] / 2) & mh) + ((in[i] / 2) & mh));
    } else if (flags & PasteQuarter) {
        // The same for quarters, where at least two low bits of a channel are lost. In 565 a white
        // layer over black gives 3 x 0x39C7 = 0xAD55.
        const uint16_t mq = is565 ? 0x39C7 : 0x1CE7;
        for (int32_t i = 0; i < count; ++i) {
            out[i] = static_cast<uint16_t>(((out[i] / 4) & mq) + ((in[i] / 4) & mq) * 3);
        }
    } else if (flags & PasteTransparent) {
        for (int32_t i = 0; i < count; ++i) {
            if (in[i] != transparent) out[i] = in[i];
        }
    } else {
        std::memcpy(out, in, static_cast<size_t>(count) * 2);
    }
}

// Nothing is clipped here: rect, in plane coordinates, and (x, y) must already fit both buffers.
// Pitches are in bytes and are halved to step over 16-bit pixels.
void PasteLayerRows(uint16_t* pixels, int32_t pitch, int32_t x, int32_t y, const uint16_t* plane, int32_t planePitch,
                    const Rectangle& rect, int32_t flags, uint16_t transparent) {
    const int32_t count = rect.right - rect.left;
    for (int32_t row = rect.top; row < rect.bottom; ++row) {
        uint16_t* out = pixels + static_cast<size_t>(y + row - rect.top) * (pitch / 2) + x;
        const uint16_t* in = plane + static_cast<size_t>(row) * (planePitch / 2) + rect.left;
        PasteLayerRow(out, in, count, flags, transparent);
    }
}

}  // namespace

void TSurf::FillRect(int32_t x, int32_t y, int32_t fillWidth, int32_t fillHeight, RgbColor colour) {
    if (!Activate()) return;
    uint16_t pixel = RGBTo16(colour.value);
    ApplyGamma(pixel);
    // Added in 64 bits, because the sum can pass the 32-bit range: x = 2147483640 with width 10
    // gives 2147483650, and nothing is drawn instead of a wrapped rectangle.
    const int64_t right = int64_t{x} + fillWidth, bottom = int64_t{y} + fillHeight;
    if (right > INT32_MAX || bottom > INT32_MAX) return;
    surface->Fill({x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)}, pixel);
}

// Four strips inside the rectangle, overlapping at the corners: a 100 x 20 frame at (0, 0) with
// thickness 2 has its right strip at x = 98 and its bottom one at y = 18.
void TSurf::DrawFrame(int32_t x, int32_t y, int32_t frameWidth, int32_t frameHeight, int32_t thickness,
                      RgbColor colour) {
    FillRect(x, y, frameWidth, thickness, colour);
    FillRect(x, y, thickness, frameHeight, colour);
    FillRect(x + frameWidth - thickness, y, thickness, frameHeight, colour);
    FillRect(x, y + frameHeight - thickness, frameWidth, thickness, colour);
}

void TSurf::FillBox(int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, RgbColor colour) {
    if (!CheckLocked()) return;
    const uint16_t pixel = RGBTo16(colour.value);
    // Cut to the surface first, since the loop stores without a check: x = -3 with boxWidth 10
    // fills columns 0 to 6, and a size of 0 or less leaves the loops empty.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + boxWidth, width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + boxHeight, height);
    for (int64_t row = top; row < bottom; ++row) {
        uint16_t* out = pixels + static_cast<size_t>(row) * (pitch / 2);
        for (int64_t column = left; column < right; ++column) out[column] = pixel;
    }
}

void TSurf::PutPixel(int32_t x, int32_t y, Pixel16 pixel) {
    if (!CheckLocked()) return;
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * (pitch / 2) + x] = pixel.value;
}

void TSurf::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel16 pixel) {
    // Read before Lock, which would hide whether the caller already held the lock.
    const bool lockedBefore = pixels != nullptr;
    if (!Lock()) return;
    auto put = [&](int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * (pitch / 2) + x] = pixel.value;
    };
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    // From the smaller to the larger coordinate of the longer axis.
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    if (alongX ? bx < ax : by < ay) std::swap(ax, bx), std::swap(ay, by);
    const int64_t length = alongX ? bx - ax : by - ay;
    const int64_t difference = alongX ? by - ay : bx - ax;
    for (int64_t step = 0; step <= length; ++step) {
        // The shorter axis is interpolated and rounded halves to even: from (0, 0) to (4, 2) y
        // runs 0, 0.5, 1, 1.5, 2 and becomes 0, 0, 1, 2, 2. A single point has length 0 and must
        // not reach the division.
        const int64_t other =
            length == 0 ? 0 : platform::RoundHalfEven(static_cast<double>(difference) * step / length);
        if (alongX)
            put(ax + step, ay + other);
        else
            put(ax + other, ay + step);
    }
    put(x1, y1);
    put(x2, y2);
    if (!lockedBefore) Unlock();
}

void TSurf::DrawLevelBar(int32_t x, int32_t y, int32_t barWidth, int32_t barHeight, double level) {
    if (!Activate()) return;
    if (level < 0) {
        // Blue levels carry their fraction below -10: -10.25 gives 0.25, so a barWidth of 102
        // draws 25 pixels. The other negative levels carry it directly, -0.25 giving the same
        // length.
        const bool blue = level < -2;
        const double length = blue ? -(level + 10) : -level;
        const int32_t w = platform::RoundHalfEven32((barWidth - 2) * length);
        FillRect(x + 1, y, w, barHeight, RgbColor(blue ? 0x00B0EF : 0xFAAA32));
        return;
    }
    const uint32_t bar = level > 0.5 ? 0x46D646 : level > 0.25 ? 0xFFFF00 : 0xFF0000;
    FillRect(x, y, barWidth, barHeight, RgbColor(0));
    FillRect(x + 1, y + 1, barWidth - 2, barHeight - 2, RgbColor(0));
    FillRect(x + 1, y + 1, platform::RoundHalfEven32((barWidth - 2) * level), barHeight - 2, RgbColor(bar));
}

void TSurf::StretchFrom(const Rectangle& destination, TSurf& source, const Rectangle& sourceRect) {
    if (!Activate() || !source.Activate()) return;
    surface->Blt({destination.left, destination.top, destination.right, destination.bottom}, *source.surface,
                 {sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom}, false);
}

void TSurf::PasteLayer(int32_t x, int32_t y, RgbColor colour, int32_t flags, int32_t pasteWidth, int32_t pasteHeight,
                       int32_t sourceX, int32_t sourceY, const TLayer* from) {
    if (!CheckLocked() || !from || !from->pixels) return;
    // The depth view needs a z-plane to show.
    if ((flags & PasteShowDepth) && from->zOffset == 0) return;
    Rectangle rect{sourceX, sourceY, static_cast<int32_t>(std::min<int64_t>(int64_t{sourceX} + pasteWidth, INT32_MAX)),
                   static_cast<int32_t>(std::min<int64_t>(int64_t{sourceY} + pasteHeight, INT32_MAX))};
    // With x = -5 and pasteWidth 20 from sourceX 0, rect starts at 5, x becomes 0 and 15 columns
    // are copied, if layer and surface are wide enough.
    if (!ClipBlit(rect, x, y, {0, 0, from->width, from->height}, {0, 0, width, height})) return;
    const uint16_t* plane = (flags & PasteShowDepth) ? LayerZPlane(*from) : from->pixels;
    const uint16_t transparent = RGBTo16(colour.value);
    PasteLayerRows(pixels, pitch, x, y, plane, from->pitch, rect, flags, transparent);
    // The backup surface gets the paste too, as a lost surface is refilled from it. If it cannot
    // be locked, it keeps its old contents while the surface keeps the new ones.
    if (!backupSurface) return;
    uint16_t* backup = nullptr;
    int32_t backupPitch = 0;
    if (backupSurface->Lock(backup, backupPitch) != platform::DisplayOk) return;
    // Without the mixing bits the backup takes the layer's own pixels: flags 8 become a plain
    // copy, and 9 become 1, which skips the transparent colour.
    PasteLayerRows(backup, backupPitch, x, y, plane, from->pitch, rect, flags & ~(PasteHalf | PasteQuarter),
                   transparent);
    backupSurface->Unlock();
}

}  // namespace engine

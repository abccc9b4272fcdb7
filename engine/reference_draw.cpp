/*
 * Draws decoded frames pixel by pixel, favouring plain arithmetic over speed. ForEachPixel does
 * the part common to all routines: it skips transparent pixels, clips, wraps floating layers and
 * finds the pixel and its depth word. Each ReferenceDraw routine passes it a function that decides
 * whether the pixel is visible and what is written. Blending goes through ScalePixel, which takes
 * the channels apart, scales them in eighths and joins them again.
 */
#include "engine/reference_draw.h"

namespace engine {
namespace {

struct Channels {
    uint32_t r, g, b;
};

Channels Split(uint16_t p, bool is565) {
    if (is565) return {uint32_t(p >> 11), uint32_t((p >> 5) & 63), uint32_t(p & 31)};
    return {uint32_t((p >> 10) & 31), uint32_t((p >> 5) & 31), uint32_t(p & 31)};
}
uint16_t Join(Channels c, bool is565) {
    return is565 ? uint16_t((c.r << 11) | (c.g << 5) | c.b) : uint16_t((c.r << 10) | (c.g << 5) | c.b);
}

// One channel scaled by k/8 as the sum of its halving terms, each rounded down.
uint32_t ScaleChannel(uint32_t c, uint32_t k) {
    // The terms are rounded one by one, so 31 at k = 3 gives 3 + 7 = 10, not 11. At 7 an eighth is
    // taken away instead: 31 - 3 = 28, where 15 + 7 + 3 would give 25.
    switch (k) {
        case 0: return 0;
        case 1: return c / 8;
        case 2: return c / 4;
        case 3: return c / 8 + c / 4;
        case 4: return c / 2;
        case 5: return c / 8 + c / 2;
        case 6: return c / 4 + c / 2;
        case 7: return c - c / 8;
        default: return c;
    }
}
uint16_t ScalePixel(uint16_t p, uint32_t k, bool is565) {
    Channels c = Split(p, is565);
    return Join({ScaleChannel(c.r, k), ScaleChannel(c.g, k), ScaleChannel(c.b, k)}, is565);
}
uint16_t HalfPixel(uint16_t p, bool is565) {
    return ScalePixel(p, 4, is565);
}

// Calls fn(frame column, frame row, pixel, depth word) for every opaque frame pixel inside the clip, in raster
// order, with the layer pixel and depth word it lands on.
template <class Fn>
void ForEachPixel(const FramePicture& frame, const ReferenceTarget& t, const BlitPlacement& place, Fn fn) {
    for (int32_t fy = 0; fy < frame.height; ++fy)
        for (int32_t fx = 0; fx < frame.width; ++fx) {
            const FramePixel& px = frame.At(fx, fy);
            if (!px.opaque) continue;
            int64_t vx = int64_t(place.x) + place.offsetX + fx, vy = int64_t(place.y) + place.offsetY + fy;
            if (vx < place.clipLeft || vx >= int64_t(place.clipLeft) + place.clipWidth) continue;
            if (vy < place.clipTop || vy >= int64_t(place.clipTop) + place.clipHeight) continue;
            // Clipping is done in view coordinates, before the wrap. The remainder of a negative
            // number is negative, so the size is added and reduced again: -3 in a width of 10
            // becomes 7.
            if (t.floating) {
                vx = ((vx + t.view.originX) % t.view.layerWidth + t.view.layerWidth) % t.view.layerWidth;
                vy = ((vy + t.view.originY) % t.view.layerHeight + t.view.layerHeight) % t.view.layerHeight;
            }
            uint8_t* at = reinterpret_cast<uint8_t*>(t.pixels) + vy * t.pitch + 2 * vx;
            uint16_t* pixel = reinterpret_cast<uint16_t*>(at);
            // zOffset is the distance in bytes from a pixel to its depth word. With 0 there is no
            // such word, and modes that read depth must not be used.
            uint16_t* depth = t.zOffset ? reinterpret_cast<uint16_t*>(at + t.zOffset) : nullptr;
            fn(fx, fy, px, *pixel, depth, vy, at);
        }
}

}  // namespace

void ReferenceDrawA(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    ReferenceMode mode, uint16_t depth) {
    ForEachPixel(frame, target, place,
                 [&](int32_t, int32_t fy, const FramePixel& px, uint16_t& pixel, uint16_t* z, int64_t, uint8_t*) {
                     if (mode == ReferenceMode::RowDepth) {
                         // The depth falls by one per frame row: depth 100 and offsetY -20 give
                         // 119 in the first row and 99 in the 21st. Equal depth is drawn, and the
                         // stored word is not changed.
                         int32_t rowDepth = int32_t(uint16_t(depth - place.offsetY)) - (fy + 1);
                         if (rowDepth < 0) rowDepth = 0;
                         if (uint32_t(rowDepth) < *z) return;
                     } else if (mode == ReferenceMode::FixedDepth) {
                         if ((depth & 255) < (*z & 255)) return;
                     }
                     // The level sets how many eighths of the pixel beneath stay: level 3 keeps 5,
                     // level 8 none, level 10 keeps 6.
                     uint32_t k = px.level <= 8 ? 8u - px.level : 16u - px.level;
                     // The sum is not clamped, so the frame's word must leave room in each
                     // channel, or a carry runs into the neighbouring one.
                     pixel = uint16_t(px.word + ScalePixel(pixel, k, target.is565));
                 });
}

void ReferenceDrawE(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    const uint16_t* palette) {
    ForEachPixel(frame, target, place,
                 [&](int32_t, int32_t, const FramePixel& px, uint16_t& pixel, uint16_t*, int64_t, uint8_t*) {
                     // The index carries its own opacity: 100 >> 5 is 3, so 4 eighths of the pixel
                     // beneath stay; from 224 on nothing does.
                     uint32_t keep = 7u - (px.index >> 5);
                     pixel = uint16_t(ScalePixel(pixel, keep, target.is565) + palette[px.index]);
                 });
}

void ReferenceDrawX(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    const uint16_t* palette, ReferenceMode mode) {
    ForEachPixel(frame, target, place,
                 [&](int32_t, int32_t, const FramePixel& px, uint16_t& pixel, uint16_t*, int64_t, uint8_t*) {
                     uint16_t colour = palette[px.index];
                     // Halving both sides before adding keeps each channel in range. ColourKey
                     // replaces only pixels holding 0x001F, full blue in both formats.
                     if (mode == ReferenceMode::Half)
                         pixel = uint16_t(HalfPixel(colour, target.is565) + HalfPixel(pixel, target.is565));
                     else if (mode != ReferenceMode::ColourKey || pixel == 0x001F)
                         pixel = colour;
                 });
}

void ReferenceDrawQ(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    const uint16_t* palette) {
    ForEachPixel(frame, target, place,
                 [&](int32_t, int32_t, const FramePixel& px, uint16_t& pixel, uint16_t*, int64_t, uint8_t*) {
                     pixel = palette[px.index];
                 });
}

void ReferenceDrawS(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    ReferenceMode mode, uint16_t depth) {
    uint32_t u = uint16_t(-place.offsetY);
    ForEachPixel(frame, target, place,
                 [&](int32_t, int32_t fy, const FramePixel&, uint16_t& pixel, uint16_t* z, int64_t, uint8_t*) {
                     if (mode == ReferenceMode::RowDepth) {
                         uint32_t r1 = uint32_t(fy) + 1;
                         // With depth 100 and offsetY -20, u is 20: the first row gets 119, the
                         // 20th gets 100, and later rows stay at 100.
                         uint16_t rowDepth = r1 <= u ? uint16_t(depth + u - r1) : depth;
                         if (rowDepth < *z) return;
                         *z = *z % 256;
                     }
                     pixel = HalfPixel(pixel, target.is565);
                 });
}

void ReferenceDrawM(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place) {
    ForEachPixel(frame, target, place,
                 [&](int32_t, int32_t, const FramePixel&, uint16_t&, uint16_t*, int64_t, uint8_t* at) {
                     // The mark byte sits at the pixel's column counted in bytes from its row's start.
                     int64_t offset = at - reinterpret_cast<uint8_t*>(target.pixels);
                     // With a pitch of 200, pixel 10 of row 3 lies at byte 620 and its mark goes
                     // to byte 610.
                     int64_t row = offset / target.pitch, column = (offset % target.pitch) / 2;
                     reinterpret_cast<uint8_t*>(target.pixels)[row * target.pitch + column] = 0xFF;
                 });
}

void ReferenceDrawZ(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    const uint16_t* palette, ReferenceMode mode, uint16_t depth, uint16_t extraDepth,
                    uint16_t waterTint, ReferenceCounts* counts) {
    bool dither = mode == ReferenceMode::Dither1 || mode == ReferenceMode::Dither2 || mode == ReferenceMode::Dither3;
    ForEachPixel(
        frame, target, place,
        [&](int32_t, int32_t, const FramePixel& px, uint16_t& pixel, uint16_t* z, int64_t layerRow, uint8_t* at) {
            if (dither) {
                int64_t w = (at + target.zOffset - reinterpret_cast<uint8_t*>(target.pixels)) / 2;
                bool yOdd = layerRow % 2 == 1, sumOdd = (w + layerRow) % 2 == 1;
                // Dither1 leaves out every second pixel of odd rows, Dither2 every second pixel of
                // each row, and Dither3 also all odd rows, so three quarters, half and a quarter
                // remain.
                if (mode == ReferenceMode::Dither1 && yOdd && w % 2 == 0) return;
                if (mode == ReferenceMode::Dither2 && sumOdd) return;
                if (mode == ReferenceMode::Dither3 && (yOdd || sumOdd)) return;
            }
            uint16_t v = uint16_t(px.height + depth + (dither ? extraDepth : 0));
            // Only the low bytes are compared, and equal counts as in front, so mark bits do not
            // affect the order. Storing v replaces all 16 bits, marks included.
            bool front = v % 256 >= *z % 256;
            if (front) {
                pixel = palette[px.index];
                if (mode != ReferenceMode::Test) *z = v;
                if (counts) ++counts->shown;
                return;
            }
            // Of the hidden pixels, those with either top depth bit set are tinted and count as
            // shown; only the rest count as hidden.
            if (mode != ReferenceMode::Mark && mode != ReferenceMode::Counted) return;
            if (*z & 0xC000) {
                pixel = uint16_t(HalfPixel(palette[px.index], target.is565) + HalfPixel(waterTint, target.is565));
                if (counts) ++counts->shown;
            } else if (counts) {
                ++counts->hidden;
            }
        });
}

}  // namespace engine

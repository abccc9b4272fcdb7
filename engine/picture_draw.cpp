/*
 * Draws frames of a picture image onto a 16-bit layer. Each drawing runs the shared checks, which
 * also resolve the frame's alias, then locates the encoded data, places the frame and passes both
 * to a blitter chosen by the image's letter. Size, hot spot and data come from the entry left
 * after the alias step. The depth drawings also pass on the layer's z-plane offset, and draw_picz
 * has a separate path for floating layers.
 */
#include "engine/picture_draw.h"

#include <algorithm>
#include <cstdlib>

#include "engine/blit_depth.h"
#include "engine/blit_direct.h"
#include "engine/blit_palette.h"
#include "engine/blit_shadow.h"
#include "engine/pic_exception.h"
#include "engine/pixel_format.h"

namespace engine {
namespace {

// Plain refuses floating layers; Depth demands a z-plane but lets floating layers through, so a
// caller that asks for Depth must deal with them itself.
enum class Needs { Plain, Depth };

// The common checks; gives the entry to draw (after its alias), or false for a nil picture.
bool CheckedEntry(const TLayer* layer, const RawPicture* picture, uint16_t frame, Needs needs, RawPictureEntry& entry) {
    if (!picture) return false;
    if (!layer) throw EPicException("draw_pic: dest_layer=nil");
    if (layer->width < 1 || layer->height < 1) throw EPicException("draw_pic: dx or dy <1");
    if (frame == 0) throw EPicException("draw_pic: pic_id = 0");
    // Entry does no bounds check, so this test has to come before it. Both sides are compared as
    // int, so a negative frame count refuses every frame.
    if (frame > picture->FrameCount()) throw EPicException("draw_pic: pic_id > pic_count");
    if (needs == Needs::Plain && layer->floatBegin) throw EPicException("draw_pic: float_begin not supported!");
    if (needs == Needs::Depth && layer->zOffset == 0) throw EPicException("draw_picz: no layer with zbuffer");
    entry = picture->Entry(frame);
    // One step only, so aliases that form a loop cannot hang the drawing. If frame 1 names 2 and 2
    // names 3, frame 1 is drawn with the size, hot spot and data of entry 2.
    if (entry.alias != 0) entry = picture->Entry(entry.alias);
    return true;
}

BlitPlacement Place(const TLayer* layer, int32_t x, int32_t y, const RawPictureEntry& e) {
    return PlaceOnLayer(layer, x, y, e.width, e.height, e.offsetX, e.offsetY);
}

}  // namespace

BlitPlacement PlaceOnLayer(const TLayer* layer, int32_t x, int32_t y, uint16_t width, uint16_t height, int16_t offsetX,
                           int16_t offsetY) {
    BlitPlacement p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.offsetX = offsetX;
    p.offsetY = offsetY;
    // The clip is cut in 64 bits because its edges can be any int32 values and right - left could
    // overflow. On a layer 640 wide, a clip from -10 to 700 becomes left 0 and width 640. A clip
    // from 700 to 800 gives left 700 and right 640, so the width is raised from -60 to 0 and the
    // left edge is pulled back to 640.
    int64_t left = std::max(layer->clipLeft, 0);
    int64_t top = std::max(layer->clipTop, 0);
    int64_t right = std::min(layer->clipRight, layer->width);
    int64_t bottom = std::min(layer->clipBottom, layer->height);
    p.clipLeft = int32_t(std::min(left, int64_t(layer->width)));
    p.clipTop = int32_t(std::min(top, int64_t(layer->height)));
    p.clipWidth = int32_t(std::max<int64_t>(right - left, 0));
    p.clipHeight = int32_t(std::max<int64_t>(bottom - top, 0));
    return p;
}

FloatingView LayerView(const TLayer* layer) {
    return {layer->originX, layer->originY, layer->width, layer->height};
}

void draw_pic(TLayer* layer, int32_t x, int32_t y, const RawPicture* picture, uint16_t frame, const uint16_t* palette) {
    RawPictureEntry e;
    if (!CheckedEntry(layer, picture, frame, Needs::Plain, e)) return;
    const uint8_t* data = picture->Data(e);
    BlitPlacement p = Place(layer, x, y, e);
    switch (picture->Letter()) {
        // 'A' and 'S' need a blitter for the screen's format. 'C', 'Q' and 'X' take their colours
        // from the palette, which already holds screen pixels.
        case 'A': (ScreenIs565 ? blit_a_565 : blit_a_555)(data, layer->pixels, layer->pitch, p); break;
        case 'C': blit_c(data, layer->pixels, layer->pitch, palette, p); break;
        case 'M':
            // The placement is a local copy, so clearing the hot spot affects this drawing alone.
            p.offsetX = 0;
            p.offsetY = 0;
            blit_m(data, layer->pixels, layer->pitch, p);
            break;
        case 'Q': blit_q(data, layer->pixels, layer->pitch, palette, p); break;
        case 'S': (ScreenIs565 ? blit_s_565 : blit_s_555)(data, layer->pixels, layer->pitch, p); break;
        case 'X': blit_x(data, layer->pixels, layer->pitch, palette, p); break;
        default: throw EPicException("draw_pic: unknow pic type!");
    }
}

void draw_picz(TLayer* layer, int32_t x, int32_t y, const RawPicture* picture, uint16_t frame, const uint16_t* palette,
               int32_t depth) {
    RawPictureEntry e;
    if (!CheckedEntry(layer, picture, frame, Needs::Depth, e)) return;
    bool flat = depth < 0;
    // The sign has already been saved in flat. The magnitude is taken in 64 bits because that of
    // the lowest int32 does not fit in 32, and then its low 16 bits are kept: -300 gives flat and
    // 300.
    uint16_t d = uint16_t(std::llabs(int64_t(depth)));
    const uint8_t* data = picture->Data(e);
    BlitPlacement p = Place(layer, x, y, e);
    uint16_t* px = layer->pixels;
    int32_t pitch = layer->pitch, z = layer->zOffset;
    char letter = picture->Letter();
    // This branch returns before the switch below, so 'A' and 'X' frames draw nothing on a
    // floating layer, and flat has no effect there.
    if (layer->floatBegin) {
        if (letter == 'S') blit_s_z_float(data, px, pitch, z, p, d, LayerView(layer));
        if (letter == 'Z') blit_z_float(data, px, pitch, z, palette, p, d, LayerView(layer));
        return;
    }
    switch (letter) {
        case 'A':
            if (flat)
                (ScreenIs565 ? blit_a_zfix_565 : blit_a_zfix_555)(data, px, pitch, z, p, d);
            else
                (ScreenIs565 ? blit_a_z_565 : blit_a_z_555)(data, px, pitch, z, p, d);
            break;
        case 'S': (ScreenIs565 ? blit_s_z_565 : blit_s_z_555)(data, px, pitch, z, p, d); break;
        // Neither the z-plane offset nor the depth is passed on, so the depth argument makes no
        // difference for this letter.
        case 'X': blit_x(data, px, pitch, palette, p); break;
        case 'Z': blit_z(data, px, pitch, z, palette, p, d); break;
        default: break;
    }
}

void draw_picz_dither(TLayer* layer, int32_t x, int32_t y, const RawPicture* picture, uint16_t frame,
                      const uint16_t* palette, uint16_t depth, uint16_t extraDepth, int32_t mode) {
    RawPictureEntry e;
    if (!CheckedEntry(layer, picture, frame, Needs::Depth, e)) return;
    if (picture->Letter() != 'Z') return;
    const uint8_t* data = picture->Data(e);
    BlitPlacement p = Place(layer, x, y, e);
    switch (mode) {
        case 1: blit_z_dither1(data, layer->pixels, layer->pitch, layer->zOffset, palette, p, depth, extraDepth); break;
        case 2: blit_z_dither2(data, layer->pixels, layer->pitch, layer->zOffset, palette, p, depth, extraDepth); break;
        case 3: blit_z_dither3(data, layer->pixels, layer->pitch, layer->zOffset, palette, p, depth, extraDepth); break;
        default: break;
    }
}

void draw_picz_counted(TLayer* layer, int32_t x, int32_t y, const RawPicture* picture, uint16_t frame,
                       const uint16_t* palette, uint16_t depth, int32_t& drawn, int32_t& hidden) {
    RawPictureEntry e;
    if (!CheckedEntry(layer, picture, frame, Needs::Depth, e)) return;
    // The counters are cleared only after the checks: a nil picture or a raised exception leaves
    // the caller's values as they were, while an image of another letter returns zeros.
    drawn = 0;
    hidden = 0;
    if (picture->Letter() != 'Z') return;
    blit_z_counted(picture->Data(e), layer->pixels, layer->pitch, layer->zOffset, palette, Place(layer, x, y, e), depth,
                   drawn, hidden);
}

}  // namespace engine

// Fills, copies and the other whole-layer operations. Fills and pastes take view coordinates and honour a floating
// origin where they say so ("wraps"); whatever rectangle or clip they get, they touch nothing outside the layers.
#pragma once

#include <cstdint>

#include "engine/layer.h"
#include "engine/picture16.h"
#include "engine/rectangle.h"

namespace engine {

// The mode flags of paste_layer2layer_rect_ex, tested in this order: copy, fog, mask; then exactly PasteDepth
// (depth only) and exactly PasteFill (fill). PasteDepth beside copy, fog or mask copies the depth rows as well.
enum PasteFlags : int {
    PasteCopy = 1,
    PasteFog = 2,
    PasteMask = 4,
    PasteDepth = 8,
    PasteFill = 16,
};

// Fills the clip rectangle (wraps).
void clear_layer(TLayer* layer, uint16_t colour);
// Fills the rectangle (wraps); the clip is not used.
void fill_layer_rect(const Rectangle& rect, TLayer* layer, uint16_t colour);
// With a whole clip fills the entire z-plane, row ends included; otherwise the clip rectangle of it (wraps).
void clear_layer_zbuffer(TLayer* layer, uint16_t depth);

// The whole view of layer1 onto the whole view of layer2 (both wrap), and the z-planes when both have one.
void paste_layer2layer(const TLayer* layer1, TLayer* layer2);
// Equally sized rectangles of two plain layers, no wrap, no clip.
void paste_layer2layer_rect(const Rectangle& srcRect, const TLayer* src, const Rectangle& dstRect, TLayer* dst);
// As paste_layer2layer_rect; source pixels equal to `transparent` leave the destination as it is.
void paste_layer2layer_rect_transparent(const Rectangle& srcRect, const TLayer* src, const Rectangle& dstRect,
                                        uint16_t transparent, TLayer* dst);
// A rectangle of a (floating) source onto an equally sized rectangle of a plain destination by the mode flags.
// The mask holds one byte per destination pixel, row by row with the rectangle's width: bit 2 the colour, else
// bit 1 the fogged source pixel, else the source pixel.
void paste_layer2layer_rect_ex(const Rectangle& srcRect, const TLayer* src, const Rectangle& dstRect,
                               const uint8_t* mask, uint16_t colour, int flags, TLayer* dst);
// Fills the destination's z-plane inside its clip (wraps) from a byte depth image: a 16-bit layer read as
// 2 x width bytes a row, starting at byte column x and row y of its view (wraps). Byte b gives the depth word
// ((b AND 0xC0) << 8) + (b AND 0x3F) + 0x20.
void paste_layer2layer_clipxy_zbuffer(int32_t x, int32_t y, const TLayer* depthImage, TLayer* dst);
// Inside the destination's clip (wraps), view pixel (cx, cy) := palette[source byte (x + cx, y + cy)].
void paste_layer2562layer_clipxy(int32_t x, int32_t y, const TLayer256* src, const uint16_t* palette, TLayer* dst);
// The whole 256-colour layer through the palette onto the destination at (0, 0), physical coordinates, no clip.
void paste_layer2562layer(const TLayer256* src, TLayer* dst, const uint16_t* palette);
// The picture's rows into the layer's rows from 0, as many whole pixel pairs as both are wide.
void paste_win2layer(const Picture16* picture, TLayer* layer);
// A rectangle of a plain layer into a linear buffer, rows of (right - left) words one after another.
void paste_layer2linear_manclip(const TLayer* layer, const Rectangle& rect, uint16_t* buffer);
// Nearest-neighbour resize: destination (x, y) := source (srcW * x / dstW, srcH * y / dstH).
void stretch_layer256(const TLayer256* src, TLayer256* dst);

// Moves the view content dx to the right and dy down: a floating layer moves its origin only.
void layer_scroll(TLayer* layer, int32_t dx, int32_t dy);
// Every pixel := CurrentGreyTable[pixel].
void layer_map_pixels(TLayer* layer);
// Gives a background pixel inside the rectangle (not on its border) the outline colour when one of its eight
// neighbours is neither background nor outline. Physical coordinates.
void layer_outline(TLayer* layer, uint16_t background, uint16_t outline, const Rectangle& rect);
// Converts words from 5-6-5 to 5-5-5 in place; the lowest green bit is dropped.
void Pixels565To555(uint16_t* words, int32_t count);
// A vertical line when x1 = x2, a horizontal one when y1 = y2, clamped to the layer; the far end point is not set.
void layer_hvline(TLayer* layer, uint16_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace engine

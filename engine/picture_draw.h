// Drawing a frame of a picture image onto a 16-bit layer. Each operation checks its arguments in this order and
// raises EPicException with the message given:
//   a nil picture: nothing happens
//   a nil layer: "draw_pic: dest_layer=nil"
//   a layer narrower or lower than 1 pixel: "draw_pic: dx or dy <1"
//   frame 0: "draw_pic: pic_id = 0"; a frame above the frame count: "draw_pic: pic_id > pic_count"
//   draw_pic onto a floating layer: "draw_pic: float_begin not supported!"; the depth operations onto a layer
//   without z-plane: "draw_picz: no layer with zbuffer"
// then take the frame's alias (one step) and pick the blitter by the image's type letter and ScreenIs565.
// The palette holds 256 screen pixels.
#pragma once

#include <cstdint>

#include "engine/blit_common.h"
#include "engine/layer.h"
#include "engine/picture_image.h"

namespace engine {

// Where a frame of the given size and hot spot lands on the layer, with the layer's clip cut to the layer: the clip
// may be any rectangle (set_new_cliper_r takes what it is given) and the blitters trust theirs. An empty cut leaves
// a width or height of 0, which draws nothing. Every drawing of frames onto layers places them through this.
BlitPlacement PlaceOnLayer(const TLayer* layer, int32_t x, int32_t y, uint16_t width, uint16_t height, int16_t offsetX,
                           int16_t offsetY);
// The layer as a floating view (its origin and size).
FloatingView LayerView(const TLayer* layer);

// 'A', 'C', 'M' (placed with its top-left pixel at (x, y)), 'Q', 'S', 'X'; any other letter raises
// "draw_pic: unknow pic type!".
void draw_pic(TLayer* layer, int32_t x, int32_t y, const RawPicture* picture, uint16_t frame, const uint16_t* palette);
// A negative depth draws 'A' frames at the constant depth of its magnitude; 'S' and 'Z' frames take the magnitude
// as their depth. Plain layers draw 'A', 'S' and 'Z' against the z-plane and 'X' without a test; floating layers
// draw 'S' and 'Z' only. Other letters draw nothing.
void draw_picz(TLayer* layer, int32_t x, int32_t y, const RawPicture* picture, uint16_t frame, const uint16_t* palette,
               int32_t depth);
// 'Z' only, with dither pattern 1, 2 or 3 (any other mode draws nothing); the layer is taken as plain.
void draw_picz_dither(TLayer* layer, int32_t x, int32_t y, const RawPicture* picture, uint16_t frame,
                      const uint16_t* palette, uint16_t depth, uint16_t extraDepth, int32_t mode);
// 'Z' only; sets drawn and hidden to 0 first, then to the frame pixels written (shown or tinted) and those hidden
// by the z-plane. The layer is taken as plain.
void draw_picz_counted(TLayer* layer, int32_t x, int32_t y, const RawPicture* picture, uint16_t frame,
                       const uint16_t* palette, uint16_t depth, int32_t& drawn, int32_t& hidden);

}  // namespace engine

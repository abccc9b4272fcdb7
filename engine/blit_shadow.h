// Blitters of run-coded shadows and masks ('S' and 'M' frames: bit 7 clear a transparent run of b pixels, set a
// shadow run of b AND 127 pixels).
//   blit_s_*        each shadow pixel is halved in place, channel by channel, rounded down
//   blit_s_z_*      depth drawing: frame row r has the depth D = depth + (u - (r + 1)) while r + 1 <= u and depth
//                   below that (u = -offsetY as an unsigned 16-bit number, sums mod 65536); a shadow pixel applies
//                   where D >= the depth word under it (16-bit unsigned), halving the pixel and clearing the word's
//                   high byte. A negative drawing depth is given as its magnitude.
//   blit_s_z_float  the same on a floating layer, with the masks of ScreenIs565; a span that crosses the physical
//                   right edge is drawn in two passes, every pixel once at its wrapped place
//   blit_m          each shadow pixel sets one byte to 0xFF: the byte at the pixel's column counted from the start of
//                   its layer row (one byte per pixel)
#pragma once

#include <cstdint>

#include "engine/blit_common.h"

namespace engine {

void blit_s_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place);
void blit_s_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place);
void blit_s_z_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                  uint16_t depth);
void blit_s_z_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                  uint16_t depth);
// Raises EPicException "try ground_fastscroll:=false!" when the clipped span is wider than the layer (it would
// wrap onto itself), before drawing anything.
void blit_s_z_float(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                    uint16_t depth, const FloatingView& view);
void blit_m(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place);

}  // namespace engine

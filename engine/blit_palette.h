// Blitters of palette-indexed frames: 'X' and 'C' (run streams of transparent, repeat and literal runs) and 'Q'
// (one byte per pixel). The palette holds 256 screen pixels; every 'X' index, 0 included, is drawn through it.
//   blit_x         each drawn pixel := palette[index]; the same in both pixel formats; no z-plane
//   blit_x_half_*  each drawn pixel := half of palette[index] + half of the background (50 per cent)
//   blit_c         as blit_x, but only where the layer pixel is the key colour 0x001F
//   blit_q         each byte b != 0 writes palette[b]
#pragma once

#include <cstdint>

#include "engine/blit_common.h"

namespace engine {

inline constexpr uint16_t ColourKeyPixel = 0x001F;

void blit_x(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette, const BlitPlacement& place);
void blit_x_half_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette,
                     const BlitPlacement& place);
void blit_x_half_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette,
                     const BlitPlacement& place);
void blit_c(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette, const BlitPlacement& place);
void blit_q(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette, const BlitPlacement& place);

}  // namespace engine

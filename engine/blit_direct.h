// Blitters of the frames whose pixels carry their own colour or brightness: 'A' (shaded runs with colour words) and
// 'E' (additive palette bytes). Twins end in the pixel format whose channel masks they use. Additions of colour onto
// the scaled background are plain 16-bit additions: a carry out of one channel runs into the next.
//   'E': byte 0 leaves the pixel; byte b gives background * (7 - (b >> 5)) / 8 + palette[b].
//   'A': a pixel of level L gives colour + background * k / 8 with k = 8 - L for L <= 8 and 16 - L above.
// Depth drawing of 'A' tests the z-plane and never writes it:
//   blit_a_z_*     frame row r has the depth ((depth - offsetY) mod 65536) - (r + 1), at least 0, and a pixel is
//                  drawn where that is >= the depth word under it (16-bit unsigned).
//   blit_a_zfix_*  one depth for all rows (a negative drawing depth, given as its magnitude); a pixel is drawn where
//                  its low byte is >= the low byte of the depth word.
#pragma once

#include <cstdint>

#include "engine/blit_common.h"

namespace engine {

void blit_e_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette,
                const BlitPlacement& place);
void blit_e_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette,
                const BlitPlacement& place);

void blit_a_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place);
void blit_a_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place);

void blit_a_z_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                  uint16_t depth);
void blit_a_z_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                  uint16_t depth);
void blit_a_zfix_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                     uint16_t depth);
void blit_a_zfix_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                     uint16_t depth);

}  // namespace engine

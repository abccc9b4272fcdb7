// Shrinking 16-bit layers by a box filter, and the area-averaging resize of 32-bit images.
#pragma once

#include <cstdint>

#include "engine/layer.h"
#include "engine/rectangle.h"

namespace engine {

// Box filter of a whole layer by 2, 4 or 8: output pixel (i, j) is the average, channel by channel in the screen's
// pixel format, of the factor x factor block at (i x factor, j x factor). Origins and clips are not used; the output
// goes to the destination from its pixel (0, 0). A destination smaller than the output gets nothing.
void ShrinkLayer(int32_t factor, const TLayer* src, TLayer* dst);
// The same over the blocks of a source rectangle: (right - left) div factor columns of blocks from block column
// left div factor, likewise for the rows. Blocks outside the source and output outside the destination are left out.
void ShrinkLayerRect(int32_t factor, const Rectangle& rect, const TLayer* src, TLayer* dst);
// The same in the pixel format given (true 5-6-5, false 5-5-5) instead of the screen's.
void ShrinkLayer(int32_t factor, const TLayer* src, TLayer* dst, bool is565);
void ShrinkLayerRect(int32_t factor, const Rectangle& rect, const TLayer* src, TLayer* dst, bool is565);

// Resamples a 32-bit image (three colour bytes and an alpha byte a pixel; pitches in bytes) into a destination no
// larger than the source, averaging areas in fixed point with 1024 units a source pixel. The alpha byte is that of
// the bottom-right source pixel of each area. False, doing nothing, when a pixel pointer is nil, a size is 0 or
// less, or the destination is larger than the source in either direction.
bool StretchImage32(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstPitch, const uint8_t* src,
                    int32_t srcWidth, int32_t srcHeight, int32_t srcPitch);

}  // namespace engine

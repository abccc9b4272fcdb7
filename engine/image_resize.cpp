/*
 * Makes smaller copies of images by averaging blocks or areas of source pixels. For 16-bit layers,
 * the whole-layer and rectangle forms work out which blocks lie inside both layers, and
 * ShrinkBlocks then averages them without further bounds checks. The forms without a format
 * argument pass on the screen's current one. The 32-bit resize stands apart and takes any ratio
 * that does not enlarge, weighting source pixels by how much of them an area covers.
 */
#include "engine/image_resize.h"

#include <algorithm>

#include "engine/pixel_format.h"
#include "platform/error.h"

namespace engine {
namespace {

// The shift divides a block's sum by its pixel count: factor 8 gives 64 pixels, hence 6. Any other
// factor raises the assertion.
int32_t BlockShift(int32_t factor) {
    switch (factor) {
        case 2: return 2;
        case 4: return 4;
        case 8: return 6;
        default: platform::RaiseAssertion("shrink factor is 2, 4 or 8", __FILE__, __LINE__);
    }
}

// Output pixels [i0, i1) x [j0, j1) from source blocks (bc0 + i, br0 + j); the caller keeps both inside.
void ShrinkBlocks(int32_t factor, const TLayer& src, int64_t bc0, int64_t br0, int64_t i0, int64_t i1, int64_t j0,
                  int64_t j1, TLayer& dst, bool is565) {
    int32_t shift = BlockShift(factor);
    const uint32_t redMask = is565 ? 0xF800 : 0x7C00;
    const uint32_t greenMask = is565 ? 0x07E0 : 0x03E0;
    const uint32_t blueMask = 0x001F;
    // Pitches are in bytes and the pixels are 16-bit, so half the pitch is the step from row to
    // row.
    const int64_t srcStride = src.pitch / 2;
    const int64_t dstStride = dst.pitch / 2;
    for (int64_t j = j0; j < j1; ++j) {
        uint16_t* out = dst.pixels + j * dstStride;
        for (int64_t i = i0; i < i1; ++i) {
            const uint16_t* block = src.pixels + (br0 + j) * factor * srcStride + (bc0 + i) * factor;
            uint32_t red = 0, green = 0, blue = 0;
            for (int32_t y = 0; y < factor; ++y) {
                const uint16_t* row = block + y * srcStride;
                for (int32_t x = 0; x < factor; ++x) {
                    // Channels are summed in place, without shifting them down. Even 64 reds of
                    // 0xF800 come to 4,063,232, far inside 32 bits.
                    red += row[x] & redMask;
                    green += row[x] & greenMask;
                    blue += row[x] & blueMask;
                }
            }
            // Masking after the shift drops the fraction that slid into the bits below the
            // channel. With factor 2, blues 31, 31, 31 and 30 sum to 123 and give 30, so averages
            // round down.
            out[i] = static_cast<uint16_t>(((red >> shift) & redMask) | ((green >> shift) & greenMask) |
                                           ((blue >> shift) & blueMask));
        }
    }
}

}  // namespace

void ShrinkLayer(int32_t factor, const TLayer* src, TLayer* dst) {
    ShrinkLayer(factor, src, dst, ScreenIs565);
}

void ShrinkLayer(int32_t factor, const TLayer* src, TLayer* dst, bool is565) {
    // Called just for its check, which must come before the divisions by factor.
    BlockShift(factor);
    // Source columns and rows that do not fill a block are left out: width 101 by 4 gives 25
    // blocks and ignores the last column.
    int32_t w = src->width / factor, h = src->height / factor;
    if (dst->width < w || dst->height < h) return;
    ShrinkBlocks(factor, *src, 0, 0, 0, w, 0, h, *dst, is565);
}

void ShrinkLayerRect(int32_t factor, const Rectangle& rect, const TLayer* src, TLayer* dst) {
    ShrinkLayerRect(factor, rect, src, dst, ScreenIs565);
}

void ShrinkLayerRect(int32_t factor, const Rectangle& rect, const TLayer* src, TLayer* dst, bool is565) {
    BlockShift(factor);
    // The rectangle snaps to the block grid: left 7 and right 20 by 4 give 3 columns starting at
    // block 1, which is source pixel 4. The difference is taken in 64 bits so extreme edges cannot
    // overflow.
    int64_t columns = (static_cast<int64_t>(rect.right) - rect.left) / factor;
    int64_t rows = (static_cast<int64_t>(rect.bottom) - rect.top) / factor;
    int64_t bc0 = rect.left / factor, br0 = rect.top / factor;
    // Blocks before the source's edge are skipped but keep their place in the output: left -8 by 4
    // starts at block -2, so output columns 0 and 1 stay untouched.
    int64_t i0 = std::max<int64_t>(0, -bc0), j0 = std::max<int64_t>(0, -br0);
    int64_t i1 = std::min<int64_t>({columns, dst->width, src->width / factor - bc0});
    int64_t j1 = std::min<int64_t>({rows, dst->height, src->height / factor - br0});
    if (i1 <= i0 || j1 <= j0) return;
    ShrinkBlocks(factor, *src, bc0, br0, i0, i1, j0, j1, *dst, is565);
}

bool StretchImage32(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstPitch, const uint8_t* src,
                    int32_t srcWidth, int32_t srcHeight, int32_t srcPitch) {
    if (!dst || !src || dstWidth <= 0 || dstHeight <= 0) return false;
    // Every destination pixel must cover at least one whole source pixel, or the weights below lose their meaning
    // (and with a zero weight total the averages would divide by 0).
    if (dstWidth > srcWidth || dstHeight > srcHeight) return false;
    // The span of a destination pixel in 1/1024 source pixels: 300 to 200 pixels gives 1536, or
    // one and a half. Rounding down keeps the last span inside the source.
    const int64_t stepX = static_cast<int64_t>(srcWidth) * 1024 / dstWidth;
    const int64_t stepY = static_cast<int64_t>(srcHeight) * 1024 / dstHeight;
    // Divided by 1024 once, as each term of the sums is, so both are in the same units.
    const int64_t total = stepX * stepY / 1024;

    // The weight of source cell k of the span [a, b) in 1/1024 units, as the resize counts it.
    auto weight = [](int64_t k, int64_t a, int64_t b) -> int64_t {
        // Using b - 1 keeps a span that ends on a cell border from reaching into the next cell,
        // which at the image's edge would lie outside the source.
        int64_t first = a / 1024, last = (b - 1) / 1024;
        // A span starting at 1536 covers half of cell 1, so that cell weighs 512. This test comes
        // first, so a span within one cell takes its weight from here.
        if (k == first) return 1024 - a % 1024;
        if (k == last) return (b - 1) % 1024;
        return 1024;
    };

    for (int64_t m = 0; m < dstHeight; ++m) {
        int64_t y0 = m * stepY, y1 = y0 + stepY;
        uint8_t* out = dst + m * dstPitch;
        for (int64_t t = 0; t < dstWidth; ++t) {
            int64_t x0 = t * stepX, x1 = x0 + stepX;
            uint64_t sum[3] = {0, 0, 0};
            uint8_t alpha = 0;
            for (int64_t i = y0 / 1024; i <= (y1 - 1) / 1024; ++i) {
                int64_t rowWeight = weight(i, y0, y1);
                const uint8_t* row = src + i * srcPitch;
                for (int64_t j = x0 / 1024; j <= (x1 - 1) / 1024; ++j) {
                    int64_t cellWeight = weight(j, x0, x1) * rowWeight;
                    const uint8_t* p = row + j * 4;
                    for (int c = 0; c < 3; ++c) sum[c] += static_cast<uint64_t>(p[c] * cellWeight / 1024);
                    alpha = p[3];
                }
            }
            uint8_t* q = out + t * 4;
            for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(sum[c] / static_cast<uint64_t>(total));
            q[3] = alpha;
        }
    }
    return true;
}

}  // namespace engine

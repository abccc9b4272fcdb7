/*
 * Draws frames of palette indices onto 16-bit pixels. For run frames DrawRunFrame drives an op
 * that takes either one index repeated over n pixels or n separate indices, and the op chosen by
 * the public function copies, blends or fills only key-coloured pixels. blit_q handles
 * uncompressed frames by itself, with a transparency test at each byte.
 */
#include "engine/blit_palette.h"

#include "engine/blit_runs.h"

namespace engine {
namespace {

using namespace blit;

struct XCopy : NoRowState {
    const uint16_t* palette;
    void Repeat(uint16_t* d, int32_t n, uint8_t index) {
        uint16_t v = palette[index];
        for (int32_t i = 0; i < n; ++i) d[i] = v;
    }
    void Literal(uint16_t* d, int32_t n, const uint8_t* index) {
        for (int32_t i = 0; i < n; ++i) d[i] = palette[index[i]];
    }
};

template <class F>
struct XHalf : NoRowState {
    const uint16_t* palette;
    void Repeat(uint16_t* d, int32_t n, uint8_t index) {
        // The entry's half is the same over the whole run, so it is worked out once. Halving both
        // sides before adding keeps the sum within 16 bits: 32767 + 32767 = 65534.
        uint16_t v = Half<F>(palette[index]);
        for (int32_t i = 0; i < n; ++i) d[i] = uint16_t(v + Half<F>(d[i]));
    }
    void Literal(uint16_t* d, int32_t n, const uint8_t* index) {
        for (int32_t i = 0; i < n; ++i) d[i] = uint16_t(Half<F>(palette[index[i]]) + Half<F>(d[i]));
    }
};

// The test is on the destination, so what is drawn first stays on top: a filled pixel no longer
// matches the key, unless the palette entry itself equals ColourKeyPixel.
struct XKeyed : NoRowState {
    const uint16_t* palette;
    void Repeat(uint16_t* d, int32_t n, uint8_t index) {
        uint16_t v = palette[index];
        for (int32_t i = 0; i < n; ++i)
            if (d[i] == ColourKeyPixel) d[i] = v;
    }
    void Literal(uint16_t* d, int32_t n, const uint8_t* index) {
        for (int32_t i = 0; i < n; ++i)
            if (d[i] == ColourKeyPixel) d[i] = palette[index[i]];
    }
};

}  // namespace

void blit_x(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette, const BlitPlacement& place) {
    // The empty braces stand for the NoRowState base, which aggregate initialisation takes before
    // the op's own fields.
    XCopy op{{}, palette};
    DrawRunFrame<XStream>(data, pixels, pitch, place, op);
}
void blit_x_half_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette,
                     const BlitPlacement& place) {
    XHalf<Format565> op{{}, palette};
    DrawRunFrame<XStream>(data, pixels, pitch, place, op);
}
void blit_x_half_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette,
                     const BlitPlacement& place) {
    XHalf<Format555> op{{}, palette};
    DrawRunFrame<XStream>(data, pixels, pitch, place, op);
}
void blit_c(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette, const BlitPlacement& place) {
    XKeyed op{{}, palette};
    DrawRunFrame<XStream>(data, pixels, pitch, place, op);
}

void blit_q(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette, const BlitPlacement& place) {
    ClipSpan s;
    if (!ClipFrame(place, s)) return;
    // Rows are place.width bytes apart even when clipped: width 10, r0 2 and c0 3 start at byte
    // 23, the next row at 33.
    const uint8_t* src = data + size_t(s.r0) * place.width + s.c0;
    uint8_t* row = reinterpret_cast<uint8_t*>(pixels) + int64_t(s.viewY) * pitch;
    for (int32_t i = 0; i < s.rows; ++i, src += place.width, row += pitch) {
        uint16_t* d = reinterpret_cast<uint16_t*>(row) + s.viewX;
        for (int32_t c = 0; c < s.cols; ++c)
            if (src[c]) d[c] = palette[src[c]];
    }
}

}  // namespace engine

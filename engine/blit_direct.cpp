/*
 * Draws shaded-run frames and additive byte frames onto 16-bit pixels. For run frames each public
 * function builds a small op and hands it to DrawRunFrame; the op decides whether a pixel is drawn
 * and Shade mixes its colour. BlitE needs no op: it clips the frame and walks its bytes itself,
 * one per pixel.
 */
#include "engine/blit_direct.h"

#include "engine/blit_runs.h"

namespace engine {
namespace {

using namespace blit;

template <class F>
inline uint16_t Shade(uint16_t background, uint8_t level, uint16_t colour) {
    // Level must be at most 16, as the unsigned subtraction would wrap above that. Level 3 keeps
    // 5/8 of the background, 8 none, 9 jumps back to 7/8 and 16 none again.
    uint32_t k = level <= 8 ? 8u - level : 16u - level;
    return uint16_t(colour + Scale<F>(background, k));
}

template <class F>
struct APlain : NoRowState {
    void Pixel(uint16_t* d, uint8_t level, uint16_t colour) { *d = Shade<F>(*d, level, colour); }
};

// The words of the z-plane are zWords words after their pixels.
template <class F>
struct ARowDepth {
    int32_t zWords;
    int32_t base;  // (depth - offset y) mod 65536
    uint16_t rowDepth = 0;
    void BeginRow(int32_t frameRow, int32_t) {
        // The clamp must come before the narrowing: base 5 at frame row 5 gives -1, which as
        // uint16_t would be 65535 and pass every test.
        int32_t d = base - (frameRow + 1);
        rowDepth = uint16_t(d < 0 ? 0 : d);
    }
    void Pixel(uint16_t* d, uint8_t level, uint16_t colour) {
        if (rowDepth >= d[zWords]) *d = Shade<F>(*d, level, colour);
    }
};

template <class F>
struct AFixedDepth : NoRowState {
    int32_t zWords;
    uint8_t depth;
    void Pixel(uint16_t* d, uint8_t level, uint16_t colour) {
        // The high byte of the depth word has no say: depth 5 passes over 0x4003 and fails over
        // 0x0006.
        if (depth >= uint8_t(d[zWords])) *d = Shade<F>(*d, level, colour);
    }
};

template <class F>
void BlitE(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette, const BlitPlacement& place) {
    ClipSpan s;
    if (!ClipFrame(place, s)) return;
    const uint8_t* src = data + size_t(s.r0) * place.width + s.c0;
    uint8_t* row = reinterpret_cast<uint8_t*>(pixels) + int64_t(s.viewY) * pitch;
    for (int32_t i = 0; i < s.rows; ++i, src += place.width, row += pitch) {
        uint16_t* d = reinterpret_cast<uint16_t*>(row) + s.viewX;
        for (int32_t c = 0; c < s.cols; ++c) {
            uint8_t b = src[c];
            // The top three bits of b set the share: 0x45 gives 7 - 2 = 5, so 5/8 of the
            // background stays, while 0xE0 and above keep none.
            if (b) d[c] = uint16_t(Scale<F>(d[c], 7u - (b >> 5)) + palette[b]);
        }
    }
}

}  // namespace

void blit_e_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette,
                const BlitPlacement& place) {
    BlitE<Format565>(data, pixels, pitch, palette, place);
}
void blit_e_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, const uint16_t* palette,
                const BlitPlacement& place) {
    BlitE<Format555>(data, pixels, pitch, palette, place);
}

void blit_a_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place) {
    APlain<Format565> op;
    DrawRunFrame<AStream>(data, pixels, pitch, place, op);
}
void blit_a_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place) {
    APlain<Format555> op;
    DrawRunFrame<AStream>(data, pixels, pitch, place, op);
}

void blit_a_z_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                  uint16_t depth) {
    // zOffset counts bytes but the op indexes 16-bit words, hence the halving. The cast wraps:
    // depth 10 with offsetY 30 gives base 65516.
    ARowDepth<Format565> op{zOffset / 2, uint16_t(depth - place.offsetY)};
    DrawRunFrame<AStream>(data, pixels, pitch, place, op);
}
void blit_a_z_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                  uint16_t depth) {
    ARowDepth<Format555> op{zOffset / 2, uint16_t(depth - place.offsetY)};
    DrawRunFrame<AStream>(data, pixels, pitch, place, op);
}
void blit_a_zfix_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                     uint16_t depth) {
    AFixedDepth<Format565> op{{}, zOffset / 2, uint8_t(depth)};
    DrawRunFrame<AStream>(data, pixels, pitch, place, op);
}
void blit_a_zfix_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                     uint16_t depth) {
    AFixedDepth<Format555> op{{}, zOffset / 2, uint8_t(depth)};
    DrawRunFrame<AStream>(data, pixels, pitch, place, op);
}

}  // namespace engine

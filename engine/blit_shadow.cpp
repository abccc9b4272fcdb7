/*
 * Walks run-coded frames with SStream and hands the shadow runs to an op that halves pixels,
 * halves them under a depth test, or writes mark bytes. The plain entry points go through
 * DrawRunFrame; the floating one calls DrawRuns itself, once or twice. BeginRow comes before the
 * runs of a row, and SDepth and MMark rely on that order because Shadow reads the row state set
 * there. Runs arrive already cut to the drawn columns, so the ops check no bounds.
 */
#include "engine/blit_shadow.h"

#include "engine/blit_runs.h"
#include "engine/pic_exception.h"
#include "engine/pixel_format.h"

namespace engine {
namespace {

using namespace blit;

// Half clears the lowest bit of each channel before the shift, so no bit slides into the channel
// below: in 565, 0xFFFF becomes 0xF7DE and then 0x7BEF.
template <class F>
struct SHalve : NoRowState {
    void Shadow(uint16_t* d, int32_t n) {
        for (int32_t i = 0; i < n; ++i) d[i] = Half<F>(d[i]);
    }
};

template <class F>
struct SDepth {
    // Distance from a pixel to its depth word in 16-bit words, as it is added to a pixel index;
    // the entry points halve a byte offset to get it.
    int32_t zWords;
    uint16_t depth;
    uint16_t u;  // -offset y as an unsigned 16-bit number
    uint16_t rowDepth = 0;
    // Takes the frame row, not the layer row, so a frame clipped at the top keeps the depths of
    // its remaining rows. With depth 100 and offsetY -20, u is 20: row 0 gets 119, row 19 gets
    // 100, and later rows stay at 100.
    void BeginRow(int32_t frameRow, int32_t) {
        uint32_t r1 = uint32_t(frameRow) + 1;
        rowDepth = r1 <= u ? uint16_t(depth + (u - r1)) : depth;
    }
    // Eight pixels at a time where the processor has the vector words; a pixel behind is written back unchanged (the
    // planes never overlap within a row). The fields are taken into locals, which the stores cannot alias.
    void Shadow(uint16_t* d, int32_t n) {
        const uint16_t front = rowDepth;
        const int32_t zw = zWords;
        int32_t i = 0;
#if defined(__SSE2__)
        const __m128i limit = _mm_set1_epi16(int16_t(front));
        const __m128i halve = _mm_set1_epi16(int16_t(F::Halve));
        const __m128i low = _mm_set1_epi16(0x00FF);
        for (; i + 8 <= n; i += 8) {
            auto* px = reinterpret_cast<__m128i*>(d + i);
            auto* pz = reinterpret_cast<__m128i*>(d + i + zw);
            const __m128i p = _mm_loadu_si128(px);
            const __m128i z = _mm_loadu_si128(pz);
            // Depth word <= the row's depth, unsigned: nothing is left when the row's depth is taken from it.
            const __m128i shaded = _mm_cmpeq_epi16(_mm_subs_epu16(z, limit), _mm_setzero_si128());
            _mm_storeu_si128(px, Select16(shaded, _mm_srli_epi16(_mm_and_si128(p, halve), 1), p));
            _mm_storeu_si128(pz, Select16(shaded, _mm_and_si128(z, low), z));
        }
#endif
        // The last pixels, fewer than eight, or the whole run without SSE2, take the same test;
        // equal depths count as shadowed.
        for (; i < n; ++i) {
            uint16_t& z = d[i + zw];
            if (front >= z) {
                d[i] = Half<F>(d[i]);
                z &= 0x00FF;
            }
        }
    }
};

struct MMark {
    uint8_t* pixels;
    int32_t pitch;
    uint8_t* row = nullptr;
    // Shadow recovers the column from this pointer, so it must be the start of the layer row that
    // d lies in. Pixel column 7 marks byte 7 of the row, not byte 14.
    void BeginRow(int32_t, int32_t layerRow) { row = pixels + int64_t(layerRow) * pitch; }
    void Shadow(uint16_t* d, int32_t n) {
        // d is the pixel of the run's first column; the mark bytes of that row count one byte per column.
        int64_t column = d - reinterpret_cast<uint16_t*>(row);
        for (int32_t i = 0; i < n; ++i) row[column + i] = 0xFF;
    }
};

template <class F>
void BlitSZFloat(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                 uint16_t depth, const FloatingView& view) {
    FloatingStart f;
    if (!StartFloating(place, pixels, pitch, view, f)) return;
    const ClipSpan& s = f.span;
    SDepth<F> op{zOffset / 2, depth, uint16_t(-place.offsetY)};
    SStream left{data};
    // Each pass decodes the frame from its start and skips the other's columns. With a layer 100
    // wide, column 90 and an unclipped frame 30 wide, this pass draws 10 columns and skips 20
    // between rows; the second draws 20 and skips 10.
    DrawRuns(left, place.width, s.c0, f.first, place.width - f.first, s.r0, s.rows, f.cursor, f.column, op);
    if (f.first < s.cols) {
        SStream right{data};
        int32_t rest = s.cols - f.first;
        DrawRuns(right, place.width, s.c0 + f.first, rest, place.width - rest, s.r0, s.rows, f.cursor, 0, op);
    }
}

}  // namespace

void blit_s_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place) {
    SHalve<Format565> op;
    DrawRunFrame<SStream>(data, pixels, pitch, place, op);
}
void blit_s_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place) {
    SHalve<Format555> op;
    DrawRunFrame<SStream>(data, pixels, pitch, place, op);
}
void blit_s_z_565(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                  uint16_t depth) {
    SDepth<Format565> op{zOffset / 2, depth, uint16_t(-place.offsetY)};
    DrawRunFrame<SStream>(data, pixels, pitch, place, op);
}
void blit_s_z_555(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                  uint16_t depth) {
    SDepth<Format555> op{zOffset / 2, depth, uint16_t(-place.offsetY)};
    DrawRunFrame<SStream>(data, pixels, pitch, place, op);
}
void blit_s_z_float(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const BlitPlacement& place,
                    uint16_t depth, const FloatingView& view) {
    if (ScreenIs565)
        BlitSZFloat<Format565>(data, pixels, pitch, zOffset, place, depth, view);
    else
        BlitSZFloat<Format555>(data, pixels, pitch, zOffset, place, depth, view);
}
void blit_m(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place) {
    MMark op{reinterpret_cast<uint8_t*>(pixels), pitch};
    DrawRunFrame<SStream>(data, pixels, pitch, place, op);
}

}  // namespace engine

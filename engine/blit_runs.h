// Shared machinery of the frame blitters (not for callers): clipping, the little-endian loads, the k/8 scaler and the
// decoders of the run streams that carry their runs across row ends.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/blit_common.h"
#include "engine/pic_exception.h"

namespace engine::blit {

inline uint16_t Load16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The drawn part of a frame: frame columns c0 .. c0 + cols - 1 of frame rows r0 .. r0 + rows - 1, the first of them
// at view column viewX and view row viewY; `right` frame columns are cut off at the right.
struct ClipSpan {
    int32_t c0 = 0;
    int32_t r0 = 0;
    int32_t cols = 0;
    int32_t rows = 0;
    int32_t right = 0;
    int32_t viewX = 0;
    int32_t viewY = 0;
};

inline bool ClipFrame(const BlitPlacement& p, ClipSpan& s) {
    int64_t fx = int64_t(p.x) + p.offsetX, fy = int64_t(p.y) + p.offsetY;
    int64_t left = std::max<int64_t>(fx, p.clipLeft), top = std::max<int64_t>(fy, p.clipTop);
    int64_t right = std::min<int64_t>(fx + p.width, int64_t(p.clipLeft) + p.clipWidth);
    int64_t bottom = std::min<int64_t>(fy + p.height, int64_t(p.clipTop) + p.clipHeight);
    if (right <= left || bottom <= top) return false;
    s.c0 = int32_t(left - fx);
    s.r0 = int32_t(top - fy);
    s.cols = int32_t(right - left);
    s.rows = int32_t(bottom - top);
    s.right = p.width - s.c0 - s.cols;
    s.viewX = int32_t(left);
    s.viewY = int32_t(top);
    return true;
}

inline int32_t WrapMod(int64_t v, int32_t m) {
    return int32_t(((v % m) + m) % m);
}

// Channel masks of a pixel shifted right by 1, 2 and 3, and of the halving done by masking first.
struct Format565 {
    static constexpr uint16_t Shr1 = 0x7BEF, Shr2 = 0x39E7, Shr3 = 0x18E3, Halve = 0xF7DE;
};
struct Format555 {
    static constexpr uint16_t Shr1 = 0x3DEF, Shr2 = 0x1CE7, Shr3 = 0x0C63, Halve = 0x7BDE;
};

template <class F>
inline uint16_t Half(uint16_t p) {
    return uint16_t((p & F::Halve) >> 1);
}

// p scaled by k/8 channel by channel, each term rounded down: k = 0 .. 6 sum the terms p/2, p/4, p/8 that k's bits
// name, 7 is p - p/8 and 8 is p. Written without branches, as k changes from pixel to pixel.
template <class F>
inline uint16_t Scale(uint16_t p, uint32_t k) {
    uint32_t p1 = (p >> 1) & F::Shr1, p2 = (p >> 2) & F::Shr2, p3 = (p >> 3) & F::Shr3;
    uint32_t terms = (p1 & (0u - ((k >> 2) & 1))) + (p2 & (0u - ((k >> 1) & 1))) + (p3 & (0u - (k & 1)));
    uint32_t high = k == 8 ? p : p - p3;
    return uint16_t(k >= 7 ? high : terms);
}

// Rows of the layer from a physical start row, wrapping at `wrapRows` (a floating layer's height).
struct RowCursor {
    uint8_t* pixels;
    int32_t pitch;
    int32_t row;
    int32_t wrapRows;
    uint16_t* Row() const { return reinterpret_cast<uint16_t*>(pixels + int64_t(row) * pitch); }
    void Next() {
        if (++row == wrapRows) row = 0;
    }
};

constexpr int32_t NoWrap = INT32_MAX;

// Where a blit onto a floating layer begins: the drawn part of the frame, the cursor on its first physical row, the
// physical column of its first column, and how many of its columns lie before the layer's right edge (the rest wrap
// to physical column 0). False when nothing of the frame is drawn. A frame wider than the layer would meet itself.
struct FloatingStart {
    ClipSpan span;
    RowCursor cursor{};
    int32_t column = 0;
    int32_t first = 0;
};
inline bool StartFloating(const BlitPlacement& place, uint16_t* pixels, int32_t pitch, const FloatingView& view,
                          FloatingStart& f) {
    if (!ClipFrame(place, f.span)) return false;
    const ClipSpan& s = f.span;
    if (s.cols > view.layerWidth) throw EPicException("try ground_fastscroll:=false!");
    f.column = WrapMod(int64_t(s.viewX) + view.originX, view.layerWidth);
    f.cursor = RowCursor{reinterpret_cast<uint8_t*>(pixels), pitch,
                         WrapMod(int64_t(s.viewY) + view.originY, view.layerHeight), view.layerHeight};
    f.first = std::min(s.cols, view.layerWidth - f.column);
    return true;
}

// 'A' codes: below 0x80 a transparent run (0 = 128), else one pixel with a level and a colour word.
struct AStream {
    const uint8_t* p;
    uint32_t left = 0;
    bool pixel = false;
    uint8_t level = 0;
    uint16_t colour = 0;

    void Load() {
        uint8_t b = *p++;
        if (b < 0x80) {
            left = b ? b : 128;
            pixel = false;
        } else {
            left = 1;
            pixel = true;
            level = b & 15;
            colour = Load16(p);
            p += 2;
        }
    }
    void Skip(uint64_t n) {
        while (n) {
            if (!left) Load();
            uint32_t t = uint32_t(std::min<uint64_t>(left, n));
            left -= t;
            n -= t;
        }
    }
    template <class Op>
    void Draw(uint16_t* d, int32_t n, Op& op) {
        while (n > 0) {
            if (!left) Load();
            if (pixel) {
                op.Pixel(d, level, colour);
                left = 0;
                ++d;
                --n;
            } else {
                int32_t t = int32_t(std::min<uint32_t>(left, uint32_t(n)));
                left -= t;
                d += t;
                n -= t;
            }
        }
    }
};

// 'X' and 'C' codes: below 0x80 a transparent run, 0x80..0xBF a repeat run with one index byte, from 0xC0 a literal
// run followed by its index bytes.
struct XStream {
    enum Kind : uint8_t { Clear, Repeat, Literal };
    const uint8_t* p;
    uint32_t left = 0;
    Kind kind = Clear;
    uint8_t index = 0;

    void Load() {
        uint8_t b = *p++;
        if (b < 0x80) {
            kind = Clear;
            left = b;
        } else if (b < 0xC0) {
            kind = Repeat;
            left = b & 63;
            index = *p++;
        } else {
            kind = Literal;
            left = b & 63;
        }
    }
    void Skip(uint64_t n) {
        while (n) {
            if (!left) Load();
            uint32_t t = uint32_t(std::min<uint64_t>(left, n));
            if (kind == Literal) p += t;
            left -= t;
            n -= t;
        }
    }
    template <class Op>
    void Draw(uint16_t* d, int32_t n, Op& op) {
        while (n > 0) {
            if (!left) Load();
            int32_t t = int32_t(std::min<uint32_t>(left, uint32_t(n)));
            if (kind == Repeat) {
                op.Repeat(d, t, index);
            } else if (kind == Literal) {
                op.Literal(d, t, p);
                p += t;
            }
            left -= t;
            d += t;
            n -= t;
        }
    }
};

// 'S' and 'M' codes: bit 7 clear a transparent run of b pixels, set a shadow run of b AND 127 pixels.
struct SStream {
    const uint8_t* p;
    uint32_t left = 0;
    bool shadow = false;

    void Load() {
        uint8_t b = *p++;
        shadow = b >= 0x80;
        left = b & 127;
    }
    void Skip(uint64_t n) {
        while (n) {
            if (!left) Load();
            uint32_t t = uint32_t(std::min<uint64_t>(left, n));
            left -= t;
            n -= t;
        }
    }
    template <class Op>
    void Draw(uint16_t* d, int32_t n, Op& op) {
        while (n > 0) {
            if (!left) Load();
            int32_t t = int32_t(std::min<uint32_t>(left, uint32_t(n)));
            if (shadow) op.Shadow(d, t);
            left -= t;
            d += t;
            n -= t;
        }
    }
};

// Draws frame columns c0 .. c0 + cols - 1 of the clipped rows from one stream. Before the first row the stream skips
// the rows above and the left columns; between rows it skips `between` pixels (right plus left cut-offs).
template <class Stream, class Op>
void DrawRuns(Stream& stream, uint16_t width, int32_t c0, int32_t cols, int32_t between, int32_t r0, int32_t rows,
              RowCursor cursor, int32_t column, Op& op) {
    stream.Skip(uint64_t(r0) * width + uint64_t(c0));
    for (int32_t i = 0; i < rows; ++i) {
        op.BeginRow(r0 + i, cursor.row);
        stream.Draw(cursor.Row() + column, cols, op);
        if (i + 1 < rows) stream.Skip(uint64_t(between));
        cursor.Next();
    }
}

// A plain layer: the clipped frame from one stream.
template <class Stream, class Op>
void DrawRunFrame(const uint8_t* data, uint16_t* pixels, int32_t pitch, const BlitPlacement& place, Op& op) {
    ClipSpan s;
    if (!ClipFrame(place, s)) return;
    Stream stream{data};
    RowCursor cursor{reinterpret_cast<uint8_t*>(pixels), pitch, s.viewY, NoWrap};
    DrawRuns(stream, place.width, s.c0, s.cols, s.right + s.c0, s.r0, s.rows, cursor, s.viewX, op);
}

#if defined(__SSE2__)
// Eight 16-bit words: those of a where the mask is all ones, those of b elsewhere.
inline __m128i Select16(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
#endif

// Ops without a per-row state.
struct NoRowState {
    void BeginRow(int32_t, int32_t) {}
};

}  // namespace engine::blit

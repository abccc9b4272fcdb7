/*
 * Draws paletted frames whose pixels carry a height into a 16-bit layer that has a plane of depth
 * words. Each entry point pairs a row source, either the frame's row table or a span list made
 * beforehand by MakeZSpans, with a pixel operation that decides what happens in front of and
 * behind the stored depth. The frame is clipped first, then the source walks the visible rows and
 * hands pixels or whole runs to the operation. A frame word holds the palette index in its low
 * byte and the height in its high byte; index 0 marks a gap whose high byte is the number of
 * columns to pass over. A span list is valid only for the frame data it was made from.
 */
#include "engine/blit_depth.h"

#include "engine/blit_runs.h"
#include "engine/pic_exception.h"
#include "engine/pixel_format.h"

namespace engine {

// Read once when a see-through blit begins, so a change takes effect with the next blit. At 0 a
// blended pixel is simply the picture's colour at half brightness.
uint16_t WaterTintColor = 0;
bool ZFrameMode = false;

void ResetDepthBlitState() {
    WaterTintColor = 0;
    ZFrameMode = false;
}

namespace {

using namespace blit;

// Draws frame columns c0 .. c0 + cols - 1 of the clipped rows, entering each row through the row table.
template <class Op>
void DrawZRows(const uint8_t* data, uint16_t frameHeight, int32_t c0, int32_t cols, int32_t r0, int32_t rows,
               RowCursor cursor, int32_t column, Op& op) {
    // The table has one 4-byte offset per row, counted from the end of the table. With 10 rows the
    // words begin at byte 40, and an offset of 6 means byte 46.
    const uint8_t* words = data + size_t(frameHeight) * 4;
    for (int32_t i = 0; i < rows; ++i, cursor.Next()) {
        const uint8_t* w = words + Load32(data + 4 * size_t(r0 + i));
        op.BeginRow(cursor.row);
        uint16_t* d = cursor.Row() + column;
        int32_t pos = 0;
        // Gaps vary in length, so the place of column c0 in the data is found only by walking the
        // row from its start. With c0 = 5 and a first gap of 8, pos becomes 8 and drawing begins
        // at column 3 of the visible part. The loops end by column count alone, so the row's words
        // must cover every column up to the clip edge.
        while (pos < c0) {
            uint16_t word = Load16(w);
            w += 2;
            pos += (word & 0xFF) ? 1 : (word >> 8);
        }
        // A run reaching past the skipped columns leaves its remainder at the start of the drawn part.
        for (int32_t col = pos - c0; col < cols;) {
            uint16_t word = Load16(w);
            w += 2;
            // Palette entry 0 can never be drawn, as a zero low byte means a gap.
            if (word & 0xFF) {
                op.Pixel(d + col, uint8_t(word), uint8_t(word >> 8));
                ++col;
            } else {
                // A gap may run past the last visible column; the loop then ends without touching
                // the layer.
                col += word >> 8;
            }
        }
    }
}

// Draws the same columns and rows from a span list: only the opaque runs are visited.
template <class Op>
void DrawZSpanRows(const ZSpans& spans, const uint8_t* data, int32_t c0, int32_t cols, int32_t r0, int32_t rows,
                   RowCursor cursor, int32_t column, Op& op) {
    // A copy the layer stores cannot alias, so its depth, palette and counts stay in registers.
    Op local = op;
    const int32_t c1 = c0 + cols;
    const ZSpans::Run* all = spans.runs.data();
    for (int32_t i = 0; i < rows; ++i, cursor.Next()) {
        local.BeginRow(cursor.row);
        uint16_t* d = cursor.Row() + column;
        // rowRuns has one entry more than there are rows, so the end of the last row can be read
        // like any other.
        const ZSpans::Run* end = all + spans.rowRuns[size_t(r0 + i) + 1];
        for (const ZSpans::Run* run = all + spans.rowRuns[size_t(r0 + i)]; run != end; ++run) {
            int32_t a = run->column;
            int32_t b = a + run->length;
            // Runs are stored from left to right, so the first one beyond the clip ends the row,
            // while one that ends before the clip is merely passed over.
            if (a >= c1) break;
            if (b <= c0) continue;
            const uint8_t* w = data + run->at;
            if (a < c0) {
                // Each pixel takes two bytes. For a run at column 3 of length 6 with columns 5 to
                // 7 visible, w moves on by 4 bytes, a becomes 5, b drops from 9 to 8, and three
                // pixels are drawn at the start of the visible part.
                w += 2 * size_t(c0 - a);
                a = c0;
            }
            b = std::min(b, c1);
            uint16_t* p = d + (a - c0);
            // Operations with a Run method get the whole piece at once; the others are called
            // pixel by pixel. The choice is made at compile time from the operation's type.
            if constexpr (requires { local.Run(p, w, b - a); })
                local.Run(p, w, b - a);
            else
                for (int32_t n = b - a; n > 0; --n, ++p, w += 2) local.Pixel(p, w[0], w[1]);
        }
    }
    // Without the copy back, the shown and hidden counts gathered by ZMark would be lost to the
    // caller.
    op = local;
}

// Where a blitter's rows come from: the row table of the frame data, or the frame's span list.
struct ZRawRows {
    // Start of the frame data, the row table included.
    const uint8_t* data;
    // The full frame height, not the clipped one: it gives the size of the row table and so the
    // start of the words.
    uint16_t height;
    template <class Op>
    void Draw(int32_t c0, int32_t cols, int32_t r0, int32_t rows, RowCursor cursor, int32_t column, Op& op) const {
        DrawZRows(data, height, c0, cols, r0, rows, cursor, column, op);
    }
};

// Has the same Draw signature as ZRawRows, so the drawing code above it works with either. The
// runs hold only positions, so the frame data is still needed for indexes and heights.
struct ZSpanRows {
    const ZSpans& spans;
    const uint8_t* data;
    template <class Op>
    void Draw(int32_t c0, int32_t cols, int32_t r0, int32_t rows, RowCursor cursor, int32_t column, Op& op) const {
        DrawZSpanRows(spans, data, c0, cols, r0, rows, cursor, column, op);
    }
};

// Drawing into a layer that does not wrap: the view position is the layer position. A frame
// clipped away entirely returns before any of its data is read.
template <class Rows, class Op>
void DrawZ(const Rows& source, uint16_t* pixels, int32_t pitch, const BlitPlacement& place, Op& op) {
    ClipSpan s;
    if (!ClipFrame(place, s)) return;
    RowCursor cursor{reinterpret_cast<uint8_t*>(pixels), pitch, s.viewY, NoWrap};
    source.Draw(s.c0, s.cols, s.r0, s.rows, cursor, s.viewX, op);
}

// What the operations share. The entry points fill it by position with braces, so the order of the
// fields matters, and each further level of inheritance needs one more pair of braces.
struct ZBase {
    // Distance from a pixel to its depth word in 16-bit words, half the byte offset the entry
    // points take.
    int32_t zWords;
    const uint16_t* palette;
    uint16_t depth;
    // Does nothing here; ZDither hides it with its own. The call is bound to the operation's type
    // at compile time, so no virtual method is needed.
    void BeginRow(int32_t) {}
};

struct ZDraw : ZBase {
    void Pixel(uint16_t* d, uint8_t index, uint8_t height) {
        // The depth's high byte travels into the stored word with the sum: height 0x28 on depth
        // 0x4010 gives 0x4038, which compares as 0x38. Depth and height must add up to at most 255
        // in the low byte to keep their order; 200 + 100 would compare as 44.
        uint16_t v = uint16_t(height + depth);
        uint16_t& z = d[zWords];
        // Equal depth passes, so of two frames at the same depth the one drawn later is seen.
        if ((v & 255) >= (z & 255)) {
            z = v;
            *d = palette[index];
        }
    }
};

#if defined(__SSE2__)
// Eight pixel words of a run: the heights added to the depth, the colours looked up in the palette, and the masks of
// the pixels behind the depth words (the low bytes compared, as Pixel does; they fit the signed compare).
struct ZEight {
    // Needs eight whole pixels: 16 bytes are read from the frame and 16 from the depth plane.
    __m128i v, z, colours, behind;
    ZEight(const uint8_t* w, const uint16_t* pz, const uint16_t* palette, __m128i depth) {
        const __m128i low = _mm_set1_epi16(0xFF);
        v = _mm_add_epi16(_mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)), 8), depth);
        z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pz));
        // The exact opposite of the test in Pixel, stored depth greater than new depth, giving all
        // ones in the lanes to be left alone.
        behind = _mm_cmpgt_epi16(_mm_and_si128(z, low), _mm_and_si128(v, low));
        // Put together in the register: eight stores to memory read back as one word would stall on the load.
        colours = _mm_cvtsi32_si128(palette[w[0]]);
        // Indexes sit at the even bytes of w, heights at the odd ones, hence the step of two.
        colours = _mm_insert_epi16(colours, palette[w[2]], 1);
        colours = _mm_insert_epi16(colours, palette[w[4]], 2);
        colours = _mm_insert_epi16(colours, palette[w[6]], 3);
        colours = _mm_insert_epi16(colours, palette[w[8]], 4);
        colours = _mm_insert_epi16(colours, palette[w[10]], 5);
        colours = _mm_insert_epi16(colours, palette[w[12]], 6);
        colours = _mm_insert_epi16(colours, palette[w[14]], 7);
    }
};
#endif

// ZDraw over a run, eight pixels at a time where the processor has the vector words. The pixel and depth words of
// one pixel are written back unchanged where it is behind, so the layer ends as the pixel by pixel drawing leaves it
// (the planes never overlap within a row).
struct ZDrawRuns : ZDraw {
    void Run(uint16_t* d, const uint8_t* w, int32_t n) {
        int32_t i = 0;
#if defined(__SSE2__)
        const __m128i dep = _mm_set1_epi16(int16_t(depth));
        // Only full groups of eight go through here, so nothing outside the run is written. A run
        // of 19 pixels takes two groups and leaves 3 for the loop below.
        for (; i + 8 <= n; i += 8) {
            uint16_t* px = d + i;
            uint16_t* pz = px + zWords;
            const ZEight e(w + 2 * i, pz, palette, dep);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
            // Where the mask is set the old value is kept, otherwise the new one is taken; depth
            // and colour use the same mask, so they stay in step.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pz), Select16(e.behind, e.z, e.v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px), Select16(e.behind, old, e.colours));
        }
#endif
        for (; i < n; ++i) Pixel(d + i, w[2 * i], w[2 * i + 1]);
    }
};

// Obeys the stored depth but does not write its own, so what is drawn later is compared as if this
// frame were not there.
struct ZTest : ZBase {
    void Pixel(uint16_t* d, uint8_t index, uint8_t height) {
        uint16_t v = uint16_t(height + depth);
        if ((v & 255) >= (d[zWords] & 255)) *d = palette[index];
    }
};

// The see-through drawing; with Count set it also counts, a blended pixel as shown.
template <class F, bool Count>
struct ZMark : ZBase {
    // Halved here so that a blend is one addition. Two halved channels cannot carry into the next
    // one: a 5-bit channel gives at most 15 + 15 = 30, a 6-bit one 31 + 31 = 62.
    uint16_t tintHalf = Half<F>(WaterTintColor);
    // Pixels drawn in full or blended; stays 0 when Count is off.
    int32_t shown = 0;
    // Pixels behind a depth word that has neither of its two top bits set, which leave the layer
    // as it is.
    int32_t hidden = 0;
    void Pixel(uint16_t* d, uint8_t index, uint8_t height) {
        uint16_t v = uint16_t(height + depth);
        uint16_t& z = d[zWords];
        // Three outcomes. In front or level, the pixel and its depth are written. Behind a depth
        // word with one of its top two bits set, the halved colour plus the halved tint replaces
        // the layer's pixel and the depth word stays, so later frames still meet the mark. Behind
        // an unmarked word, nothing is drawn.
        if ((v & 255) >= (z & 255)) {
            z = v;
            *d = palette[index];
            if (Count) ++shown;
        } else if (z & 0xC000) {
            *d = uint16_t(Half<F>(palette[index]) + tintHalf);
            if (Count) ++shown;
        } else if (Count) {
            ++hidden;
        }
    }
    // The same over a run, eight pixels at a time where the processor has the vector words (as ZDrawRuns).
    void Run(uint16_t* d, const uint8_t* w, int32_t n) {
        int32_t i = 0;
#if defined(__SSE2__)
        const __m128i dep = _mm_set1_epi16(int16_t(depth));
        const __m128i tint = _mm_set1_epi16(int16_t(tintHalf));
        const __m128i halve = _mm_set1_epi16(int16_t(F::Halve));
        const __m128i markBits = _mm_set1_epi16(int16_t(0xC000));
        for (; i + 8 <= n; i += 8) {
            uint16_t* px = d + i;
            uint16_t* pz = px + zWords;
            const ZEight e(w + 2 * i, pz, palette, dep);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
            const __m128i unmarked = _mm_cmpeq_epi16(_mm_and_si128(e.z, markBits), _mm_setzero_si128());
            // Behind and marked. Pixels in front do not count as blended even when the old depth
            // word carries a mark.
            const __m128i blend = _mm_andnot_si128(unmarked, e.behind);
            const __m128i half = _mm_add_epi16(_mm_srli_epi16(_mm_and_si128(e.colours, halve), 1), tint);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pz), Select16(e.behind, e.z, e.v));
            // Two choices, one inside the other: in front takes the picture's colour; behind takes
            // the blend where marked and the old pixel elsewhere.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(px), Select16(e.behind, Select16(blend, half, old), e.colours));
            if (Count) {
                // Two mask bits a pixel: the hidden ones are behind and unmarked.
                const int32_t hid =
                    __builtin_popcount(uint32_t(_mm_movemask_epi8(_mm_and_si128(e.behind, unmarked)))) / 2;
                hidden += hid;
                // Blended pixels count as shown. With three of eight behind unmarked words, six
                // mask bits are set, so hid is 3 and shown grows by 5.
                shown += 8 - hid;
            }
        }
#endif
        for (; i < n; ++i) Pixel(d + i, w[2 * i], w[2 * i + 1]);
    }
};

// ZDraw with a fixed pattern of pixels left out. On a layer whose rows hold an even number of
// words, mode 1 draws three quarters of the pixels, mode 2 half of them as a chessboard, and mode
// 3 a quarter. It has no Run method, so span lists too are drawn pixel by pixel and each one gets
// its turn in the pattern.
template <int Mode>
struct ZDither : ZDraw {
    const uint16_t* base;
    uint32_t oddRow = 0;
    // The row of the layer, not of the frame: the pattern stands still on the layer while a frame
    // moves across it.
    void BeginRow(int32_t layerRow) { oddRow = uint32_t(layerRow) & 1; }
    void Pixel(uint16_t* d, uint8_t index, uint8_t height) {
        uint32_t w = uint32_t((d - base) + zWords) & 1;
        // Mode 1 thins out the odd rows only. Mode 2 keeps the pixels whose word parity equals the
        // row parity. Mode 3 leaves out the odd rows altogether and every other pixel of the even
        // ones.
        bool skip = Mode == 1 ? (oddRow && !w) : Mode == 2 ? ((w ^ oddRow) != 0) : (oddRow || (w ^ oddRow));
        if (!skip) ZDraw::Pixel(d, index, height);
    }
};

template <int Mode, class Rows>
void Dither(const Rows& source, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
            const BlitPlacement& place, uint16_t depth, uint16_t extraDepth) {
    ZDither<Mode> op;
    op.zWords = zOffset / 2;
    op.palette = palette;
    // extraDepth shifts the whole frame in the depth comparison and goes into the stored depth
    // words as well.
    op.depth = uint16_t(depth + extraDepth);
    // Parity is counted from the start of the layer memory, so base must be the layer's first
    // pixel and not the first one drawn.
    op.base = pixels;
    DrawZ(source, pixels, pitch, place, op);
}

template <class F, bool Count, class Rows>
void Mark(const Rows& source, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
          const BlitPlacement& place, uint16_t depth, int32_t* shown, int32_t* hidden) {
    ClipSpan s;
    // A frame wholly outside the clip leaves the caller's counts untouched, so they must hold a
    // sensible value beforehand. Otherwise the counts are overwritten, not added to.
    if (!ClipFrame(place, s)) return;
    ZMark<F, Count> op;
    op.zWords = zOffset / 2;
    op.palette = palette;
    op.depth = depth;
    RowCursor cursor{reinterpret_cast<uint8_t*>(pixels), pitch, s.viewY, NoWrap};
    source.Draw(s.c0, s.cols, s.r0, s.rows, cursor, s.viewX, op);
    if (Count) {
        *shown = op.shown;
        *hidden = op.hidden;
    }
}

template <class Rows>
void ZMarkEither(const Rows& source, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                 const BlitPlacement& place, uint16_t depth) {
    // The pixel format is looked at once per blit and then fixed by the template, so the inner
    // loops carry no test for it.
    if (ScreenIs565)
        Mark<Format565, false>(source, pixels, pitch, zOffset, palette, place, depth, nullptr, nullptr);
    else
        Mark<Format555, false>(source, pixels, pitch, zOffset, palette, place, depth, nullptr, nullptr);
}

template <class Rows>
void ZCountedEither(const Rows& source, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                    const BlitPlacement& place, uint16_t depth, int32_t& shown, int32_t& hidden) {
    if (ScreenIs565)
        Mark<Format565, true>(source, pixels, pitch, zOffset, palette, place, depth, &shown, &hidden);
    else
        Mark<Format555, true>(source, pixels, pitch, zOffset, palette, place, depth, &shown, &hidden);
}

template <class Rows>
void DrawZFloat(const Rows& source, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                const BlitPlacement& place, uint16_t depth, const FloatingView& view) {
    // A visible part crossing the layer's right edge is drawn in two pieces. On a layer 100 wide,
    // 30 columns starting at column 90 give 10 there and then 20 from column 0.
    FloatingStart f;
    if (!StartFloating(place, pixels, pitch, view, f)) return;
    const ClipSpan& s = f.span;
    ZDrawRuns op{{{zOffset / 2, palette, depth}}};
    // The cursor is passed by value, so the second piece begins again at the first row.
    source.Draw(s.c0, f.first, s.r0, s.rows, f.cursor, f.column, op);
    if (f.first < s.cols) source.Draw(s.c0 + f.first, s.cols - f.first, s.r0, s.rows, f.cursor, 0, op);
}

}  // namespace

// Turns the gap-and-pixel words of a frame into a list of opaque runs per row, so drawing need not
// walk the gaps. A row with a gap of 3, two pixels, a gap of 2 and one pixel gives the runs
// (column 3, length 2) and (column 7, length 1), their words starting 2 and 8 bytes into the row.
ZSpans MakeZSpans(std::span<const uint8_t> data, uint16_t width, uint16_t height) {
    ZSpans spans;
    // Pointer and size note which data the list belongs to; the data itself is not copied.
    spans.source = data.data();
    spans.sourceSize = data.size();
    // An empty frame gets no row entries at all, so its rowRuns must not be indexed.
    if (width == 0 || height == 0) return spans;
    spans.rowRuns.reserve(size_t(height) + 1);
    const size_t table = size_t(height) * 4;
    for (uint32_t r = 0; r < height; ++r) {
        // Index of the row's first run. A row without opaque pixels has the same value as the row
        // after it, which reads as an empty range.
        spans.rowRuns.push_back(uint32_t(spans.runs.size()));
        size_t at = table + Load32(data.data() + 4 * size_t(r));
        bool open = false;  // the last run ends at column c and its words at `at`
        for (uint32_t c = 0; c < width;) {
            const uint16_t word = Load16(data.data() + at);
            if ((word & 0xFF) == 0) {
                c += word >> 8;
                // Any gap closes the run, even one of zero columns, because a run's words must
                // follow one another without a break in the data.
                open = false;
            } else {
                if (open)
                    ++spans.runs.back().length;
                else
                    spans.runs.push_back({uint16_t(c), 1, uint32_t(at)});
                open = true;
                ++c;
            }
            at += 2;
        }
    }
    // The closing entry, the end of the last row's runs.
    spans.rowRuns.push_back(uint32_t(spans.runs.size()));
    spans.runs.shrink_to_fit();
    return spans;
}

// zOffset and pitch are given in bytes. The offset is halved to reach the depth words, so it has
// to be even.
void blit_z(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
            const BlitPlacement& place, uint16_t depth) {
    ZDraw op{{zOffset / 2, palette, depth}};
    DrawZ(ZRawRows{data, place.height}, pixels, pitch, place, op);
}
void blit_z_test(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                 const BlitPlacement& place, uint16_t depth) {
    ZTest op{{zOffset / 2, palette, depth}};
    DrawZ(ZRawRows{data, place.height}, pixels, pitch, place, op);
}
void blit_z_mark(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                 const BlitPlacement& place, uint16_t depth) {
    ZMarkEither(ZRawRows{data, place.height}, pixels, pitch, zOffset, palette, place, depth);
}
// After a blit that was not clipped away, shown plus hidden is the number of opaque pixels inside
// the clip.
void blit_z_counted(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                    const BlitPlacement& place, uint16_t depth, int32_t& shown, int32_t& hidden) {
    ZCountedEither(ZRawRows{data, place.height}, pixels, pitch, zOffset, palette, place, depth, shown, hidden);
}
void blit_z_dither1(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                    const BlitPlacement& place, uint16_t depth, uint16_t extraDepth) {
    Dither<1>(ZRawRows{data, place.height}, pixels, pitch, zOffset, palette, place, depth, extraDepth);
}
void blit_z_dither2(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                    const BlitPlacement& place, uint16_t depth, uint16_t extraDepth) {
    Dither<2>(ZRawRows{data, place.height}, pixels, pitch, zOffset, palette, place, depth, extraDepth);
}
void blit_z_dither3(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                    const BlitPlacement& place, uint16_t depth, uint16_t extraDepth) {
    Dither<3>(ZRawRows{data, place.height}, pixels, pitch, zOffset, palette, place, depth, extraDepth);
}
// The clip rectangle is in view coordinates; the origin in the view decides where on the layer the
// picture lands.
void blit_z_float(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                  const BlitPlacement& place, uint16_t depth, const FloatingView& view) {
    DrawZFloat(ZRawRows{data, place.height}, pixels, pitch, zOffset, palette, place, depth, view);
}

// Gives the same layer as blit_z for the same frame. The spans must come from this data with the
// width and height in place, as the run positions are used unchecked.
void blit_z_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                  const uint16_t* palette, const BlitPlacement& place, uint16_t depth) {
    ZDrawRuns op{{{zOffset / 2, palette, depth}}};
    DrawZ(ZSpanRows{spans, data}, pixels, pitch, place, op);
}
void blit_z_test_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                       const uint16_t* palette, const BlitPlacement& place, uint16_t depth) {
    ZTest op{{zOffset / 2, palette, depth}};
    DrawZ(ZSpanRows{spans, data}, pixels, pitch, place, op);
}
void blit_z_mark_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                       const uint16_t* palette, const BlitPlacement& place, uint16_t depth) {
    ZMarkEither(ZSpanRows{spans, data}, pixels, pitch, zOffset, palette, place, depth);
}
void blit_z_counted_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                          const uint16_t* palette, const BlitPlacement& place, uint16_t depth, int32_t& shown,
                          int32_t& hidden) {
    ZCountedEither(ZSpanRows{spans, data}, pixels, pitch, zOffset, palette, place, depth, shown, hidden);
}
void blit_z_dither1_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                          const uint16_t* palette, const BlitPlacement& place, uint16_t depth, uint16_t extraDepth) {
    Dither<1>(ZSpanRows{spans, data}, pixels, pitch, zOffset, palette, place, depth, extraDepth);
}
void blit_z_dither2_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                          const uint16_t* palette, const BlitPlacement& place, uint16_t depth, uint16_t extraDepth) {
    Dither<2>(ZSpanRows{spans, data}, pixels, pitch, zOffset, palette, place, depth, extraDepth);
}
void blit_z_dither3_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                          const uint16_t* palette, const BlitPlacement& place, uint16_t depth, uint16_t extraDepth) {
    Dither<3>(ZSpanRows{spans, data}, pixels, pitch, zOffset, palette, place, depth, extraDepth);
}
void blit_z_float_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                        const uint16_t* palette, const BlitPlacement& place, uint16_t depth, const FloatingView& view) {
    DrawZFloat(ZSpanRows{spans, data}, pixels, pitch, zOffset, palette, place, depth, view);
}

}  // namespace engine

/*
 * Fills, copies, recolours, scrolls and outlines layers of 16-bit words, with or without a second
 * plane of depth words. The wrapping routines turn view coordinates into a physical start with
 * PosMod, step down with NextRow and leave the split at a right edge to WrappedFill or
 * WrappedRuns. The plain ones cut their rectangle with InsideBoth first and then address rows
 * directly. A z-plane uses the size, pitch and origin of its layer, so the same helpers walk both
 * planes. Fogging pastes and layer_map_pixels read CurrentFogTable and CurrentGreyTable at call
 * time, so those tables must be set before such a call.
 */
#include "engine/layer_blit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/drawing_state.h"

namespace engine {
namespace {

// a mod m in 0..m-1 (m > 0), whatever the sign of a.
inline int32_t PosMod(int64_t a, int32_t m) {
    // The remainder takes the sign of a: -3 % 10 is -3, and adding 10 gives 7. The 64-bit argument
    // lets callers add several 32-bit coordinates without overflow.
    int64_t r = a % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

// Row must already lie in 0..height-1; then one comparison does the work of a division for each
// row.
inline int32_t NextRow(int32_t row, int32_t height) {
    return row + 1 == height ? 0 : row + 1;
}

// The pitch is counted in bytes while the planes are addressed in 16-bit words.
inline int32_t PitchWords(const TLayer& layer) {
    return layer.pitch / 2;
}

// Takes a physical row, so a view row must have its origin added and be wrapped first. The row is
// widened before the multiplication, which keeps the offset from overflowing 32 bits.
inline uint16_t* PlaneRow(uint16_t* plane, const TLayer& layer, int32_t y) {
    return plane + static_cast<int64_t>(y) * PitchWords(layer);
}
inline const uint16_t* PlaneRow(const uint16_t* plane, const TLayer& layer, int32_t y) {
    return plane + static_cast<int64_t>(y) * PitchWords(layer);
}

// PosMod divides by the width and the height, so the wrapping routines make this test before they
// call it.
inline bool HasArea(const TLayer& layer) {
    return layer.width > 0 && layer.height > 0;
}

// Fills n words. Byte-symmetric values go through memset; others are written 8 bytes at a time.
void FillWords(uint16_t* p, int64_t n, uint16_t value) {
    // WrappedFill passes a length of zero for its second piece whenever a row does not wrap.
    if (n <= 0) return;
    // A value such as 0x3C3C has two equal bytes, so setting bytes gives the same words; 0x3C3D
    // has to take the longer way.
    if ((value >> 8) == (value & 0xFF)) {
        std::memset(p, value & 0xFF, static_cast<size_t>(n) * 2);
        return;
    }
    // Single words until p is on an 8-byte boundary, at most three of them, or until n runs out.
    while (n > 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0) {
        *p++ = value;
        --n;
    }
    // The multiplication puts the value into all four 16-bit lanes: 0x1234 becomes
    // 0x1234123412341234.
    uint64_t pattern = value * 0x0001000100010001ull;
    int64_t blocks = n / 4;
    for (int64_t i = 0; i < blocks; ++i) std::memcpy(p + 4 * i, &pattern, 8);
    p += 4 * blocks;
    // The words left after the blocks: n = 11 gives two blocks of four and three single words
    // here.
    for (int64_t i = 0; i < n % 4; ++i) p[i] = value;
}

// The wrapped rectangle walk over one plane: the rectangle in view coordinates starts at physical
// ((width + left + originX) mod width, (height + top + originY) mod height); a row that reaches the right edge
// goes on at column 0, and the rows wrap at the bottom. A rectangle wider or taller than the layer covers it once.
void WrappedFill(uint16_t* plane, const TLayer& layer, const Rectangle& rect, uint16_t value) {
    if (!HasArea(layer)) return;
    // Widened before subtracting, so rectangles with extreme coordinates do not overflow.
    int64_t w = static_cast<int64_t>(rect.right) - rect.left;
    int64_t rows = static_cast<int64_t>(rect.bottom) - rect.top;
    if (w <= 0 || rows <= 0) return;
    // The cap keeps a row from overlapping itself, and it is also why two pieces per row are
    // enough below.
    w = std::min<int64_t>(w, layer.width);
    rows = std::min<int64_t>(rows, layer.height);
    int32_t sx = PosMod(static_cast<int64_t>(layer.width) + rect.left + layer.originX, layer.width);
    int32_t sy = PosMod(static_cast<int64_t>(layer.height) + rect.top + layer.originY, layer.height);
    // With width 100, left 60, originX 30 and w = 20, sx is 90: the first piece covers columns 90
    // to 99 and the second columns 0 to 9.
    int64_t first = std::min<int64_t>(w, layer.width - sx);
    int64_t second = w - first;
    for (int64_t i = 0; i < rows; ++i) {
        uint16_t* row = PlaneRow(plane, layer, sy);
        FillWords(row + sx, first, value);
        FillWords(row, second, value);
        sy = NextRow(sy, layer.height);
    }
}

// Walks n pixels along a source row and a destination row that both wrap at their widths, in runs that end where
// either row reaches its right edge; run(dst, src, length, offset) with offset the pixels done before the run.
template <class Dst, class Src, class Run>
void WrappedRuns(Src* src, int32_t srcWidth, int32_t sc, Dst* dst, int32_t dstWidth, int32_t dc, int64_t n, Run run) {
    // sc and dc must start inside 0..width-1 of their rows. A start at the width itself would give
    // runs of length zero and the loop would not end.
    int64_t done = 0;
    while (done < n) {
        // With srcWidth 10, sc 7, dstWidth 8, dc 6 and n = 10 the runs are 2 (destination edge), 1
        // (source edge) and 7 (done).
        int64_t length = std::min<int64_t>({n - done, srcWidth - sc, dstWidth - dc});
        run(dst + dc, src + sc, length, done);
        done += length;
        sc += static_cast<int32_t>(length);
        if (sc == srcWidth) sc = 0;
        dc += static_cast<int32_t>(length);
        if (dc == dstWidth) dc = 0;
    }
}

// A run through the fog mask: bit 2 the colour, else bit 1 the fog shade, else the source pixel. The mask is mostly
// one value over long stretches (the seen, the remembered and the unknown parts of the view), so eight bytes of one
// value are taken at once: a copy, a fill or the shades without the tests.
void MaskedRun(uint16_t* d, const uint16_t* s, const uint8_t* m, int64_t length, const uint16_t* fog, uint16_t colour) {
    // One bit in each of eight bytes, so 2 * Ones and 3 * Ones test the same bits of eight mask
    // bytes in one operation.
    constexpr uint64_t Ones = 0x0101010101010101ull;
    int64_t i = 0;
    while (i + 8 <= length) {
        uint64_t eight = 0;
        std::memcpy(&eight, m + i, 8);
        // Tests the whole bytes, not just the two bits in use. A mask byte with other bits set
        // falls through to the mixed case, which gives the same pixels.
        if (eight == 0) {
            std::memmove(d + i, s + i, 16);
        } else if ((eight & (2 * Ones)) == 2 * Ones) {
            // Bit 2 is set in all eight bytes. Bit 1 does not matter here, since 2 and 3 both mean
            // the colour.
            FillWords(d + i, 8, colour);
        } else if ((eight & (3 * Ones)) == Ones) {
            // Here each of the eight bytes has bit 1 set and bit 2 clear.
            for (int64_t k = i; k < i + 8; ++k) d[k] = fog[s[k]];
        } else {
            for (int64_t k = i; k < i + 8; ++k) d[k] = (m[k] & 2) ? colour : (m[k] & 1) ? fog[s[k]] : s[k];
        }
        i += 8;
    }
    // The last pixels, up to seven, go singly, because loading eight mask bytes would read beyond
    // the run. Runs shorter than eight are done entirely here.
    for (; i < length; ++i) d[i] = (m[i] & 2) ? colour : (m[i] & 1) ? fog[s[i]] : s[i];
}

// The unnamed last parameter is the offset WrappedRuns passes to its callback; a plain copy has no
// use for it. The two runs must not overlap, as memcpy requires.
void CopyRun(uint16_t* dst, const uint16_t* src, int64_t length, int64_t) {
    std::memcpy(dst, src, static_cast<size_t>(length) * 2);
}

// to[i] := from[i] unless from[i] is the key. Four pixels at a time in a 64-bit word: a lane of from XOR key is
// zero exactly where the source pixel is the key, and the lane mask keeps the destination there.
void CopyUnlessKey(uint16_t* to, const uint16_t* from, int64_t n, uint16_t key) {
    const uint64_t keys = key * 0x0001000100010001ull;
    const uint64_t low15 = 0x7FFF7FFF7FFF7FFFull;
    const uint64_t high = 0x8000800080008000ull;
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t s, d;
        std::memcpy(&s, from + i, 8);
        // The destination is loaded too, because the store writes all four lanes and the keyed
        // ones must get their old pixels back.
        std::memcpy(&d, to + i, 8);
        uint64_t x = s ^ keys;
        // Adding 0x7FFF to the low 15 bits sets the top bit of a lane unless those bits are all
        // zero: 0 gives 0x7FFF, 1 gives 0x8000. The sum is at most 0xFFFE, so nothing carries into
        // the next lane. OR with x catches a difference in the top bit alone.
        uint64_t nonzero = (x | ((x & low15) + low15)) & high;  // top bit of each lane: the lane is not the key
        // Brings each lane to 0 or 1 and multiplies it out to 0x0000 or 0xFFFF, again without a
        // carry between lanes.
        uint64_t take = (nonzero >> 15) * 0xFFFF;
        d = (s & take) | (d & ~take);
        std::memcpy(to + i, &d, 8);
    }
    for (; i < n; ++i)
        if (from[i] != key) to[i] = from[i];
}

// The offsets [begin, end) of a run of `length` starting at `a` in [0, limitA) and at `b` in [0, limitB) that lie
// inside both.
struct Span {
    int64_t begin;
    int64_t end;
};
Span InsideBoth(int64_t length, int64_t a, int64_t limitA, int64_t b, int64_t limitB) {
    // For length 10, a = -3 of 100 and b = 95 of 100 the span is [3, 5): three pixels lie before
    // a's edge, and b has room for five. Without an overlap end is not above begin, so callers
    // must test for that before using the difference as a length.
    Span s{std::max<int64_t>({0, -a, -b}), std::min<int64_t>({length, limitA - a, limitB - b})};
    return s;
}

// Equal sizes let the callers take one width and height for both rectangles. Both pointers are
// tested here, so this has to run before either layer is dereferenced.
void CheckRectPair(const Rectangle& s, const TLayer* src, const Rectangle& d, const TLayer* dst) {
    if (!src) throw ELayerException("paste_layer2layer_rect: srclayer=nil");
    if (!dst) throw ELayerException("paste_layer2layer_rect: destlayer=nil");
    if (static_cast<int64_t>(s.right) - s.left != static_cast<int64_t>(d.right) - d.left ||
        static_cast<int64_t>(s.bottom) - s.top != static_cast<int64_t>(d.bottom) - d.top)
        throw ELayerException("!!!!!!!! a ze prej to nemuze nastat");
}

// Row by row over the part of two equally sized plain rectangles that lies inside both layers.
template <class Run>
void PlainRectRows(const Rectangle& s, const TLayer& src, const Rectangle& d, TLayer& dst, Run run) {
    int64_t w = static_cast<int64_t>(s.right) - s.left;
    int64_t h = static_cast<int64_t>(s.bottom) - s.top;
    // The cut is made in offsets common to both rectangles, so clipping at either layer shifts
    // both sides alike and pixels keep their partners.
    Span cols = InsideBoth(w, s.left, src.width, d.left, dst.width);
    Span rows = InsideBoth(h, s.top, src.height, d.top, dst.height);
    // A negative difference would become a huge size_t in the copy. Empty rows need no such test,
    // since the loop then does not run.
    if (cols.end <= cols.begin) return;
    for (int64_t dy = rows.begin; dy < rows.end; ++dy) {
        const uint16_t* from = PlaneRow(src.pixels, src, static_cast<int32_t>(s.top + dy)) + s.left + cols.begin;
        uint16_t* to = PlaneRow(dst.pixels, dst, static_cast<int32_t>(d.top + dy)) + d.left + cols.begin;
        run(to, from, cols.end - cols.begin);
    }
}

}  // namespace

void clear_layer(TLayer* layer, uint16_t colour) {
    if (!layer) throw ELayerException("clear_layer: layer=nil");
    WrappedFill(layer->pixels, *layer, Rectangle{layer->clipLeft, layer->clipTop, layer->clipRight, layer->clipBottom},
                colour);
}

void fill_layer_rect(const Rectangle& rect, TLayer* layer, uint16_t colour) {
    WrappedFill(layer->pixels, *layer, rect, colour);
}

void clear_layer_zbuffer(TLayer* layer, uint16_t depth) {
    if (!layer) throw ELayerException("clear_layer_zbuffer: layer=nil");
    // A zOffset of zero stands for a layer without a z-plane.
    if (layer->zOffset == 0) throw ELayerException("clear_layer_zbuffer: no zbuffer");
    // When every word gets the same value the origin makes no difference, so the wrapped walk can
    // be skipped.
    if (layer_clip_is_whole(layer)) {
        // One pass over the whole plane, the unused words at the row ends included.
        FillWords(LayerZPlane(*layer), static_cast<int64_t>(layer->pitch / 2) * layer->height, depth);
        return;
    }
    WrappedFill(LayerZPlane(*layer), *layer,
                Rectangle{layer->clipLeft, layer->clipTop, layer->clipRight, layer->clipBottom}, depth);
}

// The extent is that of layer2. A smaller layer1 repeats, because its rows and columns wrap: 100
// columns onto 250 are laid down twice in full and then half. Of a larger one, only the top left
// part of its view is taken.
void paste_layer2layer(const TLayer* layer1, TLayer* layer2) {
    if (!layer1) throw ELayerException("paste_layer2layer: layer1=nil");
    if (!layer2) throw ELayerException("paste_layer2layer: layer2=nil");
    if (!HasArea(*layer1) || !HasArea(*layer2)) return;
    bool depth = layer1->zOffset != 0 && layer2->zOffset != 0;
    const uint16_t* srcZ = depth ? LayerZPlane(*layer1) : nullptr;
    uint16_t* dstZ = depth ? LayerZPlane(*layer2) : nullptr;
    // View pixel (0, 0) lies at the physical position origin mod size in each layer, so all four
    // walks start there.
    int32_t sc = PosMod(layer1->originX, layer1->width);
    int32_t dc = PosMod(layer2->originX, layer2->width);
    int32_t sr = PosMod(layer1->originY, layer1->height);
    int32_t dr = PosMod(layer2->originY, layer2->height);
    for (int32_t i = 0; i < layer2->height; ++i) {
        WrappedRuns(PlaneRow(layer1->pixels, *layer1, sr), layer1->width, sc, PlaneRow(layer2->pixels, *layer2, dr),
                    layer2->width, dc, layer2->width, CopyRun);
        // The depth rows use the same start columns and rows as the pixels, so each depth word
        // stays with its pixel.
        if (depth)
            WrappedRuns(PlaneRow(srcZ, *layer1, sr), layer1->width, sc, PlaneRow(dstZ, *layer2, dr), layer2->width, dc,
                        layer2->width, CopyRun);
        sr = NextRow(sr, layer1->height);
        dr = NextRow(dr, layer2->height);
    }
}

void paste_layer2layer_rect(const Rectangle& srcRect, const TLayer* src, const Rectangle& dstRect, TLayer* dst) {
    CheckRectPair(srcRect, src, dstRect, dst);
    PlainRectRows(srcRect, *src, dstRect, *dst, [](uint16_t* to, const uint16_t* from, int64_t n) {
        std::memcpy(to, from, static_cast<size_t>(n) * 2);
    });
}

void paste_layer2layer_rect_transparent(const Rectangle& srcRect, const TLayer* src, const Rectangle& dstRect,
                                        uint16_t transparent, TLayer* dst) {
    CheckRectPair(srcRect, src, dstRect, dst);
    PlainRectRows(srcRect, *src, dstRect, *dst, [transparent](uint16_t* to, const uint16_t* from, int64_t n) {
        CopyUnlessKey(to, from, n, transparent);
    });
}

void paste_layer2layer_rect_ex(const Rectangle& srcRect, const TLayer* src, const Rectangle& dstRect,
                               const uint8_t* mask, uint16_t colour, int flags, TLayer* dst) {
    CheckRectPair(srcRect, src, dstRect, dst);
    // Destination rows are addressed physically below, so a layer with a floating origin cannot be
    // the target.
    if (dst->floatBegin) throw ELayerException("paste_layer2layer_rect: destlayer is floatign!");

    enum class Mode { Copy, Fog, Mask, DepthOnly, Fill, None };
    // The first match wins: PasteCopy | PasteMask copies and ignores the mask. PasteFill |
    // PasteDepth matches none of the tests and ends as None, which draws nothing.
    Mode mode = (flags & PasteCopy)   ? Mode::Copy
                : (flags & PasteFog)  ? Mode::Fog
                : (flags & PasteMask) ? Mode::Mask
                : flags == PasteDepth ? Mode::DepthOnly
                : flags == PasteFill  ? Mode::Fill
                                      : Mode::None;
    if (mode == Mode::None || !HasArea(*src) || !HasArea(*dst)) return;
    // If either layer lacks a z-plane, the depth part is dropped without an error and the pixels
    // are still drawn.
    bool depth = (mode == Mode::DepthOnly || ((flags & PasteDepth) && mode != Mode::Fill)) && src->zOffset != 0 &&
                 dst->zOffset != 0;
    if (mode == Mode::DepthOnly && !depth) return;

    int64_t w = static_cast<int64_t>(dstRect.right) - dstRect.left;
    int64_t h = static_cast<int64_t>(dstRect.bottom) - dstRect.top;
    // The destination is plain: only the part of its rectangle inside it is drawn.
    Span cols = InsideBoth(w, dstRect.left, dst->width, dstRect.left, dst->width);
    // The destination stands in for both sides of InsideBoth, because the source wraps and so sets
    // no limit.
    Span rows = InsideBoth(h, dstRect.top, dst->height, dstRect.top, dst->height);
    if (cols.end <= cols.begin || rows.end <= rows.begin) return;
    int64_t n = cols.end - cols.begin;

    // A fill leaves before any source pixel or fog table is read, yet it still needs a source
    // layer with an area to get past the tests above.
    if (mode == Mode::Fill) {
        for (int64_t dy = rows.begin; dy < rows.end; ++dy)
            FillWords(PlaneRow(dst->pixels, *dst, static_cast<int32_t>(dstRect.top + dy)) + dstRect.left + cols.begin,
                      n, colour);
        return;
    }

    const uint16_t* fog = CurrentFogTable;
    const uint16_t* srcZ = depth ? LayerZPlane(*src) : nullptr;
    uint16_t* dstZ = depth ? LayerZPlane(*dst) : nullptr;
    // Columns cut off at the destination are skipped in the source as well: srcRect.left 10 and
    // dstRect.left -5 give cols.begin 5, so reading starts at view column 15.
    int32_t sc = PosMod(static_cast<int64_t>(srcRect.left) + src->originX + cols.begin, src->width);
    int32_t sr = PosMod(static_cast<int64_t>(srcRect.top) + src->originY + rows.begin, src->height);
    // The destination row is not wrapped: give the run walk a width it never reaches.
    const int32_t unbounded = INT32_MAX;
    for (int64_t dy = rows.begin; dy < rows.end; ++dy) {
        int32_t y = static_cast<int32_t>(dstRect.top + dy);
        int32_t x = static_cast<int32_t>(dstRect.left + cols.begin);
        const uint16_t* from = PlaneRow(src->pixels, *src, sr);
        uint16_t* to = PlaneRow(dst->pixels, *dst, y) + x;
        switch (mode) {
            case Mode::Copy: WrappedRuns(from, src->width, sc, to, unbounded, 0, n, CopyRun); break;
            case Mode::Fog:
                WrappedRuns(from, src->width, sc, to, unbounded, 0, n,
                            [fog](uint16_t* d, const uint16_t* s, int64_t length, int64_t) {
                                for (int64_t i = 0; i < length; ++i) d[i] = fog[s[i]];
                            });
                break;
            case Mode::Mask: {
                // Mask rows keep the full width of the uncut rectangle: with w = 20, five columns
                // cut at the left and dy = 2 the row starts at byte 45. No other mode reads the
                // mask.
                const uint8_t* maskRow = mask + dy * w + cols.begin;
                WrappedRuns(from, src->width, sc, to, unbounded, 0, n,
                            [fog, maskRow, colour](uint16_t* d, const uint16_t* s, int64_t length, int64_t done) {
                                // The source may wrap in the middle of a row while the mask does
                                // not, so `done` moves the mask on to the pixels of this run.
                                MaskedRun(d, s, maskRow + done, length, fog, colour);
                            });
                break;
            }
            // Depth-only pastes come through here: they write no pixels and do their work in the
            // depth copy below.
            default: break;
        }
        if (depth)
            WrappedRuns(PlaneRow(srcZ, *src, sr), src->width, sc, PlaneRow(dstZ, *dst, y) + x, unbounded, 0, n,
                        CopyRun);
        sr = NextRow(sr, src->height);
    }
}

void paste_layer2layer_clipxy_zbuffer(int32_t x, int32_t y, const TLayer* depthImage, TLayer* dst) {
    if (!depthImage) throw ELayerException("paste_layer2layer_clipxy_zbuffer: layer1=nil");
    if (!dst) throw ELayerException("paste_layer2layer_clipxy_zbuffer: layer2=nil");
    if (dst->zOffset == 0) throw ELayerException("paste_layer2layer_clipxy_zbuffer: layer2 no zbuffer");
    if (!HasArea(*depthImage) || !HasArea(*dst)) return;
    int64_t cw = static_cast<int64_t>(dst->clipRight) - dst->clipLeft;
    int64_t ch = static_cast<int64_t>(dst->clipBottom) - dst->clipTop;
    if (cw <= 0 || ch <= 0) return;
    // A clip larger than the layer would come round and write the same depth words again.
    cw = std::min<int64_t>(cw, dst->width);
    ch = std::min<int64_t>(ch, dst->height);

    int32_t byteWidth = 2 * depthImage->width;
    const uint8_t* image = reinterpret_cast<const uint8_t*>(depthImage->pixels);
    uint16_t* plane = LayerZPlane(*dst);
    int32_t dc = PosMod(static_cast<int64_t>(dst->clipLeft) + dst->originX, dst->width);
    int32_t dr = PosMod(static_cast<int64_t>(dst->clipTop) + dst->originY, dst->height);
    // The sum is in byte columns, so x, originX and clipLeft each count one byte here, and the
    // wrap comes at twice the pixel width.
    int32_t sc = PosMod(static_cast<int64_t>(x) + depthImage->originX + dst->clipLeft, byteWidth);
    int32_t sr = PosMod(static_cast<int64_t>(y) + depthImage->originY + dst->clipTop, depthImage->height);
    for (int64_t i = 0; i < ch; ++i) {
        // The image is a byte pointer, so the pitch applies directly and PlaneRow, which counts
        // words, does not fit.
        const uint8_t* from = image + static_cast<int64_t>(sr) * depthImage->pitch;
        WrappedRuns(from, byteWidth, sc, PlaneRow(plane, *dst, dr), dst->width, dc, cw,
                    [](uint16_t* d, const uint8_t* s, int64_t length, int64_t) {
                        // Byte 0xC5 gives 0xC000 + 0x05 + 0x20 = 0xC025. The largest result is
                        // 0xC05F, so the sum fits in 16 bits.
                        for (int64_t k = 0; k < length; ++k)
                            d[k] = static_cast<uint16_t>(((s[k] & 0xC0) << 8) + (s[k] & 0x3F) + 0x20);
                    });
        sr = NextRow(sr, depthImage->height);
        dr = NextRow(dr, dst->height);
    }
}

void paste_layer2562layer_clipxy(int32_t x, int32_t y, const TLayer256* src, const uint16_t* palette, TLayer* dst) {
    if (!src) throw ELayerException("paste_layer2562layer_clipxy: layer1=nil");
    if (!dst) throw ELayerException("paste_layer2562layer_clipxy: layer2=nil");
    if (!HasArea(*dst)) return;
    // The clip in view coordinates, at most one layer wide and high, then cut to the source area it reads.
    int64_t cw = std::min<int64_t>(static_cast<int64_t>(dst->clipRight) - dst->clipLeft, dst->width);
    int64_t ch = std::min<int64_t>(static_cast<int64_t>(dst->clipBottom) - dst->clipTop, dst->height);
    // The second limit is too large to matter, which leaves the source as the only bound besides
    // the clip. With x = -8 and clipLeft 0 the span begins at 8, and the view columns left of it
    // keep their pixels.
    Span cols = InsideBoth(cw, static_cast<int64_t>(x) + dst->clipLeft, src->width, 0, INT64_MAX / 4);
    Span rows = InsideBoth(ch, static_cast<int64_t>(y) + dst->clipTop, src->height, 0, INT64_MAX / 4);
    // An empty or reversed clip and a source without area also end here, since they make end no
    // greater than begin.
    if (cols.end <= cols.begin || rows.end <= rows.begin) return;
    int64_t n = cols.end - cols.begin;
    // The skipped columns are added to the destination start, so the first pixel drawn matches the
    // first source byte read.
    int32_t dc = PosMod(static_cast<int64_t>(dst->clipLeft) + cols.begin + dst->originX, dst->width);
    int32_t dr = PosMod(static_cast<int64_t>(dst->clipTop) + rows.begin + dst->originY, dst->height);
    for (int64_t cy = rows.begin; cy < rows.end; ++cy) {
        const uint8_t* from =
            src->data + (static_cast<int64_t>(y) + dst->clipTop + cy) * src->pitch + x + dst->clipLeft + cols.begin;
        // The source row was already cut to fit, so it gets a width the walk never reaches and
        // runs end at the destination's edge alone.
        WrappedRuns(from, INT32_MAX, 0, PlaneRow(dst->pixels, *dst, dr), dst->width, dc, n,
                    [palette](uint16_t* d, const uint8_t* s, int64_t length, int64_t) {
                        // The raw byte is the index, so the palette needs an entry for every value
                        // that occurs in the image, up to 256.
                        for (int64_t k = 0; k < length; ++k) d[k] = palette[s[k]];
                    });
        dr = NextRow(dr, dst->height);
    }
}

void paste_layer2562layer(const TLayer256* src, TLayer* dst, const uint16_t* palette) {
    if (!src) throw ELayerException("paste_layer2562layer_clipxy: layer1=nil");
    if (!dst) throw ELayerException("paste_layer2562layer_clipxy: layer2=nil");
    // The common size of both layers; if it is zero or less in either direction the loops do not
    // run.
    int32_t w = std::min(src->width, dst->width);
    int32_t h = std::min(src->height, dst->height);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* from = src->data + static_cast<int64_t>(y) * src->pitch;
        uint16_t* to = PlaneRow(dst->pixels, *dst, y);
        for (int32_t x = 0; x < w; ++x) to[x] = palette[from[x]];
    }
}

void paste_win2layer(const Picture16* picture, TLayer* layer) {
    if (!layer) throw ELayerException("paste_winlayer2: layer=nil");
    if (!picture) throw ELayerException("paste_win2layer: win=nil");
    // Clearing the lowest bit rounds down to whole pairs: a common width of 101 copies 100 pixels,
    // and a width of 1 leaves none and throws below.
    int32_t n = std::min(picture->width, layer->width) & ~1;
    if (n < 2) throw ELayerException("paste_win2layer: len=0");
    // The number of row pointers limits the loop too, so a picture whose list is shorter than its
    // height is not indexed past its end.
    int32_t rows = std::min({picture->height, layer->height, static_cast<int32_t>(picture->rows.size())});
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(PlaneRow(layer->pixels, *layer, y), picture->rows[y], static_cast<size_t>(n) * 2);
}

void paste_layer2linear_manclip(const TLayer* layer, const Rectangle& rect, uint16_t* buffer) {
    if (!layer) throw ELayerException("paste_layer2linear_clip: layer=nil");
    if (!buffer) throw ELayerException("paste_layer2linear_clip: backup=nil");
    // Rows are read at their physical place, which matches the view only while the origin does not
    // float.
    if (layer->floatBegin) throw ELayerException("paste_layer2linear_manclip: float begin not implemented!");
    int64_t w = static_cast<int64_t>(rect.right) - rect.left;
    int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
    // Pixels outside the layer are not read; their places in the buffer stay as they are.
    Span cols = InsideBoth(w, rect.left, layer->width, rect.left, layer->width);
    Span rows = InsideBoth(h, rect.top, layer->height, rect.top, layer->height);
    if (cols.end <= cols.begin) return;
    // The buffer is indexed with the uncut width w, so each pixel has the same place whether or
    // not the rectangle was clipped. The buffer must have room for w * h words.
    for (int64_t dy = rows.begin; dy < rows.end; ++dy)
        std::memcpy(buffer + dy * w + cols.begin,
                    PlaneRow(layer->pixels, *layer, static_cast<int32_t>(rect.top + dy)) + rect.left + cols.begin,
                    static_cast<size_t>(cols.end - cols.begin) * 2);
}

void stretch_layer256(const TLayer256* src, TLayer256* dst) {
    if (dst->width <= 0 || dst->height <= 0 || src->width <= 0 || src->height <= 0) return;
    for (int32_t y = 0; y < dst->height; ++y) {
        // The row number is fully divided out before it is multiplied by the pitch: 3 source rows
        // onto 7 give row 3 * 5 / 7 = 2 for y = 5. As y stays below dst->height, the result stays
        // below src->height.
        const uint8_t* from = src->data + static_cast<int64_t>(src->height) * y / dst->height * src->pitch;
        uint8_t* to = dst->data + static_cast<int64_t>(y) * dst->pitch;
        for (int32_t x = 0; x < dst->width; ++x) to[x] = from[static_cast<int64_t>(src->width) * x / dst->width];
    }
}

namespace {

// Shifts one row's content by dx pixels in whole double words, as the plain-layer scroll does: with an odd dx one
// pixel fewer is moved and one fewer cleared.
void ShiftRow(uint8_t* to, const uint8_t* from, int32_t pitch, int32_t width, int32_t dx) {
    if (dx >= 0) {
        // With pitch 20 and dx = 3 this moves 12 bytes (six pixels), and the next line clears 4
        // bytes, leaving pixel 2 as it was. The move must come before the clearing: with dy = 0
        // both pointers are the same row, and the pixels to be moved would be wiped first.
        std::memmove(to + 2 * dx, from, static_cast<size_t>((pitch - 2 * dx) / 4) * 4);
        std::memset(to, 0, static_cast<size_t>(dx / 2) * 4);
    } else {
        std::memmove(to, from + 2 * -dx, static_cast<size_t>((pitch + 2 * dx) / 4) * 4);
        // Clearing starts at column width + dx, where the pixels drawn in from the row's end or
        // its padding have just landed.
        std::memset(to + 2 * (width + dx), 0, static_cast<size_t>(-dx / 2) * 4);
    }
}

}  // namespace

void layer_scroll(TLayer* layer, int32_t dx, int32_t dy) {
    if (!layer) throw ELayerException("layer_scroll: layer=nil");
    if (!HasArea(*layer)) return;
    // The remainder keeps its sign, so with width 100 a dx of 250 becomes 50 and -100 becomes 0. A
    // shift by exactly the width therefore leaves the content where it is. abs works on 64 bits,
    // since the lowest int32_t has no positive counterpart.
    if (std::abs(static_cast<int64_t>(dx)) >= layer->width) dx %= layer->width;
    if (std::abs(static_cast<int64_t>(dy)) >= layer->height) dy %= layer->height;
    if (layer->floatBegin) {
        // The origin moves against the content: with width 100, originX 10 and dx = 30 it becomes
        // 80. No pixel is copied or cleared, so what leaves on one side reappears on the other,
        // and the z-plane follows because it uses the same origin.
        layer->originX = PosMod(static_cast<int64_t>(layer->originX) + layer->width - dx, layer->width);
        layer->originY = PosMod(static_cast<int64_t>(layer->originY) + layer->height - dy, layer->height);
        return;
    }
    uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(layer->pixels),
                          layer->zOffset ? reinterpret_cast<uint8_t*>(LayerZPlane(*layer)) : nullptr};
    // Rows without padding and an even dx: the rows moved lie end to end, so one move of the whole block does what
    // the moves row by row do; what spills over a row's end into the next lies in the columns cleared after.
    if (layer->pitch == 2 * layer->width && dx % 2 == 0 && std::abs(dy) < layer->height) {
        // The destination rows that have a source row: height 50 and dy = -10 give rows 0 to 39.
        // The rows uncovered by dy are neither moved nor cleared and keep their old content, here
        // as in the row-by-row path.
        const int32_t firstRow = std::max(dy, 0);
        const int32_t endRow = std::min(layer->height, layer->height + dy);
        const int64_t pitch = layer->pitch;
        const int64_t begin = firstRow * pitch + std::max(2 * dx, 0);
        const int64_t end = endRow * pitch + std::min(2 * dx, 0);
        // Source byte = destination byte - shift. With width 100, pitch 200, height 50, dx = 4 and
        // dy = 3, begin and shift are both 608 and end is 10000, so 9392 bytes move from the start
        // of the plane.
        const int64_t shift = dy * pitch + 2 * dx;
        for (uint8_t* plane : planes) {
            if (!plane) continue;
            // Source and destination usually overlap; memmove allows that in both directions, so
            // dy needs no separate cases here.
            std::memmove(plane + begin, plane + begin - shift, static_cast<size_t>(end - begin));
            if (dx == 0) continue;
            for (int32_t y = firstRow; y < endRow; ++y) {
                uint8_t* row = plane + y * pitch;
                std::memset(dx > 0 ? row : row + 2 * (layer->width + dx), 0, static_cast<size_t>(2 * std::abs(dx)));
            }
        }
        return;
    }
    for (uint8_t* plane : planes) {
        if (!plane) continue;
        auto row = [&](int32_t y) { return plane + static_cast<int64_t>(y) * layer->pitch; };
        // Going down, the rows are done from the bottom up, so each source row is read before it
        // is overwritten; going up, the order is reversed for the same reason. A dy of zero shifts
        // each row onto itself.
        if (dy >= 0) {
            for (int32_t y = layer->height - 1; y >= dy; --y)
                ShiftRow(row(y), row(y - dy), layer->pitch, layer->width, dx);
        } else {
            for (int32_t y = 0; y <= layer->height + dy - 1; ++y)
                ShiftRow(row(y), row(y - dy), layer->pitch, layer->width, dx);
        }
    }
}

void layer_map_pixels(TLayer* layer) {
    const uint16_t* grey = CurrentGreyTable;
    for (int32_t y = 0; y < layer->height; ++y) {
        uint16_t* row = PlaneRow(layer->pixels, *layer, y);
        // The pixel word itself is the index, so the table must reach up to the highest word in
        // the layer. Padding and the z-plane are left alone.
        for (int32_t x = 0; x < layer->width; ++x) row[x] = grey[row[x]];
    }
}

void layer_outline(TLayer* layer, uint16_t background, uint16_t outline, const Rectangle& rect) {
    if (background == outline) return;
    // Border pixels of the rectangle and of the layer are never changed, so every neighbour read lies inside.
    int64_t x0 = std::max<int64_t>(static_cast<int64_t>(rect.left) + 1, 1);
    // x1 is inclusive and right is exclusive, so a rectangle from 10 to 20 tests columns 11 to 18.
    int64_t x1 = std::min<int64_t>(static_cast<int64_t>(rect.right) - 2, layer->width - 2);
    int64_t y0 = std::max<int64_t>(static_cast<int64_t>(rect.top) + 1, 1);
    int64_t y1 = std::min<int64_t>(static_cast<int64_t>(rect.bottom) - 2, layer->height - 2);
    int32_t stride = PitchWords(*layer);
    for (int64_t y = y0; y <= y1; ++y) {
        uint16_t* row = PlaneRow(layer->pixels, *layer, static_cast<int32_t>(y));
        for (int64_t x = x0; x <= x1; ++x) {
            if (row[x] != background) continue;
            const uint16_t* p = row + x;
            const uint16_t around[8] = {p[-stride - 1], p[-stride],    p[-stride + 1], p[-1],
                                        p[1],           p[stride - 1], p[stride],      p[stride + 1]};
            for (uint16_t n : around) {
                // The row is changed during the scan, so neighbours may be outline pixels set a
                // moment ago. Not counting them keeps the outline one pixel thick instead of
                // spreading through the background.
                if (n != background && n != outline) {
                    row[x] = outline;
                    break;
                }
            }
        }
    }
}

// Blue keeps its five low bits while red and the upper five green bits move down by one: pure
// green 0x07E0 becomes 0x03E0, and 0xFFFF becomes 0x7FFF.
void Pixels565To555(uint16_t* words, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>((words[i] & 0x1F) | ((words[i] & 0xFFC0) >> 1));
}

void layer_hvline(TLayer* layer, uint16_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!HasArea(*layer)) return;
    // A fixed coordinate outside the layer draws nothing, whereas the running one is clamped. A
    // slanted line matches neither test and is not drawn.
    if (x1 == x2 && x1 >= 0 && x1 < layer->width) {
        y1 = std::clamp(y1, 0, layer->height - 1);
        y2 = std::clamp(y2, 0, layer->height - 1);
        // Starts at the smaller end whatever the order given, so the larger one is left out: 9 to
        // 5 sets rows 5 to 8. A single point has length zero in both branches and sets nothing.
        for (int32_t y = std::min(y1, y2), n = std::abs(y2 - y1); n > 0; --n, ++y)
            PlaneRow(layer->pixels, *layer, y)[x1] = colour;
    }
    if (y1 == y2 && y1 >= 0 && y1 < layer->height) {
        x1 = std::clamp(x1, 0, layer->width - 1);
        x2 = std::clamp(x2, 0, layer->width - 1);
        FillWords(PlaneRow(layer->pixels, *layer, y1) + std::min(x1, x2), std::abs(x2 - x1), colour);
    }
}

}  // namespace engine

/*
 * Checks the layer routines that clear, fill, paste, scroll, outline and draw lines, mostly by
 * comparing them with slow per-pixel references. A typical test fills its layers with Pattern,
 * builds an expected layer through the physical accessors Px and Z or the view accessors ViewPx
 * and ViewZ, runs the routine and compares whole planes. Plane includes the padding words of the
 * rows, so a write into them fails as well. The fog and grey tables are globals, and a test that
 * depends on them fills them first. The last test feeds random and extreme coordinates to many
 * routines at once.
 */
#include "engine/layer_blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/image_resize.h"
#include "tests/fixtures/layer_fixture.h"

namespace engine {
namespace {

using fixtures::LayerTest;

// Each TEST_P of this class runs twice, with the parameter true and false, so expected colours are
// made with RGBToPixel or are plain words that do not depend on the format.
class Blit : public LayerTest {};
INSTANTIATE_TEST_SUITE_P(Formats, Blit, ::testing::Values(true, false), fixtures::FormatName);

// The fill of a view rectangle by the definition of a floating layer: every view pixel of it, once.
void ReferenceFill(TLayer* l, const Rectangle& r, uint16_t value, bool depth) {
    // The subtraction is done in 64 bits because a rectangle may span more than an int32_t holds.
    // The size is capped at the layer: {-9, -6, 12, 9} on a 6 x 4 layer is cut from 21 x 15 to 6 x
    // 4. An inverted rectangle gives a negative size and the loops do not run.
    int64_t w = std::min<int64_t>(int64_t(r.right) - r.left, l->width);
    int64_t h = std::min<int64_t>(int64_t(r.bottom) - r.top, l->height);
    for (int64_t y = r.top; y < r.top + h; ++y)
        for (int64_t x = r.left; x < r.left + w; ++x) (depth ? LayerTest::ViewZ : LayerTest::ViewPx)(l, x, y) = value;
}

TEST_P(Blit, FloatingClearStartsAtTheOrigin) {
    uint16_t c = RGBToPixel(200, 100, 50);
    // With origin column 3, view columns 0, 1 and 2 lie at physical columns 3, 4 and 0. A row
    // takes 6 words for its 5 pixels.
    TLayer* layer = Floating(5, 2, 3, 0);
    set_new_cliper_r(layer, {0, 0, 3, 1});
    clear_layer(layer, c);
    const std::vector<uint16_t> partial = {c, 0, 0, c, c, 0, 0, 0, 0, 0, 0, 0};  // columns 3, 4, 0 of row 0
    EXPECT_EQ(Plane(layer, false), partial);
    set_new_cliper_r(layer, {0, 0, 5, 1});
    clear_layer(layer, c);
    // The clip now spans the full row, yet the sixth word, the row's padding, keeps its 0.
    const std::vector<uint16_t> row = {c, c, c, c, c, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Plane(layer, false), row);
}

TEST_P(Blit, FillsWalkTheWrappedRectangle) {
    struct Case {
        int32_t w, h, ox, oy;
        bool floating;
        Rectangle rect;
    };
    // In the first case the view columns 1..5 lie at physical columns 5, 6, 0, 1, 2 and the view
    // rows 1..3 at physical rows 4, 0, 1, so the fill falls into four pieces.
    const Case cases[] = {
        {7, 5, 4, 3, true, {1, 1, 6, 4}},     // crosses the right and the bottom edge
        {7, 5, 6, 4, true, {0, 0, 7, 5}},     // the whole view from a corner origin
        {7, 5, 0, 0, false, {-2, 1, 3, 2}},   // a plain layer wraps view coordinates as well
        {6, 4, 2, 1, true, {-9, -6, 12, 9}},  // larger than the layer: covers it once
        {6, 4, 0, 0, false, {3, 3, 3, 4}},    // empty
        {6, 4, 1, 1, true, {4, 2, 2, 3}},     // inverted
    };
    uint16_t c = RGBToPixel(9, 99, 199);
    for (const Case& k : cases) {
        TLayer* layer = k.floating ? Floating(k.w, k.h, k.ox, k.oy) : Plain(k.w, k.h);
        set_new_cliper_r(layer, {0, 0, 1, 1});  // the rectangle fill ignores the clip
        fill_layer_rect(k.rect, layer, c);
        TLayer* expected = Keep(create_layer_zbuffer(k.w, k.h, "expected"));
        expected->originX = k.ox;
        expected->originY = k.oy;
        ReferenceFill(expected, k.rect, c, false);
        EXPECT_EQ(Plane(layer, false), Plane(expected, false)) << k.rect.left << "," << k.rect.top;

        // clear_layer and the partial depth clear walk the clip the same way.
        TLayer* cleared = k.floating ? Floating(k.w, k.h, k.ox, k.oy) : Plain(k.w, k.h);
        // Here the same rectangle is set as the clip, since these two calls take no rectangle. The
        // pixels must match those of the rectangle fill, so one expected layer serves both.
        set_new_cliper_r(cleared, k.rect);
        clear_layer(cleared, c);
        clear_layer_zbuffer(cleared, 0x1234);
        ReferenceFill(expected, k.rect, 0x1234, true);
        EXPECT_EQ(Plane(cleared, false), Plane(expected, false)) << k.rect.left << "," << k.rect.top;
        // A depth clear under a whole clip also writes the padding words, which ReferenceFill does
        // not visit. The planes can therefore be compared only for a partial clip.
        if (!layer_clip_is_whole(cleared)) {
            EXPECT_EQ(Plane(cleared, true), Plane(expected, true));
        }
    }
}

TEST_P(Blit, WholeDepthClearIncludesTheRowEnds) {
    TLayer* layer = Floating(5, 3, 2, 1);
    Pattern(layer, 1);
    const std::vector<uint16_t> pixels = Plane(layer, false);
    clear_layer_zbuffer(layer, 0xABCD);
    EXPECT_EQ(Plane(layer, true), std::vector<uint16_t>(18, 0xABCD));  // 6 words a row, the padding word too
    EXPECT_EQ(Plane(layer, false), pixels);
}

TEST_P(Blit, PasteLayerCopiesTheWholeViewAndDepth) {
    struct Case {
        bool srcFloating;
        int32_t sox, soy;
        bool dstFloating;
        int32_t dox, doy;
    };
    const Case cases[] = {
        {true, 3, 2, true, 5, 1},  {true, 6, 4, true, 0, 0},   {false, 0, 0, true, 4, 3},
        {true, 1, 3, false, 0, 0}, {false, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        TLayer* src = c.srcFloating ? Floating(7, 5, c.sox, c.soy) : Plain(7, 5);
        TLayer* dst = c.dstFloating ? Floating(7, 5, c.dox, c.doy) : Plain(7, 5);
        // The bases 1000 and 5000 give value ranges that do not overlap on layers of this size, so
        // a destination pixel that was missed cannot pass for a copied one.
        Pattern(src, 1000);
        Pattern(dst, 5000);
        paste_layer2layer(src, dst);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                // Both sides are read through the view, so equal view positions must match even
                // though the two origins put them at different physical places.
                ASSERT_EQ(ViewPx(dst, x, y), ViewPx(src, x, y)) << x << "," << y << " origin " << c.sox << "," << c.dox;
                ASSERT_EQ(ViewZ(dst, x, y), ViewZ(src, x, y)) << x << "," << y;
            }
    }
    // Without a z-plane on one side only the pixels move.
    TLayer* flat = Keep(create_layer(7, 5, "flat"));
    TLayer* deep = Floating(7, 5, 2, 2);
    Pattern(flat, 1);
    Pattern(deep, 9);
    // The source has no depth to give, so the destination's depth words have to survive the paste.
    const std::vector<uint16_t> depth = Plane(deep, true);
    paste_layer2layer(flat, deep);
    EXPECT_EQ(Plane(deep, true), depth);
    EXPECT_EQ(ViewPx(deep, 0, 0), Px(flat, 0, 0));
}

TEST_P(Blit, RectanglePastes) {
    TLayer* src = Plain(6, 5);
    TLayer* dst = Plain(7, 4);
    Pattern(src, 100);
    Pattern(dst, 900);
    TLayer* expected = Plain(7, 4);
    Pattern(expected, 900);
    const uint16_t key = Px(src, 3, 2);
    // The source rectangle is 4 x 3 pixels from (2, 1) and lands at (3, 1), so each pixel moves
    // one column right and stays in its row.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) Px(expected, 3 + x, 1 + y) = Px(src, 2 + x, 1 + y);
    paste_layer2layer_rect({2, 1, 6, 4}, src, {3, 1, 7, 4}, dst);
    EXPECT_EQ(Plane(dst, false), Plane(expected, false));
    EXPECT_EQ(Plane(dst, true), Plane(expected, true));  // pixels only

    // The destination goes back to its first state. The expected layer already holds the full
    // paste, so only the key pixel has to be put back.
    Pattern(dst, 900);
    Px(expected, 4, 2) = Px(dst, 4, 2);  // the key pixel (3, 2) lands on (4, 2) and leaves it as it was
    paste_layer2layer_rect_transparent({2, 1, 6, 4}, src, {3, 1, 7, 4}, key, dst);
    EXPECT_EQ(Plane(dst, false), Plane(expected, false));
}

// The expected effect of the masked and moded paste on one destination pixel and its depth word.
struct ExPixel {
    uint16_t pixel, depth;
};
// The order of the tests is the priority. Bits 1, 2 and 4 are looked at first, so flags 3 act like
// 1, and 6 like 2. Values 8 and 16 count only when they stand alone: 24, 32 and 0 change nothing.
// Beside bits 1, 2 or 4, bit 8 adds the copy of the depth word, provided the source has a z-plane.
ExPixel ReferenceEx(int flags, uint16_t s, uint16_t sz, uint16_t d, uint16_t dz, uint8_t m, uint16_t colour,
                    const uint16_t* fog, bool depthPlanes) {
    bool withDepth = depthPlanes && (flags & 8);
    if (flags & 1) return {s, withDepth ? sz : dz};
    if (flags & 2) return {fog[s], withDepth ? sz : dz};
    // Mask bit 2 wins over bit 1, so mask value 3 gives the colour and not the fogged pixel. The
    // mask does not hold back the depth word.
    if (flags & 4) return {uint16_t((m & 2) ? colour : (m & 1) ? fog[s] : s), withDepth ? sz : dz};
    if (flags == 8) return {d, depthPlanes ? sz : dz};
    if (flags == 16) return {colour, dz};
    return {d, dz};
}

TEST_P(Blit, RectExModesFromAWrappingSource) {
    // The XOR changes every value, so a fogged pixel always differs from a plain one. The counter
    // is 32 bits wide because a 16-bit one would wrap before it reached 65536.
    for (int32_t p = 0; p < 65536; ++p) FogShadeTable[p] = uint16_t(p ^ 0x0F0F);
    const uint16_t colour = RGBToPixel(255, 0, 255);
    // View columns 0..4 of the source lie at physical 5, 6, 0, 1, 2; view rows 1..4 at 4, 0, 1, 2.
    const Rectangle srcRect{0, 1, 5, 5}, dstRect{2, 1, 7, 5};
    // One byte for each of the 5 x 4 rectangle pixels, row after row without gaps. The values 0..3
    // cover each combination of the two mask bits, and the row width of 5 shifts them by one from
    // row to row.
    std::vector<uint8_t> mask(20);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(i % 4);
    // The list holds each bit alone, depth combined with a pixel mode, two pixel modes at once to
    // check the priority, and values that must do nothing.
    const int flagsCases[] = {1, 2, 4, 8, 16, 9, 10, 12, 13, 3, 6, 0, 24, 32};
    for (bool srcDepth : {true, false}) {
        for (int flags : flagsCases) {
            TLayer* src = srcDepth ? Floating(7, 5, 5, 3) : Keep(create_layer(7, 5, "flat"));
            // The layer without a z-plane is turned into a floating one by hand, with the same
            // origin as the deep source, so both variants read across the same wrap.
            if (!srcDepth) {
                src->floatBegin = true;
                src->originX = 5;
                src->originY = 3;
            }
            TLayer* dst = Plain(8, 6);
            Pattern(src, 1000);
            Pattern(dst, 7000);
            TLayer* expected = Plain(8, 6);
            Pattern(expected, 7000);
            for (int32_t dy = 0; dy < 4; ++dy)
                for (int32_t dx = 0; dx < 5; ++dx) {
                    // The 0 is never used: without a source z-plane ReferenceEx returns the
                    // destination's own depth word on every path.
                    uint16_t sz = srcDepth ? ViewZ(src, dx, 1 + dy) : 0;
                    ExPixel e = ReferenceEx(flags, ViewPx(src, dx, 1 + dy), sz, Px(expected, 2 + dx, 1 + dy),
                                            Z(expected, 2 + dx, 1 + dy), mask[dy * 5 + dx], colour,
                                            FogShadeTable.data(), srcDepth);
                    Px(expected, 2 + dx, 1 + dy) = e.pixel;
                    Z(expected, 2 + dx, 1 + dy) = e.depth;
                }
            paste_layer2layer_rect_ex(srcRect, src, dstRect, mask.data(), colour, flags, dst);
            EXPECT_EQ(Plane(dst, false), Plane(expected, false)) << "flags " << flags << " depth " << srcDepth;
            EXPECT_EQ(Plane(dst, true), Plane(expected, true)) << "flags " << flags << " depth " << srcDepth;
        }
    }
}

// A fog mask of long stretches of one value (the seen, the remembered and the unknown parts of a view) with short
// ones between, read across the wrap of the source: every pixel and depth word as the reference has them.
TEST_P(Blit, RectExMaskStretchesFromAWrappingSource) {
    for (int32_t p = 0; p < 65536; ++p) FogShadeTable[p] = uint16_t(p ^ 0x0F0F);
    const uint16_t colour = RGBToPixel(255, 0, 255);
    // The source is 50 wide with origin column 17, so view columns 0..32 lie at 17..49 and 33..44
    // at 0..11. Each row is cut at view column 33, wherever the mask stretches begin and end.
    const int32_t w = 45, h = 3;
    std::mt19937 rng(9);
    std::vector<uint8_t> mask(size_t(w) * h);
    // Stretches are 1 to 20 bytes long, ignore row ends and may follow one of the same value,
    // which makes them longer still. The inner bound cuts the last one at the end of the mask.
    for (size_t i = 0; i < mask.size();) {
        const auto value = uint8_t(rng() % 4);
        for (size_t n = rng() % 20 + 1; n > 0 && i < mask.size(); --n) mask[i++] = value;
    }
    // Flags 4 use the mask for pixels alone, and 12 copy the depth words as well.
    for (int flags : {4, 12}) {
        TLayer* src = Floating(50, 4, 17, 2);
        TLayer* dst = Plain(52, 5);
        TLayer* expected = Plain(52, 5);
        Pattern(src, 1000);
        Pattern(dst, 7000);
        Pattern(expected, 7000);
        for (int32_t dy = 0; dy < h; ++dy)
            for (int32_t dx = 0; dx < w; ++dx) {
                ExPixel e = ReferenceEx(flags, ViewPx(src, dx, dy), ViewZ(src, dx, dy), Px(expected, 3 + dx, 1 + dy),
                                        Z(expected, 3 + dx, 1 + dy), mask[size_t(dy * w + dx)], colour,
                                        FogShadeTable.data(), true);
                Px(expected, 3 + dx, 1 + dy) = e.pixel;
                Z(expected, 3 + dx, 1 + dy) = e.depth;
            }
        paste_layer2layer_rect_ex({0, 0, w, h}, src, {3, 1, 3 + w, 1 + h}, mask.data(), colour, flags, dst);
        EXPECT_EQ(Plane(dst, false), Plane(expected, false)) << "flags " << flags;
        EXPECT_EQ(Plane(dst, true), Plane(expected, true)) << "flags " << flags;
    }
}

TEST_P(Blit, DepthImageFillsTheClipOfTheZPlane) {
    // A 3 x 2 layer read as a 6 x 2 byte image of bytes with and without the two mark bits.
    const uint8_t bytes[6] = {0x00, 0x3F, 0x40, 0xFF, 0x81, 0xC1};
    // The two top bits of a byte move to bits 14 and 15, and 0x20 is added to its low six bits. It
    // is a sum and not an OR: 0x3F becomes 0x5F, and 0xFF becomes 0xC05F.
    const uint16_t words[6] = {0x0020, 0x005F, 0x4020, 0xC05F, 0x8021, 0xC021};
    TLayer* image = Floating(3, 2, 1, 1);
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t col = 0; col < 6; ++col)
            reinterpret_cast<uint8_t*>(image->pixels)[row * image->pitch + col] = bytes[(col + 3 * row) % 6];
    // Columns and rows outside the image wrap round, so it repeats as a tile. The byte columns
    // wrap at 6, twice the pixel width of the layer.
    auto wordAt = [&](int64_t col, int64_t row) { return words[(Wrap(col, 6) + 3 * Wrap(row, 2)) % 6]; };

    TLayer* dst = Floating(5, 4, 2, 1);
    Pattern(dst, 3);
    set_new_cliper_r(dst, {1, 1, 5, 3});
    TLayer* expected = Floating(5, 4, 2, 1);
    Pattern(expected, 3);
    const int32_t x = 4, y = 1;
    // Only the clip is written; all other depth words keep the pattern. For view pixel (1, 1) the
    // image column is 4 + 1 + 1 = 6, which wraps to 0, and the row is 3, which wraps to 1. The
    // word is number 3, 0xC05F.
    for (int32_t cy = 1; cy < 3; ++cy)
        for (int32_t cx = 1; cx < 5; ++cx) ViewZ(expected, cx, cy) = wordAt(x + 1 + cx, y + 1 + cy);
    paste_layer2layer_clipxy_zbuffer(x, y, image, dst);
    EXPECT_EQ(Plane(dst, true), Plane(expected, true));
    EXPECT_EQ(Plane(dst, false), Plane(expected, false));
}

TEST_P(Blit, PalettePastes) {
    TLayer256* src = Keep(create_layer256(6, 4, "p"));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) src->data[y * src->pitch + x] = uint8_t(10 * y + x);
    uint16_t palette[512];
    // Each index gets a colour of its own, so a wrong source pixel shows up as a wrong colour.
    for (int i = 0; i < 512; ++i) palette[i] = uint16_t(3 * i + 1);

    struct Case {
        int32_t x, y;
    };
    // A source position is the offset plus the view position. With clip columns 1..3, an offset of
    // 2 reads source columns 3..5, all inside. An offset of 4 reads 5..7, of which only 5 exists,
    // and -2 reads -1..1, of which the first is missing.
    for (Case c : {Case{2, 1}, Case{4, 1}, Case{-2, -1}}) {
        TLayer* dst = Floating(5, 3, 1, 2);
        Pattern(dst, 50);
        set_new_cliper_r(dst, {1, 0, 4, 3});
        TLayer* expected = Floating(5, 3, 1, 2);
        Pattern(expected, 50);
        for (int32_t cy = 0; cy < 3; ++cy)
            for (int32_t cx = 1; cx < 4; ++cx) {
                int32_t sx = c.x + cx, sy = c.y + cy;
                // Where the source has no pixel, the destination keeps its own.
                if (sx >= 0 && sx < 6 && sy >= 0 && sy < 4) ViewPx(expected, cx, cy) = palette[10 * sy + sx];
            }
        paste_layer2562layer_clipxy(c.x, c.y, src, palette, dst);
        EXPECT_EQ(Plane(dst, false), Plane(expected, false)) << c.x << "," << c.y;
    }

    TLayer* whole = Floating(5, 3, 2, 2);  // physical coordinates: the origin plays no part
    paste_layer2562layer(src, whole, palette);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(Px(whole, x, y), palette[10 * y + x]);
}

TEST_P(Blit, PictureRowsIntoTheLayer) {
    struct Case {
        int32_t pw, ph, lw, lh;
        int32_t copiedWidth, copiedRows;
    };
    // The copied width is the smaller of the two widths, cut to an even number: 5 gives 4, and the
    // smaller of 9 and 7 gives 6. The row count is the smaller of the two heights.
    const Case cases[] = {{5, 3, 7, 2, 4, 2}, {9, 4, 7, 5, 6, 4}, {2, 1, 2, 1, 2, 1}};
    for (const Case& c : cases) {
        Picture16* picture = AllocPicture16(c.pw, c.ph);
        // The 1 keeps the first pixel from being 0, the value expected where nothing was copied.
        for (int32_t y = 0; y < c.ph; ++y)
            for (int32_t x = 0; x < c.pw; ++x) picture->rows[y][x] = uint16_t(1 + 100 * y + x);
        TLayer* layer = Keep(create_layer(c.lw, c.lh, "win"));
        paste_win2layer(picture, layer);
        for (int32_t y = 0; y < c.lh; ++y)
            for (int32_t x = 0; x < c.lw; ++x) {
                bool copied = x < c.copiedWidth && y < c.copiedRows;
                EXPECT_EQ(Px(layer, x, y), copied ? 1 + 100 * y + x : 0) << c.pw << "x" << c.ph << " " << x << "," << y;
            }
        FreePicture16(picture);
    }
}

TEST_P(Blit, LinearBackupPacksRows) {
    TLayer* layer = Plain(5, 4);
    Pattern(layer, 0);
    std::vector<uint16_t> buffer(6, 0xEEEE);
    paste_layer2linear_manclip(layer, {1, 1, 4, 3}, buffer.data());
    // Rows follow each other without padding: the 3 x 2 rectangle fills exactly six words, with
    // 100 x row + column as the values.
    EXPECT_EQ(buffer, (std::vector<uint16_t>{101, 102, 103, 201, 202, 203}));
    std::vector<uint16_t> edge(6, 0xEEEE);
    paste_layer2linear_manclip(layer, {-1, 3, 2, 5}, edge.data());  // left of and below the layer
    // A pixel outside the layer still takes its place in the buffer but is not written. Column -1
    // leaves word 0 as it was, and row 4, below the layer, leaves the whole second row.
    EXPECT_EQ(edge, (std::vector<uint16_t>{0xEEEE, 300, 301, 0xEEEE, 0xEEEE, 0xEEEE}));
}

TEST_P(Blit, StretchPaletteLayerNearest) {
    TLayer256* src = Keep(create_layer256(4, 2, "s"));
    const uint8_t values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int32_t y = 0; y < 2; ++y) std::copy(values + 4 * y, values + 4 * y + 4, src->data + y * src->pitch);
    TLayer256* down = Keep(create_layer256(2, 3, "d"));
    stretch_layer256(src, down);
    // The division is cut, so rows 0, 1 and 2 read source rows 0, 0 and 1, and columns 0 and 1
    // read source columns 0 and 2.
    const uint8_t expectedDown[3][2] = {{1, 3}, {1, 3}, {5, 7}};  // source (4x / 2, 2y / 3)
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(down->data[y * down->pitch + x], expectedDown[y][x]);
    TLayer256* wide = Keep(create_layer256(6, 1, "w"));
    stretch_layer256(src, wide);
    const uint8_t expectedWide[6] = {1, 1, 2, 3, 3, 4};  // 4x / 6
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(wide->data[x], expectedWide[x]);
}

TEST_P(Blit, ScrollingAFloatingLayerMovesItsOrigin) {
    struct Case {
        int32_t ox, oy, dx, dy, ex, ey;
    };
    // The new origin is the old one minus the step, wrapped into 0..99. From 0 a step of 250 gives
    // -250, which wraps to 50; from 10 a step of -130 gives 140, which wraps to 40.
    const Case cases[] = {
        {0, 0, 250, -30, 50, 30}, {10, 0, -130, 250, 40, 50}, {99, 99, 1, 1, 98, 98}, {0, 0, 100, -100, 0, 0}};
    for (const Case& c : cases) {
        TLayer* layer = Floating(100, 100, c.ox, c.oy);
        Pattern(layer, 1);
        const std::vector<uint16_t> before = Plane(layer, false);
        layer_scroll(layer, c.dx, c.dy);
        EXPECT_EQ(layer->originX, c.ex) << c.dx;
        EXPECT_EQ(layer->originY, c.ey) << c.dy;
        // No pixel may move: the scroll of a floating layer consists of the new origin alone.
        EXPECT_EQ(Plane(layer, false), before);
    }
}

TEST_P(Blit, ScrollingAPlainLayerMovesDoubleWords) {
    // A 6 x 3 layer: pitch 12 bytes, 6 words a row, no padding.
    struct Case {
        int32_t dx, dy;
        std::vector<std::vector<int>> rows;  // -1: the row's previous word; otherwise source row * 100 + column
    };
    // A vertical step leaves the rows it uncovers as they were, while a horizontal step clears the
    // columns it uncovers to 0. Steps are first reduced by the layer size with the sign kept: -8
    // over 6 columns is -2, and 7 over 3 rows is 1.
    const Case cases[] = {
        {0, 2, {{-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}, {0, 1, 2, 3, 4, 5}}},
        {2, 0, {{-2, -2, 0, 1, 2, 3}, {-2, -2, 100, 101, 102, 103}, {-2, -2, 200, 201, 202, 203}}},
        // Odd steps move and clear one pixel fewer: column 2 and column 5 keep what they had.
        {3, 0, {{-2, -2, -1, 0, 1, -1}, {-2, -2, -1, 100, 101, -1}, {-2, -2, -1, 200, 201, -1}}},
        {-3, 0, {{3, 4, -1, -2, -2, -1}, {103, 104, -1, -2, -2, -1}, {203, 204, -1, -2, -2, -1}}},
        {2, -1, {{-2, -2, 100, 101, 102, 103}, {-2, -2, 200, 201, 202, 203}, {-1, -1, -1, -1, -1, -1}}},
        {-8, 7, {{-1, -1, -1, -1, -1, -1}, {2, 3, 4, 5, -2, -2}, {102, 103, 104, 105, -2, -2}}},  // as (-2, 1)
        {-2, -2, {{202, 203, 204, 205, -2, -2}, {-1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1}}},
        {4, 1, {{-1, -1, -1, -1, -1, -1}, {-2, -2, -2, -2, 0, 1}, {-2, -2, -2, -2, 100, 101}}},
    };
    for (const Case& c : cases) {
        TLayer* layer = Plain(6, 3);
        Pattern(layer, 0);
        const std::vector<uint16_t> before = Plane(layer, false), beforeZ = Plane(layer, true);
        layer_scroll(layer, c.dx, c.dy);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 6; ++x) {
                int e = c.rows[y][x];
                // -2: cleared to 0; -1: left as it was
                uint16_t pixel = e == -2 ? 0 : e == -1 ? before[6 * y + x] : uint16_t(e);
                // The z-plane scrolls and clears along with the pixels. With base 0, Pattern puts
                // 0x4000 + the pixel value in the depth word, so one table describes both planes.
                uint16_t depth = e == -2 ? 0 : e == -1 ? beforeZ[6 * y + x] : uint16_t(0x4000 + e);
                EXPECT_EQ(Px(layer, x, y), pixel) << c.dx << "," << c.dy << " at " << x << "," << y;
                EXPECT_EQ(Z(layer, x, y), depth) << c.dx << "," << c.dy << " at " << x << "," << y;
            }
    }
}

TEST_P(Blit, MapPixelsThroughTheGreyTable) {
    // The complement differs from its input for every value, so a pixel that was not mapped cannot
    // go unnoticed.
    for (int32_t p = 0; p < 65536; ++p) GreyShadeTable[p] = uint16_t(~p);
    TLayer* layer = Plain(5, 2);
    Pattern(layer, 7);
    std::vector<uint16_t> expected = Plane(layer, false);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x) expected[6 * y + x] = uint16_t(~expected[6 * y + x]);
    layer_map_pixels(layer);
    EXPECT_EQ(Plane(layer, false), expected);  // the padding word of each row stays
}

// Draws a picture of '.' background, '#' ink and 'o' outline into a layer and reads it back.
void Draw(TLayer* l, const std::vector<std::string>& rows, uint16_t bg, uint16_t ink, uint16_t line) {
    for (int32_t y = 0; y < l->height; ++y)
        for (int32_t x = 0; x < l->width; ++x)
            LayerTest::Px(l, x, y) = rows[y][x] == '#' ? ink : rows[y][x] == 'o' ? line : bg;
}
std::vector<std::string> Read(TLayer* l, uint16_t bg, uint16_t ink, uint16_t line) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < l->height; ++y) {
        std::string row;
        for (int32_t x = 0; x < l->width; ++x) {
            uint16_t p = LayerTest::Px(l, x, y);
            // A value that is none of the three colours becomes '?', which no expected picture
            // contains, so a stray colour fails the comparison.
            row += p == ink ? '#' : p == line ? 'o' : p == bg ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_P(Blit, OutlineAroundInk) {
    const uint16_t bg = RGBToPixel(0, 0, 255), ink = RGBToPixel(255, 255, 255), line = 0;
    const std::vector<std::string> glyph = {
        ".......", ".......", "...#...", "...#...", ".......", "#......",
    };
    struct Case {
        Rectangle rect;
        std::vector<std::string> expected;
    };
    // Background next to ink, diagonals included, turns into outline. In row 4 column 1 comes from
    // the ink at (0, 5) and columns 2..4 from the ink at (3, 3). Column 0 stays because it is on
    // the border. In the second case column 3 is the border: its ink still gives an outline to
    // column 2 but its own background does not change. The last rectangle is cut to the layer and
    // gives the same as the first.
    const Case cases[] = {
        // The outline does not grow from itself; border pixels of the rectangle stay.
        {{0, 0, 7, 6}, {".......", "..ooo..", "..o#o..", "..o#o..", ".oooo..", "#......"}},
        {{0, 0, 4, 6}, {".......", "..o....", "..o#...", "..o#...", ".oo....", "#......"}},
        {{-5, -5, 50, 50}, {".......", "..ooo..", "..o#o..", "..o#o..", ".oooo..", "#......"}},
    };
    for (const Case& c : cases) {
        TLayer* layer = Keep(create_layer(7, 6, "text"));
        Draw(layer, glyph, bg, ink, line);
        layer_outline(layer, bg, line, c.rect);
        EXPECT_EQ(Read(layer, bg, ink, line), c.expected) << c.rect.right;
    }
}

TEST(PixelConversion, Pixels565To555) {
    struct Case {
        uint16_t in, out;
    };
    // Red moves down one bit, green loses its lowest bit and blue stays. So 0x0020, the lowest
    // green bit alone, becomes 0, and 0x8421 becomes 0x4201.
    const Case cases[] = {{0xFFFF, 0x7FFF}, {0xF800, 0x7C00}, {0x07E0, 0x03E0}, {0x0020, 0x0000},
                          {0x001F, 0x001F}, {0x0040, 0x0020}, {0x8421, 0x4201}};
    std::vector<uint16_t> words;
    for (const Case& c : cases) words.push_back(c.in);
    words.push_back(0xFFFF);
    Pixels565To555(words.data(), static_cast<int32_t>(words.size()) - 1);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(words[i], cases[i].out) << cases[i].in;
    EXPECT_EQ(words.back(), 0xFFFF);  // past the count
    // A count of 0 must change nothing; a second conversion would turn 0x7FFF into 0x3FFF.
    Pixels565To555(words.data(), 0);
    EXPECT_EQ(words[0], 0x7FFF);
}

TEST_P(Blit, HorizontalAndVerticalLines) {
    struct Case {
        int32_t x1, y1, x2, y2;
        std::set<std::pair<int, int>> set;
    };
    // Both helpers include their last position, unlike the drawn line, which leaves out its larger
    // end.
    auto column = [](int x, int from, int to) {
        std::set<std::pair<int, int>> s;
        for (int y = from; y <= to; ++y) s.insert({x, y});
        return s;
    };
    auto row = [](int y, int from, int to) {
        std::set<std::pair<int, int>> s;
        for (int x = from; x <= to; ++x) s.insert({x, y});
        return s;
    };
    // The ends may come in either order and the larger one is not drawn: 9 to 2 covers 2..8. Ends
    // outside are first brought onto the layer, so -10 to 100 covers 0..8 and not 9. A single
    // point, a slanted line and a line wholly outside draw nothing.
    const Case cases[] = {
        {5, 9, 5, 2, column(5, 2, 8)},
        {5, 2, 5, 9, column(5, 2, 8)},
        {3, 3, 3, 3, {}},
        {8, 1, 2, 1, row(1, 2, 7)},
        {1, -10, 1, 100, column(1, 0, 8)},
        {10, 0, 10, 5, {}},
        {-3, 4, 20, 4, row(4, 0, 8)},
        {2, 2, 6, 6, {}},
        {4, 10, 9, 10, {}},
    };
    const uint16_t c = RGBToPixel(0, 255, 0);
    for (const Case& k : cases) {
        TLayer* layer = Keep(create_layer(10, 10, "lines"));
        layer_hvline(layer, c, k.x1, k.y1, k.x2, k.y2);
        std::set<std::pair<int, int>> set;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (Px(layer, x, y) == c) set.insert({x, y});
        EXPECT_EQ(set, k.set) << k.x1 << "," << k.y1 << " -> " << k.x2 << "," << k.y2;
    }
}

// Whatever rectangle or clip the routines get, they stay inside the layers' buffers: the sanitizer build sees any
// read or write past them. Where the rectangle is drawable, the fills and the plain paste still match the reference.
TEST_P(Blit, RandomRectanglesStayInsideTheLayers) {
    // The fixed seed makes the rounds repeat from run to run with the same library, so a failing
    // round number can be found again.
    std::mt19937 random(17);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1000000, 1000000, INT32_MAX - 1, INT32_MAX};
    // About one coordinate in ten is an extreme, where adding or subtracting in 32 bits could
    // overflow. The others lie in and around layers of at most 9 x 7 pixels.
    auto coordinate = [&]() { return pick(0, 9) == 0 ? extremes[pick(0, 5)] : pick(-20, 30); };
    auto rectangle = [&]() { return Rectangle{coordinate(), coordinate(), coordinate(), coordinate()}; };
    std::vector<uint8_t> mask(64 * 64, 3);
    std::vector<uint16_t> backup(64 * 64);
    uint16_t palette[512] = {};

    for (int round = 0; round < 1500; ++round) {
        int32_t w = pick(1, 9), h = pick(1, 7);
        TLayer* a = create_floating_layer_zbuffer(w, h, "a");
        // The origin may lie far outside the layer, negative or close to the integer limits, so a
        // routine cannot count on it being in range.
        a->originX = coordinate();
        a->originY = coordinate();
        TLayer* b = create_layer_zbuffer(pick(1, 9), pick(1, 7), "b");
        TLayer* flat = create_layer(pick(1, 9), pick(1, 7), "flat");
        TLayer256* p = create_layer256(pick(1, 9), pick(1, 7), "p");
        set_new_cliper_r(a, rectangle());
        set_new_cliper_r(b, rectangle());

        Rectangle r = rectangle();
        fill_layer_rect(r, a, 1);
        clear_layer(a, 2);
        clear_layer(b, 3);
        clear_layer_zbuffer(a, 4);
        clear_layer_zbuffer(b, 5);
        paste_layer2layer(a, b);
        paste_layer2layer(flat, a);

        // Equal sizes by construction, positions anywhere.
        Rectangle s = rectangle();
        int32_t rw = pick(0, 12), rh = pick(0, 12);
        // A right edge that would overflow is replaced by the left one, which makes the rectangle
        // empty. The same goes for the bottom.
        s.right = s.left > INT32_MAX - rw ? s.left : s.left + rw;
        s.bottom = s.top > INT32_MAX - rh ? s.top : s.top + rh;
        Rectangle d = {coordinate(), coordinate(), 0, 0};
        // The destination moves to 0 where its far edge would overflow, so it still has the same
        // size as the source.
        if (d.left > INT32_MAX - (s.right - s.left)) d.left = 0;
        if (d.top > INT32_MAX - (s.bottom - s.top)) d.top = 0;
        d.right = d.left + (s.right - s.left);
        d.bottom = d.top + (s.bottom - s.top);
        paste_layer2layer_rect(s, b, d, flat);
        paste_layer2layer_rect_transparent(s, flat, d, 3, b);
        for (int flags : {1, 2, 4, 8, 16, 9, 10, 12}) paste_layer2layer_rect_ex(s, a, d, mask.data(), 7, flags, b);
        paste_layer2layer_clipxy_zbuffer(coordinate(), coordinate(), a, b);
        paste_layer2layer_clipxy_zbuffer(coordinate(), coordinate(), flat, a);
        paste_layer2562layer_clipxy(coordinate(), coordinate(), p, palette, a);
        paste_layer2562layer_clipxy(coordinate(), coordinate(), p, palette, b);
        paste_layer2562layer(p, b, palette);
        if (s.right - s.left <= 12 && s.bottom - s.top <= 12) paste_layer2linear_manclip(b, s, backup.data());
        layer_outline(b, 3, 9, rectangle());
        layer_hvline(b, 6, coordinate(), coordinate(), coordinate(), coordinate());
        int32_t x = pick(-12, 12), y = pick(-12, 12);
        // Two random points seldom share a coordinate, and a slanted line draws nothing. These two
        // calls fix x and then y so that the vertical and horizontal paths really run.
        layer_hvline(b, 6, x, y, x, coordinate());
        layer_hvline(b, 6, x, y, coordinate(), y);
        // The plain layer gets steps below 1000 in size, while the floating one takes the full
        // range.
        layer_scroll(b, coordinate() % 1000, coordinate() % 1000);
        layer_scroll(a, coordinate(), coordinate());
        ShrinkLayerRect(2, rectangle(), b, flat);
        ShrinkLayerRect(4, rectangle(), a, b);
        layer_put_pixel(b, coordinate(), coordinate(), 1);
        (void)layer_get_pixel(b, coordinate(), coordinate());
        (void)layer_row(b, coordinate());
        (void)layer_zbuffer_row(a, coordinate());

        // The drawable part of a fill still follows the view definition.
        if (r.right - int64_t(r.left) > 0 && r.right - int64_t(r.left) <= 40 && r.bottom - int64_t(r.top) > 0 &&
            r.bottom - int64_t(r.top) <= 40 && std::abs(int64_t(a->originX)) < 1000 &&
            std::abs(int64_t(a->originY)) < 1000) {
            // The reference takes over the origin that the scroll above left in the layer, and
            // both get the same pattern, which removes what the earlier calls drew.
            TLayer* expected = create_floating_layer_zbuffer(a->width, a->height, "e");
            expected->originX = a->originX;
            expected->originY = a->originY;
            Pattern(a, 0);
            Pattern(expected, 0);
            fill_layer_rect(r, a, 0xF00D);
            ReferenceFill(expected, r, 0xF00D, false);
            EXPECT_EQ(Plane(a, false), Plane(expected, false)) << "round " << round;
            free_layer(expected);
        }
        // These layers come straight from the create functions and are freed in each round, so
        // 1500 rounds do not pile up memory.
        free_layer(a);
        free_layer(b);
        free_layer(flat);
        free_layer256(p);
    }
}

}  // namespace
}  // namespace engine

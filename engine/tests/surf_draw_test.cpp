// Drawing on surfaces: lines, level bars, pasted layers, software blits and the clipping of blits, on fixed pixels
// with results worked out by hand.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/layer.h"
#include "engine/surf.h"
#include "tests/fixtures/surf_fixture.h"

namespace engine {
namespace {

using namespace fixtures;

class SurfDraw : public SurfTest {};

std::set<std::pair<int, int>> MarkedPoints(const std::vector<uint16_t>& pixels, int32_t width, uint16_t mark) {
    std::set<std::pair<int, int>> points;
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] == mark) points.insert({int(i % width), int(i / width)});
    return points;
}

TEST_P(SurfDraw, DrawLineStepsAlongTheLongerAxisAndKeepsACallersLock) {
    const struct {
        int32_t x1, y1, x2, y2;
        std::set<std::pair<int, int>> points;
    } cases[] = {
        // y = round(2 i / 4) with halves to even: 0, 0, 1, 2, 2.
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}}},
        // Steep: along y from the smaller y; x = round(i / 4): 0, 0, 0, 1, 1.
        {1, 4, 0, 0, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
        {2, 2, 2, 2, {{2, 2}}},
        {-2, 0, 1, 0, {{0, 0}, {1, 0}}},
        {3, 1, 3, 3, {{3, 1}, {3, 2}, {3, 3}}},
    };
    for (bool lockFirst : {false, true}) {
        for (const auto& c : cases) {
            TSurf* s = Blank(5, 5);
            ASSERT_TRUE(s->Activate());
            if (lockFirst) {
                ASSERT_TRUE(s->Lock());
            }
            s->DrawLine(c.x1, c.y1, c.x2, c.y2, Pixel16(0x1234));
            EXPECT_EQ(s->pixels != nullptr, lockFirst);
            if (lockFirst) {
                // The caller goes on drawing into its lock.
                s->PutPixel(4, 4, Pixel16(0x0F0F));
                s->Unlock();
                EXPECT_EQ(Pixels(*s->surface)[24], 0x0F0F);
            }
            EXPECT_EQ(MarkedPoints(Pixels(*s->surface), 5, 0x1234), c.points)
                << c.x1 << "," << c.y1 << " lock " << lockFirst;
            delete s;
        }
    }
}

TEST_P(SurfDraw, DrawLevelBar) {
    const uint16_t before = 0x1111;
    const struct {
        double level;
        bool box;
        int32_t barWidth;
        uint32_t colour;
    } cases[] = {
        {0.5, true, 5, 0xFFFF00}, {0.51, true, 5, 0x46D646},  {0.25, true, 2, 0xFF0000},   {0.26, true, 3, 0xFFFF00},
        {0.0, true, 0, 0xFF0000}, {-0.5, false, 5, 0xFAAA32}, {-10.5, false, 5, 0x00B0EF}, {-2.0, false, 20, 0xFAAA32},
    };
    for (const auto& c : cases) {
        // A 12 x 4 box: the bar has 10 pixels to fill.
        TSurf* s = Blank(24, 4);
        ASSERT_TRUE(s->Activate());
        s->surface->Fill(before);
        s->DrawLevelBar(0, 0, 12, 4, c.level);
        std::vector<uint16_t> want(24 * 4, before);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                uint16_t& p = want[y * 24 + x];
                if (c.box && x < 12) p = 0;
                const bool inBar =
                    c.box ? x >= 1 && x < 1 + c.barWidth && y >= 1 && y < 3 : x >= 1 && x < 1 + c.barWidth;
                if (inBar) p = Px(c.colour);
            }
        EXPECT_EQ(Pixels(*s->surface), want) << c.level;
        delete s;
    }
}

// Hand-worked pixels of one format: destination d (red), layer pixel s (green), transparent colour t (blue) and
// the mixes.
struct PasteGolden {
    uint16_t d, s, t;
    uint16_t halfS, halfT;        // flag 8 with s and with t
    uint16_t quarterS, quarterT;  // flag 4
    uint16_t softMix;             // BltSurfaces' mix of s over d
};
PasteGolden Golden565() {
    return {0xF800, 0x07E0, 0x001F, 0x7BC0, 0x780F, 0x3D40, 0x3815, 0x7BE0};
}
PasteGolden Golden555() {
    return {0x7C00, 0x03E0, 0x001F, 0x3DE0, 0x3C0F, 0x1EA0, 0x1C15, 0x3DE0};
}

TEST_P(SurfDraw, PasteLayerFlagsTheirOrderAndTheBackup) {
    const PasteGolden g = GetParam() ? Golden565() : Golden555();
    ResetLayerUnit();
    TLayer* layer = create_layer_zbuffer(2, 1, "paste");
    layer->pixels[0] = g.s;
    layer->pixels[1] = g.t;
    LayerZPlane(*layer)[0] = 0x0123;
    LayerZPlane(*layer)[1] = 0x4124;
    DepthColorTable[0x0123] = 0xBEEF;
    DepthColorTable[0x4124] = 0xCAFE;
    const struct {
        int32_t flags;
        std::vector<uint16_t> surface, backup;
    } cases[] = {
        {0, {g.s, g.t}, {g.s, g.t}},
        {1, {g.s, g.d}, {g.s, 0}},
        {4 | 1, {g.quarterS, g.quarterT}, {g.s, 0}},
        {8 | 4 | 1, {g.halfS, g.halfT}, {g.s, 0}},
        {8, {g.halfS, g.halfT}, {g.s, g.t}},
        {2 | 8 | 4 | 1, {0xBEEF, 0xCAFE}, {0xBEEF, 0xCAFE}},
    };
    for (const auto& c : cases) {
        TSurf* s = Blank(2, 1, false);
        ASSERT_TRUE(s->Lock());
        s->pixels[0] = s->pixels[1] = g.d;
        s->PasteLayer(0, 0, RgbColor(0x0000FF), c.flags, 2, 1, 0, 0, layer);
        s->Unlock();
        EXPECT_EQ(Pixels(*s->surface), c.surface) << c.flags;
        EXPECT_EQ(Pixels(*s->backupSurface), c.backup) << c.flags;
        delete s;
    }

    // Clipped at both sides; and nothing at all without a lock.
    TSurf* s = Blank(3, 1);
    ASSERT_TRUE(s->Lock());
    s->PasteLayer(-1, 0, RgbColor(0), 0, 5, 5, 0, 0, layer);
    s->PasteLayer(2, 0, RgbColor(0), 0, 2, 1, -1, 0, layer);
    s->Unlock();
    EXPECT_EQ(Pixels(*s->surface), (std::vector<uint16_t>{g.t, 0, 0}));
    s->PasteLayer(0, 0, RgbColor(0), 0, 2, 1, 0, 0, layer);
    EXPECT_EQ(Pixels(*s->surface), (std::vector<uint16_t>{g.t, 0, 0}));
    DepthColorTable = {};
    free_layer(layer);
    ResetLayerUnit();
}

TEST_P(SurfDraw, SoftwareBlitsCheckerboardAndMix) {
    const PasteGolden g = GetParam() ? Golden565() : Golden555();
    const uint16_t k = g.t;  // the source's key
    // Source rows [k s s] and [s s k], put at column 1 of a 4 x 2 destination of d.
    const std::vector<uint16_t> source = {k, g.s, g.s, g.s, g.s, k};
    const uint16_t d = g.d, s = g.s, m = g.softMix;
    const struct {
        const char* name;
        int32_t flags;
        std::vector<uint16_t> result;
    } cases[] = {
        // Copied where the destination column plus the row is even, never the key.
        {"checkerboard", BltCheckerboard, {d, d, s, d, d, s, d, d}},
        {"mix", BltMix, {d, d, m, m, d, m, m, d}},
        {"checkerboard wins", BltCheckerboard | BltMix, {d, d, s, d, d, s, d, d}},
        {"keyed copy", 0, {d, d, s, s, d, s, s, d}},
    };
    for (const auto& c : cases) {
        TSurf* from = Blank(3, 2);
        from->colorKey = 0x0000FF;
        TSurf* to = Blank(4, 2);
        ASSERT_TRUE(from->Activate());
        ASSERT_TRUE(to->Activate());
        SetPixels(*from->surface, source);
        to->surface->Fill(d);
        BltSurfaces(*to, 1, 0, c.flags, 3, 2, 0, 0, *from);
        EXPECT_EQ(Pixels(*to->surface), c.result) << c.name;
        // The same mix through BltSurf's flag 8, which keeps the key; and the backup takes a plain keyed copy.
        if (c.flags == BltMix) {
            TSurf* mirrored = Blank(4, 2, false);
            ASSERT_TRUE(mirrored->Activate());
            mirrored->surface->Fill(d);
            mirrored->BltSurf(1, 0, {BltSourceMix, 2, 3, 0, 0, from});
            EXPECT_EQ(Pixels(*mirrored->surface), c.result);
            EXPECT_EQ(Pixels(*mirrored->backupSurface), (std::vector<uint16_t>{0, 0, s, s, 0, s, s, 0}));
        }
    }
}

TEST_P(SurfDraw, NegativeSourcePositionsAndClipping) {
    TSurf* from = Blank(2, 2);
    TSurf* to = Blank(3, 3);
    ASSERT_TRUE(from->Activate());
    ASSERT_TRUE(to->Activate());
    SetPixels(*from->surface, {1, 2, 3, 4});
    // Source (-1, -1) of 3 x 3: the missing column and row shrink it, and it lands one further on.
    BltSurfaces(*to, 0, 0, 0, 3, 3, -1, -1, *from);
    EXPECT_EQ(Pixels(*to->surface), (std::vector<uint16_t>{0, 0, 0, 0, 1, 2, 0, 3, 4}));
    to->surface->Fill(0);
    to->BltSurf(-1, 2, {0, 2, 2, 0, 0, from});
    EXPECT_EQ(Pixels(*to->surface), (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 2, 0, 0}));
}

TEST_P(SurfDraw, APictureLargerThanTheScreenFillsItFromANegativePosition) {
    // A 5 x 2 picture one column left of a 3 x 2 back surface: its columns 1 to 3 cover the whole screen.
    TSurf* back = Blank(3, 2);
    TSurf* from = Blank(5, 2);
    ASSERT_TRUE(back->Activate());
    ASSERT_TRUE(from->Activate());
    DisplayState.back = back;
    DisplayState.screenWidth = 3;
    DisplayState.screenHeight = 2;
    SetPixels(*from->surface, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    back->BltSurf(-1, 0, {0, 2, 5, 0, 0, from});
    EXPECT_EQ(Pixels(*back->surface), (std::vector<uint16_t>{2, 3, 4, 7, 8, 9}));
    // The screen still bounds what lands on it.
    back->surface->Fill(0);
    BltSurfaces(*back, 1, 1, 0, 5, 2, 0, 0, *from);
    EXPECT_EQ(Pixels(*back->surface), (std::vector<uint16_t>{0, 0, 0, 0, 1, 2}));
}

TEST_P(SurfDraw, FramesAndStretches) {
    TSurf* s = Blank(5, 4);
    ASSERT_TRUE(s->Activate());
    s->DrawFrame(0, 0, 5, 4, 1, RgbColor(0xFF0000));
    const uint16_t r = Px(0xFF0000);
    EXPECT_EQ(Pixels(*s->surface), (std::vector<uint16_t>{r, r, r, r, r, r, 0, 0, 0, r, r, 0, 0, 0, r, r, r, r, r, r}));

    TSurf* from = Blank(2, 1);
    ASSERT_TRUE(from->Activate());
    SetPixels(*from->surface, {7, 9});
    s->StretchFrom({1, 1, 5, 3}, *from, {0, 0, 2, 1});
    EXPECT_EQ(Pixels(*s->surface), (std::vector<uint16_t>{r, r, r, r, r, r, 7, 7, 9, 9, r, 7, 7, 9, 9, r, r, r, r, r}));
}

TEST(SurfClipBlit, NegativePositionsMoveBothRectangles) {
    const Rectangle sourceBounds{0, 0, 4, 4}, destinationBounds{0, 0, 5, 5};
    const struct {
        const char* name;
        Rectangle source;
        int32_t x, y;
        bool ok;
        Rectangle clipped;
        int32_t cx, cy;
    } cases[] = {
        {"destination above and left", {0, 0, 4, 4}, -1, -2, true, {1, 2, 4, 4}, 0, 0},
        {"source above and left", {-1, -1, 2, 2}, 0, 0, true, {0, 0, 2, 2}, 1, 1},
        {"past the far edges", {0, 0, 4, 4}, 3, 4, true, {0, 0, 2, 1}, 3, 4},
        {"both negative", {-3, 0, 2, 1}, -1, 0, true, {0, 0, 2, 1}, 2, 0},
        {"wholly left", {0, 0, 4, 4}, -4, 0, false, {}, 0, 0},
        {"cut away by both", {2, 2, 10, 10}, -3, 0, false, {}, 0, 0},
        {"empty source", {1, 1, 1, 3}, 0, 0, false, {}, 0, 0},
    };
    for (const auto& c : cases) {
        Rectangle source = c.source;
        int32_t x = c.x, y = c.y;
        EXPECT_EQ(ClipBlit(source, x, y, sourceBounds, destinationBounds), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(source, c.clipped) << c.name;
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.cx, c.cy)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfDraw, ::testing::Bool(), SurfFormatName);

}  // namespace
}  // namespace engine

// Drawing frames of picture images: the argument checks and their messages, aliases, the choice of routine by type
// letter and layer kind, and the checks made when an image is built.
#include "engine/picture_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/blit_depth.h"
#include "engine/blit_palette.h"
#include "engine/frame_encode.h"
#include "engine/pic_exception.h"
#include "engine/reference_draw.h"
#include "engine/tests/frame_fixture.h"
#include "tests/fixtures/layer_fixture.h"

namespace engine {
namespace {

using fixtures::LayerTest;

class PictureDraw : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        for (int i = 0; i < 256; ++i) palette[i] = uint16_t(0x300 + i);
    }
    void TearDown() override {
        ResetDepthBlitState();
        LayerTest::TearDown();
    }

    // A solid w x h frame of the letter: palette index 5 ('Z' of height 2), level 8 colour 0x0042 ('A'), shadow.
    static std::vector<uint8_t> Solid(char letter, uint16_t w, uint16_t h) {
        FramePicture pic(w, h);
        for (FramePixel& p : pic.pixels) p = {true, 5, 8, 2, 0x0042};
        if (letter == 'Z' || letter == 'T') {
            for (FramePixel& p : pic.pixels) p.word = 0;
        }
        return EncodeFrame(letter, pic);
    }
    static RawPicture Image(char letter, std::vector<RawPictureFrame> frames) {
        return RawPicture(MakeRawPictureBytes(letter, frames));
    }
    static RawPicture OneFrame(char letter, uint16_t w = 2, uint16_t h = 2, int16_t ox = 0, int16_t oy = 0) {
        return Image(letter, {{w, h, ox, oy, 0, Solid(letter == 'C' ? 'X' : letter == 'M' ? 'S' : letter, w, h)}});
    }
    static std::string Message(const std::function<void()>& draw) {
        try {
            draw();
        } catch (const EPicException& e) {
            return e.what();
        }
        return "";
    }

    uint16_t palette[256];
};
INSTANTIATE_TEST_SUITE_P(Formats, PictureDraw, ::testing::Values(true, false), fixtures::FormatName);

TEST_P(PictureDraw, ChecksComeInOrderWithTheirMessages) {
    RawPicture x = OneFrame('X'), z = OneFrame('Z');
    TLayer* plain = Plain(4, 4);
    TLayer* flat = Keep(create_layer(4, 4, "no depth"));
    TLayer* floating = Floating(4, 4, 1, 1);
    TLayer* empty = Keep(create_layer_zbuffer(0, 3, "empty"));
    int32_t drawn = 0, hidden = 0;
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::string message;
    };
    const Case cases[] = {
        {"nil picture", [&] { draw_pic(nullptr, 0, 0, nullptr, 9, palette); }, ""},
        {"nil layer", [&] { draw_pic(nullptr, 0, 0, &x, 9, palette); }, "draw_pic: dest_layer=nil"},
        {"nil layer, depth", [&] { draw_picz(nullptr, 0, 0, &x, 1, palette, 0); }, "draw_pic: dest_layer=nil"},
        {"no pixels", [&] { draw_pic(empty, 0, 0, &x, 9, palette); }, "draw_pic: dx or dy <1"},
        {"frame above", [&] { draw_pic(floating, 0, 0, &x, 2, palette); }, "draw_pic: pic_id > pic_count"},
        {"frame 0", [&] { draw_pic(plain, 0, 0, &x, 0, palette); }, "draw_pic: pic_id = 0"},
        {"floating", [&] { draw_pic(floating, 0, 0, &x, 1, palette); }, "draw_pic: float_begin not supported!"},
        {"no z-plane", [&] { draw_picz(flat, 0, 0, &x, 1, palette, 0); }, "draw_picz: no layer with zbuffer"},
        {"no z-plane, dither", [&] { draw_picz_dither(flat, 0, 0, &x, 1, palette, 0, 0, 1); },
         "draw_picz: no layer with zbuffer"},
        {"no z-plane, counted", [&] { draw_picz_counted(flat, 0, 0, &x, 1, palette, 0, drawn, hidden); },
         "draw_picz: no layer with zbuffer"},
        {"frame above, counted", [&] { draw_picz_counted(plain, 0, 0, &x, 2, palette, 0, drawn, hidden); },
         "draw_pic: pic_id > pic_count"},
        {"last frame", [&] { draw_pic(plain, 0, 0, &x, 1, palette); }, ""},
        {"'Z' without depth", [&] { draw_pic(plain, 0, 0, &z, 1, palette); }, "draw_pic: unknow pic type!"},
    };
    for (const Case& k : cases) EXPECT_EQ(Message(k.draw), k.message) << k.what;
}

// Frame 2 is an alias of frame 3: it draws frame 3's data with frame 3's size and offsets, whatever its own entry
// says; the alias of the alias entry is not followed.
TEST_P(PictureDraw, AliasTakesTheWholeEntryOfItsFrame) {
    std::vector<RawPictureFrame> frames = {
        {1, 1, 0, 0, 0, Solid('X', 1, 1)},
        {4, 4, 0, 0, 3, {}},
        {2, 1, 1, 2, 1, Solid('X', 2, 1)},  // frame 3's own alias (1) is not followed
    };
    RawPicture image = Image('X', frames);
    TLayer* layer = Plain(6, 6);
    draw_pic(layer, 1, 1, &image, 2, palette);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(Px(layer, x, y), (y == 3 && (x == 2 || x == 3)) ? 0x305 : 0) << x << "," << y;
}

TEST_P(PictureDraw, DrawPicChoosesByLetter) {
    struct Case {
        char letter;
        uint16_t background, expected;  // of the pixels the frame covers
    };
    const bool is565 = GetParam();
    const Case cases[] = {
        {'A', 0x1234, 0x0042},
        {'C', 0x001F, 0x0305},
        {'C', 0x001E, 0x001E},
        {'Q', 0x1234, 0x0305},
        {'S', uint16_t(is565 ? 0xFFFF : 0x7FFF), uint16_t(is565 ? 0x7BEF : 0x3DEF)},
        {'X', 0x1234, 0x0305},
    };
    for (const Case& k : cases) {
        RawPicture image = OneFrame(k.letter, 2, 2, 1, 1);
        TLayer* layer = Plain(5, 5);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x) Px(layer, x, y) = k.background;
        draw_pic(layer, 1, 1, &image, 1, palette);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                bool covered = x >= 2 && x <= 3 && y >= 2 && y <= 3;
                EXPECT_EQ(Px(layer, x, y), covered ? k.expected : k.background) << k.letter << " " << x << "," << y;
            }
    }
}

// 'M' is placed with its top-left pixel at (x, y), its offsets put aside, one mark byte per pixel.
TEST_P(PictureDraw, MaskIgnoresTheOffsets) {
    RawPicture image = OneFrame('M', 2, 1, -1, -1);
    TLayer* layer = Plain(6, 2);
    draw_pic(layer, 2, 1, &image, 1, palette);
    const uint8_t* row1 = reinterpret_cast<const uint8_t*>(layer->pixels) + layer->pitch;
    EXPECT_EQ(Px(layer, 1, 1), 0xFFFF);  // bytes 2 and 3 of row 1
    EXPECT_EQ(row1[1], 0);
    EXPECT_EQ(row1[4], 0);
    EXPECT_EQ(Px(layer, 1, 0), 0);
}

// A negative depth draws 'A' at the constant depth of its magnitude (a low-byte test); 'Z' draws as with the
// magnitude. The layer's depth words: 0x0128 everywhere.
TEST_P(PictureDraw, NegativeDepthIsFlatForDirectColourOnly) {
    struct Case {
        char letter;
        int32_t depth;
        uint16_t pixel, word;
    };
    const Case cases[] = {
        {'A', -40, 0x0042, 0x0128},                                // constant 40 = 0x28 >= 0x28
        {'A', 40, 0x0000, 0x0128},                                 // per-row depth 40 - 1 < 0x0128
        {'A', 0x200, 0x0042, 0x0128}, {'Z', -40, 0x0305, 0x002A},  // 2 + 40
        {'Z', 40, 0x0305, 0x002A},    {'Z', -37, 0x0000, 0x0128},  // 0x27 < 0x28
        {'X', -5, 0x0305, 0x0128},                                 // no depth test
        {'Q', 40, 0x0000, 0x0128},                                 // nothing
        {'C', 40, 0x0000, 0x0128},
    };
    for (const Case& k : cases) {
        RawPicture image = OneFrame(k.letter, 1, 1);
        TLayer* layer = Plain(2, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x) Z(layer, x, y) = 0x0128;
        draw_picz(layer, 0, 0, &image, 1, palette, k.depth);
        EXPECT_EQ(Px(layer, 0, 0), k.pixel) << k.letter << " at " << k.depth;
        EXPECT_EQ(Z(layer, 0, 0), k.word) << k.letter << " at " << k.depth;
    }
}

// On a floating layer the depth drawing takes 'S' and 'Z' only, at their wrapped places.
TEST_P(PictureDraw, FloatingLayersTakeShadowsAndDepthSprites) {
    for (char letter : {'A', 'S', 'X', 'Z', 'Q'}) {
        RawPicture image = OneFrame(letter, 1, 1);
        TLayer* layer = Floating(4, 3, 3, 2);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) Px(layer, x, y) = 0x0421;
        draw_picz(layer, 1, 1, &image, 1, palette, 7);
        uint16_t halved = GetParam() ? 0x0200 : 0x0000;  // 0x0421 is 0, 33, 1 in 5-6-5 and 1, 1, 1 in 5-5-5
        uint16_t expected = letter == 'Z' ? 0x0305 : letter == 'S' ? halved : 0x0421;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(Px(layer, x, y), (x == 0 && y == 0) ? expected : 0x0421) << letter << " " << x << "," << y;
    }
}

TEST_P(PictureDraw, DitherAndCountedDrawDepthSpritesOnly) {
    RawPicture z = OneFrame('Z', 2, 2), x = OneFrame('X', 2, 2);
    TLayer* layer = Plain(2, 2);
    int32_t drawn = 7, hidden = 7;
    draw_picz_counted(layer, 0, 0, &x, 1, palette, 0, drawn, hidden);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(Px(layer, 0, 0), 0);
    Z(layer, 1, 1) = 0x00FF;
    draw_picz_counted(layer, 0, 0, &z, 1, palette, 0x10, drawn, hidden);
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(hidden, 1);

    for (int32_t mode : {0, 4, -1}) {
        TLayer* other = Plain(2, 2);
        draw_picz_dither(other, 0, 0, &z, 1, palette, 0, 0, mode);
        EXPECT_EQ(Plane(other, false), std::vector<uint16_t>(4, 0)) << "mode " << mode;
    }
    TLayer* other = Plain(2, 2);
    draw_picz_dither(other, 0, 0, &x, 1, palette, 0, 0, 2);
    EXPECT_EQ(Plane(other, false), std::vector<uint16_t>(4, 0));
    draw_picz_dither(other, 0, 0, &z, 1, palette, 0, 3, 2);
    EXPECT_EQ(Plane(other, false), (std::vector<uint16_t>{0x305, 0, 0, 0x305}));
    EXPECT_EQ(Z(other, 0, 0), 5);
}

// Whatever clip rectangle the layer holds (set_new_cliper_r takes any), a drawing changes only the part of the layer
// inside it: random frames of every letter each operation draws, random positions across every edge, and clips
// mostly far larger than the layer, against the reference drawing clipped to the layer by hand. Both planes and the
// row padding are compared; writes before or after the layer's block show under the address sanitizer.
TEST_P(PictureDraw, AnyClipDrawsOnlyInsideTheLayer) {
    using namespace testing;
    using M = ReferenceMode;
    const bool is565 = GetParam();
    enum class Op { Pic, PicZ, PicZFlat, Dither, Counted };
    struct Draw {
        Op op;
        char letter;
        bool floating;
        M mode;  // the reference's mode
    };
    const Draw draws[] = {
        {Op::Pic, 'A', false, M::Plain},      {Op::Pic, 'C', false, M::ColourKey},
        {Op::Pic, 'M', false, M::Plain},      {Op::Pic, 'Q', false, M::Plain},
        {Op::Pic, 'S', false, M::Plain},      {Op::Pic, 'X', false, M::Plain},
        {Op::PicZ, 'A', false, M::RowDepth},  {Op::PicZFlat, 'A', false, M::FixedDepth},
        {Op::PicZ, 'S', false, M::RowDepth},  {Op::PicZ, 'Z', false, M::Plain},
        {Op::PicZ, 'S', true, M::RowDepth},   {Op::PicZ, 'Z', true, M::Plain},
        {Op::Dither, 'Z', false, M::Dither2}, {Op::Counted, 'Z', false, M::Counted},
    };
    constexpr uint16_t Extra = 9;

    Rng rng(is565 ? 6132 : 6133);
    auto between = [&](int32_t lo, int32_t hi) { return int32_t(Pick(rng, 0, uint32_t(hi - lo))) + lo; };
    int changed = 0;
    for (int n = 0; n < 3000; ++n) {
        const Draw& d = draws[size_t(n) % std::size(draws)];
        const int32_t w = between(1, 40), h = between(1, 30);
        TLayer* layer = d.floating ? Floating(w, h, between(0, w - 1), between(0, h - 1)) : Plain(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                Px(layer, x, y) = Chance(rng, 30) ? ColourKeyPixel : RandomPixel(rng, is565);
                Z(layer, x, y) = uint16_t(Pick(rng, 0, 0xFFFF));
            }
        // Mostly far larger than the layer, now and then near it, inverted or wholly off it.
        Rectangle clip{between(-5000, w), between(-5000, h), between(0, w + 5000), between(0, h + 5000)};
        if (Chance(rng, 15)) clip = {between(-3, w), between(-3, h), between(-3, w + 3), between(-3, h + 3)};
        if (Chance(rng, 5)) clip = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        set_new_cliper_r(layer, clip);

        const uint16_t fw = uint16_t(between(1, 30)), fh = uint16_t(between(1, 30));
        const int16_t ox = int16_t(between(-20, 20)), oy = int16_t(between(-20, 20));
        const char dataLetter = d.letter == 'C' ? 'X' : d.letter == 'M' ? 'S' : d.letter;
        std::vector<uint8_t> bytes = RandomFrameData(dataLetter, fw, fh, is565, rng);
        const FramePicture frame = DecodeFrame(dataLetter, fw, fh, bytes);
        const RawPicture image = Image(d.letter, {{fw, fh, ox, oy, 0, bytes}});
        // The frame's top-left from just off the left or top edge to just off the right or bottom one.
        const int32_t placedX = d.letter == 'M' ? 0 : ox, placedY = d.letter == 'M' ? 0 : oy;
        const int32_t x = between(-fw - 2, w + 2) - placedX, y = between(-fh - 2, h + 2) - placedY;
        const int32_t depth = between(1, 0x7FFF);
        uint16_t pal[256];
        for (uint16_t& c : pal) c = RandomPixel(rng, is565);
        WaterTintColor = RandomPixel(rng, is565);

        std::vector<uint16_t> expected = Plane(layer, false), depthWords = Plane(layer, true);
        expected.insert(expected.end(), depthWords.begin(), depthWords.end());
        const std::vector<uint16_t> before = expected;
        BlitPlacement p;
        p.x = x;
        p.y = y;
        p.width = fw;
        p.height = fh;
        p.offsetX = int16_t(placedX);
        p.offsetY = int16_t(placedY);
        p.clipLeft = std::clamp(clip.left, 0, w);
        p.clipTop = std::clamp(clip.top, 0, h);
        p.clipWidth = std::max(std::clamp(clip.right, 0, w) - p.clipLeft, 0);
        p.clipHeight = std::max(std::clamp(clip.bottom, 0, h) - p.clipTop, 0);
        ReferenceTarget target{expected.data(), layer->pitch, layer->zOffset,
                               is565,           d.floating,   {layer->originX, layer->originY, w, h}};
        ReferenceCounts counts;
        switch (d.letter) {
            case 'A': ReferenceDrawA(frame, target, p, d.mode, uint16_t(depth)); break;
            case 'C':
            case 'X': ReferenceDrawX(frame, target, p, pal, d.mode); break;
            case 'M': ReferenceDrawM(frame, target, p); break;
            case 'Q': ReferenceDrawQ(frame, target, p, pal); break;
            case 'S': ReferenceDrawS(frame, target, p, d.mode, uint16_t(depth)); break;
            default:
                ReferenceDrawZ(frame, target, p, pal, d.mode, uint16_t(depth), Extra, WaterTintColor, &counts);
                break;
        }

        int32_t drawn = -1, hidden = -1;
        switch (d.op) {
            case Op::Pic: draw_pic(layer, x, y, &image, 1, pal); break;
            case Op::PicZ: draw_picz(layer, x, y, &image, 1, pal, depth); break;
            case Op::PicZFlat: draw_picz(layer, x, y, &image, 1, pal, -depth); break;
            case Op::Dither: draw_picz_dither(layer, x, y, &image, 1, pal, uint16_t(depth), Extra, 2); break;
            case Op::Counted: draw_picz_counted(layer, x, y, &image, 1, pal, uint16_t(depth), drawn, hidden); break;
        }
        std::vector<uint16_t> got = Plane(layer, false), gotDepth = Plane(layer, true);
        got.insert(got.end(), gotDepth.begin(), gotDepth.end());
        if (got != before) ++changed;
        ASSERT_EQ(got, expected) << "draw " << (size_t(n) % std::size(draws)) << " case " << n << ": layer " << w << "x"
                                 << h << ", frame " << fw << "x" << fh << " at " << x << "," << y << ", clip "
                                 << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
        if (d.op == Op::Counted) {
            EXPECT_EQ(drawn, counts.shown) << "case " << n;
            EXPECT_EQ(hidden, counts.hidden) << "case " << n;
        }
    }
    EXPECT_GT(changed, 1000);  // enough of the drawings reach the layer for the comparison to say something
}

// An image is checked when it is built, so no frame of it can be drawn from outside the block.
TEST(PictureImage, BuildingChecksTheBlock) {
    auto message = [](std::vector<uint8_t> bytes) -> std::string {
        try {
            RawPicture image(std::move(bytes));
        } catch (const EPicException& e) {
            return e.what();
        }
        return "";
    };
    std::vector<RawPictureFrame> frames = {{2, 1, 0, 0, 0, {0x82, 9}}, {2, 1, 0, 0, 1, {}}};
    std::vector<uint8_t> good = MakeRawPictureBytes('X', frames);
    EXPECT_EQ(message(good), "");

    std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 6);
    EXPECT_EQ(message(shortHeader), "picture image shorter than its header");
    std::vector<uint8_t> cutEntries(good.begin(), good.begin() + 7 + 22 + 10);
    EXPECT_EQ(message(cutEntries), "picture image: frame entries reach past its end");
    std::vector<uint8_t> badAlias = good;
    badAlias[7 + 22 + 12] = 3;
    EXPECT_EQ(message(badAlias), "picture image: frame 2 is an alias of no frame");
    std::vector<uint8_t> farData = good;
    farData[7 + 18] = 0xFF;
    EXPECT_EQ(message(farData), "picture image: data of frame 1 outside the image");
    std::vector<uint8_t> cutData(good.begin(), good.end() - 1);
    EXPECT_EQ(message(cutData), "picture image: frame 1: bad 'X' frame: run stream ends before width x height pixels");
    std::vector<uint8_t> negative = good;
    negative[4] = 0xFF;
    negative[5] = 0xFF;
    EXPECT_EQ(message(negative), "");
    EXPECT_EQ(RawPicture(negative).FrameCount(), -1);
    // A letter without an encoding holds frames nobody draws; their data is not checked.
    std::vector<uint8_t> unknown = cutData;
    unknown[6] = 'K';
    EXPECT_EQ(message(unknown), "");
}

}  // namespace
}  // namespace engine

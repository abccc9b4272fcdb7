/*
 * Checks three picture helpers: the block-averaging shrink of 16-bit layers, the 32-bit area
 * stretch and the row stride of 16-bit pictures. The shrink tests run once per pixel format,
 * steered by the global ScreenIs565, which the fixture sets before a test and resets after it.
 * Their layers go through one fixture vector that frees them at teardown. The stretch and stride
 * tests hold their pixels in plain vectors and need no global state.
 */
#include "engine/image_resize.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/layer.h"
#include "engine/layer_blit.h"
#include "engine/picture16.h"
#include "engine/pixel_format.h"

namespace engine {
namespace {

class Shrink : public ::testing::TestWithParam<bool> {
protected:
    // The flag must be in place before a test body packs a colour. TearDown puts it back to false
    // so that a 565 run does not change the tests after it.
    void SetUp() override { ScreenIs565 = GetParam(); }
    void TearDown() override {
        for (TLayer*& layer : layers_) free_layer(layer);
        ScreenIs565 = false;
    }
    // The vector owns the layer. Callers hold a plain pointer, which stays good as the vector
    // grows because only the stored pointers move.
    TLayer* Layer(int32_t w, int32_t h) { return layers_.emplace_back(create_layer(w, h, "test")); }
    // Channels come in at the depth of the format, not as 0..255. In 565, Pack(7, 15, 7) is 7 <<
    // 11 | 15 << 5 | 7 = 0x39E7.
    uint16_t Pack(int r, int g, int b) const {
        return GetParam() ? static_cast<uint16_t>(r << 11 | g << 5 | b) : static_cast<uint16_t>(r << 10 | g << 5 | b);
    }

    std::vector<TLayer*> layers_;
};

INSTANTIATE_TEST_SUITE_P(Formats, Shrink, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "F565" : "F555"; });

TEST_P(Shrink, BlockAveragesDropTheRemainder) {
    const bool f565 = GetParam();
    uint16_t white = RGBToPixel(255, 255, 255);
    // The 2 x 2 of one white and three black pixels.
    TLayer* src = Layer(2, 2);
    TLayer* dst = Layer(1, 1);
    layer_put_pixel(src, 0, 0, white);
    // One white pixel in four gives 31 / 4 = 7.75 and, for six-bit green, 63 / 4 = 15.75. Both are
    // cut, so rounding would fail here.
    ShrinkLayer(2, src, dst);
    EXPECT_EQ(layer_get_pixel(dst, 0, 0), Pack(7, f565 ? 15 : 7, 7));

    // All white but one black pixel: each channel is max x (n - 1) / n, cut.
    struct Case {
        int32_t factor;
        int red, green565, green555;
    };
    // Factor 4 has 15 white pixels of 16: 31 x 15 / 16 = 29.06 and 63 x 15 / 16 = 59.06. Factor 8
    // gives 31 x 63 / 64 = 30.5, which must become 30.
    const Case cases[] = {{2, 23, 47, 23}, {4, 29, 59, 29}, {8, 30, 62, 30}};
    for (const Case& c : cases) {
        TLayer* block = Layer(c.factor, c.factor);
        for (int32_t y = 0; y < c.factor; ++y)
            for (int32_t x = 0; x < c.factor; ++x) layer_put_pixel(block, x, y, white);
        layer_put_pixel(block, c.factor - 1, c.factor - 1, 0);
        ShrinkLayer(c.factor, block, dst);
        EXPECT_EQ(layer_get_pixel(dst, 0, 0), Pack(c.red, f565 ? c.green565 : c.green555, c.red)) << c.factor;
    }
}

TEST_P(Shrink, BlocksLandInPlaceAndOnlyWhereTheyFit) {
    // An 8 x 4 source of uniform 2 x 2 blocks, block (i, j) coloured 10 j + i.
    TLayer* src = Layer(8, 4);
    // Block values run from 0 to 13 and so fit the five blue bits of both formats. Averaging a
    // uniform block returns the value itself.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) layer_put_pixel(src, x, y, static_cast<uint16_t>(10 * (y / 2) + x / 2));
    TLayer* dst = Layer(5, 3);  // larger than the 4 x 2 output, with a pitch of its own
    ShrinkLayer(2, src, dst);
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(layer_get_pixel(dst, i, j), (i < 4 && j < 2) ? 10 * j + i : 0) << i << "," << j;

    // The output needs four columns and this layer has three. The result is not clipped: nothing
    // is drawn, or columns 1 and 2 would read 1 and 2.
    TLayer* narrow = Layer(3, 2);
    ShrinkLayer(2, src, narrow);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(layer_get_pixel(narrow, i, 0), 0);

    struct Case {
        Rectangle rect;
        std::vector<int> row0;  // the first output row afterwards (-1 untouched)
        std::vector<int> row1;
    };
    const Case cases[] = {
        {{2, 2, 8, 4}, {11, 12, 13, -1}, {-1, -1, -1, -1}},
        {{0, 0, 5, 4}, {0, 1, -1, -1}, {10, 11, -1, -1}},    // 5 div 2 = 2 block columns
        {{4, 0, 20, 4}, {2, 3, -1, -1}, {12, 13, -1, -1}},   // blocks past the source are left out
        {{-4, 0, 4, 4}, {-1, -1, 0, 1}, {-1, -1, 10, 11}},   // blocks before it too, the rest in place
        {{3, 3, 3, 9}, {-1, -1, -1, -1}, {-1, -1, -1, -1}},  // empty
    };
    for (const Case& c : cases) {
        TLayer* out = Layer(4, 2);
        // Block (0, 0) has the value 0, so untouched pixels need a filler other than 0 to be told
        // apart.
        clear_layer(out, 0xEEEE);
        ShrinkLayerRect(2, c.rect, src, out);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(layer_get_pixel(out, i, 0), c.row0[i] < 0 ? 0xEEEE : c.row0[i]) << c.rect.left << " col " << i;
            EXPECT_EQ(layer_get_pixel(out, i, 1), c.row1[i] < 0 ? 0xEEEE : c.row1[i]) << c.rect.left << " col " << i;
        }
    }
}

using Pixel32 = std::array<uint8_t, 4>;

std::vector<uint8_t> Image(int32_t h, int32_t pitch, uint8_t fill = 0) {
    return std::vector<uint8_t>(static_cast<size_t>(pitch) * h, fill);
}
Pixel32 At(const std::vector<uint8_t>& image, int32_t pitch, int32_t x, int32_t y) {
    const uint8_t* p = image.data() + y * pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(StretchImage32, EqualSizeCopiesAndShrinkingAverages) {
    // A 5 x 3 source with a pitch wider than its rows.
    const int32_t srcPitch = 24;
    std::vector<uint8_t> src = Image(3, srcPitch);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            uint8_t* p = src.data() + y * srcPitch + x * 4;
            p[0] = static_cast<uint8_t>((x * 40 + y * 7) % 256);
            p[1] = static_cast<uint8_t>((x * 13 + y * 90) % 256);
            p[2] = static_cast<uint8_t>((255 - x * 30 - y * 20) % 256);
            p[3] = static_cast<uint8_t>(x + 10 * y);
        }

    std::vector<uint8_t> same = Image(3, 20);
    // The pitches differ, 24 bytes in and 20 out, so the rows have to be copied one by one for the
    // pixels to line up.
    ASSERT_TRUE(StretchImage32(same.data(), 5, 3, 20, src.data(), 5, 3, srcPitch));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(At(same, 20, x, y), At(src, srcPitch, x, y));

    struct Case {
        int32_t w, h;
        std::vector<Pixel32> expected;  // row by row
    };
    // The first three bytes are area averages. At 2 x 2 an area is 2.5 x 1.5 pixels with mean x
    // 0.8 and mean y 0.33, so byte 0 is 0.8 x 40 + 0.33 x 7 = 34. The fourth byte is not averaged
    // but comes from the last pixel the area touches: 12 is pixel (2, 1).
    const Case cases[] = {
        {2, 2, {{34, 40, 224, 12}, {130, 71, 152, 14}, {43, 160, 197, 22}, {139, 191, 125, 24}}},
        {3, 1, {{22, 95, 222, 21}, {86, 115, 174, 23}, {150, 136, 126, 24}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out = Image(c.h, c.w * 4);
        ASSERT_TRUE(StretchImage32(out.data(), c.w, c.h, c.w * 4, src.data(), 5, 3, srcPitch));
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x)
                EXPECT_EQ(At(out, c.w * 4, x, y), c.expected[y * c.w + x]) << c.w << "x" << c.h << " " << x << "," << y;
    }

    // Halving all-255 gives 254: the last row and column of each area weigh 1023.
    std::vector<uint8_t> white = Image(4, 16, 255);
    std::vector<uint8_t> half = Image(2, 8);
    ASSERT_TRUE(StretchImage32(half.data(), 2, 2, 8, white.data(), 4, 4, 16));
    // The fourth byte stays 255 because it is copied and takes no part in the weighting.
    EXPECT_EQ(At(half, 8, 1, 1), (Pixel32{254, 254, 254, 255}));
}

TEST(StretchImage32, RefusedArguments) {
    std::vector<uint8_t> src = Image(4, 16, 9), dst = Image(8, 32, 7);
    struct Case {
        bool nilDst, nilSrc;
        int32_t dw, dh, sw, sh;
    };
    const Case cases[] = {
        {true, false, 2, 2, 4, 4},   {false, true, 2, 2, 4, 4},  {false, false, 0, 2, 4, 4},
        {false, false, 2, -1, 4, 4}, {false, false, 5, 2, 4, 4},  // enlarging
        {false, false, 2, 8, 4, 4},  {false, false, 1, 1, 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(StretchImage32(c.nilDst ? nullptr : dst.data(), c.dw, c.dh, 32, c.nilSrc ? nullptr : src.data(),
                                    c.sw, c.sh, 16));
    }
    // The buffer has room for 8 x 8 pixels, so even the enlarging calls would fit in it. A refused
    // call must leave every byte at 7.
    EXPECT_EQ(dst, Image(8, 32, 7));
}

TEST(Picture16, RowStride) {
    std::vector<uint16_t> bits(6 * 4);
    auto view = [&](auto scanLine, int32_t height) { return BitmapToPicture16(6, height, scanLine); };
    struct Case {
        const char* what;
        Picture16* picture;
        int32_t stride;
    };
    // The stride is in bytes: six pixels make 12, and it is negative when rows run upwards. It is
    // 0 when there is no single step, either with one row or when row 2 starts at word 13 instead
    // of 12.
    Case cases[] = {
        {"top-down", view([&](int32_t i) { return bits.data() + 6 * i; }, 4), 12},
        {"bottom-up", view([&](int32_t i) { return bits.data() + 6 * (3 - i); }, 4), -12},
        {"one row", view([&](int32_t) { return bits.data(); }, 1), 0},
        {"uneven", view([&](int32_t i) { return bits.data() + (i == 2 ? 13 : 6 * i); }, 4), 0},
        {"own buffer", AllocPicture16(7, 3), 14},
    };
    for (Case& c : cases) {
        EXPECT_EQ(Picture16RowStride(*c.picture), c.stride) << c.what;
        EXPECT_EQ(c.picture->rowStride, c.stride) << c.what;
        EXPECT_EQ(c.picture->x, 0);
        EXPECT_EQ(c.picture->rows.size(), static_cast<size_t>(c.picture->height));
        FreePicture16(c.picture);
        // The free call takes the caller's pointer and clears it. The lines after the loop show
        // that a null pointer is accepted too.
        EXPECT_EQ(c.picture, nullptr);
    }
    Picture16* none = nullptr;
    FreePicture16(none);
}

}  // namespace
}  // namespace engine

// 'Z' blitters: the low-byte test, the see-through tint, counting, the dither patterns and floating layers.
#include "engine/blit_depth.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/pic_exception.h"
#include "engine/pixel_format.h"
#include "engine/tests/frame_fixture.h"

namespace engine {
namespace {

using testing::TestPlanes;

using testing::Whole;

// Row table of `rows` rows, each the same words.
std::vector<uint8_t> SameRows(uint16_t rows, const std::vector<uint16_t>& words) {
    std::vector<uint8_t> out(size_t(rows) * 4);
    for (uint16_t r = 0; r < rows; ++r) {
        uint32_t at = uint32_t(r) * uint32_t(words.size()) * 2;
        for (int i = 0; i < 4; ++i) out[4 * r + i] = uint8_t(at >> (8 * i));
    }
    for (uint16_t r = 0; r < rows; ++r)
        for (uint16_t w : words) out.insert(out.end(), {uint8_t(w), uint8_t(w >> 8)});
    return out;
}

class BlitZ : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 256; ++i) palette[i] = uint16_t(0x100 + i);
    }
    void TearDown() override {
        ScreenIs565 = false;
        ResetDepthBlitState();
    }
    uint16_t palette[256];
};

// A pixel of height 3 at depth 0x0120: v = 0x0123 is in front of 0x0021 (0x23 >= 0x21) and stored whole; behind
// 0x0030 nothing changes. The test-only routine draws the same pixels and never writes the z-plane.
TEST_F(BlitZ, LowByteTestAndWholeWordWrite) {
    struct Case {
        uint16_t word;
        bool front;
    };
    const Case cases[] = {{0x0021, true}, {0x0030, false}, {0xFF23, true}, {0x0024, false}};
    std::vector<uint8_t> data = SameRows(1, {0x0305});
    for (const Case& k : cases) {
        for (bool test : {false, true}) {
            TestPlanes t(1, 1, 0);
            t.Z(0, 0) = k.word;
            (test ? blit_z_test : blit_z)(data.data(), t.pixels(), t.pitch, t.zOffset, palette, Whole(t, 1, 1), 0x0120);
            EXPECT_EQ(t.Px(0, 0), k.front ? 0x105 : 0) << std::hex << k.word;
            EXPECT_EQ(t.Z(0, 0), k.front && !test ? 0x0123 : k.word) << std::hex << k.word;
        }
    }
}

// Word 0x0500 skips five pixels; 0x0501 draws palette[1] with height 5. A row whose visible part begins inside a
// run of 10 with 4 columns clipped starts with 6 transparent pixels.
TEST_F(BlitZ, RunsAndClippedRunRemainders) {
    std::vector<uint8_t> data = SameRows(1, {0x0A00, 0x0501, 0x0002});
    TestPlanes t(12, 1, 0);
    BlitPlacement p = Whole(t, 12, 1);
    p.clipLeft = 4;
    p.clipWidth = 8;
    blit_z(data.data(), t.pixels(), t.pitch, t.zOffset, palette, p, 0);
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(t.Px(x, 0), 0) << x;
    EXPECT_EQ(t.Px(10, 0), 0x101);
    EXPECT_EQ(t.Z(10, 0), 5);
    EXPECT_EQ(t.Px(11, 0), 0x102);
}

// With the see-through drawing a hidden pixel over a marked depth word (0x4050, 0x8050) is blended half and half
// with the water tint; over 0x0050 it stays hidden. Counting counts the blend as shown.
TEST_F(BlitZ, MarkedDepthShowsHiddenPixelsTinted) {
    struct Case {
        bool is565;
        uint16_t word, colour, tint, expected;
        int32_t shown, hidden;
    };
    const Case cases[] = {
        {true, 0x4050, 0xFFFF, 0x0000, 0x7BEF, 1, 0},  {true, 0x8050, 0xFFFF, 0xFFFF, 0xF7DE, 1, 0},
        {true, 0x0050, 0xFFFF, 0x0000, 0x1234, 0, 1},  {false, 0x4050, 0x7FFF, 0x7FFF, 0x7BDE, 1, 0},
        {false, 0xC050, 0x7FFF, 0x0000, 0x3DEF, 1, 0}, {true, 0x4010, 0xFFFF, 0x0000, 0xFFFF, 1, 0},  // in front
    };
    std::vector<uint8_t> data = SameRows(1, {0x0007});
    for (const Case& k : cases) {
        ScreenIs565 = k.is565;
        WaterTintColor = k.tint;
        palette[7] = k.colour;
        for (bool counted : {false, true}) {
            TestPlanes t(1, 1, 0);
            t.Px(0, 0) = 0x1234;
            t.Z(0, 0) = k.word;
            int32_t shown = -1, hidden = -1;
            if (counted)
                blit_z_counted(data.data(), t.pixels(), t.pitch, t.zOffset, palette, Whole(t, 1, 1), 0x20, shown,
                               hidden);
            else
                blit_z_mark(data.data(), t.pixels(), t.pitch, t.zOffset, palette, Whole(t, 1, 1), 0x20);
            EXPECT_EQ(t.Px(0, 0), k.expected) << std::hex << k.word;
            EXPECT_EQ(t.Z(0, 0), k.word == 0x4010 ? 0x0020 : k.word);
            if (counted) {
                EXPECT_EQ(shown, k.shown);
                EXPECT_EQ(hidden, k.hidden);
            }
        }
    }
}

TEST_F(BlitZ, CountsCoverTheClippedFrameAndStayWhenNothingIsDrawn) {
    // 4 x 3: transparent, pixel, pixel, pixel in each row; depth words hide the last column.
    std::vector<uint8_t> data = SameRows(3, {0x0100, 0x0001, 0x0002, 0x0003});
    TestPlanes t(4, 3, 0);
    for (int32_t y = 0; y < 3; ++y) t.Z(3, y) = 0x00FF;
    BlitPlacement p = Whole(t, 4, 3);
    p.clipHeight = 2;
    int32_t shown = 99, hidden = 99;
    blit_z_counted(data.data(), t.pixels(), t.pitch, t.zOffset, palette, p, 0x10, shown, hidden);
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(hidden, 2);
    p.x = 100;
    shown = hidden = 99;
    blit_z_counted(nullptr, t.pixels(), t.pitch, t.zOffset, palette, p, 0x10, shown, hidden);
    EXPECT_EQ(shown, 99);
    EXPECT_EQ(hidden, 99);
}

// Over an 8 x 4 frame of pixels on a layer whose depth words are 0: mode 1 keeps the even rows and the odd columns
// of odd rows, mode 2 a checkerboard, mode 3 the even columns of even rows. The extra depth adds to the stored one.
TEST_F(BlitZ, DitherPatterns) {
    std::vector<uint8_t> data = SameRows(4, std::vector<uint16_t>(8, 0x0001));
    const char* expected[] = {
        "11111111"
        "01010101"
        "11111111"
        "01010101",
        "10101010"
        "01010101"
        "10101010"
        "01010101",
        "10101010"
        "00000000"
        "10101010"
        "00000000",
    };
    void (*routines[])(const uint8_t*, uint16_t*, int32_t, int32_t, const uint16_t*, const BlitPlacement&, uint16_t,
                       uint16_t) = {blit_z_dither1, blit_z_dither2, blit_z_dither3};
    for (int mode = 0; mode < 3; ++mode) {
        TestPlanes t(8, 4, 0);
        routines[mode](data.data(), t.pixels(), t.pitch, t.zOffset, palette, Whole(t, 8, 4), 0x10, 0x05);
        std::string got;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                got += t.Px(x, y) ? '1' : '0';
                if (t.Px(x, y)) {
                    EXPECT_EQ(t.Z(x, y), 0x15);
                }
            }
        EXPECT_EQ(got, expected[mode]) << "mode " << mode + 1;
    }
}

// A 20-wide frame at view column 0 of a 30-wide floating layer with origin (25, 0) shows as physical columns
// 25..29 and 0..14, in order; rows wrap at the layer's height.
TEST_F(BlitZ, FloatingFrameSplitsAtTheRightEdge) {
    std::vector<uint16_t> words;
    for (int i = 1; i <= 20; ++i) words.push_back(uint16_t(i));
    std::vector<uint8_t> data = SameRows(2, words);
    TestPlanes t(30, 3, 0);
    BlitPlacement p = Whole(t, 20, 2);
    p.y = 1;
    blit_z_float(data.data(), t.pixels(), t.pitch, t.zOffset, palette, p, 0, {25, 1, 30, 3});
    // View rows 1 and 2 are physical rows 2 and 0.
    for (int32_t y : {2, 0}) {
        for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(t.Px((25 + i) % 30, y), 0x100 + i + 1) << i;
        for (int32_t x = 15; x < 25; ++x) EXPECT_EQ(t.Px(x, y), 0);
    }
    for (int32_t x = 0; x < 30; ++x) EXPECT_EQ(t.Px(x, 1), 0);

    // A clipped span wider than the layer would wrap onto itself.
    std::vector<uint8_t> wide = SameRows(2, std::vector<uint16_t>(31, 0x0001));
    p.width = 31;
    p.clipWidth = 31;
    std::vector<uint16_t> before = t.words;
    try {
        blit_z_float(wide.data(), t.pixels(), t.pitch, t.zOffset, palette, p, 0, {25, 1, 30, 3});
        ADD_FAILURE() << "no exception";
    } catch (const EPicException& e) {
        EXPECT_STREQ(e.what(), "try ground_fastscroll:=false!");
    }
    EXPECT_EQ(t.words, before);
}

}  // namespace
}  // namespace engine

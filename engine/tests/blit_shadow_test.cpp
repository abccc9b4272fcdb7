// 'S' and 'M' blitters: halving, the per-row depth of shadows, the floating split and the mask bytes.
#include "engine/blit_shadow.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/pic_exception.h"
#include "engine/pixel_format.h"
#include "engine/tests/frame_fixture.h"

namespace engine {
namespace {

using testing::TestPlanes;

using testing::Whole;

TEST(BlitS, ShadowHalvesEveryChannel) {
    struct Case {
        bool is565;
        uint16_t background, expected;
    };
    const Case cases[] = {
        {true, 0xFFFF, 0x7BEF}, {false, 0x7FFF, 0x3DEF}, {true, 0x0821, 0x0000}, {false, 0x4210, 0x2108}};
    for (const Case& k : cases) {
        TestPlanes t(3, 1, 0);
        for (int32_t x = 0; x < 3; ++x) t.Px(x, 0) = k.background;
        std::vector<uint8_t> data = {0x00, 0x01, 0x80, 0x81, 0x01};  // zero-count codes describe nothing
        (k.is565 ? blit_s_565 : blit_s_555)(data.data(), t.pixels(), t.pitch, Whole(t, 3, 1));
        EXPECT_EQ(t.Px(0, 0), k.background);
        EXPECT_EQ(t.Px(1, 0), k.expected) << std::hex << k.background;
        EXPECT_EQ(t.Px(2, 0), k.background);
    }
}

TEST(BlitS, DepthTestsTheWholeWordAndClearsItsHighByte) {
    struct Case {
        uint16_t depth, word, wordAfter;
        bool applied;
    };
    const Case cases[] = {
        {0x0020, 0xC012, 0xC012, false},
        {0xC020, 0xC012, 0x0012, true},
        {0x0012, 0x0012, 0x0012, true},
        {0x0011, 0x0012, 0x0012, false},
    };
    for (const Case& k : cases) {
        TestPlanes t(1, 1, 0);
        t.Px(0, 0) = 0xFFFF;
        t.Z(0, 0) = k.word;
        std::vector<uint8_t> data = {0x81};
        blit_s_z_565(data.data(), t.pixels(), t.pitch, t.zOffset, Whole(t, 1, 1), k.depth);
        EXPECT_EQ(t.Px(0, 0), k.applied ? 0x7BEF : 0xFFFF) << std::hex << k.depth << " over " << k.word;
        EXPECT_EQ(t.Z(0, 0), k.wordAfter);
    }
}

// With offset y -3 (u = 3) at depth 100 the rows 0, 1, 2 have the depths 102, 101, 100, and all further rows 100.
TEST(BlitS, RowDepthAboveTheHotSpot) {
    const int32_t rows = 6;
    const int32_t expected[rows] = {102, 101, 100, 100, 100, 100};
    std::vector<uint8_t> data = {0x86};
    for (int32_t above : {0, 1}) {
        TestPlanes t(1, rows, 0);
        for (int32_t r = 0; r < rows; ++r) {
            t.Px(0, r) = 0x7FFF;
            t.Z(0, r) = uint16_t(expected[r] + above);
        }
        BlitPlacement p = Whole(t, 1, rows);
        p.y = 3;
        p.offsetY = -3;
        blit_s_z_555(data.data(), t.pixels(), t.pitch, t.zOffset, p, 100);
        for (int32_t r = 0; r < rows; ++r) EXPECT_EQ(t.Px(0, r), above ? 0x7FFF : 0x3DEF) << "row " << r;
    }
}

// A shadow 6 pixels wide at view column 0 of a 10-wide floating layer whose origin is column 7 lands on physical
// columns 7, 8, 9 and 0, 1, 2, each halved once; rows wrap at the bottom as well.
TEST(BlitS, FloatingShadowSplitsAtThePhysicalRightEdge) {
    ScreenIs565 = true;
    TestPlanes t(10, 3, 0);
    for (uint16_t& w : t.words) w = 0xFFFF;
    std::vector<uint8_t> data = {0x80 | 12};  // 6 x 2
    BlitPlacement p = Whole(t, 6, 2);
    blit_s_z_float(data.data(), t.pixels(), t.pitch, t.zOffset, p, 0xFFFF, {7, 2, 10, 3});
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            bool covered = (y == 2 || y == 0) && (x >= 7 || x <= 2);
            EXPECT_EQ(t.Px(x, y), covered ? 0x7BEF : 0xFFFF) << x << "," << y;
            EXPECT_EQ(t.Z(x, y), covered ? 0x00FF : 0xFFFF) << x << "," << y;
        }

    // A clip wider than the layer would wrap onto itself.
    p.clipWidth = 11;
    p.width = 11;
    data = {0x80 | 22};
    EXPECT_THROW(
        {
            try {
                blit_s_z_float(data.data(), t.pixels(), t.pitch, t.zOffset, p, 0, {7, 2, 10, 3});
            } catch (const EPicException& e) {
                EXPECT_STREQ(e.what(), "try ground_fastscroll:=false!");
                throw;
            }
        },
        EPicException);
    ScreenIs565 = false;
}

// Mask pixels set one byte each, counted from the start of the layer row: columns 2..4 are bytes 2..4, which are
// pixel 1 and the low byte of pixel 2.
TEST(BlitM, MarksOneBytePerPixelFromTheRowStart) {
    TestPlanes t(6, 2, 0);
    std::vector<uint8_t> data = {2, 0x83, 1, 0x80 | 6};
    BlitPlacement p = Whole(t, 6, 2);
    blit_m(data.data(), t.pixels(), t.pitch, p);
    EXPECT_EQ(t.Px(0, 0), 0x0000);
    EXPECT_EQ(t.Px(1, 0), 0xFFFF);
    EXPECT_EQ(t.Px(2, 0), 0x00FF);
    EXPECT_EQ(t.Px(3, 0), 0x0000);
    EXPECT_EQ(t.Px(0, 1), 0xFFFF);
    EXPECT_EQ(t.Px(2, 1), 0xFFFF);
    EXPECT_EQ(t.Px(3, 1), 0x0000);
}

}  // namespace
}  // namespace engine

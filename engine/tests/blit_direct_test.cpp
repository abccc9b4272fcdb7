// 'A' and 'E' blitters: the scaler's levels, run skipping at the clip edges and the depth rules of 'A'.
#include "engine/blit_direct.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/tests/frame_fixture.h"

namespace engine {
namespace {

using testing::TestPlanes;

BlitPlacement Whole(const TestPlanes& t, int32_t x, int32_t y, uint16_t w, uint16_t h) {
    return {x, y, w, h, 0, 0, 0, 0, t.width, t.height};
}

TEST(BlitA, LevelsScaleTheBackgroundAndAddTheColour) {
    struct Case {
        bool is565;
        uint8_t code;  // 0x80 | level, with bits 4..6 set now and then: they carry nothing
        uint16_t colour, background, expected;
    };
    const Case cases[] = {
        {true, 0x88, 0x1234, 0xFFFF, 0x1234},  // level 8 replaces
        {true, 0x80, 0x0001, 0x001F, 0x0020},  // level 0 adds: the blue carry runs into green
        {true, 0x80, 0x0000, 0xABCD, 0xABCD},  // level 0, colour 0: unchanged
        {true, 0xF4, 0x0841, 0xFFFF, 0x8430},  // level 4: 0x7BEF + 0x0841
        {true, 0x89, 0x0000, 0xFFFF, 0xE71C},  // level 9 keeps 7/8: 28, 56, 28
        {true, 0x8F, 0x0000, 0xFFFF, 0x18E3},  // level 15 keeps 1/8: 3, 7, 3
        {true, 0x87, 0x0000, 0xFFFF, 0x18E3},  // level 7 keeps 1/8 as well
        {true, 0x86, 0x0000, 0xFFFF, 0x39E7},  // level 6 keeps 2/8
        {true, 0x85, 0x0000, 0xFFFF, 0x52CA},  // level 5 keeps 3/8: 3 + 7, 7 + 15, 3 + 7
        {false, 0x84, 0x0000, 0x7FFF, 0x3DEF}, {false, 0x89, 0x0000, 0x7FFF, 0x739C},
        {false, 0x83, 0x0000, 0x7FFF, 0x4A52},  // level 3 keeps 5/8: 3 + 15 in each channel
        {false, 0x9A, 0x0000, 0x7FFF, 0x5AD6},  // level 10 keeps 6/8: 7 + 15
        {false, 0x80, 0x0001, 0x001F, 0x0020},
    };
    for (const Case& k : cases) {
        TestPlanes t(1, 1, 0);
        t.Px(0, 0) = k.background;
        std::vector<uint8_t> data = {k.code, uint8_t(k.colour), uint8_t(k.colour >> 8)};
        (k.is565 ? blit_a_565 : blit_a_555)(data.data(), t.pixels(), t.pitch, Whole(t, 0, 0, 1, 1));
        EXPECT_EQ(t.Px(0, 0), k.expected) << std::hex << int(k.code) << " over " << k.background;
    }
}

// Row 0: a run of 5 transparent pixels, then pixels; drawn with the 3 left columns clipped, 2 transparent pixels
// stay pending and the first drawn pixel is frame column 5.
TEST(BlitA, LeftClipEntersARunMidway) {
    TestPlanes t(8, 1, 0);
    std::vector<uint8_t> data = {5, 0x88, 0x11, 0x00, 0x88, 0x22, 0x00, 0x88, 0x33, 0x00};
    BlitPlacement p = Whole(t, 0, 0, 8, 1);
    p.clipLeft = 3;
    p.clipWidth = 5;
    blit_a_565(data.data(), t.pixels(), t.pitch, p);
    EXPECT_EQ(t.words, (std::vector<uint16_t>{0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Code 0 is 128 transparent pixels when it is skipped as well: a 4-wide frame whose first code covers rows 0..31
// shows nothing above row 32, whichever row the clip starts at.
TEST(BlitA, RunCodeZeroCounts128AlsoWhenSkipped) {
    std::vector<uint8_t> data = {0};
    for (int i = 0; i < 4; ++i) data.insert(data.end(), {0x88, 0x07, 0x00});
    for (int32_t top : {0, 10, 31, 32}) {
        TestPlanes t(4, 40, 0);
        BlitPlacement p = Whole(t, 0, 0, 4, 33);
        p.clipTop = top;
        p.clipHeight = 40 - top;
        blit_a_555(data.data(), t.pixels(), t.pitch, p);
        for (int32_t y = 0; y < 40; ++y) EXPECT_EQ(t.Px(2, y), y == 32 ? 7 : 0) << "clip top " << top << ", row " << y;
    }
}

// The drawing reads nothing of a frame it does not draw: no data at all is handed in.
TEST(BlitA, NothingOutsideTheClipIsRead) {
    TestPlanes t(10, 10, 0);
    std::vector<uint16_t> before = t.words;
    const BlitPlacement outside[] = {
        {-20, 0, 10, 10, 0, 0, 0, 0, 10, 10},          // left of the layer
        {0, 0, 10, 10, 0, 0, 2, 2, 0, 8},              // clip width 0
        {INT32_MAX, 0, 10, 10, 100, 0, 0, 0, 10, 10},  // beyond the 32-bit range
        {65536, 0, 10, 10, 0, 0, 0, 0, 10, 10},        // no 16-bit wrap onto the layer
        {0, -65536 + 3, 10, 10, 0, 0, 0, 0, 10, 10},
    };
    for (const BlitPlacement& p : outside) {
        blit_a_565(nullptr, t.pixels(), t.pitch, p);
        blit_e_555(nullptr, t.pixels(), t.pitch, nullptr, p);
    }
    EXPECT_EQ(t.words, before);
}

TEST(BlitE, TopBitsOfTheIndexChooseWhatStays) {
    struct Case {
        bool is565;
        uint8_t index;
        uint16_t palette, background, expected;
    };
    const Case cases[] = {
        {true, 0x00, 0x1111, 0xFFFF, 0xFFFF},                                          // transparent
        {true, 0xE0, 0x1234, 0xFFFF, 0x1234},                                          // 224..255 replace
        {true, 0xFF, 0x1234, 0xFFFF, 0x1234},  {true, 0x20, 0x0001, 0xFFFF, 0xB5D7},   // keeps 6/8: 0xB5D6 + 1
        {true, 0x1F, 0x0000, 0xFFFF, 0xE71C},                                          // keeps 7/8
        {true, 0x01, 0x0001, 0x001F, 0x001D},                                          // 7/8 of blue 31 is 28, + 1
        {true, 0x01, 0x0004, 0x001F, 0x0020},                                          // 28 + 4 carries into green
        {false, 0x20, 0x0000, 0x7FFF, 0x5AD6}, {false, 0x80, 0x0000, 0x7FFF, 0x294A},  // 0x80 keeps 3/8
    };
    for (const Case& k : cases) {
        TestPlanes t(1, 1, 0);
        t.Px(0, 0) = k.background;
        uint16_t palette[256] = {};
        palette[k.index] = k.palette;
        (k.is565 ? blit_e_565 : blit_e_555)(&k.index, t.pixels(), t.pitch, palette, Whole(t, 0, 0, 1, 1));
        EXPECT_EQ(t.Px(0, 0), k.expected) << std::hex << int(k.index);
    }
}

// Frame row r is drawn where ((depth - offset y) mod 65536) - (r + 1), at least 0, is not below the depth word.
// With offset y -40 at depth 10: row 0 has 49, row 49 has 0, and so have all further rows.
TEST(BlitA, RowDepthFallsByOneEachRowDownToZero) {
    const uint16_t rows = 60;
    std::vector<uint8_t> data;
    for (int r = 0; r < rows; ++r) data.insert(data.end(), {0x88, 0x05, 0x00});
    auto rowDepth = [](int32_t r) { return std::max(0, 49 - r); };
    for (int32_t above : {0, 1}) {
        TestPlanes t(1, rows, 0);
        for (int32_t r = 0; r < rows; ++r) t.Z(0, r) = uint16_t(rowDepth(r) + above);
        BlitPlacement p = Whole(t, 0, 40, 1, rows);
        p.offsetY = -40;
        blit_a_z_565(data.data(), t.pixels(), t.pitch, t.zOffset, p, 10);
        for (int32_t r = 0; r < rows; ++r) {
            EXPECT_EQ(t.Px(0, r), above ? 0 : 5) << "row " << r;
            EXPECT_EQ(t.Z(0, r), rowDepth(r) + above) << "the depth is never written";
        }
    }
}

TEST(BlitA, ConstantDepthComparesLowBytes) {
    struct Case {
        uint16_t depth, word;
        bool drawn;
    };
    const Case cases[] = {
        {0x0140, 0x0240, true}, {0x0140, 0x0041, false}, {0x00FF, 0xFF00, true}, {0x0000, 0x0001, false}};
    for (const Case& k : cases) {
        TestPlanes t(1, 1, 0);
        t.Z(0, 0) = k.word;
        std::vector<uint8_t> data = {0x88, 0x09, 0x00};
        blit_a_zfix_555(data.data(), t.pixels(), t.pitch, t.zOffset, Whole(t, 0, 0, 1, 1), k.depth);
        EXPECT_EQ(t.Px(0, 0), k.drawn ? 9 : 0) << std::hex << k.depth << " over " << k.word;
        EXPECT_EQ(t.Z(0, 0), k.word);
    }
}

}  // namespace
}  // namespace engine

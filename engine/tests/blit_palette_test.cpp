// 'X', 'C' and 'Q' blitters: runs carried across rows and clip edges, the 50 per cent drawing, the colour key.
#include "engine/blit_palette.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/tests/frame_fixture.h"

namespace engine {
namespace {

using testing::TestPlanes;

struct Palette {
    uint16_t entries[256];
    Palette() { std::iota(entries, entries + 256, uint16_t(0x100)); }  // entry i is 0x100 + i
};

using testing::Whole;

std::vector<uint16_t> Row(TestPlanes& t, int32_t y) {
    std::vector<uint16_t> row;
    for (int32_t x = 0; x < t.width; ++x) row.push_back(t.Px(x, y));
    return row;
}

// A repeat run of 6 over a 4-wide frame cut by the clip after column 2: column 3 is used up by the skip, and the
// two pixels left over start row 1 with the same index.
TEST(BlitX, RepeatRunCutByTheRightClipContinuesInTheNextRow) {
    Palette pal;
    TestPlanes t(4, 2, 0);
    std::vector<uint8_t> data = {0x86, 7, 0xC2, 1, 2};
    BlitPlacement p = Whole(t, 4, 2);
    p.clipWidth = 3;
    blit_x(data.data(), t.pixels(), t.pitch, pal.entries, p);
    EXPECT_EQ(Row(t, 0), (std::vector<uint16_t>{0x107, 0x107, 0x107, 0}));
    EXPECT_EQ(Row(t, 1), (std::vector<uint16_t>{0x107, 0x107, 0x101, 0}));
}

// A repeat run of 63 across a 5-wide frame fills twelve rows and three pixels of the thirteenth.
TEST(BlitX, RepeatRunOf63CrossesRowEnds) {
    Palette pal;
    TestPlanes t(5, 14, 0);
    std::vector<uint8_t> data = {0xBF, 9, 2, 0xC0 | 5, 1, 2, 3, 4, 5};  // 63 + 2 + 5 = 70 = 5 x 14
    blit_x(data.data(), t.pixels(), t.pitch, pal.entries, Whole(t, 5, 14));
    EXPECT_EQ(Row(t, 11), (std::vector<uint16_t>(5, 0x109)));
    EXPECT_EQ(Row(t, 12), (std::vector<uint16_t>{0x109, 0x109, 0x109, 0, 0}));
    EXPECT_EQ(Row(t, 13), (std::vector<uint16_t>{0x101, 0x102, 0x103, 0x104, 0x105}));
}

TEST(BlitX, LiteralRunClippedAtTheLeftStartsAtItsFourthIndex) {
    Palette pal;
    TestPlanes t(6, 1, 0);
    std::vector<uint8_t> data = {0xC6, 10, 11, 12, 13, 14, 15};
    BlitPlacement p = Whole(t, 6, 1);
    p.clipLeft = 3;
    p.clipWidth = 3;
    blit_x(data.data(), t.pixels(), t.pitch, pal.entries, p);
    EXPECT_EQ(Row(t, 0), (std::vector<uint16_t>{0, 0, 0, 0x10D, 0x10E, 0x10F}));
}

// Codes of count 0 describe no pixels (a repeat code of count 0 still holds its index byte); index 0 is drawn.
TEST(BlitX, ZeroCountCodesAndIndexZero) {
    Palette pal;
    TestPlanes t(3, 1, 0);
    std::vector<uint8_t> data = {0x00, 0x80, 77, 0xC0, 0x81, 0, 0x01, 0xC1, 5};
    blit_x(data.data(), t.pixels(), t.pitch, pal.entries, Whole(t, 3, 1));
    EXPECT_EQ(Row(t, 0), (std::vector<uint16_t>{0x100, 0, 0x105}));
}

TEST(BlitX, HalfDrawingMixesFiftyFifty) {
    struct Case {
        bool is565;
        uint16_t colour, background, expected;
    };
    const Case cases[] = {{true, 0xFFFF, 0x0000, 0x7BEF},
                          {true, 0xFFFF, 0xFFFF, 0xF7DE},
                          {true, 0x0821, 0x0821, 0x0000},
                          {false, 0x7FFF, 0x0000, 0x3DEF},
                          {false, 0x7FFF, 0x7FFF, 0x7BDE}};
    for (const Case& k : cases) {
        TestPlanes t(1, 1, 0);
        t.Px(0, 0) = k.background;
        uint16_t palette[256] = {};
        palette[3] = k.colour;
        std::vector<uint8_t> data = {0x81, 3};
        (k.is565 ? blit_x_half_565 : blit_x_half_555)(data.data(), t.pixels(), t.pitch, palette, Whole(t, 1, 1));
        EXPECT_EQ(t.Px(0, 0), k.expected) << std::hex << k.colour << " over " << k.background;
    }
}

TEST(BlitC, WritesOnlyOverTheKeyColour) {
    Palette pal;
    std::vector<uint8_t> data = {0x84, 2};
    for (uint16_t background : {uint16_t(0x001F), uint16_t(0x001E), uint16_t(0x801F), uint16_t(0)}) {
        TestPlanes t(4, 1, 0);
        for (int32_t x = 0; x < 4; ++x) t.Px(x, 0) = background;
        blit_c(data.data(), t.pixels(), t.pitch, pal.entries, Whole(t, 4, 1));
        EXPECT_EQ(Row(t, 0), (std::vector<uint16_t>(4, background == 0x001F ? 0x102 : background)));
    }
}

TEST(BlitQ, ByteZeroIsTransparentAndClippedBytesAreSkipped) {
    Palette pal;
    TestPlanes t(4, 2, 0);
    std::vector<uint8_t> data = {1, 0, 3, 4, 5, 6, 0, 8};
    BlitPlacement p = Whole(t, 4, 2);
    p.x = -1;  // frame column 0 is off the layer
    blit_q(data.data(), t.pixels(), t.pitch, pal.entries, p);
    EXPECT_EQ(Row(t, 0), (std::vector<uint16_t>{0, 0x103, 0x104, 0}));
    EXPECT_EQ(Row(t, 1), (std::vector<uint16_t>{0x106, 0, 0x108, 0}));
}

}  // namespace
}  // namespace engine

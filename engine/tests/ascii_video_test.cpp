// ASCII video: the glyph picture, the run decoder across row ends, transparent and clipped cells, frame choice and
// damaged clips.
#include "engine/ascii_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/pak.h"
#include "engine/pixel_format.h"
#include "platform/byte_io.h"
#include "tests/fixtures/clip_builder.h"
#include "tests/fixtures/layer_fixture.h"
#include "tests/fixtures/memory_pack.h"

namespace engine {
namespace {

using fixtures::AsciiClip;
using fixtures::AsciiFrameSpec;
using fixtures::AsciiGlyphPicture;
using fixtures::AsciiPaletteColour;

// Goes through RGBToPixel so that the expected pixels follow the screen format under test.
uint16_t AsciiColour(int i) {
    uint8_t r, g, b;
    AsciiPaletteColour(i, r, g, b);
    return RGBToPixel(r, g, b);
}

constexpr uint16_t AsciiBelow = 0x0421;  // what the layer holds before a draw; no glyph colour

class AsciiVideo : public fixtures::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        // 16 glyphs of 8 pixels across and 14 rows of 15 down make 224. The picture must be in
        // place before a TAsciiVideo is made, as its constructor reads it.
        pack.files["intro\\font.bmp"] = AsciiGlyphPicture(128, 210);
    }
    TLayer* Blank(int32_t w, int32_t h) {
        TLayer* l = Plain(w, h);
        std::fill(l->pixels, l->pixels + (l->pitch / 2) * h, AsciiBelow);
        return l;
    }
    // The glyph each cell of the layer's first `columns` x `rows` cells shows, by its top-left pixel; -1 where the
    // layer kept what it held.
    static std::vector<int> Cells(TLayer* l, int columns, int rows) {
        std::vector<int> codes;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // A glyph has its code's colour at this corner, so one pixel is enough to identify
                // the cell.
                const uint16_t p = Px(l, 8 * c, 15 * r);
                int code = -1;
                for (int g = 0; g < AsciiGlyphCount && p != AsciiBelow; ++g)
                    if (AsciiColour(g) == p) code = g;
                codes.push_back(code);
            }
        return codes;
    }
    fixtures::MemoryPack pack;
};
INSTANTIATE_TEST_SUITE_P(Formats, AsciiVideo, ::testing::Values(true, false), fixtures::FormatName);

TEST_P(AsciiVideo, TheGlyphPictureGivesTwoHundredAndTwentyFourGlyphsOfEightByFifteen) {
    TAsciiPlayer player;
    player.LoadFont("font.bmp");
    for (int g : {0, 1, 16, 65, 223}) {
        SCOPED_TRACE(g);
        EXPECT_EQ(player.Glyph(g)[0], AsciiColour(g));
        EXPECT_EQ(player.Glyph(g)[14 * 8 + 6], AsciiColour(g));
        // The bottom-right pixel has a colour of its own, so a glyph shifted or cut by one column
        // shows up.
        EXPECT_EQ(player.Glyph(g)[14 * 8 + 7], AsciiColour(255));
    }
    // A picture too small for all glyphs leaves the rest of them 0.
    pack.files["intro\\small.bmp"] = AsciiGlyphPicture(20, 15);
    // 20 x 15 holds glyphs 0 and 1 and the first four columns of glyph 2: its pixel 3 is read and
    // pixel 4 stays 0. Glyph 16 would start at row 15, below the picture.
    player.LoadFont("small.bmp");
    EXPECT_EQ(player.Glyph(1)[3], AsciiColour(1));
    EXPECT_EQ(player.Glyph(2)[3], AsciiColour(2));
    EXPECT_EQ(player.Glyph(2)[4], 0);
    EXPECT_EQ(player.Glyph(16)[0], 0);

    // The constructor itself loads the font, so the missing file already throws there, naming the
    // full path.
    pack.files.erase("intro\\font.bmp");
    try {
        TAsciiVideo video;
        FAIL() << "no error";
    } catch (const core::PakError& e) {
        EXPECT_STREQ(e.what(), "Cannot load bitmap intro\\font.bmp");
    }
}

TEST_P(AsciiVideo, TheRunDecoderGoesAcrossRowEnds) {
    struct Case {
        const char* what;
        AsciiFrameSpec frame;
        std::vector<int> cells;  // row by row, -1 for a cell that keeps the layer
    };
    // In the cell data 255 starts a run and is followed by a count and a code: 255, 3, 65, 66 is
    // three cells of 65 and one of 66. Count 0 fills the rest of the frame, and a run cut short
    // before its code draws nothing.
    const std::vector<Case> cases = {
        {"a run of three and a single code", {4, 1, {255, 3, 65, 66}}, {65, 65, 65, 66}},
        {"a run across the row end", {3, 2, {1, 255, 4, 7, 2}}, {1, 7, 7, 7, 7, 2}},
        {"a run of count 0 to the end", {3, 2, {9, 255, 0, 5}}, {9, 5, 5, 5, 5, 5}},
        {"transparent and glyphless codes", {5, 1, {254, 230, 255, 2, 253, 65}}, {-1, -1, -1, -1, 65}},
        {"data that runs out", {3, 1, {65, 255, 3}}, {65, -1, -1}},
        {"no rows", {3, 0, {65, 65, 65}}, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pack.files["intro\\t.frm"] = AsciiClip({c.frame});
        TAsciiVideo video;
        video.Load("intro\\t.frm");
        TLayer* l = Blank(64, 45);
        video.Draw(0, l);
        // A frame without rows is still checked over one row, to see that the layer was left as it
        // was.
        EXPECT_EQ(Cells(l, c.frame.columns, std::max<int>(c.frame.rows, 1)), c.cells);
    }
}

TEST_P(AsciiVideo, CellsThatDoNotFitWhollyAreLeftOut) {
    pack.files["wide.frm"] = AsciiClip({{80, 25, {255, 0, 65}}});
    TAsciiVideo video;
    video.Load("wide.frm");
    // 327 = 40 x 8 + 7 and 380 = 25 x 15 + 5, so 40 of the 80 columns fit, and a strip on the
    // right and one below must stay untouched.
    TLayer* l = Blank(327, 380);
    video.Draw(0, l);
    std::vector<int> drawn = Cells(l, 40, 25);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 65), 40 * 25);
    EXPECT_EQ(Px(l, 319, 374), AsciiColour(255));  // the bottom-right pixel of the last glyph drawn
    for (int32_t x = 320; x < 327; ++x) EXPECT_EQ(Px(l, x, 0), AsciiBelow);
    EXPECT_EQ(Px(l, 0, 375), AsciiBelow);
}

TEST_P(AsciiVideo, FramesOutsideTheClipDrawTheNearestEnd) {
    pack.files["three.frm"] = AsciiClip({{1, 1, {1}}, {1, 1, {2}}, {1, 1, {3}}});
    TAsciiVideo video;
    video.Load("three.frm");
    ASSERT_TRUE(video.Loaded());
    ASSERT_EQ(video.FrameCount(), 3);
    EXPECT_EQ(video.Player().Frame(0).stored, 7);
    // Pairs of the frame asked for and the code expected: -5 falls back to the first frame, 7 to
    // the last.
    const std::pair<int, int> cases[] = {{-5, 1}, {1, 2}, {2, 3}, {7, 3}};
    for (auto [n, code] : cases) {
        TLayer* l = Blank(8, 15);
        video.Draw(n, l);
        EXPECT_EQ(Cells(l, 1, 1), std::vector<int>{code}) << n;
    }
    // Without a clip the video clears the layer.
    video.Load("missing.frm");
    EXPECT_FALSE(video.Loaded());
    TLayer* l = Blank(8, 15);
    video.Draw(0, l);
    EXPECT_EQ(Px(l, 3, 3), 0);
}

TEST_P(AsciiVideo, DamagedClipsStopWhereTheirFramesEnd) {
    const std::vector<AsciiFrameSpec> frames = {{2, 1, {65, 66}}, {3, 2, {255, 0, 67}}, {1, 1, {254}}};
    const std::vector<uint8_t> good = AsciiClip(frames);
    std::vector<size_t> ends;  // where each frame block ends
    size_t at = 4;
    // After the 4-byte frame count, a block is 13 bytes of header, the cells and 4 closing bytes,
    // so the ends are 23, 43 and 61. A cut at 42 leaves one whole frame, a cut at 43 two.
    for (const AsciiFrameSpec& f : frames) ends.push_back(at += 13 + f.cells.size() + 4);
    TLayer* l = Blank(32, 30);
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        TAsciiPlayer player;
        player.LoadBytes(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)));
        const auto whole = std::count_if(ends.begin(), ends.end(), [cut](size_t e) { return e <= cut; });
        ASSERT_EQ(player.FrameCount(), whole) << cut;
        // Draws past FrameCount on purpose: a shortened or empty clip has to take such frame
        // numbers too.
        for (int n = 0; n < 3; ++n) player.Draw(n, l);
    }
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> file = good;
        // No particular picture is expected after a flipped byte, only that loading and drawing
        // come to an end.
        file[i] ^= 0xFF;
        TAsciiPlayer player;
        player.LoadBytes(file);
        for (int n = 0; n < player.FrameCount(); ++n) player.Draw(n, l);
    }
}

TEST_P(AsciiVideo, ReadingStopsAtTheLimits) {
    platform::ByteWriter w;
    // One frame more than the limit is both announced and written, so that the limit and not the
    // data ends the reading.
    w.I32(AsciiMaxFrames + 1);
    for (int i = 0; i <= AsciiMaxFrames; ++i) {
        const int32_t size = i == 0 ? AsciiMaxCellBytes + 10 : 0;
        w.I32(0);
        w.U8(0);
        w.I16(1);
        w.I16(1);
        w.I32(size);
        w.Zeros(static_cast<size_t>(size));
        w.I32(0);
    }
    TAsciiPlayer player;
    player.LoadBytes(w.Data());
    EXPECT_EQ(player.FrameCount(), AsciiMaxFrames);
    EXPECT_EQ(player.Frame(0).cells.size(), static_cast<size_t>(AsciiMaxCellBytes));
    // dataSize keeps the figure from the file although cells is cut to the limit.
    EXPECT_EQ(player.Frame(0).dataSize, AsciiMaxCellBytes + 10);
    EXPECT_TRUE(player.Frame(1).cells.empty());
}

}  // namespace
}  // namespace engine

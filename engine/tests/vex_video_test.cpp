// Frame video: each chunk type on a small layer, replay and size changes of the work layer, and damaged clips.
#include "engine/vex_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/pixel_format.h"
#include "platform/display.h"
#include "tests/fixtures/clip_builder.h"
#include "tests/fixtures/layer_fixture.h"
#include "tests/fixtures/memory_pack.h"

namespace engine {
namespace {

using fixtures::VexClip;
using fixtures::VexFrameRecord;
using fixtures::VexFrameSpec;

// The screen pixel expected for a colour index, in the current format. It has to agree with the
// palette that VexClip puts into a clip: index 99, for instance, is red 99, green 156, blue 49.
uint16_t VexColour(uint8_t i) {
    return RGBToPixel(i, static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2));
}

// A one-pixel frame of type 2: pixel (x, y) gets the colour index.
VexFrameSpec VexPixelFrame(int x, int y, uint8_t colour) {
    // The offset counts pixels in a layer 16 wide, so this helper suits 16 x 16 frames only. The
    // entry is the colour byte followed by the offset in three bytes, low byte first: (3, 2) gives
    // 2 * 16 + 3 = 35, stored as 35, 0, 0.
    const int at = y * 16 + x;
    return {16,
            16,
            VexPixels,
            1,
            {colour, static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8), static_cast<uint8_t>(at >> 16)}};
}

class VexVideo : public fixtures::LayerTest {
protected:
    // A layer filled with one known pixel, so that untouched places can be recognised. The pitch
    // is in bytes, hence the division by 2, and the fill covers any padding at the row ends too.
    TLayer* Target(int32_t w, int32_t h, uint16_t fill) {
        TLayer* t = Plain(w, h);
        std::fill(t->pixels, t->pixels + (t->pitch / 2) * h, fill);
        return t;
    }
    // A member, so each test starts with a pack of its own and the clips it adds are there for
    // Load.
    fixtures::MemoryPack pack;
};
INSTANTIATE_TEST_SUITE_P(Formats, VexVideo, ::testing::Values(true, false), fixtures::FormatName);

// Hands chunks straight to ApplyVexChunk, without the checks made on loading, so the function
// itself has to keep within the layer. All 256 bytes are compared, which also catches a write to a
// place the case does not list.
TEST_P(VexVideo, EachChunkTypeChangesTheBytesItNames) {
    struct Change {
        int x, y;
        uint8_t value;
    };
    struct Case {
        const char* what;
        VexFrameSpec frame;
        // Only what lands on the layer is listed. Rectangles and runs past the right edge are cut
        // there, not wrapped onto the next row, and the source still moves on by the full width:
        // the rectangle from x 14 to 18 is 4 wide, so its second row starts with byte 5 although
        // only two bytes of the first row were used.
        std::vector<Change> changes;  // on a layer of 0xEE
    };
    // Longer than the 256 bytes of the layer: the last 44 bytes must be dropped. The values wrap,
    // so byte 255 is 0.
    std::vector<uint8_t> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i + 1);
    std::vector<Change> all;
    for (int i = 0; i < 256; ++i) all.push_back({i % 16, i / 16, static_cast<uint8_t>(i + 1)});
    // Lists consecutive changes along one row, starting at (x, y).
    auto row = [](int x, int y, std::vector<uint8_t> v) {
        std::vector<Change> c;
        for (size_t i = 0; i < v.size(); ++i) c.push_back({x + static_cast<int>(i), y, v[i]});
        return c;
    };
    auto join = [](std::vector<std::vector<Change>> parts) {
        std::vector<Change> c;
        for (auto& p : parts) c.insert(c.end(), p.begin(), p.end());
        return c;
    };
    // Offsets count pixels from the top left: 62 is 3 * 16 + 14, so (14, 3), and 256 is the first
    // one past the layer and is skipped. The 4 x 4 blocks give x and y in units of four pixels
    // instead: 1, 2 means (4, 8), and 4, 0 would start at x = 16, so that block is left out. A
    // rectangle holds x0, y0, x1, y1 as 16-bit words, with x1 not included; y1 = y0 still gives
    // one row. A run holds y, x and length, in that order.
    const std::vector<Case> cases = {
        {"full picture of 8 bytes",
         {16, 16, VexFull, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
         row(0, 0, {1, 2, 3, 4, 5, 6, 7, 8})},
        {"full picture of 3 bytes", {16, 16, VexFull, 0, {1, 2, 3}}, {}},
        {"full picture of 10 bytes",
         {16, 16, VexFull, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
         row(0, 0, {1, 2, 3, 4, 5, 6, 7, 8})},
        {"full picture past the layer", {16, 16, VexFull, 0, ramp}, all},
        {"pixels", {16, 16, VexPixels, 3, {5, 35, 0, 0, 7, 255, 0, 0, 9, 0, 1, 0}}, {{3, 2, 5}, {15, 15, 7}}},
        {"pixels, count 0", {16, 16, VexPixels, 0, {5, 35, 0, 0}}, {}},
        {"2 x 2 blocks",
         {16, 16, VexBlocks2, 2, {62, 0, 0, 1, 2, 3, 4, 255, 0, 0, 5, 6, 7, 8}},
         {{14, 3, 1}, {15, 3, 2}, {14, 4, 3}, {15, 4, 4}, {15, 15, 5}}},
        {"4 x 4 blocks",
         {16, 16, VexBlocks4, 2, {1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                  4, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1,  1,  1,  1,  1}},
         join({row(4, 8, {1, 2, 3, 4}), row(4, 9, {5, 6, 7, 8}), row(4, 10, {9, 10, 11, 12}),
               row(4, 11, {13, 14, 15, 16})})},
        {"rectangle with y1 = y0", {16, 16, VexRectangle, 1, {2, 0, 5, 0, 5, 0, 5, 0, 1, 2, 3}}, row(2, 5, {1, 2, 3})},
        {"rectangle past the corner",
         {16, 16, VexRectangle, 1, {14, 0, 14, 0, 18, 0, 17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
         {{14, 14, 1}, {15, 14, 2}, {14, 15, 5}, {15, 15, 6}}},
        {"runs",
         {16, 16, VexRuns, 2, {1, 0, 3, 0, 2, 0, 0xA, 0xB, 2, 0, 15, 0, 3, 0, 1, 2, 3}},
         {{3, 1, 0xA}, {4, 1, 0xB}, {15, 2, 1}}},
        {"another type", {16, 16, 5, 4, {1, 2, 3, 4, 5, 6, 7, 8}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLayer256* layer = Keep(create_layer256(16, 16, "test"));
        // Fills and later compares the data as one block, which relies on the rows of this layer
        // lying 16 bytes apart.
        std::memset(layer->data, 0xEE, 256);
        std::vector<uint8_t> expected(256, 0xEE);
        for (const Change& ch : c.changes) expected[ch.y * 16 + ch.x] = ch.value;
        TFrame frame;
        frame.chunkType = c.frame.type;
        frame.count = c.frame.count;
        frame.dataSize = static_cast<int32_t>(c.frame.data.size());
        frame.data = c.frame.data;
        // The frame is put together by hand, with a data size that matches the data; only the
        // positions and counts inside the chunk are put to the test.
        ApplyVexChunk(frame, *layer);
        EXPECT_EQ(std::vector<uint8_t>(layer->data, layer->data + 256), expected);
    }
}

TEST_P(VexVideo, GoingBackReplaysFromTheFirstFrameOverTheLayer) {
    // Frame i sets pixel (i, 0) to i + 1, and frame 4 overwrites pixel (1, 0).
    std::vector<VexFrameSpec> frames;
    for (int i = 0; i < 6; ++i) frames.push_back(VexPixelFrame(i, 0, static_cast<uint8_t>(i + 1)));
    // Takes the place of the frame that would have set pixel (4, 0), so that pixel is set by no
    // frame at all.
    frames[4] = VexPixelFrame(1, 0, 99);
    pack.files["intro\\clip.vxx"] = VexClip(frames);
    TVexVideo video;
    video.Load("intro\\clip.vxx");
    ASSERT_TRUE(video.Loaded());
    ASSERT_EQ(video.FrameCount(), 6);
    EXPECT_EQ(video.Width(), 16);
    const TFrame& first = video.Frame(0);
    // The fields named unused are still read and kept, with the values the clip builder writes
    // there.
    EXPECT_EQ(std::tie(first.unused0, first.unused2, first.unused10),
              std::make_tuple(uint16_t{0x1111}, uint16_t{0x2222}, uint16_t{0x3333}));

    TLayer* target = Target(20, 18, 0x1234);
    // Nothing has been applied yet, so frames 0 to 5 are applied in turn before the layer is
    // drawn; frame 4 comes after frame 1, which leaves 99 in pixel (1, 0).
    video.Draw(5, target);
    EXPECT_EQ(Px(target, 1, 0), VexColour(99));
    EXPECT_EQ(Px(target, 5, 0), VexColour(6));
    // No frame sets this pixel: it shows that a new work layer starts out as index 0.
    EXPECT_EQ(Px(target, 6, 0), VexColour(0));
    EXPECT_EQ(Px(target, 16, 0), 0x1234);  // the target past the clip is left alone
    // Frame 5 was the last one applied, and frames hold only changes, so going back cannot undo
    // them. Frames 0 to 2 are applied again over what is there.
    video.Draw(2, target);
    EXPECT_EQ(video.LastApplied(), 2);
    EXPECT_EQ(Px(target, 1, 0), VexColour(2));  // frame 1 again
    EXPECT_EQ(Px(target, 3, 0), VexColour(4));  // kept from before: the layer is not cleared
    EXPECT_EQ(Px(target, 5, 0), VexColour(6));

    // The old picture is wiped from the target first, otherwise a wrong draw of the same pixels
    // would go unnoticed.
    std::fill(target->pixels, target->pixels + (target->pitch / 2) * 18, uint16_t{0x1234});
    // The valid numbers are 0 to 5. One past either end draws nothing and leaves the last applied
    // frame as it was, so the next draw carries on from there.
    video.Draw(6, target);
    video.Draw(-1, target);
    EXPECT_EQ(Px(target, 0, 0), 0x1234);
    EXPECT_EQ(video.LastApplied(), 2);
}

// One video object goes through all the clips, so each load has to replace the clip before it, and
// the work layer must not keep the old size.
TEST_P(VexVideo, TheWorkLayerFollowsTheClipSizeAndAMissingClipDrawsNothing) {
    pack.files["a.vxx"] = VexClip({VexPixelFrame(0, 0, 1)});
    pack.files["b.vxx"] = VexClip({{8, 4, VexFull, 0, std::vector<uint8_t>(32, 7)}});
    // A width of 0 is not refused on loading: the clip has its one frame, but drawing it must
    // leave the target alone.
    pack.files["flat.vxx"] = VexClip({{0, 4, VexFull, 0, std::vector<uint8_t>(32, 7)}});
    TLayer* target = Target(16, 16, 0x1234);
    TVexVideo video;
    video.Load("a.vxx");
    video.Draw(0, target);
    ASSERT_NE(video.WorkLayer(), nullptr);
    EXPECT_EQ(video.WorkLayer()->width, 16);
    video.Load("b.vxx");
    video.Draw(0, target);
    // The layer is asked for again after the draw instead of being kept in a variable, since a
    // clip of another size calls for a different one.
    EXPECT_EQ(std::make_pair(video.WorkLayer()->width, video.WorkLayer()->height), std::make_pair(8, 4));
    EXPECT_EQ(Px(target, 7, 3), VexColour(7));
    // Only the 8 x 4 pixels of the new clip are drawn; x = 8 is the first column beyond them.
    EXPECT_EQ(Px(target, 8, 3), VexColour(0));  // left from clip a

    // From here on nothing may be drawn, so one check of the whole target at the end covers the
    // flat, the oversized and the missing clip.
    std::fill(target->pixels, target->pixels + (target->pitch / 2) * 16, uint16_t{0x1234});
    video.Load("flat.vxx");
    EXPECT_EQ(video.FrameCount(), 1);
    video.Draw(0, target);
    pack.files["huge.vxx"] = VexClip({{0xFFFF, 0xFFFF, VexFull, 0, std::vector<uint8_t>(32, 7)}});
    video.Load("huge.vxx");
    video.Draw(0, target);
    video.Load("missing.vxx");
    EXPECT_FALSE(video.Loaded());
    EXPECT_EQ(video.FrameCount(), 0);
    video.Draw(0, target);
    EXPECT_TRUE(
        std::all_of(target->pixels, target->pixels + (target->pitch / 2) * 16, [](uint16_t p) { return p == 0x1234; }));
}

TEST_P(VexVideo, ADamagedFrameEndsTheLoadingAndKeepsTheFramesBefore) {
    const std::vector<uint8_t> good = VexClip({VexPixelFrame(0, 0, 1), VexPixelFrame(1, 0, 2), VexPixelFrame(2, 0, 3)});
    // The first block is a 4-byte size and a record of 24 bytes: 20 of fields and one 4-byte pixel
    // entry. Within a record the count is at 12 and the data size at 16, which the cases below add
    // to the 4 bytes of the size field.
    const size_t second = VexFileHeaderSize + 4 + 24;  // the size field of the second frame block
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        // How many frames remain. Damage in the second block leaves 1, even though the third is
        // whole, because loading stops there. A count in the file header that is too high leaves
        // the 3 that exist, a negative one leaves none.
        int frames;
    };
    const std::vector<Case> cases = {
        {"record under 20 bytes", second, {19, 0, 0, 0}, 1},
        {"record past the file", second, {0xFF, 0xFF, 0, 0}, 1},
        {"negative record size", second, {0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {"data past its record", second + 4 + 16, {5, 0, 0, 0}, 1},
        {"negative data size", second + 4 + 16, {0xFF, 0xFF, 0xFF, 0xFF}, 1},
        {"count the data cannot hold", second + 4 + 12, {2, 0, 0, 0}, 1},
        {"a frame count past the frames", 0, {0xFF, 0xFF, 0xFF, 0x7F}, 3},
        {"a negative frame count", 0, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = good;
        // Overwrites bytes in place, so the file keeps its length. A data size of 5, for example,
        // is one more than the 24 - 20 = 4 bytes left in the record, and a count of 2 would need 8
        // bytes of pixel entries.
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<ptrdiff_t>(c.at));
        TVexVideo video;
        video.LoadBytes(file);
        // Even with no frame left the clip counts as loaded; code that needs a picture has to look
        // at FrameCount.
        EXPECT_TRUE(video.Loaded());
        EXPECT_EQ(video.FrameCount(), c.frames);
    }
}

// The work layer is made for the first frame's size: a size past the largest screen mode, or a later frame larger
// than the first, is a damaged clip, refused when it is read and before anything is made for it.
TEST_P(VexVideo, AFrameLargerThanAnyScreenOrThanTheClipIsADamagedClip) {
    constexpr uint16_t Max = platform::MaxScreenSide;
    // Far fewer bytes than a 16 x 16 picture needs: a short full picture is no reason to refuse a
    // clip.
    const std::vector<uint8_t> full(32, 7);
    struct Case {
        const char* what;
        std::vector<VexFrameSpec> frames;
        // Unlike the damage in the test before, a later frame that is too large costs the whole
        // clip, including the good first frame. A smaller one is accepted.
        int32_t loadedFrames;  // -1: refused
    };
    const std::vector<Case> cases = {
        {"a first frame of 40000 x 40000", {{40000, 40000, VexFull, 0, {}}}, -1},
        {"a first frame of 65535 x 65535", {{0xFFFF, 0xFFFF, VexFull, 0, full}}, -1},
        {"a first frame wider than any screen", {{Max + 1, 16, VexFull, 0, full}}, -1},
        {"a first frame higher than any screen", {{16, Max + 1, VexFull, 0, full}}, -1},
        {"a second frame wider than the clip", {{16, 16, VexFull, 0, full}, {17, 16, VexFull, 0, full}}, -1},
        {"a second frame higher than the clip", {{16, 16, VexFull, 0, full}, {16, 17, VexFull, 0, full}}, -1},
        {"a first frame as large as a screen can be", {{Max, Max, VexFull, 0, full}}, 1},
        {"a second frame smaller than the clip", {{16, 16, VexFull, 0, full}, {8, 4, VexFull, 0, full}}, 2},
    };
    TLayer* target = Target(16, 16, 0x1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVexVideo video;
        video.LoadBytes(VexClip(c.frames));
        EXPECT_EQ(video.Loaded(), c.loadedFrames >= 0);
        // Turns the -1 of a refused clip into the 0 frames it must report.
        EXPECT_EQ(video.FrameCount(), std::max(c.loadedFrames, 0));
        // Only refused clips are drawn: they must report no size, and the draw must not make a
        // work layer. The accepted clip of the largest size is loaded but not drawn.
        if (c.loadedFrames < 0) {
            EXPECT_EQ(std::make_pair(video.Width(), video.Height()), std::make_pair(0, 0));
            video.Draw(0, target);
            EXPECT_EQ(video.WorkLayer(), nullptr);
        }
    }
}

// Every cut and every changed byte of a clip with three kinds of chunk, drawn frame by frame onto a target
// smaller than the clip that sits inside a guard border.
TEST_P(VexVideo, DamagedClipsLoadOrStopCleanlyAndNeverWritePastTheTarget) {
    const std::vector<uint8_t> good =
        VexClip({{16, 16, VexRectangle, 1, {2, 0, 3, 0, 6, 0, 5, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
                 {16, 16, VexRuns, 2, {1, 0, 3, 0, 2, 0, 0xA, 0xB, 2, 0, 15, 0, 3, 0, 1, 2, 3}},
                 {16, 16, VexBlocks2, 1, {62, 0, 0, 1, 2, 3, 4}}});
    // The target is smaller than the 16 x 16 clip both ways, so each draw has to cut at the right
    // and at the bottom. Around it lie 4 pixels on every side: 18 x 17 pixels in all.
    constexpr int32_t W = 10, H = 9, Guard = 4, Stride = W + 2 * Guard;
    constexpr uint16_t Mark = 0xA5A5;
    std::vector<uint16_t> block(static_cast<size_t>(Stride * (H + 2 * Guard)), Mark);
    TLayer* target = Keep(create_layer_header(W, H, "guarded"));
    // The row step is that of the whole block, 18 pixels or 36 bytes, so the border lies between
    // the rows of the target as well. Pixel (0, 0) is at 4 * 18 + 4 = 76 in the block.
    target->pitch = Stride * 2;
    target->pixels = block.data() + Guard * Stride + Guard;
    target->externalBuffer = block.data();  // not the layer's to free
    // Looks at the border only; the pixels inside may hold anything. The block is not filled again
    // between clips, so a damaged border would stay damaged.
    auto guardIntact = [&] {
        for (int32_t y = 0; y < H + 2 * Guard; ++y)
            for (int32_t x = 0; x < Stride; ++x) {
                const bool inside = y >= Guard && y < Guard + H && x >= Guard && x < Guard + W;
                if (!inside && block[static_cast<size_t>(y * Stride + x)] != Mark) return false;
            }
        return true;
    };
    // Plays a clip from start to end with a new video object. The last draw goes back to frame 0,
    // which runs the replay; with no frames left it checks that drawing an empty clip does no
    // harm.
    auto play = [&](const std::vector<uint8_t>& file) {
        TVexVideo video;
        video.LoadBytes(file);
        for (int32_t n = 0; n < video.FrameCount(); ++n) video.Draw(n, target);
        video.Draw(0, target);
        return guardIntact();
    };
    // The whole clip comes first, so that a failure further down is due to the damage and not to
    // the setup.
    ASSERT_TRUE(play(good));
    for (size_t cut = 0; cut < good.size(); ++cut)
        ASSERT_TRUE(play(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)))) << cut;
    // Three values for each byte: the smallest, the largest, and the byte with its top bit
    // flipped, which changes the sign when it is the high byte of a signed field. This reaches
    // sizes, counts, positions and palette alike.
    for (size_t at = 0; at < good.size(); ++at)
        for (uint8_t value : {uint8_t{0}, uint8_t{0xFF}, static_cast<uint8_t>(good[at] ^ 0x80)}) {
            std::vector<uint8_t> file = good;
            file[at] = value;
            // Stops at the first clip that touches the border and names the byte and the value
            // that led to it.
            ASSERT_TRUE(play(file)) << at << " = " << int(value);
        }
}

}  // namespace
}  // namespace engine

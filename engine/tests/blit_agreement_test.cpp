// Every fast blitter against the plain reference drawing: random frames of random codes, random positions (far and
// negative ones included), random clip rectangles, both pixel formats. The layers must agree word for word, pixel
// plane, z-plane and row padding alike, and the counted drawing must give the same counts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/blit_depth.h"
#include "engine/blit_direct.h"
#include "engine/blit_palette.h"
#include "engine/blit_shadow.h"
#include "engine/frame_encode.h"
#include "engine/pixel_format.h"
#include "engine/reference_draw.h"
#include "engine/tests/frame_fixture.h"

namespace engine {
namespace {

using namespace testing;
using M = ReferenceMode;

// What one random case hands to both drawings.
struct Args {
    // The same frame reaches the two drawings in two forms: the fast routines read these encoded
    // bytes, the references read the decoded picture in the next field.
    const uint8_t* data;
    const FramePicture* frame;
    BlitPlacement place;
    const uint16_t* palette;
    // extra is used only by the dither rows. tint is handed to the 'Z' references alone; the fast
    // side is given the same colour through the global WaterTintColor.
    uint16_t depth, extra, tint;
    // Only the fast floating routines take the view from here. The references get it through their
    // ReferenceTarget.
    FloatingView view;
    // Chooses between the _565 and _555 variants where a routine has both. The other routines are
    // called the same way for either format.
    bool is565;
    size_t size;  // of the frame data

    // The frame's span list, for the routines that draw from one.
    ZSpans Spans() const { return MakeZSpans({data, size}, place.width, place.height); }
};

// One row of the table: a fast routine and the reference call that must give the same layer. A
// span routine has the same reference as its plain namesake, so both are held to one result.
struct Routine {
    const char* name;
    // Selects the frame coding: the test passes it to the generator, the validator and the
    // decoder, so it must match what the fast routine reads.
    char letter;
    // Makes RandomCase fill in a view and tells the reference target to treat the layer as
    // floating.
    bool floating;
    std::function<void(const Args&, TestPlanes&, int32_t& shown, int32_t& hidden)> fast;
    // Only the counted rows pass the counts on; the other 'Z' rows give nullptr instead.
    std::function<void(const Args&, const ReferenceTarget&, ReferenceCounts*)> reference;
};

// Lambda heads shared by the rows, so that a row holds just the two calls. The counters are marked
// maybe_unused because only the counted rows touch them. Both macros are undefined again after the
// table.
#define FAST [](const Args& a, TestPlanes& t, [[maybe_unused]] int32_t& shown, [[maybe_unused]] int32_t& hidden)
#define REF [](const Args& a, const ReferenceTarget& t, [[maybe_unused]] ReferenceCounts* counts)

// The table is built on the first call and then reused. The test walks it in order with one random
// generator, so adding or moving a row also changes which random cases the other rows get.
const std::vector<Routine>& Routines() {
    static const std::vector<Routine> routines = {
        {"blit_a", 'A', false, FAST{(a.is565 ? blit_a_565 : blit_a_555)(a.data, t.pixels(), t.pitch, a.place);
}
, REF {
    ReferenceDrawA(*a.frame, t, a.place, M::Plain, a.depth);
}
}  // namespace
, {"blit_a_z", 'A', false,
   FAST{(a.is565 ? blit_a_z_565 : blit_a_z_555)(a.data, t.pixels(), t.pitch, t.zOffset, a.place, a.depth);
}  // namespace engine
, REF {
    ReferenceDrawA(*a.frame, t, a.place, M::RowDepth, a.depth);
}
}
, {"blit_a_zfix", 'A', false,
   FAST{(a.is565 ? blit_a_zfix_565 : blit_a_zfix_555)(a.data, t.pixels(), t.pitch, t.zOffset, a.place, a.depth);
}
, REF {
    ReferenceDrawA(*a.frame, t, a.place, M::FixedDepth, a.depth);
}
}
, {"blit_e", 'E', false, FAST{(a.is565 ? blit_e_565 : blit_e_555)(a.data, t.pixels(), t.pitch, a.palette, a.place);
}
, REF {
    ReferenceDrawE(*a.frame, t, a.place, a.palette);
}
}
, {"blit_x", 'X', false, FAST{blit_x(a.data, t.pixels(), t.pitch, a.palette, a.place);
}
, REF {
    ReferenceDrawX(*a.frame, t, a.place, a.palette, M::Plain);
}
}
, {"blit_x_half", 'X', false,
   FAST{(a.is565 ? blit_x_half_565 : blit_x_half_555)(a.data, t.pixels(), t.pitch, a.palette, a.place);
}
, REF {
    ReferenceDrawX(*a.frame, t, a.place, a.palette, M::Half);
}
}
, {"blit_c", 'C', false, FAST{blit_c(a.data, t.pixels(), t.pitch, a.palette, a.place);
}
, REF {
    ReferenceDrawX(*a.frame, t, a.place, a.palette, M::ColourKey);
}
}
, {"blit_q", 'Q', false, FAST{blit_q(a.data, t.pixels(), t.pitch, a.palette, a.place);
}
, REF {
    ReferenceDrawQ(*a.frame, t, a.place, a.palette);
}
}
, {"blit_s", 'S', false, FAST{(a.is565 ? blit_s_565 : blit_s_555)(a.data, t.pixels(), t.pitch, a.place);
}
, REF {
    ReferenceDrawS(*a.frame, t, a.place, M::Plain, a.depth);
}
}
, {"blit_s_z", 'S', false,
   FAST{(a.is565 ? blit_s_z_565 : blit_s_z_555)(a.data, t.pixels(), t.pitch, t.zOffset, a.place, a.depth);
}
, REF {
    ReferenceDrawS(*a.frame, t, a.place, M::RowDepth, a.depth);
}
}
, {"blit_s_z_float", 'S', true, FAST{blit_s_z_float(a.data, t.pixels(), t.pitch, t.zOffset, a.place, a.depth, a.view);
}
, REF {
    ReferenceDrawS(*a.frame, t, a.place, M::RowDepth, a.depth);
}
}
, {"blit_m", 'M', false, FAST{blit_m(a.data, t.pixels(), t.pitch, a.place);
}
, REF {
    ReferenceDrawM(*a.frame, t, a.place);
}
}
, {"blit_z", 'Z', false, FAST{blit_z(a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Plain, a.depth, 0, a.tint, nullptr);
}
}
, {"blit_z_test", 'Z', false, FAST{blit_z_test(a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Test, a.depth, 0, a.tint, nullptr);
}
}
, {"blit_z_mark", 'Z', false, FAST{blit_z_mark(a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Mark, a.depth, 0, a.tint, nullptr);
}
}
, {"blit_z_counted", 'Z', false,
   FAST{blit_z_counted(a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth, shown, hidden);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Counted, a.depth, 0, a.tint, counts);
}
}
, {"blit_z_dither1", 'Z', false,
   FAST{blit_z_dither1(a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth, a.extra);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Dither1, a.depth, a.extra, a.tint, nullptr);
}
}
, {"blit_z_dither2", 'Z', false,
   FAST{blit_z_dither2(a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth, a.extra);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Dither2, a.depth, a.extra, a.tint, nullptr);
}
}
, {"blit_z_dither3", 'Z', false,
   FAST{blit_z_dither3(a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth, a.extra);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Dither3, a.depth, a.extra, a.tint, nullptr);
}
}
, {"blit_z_float", 'Z', true,
   FAST{blit_z_float(a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth, a.view);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Plain, a.depth, 0, a.tint, nullptr);
}
}
, {"blit_z spans", 'Z', false,
   FAST{blit_z_spans(a.Spans(), a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Plain, a.depth, 0, a.tint, nullptr);
}
}
, {"blit_z_test spans", 'Z', false,
   FAST{blit_z_test_spans(a.Spans(), a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Test, a.depth, 0, a.tint, nullptr);
}
}
, {"blit_z_mark spans", 'Z', false,
   FAST{blit_z_mark_spans(a.Spans(), a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Mark, a.depth, 0, a.tint, nullptr);
}
}
, {"blit_z_counted spans", 'Z', false,
   FAST{blit_z_counted_spans(a.Spans(), a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth, shown,
                             hidden);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Counted, a.depth, 0, a.tint, counts);
}
}
, {"blit_z_dither1 spans", 'Z', false,
   FAST{blit_z_dither1_spans(a.Spans(), a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth, a.extra);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Dither1, a.depth, a.extra, a.tint, nullptr);
}
}
, {"blit_z_dither2 spans", 'Z', false,
   FAST{blit_z_dither2_spans(a.Spans(), a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth, a.extra);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Dither2, a.depth, a.extra, a.tint, nullptr);
}
}
, {"blit_z_dither3 spans", 'Z', false,
   FAST{blit_z_dither3_spans(a.Spans(), a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth, a.extra);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Dither3, a.depth, a.extra, a.tint, nullptr);
}
}
, {"blit_z_float spans", 'Z', true,
   FAST{blit_z_float_spans(a.Spans(), a.data, t.pixels(), t.pitch, t.zOffset, a.palette, a.place, a.depth, a.view);
}
, REF {
    ReferenceDrawZ(*a.frame, t, a.place, a.palette, M::Plain, a.depth, 0, a.tint, nullptr);
}
}
,
}
;
return routines;
}

#undef FAST
#undef REF

// The random choices for one drawing. The layer size and padding shape the test's planes, the rest
// goes into Args.
struct Case {
    uint16_t width, height;
    BlitPlacement place;
    FloatingView view;
    int32_t layerWidth, layerHeight, pad;
    uint16_t depth, extra, tint;
};

// Draws the geometry and depths of one case. Each choice advances the shared generator, so
// inserting, removing or reordering a draw changes all the cases that follow.
Case RandomCase(Rng& rng, bool floating) {
    // Zeroing matters for two members: view stays zero for a routine that is not floating, and
    // tint is left for the test to fill in.
    Case k{};
    k.layerWidth = int32_t(Pick(rng, 1, 60));
    k.layerHeight = int32_t(Pick(rng, 1, 40));
    k.pad = int32_t(Pick(rng, 0, 3));
    if (Chance(rng, 5)) {
        k.width = uint16_t(Pick(rng, 100, 400));  // wide and flat: long runs, 'A' code 0 runs
        k.height = uint16_t(Pick(rng, 1, 4));
    } else {
        // In about 3 of 100 cases the lower bound drops to 0, which lets in frames without columns
        // or, by the separate draw below, without rows.
        k.width = uint16_t(Pick(rng, Chance(rng, 3) ? 0 : 1, 36));
        k.height = uint16_t(Pick(rng, Chance(rng, 3) ? 0 : 1, 36));
    }
    BlitPlacement& p = k.place;
    p.width = k.width;
    p.height = k.height;
    // Small offsets, -40 to 40. They are taken out of the position again below, so that the sum of
    // the two lands near the layer.
    p.offsetX = int16_t(int32_t(Pick(rng, 0, 80)) - 40);
    p.offsetY = int16_t(int32_t(Pick(rng, 0, 80)) - 40);
    // The frame's top-left from just off the left or top edge to just off the right or bottom one.
    p.x = int32_t(Pick(rng, 0, uint32_t(k.layerWidth + k.width + 2))) - k.width - 1 - p.offsetX;
    // Position plus offset runs from -height - 1 to layerHeight + 1. A frame 10 high on a layer 40
    // high starts at -11 to 41, while only starts from -9 to 39 touch the layer, so near misses
    // occur on both sides.
    p.y = int32_t(Pick(rng, 0, uint32_t(k.layerHeight + k.height + 2))) - k.height - 1 - p.offsetY;
    if (Chance(rng, 4)) p.x = int32_t(Pick(rng, 0, UINT32_MAX));  // far, either sign
    if (Chance(rng, 4)) p.y = int32_t(Pick(rng, 0, UINT32_MAX));
    // The position was worked out with the old offset, so a replaced one shifts the frame by the
    // difference, often right off the layer.
    if (Chance(rng, 3)) p.offsetX = int16_t(Pick(rng, 0, 0xFFFF));
    if (Chance(rng, 3)) p.offsetY = int16_t(Pick(rng, 0, 0xFFFF));
    // Half the cases clip to the whole layer, the rest to a part that keeps at least half of each side.
    p.clipLeft = p.clipTop = 0;
    p.clipWidth = k.layerWidth;
    p.clipHeight = k.layerHeight;
    if (Chance(rng, 50)) {
        // The left edge is chosen first and the width is cut from what remains, so the clip cannot
        // reach past the layer. With a layer 40 wide and a left edge of 20, 20 columns remain and
        // up to 10 of them are cut.
        p.clipLeft = int32_t(Pick(rng, 0, uint32_t(k.layerWidth / 2)));
        p.clipWidth = k.layerWidth - p.clipLeft - int32_t(Pick(rng, 0, uint32_t((k.layerWidth - p.clipLeft) / 2)));
        p.clipTop = int32_t(Pick(rng, 0, uint32_t(k.layerHeight / 2)));
        p.clipHeight = k.layerHeight - p.clipTop - int32_t(Pick(rng, 0, uint32_t((k.layerHeight - p.clipTop) / 2)));
        // An empty clip must leave the layer and the counters untouched.
        if (Chance(rng, 5)) p.clipWidth = 0;
    }
    // The view's origin lies inside the layer; its sides are at least 1, so the subtractions
    // cannot wrap. As the clip is never wider than the layer, the floating routines have no cause
    // to throw for a span that would wrap onto itself.
    if (floating)
        k.view = {int32_t(Pick(rng, 0, uint32_t(k.layerWidth - 1))), int32_t(Pick(rng, 0, uint32_t(k.layerHeight - 1))),
                  k.layerWidth, k.layerHeight};
    k.depth = uint16_t(Pick(rng, 0, 0xFFFF));
    k.extra = uint16_t(Pick(rng, 0, 0xFFFF));
    return k;
}

// True when the frame and the clip rectangle share no pixel, worked out apart from both drawings.
// The edges are half open: a frame 10 wide at -10 ends at 0 and misses a clip that starts at 0. A
// frame of width or height 0 gives true as well.
bool ClipsToNothing(const Case& k) {
    const BlitPlacement& p = k.place;
    // The sums need 64 bits, since x may be anywhere in the 32-bit range: 2147483647 plus an
    // offset of 100 would overflow.
    int64_t fx = int64_t(p.x) + p.offsetX, fy = int64_t(p.y) + p.offsetY;
    return std::max<int64_t>(fx, p.clipLeft) >= std::min<int64_t>(fx + p.width, int64_t(p.clipLeft) + p.clipWidth) ||
           std::max<int64_t>(fy, p.clipTop) >= std::min<int64_t>(fy + p.height, int64_t(p.clipTop) + p.clipHeight);
}

// The parameter is the pixel format, true for 565.
class BlitAgreement : public ::testing::TestWithParam<bool> {
protected:
    // The pixel format is a global that the test sets, so it is put back here, also after a failed
    // assertion, before another test can draw with it.
    void TearDown() override {
        ScreenIs565 = false;
        ResetDepthBlitState();
    }
};
INSTANTIATE_TEST_SUITE_P(Formats, BlitAgreement, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "F565" : "F555"; });

TEST_P(BlitAgreement, FastRoutinesDrawAsTheReference) {
    const bool is565 = GetParam();
    // Must be set before any drawing, because many fast routines have no variant per format and
    // are not passed it.
    ScreenIs565 = is565;
    // A fixed seed for each format makes a failing case number come up again with the same data on
    // the next run.
    Rng rng(is565 ? 565 : 555);
    const auto& routines = Routines();
    // Counts the cases in which the fast routine altered a word. The limit at the end, 4900, is 35
    // percent of the 14000 cases.
    int changed = 0;
    // The table has 28 rows, so each routine gets 500 cases per format.
    for (int n = 0; n < 14000; ++n) {
        const Routine& routine = routines[n % routines.size()];
        Case k = RandomCase(rng, routine.floating);
        std::vector<uint8_t> bytes = RandomFrameData(routine.letter, k.width, k.height, is565, rng);
        // A quarter of the depth frames nearly opaque: long runs, which the span drawings take eight at a time.
        if (routine.letter == 'Z' && Chance(rng, 25)) {
            FramePicture dense(k.width, k.height);
            for (FramePixel& p : dense.pixels) {
                p.opaque = !Chance(rng, 4);
                // Index 0 is left out because a word with a zero low byte means a run of
                // transparent pixels, not a pixel: 0x0500 skips five.
                p.index = uint8_t(Pick(rng, 1, 255));
                p.height = uint8_t(Pick(rng, 0, 255));
            }
            bytes = EncodeFrame('Z', dense);
        }
        // Checks the generated bytes before anything draws, so that bad test data is not mistaken
        // for a blitter's mistake.
        ASSERT_NO_THROW(ValidateFrame(routine.letter, k.width, k.height, bytes)) << routine.name;
        FramePicture decoded = DecodeFrame(routine.letter, k.width, k.height, bytes);
        ExactBytes data(bytes);

        uint16_t palette[256];
        for (uint16_t& c : palette) c = RandomPixel(rng, is565);
        k.tint = RandomPixel(rng, is565);
        // The fast routines find the tint in this global while the reference gets it as an
        // argument, so both must be set from the same value.
        WaterTintColor = k.tint;

        TestPlanes fast(k.layerWidth, k.layerHeight, k.pad);
        // A random pixel would seldom equal the colour key, so for 'C' about half the pixel words
        // are set to it.
        bool keyed = routine.letter == 'C';
        for (size_t i = 0; i < fast.words.size(); ++i) {
            // zOffset counts bytes and a word has two, so an offset of 16 makes word 8 the first
            // depth word.
            bool depthWord = i >= size_t(fast.zOffset / 2);
            // Depth words near the drawing depth give both outcomes of the tests often.
            fast.words[i] = depthWord
                                ? uint16_t(Chance(rng, 50) ? Pick(rng, 0, 0xFFFF) : k.depth + Pick(rng, 0, 80) - 40)
                            : keyed && Chance(rng, 50) ? ColourKeyPixel
                                                       : RandomPixel(rng, is565);
        }
        // The copy has to be taken before the fast routine runs, so that both drawings start from
        // the same words.
        TestPlanes reference = fast;
        const std::vector<uint16_t> before = fast.words;

        // No count can be -7, so the value shows whether the routine wrote its counters at all.
        int32_t shown = -7, hidden = -7;
        Args args{data.data(), &decoded, k.place, palette, k.depth, k.extra, k.tint, k.view, is565, data.size};
        routine.fast(args, fast, shown, hidden);
        ReferenceTarget target{reference.pixels(), reference.pitch, reference.zOffset, is565, routine.floating, k.view};
        ReferenceCounts counts;
        routine.reference(args, target, &counts);
        if (fast.words != before) ++changed;

        std::string what = std::string(routine.name) + " case " + std::to_string(n) + ": frame " +
                           std::to_string(k.width) + "x" + std::to_string(k.height) + " at " +
                           std::to_string(k.place.x) + "," + std::to_string(k.place.y);
        ASSERT_EQ(fast.words, reference.words) << what;
        // The prefix matches both the plain counted routine and its span version.
        if (std::string(routine.name).starts_with("blit_z_counted")) {
            // When nothing is visible the fast routine must leave its counters alone, so they are
            // checked against the starting value and not against the reference's counts.
            if (ClipsToNothing(k)) {
                ASSERT_EQ(shown, -7) << what;
                ASSERT_EQ(hidden, -7) << what;
            } else {
                ASSERT_EQ(shown, counts.shown) << what;
                ASSERT_EQ(hidden, counts.hidden) << what;
            }
        }
    }
    // A good share of the cases must change the layer, or the comparison says little.
    EXPECT_GT(changed, 4900);
}

}  // namespace
}  // namespace engine

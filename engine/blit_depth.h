// Blitters of depth sprites ('Z' frames: a row table of 16-bit words; low byte 0 a run of (high byte) transparent
// pixels, else one pixel of palette[low byte] whose height value is the high byte). They draw onto layers with a
// z-plane: a pixel of height h drawn at depth d has the depth v = h + d (16 bits); it is in front where
// (v AND 255) >= (depth word AND 255), unsigned.
//   blit_z          in front: depth word := v, pixel := palette[i]
//   blit_z_test     in front: pixel := palette[i]; the z-plane is never written (a negative depth's magnitude)
//   blit_z_mark     as blit_z; a hidden pixel over a depth word with a mark bit (0xC000) becomes half of
//                   palette[i] + half of WaterTintColor, the depth word unchanged
//   blit_z_counted  as blit_z_mark, counting shown pixels (in front or blended) and hidden ones
//   blit_z_dither*  as blit_z with v = h + depth + extra, only for the pixels the pattern keeps
//   blit_z_float    as blit_z on a floating layer (clip in view coordinates)
// The halving of the blends takes the masks of ScreenIs565 at each call.
//
// Each blitter has a twin named with "_spans" that draws from the frame's span list (MakeZSpans): the same drawing,
// but the rows are entered through their opaque runs, so the transparent parts and the clipped columns cost nothing
// and the inner loop is a depth compare and a store over a run.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/blit_common.h"

namespace engine {

// The screen pixel that hidden parts over marked depth are tinted with: the map's water colour. 0 at start.
extern uint16_t WaterTintColor;
// The see-through mode, set by the sprite code for each composite sprite: while it is on, picture sets draw 'Z'
// frames with blit_z_mark instead of blit_z. Off at start.
extern bool ZFrameMode;
// Both back to their start values. For tests.
void ResetDepthBlitState();

// The opaque runs of a 'Z' frame, row by row and left to right: a run is `length` pixels from frame column `column`
// whose pixel words follow each other in the frame data from byte `at` on. Columns at or past the frame's width are
// left out, as the drawing never reaches them.
struct ZSpans {
    struct Run {
        uint16_t column = 0;
        uint16_t length = 0;
        uint32_t at = 0;
    };
    // height + 1 entries: the runs of row r are runs[rowRuns[r]] .. runs[rowRuns[r + 1] - 1].
    std::vector<uint32_t> rowRuns;
    std::vector<Run> runs;
    // The data the list was made from, so that a frame whose data was replaced draws from the data itself.
    const uint8_t* source = nullptr;
    size_t sourceSize = 0;

    bool MadeFrom(std::span<const uint8_t> data) const {
        return !rowRuns.empty() && source == data.data() && sourceSize == data.size();
    }
};

// The span list of 'Z' frame data that has passed ValidateFrame for the same width and height; empty for an empty
// frame.
ZSpans MakeZSpans(std::span<const uint8_t> data, uint16_t width, uint16_t height);

void blit_z(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
            const BlitPlacement& place, uint16_t depth);
void blit_z_test(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                 const BlitPlacement& place, uint16_t depth);
void blit_z_mark(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                 const BlitPlacement& place, uint16_t depth);
// Writes both counts (shown, hidden) at the end of a call that draws anything; leaves them untouched when the frame
// lies wholly outside the clip. Transparent pixels and pixels outside the clip are not counted.
void blit_z_counted(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                    const BlitPlacement& place, uint16_t depth, int32_t& shown, int32_t& hidden);
// The patterns, with y the layer row and w the place of the pixel's depth word in 16-bit words from the start of
// the layer's memory: 1 skips pixels where y is odd and w even (three quarters stay); 2 skips where w + y is odd
// (a checkerboard); 3 skips where y is odd or w + y is odd (a quarter stays). Skipped pixels are not tested.
void blit_z_dither1(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                    const BlitPlacement& place, uint16_t depth, uint16_t extraDepth);
void blit_z_dither2(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                    const BlitPlacement& place, uint16_t depth, uint16_t extraDepth);
void blit_z_dither3(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                    const BlitPlacement& place, uint16_t depth, uint16_t extraDepth);
// Rows wrap at the layer's height; a span that crosses the physical right edge is drawn in two passes. Raises
// EPicException "try ground_fastscroll:=false!" when the clipped span is wider than the layer, before drawing.
void blit_z_float(const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset, const uint16_t* palette,
                  const BlitPlacement& place, uint16_t depth, const FloatingView& view);

// The same drawings from a frame's span list; `data` is the frame data the list was made from.
void blit_z_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                  const uint16_t* palette, const BlitPlacement& place, uint16_t depth);
void blit_z_test_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                       const uint16_t* palette, const BlitPlacement& place, uint16_t depth);
void blit_z_mark_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                       const uint16_t* palette, const BlitPlacement& place, uint16_t depth);
void blit_z_counted_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                          const uint16_t* palette, const BlitPlacement& place, uint16_t depth, int32_t& shown,
                          int32_t& hidden);
void blit_z_dither1_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                          const uint16_t* palette, const BlitPlacement& place, uint16_t depth, uint16_t extraDepth);
void blit_z_dither2_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                          const uint16_t* palette, const BlitPlacement& place, uint16_t depth, uint16_t extraDepth);
void blit_z_dither3_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                          const uint16_t* palette, const BlitPlacement& place, uint16_t depth, uint16_t extraDepth);
void blit_z_float_spans(const ZSpans& spans, const uint8_t* data, uint16_t* pixels, int32_t pitch, int32_t zOffset,
                        const uint16_t* palette, const BlitPlacement& place, uint16_t depth, const FloatingView& view);

}  // namespace engine

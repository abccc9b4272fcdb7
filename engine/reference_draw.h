// Plain, slow drawing of decoded frames, one routine per encoding, written pixel by pixel from the rules of each
// frame type (channels taken apart and scaled one by one). The fast blitters must give exactly the same layers;
// tests compare them on random frames.
#pragma once

#include <cstdint>

#include "engine/blit_common.h"
#include "engine/frame_formats.h"

namespace engine {

// The layer memory a reference routine draws into. A floating target maps view pixel (x, y) to physical
// ((x + originX) mod layerWidth, (y + originY) mod layerHeight); a plain one draws at the view position.
struct ReferenceTarget {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    int32_t zOffset = 0;
    bool is565 = true;
    bool floating = false;
    FloatingView view;
};

enum class ReferenceMode {
    Plain,       // 'A', 'E', 'Q', 'S', 'M', 'X', 'Z': the drawing without a depth
    Half,        // 'X' at 50 per cent
    ColourKey,   // 'X' data drawn as 'C'
    RowDepth,    // 'A' and 'S' with the per-row depth
    FixedDepth,  // 'A' with a constant depth
    Test,        // 'Z' without writing the z-plane
    Mark,        // 'Z' tinting hidden pixels over marked depth
    Counted,     // 'Z' as Mark, counting
    Dither1,
    Dither2,
    Dither3,
};

struct ReferenceCounts {
    int32_t shown = 0;
    int32_t hidden = 0;
};

void ReferenceDrawA(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    ReferenceMode mode, uint16_t depth);
void ReferenceDrawE(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    const uint16_t* palette);
void ReferenceDrawX(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    const uint16_t* palette, ReferenceMode mode);
void ReferenceDrawQ(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    const uint16_t* palette);
void ReferenceDrawS(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    ReferenceMode mode, uint16_t depth);
void ReferenceDrawM(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place);
// Counts are added into `counts` when given.
void ReferenceDrawZ(const FramePicture& frame, const ReferenceTarget& target, const BlitPlacement& place,
                    const uint16_t* palette, ReferenceMode mode, uint16_t depth, uint16_t extraDepth,
                    uint16_t waterTint, ReferenceCounts* counts);

}  // namespace engine

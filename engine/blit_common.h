// What every frame blitter takes besides the frame data and the layer memory: where the frame goes and the clip.
//   Layer pixel (column c, row r) lies at pixels + r * pitch + 2 * c (bytes); its depth word, where the routine uses
//   one, at that address + the z-plane offset.
//   The frame's top-left pixel lands at (x + offsetX, y + offsetY) and the frame covers width x height pixels from
//   there; only the part inside the clip rectangle (left and top inclusive, clipLeft + clipWidth and
//   clipTop + clipHeight exclusive) is drawn, and a frame wholly outside it reads none of its data.
// Clipping is computed in 64 bits, so any position works: far and negative positions draw nothing, never a wrapped
// picture. The frame data must have passed ValidateFrame (engine/frame_formats.h) for the same letter, width and
// height; the blitters themselves do no checks.
#pragma once

#include <cstdint>

namespace engine {

struct BlitPlacement {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int32_t clipLeft = 0;
    int32_t clipTop = 0;
    int32_t clipWidth = 0;
    int32_t clipHeight = 0;
};

// A floating layer: view pixel (x, y) is stored at physical ((x + originX) mod layerWidth,
// (y + originY) mod layerHeight). The clip rectangle of a floating blit is in view coordinates.
struct FloatingView {
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t layerWidth = 0;
    int32_t layerHeight = 0;
};

}  // namespace engine

// The composed ground of the map, kept in blocks of GroundBlockSize x GroundBlockSize map pixels: the terrain tiles
// with the ground cover over them, colours and depth, exactly as the ground layer draws them. A redraw of the view's
// ground copies from the blocks instead of drawing the tiles and blitting every grass picture again.
//
// A block is composed the first time a redraw needs it. Each redraw frame it checks the look of every node its cover
// comes from (the remembered cover, trample and grass type, the relief and the shade) against the look it was
// composed with, and composes again only the pixels of the nodes that changed, so nothing the ground layer would
// draw anew can be stale here. Whatever else the composition reads (the terrain, the grass pictures and palettes,
// the edition) drops the whole cache when it changes. Only blocks that terrain tiles cover whole are kept; the rest
// of a rectangle is drawn as the ground layer always drew it. The blocks used longest ago go first when more than
// MaxGroundBlocks would be held. Main thread only; view state, not game state.
#pragma once

#include <cstdint>

#include "core/rect.h"
#include "engine/layer.h"

namespace render {

inline constexpr int32_t GroundBlockSize = 256;
// The blocks held at most (16 MB): a 1024 x 768 view meets 20, the largest map of the full edition holds 270.
inline constexpr int32_t MaxGroundBlocks = 64;

// On at the start; off draws every ground rectangle from the tiles and pictures (the two draw the same).
void SetGroundCacheEnabled(bool on);
bool GroundCacheEnabled();

// Frees every block.
void DropGroundCache();
// The start of a redraw of the ground: the next use of each block checks its nodes again.
void BeginGroundCacheFrame();
// The ground under a rectangle of map pixels (inside the view, even edges) into the floating ground layer, at the
// view origin: copied from the blocks, composed or brought up to date as needed.
void CopyCachedGround(engine::TLayer* groundLayer, const core::Rectangle& worldRect);

// The blocks held and the bytes they hold.
int32_t GroundCacheBlocks();
int64_t GroundCacheBytes();
// What one block holds.
int64_t GroundBlockBytes();

}  // namespace render

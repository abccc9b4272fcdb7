#include "render/ground_cache.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "render/ground_layer.h"
#include "render/terrain_tiles.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"

namespace render {
namespace {

// What the cover of one node is drawn from.
struct CachedNodeLook {
    int32_t c = 0;
    int32_t r = 0;
    uint64_t look = 0;
};

struct GroundBlock {
    int32_t left = 0;
    int32_t top = 0;
    // Terrain tiles with a picture under every pixel: only such a block is kept.
    bool whole = false;
    engine::TLayer* layer = nullptr;
    std::vector<CachedNodeLook> nodes;
    uint32_t checkedFrame = 0;
};

bool gCacheOn = true;
uint32_t gCacheFrame = 1;
// Ordered by block row and column; blocks are freed with the cache.
std::map<std::pair<int32_t, int32_t>, GroundBlock> gBlocks;

uint64_t LookOfNode(const world::tmapnode& n) {
    return uint64_t(n.rememberedCover) | uint64_t(n.rememberedGrowth >> 6) << 8 |
           uint64_t(n.rememberedFlags >> 1) << 10 | uint64_t(uint8_t(n.shade)) << 17 |
           uint64_t(uint8_t(n.relief)) << 25;
}

int32_t BlockFloorDiv(int32_t a, int32_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

core::Rectangle BlockRect(const GroundBlock& b) {
    return {b.left, b.top, b.left + GroundBlockSize, b.top + GroundBlockSize};
}

// Tiles and cover of a part of the block (map pixels, even edges), as the ground layer draws a rectangle.
void ComposeBlockPart(GroundBlock& b, const core::Rectangle& part) {
    const core::Rectangle local = core::WorldRectToView(part, b.left, b.top);
    DrawTerrainRectAt(b.layer, local, b.left, b.top);
    engine::set_new_cliper_r(b.layer, local);
    DrawGroundCoverInto(b.layer, part, b.left, b.top);
    engine::kill_old_cliper(b.layer);
}

// Frees the pictures of the block used longest ago (never one used in this redraw), so that no more than
// MaxGroundBlocks are held however far the view travels.
void MakeRoomForBlock() {
    int32_t held = 0;
    GroundBlock* oldest = nullptr;
    for (auto& [key, block] : gBlocks) {
        if (block.layer == nullptr) continue;
        ++held;
        if (block.checkedFrame != gCacheFrame && (oldest == nullptr || block.checkedFrame < oldest->checkedFrame))
            oldest = &block;
    }
    if (held < MaxGroundBlocks || oldest == nullptr) return;
    engine::free_layer(oldest->layer);
    oldest->nodes = {};
}

void ComposeBlock(GroundBlock& b) {
    const core::Rectangle whole = BlockRect(b);
    MakeRoomForBlock();
    b.layer = engine::create_layer_zbuffer(GroundBlockSize, GroundBlockSize, "ground cache");
    b.nodes.clear();
    ForEachCoverNode(whole, [&b](int32_t c, int32_t r, const world::tmapnode& node) {
        b.nodes.push_back({c, r, LookOfNode(node)});
    });
    ComposeBlockPart(b, whole);
}

// Composes again the pixels of the nodes whose look changed since the block was composed.
void RefreshBlock(GroundBlock& b) {
    const core::Rectangle whole = BlockRect(b);
    for (CachedNodeLook& n : b.nodes) {
        const uint64_t look = LookOfNode(world::MapNode(n.c, n.r));
        if (look == n.look) continue;
        n.look = look;
        core::Rectangle part = world::node2rect(n.c, n.r);
        // Out to even edges: the half-width tiles are drawn by pixel pairs from an even column.
        part.left &= ~1;
        part.top &= ~1;
        part.right = (part.right + 1) & ~1;
        part.bottom = (part.bottom + 1) & ~1;
        core::ClipRect(part, whole);
        if (part.right > part.left && part.bottom > part.top) ComposeBlockPart(b, part);
    }
}

GroundBlock& BlockAt(int32_t bx, int32_t by) {
    auto [it, made] = gBlocks.try_emplace({by, bx});
    GroundBlock& b = it->second;
    if (made) {
        b.left = bx * GroundBlockSize;
        b.top = by * GroundBlockSize;
        b.whole = TerrainCoversRect(BlockRect(b));
    }
    return b;
}

// A part of a block (map pixels) into the floating ground layer at the view origin, colours and depth.
void CopyBlockPart(const GroundBlock& b, engine::TLayer* g, const core::Rectangle& part) {
    const int32_t vx = world::ViewOrigin.x;
    const int32_t vy = world::ViewOrigin.y;
    const int32_t count = part.right - part.left;
    auto wrap = [](int32_t v, int32_t n) { return ((v % n) + n) % n; };
    const int32_t viewX = part.left - vx;
    const int32_t column = g->floatBegin ? wrap(viewX + g->originX, g->width) : viewX;
    const int32_t first = std::min(count, g->width - column);
    const size_t srcPitch = size_t(b.layer->pitch / 2);
    const size_t dstPitch = size_t(g->pitch / 2);
    const uint16_t* srcPixels = b.layer->pixels;
    const uint16_t* srcDepth = engine::LayerZPlane(*b.layer);
    uint16_t* dstDepth = engine::LayerZPlane(*g);
    for (int32_t y = part.top; y < part.bottom; ++y) {
        const int32_t viewY = y - vy;
        const int32_t row = g->floatBegin ? wrap(viewY + g->originY, g->height) : viewY;
        const size_t from = size_t(y - b.top) * srcPitch + size_t(part.left - b.left);
        const size_t to = size_t(row) * dstPitch;
        std::memcpy(g->pixels + to + column, srcPixels + from, size_t(first) * 2);
        std::memcpy(dstDepth + to + column, srcDepth + from, size_t(first) * 2);
        if (first < count) {
            std::memcpy(g->pixels + to, srcPixels + from + first, size_t(count - first) * 2);
            std::memcpy(dstDepth + to, srcDepth + from + first, size_t(count - first) * 2);
        }
    }
}

}  // namespace

void SetGroundCacheEnabled(bool on) {
    gCacheOn = on;
    if (!on) DropGroundCache();
}

bool GroundCacheEnabled() {
    return gCacheOn;
}

void DropGroundCache() {
    for (auto& [key, block] : gBlocks)
        if (block.layer != nullptr) engine::free_layer(block.layer);
    gBlocks.clear();
}

void BeginGroundCacheFrame() {
    ++gCacheFrame;
}

void CopyCachedGround(engine::TLayer* groundLayer, const core::Rectangle& worldRect) {
    if (groundLayer == nullptr) return;
    // Never more than the layer holds: a view rectangle larger than the layer (its size changed, the layer not yet
    // made again) would otherwise run past its rows.
    core::Rectangle r = worldRect;
    core::ClipRect(r, {world::ViewOrigin.x, world::ViewOrigin.y, world::ViewOrigin.x + groundLayer->width,
                       world::ViewOrigin.y + groundLayer->height});
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (world::MapGrid == nullptr || groundLayer->zOffset == 0) {
        DrawGroundRect(r);
        return;
    }
    const int32_t bx0 = BlockFloorDiv(r.left, GroundBlockSize);
    const int32_t by0 = BlockFloorDiv(r.top, GroundBlockSize);
    const int32_t bx1 = BlockFloorDiv(r.right - 1, GroundBlockSize);
    const int32_t by1 = BlockFloorDiv(r.bottom - 1, GroundBlockSize);
    for (int32_t by = by0; by <= by1; ++by)
        for (int32_t bx = bx0; bx <= bx1; ++bx) {
            GroundBlock& b = BlockAt(bx, by);
            core::Rectangle part = r;
            core::ClipRect(part, BlockRect(b));
            if (part.right <= part.left || part.bottom <= part.top) continue;
            if (!b.whole) {
                DrawGroundRect(part);
                continue;
            }
            if (b.layer == nullptr)
                ComposeBlock(b);
            else if (b.checkedFrame != gCacheFrame)
                RefreshBlock(b);
            b.checkedFrame = gCacheFrame;
            CopyBlockPart(b, groundLayer, part);
        }
}

int32_t GroundCacheBlocks() {
    int32_t n = 0;
    for (const auto& [key, block] : gBlocks) n += block.layer != nullptr;
    return n;
}

int64_t GroundBlockBytes() {
    // Colours and depth, a word each.
    return int64_t(GroundBlockSize) * GroundBlockSize * 4;
}

int64_t GroundCacheBytes() {
    int64_t bytes = 0;
    for (const auto& [key, block] : gBlocks)
        if (block.layer != nullptr)
            bytes += block.layer->memory + int64_t(block.nodes.capacity() * sizeof(CachedNodeLook));
    return bytes;
}

}  // namespace render

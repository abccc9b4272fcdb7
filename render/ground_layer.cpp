/*
 * Keeps the visible ground as one floating layer of colours and depth, and copies it under the
 * objects. RedrawGround takes the queued dirty rectangles, fills each from the block cache, the
 * terrain tiles or a plain image, adds the grass, then draws the animated items on top.
 * CopyGroundToObjectLayer later moves parts of that layer to the object layer, plain, fogged,
 * black or through a hex mask. Both work on the single layer held here, so the redraw has to come
 * before the copy. The view reaches this code through the hooks that InstallGroundStage sets.
 */
#include "render/ground_layer.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/edition.h"
#include "core/pak_bitmap.h"
#include "core/text_sources.h"
#include "engine/assets/game_graphics.h"
#include "engine/drawing_state.h"
#include "engine/layer_blit.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "platform/paths.h"
#include "render/ground_cache.h"
#include "render/hex_shapes.h"
#include "render/sprite_palettes.h"
#include "render/terrain_tiles.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/rules_grass.h"

namespace render {

// 0 or 1. The drawing here reads it only when no terrain is loaded, to choose between the
// 256-colour image and black.
uint8_t Ground256Mode = 0;

namespace {

// Depth of bare ground. The clears and the grass pictures use the same value, so both start from
// one level.
constexpr uint16_t FlatDepth = 32;

// Owned here. CreateGroundLayer frees the old layer and makes another, so a pointer taken from
// GroundLayer must not be kept across that call.
engine::TLayer* gLayer = nullptr;
// Scratch mask for rectangles of mixed fog, filled again for each one. It is kept between calls to
// spare the allocation.
std::vector<uint8_t> gMask;
// Set once SetGround256Mode has built the image itself. From then on, each call that turns the
// mode on builds it anew, until FreeGround clears this.
uint8_t gRebuild256 = 0;

// Map pixels to pixels of the view. The result holds only for the current view origin.
core::Rectangle ToView(const core::Rectangle& r) {
    return core::WorldRectToView(r, world::ViewOrigin.x, world::ViewOrigin.y);
}

bool HasArea(const core::Rectangle& r) {
    return r.right > r.left && r.bottom > r.top;
}

// Pads to four digits: 7 gives "0007", and 12345 stays as it is. The size test keeps the unsigned
// subtraction from wrapping for longer numbers.
std::string Pad4(int32_t n) {
    std::string s = std::to_string(n);
    return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

}  // namespace

// Rows: trample state 0..3; columns: cover level 0..15 (level 0 draws nothing).
const std::array<std::array<GrassFrame, 16>, 4> GrassFrameTable = [] {
    // Entries not filled below stay zero, which is what column 0 keeps.
    std::array<std::array<GrassFrame, 16>, 4> t{};
    struct Tail {
        uint8_t state;
        std::array<uint8_t, 7> frames;  // levels 9..15
    };
    // Levels 1..8 take state `low` and frame = level.
    const uint8_t low[4] = {2, 2, 1, 1};
    // One row per trample state, for the levels above 8. State 3, level 12 takes index 3 of the
    // last row: state 1, frame 12. State 2, level 12 gives state 2, frame 10, although its levels
    // 1 to 8 use state 1.
    const Tail tails[4] = {
        {2, {8, 8, 8, 8, 8, 8, 8}},
        {2, {8, 9, 9, 9, 9, 9, 9}},
        {2, {9, 9, 9, 10, 10, 11, 11}},
        {1, {9, 10, 11, 12, 13, 14, 15}},
    };
    for (size_t s = 0; s < 4; ++s) {
        for (uint8_t level = 1; level <= 8; ++level) t[s][level] = {low[s], level};
        for (size_t k = 0; k < 7; ++k) t[s][9 + k] = {tails[s].state, tails[s].frames[k]};
    }
    return t;
}();

engine::TLayer* GroundLayer() {
    return gLayer;
}

std::vector<uint8_t>& GroundMaskBuffer() {
    return gMask;
}

// ---- Animated ground items

tanimground* AnimGround(int32_t slot) {
    // Null both for a slot out of range and for an empty one, so callers need a single test.
    if (slot < 0 || slot >= AnimGroundSlots) return nullptr;
    return static_cast<tanimground*>(engine::AnimatedGroundSlots[size_t(slot)].get());
}

// The frames are raw pointers owned by the item, so each must be freed before the item itself. A
// null item is accepted.
void ReleaseAnimGround(void* item) {
    auto* a = static_cast<tanimground*>(item);
    if (a == nullptr) return;
    for (engine::TLayer256*& frame : a->frames)
        if (frame != nullptr) engine::free_layer256(frame);
    delete a;
}

void SetAnimGround(int32_t slot, std::string_view name, int32_t x, int32_t y, bool storedSmall) {
    // The name is checked before the slot, so a bad name throws even when the slot is out of
    // range, and the item already in the slot is left alone.
    if (!platform::IsSafeDataName(name)) throw AnimGroundNameError("Bad animated ground name " + std::string(name));
    if (slot < 0 || slot >= AnimGroundSlots) return;
    world::ScaleStoredPixels(x, y, storedSmall);
    FreeAnimGround(slot);
    auto* item = new tanimground();
    item->name = std::string(name);
    // The item must be in its slot before the frames are loaded, because the loader finds it by
    // slot number.
    engine::AnimatedGroundSlots[size_t(slot)].reset(item);
    LoadAnimGroundFrames(slot);
    item->x = x;
    item->y = y;
}

void LoadAnimGroundFrames(int32_t slot) {
    tanimground* item = AnimGround(slot);
    if (item == nullptr) return;
    // The four characters before the dot are taken as the frame number and replaced:
    // "water0003.bmp" gives the base "water" and loads "water0000.bmp", "water0001.bmp" and so on.
    // A name with fewer than four characters before the dot loads nothing.
    const size_t dot = item->name.rfind('.');
    if (dot == std::string::npos || dot < 4) return;
    const std::string extension = item->name.substr(dot + 1);
    const std::string base = item->name.substr(0, dot - 4);
    int32_t j = 0;
    while (LoadAnimGroundFrame(base + Pad4(j) + "." + extension, slot, j)) ++j;
    // The first frame that cannot be loaded ends the sequence, so a gap in the numbering cuts off
    // what follows it. The item's size is that of frame 0.
    item->frameCount = j;
    item->currentFrame = 0;
    item->width = j > 0 ? item->frames[0]->width : 0;
    item->height = j > 0 ? item->frames[0]->height : 0;
}

// False means the end of the sequence: no entry, an unreadable or empty bitmap, or no room for
// more frames. A bitmap that is not 8 bits per pixel throws instead. The bitmap's own palette is
// not kept, as DrawAnimGround draws with the terrain's.
bool LoadAnimGroundFrame(std::string_view path, int32_t slot, int32_t j) {
    tanimground* item = AnimGround(slot);
    if (item == nullptr || j < 0 || j >= AnimGroundMaxFrames) return false;
    const core::EntryBytes bytes = core::ReadGamePakEntry(path);
    if (!bytes) return false;
    const std::optional<core::Bitmap> bmp = core::DecodeBmp(*bytes);
    if (!bmp) return false;
    if (bmp->bitsPerPixel != 8) throw AnimGroundBitmapError();
    if (bmp->width <= 0 || bmp->height <= 0) return false;
    engine::TLayer256* layer = engine::create_layer256(bmp->width, bmp->height, "animground item");
    // Copied row by row, because the layer's pitch need not equal the bitmap's width.
    for (int32_t row = 0; row < bmp->height; ++row)
        std::copy_n(bmp->ScanLine(row), bmp->width, layer->data + size_t(row) * layer->pitch);
    // The small edition shrinks each frame by 9/14 across and 8/12 down, so 140 x 120 becomes 90 x
    // 80. The lower bound of 1 keeps tiny pictures from vanishing.
    if (core::CurrentEdition().small) {
        engine::TLayer256* small = engine::create_layer256(std::max(bmp->width * 9 / 14, 1),
                                                           std::max(bmp->height * 8 / 12, 1), "animground small item");
        engine::stretch_layer256(layer, small);
        engine::free_layer256(layer);
        layer = small;
    }
    engine::TLayer256*& place = item->frames[size_t(j)];
    if (place != nullptr) engine::free_layer256(place);
    place = layer;
    return true;
}

void FreeAnimGround(int32_t slot) {
    if (slot < 0 || slot >= AnimGroundSlots) return;
    engine::AnimatedGroundSlots[size_t(slot)].reset();
}

void FreeAnimGrounds() {
    for (int32_t slot = 0; slot < AnimGroundSlots; ++slot) FreeAnimGround(slot);
}

void DrawAnimGround(int32_t slot) {
    tanimground* item = AnimGround(slot);
    if (item == nullptr || item->frameCount <= 0) return;
    // The frame follows the game tick and advances every 7 ticks. With 4 frames, tick 40 gives 40
    // / 7 = 5, and 5 % 4 = frame 1.
    item->currentFrame = (world::CurrentTick / 7) % item->frameCount;
    const core::Rectangle view = world::GetViewRect();
    core::Rectangle r{item->x, item->y, item->x + item->width, item->y + item->height};
    if (!core::RectsIntersect(r, view) || !TerrainLoaded() || gLayer == nullptr) return;
    world::ClipRectToView(r);
    engine::set_new_cliper_r(gLayer, ToView(r));
    // The first two arguments are the view's corner measured from the picture's: a view at 100 and
    // an item at 130 give -30.
    engine::paste_layer2562layer_clipxy(view.left - item->x, view.top - item->y,
                                        item->frames[size_t(item->currentFrame)], TerrainPalette(), gLayer);
    // The picture has covered the grass on this spot, so the grass is drawn again over it.
    DrawGroundCoverInRect(r);
    engine::AddOrRect(r);
    engine::kill_old_cliper(gLayer);
}

// ---- Lifecycle

void InitGround() {
    // The terrain belongs to the map that set it, not to the view: a view set up after a map was read (a headless
    // frame, a benchmark) must still draw that map's tiles. StartGround drops a terrain no map set since the last
    // reset, so a map without a terrain file never shows the previous map's tiles.
    ClearHexShapes();
    DropGroundCache();
    CreateGroundLayer();
    gMask.clear();
    gMask.shrink_to_fit();
}

// Expects ResetGround to have run before the map was read: a terrain flag still clear here means
// that this map set no terrain, and the old one is freed.
void StartGround() {
    if (!TerrainSetFlag()) FreeTerrain();
    // What the cache composed may come from the rules, pictures and palettes of another game.
    DropGroundCache();
    BuildHexShapes();
    if (gLayer == nullptr) CreateGroundLayer();
    engine::kill_old_cliper(gLayer);
    // Until a redraw reaches them, the pixels stay pure red.
    engine::clear_layer(gLayer, engine::RGBToPixel(255, 0, 0));
    engine::clear_layer_zbuffer(gLayer, FlatDepth);
}

void ResetGround() {
    FreeAnimGrounds();
    ClearTerrainSetFlag();
}

// The ground layer survives this call; CreateGroundLayer replaces it and UninstallGroundStage
// frees it.
void FreeGround() {
    DropGroundCache();
    FreeGroundImage256();
    gRebuild256 = 0;
    FreeHexShapes();
    FreeAnimGrounds();
}

// Sized to the view, at least 1 x 1. It queues no redraw, so the new layer has no ground until
// dirty rectangles cover it.
engine::TLayer* CreateGroundLayer() {
    if (gLayer != nullptr) engine::free_layer(gLayer);
    gLayer = engine::create_floating_layer_zbuffer(std::max(ViewWidth, 1), std::max(ViewHeight, 1), "ground");
    engine::clear_layer_zbuffer(gLayer, FlatDepth);
    return gLayer;
}

// ---- Drawing

void RedrawGround() {
    if (gLayer == nullptr) CreateGroundLayer();
    const bool tiles = TerrainLoaded();
    // When everything will be redrawn, no old pixel has to keep its place, so the wrapped origin
    // can return to zero.
    if (engine::GrRectsFull() && gLayer->floatBegin) gLayer->originX = gLayer->originY = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    // Scrolled before any drawing, or the freshly drawn rectangles would be shifted along with the
    // old pixels.
    if (engine::GetViewScroll(dx, dy)) engine::layer_scroll(gLayer, dx, dy);
    const core::Rectangle view = world::GetViewRect();
    // Once per redraw, not per rectangle: a block met by several rectangles then checks its nodes
    // only the first time.
    if (tiles && GroundCacheEnabled()) BeginGroundCacheFrame();
    engine::MergeGrRects(view);
    for (core::Rectangle r; engine::PopGrRect(r);) {
        if (tiles) core::AlignRectEven(r);
        if (!core::RectsIntersect(r, view)) continue;
        world::ClipRectToView(r);
        if (tiles && GroundCacheEnabled())
            CopyCachedGround(gLayer, r);
        else if (tiles)
            DrawGroundRect(r);
        else
            DrawGroundRectNoTiles(r);
        engine::AddOrRect(r);
    }
    // Drawn after the rectangles, whose tiles would otherwise cover the items. Tiles are required
    // because the items use the terrain palette.
    if (tiles && engine::ExtraOptions[engine::EoGroundAnimations] != 0)
        for (int32_t slot = 0; slot < AnimGroundSlots; ++slot) DrawAnimGround(slot);
}

// Tiles first, then the grass over them. The clip is set only for the grass, since the tile
// drawing takes its rectangle directly. CopyCachedGround also falls back on this where it has no
// block to copy from.
void DrawGroundRect(const core::Rectangle& worldRect) {
    const core::Rectangle v = ToView(worldRect);
    DrawTerrainRect(gLayer, v);
    engine::set_new_cliper_r(gLayer, v);
    DrawGroundCoverInRect(worldRect);
    engine::kill_old_cliper(gLayer);
}

void DrawGroundRectNoTiles(const core::Rectangle& worldRect) {
    core::Rectangle r = worldRect;
    world::ClipRectToView(r);
    if (!HasArea(r)) return;
    engine::set_new_cliper_r(gLayer, ToView(r));
    engine::TLayer256* image = GroundImage256();
    if (Ground256Mode != 0 && image != nullptr)
        engine::paste_layer2562layer_clipxy(world::ViewOrigin.x + TerrainMarginX(),
                                            world::ViewOrigin.y + TerrainMarginY(), image, image->palette, gLayer);
    else
        engine::clear_layer(gLayer, 0);
    // Levels the depth left by the grass drawn here before, then the grass is drawn anew.
    engine::clear_layer_zbuffer(gLayer, FlatDepth);
    DrawGroundCoverInRect(r);
    engine::kill_old_cliper(gLayer);
}

void DrawGroundCoverInRect(const core::Rectangle& worldRect) {
    DrawGroundCoverInto(gLayer, worldRect, world::ViewOrigin.x, world::ViewOrigin.y);
}

// Serves both the view's layer and the cache blocks: the origin is the map pixel at the layer's
// top left. For a block at (256, 512), a node at (300, 560) lands on (44, 48). The caller must set
// the layer's clip first, as the rectangle passed on only decides which pictures are skipped.
void DrawGroundCoverInto(engine::TLayer* layer, const core::Rectangle& worldRect, int32_t originX, int32_t originY) {
    if (world::MapGrid == nullptr || layer == nullptr) return;
    const core::Rectangle clip = core::WorldRectToView(worldRect, originX, originY);
    ForEachCoverNode(worldRect, [&](int32_t c, int32_t r, const world::tmapnode& node) {
        const world::ScreenPos p = world::NodeToScreen(c, r);
        DrawCoverPicture(layer, p.x - originX, p.y - originY, node.rememberedCover, clip, node,
                         node.rememberedGrowth >> 6);
    });
}

// The cache records node looks with this same walk that draws the grass, so both see the same
// nodes in the same order. Keep it that way, or a changed node could be missed in a block.
void ForEachCoverNode(const core::Rectangle& worldRect,
                      const std::function<void(int32_t c, int32_t r, const world::tmapnode& node)>& visit) {
    if (world::MapGrid == nullptr) return;
    // Widened for the search only, mostly upwards; the exact test below uses the rectangle as
    // given.
    core::Rectangle wide = worldRect;
    wide.left -= 10;
    wide.right += 10;
    wide.top -= 50;
    const core::Rectangle n = world::ScreenRectToNodeRect(wide);
    for (int32_t c = n.left; c < n.right; ++c) {
        // The node window is skewed: the rows start one lower for every two columns. With n.left 4
        // and n.top 10, columns 4 and 5 start at row 10, columns 6 and 7 at row 11.
        const int32_t d = (c - n.left) / 2;
        for (int32_t r = n.top + d; r < n.bottom + d; ++r) {
            if (!world::IsNodeOnMap(c, r)) continue;
            if (!core::RectsIntersect(world::node2rect(c, r), worldRect)) continue;
            visit(c, r, world::MapNode(c, r));
        }
    }
}

void DrawGroundCover(int32_t x, int32_t y, uint8_t coverByte, const core::Rectangle& clip, const world::tmapnode& node,
                     int32_t trample) {
    DrawCoverPicture(gLayer, x, y, coverByte, clip, node, trample);
}

// Whatever this reads from the node must also be part of LookOfNode in the ground cache, or cached
// blocks will not notice the change.
void DrawCoverPicture(engine::TLayer* layer, int32_t x, int32_t y, uint8_t coverByte, const core::Rectangle& clip,
                      const world::tmapnode& node, int32_t trample) {
    // The low four bits are the level, the high four a seed that picks the variant: 92 is level
    // 12, seed 5. With 3 variants that gives 5 % 3 = 2, the third set.
    const int32_t level = coverByte & 15;
    if (level == 0 || layer == nullptr) return;
    const int32_t seed = coverByte >> 4;
    trample = std::clamp(trample, 0, 3);
    // Palette steps run from 1 to 7 with 4 in the middle. Trample states 0 and 1 go one step
    // lower: shade 0 gives 3 there and 4 for states 2 and 3.
    const int32_t b = std::clamp(node.shade + 4 - (trample <= 1 ? 1 : 0), 1, 7);
    const int32_t a = std::clamp(node.relief + 4, 1, 7);
    int32_t type = node.rememberedFlags >> 1;
    // A type that is unset or beyond the loaded rules is drawn as type 1.
    if (type == 0 || type > world::GrassCount || type > world::MaxGrassType) type = 1;
    const GrassFrame gf = GrassFrameTable[size_t(trample)][size_t(level)];
    const world::tdefgrasstype& rules = world::DefGrass.type[size_t(type)];
    const int32_t variants = gf.state == 1 ? rules.untrampledCount : rules.trampledCount;
    if (variants <= 0) return;
    const int32_t v = seed % variants;
    const std::vector<engine::AssetSlot>& sets = engine::GeneralAssetTables().grass[size_t(type)][size_t(gf.state - 1)];
    // The rules may count more variants than there are loaded pictures; such a variant draws
    // nothing.
    if (v >= int32_t(sets.size()) || !sets[size_t(v)].set) return;
    // Palettes count variants from 1, the picture sets from 0.
    const GrassPaletteGrid* grid = GrassPalettes(type, gf.state, v + 1);
    if (grid == nullptr) return;
    const uint16_t* palette = (*grid)[size_t(a - 1)][size_t(b - 1)];
    if (palette == nullptr) return;
    const engine::TPic& pic = sets[size_t(v)].set->GetFrame(gf.frame);
    if (!core::RectsIntersect(pic.GetRect(x, y), clip)) return;
    pic.DrawZFloating(layer, x, y, palette, FlatDepth);
}

void MarkHexGroundDirty(int32_t nx, int32_t ny) {
    if (world::MapGrid == nullptr || !world::IsNodeOnMap(nx, ny)) return;
    const world::ScreenPos p = world::NodeToScreen(nx, ny);
    // Reaches further up than down: a node at (200, 300) marks 185 to 215 across and 270 to 310
    // down.
    const core::Rectangle r{p.x - 15, p.y - 30, p.x + 15, p.y + 10};
    if (core::RectsIntersect(r, world::GetViewRect())) engine::AddGrRect(r);
}

void QueueWholeGroundRedraw() {
    engine::AddGrRect(world::GetViewRect());
}

// Turning the mode off keeps the image. A redraw is queued only when the image is built or the
// mode really changes.
void SetGround256Mode(bool on) {
    if (on && GroundImage256() == nullptr) {
        gRebuild256 = 1;
        CreateGroundImage256();
        QueueWholeGroundRedraw();
    } else if (on && gRebuild256 != 0) {
        FreeGroundImage256();
        CreateGroundImage256();
        QueueWholeGroundRedraw();
    }
    const uint8_t mode = on ? 1 : 0;
    if (mode != Ground256Mode) {
        Ground256Mode = mode;
        QueueWholeGroundRedraw();
    }
}

// The rectangle comes in view pixels and is turned into map pixels for the fog query.
void CopyGroundToObjectLayer(engine::TLayer* objectLayer, const core::Rectangle& viewRect) {
    if (objectLayer == nullptr) return;
    core::Rectangle r = core::ViewRectToWorld(viewRect, world::ViewOrigin.x, world::ViewOrigin.y);
    world::ClipRectToView(r);
    if (!HasArea(r)) return;
    if (gLayer == nullptr || engine::BlankGround) {
        const core::Rectangle v = ToView(r);
        engine::fill_layer_rect(v, objectLayer, 0);
        // The colours stay black, but the depth is still copied when both layers have the same
        // size.
        if (gLayer != nullptr && gLayer->width == objectLayer->width && gLayer->height == objectLayer->height)
            engine::paste_layer2layer_rect_ex(v, gLayer, v, nullptr, 0, engine::PasteDepth, objectLayer);
        return;
    }
    auto fogOf = [](const core::Rectangle& rect) { return world::RevealAll != 0 ? 1 : ViewStages().getRectFog(rect); };
    const int32_t fog = fogOf(r);
    // Codes 1, 2 and 4 mean one treatment for the whole rectangle; others need the slower mask. A
    // large mixed rectangle is cut once into quarters, as some may turn out uniform: 400 x 300
    // becomes four of 200 x 150. At 150 or less on either side it stays whole.
    if (fog != 1 && fog != 2 && fog != 4 && r.right - r.left > 150 && r.bottom - r.top > 150) {
        for (int32_t q = 0; q < 4; ++q) {
            core::Rectangle part;
            core::RectQuarter(r, q, part);
            CopyGroundRectWithFog(objectLayer, part, fogOf(part));
        }
    } else {
        CopyGroundRectWithFog(objectLayer, r, fog);
    }
}

void CopyGroundRectWithFog(engine::TLayer* objectLayer, const core::Rectangle& worldRect, int32_t fog) {
    if (!HasArea(worldRect) || gLayer == nullptr) return;
    const core::Rectangle v = ToView(worldRect);
    // The top bit is ignored. Depth is copied in every case, even where the colours are black.
    switch (fog & 127) {
        case 1:
            engine::paste_layer2layer_rect_ex(v, gLayer, v, nullptr, 0, engine::PasteCopy | engine::PasteDepth,
                                              objectLayer);
            break;
        case 2:
            engine::paste_layer2layer_rect_ex(v, gLayer, v, nullptr, 0, engine::PasteFog | engine::PasteDepth,
                                              objectLayer);
            break;
        case 4:
            engine::fill_layer_rect(v, objectLayer, 0);
            engine::paste_layer2layer_rect_ex(v, gLayer, v, nullptr, 0, engine::PasteDepth, objectLayer);
            break;
        default:
            BuildRectHexMask(worldRect, gMask);
            engine::paste_layer2layer_rect_ex(v, gLayer, v, gMask.data(), 0, engine::PasteMask | engine::PasteDepth,
                                              objectLayer);
            break;
    }
}

void InstallGroundStage() {
    ViewStageHooks& s = ViewStages();
    s.initGround = [] { InitGround(); };
    s.startGround = [] { StartGround(); };
    s.resetGround = [] { ResetGround(); };
    s.freeGround = [] { FreeGround(); };
    s.createGroundLayer = [] { CreateGroundLayer(); };
    s.redrawGround = [] { RedrawGround(); };
    s.copyGroundToObjectLayer = [](engine::TLayer* layer, const core::Rectangle& rect) {
        CopyGroundToObjectLayer(layer, rect);
    };
}

// The hooks go back to neutral before the layer is freed, so no later stage call comes back here
// to use it or make a new one.
void UninstallGroundStage() {
    const ViewStageHooks neutral = NeutralViewStages();
    ViewStageHooks& s = ViewStages();
    s.initGround = neutral.initGround;
    s.startGround = neutral.startGround;
    s.resetGround = neutral.resetGround;
    s.freeGround = neutral.freeGround;
    s.createGroundLayer = neutral.createGroundLayer;
    s.redrawGround = neutral.redrawGround;
    s.copyGroundToObjectLayer = neutral.copyGroundToObjectLayer;
    if (gLayer != nullptr) engine::free_layer(gLayer);
}

}  // namespace render

/*
 * Builds, compares and draws lists of placed frames. AddItem takes items from a shared pool and
 * Clear returns them, so refilling a picture mostly reuses memory. AddItem fixes an item's
 * rectangle in map pixels; ComputeBounds unites these rectangles, and DirtyRect adds the area of
 * the earlier picture that StoreRegPicBounds handed over. Draw must run before DrawZ, because
 * DrawZ decides from the pixel counts that Draw leaves behind.
 */
#include "render/reg_pic.h"

#include <array>

#include "engine/drawing_state.h"
#include "engine/pic_set.h"
#include "engine/picture_draw.h"
#include "world/game_state.h"

namespace render {

namespace {

const core::Rectangle& ItemCover(const TRegPicItem& item) {
    return item.rect;
}

}  // namespace

// --- the item pool ---

TRegPicItemStorage::~TRegPicItemStorage() {
    for (TRegPicItem* item : free_) delete item;
}

// Recycled items are reset here and not in Put, so an item waiting in the pool still holds its old
// pointers. The reset matters because AddItem never sets raw: without it, a stale raw picture
// would be drawn along with the set's frame.
TRegPicItem* TRegPicItemStorage::Get() {
    if (free_.empty()) return new TRegPicItem();
    TRegPicItem* item = free_.back();
    free_.pop_back();
    *item = TRegPicItem();
    return item;
}

void TRegPicItemStorage::Put(TRegPicItem* item) {
    free_.push_back(item);
}

// The storage and the log are never destroyed: pictures that statics own (the fog memories, the asset tables) are
// freed when those statics go at the program's end, in whatever order, and each one reaches both.
TRegPicItemStorage& RegPicItemStorage() {
    static TRegPicItemStorage& storage = *new TRegPicItemStorage;
    return storage;
}

const uint16_t* ZeroPalette() {
    static const std::array<uint16_t, 512> zeros{};
    return zeros.data();
}

// The cast from void* is unchecked, so nothing but TRegPic pointers may be added to this log.
void TRegPicLog::LogObject(const void* object) {
    core::WriteDevLog(core::ObjLogChannel, Name() + ": " + static_cast<const TRegPic*>(object)->Name());
}

TRegPicLog& RegPicLog() {
    static TRegPicLog& log = *new TRegPicLog;
    return log;
}

// --- registered pictures ---

TRegPic::TRegPic(std::string_view name) : name_(name.substr(0, NameLength)) {
    RegPicLog().Add(this);
}

TRegPic::~TRegPic() {
    Clear();
    RegPicLog().Remove(this);
}

// Only the items and three flags are reset. Palette mode, zCount, extraPasses and both bounds keep
// their values, so whoever refills the picture sets the modes again where they differ.
void TRegPic::Clear() {
    TRegPicItemStorage& storage = RegPicItemStorage();
    for (TRegPicItem* item : items_) storage.Put(item);
    items_.clear();
    redraw = true;
    boundsDirty = true;
    skipA = false;
}

void TRegPic::AddItem(int32_t x, int32_t y, const uint16_t* palette, uint16_t frame, const engine::TPicSet* set,
                      int32_t depth) {
    if (set == nullptr || !set->Loaded()) return;
    if (engine::ExtraOptions[engine::EoShadows] == 0 && set->TypeLetter() == 'S') return;
    TRegPicItem* item = RegPicItemStorage().Get();
    item->x = x;
    item->y = y;
    item->depth = depth;
    item->frame = frame;
    item->set = set;
    item->palette = palette;
    // The rectangle is taken once, from the position and frame given here. Code that later moves
    // an item must renew the rectangle and set boundsDirty, or the repaint area stays at the old
    // place.
    item->rect = set->GetFrame(frame).GetRect(x, y);
    item->type = set->TypeLetter();
    items_.push_back(item);
    boundsDirty = true;
}

// Items hidden by skipA do not count, so skipA has to be settled before this runs; changing it
// later does not mark the bounds dirty. With no items to count, the bounds stay UnsetRect.
void TRegPic::ComputeBounds() {
    bounds = core::UnsetRect;
    for (const TRegPicItem* item : items_) {
        if (skipA && item->type == 'A') continue;
        bounds = core::RectUnion(bounds, ItemCover(*item));
    }
    boundsDirty = false;
    tickStamp = world::CurrentTick;
}

core::Rectangle TRegPic::DirtyRect() {
    if (boundsDirty) ComputeBounds();
    // Both areas are needed: the old one to erase what the picture covered before, the new one to
    // show it where it is now.
    return core::RectUnion(bounds, previousBounds);
}

// Items are compared pairwise by index, so the same frames added in another order count as
// different. The sizes include 'A' items even when skipA is set. The rectangle and type need no
// comparison, since AddItem derives them from fields that are compared.
bool TRegPic::SameAs(const TRegPic* other) const {
    if (other == nullptr) return false;
    if (items_.size() != other->items_.size() || paletteMode != other->paletteMode || zCount != other->zCount ||
        extraPasses != other->extraPasses)
        return false;
    for (size_t i = 0; i < items_.size(); ++i) {
        const TRegPicItem& a = *items_[i];
        const TRegPicItem& b = *other->items_[i];
        if (skipA && (a.type == 'A' || b.type == 'A')) continue;
        if (a.x != b.x || a.y != b.y || a.depth != b.depth || a.raw != b.raw || a.frame != b.frame || a.set != b.set ||
            a.palette != b.palette)
            return false;
    }
    return true;
}

// Null is a valid result that goes on to the draw call, so skipping needs its own flag. An item
// without a palette cannot be darkened or zeroed through one: mode zero leaves it out, and fog
// mode leaves it out for types 'A' and 'S'.
const uint16_t* TRegPic::ItemPalette(const TRegPicItem& item, bool& skip) const {
    skip = false;
    if (item.palette != nullptr) {
        if (paletteMode == PaletteFog) return item.palette + 256;
        if (paletteMode == PaletteZero) return ZeroPalette();
        return item.palette;
    }
    if (paletteMode == PaletteZero) skip = true;
    if (paletteMode == PaletteFog && (item.type == 'A' || item.type == 'S')) skip = true;
    return nullptr;
}

void TRegPic::Draw(engine::TLayer* layer) {
    engine::SetZFrameMode(zFrameMode);
    // The counts cover one Draw over all items and stay in the picture for DrawZ. They remain zero
    // unless zCount is set and a 'Z' item with a depth other than -1 is drawn.
    drawnCount = 0;
    hiddenCount = 0;
    const int32_t ox = world::ViewOrigin.x;
    const int32_t oy = world::ViewOrigin.y;
    for (const TRegPicItem* item : items_) {
        if (skipA && item->type == 'A') continue;
        bool skip = false;
        const uint16_t* palette = ItemPalette(*item, skip);
        if (skip) continue;
        const int32_t x = item->x - ox;
        const int32_t y = item->y - oy;
        if (item->depth == -1) {
            if (item->set != nullptr) item->set->Draw(layer, x, y, item->frame, palette);
            if (item->raw != nullptr) engine::draw_pic(layer, x, y, item->raw, item->frame, palette);
        } else if (zCount && item->type == 'Z') {
            int32_t drawn = 0;
            int32_t hidden = 0;
            if (item->set != nullptr) {
                item->set->DrawZCounted(layer, x, y, item->frame, palette, item->depth, drawn, hidden);
                drawnCount += drawn;
                hiddenCount += hidden;
            }
            if (item->raw != nullptr) {
                engine::draw_picz_counted(layer, x, y, item->raw, item->frame, palette,
                                          static_cast<uint16_t>(item->depth), drawn, hidden);
                drawnCount += drawn;
                hiddenCount += hidden;
            }
        } else {
            if (item->set != nullptr) item->set->DrawZ(layer, x, y, item->frame, palette, item->depth);
            if (item->raw != nullptr) engine::draw_picz(layer, x, y, item->raw, item->frame, palette, item->depth);
        }
    }
}

void TRegPic::DrawZ(engine::TLayer* layer, int32_t level) {
    const int32_t ox = world::ViewOrigin.x;
    const int32_t oy = world::ViewOrigin.y;
    for (const TRegPicItem* item : items_) {
        if (skipA && item->type == 'A') continue;
        bool skip = false;
        const uint16_t* palette = ItemPalette(*item, skip);
        if (skip) continue;
        if (item->type != 'Z' || item->depth <= 0) continue;
        const int32_t x = item->x - ox;
        const int32_t y = item->y - oy;
        auto dither = [&](int32_t mode) {
            if (item->set != nullptr)
                item->set->DrawZDither(layer, x, y, item->frame, palette, item->depth, level, mode);
            if (item->raw != nullptr)
                engine::draw_picz_dither(layer, x, y, item->raw, item->frame, palette,
                                         static_cast<uint16_t>(item->depth), static_cast<uint16_t>(level), mode);
        };
        // Holds when more than two thirds of the counted pixels were hidden: 30 drawn and 70
        // hidden gives 60 < 70 and dithers, 40 and 60 gives 80 < 60 and does not. The counts
        // belong to the whole picture, so its 'Z' items share one answer. The extra pass below is
        // independent, and both can run for one item.
        if (zCount && drawnCount * 2 < hiddenCount) dither(2);
        if (extraPasses > 0) dither(extraPasses);
    }
}

// Copies the bounds as they stand, without recomputing. The source needs a ComputeBounds or
// DirtyRect after its last AddItem, or an outdated area is handed on.
void StoreRegPicBounds(TRegPic& target, const TRegPic& source) {
    target.previousBounds = source.bounds;
}

}  // namespace render

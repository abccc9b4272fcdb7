// Registered pictures: the composed sprite of one thing on the map for one frame, a list of placed frames with their
// positions, depths and palettes. The sprite makers fill one anew each frame and compare it with the previous
// frame's; the object layer draws it and repaints only where it changed.
//
// Coordinates are map pixels; items are drawn at their position minus the view origin. Items are recycled through one
// process-wide pool. Live pictures are listed in the object log "TRegPic". Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/obj_log.h"
#include "core/rect.h"
#include "engine/layer.h"

namespace engine {
class RawPicture;
class TPicSet;
}  // namespace engine

namespace render {

// One frame placed in a registered picture.
struct TRegPicItem {
    int32_t x = 0;
    int32_t y = 0;
    // -1 draws without depth test.
    int32_t depth = 0;
    const engine::RawPicture* raw = nullptr;
    uint16_t frame = 0;
    const engine::TPicSet* set = nullptr;
    // 512 entries, entries 256..511 the darkened fog half; may be nil.
    const uint16_t* palette = nullptr;
    core::Rectangle rect = core::NoneRect;
    char type = 0;
};

// The pool of free items: Get takes the last free item or makes one; Put appends.
class TRegPicItemStorage {
public:
    TRegPicItemStorage() { free_.reserve(1000); }
    ~TRegPicItemStorage();
    TRegPicItemStorage(const TRegPicItemStorage&) = delete;
    TRegPicItemStorage& operator=(const TRegPicItemStorage&) = delete;

    TRegPicItem* Get();
    void Put(TRegPicItem* item);
    size_t FreeCount() const { return free_.size(); }

private:
    std::vector<TRegPicItem*> free_;
};
TRegPicItemStorage& RegPicItemStorage();

// Palette modes.
enum : uint8_t { PaletteOwn = 0, PaletteFog = 1, PaletteZero = 2 };

class TRegPic {
public:
    static constexpr size_t NameLength = 100;

    explicit TRegPic(std::string_view name);
    ~TRegPic();
    TRegPic(const TRegPic&) = delete;
    TRegPic& operator=(const TRegPic&) = delete;

    // Every item back to the pool; redraw and bounds-dirty set, skip-A cleared.
    void Clear();
    // Appends a frame when the set is present and loaded and either shadows are on or the set is not a shadow ('S').
    void AddItem(int32_t x, int32_t y, const uint16_t* palette, uint16_t frame, const engine::TPicSet* set,
                 int32_t depth);
    void ComputeBounds();
    // The bounds (recomputed when dirty) united with the previous bounds: what to repaint when the picture changes.
    core::Rectangle DirtyRect();
    bool SameAs(const TRegPic* other) const;
    void Draw(engine::TLayer* layer);
    void DrawZ(engine::TLayer* layer, int32_t level);

    const std::vector<TRegPicItem*>& Items() const { return items_; }
    const std::string& Name() const { return name_; }

    int32_t tickStamp = -1;
    bool boundsDirty = false;
    core::Rectangle bounds = core::UnsetRect;
    core::Rectangle previousBounds = core::UnsetRect;
    int32_t drawnCount = 0;
    int32_t hiddenCount = 0;
    uint8_t paletteMode = PaletteOwn;
    bool zCount = false;
    // 0 none, 1..3 a dither mode of extra depth passes, 4 not drawn by the object layer.
    int32_t extraPasses = 0;
    bool redraw = false;
    bool zFrameMode = false;
    bool skipA = false;

private:
    // The palette an item draws with, or nil when the item is skipped.
    const uint16_t* ItemPalette(const TRegPicItem& item, bool& skip) const;

    std::string name_;
    std::vector<TRegPicItem*> items_;
};

// The target's previous bounds become the source's bounds.
void StoreRegPicBounds(TRegPic& target, const TRegPic& source);

// The fixed palette of zeros used by palette mode 2.
const uint16_t* ZeroPalette();

// The object log of live registered pictures: "TRegPic: " + the picture's name.
class TRegPicLog : public core::TObjLog {
public:
    TRegPicLog() : TObjLog("TRegPic", 0) {}
    void LogObject(const void* object) override;
};
TRegPicLog& RegPicLog();

// Program end: writes the logs of live registered pictures and overlay items.
void EndRegPicUnit();

}  // namespace render

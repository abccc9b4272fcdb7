// The loaders of picture sets by extension, and the slots the asset tables keep them in.
//
// An asset is named by a path without extension inside the game pack; each loader adds the extensions of its kind:
//   LoadPicSetX   N.gmx, N.p16                       set and palette
//   LoadPicSetZ   N.gmz (N.fst when asked), N.p16    set and palette
//   LoadPicSetS   N.gms (N.fst when asked)           shadow set
//   LoadPicSetA   N.gma (N.fst when asked)           set
//   LoadPicSetZS  N.gmz, N.p16, N.gms                set, palette and shadow set
//   LoadPicSetFile  the whole file name as given     set
// Given no name a loader leaves its outputs nil. A missing file gives an empty set that is not loaded (or a nil
// palette); a missing frame table is passed over.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/pic_set.h"

namespace engine {

// A palette the tables own: freed (and its registrations removed) with the slot.
class OwnedPalette {
public:
    OwnedPalette() = default;
    ~OwnedPalette() { Reset(); }
    OwnedPalette(OwnedPalette&& other) noexcept : palette_(other.palette_) { other.palette_ = nullptr; }
    OwnedPalette& operator=(OwnedPalette&& other) noexcept;
    OwnedPalette(const OwnedPalette&) = delete;
    OwnedPalette& operator=(const OwnedPalette&) = delete;

    // Takes over a palette allocated with new uint16_t[512].
    void Adopt(uint16_t* palette);
    void Reset();
    uint16_t* get() const { return palette_; }
    explicit operator bool() const { return palette_ != nullptr; }

private:
    uint16_t* palette_ = nullptr;
};

// One asset as the tables keep it.
struct AssetSlot {
    std::unique_ptr<TPicSet> set;
    OwnedPalette palette;
    std::unique_ptr<TPicSet> shadow;
};

void LoadPicSetX(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette);
void LoadPicSetZ(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette, bool frameTable);
void LoadPicSetS(std::string_view name, std::unique_ptr<TPicSet>& shadow, bool frameTable);
void LoadPicSetA(std::string_view name, std::unique_ptr<TPicSet>& set, bool frameTable);
void LoadPicSetZS(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette,
                  std::unique_ptr<TPicSet>& shadow);
void LoadPicSetFile(std::string_view fileName, std::unique_ptr<TPicSet>& set);

// When the set variable is filled already: nothing, false. Otherwise LoadPicSetX, LoadPicSetZ or LoadPicSetZS and the
// new set's loaded flag, so that a caller registers the palette once.
bool EnsurePicSet(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette);
bool EnsurePicSetZ(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette, bool frameTable);
bool EnsurePicSetZS(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette,
                    std::unique_ptr<TPicSet>& shadow);

// The graphics folder of the current edition: "people" + "_small" in the small edition, "people" in the full one,
// with a trailing "\".
std::string GraphicsFolder(std::string_view folder);

// The frame-table switch: the object sprites ask for their frame tables while it is on. Off until the renderer's
// extra options set it (frame tables are used when fluent animation is off).
bool FrameTablesOn();
void SetFrameTablesOn(bool on);

// The palette of zeros (512 entries) the drawing uses where an asset has none; made by StartAssetTables.
const uint16_t* BlankPalette();

// What the battlefield drawing installs for the asset tables; none installed, nothing is done.
using FillColorRampHook =
    std::function<void(uint16_t* palette, int32_t first, int32_t count, double brightness, uint32_t colorRef)>;
FillColorRampHook SetFillColorRampHook(FillColorRampHook hook);
void fill_color_ramp(uint16_t* palette, int32_t first, int32_t count, double brightness, uint32_t colorRef);
using PrepareProjectilePalettesHook = std::function<void()>;
PrepareProjectilePalettesHook SetPrepareProjectilePalettesHook(PrepareProjectilePalettesHook hook);
void prepare_projectile_palettes();
using PrepareCursorPalettesHook = std::function<void(int32_t cursorSlot)>;
PrepareCursorPalettesHook SetPrepareCursorPalettesHook(PrepareCursorPalettesHook hook);
void prepare_cursor_palettes(int32_t cursorSlot);

// Unit start: the blank palette and empty tables. FreeAssetTables frees every table (general and per object) and
// the blank palette.
void StartAssetTables();
void FreeAssetTables();
// Goes up each time the tables are emptied (FreeAssetTables, LoadGameGraphics): a slot pointer kept from an earlier
// value may lead to a freed slot and is looked up again.
uint32_t AssetTablesGeneration();
// Marks the tables as emptied (what FreeAssetTables and LoadGameGraphics do).
void BumpAssetTablesGeneration();

}  // namespace engine

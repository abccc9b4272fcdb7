/*
 * Loads picture sets and palettes by asset name into slots the caller owns, and keeps the state
 * the asset tables share: the drawing hooks, the frame-table switch, the blank palette and a
 * generation count. Each loader empties its outputs first, then builds the file names and fills
 * them; the Ensure functions do this only while the set is still null. The blank palette exists
 * only between StartAssetTables and FreeAssetTables. Freeing the tables raises the generation, by
 * which holders of slot pointers can tell that these are stale.
 */
#include "engine/assets/asset_loaders.h"

#include <utility>

#include "core/edition.h"
#include "engine/assets/game_graphics.h"
#include "engine/assets/object_sprites.h"
#include "engine/color_profile.h"

namespace engine {

OwnedPalette& OwnedPalette::operator=(OwnedPalette&& other) noexcept {
    // Without this test a self-move would unregister the held palette and leave the slot empty.
    if (this != &other) {
        Reset();
        palette_ = std::exchange(other.palette_, nullptr);
    }
    return *this;
}

// The old palette is unregistered first, so the new pointer must not be the one already held.
void OwnedPalette::Adopt(uint16_t* palette) {
    Reset();
    palette_ = palette;
}

void OwnedPalette::Reset() {
    if (palette_) UnregisterPalette(palette_);
    palette_ = nullptr;
}

namespace {

std::string WithExtension(std::string_view name, std::string_view extension) {
    return std::string(name) + std::string(extension);
}

std::unique_ptr<TPicSet> MakeSet(std::string_view name, std::string_view extension, bool frameTable) {
    return std::make_unique<TPicSet>(WithExtension(name, extension), false,
                                     frameTable ? WithExtension(name, ".fst") : std::string());
}

void LoadAssetPalette(std::string_view name, OwnedPalette& palette) {
    palette.Adopt(LoadP16Palette(WithExtension(name, ".p16")));
}

struct AssetHooks {
    FillColorRampHook fillColorRamp;
    PrepareProjectilePalettesHook projectilePalettes;
    PrepareCursorPalettesHook cursorPalettes;
    bool frameTables = false;
    std::unique_ptr<uint16_t[]> blankPalette;
    uint32_t generation = 0;
};

// Built at the first call, so a hook can be installed whatever the order in which static objects
// are initialised.
AssetHooks& TheAssetHooks() {
    static AssetHooks hooks;
    return hooks;
}

}  // namespace

void LoadPicSetX(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette) {
    // Emptied before the name is looked at, so an empty name clears the slot, and the old asset is
    // gone before the new one loads.
    set.reset();
    palette.Reset();
    if (name.empty()) return;
    set = MakeSet(name, ".gmx", false);
    LoadAssetPalette(name, palette);
}

void LoadPicSetZ(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette, bool frameTable) {
    set.reset();
    palette.Reset();
    if (name.empty()) return;
    set = MakeSet(name, ".gmz", frameTable);
    LoadAssetPalette(name, palette);
}

void LoadPicSetS(std::string_view name, std::unique_ptr<TPicSet>& shadow, bool frameTable) {
    shadow.reset();
    if (name.empty()) return;
    shadow = MakeSet(name, ".gms", frameTable);
}

void LoadPicSetA(std::string_view name, std::unique_ptr<TPicSet>& set, bool frameTable) {
    set.reset();
    if (name.empty()) return;
    set = MakeSet(name, ".gma", frameTable);
}

void LoadPicSetZS(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette,
                  std::unique_ptr<TPicSet>& shadow) {
    LoadPicSetZ(name, set, palette, false);
    LoadPicSetS(name, shadow, false);
}

void LoadPicSetFile(std::string_view fileName, std::unique_ptr<TPicSet>& set) {
    set.reset();
    if (fileName.empty()) return;
    set = std::make_unique<TPicSet>(fileName);
}

bool EnsurePicSet(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette) {
    // A missing file still leaves a set object, so the next call stops here and the file is not
    // tried again; an empty name leaves null and is gone through each time.
    if (set) return false;
    LoadPicSetX(name, set, palette);
    return set && set->Loaded();
}

bool EnsurePicSetZ(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette, bool frameTable) {
    if (set) return false;
    LoadPicSetZ(name, set, palette, frameTable);
    return set && set->Loaded();
}

bool EnsurePicSetZS(std::string_view name, std::unique_ptr<TPicSet>& set, OwnedPalette& palette,
                    std::unique_ptr<TPicSet>& shadow) {
    if (set) return false;
    LoadPicSetZS(name, set, palette, shadow);
    return set && set->Loaded();
}

std::string GraphicsFolder(std::string_view folder) {
    return std::string(folder) + std::string(core::CurrentEdition().graphicsSuffix) + "\\";
}

bool FrameTablesOn() {
    return TheAssetHooks().frameTables;
}

void SetFrameTablesOn(bool on) {
    TheAssetHooks().frameTables = on;
}

const uint16_t* BlankPalette() {
    return TheAssetHooks().blankPalette.get();
}

FillColorRampHook SetFillColorRampHook(FillColorRampHook hook) {
    // The former hook goes back to the caller, who can install it again later.
    return std::exchange(TheAssetHooks().fillColorRamp, std::move(hook));
}

void fill_color_ramp(uint16_t* palette, int32_t first, int32_t count, double brightness, uint32_t colorRef) {
    if (const FillColorRampHook& hook = TheAssetHooks().fillColorRamp)
        hook(palette, first, count, brightness, colorRef);
}

PrepareProjectilePalettesHook SetPrepareProjectilePalettesHook(PrepareProjectilePalettesHook hook) {
    return std::exchange(TheAssetHooks().projectilePalettes, std::move(hook));
}

void prepare_projectile_palettes() {
    if (const PrepareProjectilePalettesHook& hook = TheAssetHooks().projectilePalettes) hook();
}

PrepareCursorPalettesHook SetPrepareCursorPalettesHook(PrepareCursorPalettesHook hook) {
    return std::exchange(TheAssetHooks().cursorPalettes, std::move(hook));
}

void prepare_cursor_palettes(int32_t cursorSlot) {
    if (const PrepareCursorPalettesHook& hook = TheAssetHooks().cursorPalettes) hook(cursorSlot);
}

void StartAssetTables() {
    // Freeing first makes a second start begin from empty tables and raises the generation at each
    // start.
    FreeAssetTables();
    TheAssetHooks().blankPalette = std::make_unique<uint16_t[]>(512);  // value-initialised: all zero
}

uint32_t AssetTablesGeneration() {
    return TheAssetHooks().generation;
}

void BumpAssetTablesGeneration() {
    ++TheAssetHooks().generation;
}

// The hooks and the frame-table switch stay as they are; pointers got from BlankPalette end here.
void FreeAssetTables() {
    BumpAssetTablesGeneration();
    GeneralAssetTables() = GeneralAssets{};
    ObjectSpriteTable().clear();
    TheAssetHooks().blankPalette.reset();
}

}  // namespace engine

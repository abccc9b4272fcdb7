// The general assets of a mission: figures, water rings, effects, boxes, flags, fires, explosions, projectiles,
// cursors, click markers, logos, selection marks and grass, loaded all at once by LoadGameGraphics from the game
// pack's graphics folders of the current edition.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/asset_loaders.h"
#include "world/rules_grass.h"

namespace engine {

inline constexpr int32_t MaxSeriesFiles = 8;
inline constexpr int32_t CursorSlots = 100;

struct GeneralAssets {
    // Every set loaded, by its asset name as asked for (the folder of the edition included), in loading order.
    std::map<std::string, AssetSlot> byName;
    std::vector<std::string> order;
    // The "sada" palette's three coloured copies and the original, entry 3 set to each colour of the four.
    std::array<OwnedPalette, 3> sadaCopies;
    int32_t timeLapserCount = 0;
    int32_t sibcontCount = 0;
    // Cursor slot n (1..100) names its asset; slots past the table's cursors stay empty.
    std::array<std::string, CursorSlots + 1> cursorSlot;
    // The grass: per grass type (1..10) and state (0 untrampled, 1 trampled) the set and base palette of each
    // picture variant in the rules' order. Each variant has its own, also when two name the same picture.
    std::array<std::array<std::vector<AssetSlot>, 2>, world::MaxGrassType + 1> grass;
};

GeneralAssets& GeneralAssetTables();

// The cursors in slot order from slot 1, names below the cursor folder.
const std::vector<std::string>& CursorNames();

// Loads all general assets for a mission, in their fixed order, after emptying the general and per-object tables.
void LoadGameGraphics();

// The slot of a general asset by its name below the edition's folder ("misc\box1" is taken as "misc_small\box1" in
// the small edition); nullptr when it was not loaded.
const AssetSlot* GeneralAsset(std::string_view editionFreeName);

}  // namespace engine

/*
 * Draws the building about to be placed and its hex marks as items of the overlay register, from
 * the state in engine::PlacementPreview. Pictures are loaded by building type on first use and
 * kept in one static cache, which is emptied when the generation of the asset tables changes. A
 * palette holds a red and a green version one after the other, and each draw picks one by offset.
 * Register order is drawing order, so the buildings go in first and the marks lie over them.
 */
#include "render/placement_preview.h"

#include <cstring>
#include <map>

#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/color_profile.h"
#include "engine/drawing_state.h"
#include "render/overlay_pass.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/rules_buildings.h"

namespace render {

namespace {

// The picture's pointers lead into the slot of the same entry, or for the dummy into the asset
// tables and the shared dummy palette.
struct PictureEntry {
    engine::AssetSlot slot;
    PlacementPicture picture;
};

struct PlacementPictures {
    // A std::map keeps its entries in place, so a reference from PlacementPictureOf survives the
    // loading of further types and ends only when the cache is cleared.
    std::map<int32_t, PictureEntry> byType;
    // The dummy's palette in red and green halves, made once for every type that falls back to it.
    engine::OwnedPalette dummyPalette;
    // Only compared, to see whether dummyPalette was made from the palette the dummy has now.
    const uint16_t* dummySource = nullptr;
    // The asset tables' generation the pictures were taken in; the dummy lives there.
    uint32_t generation = 0;
};

PlacementPictures& Pictures() {
    static PlacementPictures pictures;
    return pictures;
}

const uint16_t* RedGreenDummyPalette(const engine::AssetSlot& dummy) {
    PlacementPictures& p = Pictures();
    if (dummy.palette.get() == nullptr) return nullptr;
    if (p.dummySource != dummy.palette.get() || !p.dummyPalette) {
        // The recolouring works in place, so it runs on a copy and the shared asset keeps its
        // colours. The source must hold 512 entries; Adopt takes over the array.
        auto* copy = new uint16_t[512];
        std::memcpy(copy, dummy.palette.get(), 512 * sizeof(uint16_t));
        engine::MakeRedGreenPalettes(copy);
        p.dummyPalette.Adopt(copy);
        p.dummySource = dummy.palette.get();
    }
    return p.dummyPalette.get();
}

// Red is the first half of a palette, green the second.
const uint16_t* Half(const uint16_t* palette, bool green) {
    return palette == nullptr ? nullptr : palette + (green ? 256 : 0);
}

world::HexPos Turned(int32_t x, int32_t y, int32_t ox, int32_t oy, int32_t direction) {
    const world::ShapeEntry t = world::RotateOffset({static_cast<int16_t>(ox), static_cast<int16_t>(oy)}, direction);
    return {x + t.dx, y + t.dy};
}

void Mark(int32_t x, int32_t y, bool green) {
    // Marks are dropped hex by hex at the map's edge, so the rest of a footprint or exit area
    // still shows.
    if (!world::IsHexOnMap(x, y)) return;
    const engine::AssetSlot* mark = engine::GeneralAsset("misc\\b-enter");
    if (mark == nullptr) return;
    const world::ScreenPos p = HexInView(x, y);
    OverlayAddPicX(p.x, p.y, mark->set.get(), 1, Half(mark->palette.get(), green));
}

void DrawBuilding(int32_t x, int32_t y, int32_t type, int32_t direction, bool green) {
    const PlacementPicture& picture = PlacementPictureOf(type);
    const world::ScreenPos p = HexInView(x, y);
    // Direction is brought to 0..5 even when negative, then to frames 1..6: -1 gives 5 and so
    // frame 6, and 6 gives 0 and so frame 1.
    OverlayAddPicX(p.x, p.y, picture.set, ((direction % 6) + 6) % 6 + 1, Half(picture.palette, green));
}

}  // namespace

std::string PlacementPictureName(int32_t buildingType) {
    std::string ident;
    // A type outside the table leaves the ident empty, and the name then ends at the hyphen.
    if (buildingType >= 1 && buildingType <= world::MaxBuilding)
        ident = world::DefBuildings.building[static_cast<size_t>(buildingType)].ident;
    return engine::GraphicsFolder("buildings") + "place\\" + world::DefBuildings.symbol + "-" + ident;
}

const PlacementPicture& PlacementPictureOf(int32_t buildingType) {
    // This must come before the look-up: an entry from older tables may hold pointers to a dummy
    // that is gone.
    if (Pictures().generation != engine::AssetTablesGeneration()) {
        FreePlacementPictures();
        Pictures().generation = engine::AssetTablesGeneration();
    }
    // The entry is added before loading, so a failed load is remembered too and the files are not
    // tried again on every frame.
    auto [it, added] = Pictures().byType.try_emplace(buildingType);
    PictureEntry& entry = it->second;
    if (!added) return entry.picture;
    if (engine::EnsurePicSet(PlacementPictureName(buildingType), entry.slot.set, entry.slot.palette)) {
        if (entry.slot.palette) engine::MakeRedGreenPalettes(entry.slot.palette.get());
        entry.picture = {entry.slot.set.get(), entry.slot.palette.get(), false};
        return entry.picture;
    }
    entry.picture.dummy = true;
    if (const engine::AssetSlot* dummy = engine::GeneralAsset("misc\\b-dummy")) {
        entry.picture.set = dummy->set.get();
        entry.picture.palette = RedGreenDummyPalette(*dummy);
    }
    return entry.picture;
}

void DrawPlacementPreview() {
    const engine::TPlacementPreview& s = engine::PlacementPreview;
    if (s.state == 0) return;
    if (!world::IsHexOnMap(s.x, s.y)) return;
    // Checked before anything is registered, so a building of several parts is shown whole or not
    // at all.
    if (s.kindFlag) {
        for (const engine::PlacedBuildingPreview& part : s.labParts)
            if (!world::IsHexOnMap(part.x, part.y)) return;
    }
    const bool green = s.state == 1;
    const int32_t direction = ((s.direction % 6) + 6) % 6;
    if (s.kindFlag) {
        const engine::PlacedBuildingPreview& a = s.labParts[0];
        const engine::PlacedBuildingPreview& b = s.labParts[1];
        // The main building is always registered between its two parts. Directions 0..2 put the
        // second part under it and the first over it; 3..5 do the reverse.
        const bool secondFirst = direction < 3;
        const engine::PlacedBuildingPreview& before = secondFirst ? b : a;
        const engine::PlacedBuildingPreview& after = secondFirst ? a : b;
        DrawBuilding(before.x, before.y, before.type, before.direction, green);
        DrawBuilding(s.x, s.y, s.type, s.direction, green);
        DrawBuilding(after.x, after.y, after.type, after.direction, green);
    } else {
        DrawBuilding(s.x, s.y, s.type, s.direction, green);
    }
    // The type indexes the rules' table below, so an unknown one stops here with only its picture
    // drawn.
    if (s.type < 1 || s.type > world::MaxBuilding) return;
    // The footprint: red where an element or a building stands.
    const world::tshape& shape = world::DefBuildings.building[static_cast<size_t>(s.type)].shape;
    for (int32_t i = 0; i < shape.Count(); ++i) {
        // Shape offsets are stored unturned and follow the building's direction.
        const world::HexPos h = Turned(s.x, s.y, shape[i].dx, shape[i].dy, direction);
        if (!world::IsHexOnMap(h.x, h.y)) continue;
        const world::tmapcell& cell = world::MapCell(h.x, h.y);
        // An occupant that is not a building, such as a vehicle, does not make the hex red.
        const bool taken = cell.element != nullptr || world::As<world::tbuilding>(cell.occupant) != nullptr;
        Mark(h.x, h.y, !taken);
    }
    if (world::BuildingKindOf(s.type) != world::BuildingKind::Workshop) return;
    const bool frontFree = s.frontFree != 0;
    const world::HexPos c = Turned(s.x, s.y, 0, -5, direction);
    // All marks of the exit area share one colour: a single blocked front turns the seven hexes
    // around the turned point (0, -5) and the two nearer ones red together.
    for (size_t i = 0; i < 7; ++i) Mark(c.x + world::HexDx[i], c.y + world::HexDy[i], frontFree);
    for (const auto& [ox, oy] : {std::pair{1, -3}, std::pair{-1, -4}}) {
        const world::HexPos h = Turned(s.x, s.y, ox, oy, direction);
        Mark(h.x, h.y, frontFree);
    }
    // A place with x = 0 is skipped; each other place has its own colour, apart from frontFree.
    for (const engine::ExtensionPlacePreview& place : s.extensions)
        if (place.x != 0) Mark(place.x, place.y, place.placeable);
}

void LoadEveryPlacementPicture() {
    // Both limits are needed: the rules' count says how many types there are, MaxBuilding how many
    // the table can hold.
    for (int32_t n = 1; n <= world::BuildingCount && n <= world::MaxBuilding; ++n)
        if (!world::DefBuildings.building[static_cast<size_t>(n)].ident.empty()) PlacementPictureOf(n);
}

// Sets and palettes handed out earlier are gone after this, so the register must not draw items
// that still use them.
void FreePlacementPictures() {
    PlacementPictures& p = Pictures();
    p.byType.clear();
    p.dummyPalette.Reset();
    p.dummySource = nullptr;
}

}  // namespace render

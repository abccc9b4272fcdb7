// The building placement preview of the overlay pass: while the player places a building, its placement picture at
// the pointer (green when it can stand there, red when not), a mark on each hex of its footprint and, for a
// workshop, the marks of its exit area and of its five extension places. The command input keeps the state
// (engine::PlacementPreview); this draws it as 'X' items whose palettes hold red in entries 0..255 and green in
// 256..511. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/pic_set.h"

namespace render {

// "buildings\place\" (in the edition's folder) + the rules' building symbol + "-" + the type's ident.
std::string PlacementPictureName(int32_t buildingType);

// The placement picture of a type, loaded on first use with its palette made red and green; a type whose picture
// cannot be loaded uses "misc\b-dummy" from then on. Nil set only when neither exists.
struct PlacementPicture {
    const engine::TPicSet* set = nullptr;
    const uint16_t* palette = nullptr;
    bool dummy = false;
};
const PlacementPicture& PlacementPictureOf(int32_t buildingType);

// The preview of engine::PlacementPreview; nothing when its state is 0 or a hex of it is off the map.
void DrawPlacementPreview();

// Asks for the placement picture of every building type of the rules (1..BuildingCount with an ident), as the
// preview would on first use; the art generator learns the names it must make from this.
void LoadEveryPlacementPicture();

// Forgets the placement pictures loaded (their sets and palettes freed).
void FreePlacementPictures();

}  // namespace render

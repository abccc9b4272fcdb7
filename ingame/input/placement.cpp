/*
 * Drives the preview of a building that waits to be placed. Starting takes the acting object of
 * the selection as builder and fixes the type, facing, side and nation; each later update moves
 * the preview to the hex under the pointer, runs the world's creation check there and then applies
 * the base rules, which can only turn a placeable hex into a blocked one. The state is shared
 * between GameInput.placement (who builds) and engine::PlacementPreview (what is drawn and where),
 * so a start has to come before the checks that read them. The wait ends when the builder is no
 * longer the acting object.
 */
#include "ingame/input/placement.h"

#include "core/random_streams.h"
#include "engine/drawing_state.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "world/action_rules.h"
#include "world/bases.h"
#include "world/creation_checks.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_positions.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"

namespace ingame {

namespace {

using world::tmapobject;

// The kind of a laboratory's further buildings, and of the extension a workshop slot is checked with.
constexpr int32_t LabBasicKind = 9;
constexpr int32_t SlotCheckKind = world::BuildingKind::ExtTrack;
// Used both to find the extension type and as the nation of its check, so the two agree whatever
// nation the builder has.
constexpr int32_t SlotCheckNation = 1;

bool IsLabKind(int32_t kind) {
    return kind == world::BuildingKind::Lab || kind == world::BuildingKind::LabHalf ||
           kind == world::BuildingKind::LabFull;
}

// A type outside 1..MaxBuilding gives None instead of indexing the table, so callers can compare
// the kind without testing the type first.
int32_t KindOfType(int32_t type) {
    if (type < 1 || type > world::MaxBuilding) return world::BuildingKind::None;
    return world::DefBuildings.building[static_cast<size_t>(type)].kind;
}

// The world's creation check of a building of the type at the hex with the facing, for the placement's side and
// nation, without making its footprint.
bool Creatable(int32_t type, int32_t x, int32_t y, int32_t facing, uint8_t nation) {
    world::tbuildingcreate record;
    record.placed = true;
    record.buildingType = type;
    record.x = x;
    record.y = y;
    record.dir = static_cast<uint8_t>(facing);
    record.side = GameInput.placement.side;
    record.nation = nation;
    int32_t message = 0;
    // The flag is global to the world: the former value is put back, not just false, so a caller
    // that had already set it keeps it, and creation checks after this one do not run as previews.
    const bool previous = world::PreviewPlacement;
    world::PreviewPlacement = true;
    const bool ok = world::CanCreateBuilding(record, false, message, true);
    world::PreviewPlacement = previous;
    return ok;
}

// Reads the preview's hex and facing, so the preview must be moved before this runs. The extension
// and lab parts are worked out even for a blocked hex.
void CheckPlacement() {
    engine::TPlacementPreview& p = engine::PlacementPreview;
    const bool ok = Creatable(p.type, p.x, p.y, p.direction, GameInput.placement.nation);
    SetPlacementState(ok ? PlacementState::Placeable : PlacementState::Blocked);
    UpdateExtensionPreview();
    if (p.kindFlag) UpdateLabExtensionPreview();
}

void MoveToPointer() {
    const PointerHex hex = ScreenToHex(GameInput.pointerX, GameInput.pointerY);
    engine::PlacementPreview.x = hex.x;
    engine::PlacementPreview.y = hex.y;
}

void Refuse(int32_t text) {
    SetPlacementState(PlacementState::Blocked);
    world::PostSideMessageId(world::PlayerSide, text, PlacementMessageMs, false);
}

// A placed extension standing exactly on the hex with the facing.
bool ExtensionStandsAt(int32_t x, int32_t y, int32_t facing) {
    // The occupant's own hex and facing must match, so an extension that merely covers this hex
    // with another part of its footprint does not count.
    const tmapobject* occupant = world::OccupantAt(x, y);
    const int32_t kind = world::ObjectBuildingKind(occupant);
    return occupant != nullptr && occupant->placed && kind >= world::BuildingKind::ExtTrack &&
           kind <= world::BuildingKind::ExtLaser && occupant->x == x && occupant->y == y && occupant->dir == facing;
}

}  // namespace

// Leaves all state untouched when nothing acts or the acting nation has no type of this kind.
void BeginBuildingPlacement(int32_t kind, uint8_t flags) {
    tmapobject* acting = ActingObjectOfSelection();
    if (acting == nullptr) return;
    const int32_t type = world::FindBuildingTypeOfNation(kind, acting->nation);
    if (type < 1 || type > world::MaxBuilding) return;
    GameInputRecord& in = GameInput;
    in.inputMode = InputMode::AwaitingTarget;
    in.pendingAction = world::ActionType::PlaceBuilding;
    in.flags = flags;
    in.placement.builder = acting;
    in.placement.side = acting->side;
    in.placement.nation = acting->nation;
    engine::TPlacementPreview& p = engine::PlacementPreview;
    p.type = type;
    // The facing goes to every machine inside the "B" text, so this machine may draw it alone.
    p.direction = world::DefBuildings.building[static_cast<size_t>(type)].entrances.entries.empty()
                      ? core::DrawRandomStream(core::RandomStreamOf::InGameInterface, 6)
                      : EntranceFacing;
    MoveToPointer();
    // The flag makes each check lay out the two lab parts. Their types are set only here, their
    // hexes and facings by every check; clearing them first drops those of an earlier placement.
    p.kindFlag = IsLabKind(kind);
    p.labParts = {};
    if (p.kindFlag) {
        const int32_t part = world::FindBuildingTypeOfNation(LabBasicKind, acting->nation);
        p.labParts[0].type = part;
        p.labParts[1].type = part;
    }
    CheckPlacement();
}

bool PlacementAwaited() {
    return GameInput.inputMode == InputMode::AwaitingTarget &&
           (GameInput.pendingAction == world::ActionType::PlaceBuilding ||
            GameInput.pendingAction == world::ActionType::PlaceBehemoth);
}

// The ids are compared, so selecting another object ends the placement, as does a builder whose
// reference now gives null.
bool BuilderStillActs() {
    const tmapobject* builder = GameInput.placement.builder.get();
    const tmapobject* acting = ActingObjectOfSelection();
    return builder != nullptr && acting != nullptr && builder->id == acting->id;
}

void UpdatePlacement() {
    if (!PlacementAwaited()) {
        // A waiting ended elsewhere (a cleared selection) leaves no preview behind.
        if (CurrentPlacementState() != PlacementState::None) SetPlacementState(PlacementState::None);
        return;
    }
    if (!BuilderStillActs()) {
        ClearPlacementPreview();
        return;
    }
    engine::TPlacementPreview& p = engine::PlacementPreview;
    MoveToPointer();
    CheckPlacement();
    GameInput.cursorKind = 7;
    GameInput.cursorVariant = CursorVariant::Placement;
    // The base rules below run only for a hex that passed the creation check, so a hex already
    // blocked posts no message from here.
    if (CurrentPlacementState() != PlacementState::Placeable || !world::IsHexOnMap(p.x, p.y)) return;
    const int32_t kind = KindOfType(p.type);
    const uint8_t side = GameInput.placement.side;
    // These three kinds need distance from the side's nearest base, and exactly MinDepotDistance
    // is enough; every other kind must lie in a base.
    if (kind == world::BuildingKind::Depot || kind == world::BuildingKind::Warehouse ||
        kind == world::BuildingKind::Fort) {
        if (world::DistanceToNearestBase(side, p.x, p.y) < MinDepotDistance) Refuse(TooNearDepotText);
    } else if (world::BaseOfHex(p.type, p.direction, side, p.x, p.y) == 0) {
        Refuse(NoBaseText);
    }
}

void UpdateExtensionPreview() {
    engine::TPlacementPreview& p = engine::PlacementPreview;
    p.frontFree = world::IsBuildingFrontFree(p.x, p.y, p.direction) ? 1 : 0;
    p.extensions = {};
    if (KindOfType(p.type) != world::BuildingKind::Workshop) return;
    const int32_t checkType = world::FindBuildingTypeOfNation(SlotCheckKind, SlotCheckNation);
    for (int32_t slot = 1; slot <= world::ExtensionSlotCount; ++slot) {
        // Each slot starts again from the building's own hex and facing, because ExtensionSlotHex
        // overwrites all three; without this, each slot would be reckoned from the one before.
        int32_t x = p.x;
        int32_t y = p.y;
        int32_t facing = p.direction;
        world::ExtensionSlotHex(x, y, facing, slot);
        engine::ExtensionPlacePreview& e = p.extensions[static_cast<size_t>(slot - 1)];
        if (!world::IsHexOnMap(x, y)) continue;  // hex (0, 0), not usable
        e.x = x;
        e.y = y;
        // A slot already filled by a fitting extension also counts, although a new one could be
        // refused there.
        e.placeable =
            (checkType > 0 && Creatable(checkType, x, y, facing, SlotCheckNation)) || ExtensionStandsAt(x, y, facing);
    }
}

// Each part lies two steps from the lab, in neighbouring directions, and the two parts lie on
// opposite sides. With facing 4, part 0 takes directions 5 and 0 and faces 1, while part 1 takes 2
// and 3 and faces 4. The modulo keeps the directions within the six entries of the step tables.
void UpdateLabExtensionPreview() {
    engine::TPlacementPreview& p = engine::PlacementPreview;
    const int32_t f = p.direction;
    auto at = [&](engine::PlacedBuildingPreview& part, int32_t d1, int32_t d2, int32_t facing) {
        const size_t a = static_cast<size_t>((f + d1) % 6);
        const size_t b = static_cast<size_t>((f + d2) % 6);
        part.x = p.x + world::HexDx[a] + world::HexDx[b];
        part.y = p.y + world::HexDy[a] + world::HexDy[b];
        part.direction = facing;
    };
    at(p.labParts[0], 1, 2, (f + 3) % 6);
    at(p.labParts[1], 4, 5, f);
}

}  // namespace ingame

/*
 * Works out which cursor picture fits the spot under the mouse and draws it into the mouse layer,
 * in two steps that share the GameInput record. HandleGameMouse resolves the pointer to an object,
 * an environment element or a fogged hex, picks the colour variant, then lets NormalCursor or
 * AwaitingCursor choose the kind by input mode. DrawCursorPicture later reads the stored kind,
 * variant and animation flag, picks a frame and draws it. Defaults are written first and refined
 * afterwards, so later rules override earlier ones and their order matters.
 */
#include "ingame/input/cursor.h"

#include <string>

#include "core/text_table.h"
#include "engine/assets/game_graphics.h"
#include "engine/layer_blit.h"
#include "engine/pic_set.h"
#include "engine/soft_cursor.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "ingame/input/placement.h"
#include "platform/clock.h"
#include "render/overlay_marks.h"
#include "render/sprite_palettes.h"
#include "script/script_game_state.h"
#include "world/action_rules.h"
#include "world/bases.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/hex_fog.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/step_costs.h"

namespace ingame {

namespace {

using world::ActionType;
using world::tmapobject;

// The step direction that asks the cost of entering a hex itself.
constexpr int32_t EnterHexDirection = 6;
// Object states the cursor rules compare (the world's traffic states).
constexpr uint8_t StateTeleportable = 3;
// AwaitingCursor lets an object in this state count like an empty hex when it marks a move target
// as not enterable.
constexpr uint8_t StateBlocking = 4;
// The highest side with an attitude.
constexpr uint8_t LastAttitudeSide = 8;

// Null counts as no kind, so callers can pass an empty hex or a missing selection without testing
// first.
bool IsKind(const tmapobject* object, uint8_t kind) {
    return object != nullptr && object->kind == kind;
}

bool IsUnit(const tmapobject* object) {
    return IsKind(object, world::ObjectKind::Human) || IsKind(object, world::ObjectKind::Vehicle);
}

// The first occupant of a breastwork that has any; else the object.
tmapobject* BreastworkActor(tmapobject* acting) {
    // Occupant slots count from 1, so a count above 0 means slot 1 is the first one filled. Other
    // buildings, and a breastwork with nobody inside, are returned unchanged.
    if (auto* b = world::As<world::tbuilding>(acting);
        b != nullptr && world::ObjectBuildingKind(b) == world::BuildingKind::Breastwork && b->occupantCount > 0) {
        return b->occupants[1].get();
    }
    return acting;
}

// Whether the acting object cannot step onto the hex.
bool CannotEnter(const tmapobject* acting, int32_t x, int32_t y) {
    // Direction 6 asks for the cost of the hex itself instead of a step to a neighbour. A cost of
    // 0 or less means no entry.
    return world::MoveCostFor(acting, x, y, EnterHexDirection) < 1;
}

// One of the acting object's own order targets names the object or the hex.
bool IsOwnOrderTarget(const tmapobject* object, const PointerHex& hex) {
    const render::OrderPathState& path = render::OrderPathList;
    // A path with one entry or none has no order target to match.
    if (path.count <= 1) return false;
    // The loop is bounded by the array size as well as by ownCount, so a larger count cannot read
    // past the entries.
    for (int32_t i = 0; i < path.ownCount && i < render::OrderPathSize; ++i) {
        const render::OrderPathPoint& e = path.entries[static_cast<size_t>(i)];
        // An entry has two forms: with a at -1, b holds an object id; with a at 0 or more, a and b
        // are the hex's x and y. An object target therefore matches wherever that object now
        // stands.
        if (e.a == -1 && object != nullptr && e.b == object->id) return true;
        if (e.a >= 0 && e.a == hex.x && e.b == hex.y) return true;
    }
    return false;
}

// The refund of dismantling the building, at half value rounded to tens, as a side message.
void ShowDismantleRefund(const tmapobject* building) {
    const int32_t refund = world::BuildingRefund(building, 0.5).total;
    // Adding 5 before the integer division rounds to the nearest ten: 44 gives 49 / 10 = 4 and
    // shows 40, while 45 gives 50 / 10 = 5 and shows 50.
    world::PostSideMessage(world::PlayerSide, core::FormatText(DismantleRefundText, {(refund + 5) / 10 * 10}),
                           DismantleRefundMs, false);
}

// What the mouse step found under the pointer.
struct Pointed {
    tmapobject* object = nullptr;
    world::tenvelement* element = nullptr;
    PointerHex hex;
    bool inView = true;
    bool onMap = false;
    bool unknown = false;
};

// Normal mode: the kind follows from what a click would do by default, and the later tests replace
// the plain move cursor (53) with a more telling one. Each of those tests asks for 53 again, so
// the first match wins: not enterable, then own order target, then another unit.
void NormalCursor(tmapobject* acting, const Pointed& p) {
    GameInputRecord& in = GameInput;
    // Nothing may be revealed about an unknown hex, so the default action is asked with no object.
    // Actions without a case here keep the kind HandleGameMouse set beforehand: 53 with an acting
    // object, 1 without.
    if (p.unknown) {
        const int32_t action = p.onMap ? world::DefaultActionAt(acting, nullptr, p.hex.x, p.hex.y, false) : 0;
        in.defaultAction = action;
        switch (action) {
            case 0: in.cursorKind = 1; break;
            case ActionType::CollectCrate: in.cursorKind = 68; break;
            case ActionType::TargetFogBuilding:
            case ActionType::TargetFogCrate:
                in.cursorKind = 52;
                in.cursorVariant = CursorVariant::Enemy;
                break;
            case ActionType::CaptureFogBuilding: in.cursorKind = 62; break;
            default: break;
        }
        return;
    }
    const int32_t action = world::DefaultActionAt(acting, p.object, p.hex.x, p.hex.y, false);
    in.defaultAction = action;
    in.cursorKind = CursorKindOfDefaultAction(action);
    // Off the map view there is no hex to test. HandleGameMouse finishes the kind for that case.
    if (!p.inView) return;
    if (in.cursorKind == 53 && action != ActionType::MoveOntoHiding && acting != nullptr && p.onMap) {
        if (!IsKind(acting, world::ObjectKind::Building)) {
            if (CannotEnter(acting, p.hex.x, p.hex.y)) in.cursorKind = 84;
        } else {
            const auto* b = world::As<world::tbuilding>(acting);
            // A building cannot walk, so its first occupant is tested instead. With nobody inside,
            // or with no way onto the hex, the plain arrow is shown and not the blocked cursor 84.
            if (b->occupantCount == 0 || CannotEnter(b->occupants[1].get(), p.hex.x, p.hex.y)) in.cursorKind = 1;
        }
    }
    // An element is looked up only where no object was found, so the variant is still NoAttitude
    // here and an attack on it would otherwise have no colour.
    if (in.cursorKind == 52 && p.element != nullptr) in.cursorVariant = CursorVariant::Neutral;
    if (in.cursorKind == 53 && IsOwnOrderTarget(p.object, p.hex)) in.cursorKind = 66;
    if (in.cursorKind == 53 && IsUnit(p.object) && p.object != acting && world::IsOperational(p.object)) {
        in.cursorKind = 73;
    }
}

// The AwaitingTarget kinds; `valid` is the pending action's check.
void AwaitingCursor(tmapobject* acting, const Pointed& p, bool& valid) {
    GameInputRecord& in = GameInput;
    const int32_t pending = in.pendingAction;
    // Someone inside a building is judged as that building, both for the validity check and for
    // the kind. Linking and unlinking vehicles are the exceptions and stay with the person.
    if (const auto* human = world::As<world::tclovek>(acting);
        human != nullptr && IsKind(human->container.get(), world::ObjectKind::Building) &&
        pending != ActionType::LinkVehicle && pending != ActionType::UnlinkVehicle) {
        acting = human->container.get();
    }
    valid = world::CanDoAction(acting, p.object, p.hex.x, p.hex.y, false, false, pending);
    // An action that cannot be done loses the attitude colour. This comes before the switch
    // because several cases set their own variant regardless of validity.
    if (!valid) in.cursorVariant = CursorVariant::NoAttitude;
    int32_t& kind = in.cursorKind;
    auto byValid = [&](int32_t yes, int32_t no) { kind = valid ? yes : no; };
    switch (pending) {
        case ActionType::Move: {
            kind = 3;
            const int32_t under = world::DefaultActionAt(acting, p.object, p.hex.x, p.hex.y, false);
            // Recording the action found under the pointer lets the blocked-hex test below
            // recognise MoveOntoHiding. When nothing is found, defaultAction keeps the pending
            // action that HandleGameMouse stored.
            if (under != 0) in.defaultAction = under;
            if (IsUnit(p.object) && p.object != acting && world::IsOperational(p.object)) kind = 23;
            break;
        }
        case ActionType::Attack:
        case ActionType::SleepDart:
            kind = 2;
            // An acting object that can clear the environment may target a destroyable element
            // even if CanDoAction refused. Setting valid also makes HandleGameMouse animate the
            // cursor.
            if (p.element != nullptr && world::IsDestroyableElement(p.element) && world::IsEnvironmentClearer(acting)) {
                in.cursorVariant = CursorVariant::Neutral;
                valid = true;
            }
            break;
        case ActionType::Heal: kind = 4; break;
        case ActionType::RepairVehicle: kind = 5; break;
        case ActionType::RepairBuilding: kind = 9; break;
        case ActionType::TameApeman: kind = 10; break;
        case ActionType::TameBeast: kind = 15; break;
        case ActionType::HackComputer: kind = 14; break;
        case ActionType::PlaceBuilding:
        case ActionType::PlaceBehemoth:
            kind = 7;
            in.cursorVariant = CursorVariant::Placement;
            break;
        case ActionType::PlaceDelayedCharge:
        case ActionType::PlaceRemoteCharge: byValid(8, 19); break;
        case ActionType::LinkToOperator:
        case ActionType::PickScientist: byValid(26, 29); break;
        case ActionType::GetCans:
        case ActionType::GetOil:
        case ActionType::GetAldurite:
        case ActionType::GetAnyMaterial:
        // The refusal cursor 27 appears only for a building that cannot do this; any other acting
        // object sees 26 either way.
        case ActionType::LinkToBase: byValid(26, IsKind(acting, world::ObjectKind::Building) ? 27 : 26); break;
        case ActionType::SpaceShift:
        case ActionType::TimeShift:
            kind = 2;
            in.cursorVariant = CursorVariant::Neutral;
            break;
        case ActionType::SetTeleportExit:
        case ActionType::TeleportScientist:
            // Empty ground and unknown hexes have no object and so get 21. An object gets 21 only
            // in state 3, and 19 in any other state.
            kind = p.object != nullptr && p.object->state != StateTeleportable ? 19 : 21;
            break;
        case ActionType::PickTeleport:
        case ActionType::Recycle: byValid(26, 27); break;
        case ActionType::HideCamera:
            kind = 25;
            // Once cleared here the flag stays cleared, because HandleGameMouse recomputes the
            // animation only while it is still true.
            if (!valid || p.unknown) in.cursorAnimated = false;
            if (valid) in.cursorVariant = CursorVariant::Neutral;
            break;
        case ActionType::Contaminate:
            kind = 24;
            if (valid && p.object == nullptr) in.cursorVariant = CursorVariant::Neutral;
            break;
        case ActionType::Dismantle:
            byValid(26, 27);
            // Posted again on each mouse step while the target stays valid; the message itself
            // lasts only DismantleRefundMs.
            if (valid) ShowDismantleRefund(p.object);
            break;
        case ActionType::TargetFogBuilding:
        case ActionType::TargetFogCrate:
            kind = 2;
            in.cursorVariant = CursorVariant::Enemy;
            break;
        case ActionType::AttackGround:
            kind = 2;
            in.cursorVariant = CursorVariant::NoAttitude;
            break;
        case ActionType::LinkVehicle:
        case ActionType::UnlinkVehicle: byValid(26, 28); break;
        case ActionType::UseArtefact: {
            const int32_t n = world::PickedArtifact;
            // Both indices are checked before the table is read, and artefact numbers start at 1.
            // A bad side or number gives use 0, which ends at kind 26.
            const int32_t use = world::IsSideNumber(world::PlayerSide) && n >= 1 && n <= world::ArtifactEntryCount
                                    ? world::ArtifactUse[world::PlayerSide][n][0]
                                    : 0;
            // Use 3 behaves like a move and ignores validity, so it also goes through the kind 3
            // tests below. For the others a valid target shows 26, and a refused one depends on
            // the use: 9 gives 29, 10 gives 28 and 11 gives 27.
            if (use == 3) {
                kind = 3;
            } else if (valid) {
                kind = 26;
            } else if (use == 5 || use == 9 || use == 13) {
                kind = 29;
            } else if (use == 6 || use == 10 || use == 14) {
                kind = 28;
            } else if (use == 7 || use == 11 || use == 15) {
                kind = 27;
            } else {
                kind = 26;
            }
            break;
        }
        case ActionType::CaptureFogBuilding:
            kind = 12;
            in.cursorVariant = CursorVariant::Enemy;
            break;
        default: break;
    }
    if (pending == ActionType::HideCamera) return;
    // A hex that cannot be entered turns the move cursor into 19, but only if it is empty or its
    // object is in the blocking state. Buildings are exempt, as is moving onto a hiding place. It
    // runs before the order target test, so a blocked hex keeps 19 even when it is an own target.
    if (kind == 3 && p.inView && in.defaultAction != ActionType::MoveOntoHiding &&
        !IsKind(acting, world::ObjectKind::Building) && acting != nullptr && p.onMap &&
        CannotEnter(acting, p.hex.x, p.hex.y) && (p.object == nullptr || p.object->state == StateBlocking)) {
        kind = 19;
    }
    if (kind == 3 && IsOwnOrderTarget(p.object, p.hex)) kind = 16;
}

// The mouse layer cleared, then (unless the interface is hidden) the kind's frame in the variant's palette.
void DrawIntoMouseLayer(int32_t kind, int32_t frame, int32_t variant) {
    engine::TLayer* layer = engine::MouseLayer;
    if (layer == nullptr) return;
    // Clearing comes before the hidden test, so hiding the interface removes the last picture
    // instead of leaving it on screen.
    engine::clear_layer(layer, 0);
    if (zorl::ScriptGameState.interfaceHidden) return;
    const int32_t slot = CursorSlotOfKind(kind);
    if (slot < 1 || slot > engine::CursorSlots) return;
    const engine::GeneralAssets& tables = engine::GeneralAssetTables();
    const auto it = tables.byName.find(tables.cursorSlot[static_cast<size_t>(slot)]);
    if (it == tables.byName.end() || it->second.set == nullptr) return;
    const engine::TPicSet& set = *it->second.set;
    // A set with fewer frames than the animation falls back to frame 1, and a set without even
    // that draws nothing.
    if (frame > set.MaxFrame()) frame = 1;
    if (frame > set.MaxFrame()) return;
    const uint16_t* palette =
        variant == CursorVariant::Placement ? it->second.palette.get() : render::CursorPalette(slot, variant);
    // A variant without a palette of its own is drawn in the set's palette, so the cursor does not
    // vanish.
    if (palette == nullptr) palette = it->second.palette.get();
    set.Draw(layer, CursorHotSpot, CursorHotSpot, static_cast<uint16_t>(frame), palette);
}

}  // namespace

int32_t CursorVariantFor(const tmapobject* acting, const tmapobject* object) {
    if (object == nullptr) return CursorVariant::NoAttitude;
    // Side 0 and sides above 8 are settled here, before object->side is used as an index into the
    // attitude table.
    if (IsKind(object, world::ObjectKind::Crate) || object->side == 0 || object->side > LastAttitudeSide) {
        return CursorVariant::Neutral;
    }
    // With nothing acting, the player's own side does the looking. That side is checked too, since
    // it is the table's first index.
    const int32_t side = acting != nullptr ? acting->side : world::PlayerSide;
    if (!world::IsSideNumber(side)) return CursorVariant::Neutral;
    switch (world::SideAttitudes[side][object->side]) {
        case world::Attitude::Friend: return CursorVariant::Friend;
        case world::Attitude::Enemy: return CursorVariant::Enemy;
        default: return CursorVariant::Neutral;
    }
}

// NormalCursor compares the result with 52 and 53, so changing the attack or move number means
// changing its tests as well. Action 0 and unlisted actions give the arrow.
int32_t CursorKindOfDefaultAction(int32_t action) {
    switch (action) {
        case ActionType::Move:
        case ActionType::MoveOntoHiding: return 53;
        case ActionType::Attack: return 52;
        case ActionType::Heal: return 54;
        case ActionType::RepairVehicle: return 55;
        case ActionType::RepairBuilding: return 59;
        case ActionType::TameApeman: return 60;
        case ActionType::GiveOil:
        case ActionType::TakeFuel: return 61;
        case ActionType::TendStranded: return 67;
        case ActionType::Drive:
        case ActionType::EnterBuilding: return 62;
        case ActionType::HelpConstruct: return 57;
        case ActionType::CollectCrate: return 68;
        case ActionType::DeliverCargo:
        case ActionType::GiveCargo: return 82;
        case ActionType::TameBeast: return 65;
        case ActionType::UseTeleport: return 72;
        case ActionType::TakeFromDepot: return 83;
        default: return 1;
    }
}

void HandleGameMouse() {
    if (zorl::ScriptGameState.interfaceHidden) return;
    GameInputRecord& in = GameInput;
    Pointed p;
    p.inView = !in.mouseOutsideMapView;
    if (!p.inView) {
        engine::CursorInput& input = engine::CurrentCursorInput();
        const platform::Point client = input.ScreenToClient(input.CursorPos());
        // Off the view the pointer is taken from the system cursor and shifted into world
        // coordinates: client x 10 with a view origin of 300 gives 310.
        in.pointerX = client.x + world::ViewOrigin.x;
        in.pointerY = client.y + world::ViewOrigin.y;
    }
    // These defaults must be set before the mode functions run, as those change only what differs.
    // The pending action stands in as default action until something better is found.
    in.cursorAnimated = true;
    in.cursorVariant = CursorVariant::NoAttitude;
    in.cursorKind = 1;
    in.defaultAction = in.pendingAction;
    UpdatePlacement();
    tmapobject* acting = ActingObjectOfSelection();
    if (!p.inView) {
        p.object = in.faceUnderPointer >= 1 ? world::ObjectAt(in.faceUnderPointer) : nullptr;
        // The row just past the last one keeps the hex off the map: with lastRow 99 it is row 100.
        // The object can then come only from the face under the pointer.
        p.hex = PointerHex{0, world::MapGrid != nullptr ? world::MapGrid->lastRow + 1 : 0, false};
    } else {
        p.hex = ScreenToHex(in.pointerX, in.pointerY);
        p.object = ObjectUnderPointer(in.pointerX, in.pointerY, p.hex);
        // The search goes from precise to coarse: the object at the pointer, then the hex's
        // occupant, then an environment item if both are missing.
        if (p.object == nullptr) p.object = HexOccupant(p.hex.x, p.hex.y);
        if (p.object == nullptr) p.element = HexEnvironmentItem(p.hex.x, p.hex.y);
    }
    if (!world::IsVisibleToPlayer(p.object)) p.object = nullptr;
    p.onMap = p.inView && world::IsHexOnMap(p.hex.x, p.hex.y);
    // A hex is unknown when it is fogged and empty, or when its object has never been seen by the
    // viewing side. RevealAll turns both tests off.
    if (p.onMap && world::RevealAll == 0 &&
        ((p.object == nullptr && world::GetHexFog(p.hex.x, p.hex.y) != 0) ||
         (p.object != nullptr && p.object->seenBy[world::ViewingSide] == 0))) {
        p.unknown = true;
        p.object = nullptr;
        if (acting != nullptr) in.cursorKind = 53;
    }
    // Done after the lookup and before the variant, so attitude, default action and validity are
    // all judged for the person manning the breastwork.
    acting = BreastworkActor(acting);
    in.cursorVariant = CursorVariantFor(acting, p.object);
    bool valid = false;
    if (in.inputMode == InputMode::Normal) {
        NormalCursor(acting, p);
    } else if (in.inputMode == InputMode::AwaitingTarget) {
        AwaitingCursor(acting, p, valid);
    } else {
        in.cursorKind = 3;
    }
    if (!p.inView) {
        // No hex lies under the pointer here, so a move cursor would promise an order that cannot
        // be given.
        if (in.cursorKind == 53) in.cursorKind = 1;
        const tmapobject* face = p.object;
        if (in.inputMode == InputMode::Normal && face != nullptr) {
            const auto* human = world::As<world::tclovek>(face);
            // The face is marked when it belongs to the acting object, to someone inside it, or to
            // the single selected object.
            if (face == acting || (human != nullptr && acting != nullptr && human->container.get() == acting) ||
                face == world::SingleSelectedObject.get()) {
                in.cursorKind = 74;
            }
        } else if (in.inputMode == InputMode::AwaitingTarget) {
            const int32_t k = in.cursorKind;
            // Kinds 20 and 26 to 29 survive off the map. Any other target cursor needs a face that
            // is valid for the pending action, else the arrow returns.
            if (k != 20 && (k < 26 || k > 29) && (face == nullptr || !valid)) in.cursorKind = 1;
        }
    }
    const int32_t k = in.cursorKind;
    const bool alwaysAnimated = k == 3 || k == 8 || k == 20 || k == 21 || k == 27 || k == 28 || k == 29;
    if (in.cursorAnimated) {
        // An invalid target without attitude stays still unless its kind is in the list above. In
        // Normal mode valid is false, so plain ground with kind 53 does not animate.
        in.cursorAnimated = in.cursorVariant != CursorVariant::NoAttitude || valid || alwaysAnimated;
    }
}

int32_t CursorFrame() {
    if (!GameInput.cursorAnimated) return 1;
    // At 800 ms the result is 800 / 160 = 5, so frame 6. At 960 ms the remainder is 0, giving
    // frame 1, which becomes 2; frame 2 thus holds for two intervals of each 960 ms round.
    const int32_t frame = static_cast<int32_t>((platform::GetTickCount() / CursorFrameMs) % CursorFrameCount) + 1;
    return frame == 1 ? 2 : frame;
}

void DrawCursorPicture() {
    GameInputRecord& in = GameInput;
    switch (in.inputMode) {
        case InputMode::Normal:
            // Holding the left button freezes the picture at frame 1. Otherwise both the kind and
            // the flag from the mouse step must allow animation.
            in.cursorFrame = (in.flags & MouseLeft) != 0 ? 1 : (CursorKindAnimates(in.cursorKind) ? CursorFrame() : 1);
            break;
        case InputMode::AwaitingTarget: in.cursorFrame = CursorKindAnimates(in.cursorKind) ? CursorFrame() : 1; break;
        case InputMode::Formation:
            // Set again on each display frame, so the formation cursor is right even before the
            // next mouse step has run.
            in.cursorKind = 3;
            in.cursorFrame = CursorFrame();
            break;
    }
    DrawIntoMouseLayer(in.cursorKind, in.cursorFrame, in.cursorVariant);
}

void DrawMouseLayer() {
    // Uses fixed values and leaves GameInput alone, so the cursor chosen by the mouse step is not
    // disturbed.
    DrawIntoMouseLayer(1, 1, CursorVariant::NoAttitude);
}

}  // namespace ingame

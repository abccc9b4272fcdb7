/*
 * Turns pointer events and keys into selection changes, commands, camera requests and waits for a
 * target. GameMouseEvent stores the pointer in map coordinates, works out which buttons changed,
 * and hands over to the double-click, press or release handler, which branch on
 * GameInput.inputMode. In Normal mode the left button selects on release while a right press gives
 * the default action at once; in AwaitingTarget a press completes the pending action; in Formation
 * presses send or turn a group move. GameInput is the shared state, so pointer, flags and edges
 * must be stored before a handler runs. Drawing the formation preview fills formationPoints, which
 * a later formation click reads for its markers.
 */
#include "ingame/input/map_input.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "core/edition.h"
#include "core/random_streams.h"
#include "engine/assets/game_graphics.h"
#include "engine/drawing_state.h"
#include "gameflow/game_frame.h"
#include "ingame/input/click_commands.h"
#include "ingame/input/command_texts.h"
#include "ingame/input/cursor.h"
#include "ingame/input/icon_input.h"
#include "ingame/input/input_state.h"
#include "ingame/input/placement.h"
#include "ingame/input/selection.h"
#include "platform/clock.h"
#include "render/command_markers.h"
#include "render/overlay_marks.h"
#include "render/overlay_pass.h"
#include "render/screen_sectors.h"
#include "script/script_game_state.h"
#include "shell/key_to_char.h"
#include "world/action_rules.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/world_hooks.h"

namespace ingame {

// Gates the small debugging-style text at the pointer; the input handling itself runs the same
// whether it is set or not.
bool MouseTextsEnabled = false;

namespace {

using world::tmapobject;

// Virtual keys and folded codes of the key table.
constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyAlt = 18;
constexpr int32_t KeyX = 88;
constexpr int32_t KeyLeft = 37;
constexpr int32_t KeyUp = 38;
constexpr int32_t KeyRight = 39;
constexpr int32_t KeyDown = 40;
constexpr int32_t KeyPageUp = 33;
constexpr int32_t KeyPageDown = 34;
constexpr int32_t KeyDigit0 = 48;
constexpr int32_t KeyFullStop = 190;
constexpr int32_t KeyE = 69;
// The activities in which an object is not picked under the pointer.
constexpr uint32_t UnpickedActivityA = 51;
constexpr uint32_t UnpickedActivityB = 59;
// The sprite pick: the squared distances by placement kind 1..5, and the box of a human's figure.
constexpr int32_t PickDistance[] = {0, 169, 324, 900, 1600, 2500};
constexpr int32_t HumanBoxHalfWidth = 13;
constexpr int32_t HumanBoxHeight = 39;
// The pixels a height step of a hex lifts it in the formation preview.
constexpr int32_t PreviewHeightStep = 3;
// The cursor kind drawn at the formation's members.
constexpr int32_t FormationCursorKind = 3;
// The voice category of a selection.
constexpr int32_t ClickVoiceCategory = 0;
// The building kind of an aldurite power plant.
constexpr int32_t AlduritePowerKind = 28;

// The points of the last drawn preview, in map coordinates and in member order, the main object
// first. It can be shorter than the member list, so readers must check both sizes.
std::vector<world::ScreenPos> formationPoints;

bool InterfaceIsHidden() {
    return zorl::ScriptGameState.interfaceHidden;
}

bool VideoRunning() {
    return zorl::ScriptGameState.inGameVideo;
}

// Accepts nil and answers false for it, so callers can pass a lookup result or a container
// unchecked.
bool IsOfKind(const tmapobject* object, uint8_t kind) {
    return object != nullptr && object->kind == kind;
}

bool IsPlaced(const tmapobject* object, uint8_t kind) {
    return IsOfKind(object, kind) && object->placed;
}

bool IsUnpickedActivity(const tmapobject& object) {
    return object.activity == UnpickedActivityA || object.activity == UnpickedActivityB;
}

// The object when the player sees it, else nil.
tmapobject* Visible(tmapobject* object) {
    return world::IsVisibleToPlayer(object) ? object : nullptr;
}

// The visible object under the pointer and its hex; nil when the hex is not found.
tmapobject* VisibleUnderPointer(PointerHex& hex) {
    hex = ScreenToHex(GameInput.pointerX, GameInput.pointerY);
    if (!hex.found) return nullptr;
    return Visible(ObjectUnderPointer(GameInput.pointerX, GameInput.pointerY, hex));
}

// The acting object of a click on the map: a breastwork with occupants acts through its first one.
tmapobject* ClickActor() {
    tmapobject* acting = ActingObjectOfSelection();
    // The occupants are counted from 1, so occupants[1] is the first one; the count is tested
    // before it is read.
    if (auto* building = world::As<world::tbuilding>(acting);
        building != nullptr && world::ObjectBuildingKind(building) == world::BuildingKind::Breastwork &&
        building->occupantCount > 0) {
        return building->occupants[1].get();
    }
    return acting;
}

// The exclamation of a unit that a click selected: drawn on the machine-local stream, as only this machine clicks.
void SayClickExclamation(tmapobject& object) {
    // A click can leave the object unselected. Testing this before the draw means that such a
    // click takes no number from the stream.
    if (!object.selected) return;
    if (core::DrawRandomStream(core::RandomStreamOf::InGameInterface, 100) >= ClickExclamationPercent) return;
    world::CurrentWorldHooks().SayExclamation(ClickVoiceCategory, &object, ClickExclamationCode, 0, 0);
}

// The occupant of the hex when it is a placed building.
tmapobject* PlacedBuildingAt(int32_t x, int32_t y) {
    tmapobject* occupant = world::OccupantAt(x, y);
    return IsPlaced(occupant, world::ObjectKind::Building) ? occupant : nullptr;
}

tmapobject* PlacedCrateAt(int32_t x, int32_t y) {
    tmapobject* occupant = world::OccupantAt(x, y);
    return IsPlaced(occupant, world::ObjectKind::Crate) ? occupant : nullptr;
}

// A building two rows below whose picture still reaches up to the pointer: no extension and no footprint of seven
// hexes, or an aldurite power plant of nation 1.
bool ReachesTwoRowsUp(const tmapobject& building) {
    const int32_t kind = world::ObjectBuildingKind(&building);
    // This test comes first, so the plant passes even when its footprint has seven hexes.
    if (kind == AlduritePowerKind && building.nation == 1) return true;
    const bool extension = kind >= world::BuildingKind::ExtTrack && kind <= world::BuildingKind::ExtLaser;
    return !extension && building.footprint.entries.size() != 7;
}

// The ground height of a hex in preview pixels; 0 off the map's rows and row ranges.
int32_t PreviewHeight(int32_t x, int32_t y) {
    // A hex at height level 2 gives 6 pixels. The map test must come first, as MapCell is read
    // only for hexes on the map.
    return world::IsHexOnMap(x, y) ? PreviewHeightStep * world::MapCell(x, y).heightLevel : 0;
}

void ShowPointerText(std::u16string_view text) {
    const world::ViewState& v = world::ViewOrigin;
    // The pointer is kept in map coordinates, so the view's origin is taken off to get a place in
    // the view.
    render::ShowMouseText(text, GameInput.pointerX - v.x, GameInput.pointerY - v.y);
}

// Ends a building placement whose builder no longer acts for the selection.
void DropStalePlacement() {
    // HandleGameKey runs this before it looks at the input mode, so that a key is not read as part
    // of a placement that has lost its builder.
    if (PlacementAwaited() && !BuilderStillActs()) ClearPlacementPreview();
}

// Whether the pending action's check passes for the target object (nil: none) at the hex.
bool PendingActionValid(tmapobject* acting, tmapobject* object, int32_t x, int32_t y) {
    using world::ActionType;
    const int32_t pending = GameInput.pendingAction;
    // Fails without a target object, so the actions that go through it cannot be given on empty
    // ground. The flag is handed on to CanDoAction and differs between the two groups of actions
    // below.
    auto check = [&](bool allied) {
        return object != nullptr && world::CanDoAction(acting, object, x, y, false, allied, pending);
    };
    switch (pending) {
        case ActionType::Heal:
        case ActionType::RepairVehicle:
        case ActionType::RepairBuilding:
        case ActionType::Dismantle: return check(false);
        case ActionType::LinkToOperator:
        case ActionType::Recycle:
        case ActionType::LinkVehicle:
        case ActionType::UnlinkVehicle:
        case ActionType::LinkToBase:
        case ActionType::GetCans:
        case ActionType::GetOil:
        case ActionType::GetAldurite:
        case ActionType::GetAnyMaterial: return check(true);
        // Passes nil even when an object lies under the pointer: the hex is judged, not what
        // stands on it.
        case ActionType::AttackGround: return world::CanDoAction(acting, nullptr, x, y, false, false, pending);
        case ActionType::UseArtefact:
            return object != nullptr ? check(false) : world::CanDoAction(acting, nullptr, x, y, false, false, pending);
        // A building is placed only where the preview shows it placeable: a refused site (too near a depot, no
        // base) must not be built by a click all the same.
        case ActionType::PlaceBuilding:
        // Reads the state the preview last computed, so the caller has to bring the preview up to
        // date first, as MousePressed does with UpdatePlacement.
        case ActionType::PlaceBehemoth: return CurrentPlacementState() == PlacementState::Placeable;
        // Actions not listed here, such as Move, go to DispatchClickCommand without a check at
        // this point.
        default: return true;
    }
}

// Handles a key code with its modifiers added in; true means the key was used. The low byte gives
// the digit, and code minus digit leaves the modifiers on KeyDigit0. Ctrl+3 is 51 + FoldedCtrl:
// the digit is 51 - 48 = 3, the remainder 48 + FoldedCtrl, and group 3 is stored. This relies on
// the modifier values being multiples of 256.
bool FoldedKey(int32_t code) {
    const int32_t digit = code % 256 - KeyDigit0;
    const bool digitKey = digit >= 0 && digit <= 9;
    flow::CameraState& camera = flow::Camera;
    switch (code) {
        case KeyPageUp: SelectionHistoryForward(); return true;
        case KeyPageDown: SelectionHistoryBack(); return true;
        // Shift makes no difference to scrolling, while Ctrl asks for a step of 2 instead of 1.
        // The request stays set until the key is released or ResetScrollRequests runs.
        case KeyLeft:
        case KeyLeft + shell::FoldedShift: camera.keyX = -1; return true;
        case KeyUp:
        case KeyUp + shell::FoldedShift: camera.keyY = -1; return true;
        case KeyRight:
        case KeyRight + shell::FoldedShift: camera.keyX = 1; return true;
        case KeyDown:
        case KeyDown + shell::FoldedShift: camera.keyY = 1; return true;
        case KeyLeft + shell::FoldedCtrl: camera.keyX = -2; return true;
        case KeyUp + shell::FoldedCtrl: camera.keyY = -2; return true;
        case KeyRight + shell::FoldedCtrl: camera.keyX = 2; return true;
        case KeyDown + shell::FoldedCtrl: camera.keyY = 2; return true;
        case KeyFullStop: SelectNextIdleUnit(); return true;
        // Reported as used although nothing is done, so the caller does not see it as an unhandled
        // key.
        case KeyE + shell::FoldedCtrl: return true;
        default: break;
    }
    if (!digitKey) return false;
    switch (code - digit) {
        case KeyDigit0: {
            const uint32_t now = platform::GetTickCount();
            // Clearing first makes a plain digit replace the selection; the Shift variant below
            // skips this and so adds the group to it or takes it away.
            ClearSelection();
            SelectGroup(digit);
            // The same digit pressed again within GroupKeyDoubleMs also centres the view. The key
            // and time are renewed on every plain press, so another digit in between starts the
            // count afresh.
            if (GameInput.lastGroupKey == digit && now - GameInput.lastGroupKeyTime < GroupKeyDoubleMs) {
                CentreViewOnGroup(digit);
            }
            GameInput.lastGroupKey = digit;
            GameInput.lastGroupKeyTime = now;
            return true;
        }
        case KeyDigit0 + shell::FoldedCtrl: StoreGroup(digit); return true;
        case KeyDigit0 + shell::FoldedShift:
            if (UnitGroupOf(digit).active) {
                DeselectGroup(digit);
            } else {
                SelectGroup(digit);
            }
            return true;
        case KeyDigit0 + shell::FoldedShift + shell::FoldedCtrl: AddSelectionToGroup(digit); return true;
        default: return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Mouse events

void GameMouseEvent(int32_t viewX, int32_t viewY, uint8_t flags) {
    GameInputRecord& in = GameInput;
    const int32_t oldX = in.pointerX;
    const int32_t oldY = in.pointerY;
    // The old flags are kept before they are overwritten, as the edges below compare the two
    // states.
    const uint8_t old = in.flags;
    in.pointerX = viewX + world::ViewOrigin.x;
    in.pointerY = viewY + world::ViewOrigin.y;
    in.flags = flags;
    in.shift = flags & MouseShift;
    in.alt = flags & MouseAlt;
    in.ctrl = flags & MouseCtrl;
    // Compares one button's bit in the old and new flags. Down before and up now is a release, up
    // before and down now a press; an unchanged button gives false for both, which also wipes the
    // edges of the previous event.
    auto edge = [&](uint8_t bit, bool& released, bool& pressed) {
        released = (old & bit) != 0 && (flags & bit) == 0;
        pressed = (old & bit) == 0 && (flags & bit) != 0;
    };
    edge(MouseLeft, in.leftReleased, in.leftPressed);
    edge(MouseRight, in.rightReleased, in.rightPressed);
    if (in.leftPressed) {
        // The drag starts from the pointer position before this event, not from the one that
        // arrived with the press.
        in.pressX = oldX;
        in.pressY = oldY;
    }
    const bool moved = in.pointerX != oldX || in.pointerY != oldY;
    // A drag needs the left button down in both the old and the new event and a press that began
    // in the view. A button pressed elsewhere and moved onto the map starts no box.
    if (!InterfaceIsHidden() && (old & MouseLeft) != 0 && (flags & MouseLeft) != 0 &&
        in.inputMode == InputMode::Normal && in.buttonDownInView && moved) {
        // The distance is the sum of both axes: 3 pixels right and 4 down count as 7. Once
        // dragging is set, moving back towards the start does not clear it.
        if (!in.dragging && std::abs(in.pointerX - in.pressX) + std::abs(in.pointerY - in.pressY) > DragThreshold) {
            in.dragging = true;
        }
        in.dragX = in.pointerX;
        in.dragY = in.pointerY;
    }
    // A double click replaces the ordinary press and release handling of its event. With a new
    // right press in the same event the normal path is taken instead.
    if ((flags & MouseDoubleClick) != 0 && !in.rightPressed) {
        MouseDoubleClicked();
        return;
    }
    // When one event both presses one button and releases the other, the press is handled first,
    // and the release then sees the mode and pressConsumed that the press left.
    if (in.leftPressed || in.rightPressed) MousePressed();
    if (in.leftReleased || in.rightReleased) MouseReleased();
}

// Handles a new left or right press by input mode. A left press in Normal mode decides nothing
// yet, because it may still become a drag; MouseReleased finishes it.
void MousePressed() {
    GameInputRecord& in = GameInput;
    in.buttonDownInView = true;
    tmapobject* main = world::MainSelectedObject.get();
    switch (in.inputMode) {
        case InputMode::Normal: {
            if (in.rightPressed) {
                UpdateMouseText();
                if (main == nullptr || VideoRunning()) return;
                // Off the map the hex comes back as a row past the last one and no object is
                // looked up, yet the default action is still asked for with those coordinates.
                PointerHex hex = ScreenToHex(in.pointerX, in.pointerY);
                tmapobject* object = hex.found ? Visible(ObjectUnderPointer(in.pointerX, in.pointerY, hex)) : nullptr;
                // Uses the hex after the object lookup, which may have moved it onto a crate
                // beside the pointer.
                const int32_t action = world::DefaultActionAt(ClickActor(), object, hex.x, hex.y, false);
                DispatchClickCommand(action, object != nullptr ? object->id : 0, hex.x, hex.y);
            } else if (in.leftPressed) {
                // Leaves the click open, so that the release may select.
                in.pressConsumed = false;
            }
            return;
        }
        case InputMode::AwaitingTarget: {
            // Carrying out the action puts the mode back to Normal before the button comes up.
            // Without this mark the release would then count as a click on the map and change the
            // selection.
            in.pressConsumed = true;
            UpdateMouseText();
            if (main == nullptr && !world::SingleSelectedObject) return;
            PointerHex hex;
            const tmapobject* object = VisibleUnderPointer(hex);
            if (!hex.found) return;
            const int32_t pending = in.pendingAction;
            const bool placing =
                pending == world::ActionType::PlaceBuilding || pending == world::ActionType::PlaceBehemoth;
            if (in.rightPressed && placing) {
                // The direction runs through 0 to 5 and from 5 back to 0. The wait goes on, so
                // while placing, the right button turns the preview instead of cancelling.
                engine::PlacementPreview.direction = (engine::PlacementPreview.direction + 1) % 6;
                return;
            }
            // The preview follows the pointer once a frame: a click that comes with the pointer's move is judged, and
            // placed, where it is, not where the last frame left the preview.
            if (placing) {
                UpdatePlacement();
                // The update can itself end the placement, and then there is nothing left to carry
                // out.
                if (!PlacementAwaited()) return;
            }
            ExecutePendingAction(object != nullptr ? object->id : 0, hex.x, hex.y);
            // ExecutePendingAction keeps waiting when the target is refused or when a second pick
            // is due. A right press ends the wait in these cases too, while a left press lets the
            // player try again.
            if (in.rightPressed) ClearPlacementPreview();
            return;
        }
        case InputMode::Formation: {
            if (main == nullptr) return;
            if (in.rightPressed) {
                // Shift turns the formation the other way round.
                RotateFormation(in.shift != 0 ? -1 : 1);
            } else if (in.leftPressed) {
                const PointerHex hex = ScreenToHex(in.pointerX, in.pointerY);
                if (!hex.found || VideoRunning()) return;
                SendFormationMoveCommand(hex.x, hex.y, in.formation);
                const std::vector<FormationMember>& members = in.formation.members;
                // Bounded by both lists, since the points are capped at FormationPointLimit. Each
                // marker runs from where the member's preview stood to the hex it is sent to.
                for (size_t i = 0; i < members.size() && i < formationPoints.size(); ++i) {
                    render::AddCommandMarker(formationPoints[i].x, formationPoints[i].y, hex.x + members[i].dx,
                                             hex.y + members[i].dy, nullptr, ClickMarkerSet::Green);
                }
            }
            return;
        }
    }
}

// Finishes a box selection or a click in Normal mode. In the other modes the press has done the
// work, so only the button mark is cleared.
void MouseReleased() {
    GameInputRecord& in = GameInput;
    in.buttonDownInView = false;
    if (in.inputMode != InputMode::Normal) return;
    if (in.dragging && in.leftReleased) {
        // Comes before dragging is cleared, as the text shows a letter for a finished drag.
        UpdateMouseText();
        const tmapobject* main = world::MainSelectedObject.get();
        // The old selection is kept, and the box added to it, when Shift is held and the main
        // object is not a building. With a building as main object Shift has no effect and the box
        // replaces the selection.
        if (!(in.shift != 0 && main != nullptr && !IsOfKind(main, world::ObjectKind::Building))) ClearSelection();
        SelectInBox();
        RecordSelectionHistory();
        in.dragging = false;
    } else if (in.leftReleased && !in.pressConsumed && !InterfaceIsHidden()) {
        PointerHex hex;
        tmapobject* object = VisibleUnderPointer(hex);
        // A click off the map leaves the selection as it was; a click on an empty hex goes on and
        // passes nil to ClickSelect.
        if (!hex.found) return;
        ClickSelect(object, in.flags, false);
        RecordSelectionHistory();
        if (object != nullptr) SayClickExclamation(*object);
    } else if (in.rightReleased && !in.pressConsumed && !InterfaceIsHidden() && MouseTextsEnabled) {
        UpdateMouseText();
    }
}

// Selects at once instead of waiting for the release, and plays no exclamation. While a target is
// awaited the double click selects nothing and carries out nothing.
void MouseDoubleClicked() {
    GameInputRecord& in = GameInput;
    in.buttonDownInView = false;
    if (in.inputMode != InputMode::AwaitingTarget) {
        PointerHex hex;
        tmapobject* object = VisibleUnderPointer(hex);
        if (hex.found) {
            ClickSelect(object, in.flags, false);
            RecordSelectionHistory();
        }
    }
    // Keeps the release that follows from selecting a second time.
    in.pressConsumed = true;
}

// Moves both corners of the drag box by the same amount, so its size and the distance measured
// against the drag threshold stay the same.
void AddViewDragPoints(int32_t dx, int32_t dy) {
    GameInput.pressX += dx;
    GameInput.pressY += dy;
    GameInput.dragX += dx;
    GameInput.dragY += dy;
}

// ---------------------------------------------------------------------------------------------------------------
// What lies under the pointer

PointerHex ScreenToHex(int32_t x, int32_t y) {
    PointerHex hex;
    // Without a map the point lookup is not tried at all.
    if (world::MapGrid != nullptr && render::HexAtScreenPoint(x, y, hex.x, hex.y)) {
        hex.found = true;
        return hex;
    }
    hex.x = 0;
    // A row below the last one marks the miss in the coordinates as well; without a map both are
    // 0. Callers should still go by the found flag.
    hex.y = world::MapGrid != nullptr ? world::MapGrid->lastRow + 1 : 0;
    return hex;
}

// The squared distance from a point to a sprite's ground point, lenient above it because the
// figure rises from there. Up to the band the height is ignored: 20 above and 10 to the side gives
// 0 + 100 = 100. Beyond it the origin is raised by cornerTip, so 40 above counts as 40 -
// cornerTip. Points below are measured plainly.
int32_t SpriteDistance(int32_t px, int32_t py, int32_t ox, int32_t oy) {
    // The band is not among the edition's hex constants; the raise is the height of a hex's top corner.
    const core::EditionConstants& e = core::CurrentEdition();
    const int32_t band = e.small ? 28 : 32;
    if (py < oy) {
        if (oy - py < band) {
            py = oy;
        } else {
            oy -= e.cornerTip;
        }
    }
    const int32_t dx = px - ox;
    const int32_t dy = py - oy;
    return dx * dx + dy * dy;
}

// Goes through the whole object table and returns the hit object standing lowest on the screen,
// thus the one in front. At equal screenY the earlier table entry wins. Outside the map view the
// face under the pointer counts instead, and values below 1 mean none.
tmapobject* PickObjectSprite(int32_t px, int32_t py) {
    if (GameInput.mouseOutsideMapView) {
        return GameInput.faceUnderPointer >= 1 ? world::ObjectAt(GameInput.faceUnderPointer) : nullptr;
    }
    tmapobject* best = nullptr;
    for (tmapobject& object : world::TableObjects()) {
        if (!object.placed || IsUnpickedActivity(object)) continue;
        // Skips what the viewing side does not see, unless everything is revealed.
        if (world::RevealAll == 0 && object.seenBy[world::ViewingSide] == 0) continue;
        // A human inside a container is not picked on the map; the container is found in his
        // place.
        if (const auto* human = world::As<world::tclovek>(&object); human != nullptr && human->container) continue;
        const int32_t kind = object.unitSize;
        // The size is the index into PickDistance, so this test keeps the read within 1 to 5.
        if (kind < 1 || kind > 5) continue;
        // The table holds squares, so no root is needed: size 1 reaches 13 pixels (169), size 2
        // reaches 18 (324) and size 5 reaches 50 (2500).
        bool hit = SpriteDistance(px, py, object.screenX, object.screenY) <= PickDistance[kind];
        if (kind == 1 && !hit) {
            // The figure stands taller than the distance test covers, so size 1 also hits anywhere
            // in a box 13 pixels to each side and from the ground point up to 39 above it.
            hit = std::abs(px - object.screenX) <= HumanBoxHalfWidth && py >= object.screenY - HumanBoxHeight &&
                  py <= object.screenY;
        }
        if (hit && (best == nullptr || object.screenY > best->screenY)) best = &object;
    }
    return best;
}

// Finds the object in falling priority: a sprite near the pointer, the occupant of the hex,
// buildings one and two rows below whose pictures rise over it, and last a crate in the row below.
// The hex is an in-out value: for a crate it becomes the crate's hex, so that a command goes
// there.
tmapobject* ObjectUnderPointer(int32_t px, int32_t py, PointerHex& hex) {
    tmapobject* found = PickObjectSprite(px, py);
    if (found == nullptr && !GameInput.mouseOutsideMapView) {
        const int32_t x = hex.x;
        const int32_t y = hex.y;
        if (!world::IsInvalidHex(x, y)) found = world::OccupantAt(x, y);
        if (found == nullptr) found = PlacedBuildingAt(x, y + 1);
        if (found == nullptr) found = PlacedBuildingAt(x + 1, y + 1);
        if (found == nullptr) {
            tmapobject* below = PlacedBuildingAt(x + 1, y + 2);
            // Two rows down is tried only after both hexes of the nearer row have given no
            // building.
            if (below != nullptr && ReachesTwoRowsUp(*below)) found = below;
        }
        if (found == nullptr) {
            for (const auto& [cx, cy] : {std::pair{x, y + 1}, std::pair{x + 1, y + 1}}) {
                if (tmapobject* crate = PlacedCrateAt(cx, cy)) {
                    found = crate;
                    hex.x = cx;
                    hex.y = cy;
                    break;
                }
            }
        }
    }
    // The sprite pick has already left these activities out, but the hex lookups and faces have
    // not, so the test is repeated for them. Crates are exempt.
    if (found != nullptr && !IsOfKind(found, world::ObjectKind::Crate) && IsUnpickedActivity(*found)) return nullptr;
    return found;
}

tmapobject* HexOccupant(int32_t x, int32_t y) {
    return world::OccupantAt(x, y);
}

// Nil off the map as well as on a hex without an item.
world::tenvelement* HexEnvironmentItem(int32_t x, int32_t y) {
    return world::IsHexOnMap(x, y) ? world::MapCell(x, y).element : nullptr;
}

// Commands go to what can carry them out: for a human inside something it is the container, for an
// extension of the listed kinds the building it belongs to. Otherwise it is the main object, which
// may be nil.
tmapobject* ActingObjectOfSelection() {
    tmapobject* main = world::MainSelectedObject.get();
    if (const auto* human = world::As<world::tclovek>(main); human != nullptr && human->container) {
        return human->container.get();
    }
    if (auto* building = world::As<world::tbuilding>(main); building != nullptr && building->extensionOf()) {
        const int32_t kind = world::ObjectBuildingKind(building);
        if (kind >= world::BuildingKind::ExtTrack && kind <= world::BuildingKind::ExtLaser) {
            return building->extensionOf().get();
        }
    }
    return main;
}

// ---------------------------------------------------------------------------------------------------------------
// Faces and panel entries

void FaceClick(tmapobject* object, uint8_t flags) {
    GameInputRecord& in = GameInput;
    in.flags = flags;
    in.shift = flags & MouseShift;
    in.alt = flags & MouseAlt;
    in.ctrl = flags & MouseCtrl;
    // Set even when no object was hit, so that the release after a click on the panel is not taken
    // as a click on the map.
    in.pressConsumed = true;
    if (object == nullptr) return;
    if (in.inputMode == InputMode::AwaitingTarget) {
        // A face has no pointer hex, so the object's own position is the target.
        ExecutePendingAction(object->id, object->x, object->y);
        return;
    }
    if (in.inputMode != InputMode::Normal) return;
    const tmapobject* main = world::MainSelectedObject.get();
    if ((flags & MouseLeft) != 0) {
        ClickSelect(object, flags, true);
        SayClickExclamation(*object);
        return;
    }
    const auto* human = world::As<world::tclovek>(object);
    // Clicking an occupant of the main object counts like clicking the main object.
    const bool inMain = human != nullptr && main != nullptr && human->container.get() == main;
    // On the own selection a right click makes the camera follow the unit; on other objects it
    // gives the default action below.
    if ((flags & MouseRight) != 0 && (object == main || object == world::SingleSelectedObject.get() || inMain)) {
        flow::Camera.followedUnit = object->id;
        return;
    }
    if (main == nullptr) return;
    const int32_t action = world::DefaultActionAt(ActingObjectOfSelection(), object, object->x, object->y, false);
    DispatchClickCommand(action, object->id, object->x, object->y);
}

// ---------------------------------------------------------------------------------------------------------------
// Keys

bool HandleGameKey(int32_t key, int32_t shift) {
    DropStalePlacement();
    GameInputRecord& in = GameInput;
    if (in.inputMode == InputMode::Normal) {
        // Holding Alt shows the formation and releasing it ends it. The key counts as used even
        // when nothing is selected and no formation starts.
        if (key == KeyAlt) {
            if (MouseTextsEnabled) ShowPointerText(u"a");
            if (BuildFormation()) in.inputMode = InputMode::Formation;
            return true;
        }
        if (key == KeyX) return true;
        // Icon keys come before the general keys, so a key bound to an icon never reaches
        // FoldedKey in this mode.
        if (const int32_t icon = IconOfKeyCode(key); icon != NoIconOrdinal) {
            HandleIconPress(icon, shift);
            return true;
        }
    } else if (in.inputMode == InputMode::AwaitingTarget) {
        if (key == KeyEscape) {
            ClearPlacementPreview();
            return true;
        }
        if (const int32_t icon = IconOfKeyCode(key); icon != NoIconOrdinal) {
            HandleIconPressWhileWaiting(icon, shift);
            return true;
        }
    }
    int32_t code = 0;
    char character = 0;
    shell::KeyToChar(static_cast<uint16_t>(key), shift, code, character);
    // Formation mode comes straight here, so scrolling and group keys still work while Alt is
    // held. A key that folds to nothing leaves code at 0, which FoldedKey refuses.
    return FoldedKey(code);
}

// Ends the formation when Alt comes up and stops scrolling when an arrow does. Releasing either
// arrow of an axis stops that axis, whatever step was asked for.
bool HandleGameKeyUp(int32_t key, int32_t) {
    GameInputRecord& in = GameInput;
    if (in.inputMode == InputMode::Formation && key == KeyAlt) {
        if (MouseTextsEnabled) render::MouseText = render::MouseTextState();
        in.formation = FormationRecord();
        in.inputMode = InputMode::Normal;
        return true;
    }
    if (key == KeyLeft || key == KeyRight) {
        flow::Camera.keyX = 0;
        return true;
    }
    if (key == KeyUp || key == KeyDown) {
        flow::Camera.keyY = 0;
        return true;
    }
    return false;
}

// Searches the table in a ring from just after the last unit found. From index 5 the first try is
// 6; from the last index it is 1, and the last unit itself comes up at the very end. When nothing
// fits, neither the selection nor the view changes.
void SelectNextIdleUnit() {
    const int32_t start = GameInput.nextUnitIndex;
    for (int32_t step = 1; step <= world::ObjectTableSize; ++step) {
        const int32_t n = (start + step - 1) % world::ObjectTableSize + 1;
        tmapobject* object = world::ObjectAt(n);
        if (object == nullptr || !object->placed) continue;
        // With PlayerSide 0 units of every side qualify.
        if (world::PlayerSide != 0 && object->side != world::PlayerSide) continue;
        if (world::UnitPostureCode(object) == 0) continue;
        // Stored so that the next call carries on behind this unit.
        GameInput.nextUnitIndex = n;
        ClickSelect(object, 0, false);
        const tmapobject* centre = object;
        if (const auto* human = world::As<world::tclovek>(object); human != nullptr && human->container) {
            // For a human inside something the view goes to the position of his container.
            centre = human->container.get();
        }
        CentreViewOnHex(centre->x, centre->y);
        return;
    }
}

void ResetScrollRequests() {
    flow::Camera.keyX = 0;
    flow::Camera.keyY = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Waiting for a target

namespace {

// The object that does the pending action: the acting object, or the building a human acting object stands in
// (but for the vehicle links).
tmapobject* PendingActor() {
    tmapobject* acting = ActingObjectOfSelection();
    const int32_t pending = GameInput.pendingAction;
    // Linking concerns the acting object itself, so it is not swapped for the building around it.
    if (pending == world::ActionType::LinkVehicle || pending == world::ActionType::UnlinkVehicle) return acting;
    if (const auto* human = world::As<world::tclovek>(acting);
        human != nullptr && IsOfKind(human->container.get(), world::ObjectKind::Building)) {
        return human->container.get();
    }
    return acting;
}

}  // namespace

// Carries out the awaited action on the target, where id 0 means bare ground. A refused target
// leaves the wait as it is, so the player can click again.
void ExecutePendingAction(int32_t target, int32_t x, int32_t y) {
    using world::ActionType;
    GameInputRecord& in = GameInput;
    tmapobject* acting = PendingActor();
    tmapobject* object = target != 0 ? world::ObjectAt(target) : nullptr;
    const int32_t pending = in.pendingAction;
    if (pending == ActionType::PickTeleport || pending == ActionType::PickScientist) {
        if (object == nullptr || !world::CanDoAction(acting, object, x, y, false, true, pending)) return;
        // These actions need two picks. The first target is kept as the parameter and the action
        // changes to its second stage; the mode stays as it is, and the next click gives the
        // destination.
        in.pendingParameter = target;
        in.pendingAction =
            pending == ActionType::PickTeleport ? ActionType::SetTeleportExit : ActionType::TeleportScientist;
        return;
    }
    if (!PendingActionValid(acting, object, x, y)) return;
    // A waiting Move can stand in for another action: when a default action is set, that one is
    // sent instead.
    const int32_t action = pending == ActionType::Move && in.defaultAction != 0 ? in.defaultAction : pending;
    DispatchClickCommand(action, target, x, y);
    // Follows the dispatch, so the placement state is still in place while the command is made.
    ClearPlacementPreview();
}

// Returns 0 when no target is awaited, 1 when there is no object or the action is not allowed on
// it, and 2 when it is allowed.
int32_t PendingActionOnObject(tmapobject* object) {
    if (GameInput.inputMode != InputMode::AwaitingTarget) return 0;
    if (object == nullptr) return 1;
    const bool may =
        world::CanDoAction(PendingActor(), object, object->x, object->y, false, false, GameInput.pendingAction);
    return may ? 2 : 1;
}

// Ends any wait for a target, not just a placement, since it also puts the mode back to Normal.
void ClearPlacementPreview() {
    GameInput.inputMode = InputMode::Normal;
    SetPlacementState(PlacementState::None);
}

// ---------------------------------------------------------------------------------------------------------------
// The formation

bool BuildFormation() {
    tmapobject* main = world::MainSelectedObject.get();
    if (main == nullptr) return false;
    std::vector<FormationMember>& members = GameInput.formation.members;
    members.clear();
    // The main object has to be entry 0 with offset 0, 0: the other offsets are measured from it,
    // and turning and drawing start at index 1.
    members.push_back({main->id, 0, 0});
    for (const tmapobject& object : world::TableObjects()) {
        if (&object == main || !object.placed || !object.selected) continue;
        // Humans inside something get no place of their own.
        if (const auto* human = world::As<world::tclovek>(&object); human != nullptr && human->container) continue;
        members.push_back({object.id, object.x - main->x, object.y - main->y});
    }
    return true;
}

// Turns all offsets round the main object by sixths of a circle. A step of 1 takes (1, 0) to (1,
// 1) and then to (0, 1); six steps give the start again.
void RotateFormation(int32_t step) {
    // (a, b) and (c, d) of the turn by s sixths: the new offset is (a dx + b dy, c dx + d dy).
    static constexpr int32_t Turns[6][4] = {
        {1, 0, 0, 1}, {1, -1, 1, 0}, {0, -1, 1, -1}, {-1, 0, 0, -1}, {-1, 1, -1, 0}, {0, 1, -1, 1},
    };
    // The double remainder brings negative steps into range: -1 becomes 5, which undoes a step of
    // 1.
    const int32_t* t = Turns[((step % 6) + 6) % 6];
    std::vector<FormationMember>& members = GameInput.formation.members;
    for (size_t i = 1; i < members.size(); ++i) {
        // Both old values are copied first, because the second line still needs the dx that the
        // first one overwrites.
        const int32_t dx = members[i].dx;
        const int32_t dy = members[i].dy;
        members[i].dx = t[0] * dx + t[1] * dy;
        members[i].dy = t[2] * dx + t[3] * dy;
    }
}

// Gives the members' places in map coordinates, with the pointer as the first. Each row down
// shifts a member left by halfWidth, so offset (1, 1) lies columnStep - halfWidth to the right and
// rowStep below. Ground height is added relative to the pointer's hex: level 1 there and level 3
// under the member gives 3 - 9 = -6, six pixels up.
std::vector<world::ScreenPos> FormationPreviewPoints() {
    const std::vector<FormationMember>& members = GameInput.formation.members;
    std::vector<world::ScreenPos> points;
    if (members.empty()) return points;
    const core::EditionConstants& e = core::CurrentEdition();
    const PointerHex hex = ScreenToHex(GameInput.pointerX, GameInput.pointerY);
    const int32_t h1 = PreviewHeight(hex.x, hex.y);
    points.push_back({GameInput.pointerX, GameInput.pointerY});
    for (size_t i = 1; i < members.size(); ++i) {
        const int32_t dx = members[i].dx;
        const int32_t dy = members[i].dy;
        const int32_t h = PreviewHeight(hex.x + dx, hex.y + dy);
        points.push_back(
            {GameInput.pointerX + e.columnStep * dx - e.halfWidth * dy, GameInput.pointerY + e.rowStep * dy + h1 - h});
    }
    return points;
}

const std::vector<world::ScreenPos>& FormationPoints() {
    return formationPoints;
}

void DrawFormationPreview() {
    // Without members there is nothing to place, so the mode falls back to Normal and the old
    // points are dropped.
    if (GameInput.formation.members.empty()) {
        GameInput.inputMode = InputMode::Normal;
        formationPoints.clear();
        return;
    }
    std::vector<world::ScreenPos> points = FormationPreviewPoints();
    const engine::AssetSlot* slot =
        engine::GeneralAsset("cursors\\" + std::string(CursorPictureSet(FormationCursorKind)));
    const world::ViewState& v = world::ViewOrigin;
    // When the picture is not there nothing is drawn, but the points are still stored for the
    // markers.
    if (slot != nullptr && slot->set != nullptr) {
        for (size_t i = 1; i < points.size(); ++i) {
            render::OverlayAddPic(points[i].x - v.x, points[i].y - v.y, slot->set.get(), GameInput.cursorFrame,
                                  slot->palette.get());
        }
    }
    // The cut comes after the drawing: all members are shown, while the stored points stop at the
    // limit.
    if (points.size() > FormationPointLimit) points.resize(FormationPointLimit);
    formationPoints = std::move(points);
}

// ---------------------------------------------------------------------------------------------------------------
// The drag box and the pointer text

std::array<BoxLine, 4> SelectionBoxLines() {
    const world::ViewState& v = world::ViewOrigin;
    const int32_t x1 = GameInput.pressX - v.x;
    const int32_t y1 = GameInput.pressY - v.y;
    const int32_t x2 = GameInput.dragX - v.x;
    const int32_t y2 = GameInput.dragY - v.y;
    // Goes round the box from the press point. From (10, 10) to (50, 30) the corners are (10, 10),
    // (50, 10), (50, 30), (10, 30) and back, whichever way the mouse was dragged.
    return {BoxLine{x1, y1, x2, y1}, BoxLine{x2, y1, x2, y2}, BoxLine{x2, y2, x1, y2}, BoxLine{x1, y2, x1, y1}};
}

// Adds the box first, then the cursor picture, then the formation preview. The box needs Normal
// mode as well, since dragging can still be set when another mode has begun.
void DrawSelectionBox() {
    if (GameInput.dragging && GameInput.inputMode == InputMode::Normal) {
        for (const BoxLine& line : SelectionBoxLines()) {
            render::OverlayAddLine(line.x1, line.y1, line.x2, line.y2, SelectionBoxColour);
        }
    }
    DrawCursorPicture();
    if (GameInput.inputMode == InputMode::Formation) DrawFormationPreview();
}

// Builds the text from the state of the last event, modifiers first: a box finished with Shift
// held gives "sLD". It is empty when none of these apply.
std::u16string MouseTextOf() {
    const GameInputRecord& in = GameInput;
    std::u16string text;
    if (in.shift != 0) text += u's';
    if (in.ctrl != 0) text += u'c';
    if (in.alt != 0) text += u'a';
    if (in.leftReleased) text += u'L';
    if (in.rightReleased) text += u'R';
    if (in.leftReleased && in.dragging) text += u'D';
    return text;
}

void UpdateMouseText() {
    if (MouseTextsEnabled) ShowPointerText(MouseTextOf());
}

}  // namespace ingame

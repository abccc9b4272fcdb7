// The player's input on the map: mouse events of the map view (presses, releases, double clicks and the drag box),
// the object and hex under the pointer, clicks on faces and panel entries, the keys of the game screen (scrolling,
// unit groups, the selection history, the next idle unit), the formation that Alt moves, and the pointer text of
// maps that ask for it. Everything here changes only the selection, the view and the input record of this machine;
// orders leave as command texts (click_commands.h). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/hex_geometry.h"

namespace world {
struct tmapobject;
struct tenvelement;
}  // namespace world

namespace ingame {

// A left drag becomes a box selection once the pointer is more than this far (horizontal plus vertical pixels) from
// the press.
inline constexpr int32_t DragThreshold = 10;
// The exclamation of a unit picked by a click, and how often it speaks.
inline constexpr int32_t ClickExclamationCode = 7;
inline constexpr int32_t ClickExclamationPercent = 80;
// Two presses of one digit less than this many milliseconds apart centre the view on the group.
inline constexpr uint32_t GroupKeyDoubleMs = 500;
// The formation preview remembers the screen points of this many members, and only those get click markers.
inline constexpr size_t FormationPointLimit = 100;
// The colour of the drag box's lines.
inline constexpr uint16_t SelectionBoxColour = 65535;

// Whether the map asked for the pointer texts (its MOUSE_TEXTS keyword); saved with the game by the game flow.
extern bool MouseTextsEnabled;

// ---- Mouse events of the map view

// One mouse event at (viewX, viewY) of the view with the flag byte: the pointer (map pixels), the modifier bytes and
// the edges against the last event; a left press keeps the pointer's previous position as the press point; with the
// left button held in normal mode (and the interface shown) a move past DragThreshold starts a box; then the double
// click, or the press and then the release.
void GameMouseEvent(int32_t viewX, int32_t viewY, uint8_t flags);
// Normal mode: a right press orders MainSelected's default action for the object or hex under the pointer, a left
// press only arms the click selection of its release. While a target is awaited: the pending action at the
// pointer (a right press turns a building being placed, or ends the waiting after the action). Formation mode: a
// right press turns the formation, a left press moves it to the hex.
void MousePressed();
// Normal mode: a box selection ends, or a left click selects the object under the pointer (with the 80 %
// exclamation of a unit it selected).
void MouseReleased();
// The double click's selection of like units, unless a target is awaited.
void MouseDoubleClicked();
// The view moved by (dx, dy): the press and drag points move with it.
void AddViewDragPoints(int32_t dx, int32_t dy);

// ---- What lies under the pointer

// The hex under the map pixel; when none is found, column 0 and the row after the map's last one, not found.
struct PointerHex {
    int32_t x = 0;
    int32_t y = 0;
    bool found = false;
};
PointerHex ScreenToHex(int32_t x, int32_t y);
// The squared distance of the pointer from an object's screen point, the pointer counting as level with a point it
// lies less than a band above, and the point raised when it lies higher (band and raise per edition: 28 and 8 in the
// small one, 32 and 12 in the full one).
int32_t SpriteDistance(int32_t px, int32_t py, int32_t ox, int32_t oy);
// The object whose sprite is under the pointer: the face under the pointer while the pointer is off the map view;
// else, of the placed objects the viewing side has seen (all when the map is revealed) that are neither humans in a
// container nor in activity 51 or 59, those near enough for their placement kind (a human also within 13 pixels
// sideways and 39 above its foot point), the one lowest on the screen winning, the first on a tie.
world::tmapobject* PickObjectSprite(int32_t px, int32_t py);
// PickObjectSprite, else what stands around the hex: its occupant, a building on the hexes below it, or a crate
// below it (whose hex then becomes `hex`). An object other than a crate in activity 51 or 59 is dropped.
world::tmapobject* ObjectUnderPointer(int32_t px, int32_t py, PointerHex& hex);
// The object and the environment element of a hex; nil off the map.
world::tmapobject* HexOccupant(int32_t x, int32_t y);
world::tenvelement* HexEnvironmentItem(int32_t x, int32_t y);
// The object whose abilities a click uses: MainSelected, the vehicle or building a MainSelected human is in, or the
// factory of a linked extension. The selection panel model will own this answer (with its order prediction while
// Shift is held); until it does, the input reads the selection directly here.
world::tmapobject* ActingObjectOfSelection();

// ---- Faces and panel entries

// A click on an object's face box or panel entry with the mouse flags: in normal mode a left click selects it (with
// the 80 % exclamation), a right click on MainSelected, SingleSelected or a human in MainSelected has the view
// follow it, any other click with a MainSelected orders the default action on it; while a target is awaited, the
// pending action on it.
void FaceClick(world::tmapobject* object, uint8_t flags);

// ---- Keys

// A key press of the game screen (Windows virtual key and shift set); true when taken. Normal mode: Alt enters
// Formation mode with a MainSelected, X is taken; while a target is awaited Esc ends the waiting; then the folded
// codes: PageUp/PageDown the history, the arrows' scroll requests (Ctrl doubles them), the digits' groups (select,
// centre on a second press within GroupKeyDoubleMs, Ctrl store, Shift toggle, Ctrl+Shift add), the full stop's next
// idle unit and Ctrl+E (taken).
bool HandleGameKey(int32_t key, int32_t shift);
// A key release: Alt leaves Formation mode; an arrow ends its axis's scroll request.
bool HandleGameKeyUp(int32_t key, int32_t shift);
// The next placed object of the player's side (any side without one) with a posture code, after the one where the
// key stopped last and round the table once: selected, and the view centred on it (on its container for a human in
// one).
void SelectNextIdleUnit();
// Both key-scroll directions at rest (a modal form starts).
void ResetScrollRequests();

// ---- Waiting for a target

// The pending action's check and its command for the target (0 for none) at the hex. The acting object does it (a
// human in a building: the building, but for the vehicle links). The check by action: heal, repair, dismantle need a
// target the actor may treat; the operator and vehicle links, recycling, the base link and the transports one that
// is also allied; attacking the ground a hex it may attack; an artefact its target or a hex its use kind allows; a
// building placement a site the preview shows placeable; the rest none. Choosing the teleport (or the scientist) of
// a two-step exit keeps the target as the pending parameter and waits for the exit hex. A passed check posts the
// command (a move with the default action under the pointer instead, when there is one: a crate is picked up) and
// ends the waiting; a failed one changes nothing.
void ExecutePendingAction(int32_t target, int32_t x, int32_t y);
// 0 when no target is awaited; else 2 when the acting object may do the pending action on the object, 1 when not.
int32_t PendingActionOnObject(world::tmapobject* object);
// Leaves the waiting: Normal mode, no placement preview.
void ClearPlacementPreview();

// ---- The formation

// MainSelected at offset (0, 0), then in table order every other placed selected object but a human in a
// container, at its offset from MainSelected; false (and nothing) without MainSelected.
bool BuildFormation();
// Turns every member after the first by one sixth of a turn (+1 or -1).
void RotateFormation(int32_t step);
// Where each member would stand around the pointer (map pixels): the first at the pointer, the others at their
// offsets with the columns, rows and heights of the edition's hex grid.
std::vector<world::ScreenPos> FormationPreviewPoints();
// The points the last preview remembered (at most FormationPointLimit).
const std::vector<world::ScreenPos>& FormationPoints();
// Draws the members but the first as the cursor picture at their points and remembers the points; an empty
// formation returns to Normal mode.
void DrawFormationPreview();

// ---- The drag box and the pointer text

struct BoxLine {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    friend bool operator==(const BoxLine&, const BoxLine&) = default;
};
// The four sides of the box between the press and the drag point, in view pixels.
std::array<BoxLine, 4> SelectionBoxLines();
// Each display frame from the overlay pass: the drag box while dragging in Normal mode, the cursor picture
// (DrawCursorPicture), and the formation preview in Formation mode.
void DrawSelectionBox();
// "s" Shift, "c" Ctrl, "a" Alt, "L" left released, "R" right released, "D" left released while dragging.
std::u16string MouseTextOf();
// With MouseTextsEnabled: MouseTextOf shown at the pointer.
void UpdateMouseText();

}  // namespace ingame

// The state of the player's input on the game screen: the last mouse event and its edges, the press and drag
// points, the input mode with the action a target is awaited for, the cursor to draw, the formation being moved, the
// group key and idle-unit bookkeeping, and who is placing a building. One record per program, on the main thread.
//
// It is interface state of this machine alone: no game-state table holds it, nothing saves it and the state hash
// never reads it. The selection itself lives in the object records and in the world's MainSelectedObject and
// SingleSelectedObject; the key-scroll directions are the game flow's; the cursor picture is drawn into the engine's
// mouse layer (engine::MouseLayer); what the building placement preview draws is engine::PlacementPreview.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "world/object_ref.h"

namespace ingame {

// The bits of a mouse flag byte. Key and icon presses carry their shift set in the same three low bits.
inline constexpr uint8_t MouseShift = 1;
inline constexpr uint8_t MouseAlt = 2;
inline constexpr uint8_t MouseCtrl = 4;
inline constexpr uint8_t MouseLeft = 8;
inline constexpr uint8_t MouseRight = 16;
inline constexpr uint8_t MouseMiddle = 32;
inline constexpr uint8_t MouseDoubleClick = 64;  // a left or a right double click

enum class InputMode : uint8_t {
    Normal = 1,
    AwaitingTarget = 2,  // an icon or key chose an action; the next click names its target
    Formation = 3,       // Alt held: the selection moves as a formation
};

// One unit of a formation: its object number and its column and row offset from MainSelected.
struct FormationMember {
    int32_t object = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    friend bool operator==(const FormationMember&, const FormationMember&) = default;
};

// The units of a formation in order; the first is MainSelected with offset (0, 0).
struct FormationRecord {
    std::vector<FormationMember> members;
};

// The state of the building placement preview (engine::TPlacementPreview::state).
enum class PlacementState : int32_t {
    None = 0,
    Placeable = 1,
    Blocked = 2,
};
PlacementState CurrentPlacementState();
void SetPlacementState(PlacementState state);

// Who places the building of the preview: the acting object when the placement started, with its side and nation.
// Position, type, facing and the extension previews are engine::PlacementPreview's.
struct BuildingPlacement {
    world::ObjectRef builder;
    uint8_t side = 0;
    uint8_t nation = 0;
};

// The colour variants of a cursor picture set.
struct CursorVariant {
    enum : int32_t {
        Placement = 0,   // a building placement
        NoAttitude = 1,  // no object, or no attitude to it
        Friend = 2,
        Enemy = 3,
        Neutral = 4,
    };
};

struct GameInputRecord {
    // The pointer in map pixels: the view position plus the view origin.
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    // The last mouse flag byte (an icon press overwrites it with its shift set), and the modifier bytes taken from
    // the last mouse event.
    uint8_t flags = 0;
    uint8_t shift = 0;
    uint8_t alt = 0;
    uint8_t ctrl = 0;
    // Edges of the last mouse event against the one before.
    bool leftReleased = false;
    bool leftPressed = false;
    bool rightReleased = false;
    bool rightPressed = false;
    bool buttonDownInView = false;  // a press handled in the view; cleared by a release and a double click
    // The pointer at the last left press and at the last move with the left button held (map pixels).
    int32_t pressX = 0;
    int32_t pressY = 0;
    int32_t dragX = 0;
    int32_t dragY = 0;
    bool dragging = false;       // a box selection: moved more than 10 pixels from the press in normal mode
    bool pressConsumed = false;  // the release after this press selects nothing
    InputMode inputMode = InputMode::Normal;
    int32_t pendingAction = 0;     // the action type awaited in AwaitingTarget
    int32_t pendingParameter = 0;  // the object number the teleport exit actions carry
    int32_t defaultAction = 0;     // what a click under the pointer would do, set by every mouse step
    int32_t cursorKind = 1;
    int32_t cursorVariant = CursorVariant::NoAttitude;
    int32_t cursorFrame = 1;
    bool cursorAnimated = false;
    FormationRecord formation;  // while in Formation mode
    // The digit of the last group key (-1 none) and the millisecond clock when it was pressed.
    int32_t lastGroupKey = -1;
    uint32_t lastGroupKeyTime = 0;
    int32_t nextUnitIndex = 0;         // the object number where the idle-unit key last stopped
    int32_t faceUnderPointer = -1;     // the object of the face box under the pointer, -1 none (the face panel's too)
    bool mouseOutsideMapView = false;  // the pointer is over another control than the map view
    BuildingPlacement placement;
};
extern GameInputRecord GameInput;

// The start of a game: cursor kind 1 at frame 1, not animated; mouse flags 0; not dragging; the four edges
// cleared; Normal mode. The rest of the record keeps its values.
void ResetInputState();

// ---- Cursor kinds: numbers 1..84 of the cursor picture sets, each with five colour variants.
inline constexpr int32_t MaxCursorKind = 84;
// The picture set of the kind; empty for a number that names none.
std::string_view CursorPictureSet(int32_t kind);
// The engine's cursor slot (engine::CursorNames from 1) that holds the kind's picture set; 0 for none.
int32_t CursorSlotOfKind(int32_t kind);
// Whether the kind animates while CursorAnimated is set (kinds 2..12, 14..18 and 20..30); the others always show
// frame 1.
bool CursorKindAnimates(int32_t kind);

// ---- Command icons as key codes: a press of icon `ordinal` reaches the key handling as 47872 (hex BB00) plus the
// ordinal.
inline constexpr int32_t IconKeyBase = 0xBB00;
// The answer of IconOfKeyCode for a code that names no icon (shell::CommandIconCount).
inline constexpr int32_t NoIconOrdinal = 239;
constexpr int32_t IconKeyCode(int32_t ordinal) {
    return IconKeyBase + ordinal;
}
// The icon ordinal of a raw key code: its low byte when its high byte shares a bit with hex BB, else NoIconOrdinal.
// Only for the code as it arrives: a folded code (shell::KeyToChar) can share such a bit (Ctrl+digit folds to 560,
// whose high byte 2 does).
constexpr int32_t IconOfKeyCode(int32_t keyCode) {
    const int32_t high = (keyCode >> 8) & 0xFF;
    return (high & (IconKeyBase >> 8)) != 0 ? keyCode & 0xFF : NoIconOrdinal;
}

}  // namespace ingame

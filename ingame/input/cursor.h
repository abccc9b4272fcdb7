// The mouse step and the cursor: at most every 50 ms (the game flow gates it) the object or hex under the pointer,
// what a click there would do, and so the cursor's kind, colour variant and animation; each display frame the
// cursor's picture in the "mouse" layer that the software cursor shows. The mouse step runs inside the game tick on
// a wall-clock gate, so at different ticks on different machines: it writes only the input record, the placement
// preview and side messages (shown, never logged), nothing of the battlefield. Main thread only.
#pragma once

#include <cstdint>

namespace world {
struct tmapobject;
}

namespace ingame {

// The hot spot of a cursor picture in the mouse layer.
inline constexpr int32_t CursorHotSpot = 31;
// Milliseconds one frame of an animated cursor shows, and its frame count.
inline constexpr uint32_t CursorFrameMs = 160;
inline constexpr int32_t CursorFrameCount = 6;
// The refund of a dismantled building as the cursor's side message, and how long it shows (milliseconds).
inline constexpr int32_t DismantleRefundText = 371;
inline constexpr int32_t DismantleRefundMs = 100;

// The colour variant for an acting object (nil: the player's side looks) over an object: 1 without an object; 4 for
// a crate or an object of side 0 or above 8; else by the side's attitude: neutral 4, friend 2, enemy 3.
int32_t CursorVariantFor(const world::tmapobject* acting, const world::tmapobject* object);
// The cursor kind of a default action in Normal mode: 1, 30 move; 2 attack; 3 heal ... ; 1 for any other.
int32_t CursorKindOfDefaultAction(int32_t action);

// The mouse step: nothing while the interface is hidden. Otherwise the pointer (from the system cursor while it is
// off the map view), the building placement's step, then the object under the pointer (unknown hexes hide it), the
// cursor variant and, by the input mode, the default action and the cursor kind, and whether it animates.
void HandleGameMouse();

// The animation frame by the millisecond clock: 1 when not animated, else frames 2..6 in turn, 160 ms each (1 is
// shown as 2).
int32_t CursorFrame();
// Each display frame: the frame for the input mode (1 while the left button is held in Normal mode), then the mouse
// layer cleared and, unless the interface is hidden, the kind's picture drawn in the variant's palette (0: the set's
// own, 1..4 the copies "cur 1".."cur 4") with its hot spot at CursorHotSpot.
void DrawCursorPicture();
// The default arrow (kind 1, frame 1) into the mouse layer, as the message loop and the game screen without a game
// draw it.
void DrawMouseLayer();

}  // namespace ingame

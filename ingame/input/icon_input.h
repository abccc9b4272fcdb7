// Command icon presses: the icons of the command panel reach the key handling as icon key codes (IconKeyCode) with
// the shift set of the press, and each ordinal either posts its command for the selection at once, starts a
// building placement, or arms an action whose target the next click names (waiting for a target). Main thread only.
#pragma once

#include <cstdint>

namespace world {
struct tmapobject;
}

namespace ingame {

// The icon ordinals the key handling names.
struct IconOrdinal {
    enum : int32_t { Stop = 3, FortStop = 4, Bury = 237 };
};

// The object whose building icons a press uses: MainSelected, the container of a MainSelected human, or the main
// building of a linked extension.
world::tmapobject* PanelObjectOfSelection();

// "Wait for action a": AwaitingTarget with `a` as the pending action.
void WaitForAction(int32_t action);

// A press of the icon in Normal mode with the shift set (Shift appends, Ctrl orders MainSelected alone): the mouse
// flags become the shift set; the icons that need no MainSelected act first (the target marks, leaving vehicles,
// self-destruction, unloading, the selection history, the control-tower links, burying a corpse); with a
// MainSelected the orders, the waits and the building placements of the rest. An icon that applies to neither does
// nothing. Always taken.
void HandleIconPress(int32_t ordinal, int32_t shift);

// A press while a target is awaited: Stop and FortStop end the waiting, every other icon is ignored. Always taken.
void HandleIconPressWhileWaiting(int32_t ordinal, int32_t shift);

// Burying the single selected corpse: in a single-player game it leaves the game at once (no command: only this
// machine plays the game), SingleSelected becomes none and the face lists are rebuilt. In a multiplayer game this
// would change the object table of this machine alone, so it does nothing there.
void BuryCorpse();

}  // namespace ingame

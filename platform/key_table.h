// SDL scancodes to the virtual-key codes of a United States keyboard, the one table the input translation uses.
#pragma once

#include <SDL2/SDL_scancode.h>

namespace platform {

struct KeyTableRow {
    SDL_Scancode scancode;
    int virtualKey;
    // Keypad keys give another code without Num Lock (0: the same).
    int withoutNumLock = 0;
};

// Every row of the table, in scancode order.
const KeyTableRow* KeyTableBegin();
const KeyTableRow* KeyTableEnd();

// 0 for a scancode the table does not hold.
int VirtualKeyOfScancode(SDL_Scancode scancode, bool numLock);
// The scancode of a virtual-key code (the Num Lock form for keypad codes); SDL_SCANCODE_UNKNOWN when none gives it.
// Shift, Ctrl and Alt give their left keys.
SDL_Scancode ScancodeOfVirtualKey(int virtualKey);

}  // namespace platform

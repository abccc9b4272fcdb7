// Key presses folded into one code each (the virtual key code with the held modifiers added as fixed offsets), and
// the character a United States keyboard layout types for it, so that typed text and key bindings do not depend on
// the system's keyboard translation.
#pragma once

#include <cstdint>

namespace shell {

// The shift set of an input event.
inline constexpr int32_t ShiftHeld = 1;
inline constexpr int32_t AltHeld = 2;
inline constexpr int32_t CtrlHeld = 4;

// The offsets the held modifiers add to a folded code.
inline constexpr int32_t FoldedShift = 1024;
inline constexpr int32_t FoldedCtrl = 512;
inline constexpr int32_t FoldedAlt = 256;

// Folds the key and the shift set into `code`, and gives the character the folded code types (0 for none: every code
// with Ctrl or Alt among them). While Caps Lock is toggled on and its key is not held down, a letter without
// modifiers folds as with Shift and Shift with a letter as without it.
void KeyToChar(uint16_t virtualKey, int32_t shiftSet, int32_t& code, char& character);

}  // namespace shell

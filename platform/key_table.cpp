/*
 * Finds keys in one constant table by a plain scan, in either direction. VirtualKeyOfScancode
 * looks for the scancode, which stands in one row at most, and picks between that row's two codes
 * by Num Lock. ScancodeOfVirtualKey looks through the virtualKey column, where a code may stand in
 * several rows, so the order of the rows is part of the result. The two are no exact inverses: the
 * right Shift becomes VkShift, and VkShift comes back as the left Shift.
 */
#include "platform/key_table.h"

#include <iterator>

#include "platform/window.h"

namespace platform {

namespace {

// Letters come from the keycode first where the layout gives a-z (see the translation); this row is the position.
constexpr KeyTableRow Rows[] = {
    {SDL_SCANCODE_A, 'A'},
    {SDL_SCANCODE_B, 'B'},
    {SDL_SCANCODE_C, 'C'},
    {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_E, 'E'},
    {SDL_SCANCODE_F, 'F'},
    {SDL_SCANCODE_G, 'G'},
    {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_I, 'I'},
    {SDL_SCANCODE_J, 'J'},
    {SDL_SCANCODE_K, 'K'},
    {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_M, 'M'},
    {SDL_SCANCODE_N, 'N'},
    {SDL_SCANCODE_O, 'O'},
    {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_Q, 'Q'},
    {SDL_SCANCODE_R, 'R'},
    {SDL_SCANCODE_S, 'S'},
    {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_U, 'U'},
    {SDL_SCANCODE_V, 'V'},
    {SDL_SCANCODE_W, 'W'},
    {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_Y, 'Y'},
    {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_1, '1'},
    {SDL_SCANCODE_2, '2'},
    {SDL_SCANCODE_3, '3'},
    {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'},
    {SDL_SCANCODE_6, '6'},
    {SDL_SCANCODE_7, '7'},
    {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'},
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, VkReturn},
    {SDL_SCANCODE_ESCAPE, VkEscape},
    {SDL_SCANCODE_BACKSPACE, VkBack},
    {SDL_SCANCODE_TAB, VkTab},
    {SDL_SCANCODE_SPACE, VkSpace},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSHASH, 220},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_GRAVE, VkOem3},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_CAPSLOCK, VkCapital},
    {SDL_SCANCODE_F1, 112},
    {SDL_SCANCODE_F2, 113},
    {SDL_SCANCODE_F3, 114},
    {SDL_SCANCODE_F4, 115},
    {SDL_SCANCODE_F5, 116},
    {SDL_SCANCODE_F6, 117},
    {SDL_SCANCODE_F7, 118},
    {SDL_SCANCODE_F8, 119},
    {SDL_SCANCODE_F9, 120},
    {SDL_SCANCODE_F10, 121},
    {SDL_SCANCODE_F11, 122},
    {SDL_SCANCODE_F12, 123},
    {SDL_SCANCODE_PRINTSCREEN, VkSnapshot},
    {SDL_SCANCODE_SCROLLLOCK, VkScroll},
    {SDL_SCANCODE_PAUSE, VkPause},  // VkCancel with Ctrl
    {SDL_SCANCODE_INSERT, VkInsert},
    {SDL_SCANCODE_HOME, VkHome},
    {SDL_SCANCODE_PAGEUP, VkPrior},
    {SDL_SCANCODE_DELETE, VkDelete},
    {SDL_SCANCODE_END, VkEnd},
    {SDL_SCANCODE_PAGEDOWN, VkNext},
    {SDL_SCANCODE_RIGHT, VkRight},
    {SDL_SCANCODE_LEFT, VkLeft},
    {SDL_SCANCODE_DOWN, VkDown},
    {SDL_SCANCODE_UP, VkUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, VkNumLock},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, VkReturn},
    {SDL_SCANCODE_KP_1, 97, VkEnd},
    {SDL_SCANCODE_KP_2, 98, VkDown},
    {SDL_SCANCODE_KP_3, 99, VkNext},
    {SDL_SCANCODE_KP_4, 100, VkLeft},
    {SDL_SCANCODE_KP_5, 101, VkClear},
    {SDL_SCANCODE_KP_6, 102, VkRight},
    {SDL_SCANCODE_KP_7, 103, VkHome},
    {SDL_SCANCODE_KP_8, 104, VkUp},
    {SDL_SCANCODE_KP_9, 105, VkPrior},
    {SDL_SCANCODE_KP_0, 96, VkInsert},
    {SDL_SCANCODE_KP_PERIOD, 110, VkDelete},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_F13, 124},
    {SDL_SCANCODE_F14, 125},
    {SDL_SCANCODE_F15, 126},
    {SDL_SCANCODE_F16, 127},
    {SDL_SCANCODE_F17, 128},
    {SDL_SCANCODE_F18, 129},
    {SDL_SCANCODE_F19, 130},
    {SDL_SCANCODE_F20, 131},
    {SDL_SCANCODE_F21, 132},
    {SDL_SCANCODE_F22, 133},
    {SDL_SCANCODE_F23, 134},
    {SDL_SCANCODE_F24, 135},
    {SDL_SCANCODE_LCTRL, VkControl},
    {SDL_SCANCODE_LSHIFT, VkShift},
    {SDL_SCANCODE_LALT, VkMenu},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RCTRL, VkControl},
    {SDL_SCANCODE_RSHIFT, VkShift},
    {SDL_SCANCODE_RALT, VkMenu},
    {SDL_SCANCODE_RGUI, 92},
};

}  // namespace

// Together with KeyTableEnd this bounds a half-open range: the end pointer is one past the last
// row and must not be read. The rows are static constants, so pointers into them stay valid for
// the whole run.
const KeyTableRow* KeyTableBegin() {
    return std::begin(Rows);
}
const KeyTableRow* KeyTableEnd() {
    return std::end(Rows);
}

int VirtualKeyOfScancode(SDL_Scancode scancode, bool numLock) {
    for (const KeyTableRow& row : Rows) {
        if (row.scancode != scancode) continue;
        // Just the keypad digits and the period carry a second code: SDL_SCANCODE_KP_7 gives 103
        // with Num Lock and VkHome without. Where the field is 0, as for SDL_SCANCODE_KP_ENTER,
        // the first code serves in both cases.
        return (!numLock && row.withoutNumLock != 0) ? row.withoutNumLock : row.virtualKey;
    }
    return 0;
}

SDL_Scancode ScancodeOfVirtualKey(int virtualKey) {
    // No row has VkCancel: the table gives the Pause key VkPause, and the Ctrl that makes the
    // difference cannot be expressed in the result.
    if (virtualKey == VkCancel) return SDL_SCANCODE_PAUSE;
    // The first row wins: the main Enter before the keypad's, the left modifiers before the right ones.
    for (const KeyTableRow& row : Rows) {
        // withoutNumLock is not searched, so VkHome finds the Home key and not the keypad's 7, and
        // VkClear, which stands in that column alone, finds nothing. Code 220 stands in two rows
        // and gives SDL_SCANCODE_BACKSLASH, the earlier one.
        if (row.virtualKey == virtualKey) return row.scancode;
    }
    // The sided modifier codes stand in no row, since the table gives both sides the common code.
    // Without these cases the right Shift, Ctrl and Alt keys could not be reached from a
    // virtual-key code.
    switch (virtualKey) {
        case VkLShift: return SDL_SCANCODE_LSHIFT;
        case VkRShift: return SDL_SCANCODE_RSHIFT;
        case VkLControl: return SDL_SCANCODE_LCTRL;
        case VkRControl: return SDL_SCANCODE_RCTRL;
        case VkLMenu: return SDL_SCANCODE_LALT;
        case VkRMenu: return SDL_SCANCODE_RALT;
        default: return SDL_SCANCODE_UNKNOWN;
    }
}

}  // namespace platform

/*
 * Turns a key press into a character in two steps. KeyToChar adds a fixed offset for each held
 * modifier and, under Caps Lock, swaps the Shift offset of a letter; CharacterOfFoldedCode then
 * looks the sum up. The caller gets both the sum and the character, so a key that types nothing
 * still has its code.
 */
#include "shell/key_to_char.h"

#include "platform/window.h"

namespace shell {
namespace {

// For key codes below 256 each combination of modifiers has its own range of 256 codes, so a sum
// with Ctrl or Alt in it meets no entry here and gives 0.
char CharacterOfFoldedCode(int32_t code) {
    if (code == 32 || code == 32 + FoldedShift) return ' ';
    if (code >= 48 && code <= 57) return static_cast<char>(code);
    if (code >= 65 && code <= 90) return static_cast<char>(code + 32);
    // The digits of the numeric pad: 101 gives '0' + 5, which is '5'.
    if (code >= 96 && code <= 105) return static_cast<char>('0' + code - 96);
    if (code >= 65 + FoldedShift && code <= 90 + FoldedShift) return static_cast<char>(code - FoldedShift);
    switch (code) {
        case 106: return '*';
        case 107: return '+';
        case 109: return '-';
        case 110: return '.';
        case 111: return '/';
        case 186: return ';';
        case 187: return '=';
        case 188: return ',';
        case 189: return '-';
        case 190: return '.';
        case 191: return '/';
        case 192: return '`';
        case 219: return '[';
        case 220: return '\\';
        case 221: return ']';
        case 222: return '\'';
        // From here on the codes include Shift: 1072 is 1024 + 48, the key of '0', and types ')'.
        case 1072: return ')';
        case 1073: return '!';
        case 1074: return '@';
        case 1075: return '#';
        case 1076: return '$';
        case 1077: return '%';
        case 1078: return '^';
        case 1079: return '&';
        case 1080: return '*';
        case 1081: return '(';
        case 1130: return '*';
        case 1131: return '+';
        case 1133: return '-';
        case 1135: return '/';
        case 1210: return ':';
        case 1211: return '+';
        case 1212: return '<';
        case 1213: return '_';
        case 1214: return '>';
        case 1215: return '?';
        case 1216: return '~';
        case 1243: return '{';
        case 1244: return '|';
        case 1245: return '}';
        case 1246: return '"';
        default: return 0;
    }
}

}  // namespace

void KeyToChar(uint16_t virtualKey, int32_t shiftSet, int32_t& code, char& character) {
    code = virtualKey;
    if (shiftSet & ShiftHeld) code += FoldedShift;
    if (shiftSet & CtrlHeld) code += FoldedCtrl;
    if (shiftSet & AltHeld) code += FoldedAlt;
    // Exactly "toggled": a Caps Lock key held down changes nothing.
    if (platform::CurrentWindowSystem().GetKeyState(platform::VkCapital) == platform::KeyToggled) {
        // Only letters without Ctrl or Alt lie in these two ranges. 65 becomes 1089 and types 'A',
        // 1089 becomes 65 and types 'a', and the digit 49 stays as it is.
        if (code >= 65 && code <= 90) {
            code += FoldedShift;
        } else if (code >= 65 + FoldedShift && code <= 90 + FoldedShift) {
            code -= FoldedShift;
        }
    }
    character = CharacterOfFoldedCode(code);
}

}  // namespace shell

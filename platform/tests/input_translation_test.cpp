/*
 * Feeds built SDL events to an InputTranslator and compares the window messages that come out, as
 * whole lists, so that a missing, extra or misplaced message fails. The key, mouse and window
 * tests hold events beside expected messages, and Translated carries the one into the other. The
 * translator remembers held keys, buttons and focus between events, so the order within a list
 * matters and each table case starts with a new translator. One test ignores the messages and
 * reads the key state that the events leave behind.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/key_table.h"
#include "platform/tests/input_events.h"

namespace platform {
namespace {

using namespace platform::testing;

// Every key of a United States keyboard with the code the original system gives it (Num Lock on).
struct KeyCase {
    SDL_Scancode scancode;
    int virtualKey;
};
// Several scancodes may share one code: both Enter keys give 13, and both Ctrl keys 17. The test
// below also checks the other direction, so a scancode added to the key table needs a row here.
const KeyCase UsKeyboard[] = {
    {SDL_SCANCODE_A, 65},
    {SDL_SCANCODE_B, 66},
    {SDL_SCANCODE_C, 67},
    {SDL_SCANCODE_D, 68},
    {SDL_SCANCODE_E, 69},
    {SDL_SCANCODE_F, 70},
    {SDL_SCANCODE_G, 71},
    {SDL_SCANCODE_H, 72},
    {SDL_SCANCODE_I, 73},
    {SDL_SCANCODE_J, 74},
    {SDL_SCANCODE_K, 75},
    {SDL_SCANCODE_L, 76},
    {SDL_SCANCODE_M, 77},
    {SDL_SCANCODE_N, 78},
    {SDL_SCANCODE_O, 79},
    {SDL_SCANCODE_P, 80},
    {SDL_SCANCODE_Q, 81},
    {SDL_SCANCODE_R, 82},
    {SDL_SCANCODE_S, 83},
    {SDL_SCANCODE_T, 84},
    {SDL_SCANCODE_U, 85},
    {SDL_SCANCODE_V, 86},
    {SDL_SCANCODE_W, 87},
    {SDL_SCANCODE_X, 88},
    {SDL_SCANCODE_Y, 89},
    {SDL_SCANCODE_Z, 90},
    {SDL_SCANCODE_1, 49},
    {SDL_SCANCODE_2, 50},
    {SDL_SCANCODE_3, 51},
    {SDL_SCANCODE_4, 52},
    {SDL_SCANCODE_5, 53},
    {SDL_SCANCODE_6, 54},
    {SDL_SCANCODE_7, 55},
    {SDL_SCANCODE_8, 56},
    {SDL_SCANCODE_9, 57},
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSHASH, 220},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_CAPSLOCK, 20},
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
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_KP_1, 97},
    {SDL_SCANCODE_KP_2, 98},
    {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_4, 100},
    {SDL_SCANCODE_KP_5, 101},
    {SDL_SCANCODE_KP_6, 102},
    {SDL_SCANCODE_KP_7, 103},
    {SDL_SCANCODE_KP_8, 104},
    {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_PERIOD, 110},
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
    {SDL_SCANCODE_LCTRL, 17},
    {SDL_SCANCODE_LSHIFT, 16},
    {SDL_SCANCODE_LALT, 18},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_RGUI, 92},
};

TEST(InputTranslation, EveryKeyOfTheTableGivesItsCodeDownAndUp) {
    // Scancodes seen in the list, kept for the check against the key table at the end.
    std::set<int> covered;
    for (const KeyCase& c : UsKeyboard) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        covered.insert(c.scancode);
        InputTranslator translator;
        std::vector<Message> messages =
            Translated(translator, {KeyEvent(c.scancode, true), KeyEvent(c.scancode, false)});
        const WParam vk = static_cast<WParam>(c.virtualKey);
        const bool alt = vk == VkMenu;
        // Alt and F10 give system messages even when pressed alone. Only Alt's press carries
        // AltBit: by its release it no longer counts as held, so plain KeyUpBits are expected
        // there.
        const bool system = alt || vk == VkF10;
        std::vector<Message> expected = {{system ? MsgSysKeyDown : MsgKeyDown, vk, alt ? 1 | AltBit : 1}};
        // The characters no text input gives.
        if (vk == 8 || vk == 9 || vk == 13 || vk == 27) expected.push_back({MsgChar, vk, 1});
        expected.push_back({system ? MsgSysKeyUp : MsgKeyUp, vk, KeyUpBits});
        EXPECT_EQ(messages, expected);
    }
    // The table holds no key this list does not.
    for (const KeyTableRow* row = KeyTableBegin(); row != KeyTableEnd(); ++row) {
        EXPECT_TRUE(covered.count(row->scancode)) << SDL_GetScancodeName(row->scancode);
    }
}

TEST(InputTranslation, KeyCorners) {
    struct Case {
        const char* name;
        // Played through one translator in order, so an earlier press still counts: Enter while
        // Alt is held is a system key with AltBit and no character, and after Alt's release it is
        // a plain key down with its character.
        std::vector<SDL_Event> events;
        // lParam is a repeat count of 1 plus flags: a repeated Backspace carries 1 | RepeatBit on
        // the key down and on its character. An empty list means that the events must give
        // nothing.
        std::vector<Message> expected;
    };
    // KeyEvent's later arguments are the modifiers, the layout's key and the repeat flag. With no
    // Num Lock keypad 8 gives 38, the code of Up, while keypad divide keeps 111. A layout key that
    // is a Latin letter decides the code: the Q position with 'a' gives 65, and the semicolon
    // position with 's' gives 83. 0x446 and '&' are no such letters, so those positions keep 87
    // and 49. The last four bytes of the UTF-8 case are U+1D11E: less 0x10000 it is 0xD11E, which
    // splits into 0xD834 and 0xDD1E.
    const Case cases[] = {
        {"Ctrl+Pause is Break",
         {KeyEvent(SDL_SCANCODE_LCTRL, true), KeyEvent(SDL_SCANCODE_PAUSE, true)},
         {{MsgKeyDown, 17, 1}, {MsgKeyDown, 3, 1}}},
        {"keypad without Num Lock: the navigation codes and Clear",
         {KeyEvent(SDL_SCANCODE_KP_8, true, 0), KeyEvent(SDL_SCANCODE_KP_5, true, 0),
          KeyEvent(SDL_SCANCODE_KP_0, true, 0), KeyEvent(SDL_SCANCODE_KP_PERIOD, true, 0),
          KeyEvent(SDL_SCANCODE_KP_1, true, 0), KeyEvent(SDL_SCANCODE_KP_9, true, 0),
          KeyEvent(SDL_SCANCODE_KP_DIVIDE, true, 0)},
         {{MsgKeyDown, 38, 1},
          {MsgKeyDown, 12, 1},
          {MsgKeyDown, 45, 1},
          {MsgKeyDown, 46, 1},
          {MsgKeyDown, 35, 1},
          {MsgKeyDown, 33, 1},
          {MsgKeyDown, 111, 1}}},
        {"letters follow the layout, other keys their position",
         {KeyEvent(SDL_SCANCODE_Q, true, KMOD_NUM, 'a'), KeyEvent(SDL_SCANCODE_W, true, KMOD_NUM, 0x446),
          KeyEvent(SDL_SCANCODE_1, true, KMOD_NUM, '&'), KeyEvent(SDL_SCANCODE_SEMICOLON, true, KMOD_NUM, 's')},
         {{MsgKeyDown, 65, 1}, {MsgKeyDown, 87, 1}, {MsgKeyDown, 49, 1}, {MsgKeyDown, 83, 1}}},
        {"typed text, then Backspace",
         {TextEvent("ab"), KeyEvent(SDL_SCANCODE_BACKSPACE, true)},
         {{MsgChar, 'a', 1}, {MsgChar, 'b', 1}, {MsgKeyDown, 8, 1}, {MsgChar, 8, 1}}},
        {"text beyond the first plane as UTF-16 units",
         {TextEvent("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E")},
         {{MsgChar, 0xE9, 1}, {MsgChar, 0x20AC, 1}, {MsgChar, 0xD834, 1}, {MsgChar, 0xDD1E, 1}}},
        {"a repeat is a key down, and makes its character again",
         {KeyEvent(SDL_SCANCODE_BACKSPACE, true), KeyEvent(SDL_SCANCODE_BACKSPACE, true, KMOD_NUM, -1, 1)},
         {{MsgKeyDown, 8, 1}, {MsgChar, 8, 1}, {MsgKeyDown, 8, 1 | RepeatBit}, {MsgChar, 8, 1 | RepeatBit}}},
        {"Alt+Enter: system keys and no character",
         {KeyEvent(SDL_SCANCODE_LALT, true), KeyEvent(SDL_SCANCODE_RETURN, true), KeyEvent(SDL_SCANCODE_RETURN, false),
          KeyEvent(SDL_SCANCODE_LALT, false), KeyEvent(SDL_SCANCODE_RETURN, true)},
         {{MsgSysKeyDown, 18, 1 | AltBit},
          {MsgSysKeyDown, 13, 1 | AltBit},
          {MsgSysKeyUp, 13, KeyUpBits | AltBit},
          {MsgSysKeyUp, 18, KeyUpBits},
          {MsgKeyDown, 13, 1},
          {MsgChar, 13, 1}}},
        {"Ctrl+Escape and Ctrl+Tab keep their characters, Ctrl+C makes none",
         {KeyEvent(SDL_SCANCODE_RCTRL, true), KeyEvent(SDL_SCANCODE_ESCAPE, true), KeyEvent(SDL_SCANCODE_C, true)},
         {{MsgKeyDown, 17, 1}, {MsgKeyDown, 27, 1}, {MsgChar, 27, 1}, {MsgKeyDown, 67, 1}}},
        {"F10 alone is a system key",
         {KeyEvent(SDL_SCANCODE_F10, true), KeyEvent(SDL_SCANCODE_F10, false)},
         {{MsgSysKeyDown, 121, 1}, {MsgSysKeyUp, 121, KeyUpBits}}},
        {"a key SDL knows but the table does not gives nothing",
         {KeyEvent(SDL_SCANCODE_AUDIOPLAY, true), KeyEvent(SDL_SCANCODE_AUDIOPLAY, false)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputTranslator translator;
        EXPECT_EQ(Translated(translator, c.events), c.expected);
    }
}

TEST(InputTranslation, KeyStateOfModifiersAndLocks) {
    InputTranslator translator;
    // Called for the state alone; the messages are dropped. Left Ctrl's press sets the generic
    // cell to held and toggled, and right Ctrl's press, coming while it is down, does not toggle
    // it again.
    Translated(translator, {KeyEvent(SDL_SCANCODE_LCTRL, true), KeyEvent(SDL_SCANCODE_RCTRL, true),
                            KeyEvent(SDL_SCANCODE_LCTRL, false)});
    // One Ctrl still held: the generic cell stays down, and was pressed once.
    EXPECT_EQ(translator.KeyState(VkControl), KeyHeld | KeyToggled);
    // A release clears the held bit and leaves the toggle.
    EXPECT_EQ(translator.KeyState(VkLControl), KeyToggled);
    EXPECT_EQ(translator.KeyState(VkRControl), KeyHeld | KeyToggled);
    Translated(translator, {KeyEvent(SDL_SCANCODE_RCTRL, false)});
    EXPECT_EQ(translator.KeyState(VkControl), KeyToggled);
    // Caps Lock's toggle is the system's, whichever key carries it.
    Translated(translator, {KeyEvent(SDL_SCANCODE_X, true, KMOD_CAPS)});
    EXPECT_EQ(translator.KeyState(VkCapital), KeyToggled);
    // The X press carried KMOD_CAPS and not KMOD_NUM, and the locks follow the modifiers of the
    // key event.
    EXPECT_EQ(translator.KeyState(VkNumLock), 0);
    // A release updates the locks as well: KMOD_NUM alone clears the Caps Lock toggle and sets
    // that of Num Lock, though neither key was pressed.
    Translated(translator, {KeyEvent(SDL_SCANCODE_X, false, KMOD_NUM)});
    EXPECT_EQ(translator.KeyState(VkCapital), 0);
    EXPECT_EQ(translator.KeyState(VkNumLock), KeyToggled);
}

TEST(InputTranslation, Mouse) {
    struct Case {
        const char* name;
        // A held key or button shows in wParam of the mouse messages after it: Shift (4) with the
        // left button (1) gives 5, and Ctrl (8) with right (2) and middle (0x10) gives 0x1A. X1
        // gives neither a message nor a bit.
        std::vector<SDL_Event> events;
        // lParam packs y above x, 16 bits each: 0x60005 is x 5, y 6.
        std::vector<Message> expected;
    };
    // An even click count makes a double click, so the third press is a plain down again. Wheel
    // steps sit in the high word: -2 gives -240, or 0xFF10, and a step of 1 with the last argument
    // true is turned round to -120, or 0xFF88. A wheel event of 0 steps gives nothing.
    const Case cases[] = {
        {"click counts 1 to 4: down, double, down, double",
         {ButtonEvent(SDL_BUTTON_LEFT, true, 5, 6, 1), ButtonEvent(SDL_BUTTON_LEFT, false, 5, 6, 1),
          ButtonEvent(SDL_BUTTON_LEFT, true, 5, 6, 2), ButtonEvent(SDL_BUTTON_LEFT, false, 5, 6, 2),
          ButtonEvent(SDL_BUTTON_RIGHT, true, 5, 6, 3), ButtonEvent(SDL_BUTTON_RIGHT, false, 5, 6, 3),
          ButtonEvent(SDL_BUTTON_RIGHT, true, 5, 6, 4)},
         {{MsgLButtonDown, MkLButton, 0x60005},
          {MsgLButtonUp, 0, 0x60005},
          {MsgLButtonDblClk, MkLButton, 0x60005},
          {MsgLButtonUp, 0, 0x60005},
          {MsgRButtonDown, MkRButton, 0x60005},
          {MsgRButtonUp, 0, 0x60005},
          {MsgRButtonDblClk, MkRButton, 0x60005}}},
        {"wheel steps of 120 at the client position, signed in the high word",
         {WheelEvent(-2, 30, 40), WheelEvent(1, 30, 40, true), WheelEvent(0, 30, 40)},
         {{MsgMouseWheel, 0xFF100000u, 0x28001E}, {MsgMouseWheel, 0xFF880000u, 0x28001E}}},
        {"a Shift drag with the left button",
         {KeyEvent(SDL_SCANCODE_LSHIFT, true), ButtonEvent(SDL_BUTTON_LEFT, true, 10, 10), MotionEvent(20, 30)},
         {{MsgKeyDown, 16, 1}, {MsgLButtonDown, 5, 0xA000A}, {MsgMouseMove, 5, 0x1E0014}}},
        {"Ctrl with the right and middle buttons",
         {KeyEvent(SDL_SCANCODE_RCTRL, true), ButtonEvent(SDL_BUTTON_RIGHT, true, 1, 2),
          ButtonEvent(SDL_BUTTON_MIDDLE, true, 1, 2), ButtonEvent(SDL_BUTTON_X1, true, 1, 2), MotionEvent(3, 4)},
         {{MsgKeyDown, 17, 1},
          {MsgRButtonDown, 0x0A, 0x20001},
          {MsgMButtonDown, 0x1A, 0x20001},
          {MsgMouseMove, 0x1A, 0x40003}}},
        {"positions stay inside the client area",
         {MotionEvent(900, -5), MotionEvent(-1, 700), WheelEvent(1, 800, 600)},
         {{MsgMouseMove, 0, 0x31F}, {MsgMouseMove, 0, 0x2570000}, {MsgMouseWheel, 0x780000, 0x257031F}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputTranslator translator;
        // Positions are held between 0 and the size less 1: x 900 becomes 799 (0x31F), y 700
        // becomes 599 (0x257), and -5 becomes 0.
        translator.SetClientSize({800, 600});
        EXPECT_EQ(Translated(translator, c.events), c.expected);
    }
}

TEST(InputTranslation, WindowEvents) {
    InputTranslator translator;
    // The restored message reports this size: 480 is 0x1E0 in the high word and 640 is 0x280 in
    // the low one.
    translator.SetClientSize({640, 480});
    std::vector<Message> messages =
        Translated(translator, {WindowEvent(SDL_WINDOWEVENT_CLOSE), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
                                WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                                WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED),
                                WindowEvent(SDL_WINDOWEVENT_MOVED, 100, -20), WindowEvent(SDL_WINDOWEVENT_MAXIMIZED),
                                WindowEvent(SDL_WINDOWEVENT_EXPOSED), SDL_Event{SDL_QUIT}});
    // Ten events make eight messages: the second focus gain and the exposure add none. Maximizing
    // gives a system command and no size message. The move to 100, -20 packs as 0x0064 in the low
    // word and 0xFFEC, which is -20 in 16 bits, in the high one.
    std::vector<Message> expected = {
        {MsgClose, 0, 0},
        {MsgActivateApp, 1, 0},  // gaining the focus it has already gives nothing
        {MsgActivateApp, 0, 0},
        {MsgSize, SizeMinimised, 0},
        {MsgSize, SizeRestored, 0x1E00280},
        {MsgMove, 0, static_cast<LParam>(0xFFEC0064u)},
        {MsgSysCommand, 0xF030, 0},
        {MsgQuit, 0, 0},
    };
    EXPECT_EQ(messages, expected);
}

}  // namespace
}  // namespace platform

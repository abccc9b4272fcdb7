/*
 * Checks how KeyToChar folds a key number and a set of held modifiers into a code and a typed
 * character. Rows of expected results run through one shared loop, while Caps Lock, which is not
 * an argument, reaches the function through the window system that the fixture installs. Key
 * events must therefore be fed before the rows that depend on them. Expected codes are the key
 * plus 1024 for Shift, 512 for Ctrl and 256 for Alt.
 */
#include "shell/key_to_char.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/event_script.h"
#include "platform/headless_window.h"
#include "platform/window.h"

namespace shell {
namespace {

// The first two fields are the input, the last two the expected output; a character of 0 means
// that the key types nothing.
struct FoldCase {
    uint16_t key;
    int32_t shiftSet;
    int32_t code;
    char character;
};

std::string Describe(const FoldCase& c) {
    return "key " + std::to_string(c.key) + " shift set " + std::to_string(c.shiftSet);
}

// A headless window whose key state says what the fed events say, installed for the test.
class KeyToCharTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetWindowSystem(&windows); }
    // Uninstalled here because the window system is a member and dies with the fixture, which
    // would leave a dangling pointer.
    void TearDown() override { platform::SetWindowSystem(nullptr); }

    // Feeds the key event and takes every message it made, so that the key state is as of it.
    void Key(SDL_Scancode scancode, bool down, uint16_t mod) {
        windows.Feed(platform::KeyEvent(scancode, down, mod));
        platform::Message message;
        while (windows.PeekMessage(message, true)) {
        }
    }

    void ExpectFolds(const std::vector<FoldCase>& cases) {
        for (const FoldCase& c : cases) {
            // No row expects -1, so a code left unwritten fails. Starting from 'x' likewise makes
            // rows that expect 0 prove that the function clears the character itself.
            int32_t code = -1;
            char character = 'x';
            KeyToChar(c.key, c.shiftSet, code, character);
            EXPECT_EQ(code, c.code) << Describe(c);
            EXPECT_EQ(character, c.character) << Describe(c);
        }
    }

    platform::HeadlessWindowSystem windows;
};

TEST_F(KeyToCharTest, EveryRowOfTheLayoutTable) {
    // Shift always adds to the code but need not change the character: key 106 goes to 1130 and
    // still types '*', while 186 goes to 1210 and turns ';' into ':'.
    std::vector<FoldCase> cases = {
        {32, 0, 32, ' '},
        {32, ShiftHeld, 1056, ' '},
        {106, 0, 106, '*'},
        {107, 0, 107, '+'},
        {109, 0, 109, '-'},
        {110, 0, 110, '.'},
        {111, 0, 111, '/'},
        {186, 0, 186, ';'},
        {187, 0, 187, '='},
        {188, 0, 188, ','},
        {189, 0, 189, '-'},
        {190, 0, 190, '.'},
        {191, 0, 191, '/'},
        {192, 0, 192, '`'},
        {219, 0, 219, '['},
        {220, 0, 220, '\\'},
        {221, 0, 221, ']'},
        {222, 0, 222, '\''},
        {106, ShiftHeld, 1130, '*'},
        {107, ShiftHeld, 1131, '+'},
        {109, ShiftHeld, 1133, '-'},
        {111, ShiftHeld, 1135, '/'},
        {186, ShiftHeld, 1210, ':'},
        {187, ShiftHeld, 1211, '+'},
        {188, ShiftHeld, 1212, '<'},
        {189, ShiftHeld, 1213, '_'},
        {190, ShiftHeld, 1214, '>'},
        {191, ShiftHeld, 1215, '?'},
        {192, ShiftHeld, 1216, '~'},
        {219, ShiftHeld, 1243, '{'},
        {220, ShiftHeld, 1244, '|'},
        {221, ShiftHeld, 1245, '}'},
        {222, ShiftHeld, 1246, '"'},
    };
    // Indexed by digit, so it starts with ')' for Shift+0; Shift+2 gives code 50 + 1024 = 1074 and
    // '@'.
    const char shiftedDigits[] = ")!@#$%^&*(";
    for (int d = 0; d < 10; ++d) {
        cases.push_back({static_cast<uint16_t>('0' + d), 0, '0' + d, static_cast<char>('0' + d)});
        // Keys 96 to 105 type the same digits but keep their own codes: 101 stays 101 and types
        // '5'.
        cases.push_back({static_cast<uint16_t>(96 + d), 0, 96 + d, static_cast<char>('0' + d)});
        cases.push_back({static_cast<uint16_t>('0' + d), ShiftHeld, 1072 + d, shiftedDigits[d]});
    }
    for (int l = 0; l < 26; ++l) {
        // The code keeps the capital's value even when the character is lower case: 65 types 'a',
        // and with Shift 1089 types 'A'.
        cases.push_back({static_cast<uint16_t>('A' + l), 0, 'A' + l, static_cast<char>('a' + l)});
        cases.push_back({static_cast<uint16_t>('A' + l), ShiftHeld, 1089 + l, static_cast<char>('A' + l)});
    }
    ExpectFolds(cases);
}

TEST_F(KeyToCharTest, ModifiersAddTheirOffsetsAndCtrlOrAltTypeNothing) {
    // Offsets add up, so C with all three modifiers is 67 + 1792 = 1859, and the character is 0
    // whenever Ctrl or Alt is held.
    ExpectFolds({
        {'C', CtrlHeld, 579, 0},
        {'C', AltHeld, 323, 0},
        {'C', ShiftHeld | CtrlHeld | AltHeld, 67 + 1024 + 512 + 256, 0},
        {'1', CtrlHeld, 561, 0},
        {32, AltHeld, 288, 0},
        {110, ShiftHeld, 1134, 0},  // keypad decimal with Shift
        {112, 0, 112, 0},           // F1
        {108, 0, 108, 0},           // the keypad separator
        {13, 0, 13, 0},
    });
}

TEST_F(KeyToCharTest, CapsLockTurnsLettersOnlyWhileToggledAndNotHeld) {
    // The toggle comes from the modifier state carried by an ordinary key press, so Caps Lock is
    // on without its own key being down.
    Key(SDL_SCANCODE_X, true, KMOD_CAPS);
    ASSERT_EQ(windows.GetKeyState(platform::VkCapital), platform::KeyToggled);
    // Caps Lock swaps the effect of Shift on letters, in code and character alike: plain A gives
    // 1089 and 'A', Shift+A gives 65 and 'a'. Digits ignore it, and so do letters with Ctrl, where
    // C stays 67 + 512 = 579.
    const std::vector<FoldCase> capsOn = {
        {'A', 0, 1089, 'A'},         {'Z', 0, 1114, 'Z'},
        {'A', ShiftHeld, 65, 'a'},   {'Z', ShiftHeld, 90, 'z'},
        {'1', ShiftHeld, 1073, '!'}, {'1', 0, 49, '1'},
        {'C', CtrlHeld, 579, 0},     {'C', ShiftHeld | CtrlHeld, 1603, 0},
        {110, 0, 110, '.'},
    };
    ExpectFolds(capsOn);

    // The Caps Lock key itself held down: the state is held and toggled, not exactly toggled.
    Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS);
    ASSERT_NE(windows.GetKeyState(platform::VkCapital), platform::KeyToggled);
    // Letters fold as if Caps Lock were off, since only the exact toggled state swaps them.
    ExpectFolds({{'A', 0, 65, 'a'}, {'A', ShiftHeld, 1089, 'A'}});

    // The release ends the held state, and both events carry no lock, so the last rows run with
    // Caps Lock neither held nor toggled.
    Key(SDL_SCANCODE_CAPSLOCK, false, KMOD_NONE);
    Key(SDL_SCANCODE_X, true, KMOD_NONE);
    ExpectFolds({{'A', 0, 65, 'a'}, {'A', ShiftHeld, 1089, 'A'}, {'1', ShiftHeld, 1073, '!'}});
}

}  // namespace
}  // namespace shell

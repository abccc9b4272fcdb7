/*
 * Turns SDL events into window messages and keeps the key, button, pointer and focus state those
 * messages depend on. Translate passes an event to the key, button or window part, or handles
 * text, motion, wheel and quit itself, and appends the result to the caller's list; events without
 * a counterpart add nothing. Button and key state changes before the message that reports it is
 * finished, so a press already counts itself. Key messages also carry the cells they changed.
 */
#include "platform/input_translation.h"

#include <algorithm>

#include "platform/key_table.h"
#include "platform/picture_fit.h"
#include "platform/text.h"

namespace platform {

namespace {

// lParam of a key message: repeat count 1, bit 29 Alt held, bit 30 the key was down before, bit 31 it goes up.
LParam KeyLParam(bool alt, bool wasDown, bool up) {
    uint32_t value = 1;
    if (alt) value |= 1u << 29;
    if (wasDown) value |= 1u << 30;
    if (up) value |= 1u << 31;
    return static_cast<LParam>(value);
}

// The left or right cell of a modifier key, 0 for others.
int SideCell(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT: return VkLShift;
        case SDL_SCANCODE_RSHIFT: return VkRShift;
        case SDL_SCANCODE_LCTRL: return VkLControl;
        case SDL_SCANCODE_RCTRL: return VkRControl;
        case SDL_SCANCODE_LALT: return VkLMenu;
        case SDL_SCANCODE_RALT: return VkRMenu;
        default: return 0;
    }
}

// Lets the release of one modifier key find out whether its twin still holds the shared cell down.
int OtherSide(int sideCell) {
    switch (sideCell) {
        case VkLShift: return VkRShift;
        case VkRShift: return VkLShift;
        case VkLControl: return VkRControl;
        case VkRControl: return VkLControl;
        case VkLMenu: return VkRMenu;
        case VkRMenu: return VkLMenu;
        default: return 0;
    }
}

// A press flips the toggle bit; a release keeps it.
int16_t Pressed(int16_t old, bool down, bool transition) {
    // A repeat comes with `transition` false, so holding a key flips its toggle once: from 0 the
    // press gives held and toggled, the repeat keeps both, and the release leaves toggled alone.
    int16_t toggled = static_cast<int16_t>(old & KeyToggled);
    if (down && transition) toggled ^= KeyToggled;
    return static_cast<int16_t>((down ? KeyHeld : 0) | toggled);
}

}  // namespace

InputTranslator::InputTranslator() {
    for (auto& cell : keys_) cell.store(0);
}

void InputTranslator::SetClientSize(Size size) {
    clientWidth_.store(size.width);
    clientHeight_.store(size.height);
}

bool InputTranslator::Activate() {
    // The exchange hands back the old state, so the answer is true just when this call made the
    // change; a second focus event then adds no second message.
    return !active_.exchange(true);
}

int16_t InputTranslator::KeyState(int virtualKey) const {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return keys_[static_cast<size_t>(virtualKey)].load();
}

void InputTranslator::SetCell(TranslatedMessage& message, int virtualKey, int16_t state) {
    // The table takes the new state even when the message's own list has no room left.
    keys_[static_cast<size_t>(virtualKey)].store(state);
    if (message.keyCount < message.keys.size()) {
        message.keys[message.keyCount++] = {static_cast<uint8_t>(virtualKey), state};
    }
}

WParam InputTranslator::MouseFlags() const {
    WParam flags = buttons_;
    // These are the shared cells, so the key on either side sets the flag.
    if (Held(VkShift)) flags |= MkShift;
    if (Held(VkControl)) flags |= MkControl;
    return flags;
}

void InputTranslator::SetPictureArea(const WindowRect& area) {
    pictureArea_ = area;
}

LParam InputTranslator::Position(int x, int y) {
    // Mapped from the window to the picture first, so the remembered pointer and the message
    // agree.
    const Point p = OuterToPicture({x, y}, pictureArea_, ClientSize());
    x = p.x;
    y = p.y;
    mouseX_.store(x);
    mouseY_.store(y);
    return static_cast<LParam>(PackWords(x, y));
}

void InputTranslator::TranslateKey(const SDL_KeyboardEvent& key, std::vector<TranslatedMessage>& out) {
    const bool down = key.type == SDL_KEYDOWN;
    const SDL_Scancode scancode = key.keysym.scancode;
    int virtualKey = 0;
    // Letters follow the layout; everything else sits where it sits on a United States keyboard.
    if (key.keysym.sym >= 'a' && key.keysym.sym <= 'z') {
        // SDL names letters in lower case while the virtual keys are the capitals' codes: 'q'
        // (113) becomes 81.
        virtualKey = static_cast<int>(key.keysym.sym - 'a' + 'A');
    } else {
        virtualKey = VirtualKeyOfScancode(scancode, (key.keysym.mod & KMOD_NUM) != 0);
    }
    if (virtualKey == VkPause && Held(VkControl)) virtualKey = VkCancel;
    if (virtualKey == 0) return;

    // This and wasDown must be read before any cell changes: Alt's own release still has to see
    // Alt held, and a repeat is told from a first press by the old state.
    const bool altBefore = Held(VkMenu);
    const int side = SideCell(scancode);
    const bool wasDown = Held(side != 0 ? side : virtualKey);
    TranslatedMessage message;
    if (side != 0) {
        SetCell(message, side, Pressed(KeyState(side), down, !wasDown));
        // The shared cell stays held until both sides are up. With both Shifts down, releasing the
        // left one clears its own cell, but the right one keeps VkShift held. Pressing a second
        // Shift flips no toggle in VkShift, which was held already.
        const bool genericDown = Held(virtualKey);
        const bool generic = down || Held(OtherSide(side));
        SetCell(message, virtualKey, Pressed(KeyState(virtualKey), generic, !genericDown));
    } else {
        SetCell(message, virtualKey, Pressed(KeyState(virtualKey), down, !wasDown));
    }
    // The lock keys' toggles are the system's, carried by every key event.
    const struct {
        int key;
        uint16_t mod;
    } locks[] = {{VkCapital, KMOD_CAPS}, {VkNumLock, KMOD_NUM}, {VkScroll, KMOD_SCROLL}};
    for (const auto& lock : locks) {
        int16_t old = KeyState(lock.key);
        // The held bit stays as tracked here, while the toggle is replaced by the event's. That
        // overrides a flip made just above and picks up a change made while no key events arrived.
        int16_t now = static_cast<int16_t>((old & KeyHeld) | ((key.keysym.mod & lock.mod) ? KeyToggled : 0));
        if (now != old) SetCell(message, lock.key, now);
    }

    const bool altNow = Held(VkMenu);
    // Alt's state before the event decides, so Alt's release is still a system message, though its
    // own lParam has the Alt bit clear. Releasing another key while Alt is held sets that bit. F10
    // is a system key even without Alt.
    const bool system = altBefore || virtualKey == VkMenu || virtualKey == VkF10;
    if (down) {
        message.message = {system ? MsgSysKeyDown : MsgKeyDown, static_cast<WParam>(virtualKey),
                           KeyLParam(altNow, key.repeat != 0 || wasDown, false)};
    } else {
        message.message = {system ? MsgSysKeyUp : MsgKeyUp, static_cast<WParam>(virtualKey),
                           KeyLParam(altBefore && virtualKey != VkMenu, true, true)};
    }
    // The key goes in first, so that its character follows it.
    out.push_back(message);
    // The characters text input never gives, which the edits need.
    if (down && !altNow &&
        (virtualKey == VkBack || virtualKey == VkTab || virtualKey == VkReturn || virtualKey == VkEscape)) {
        TranslatedMessage character;
        character.message = {MsgChar, static_cast<WParam>(virtualKey), message.message.lParam};
        out.push_back(character);
    }
}

void InputTranslator::TranslateButton(const SDL_MouseButtonEvent& button, std::vector<TranslatedMessage>& out) {
    WParam flag = 0;
    uint32_t downKind = 0;
    switch (button.button) {
        case SDL_BUTTON_LEFT:
            flag = MkLButton;
            downKind = MsgLButtonDown;
            break;
        case SDL_BUTTON_RIGHT:
            flag = MkRButton;
            downKind = MsgRButtonDown;
            break;
        case SDL_BUTTON_MIDDLE:
            flag = MkMButton;
            downKind = MsgMButtonDown;
            break;
        default: return;
    }
    uint32_t kind = 0;
    if (button.type == SDL_MOUSEBUTTONDOWN) {
        // Changed before MouseFlags runs, so a press message includes its own button and a release
        // message leaves it out.
        buttons_ |= flag;
        // Down, up, double click follow each other in the message numbers.
        kind = (button.clicks != 0 && button.clicks % 2 == 0) ? downKind + 2 : downKind;
    } else {
        buttons_ &= ~flag;
        kind = downKind + 1;
    }
    TranslatedMessage message;
    message.message = {kind, MouseFlags(), Position(button.x, button.y)};
    out.push_back(message);
}

void InputTranslator::TranslateWindow(const SDL_WindowEvent& window, std::vector<TranslatedMessage>& out) {
    TranslatedMessage message;
    switch (window.event) {
        case SDL_WINDOWEVENT_CLOSE: message.message = {MsgClose, 0, 0}; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!Activate()) return;
            message.message = {MsgActivateApp, 1, 0};
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!active_.exchange(false)) return;
            message.message = {MsgActivateApp, 0, 0};
            break;
        case SDL_WINDOWEVENT_MINIMIZED: message.message = {MsgSize, SizeMinimised, 0}; break;
        case SDL_WINDOWEVENT_RESTORED:
            // The size is the one last set through SetClientSize, since the restore event is not
            // asked for one.
            message.message = {MsgSize, SizeRestored,
                               static_cast<LParam>(PackWords(clientWidth_.load(), clientHeight_.load()))};
            break;
        case SDL_WINDOWEVENT_MOVED:
            message.message = {MsgMove, 0, static_cast<LParam>(PackWords(window.data1, window.data2))};
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: message.message = {MsgSysCommand, SysCommandMaximise, 0}; break;
        default: return;
    }
    out.push_back(message);
}

void InputTranslator::Translate(const SDL_Event& event, std::vector<TranslatedMessage>& out) {
    TranslatedMessage message;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(event.key, out); return;
        case SDL_TEXTINPUT: {
            // A character beyond 16 bits arrives as two messages: U+1F600 gives 0xD83D and then
            // 0xDE00.
            std::u16string units = Utf8ToUtf16(event.text.text);
            for (char16_t unit : units) {
                message.message = {MsgChar, static_cast<WParam>(unit), 1};
                out.push_back(message);
            }
            return;
        }
        case SDL_MOUSEMOTION:
            message.message = {MsgMouseMove, MouseFlags(), Position(event.motion.x, event.motion.y)};
            out.push_back(message);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: TranslateButton(event.button, out); return;
        case SDL_MOUSEWHEEL: {
            // A purely sideways scroll ends here without a message.
            if (event.wheel.y == 0) return;
            int delta = event.wheel.y * WheelStep;
            // SDL reverses the sign when the system's scroll direction is flipped; this turns it
            // back, so a flipped 1 becomes -WheelStep.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
            message.message = {MsgMouseWheel, PackWords(static_cast<int>(MouseFlags()), delta),
                               Position(event.wheel.mouseX, event.wheel.mouseY)};
            out.push_back(message);
            return;
        }
        case SDL_WINDOWEVENT: TranslateWindow(event.window, out); return;
        case SDL_QUIT:
            message.message = {MsgQuit, 0, 0};
            out.push_back(message);
            return;
        default: return;
    }
}

}  // namespace platform

// SDL events as the tests need them, and the messages a translation or a window system gives.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdio>
#include <ostream>
#include <vector>

#include "platform/input_translation.h"
#include "platform/window.h"

namespace platform {

inline void PrintTo(const Message& m, std::ostream* os) {
    char text[64];
    std::snprintf(text, sizeof(text), "{0x%04X, 0x%X, 0x%X}", m.kind, m.wParam, static_cast<uint32_t>(m.lParam));
    *os << text;
}

}  // namespace platform

namespace platform::testing {

inline SDL_Event KeyEvent(SDL_Scancode scancode, bool down, uint16_t mod = KMOD_NUM, SDL_Keycode sym = -1,
                          uint8_t repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym != -1                                                    ? sym
                       : (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) ? 'a' + (scancode - SDL_SCANCODE_A)
                                                                                    : SDL_SCANCODE_TO_KEYCODE(scancode);
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event TextEvent(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    return e;
}

inline SDL_Event ButtonEvent(uint8_t button, bool down, int x, int y, uint8_t clicks = 1) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event MotionEvent(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event WheelEvent(int steps, int x, int y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = steps;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

inline SDL_Event WindowEvent(uint8_t which, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

inline std::vector<Message> Translated(InputTranslator& translator, const std::vector<SDL_Event>& events) {
    std::vector<TranslatedMessage> out;
    for (const SDL_Event& event : events) translator.Translate(event, out);
    std::vector<Message> messages;
    for (const TranslatedMessage& m : out) messages.push_back(m.message);
    return messages;
}

inline constexpr LParam KeyUpBits = static_cast<LParam>(0xC0000001u);
inline constexpr LParam AltBit = 1 << 29;
inline constexpr LParam RepeatBit = 1 << 30;

}  // namespace platform::testing

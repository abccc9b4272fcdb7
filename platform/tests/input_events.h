// SDL events as the tests need them, and the messages a translation or a window system gives.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdio>
#include <ostream>
#include <vector>

#include "platform/event_script.h"
#include "platform/input_translation.h"
#include "platform/window.h"

namespace platform {

// googletest finds this by argument-dependent lookup, so it has to stay in Message's namespace.
// lParam is cast to 32 bits so that key-up bits print as 0xC0000001.
inline void PrintTo(const Message& m, std::ostream* os) {
    char text[64];
    std::snprintf(text, sizeof(text), "{0x%04X, 0x%X, 0x%X}", m.kind, m.wParam, static_cast<uint32_t>(m.lParam));
    *os << text;
}

}  // namespace platform

namespace platform::testing {

using platform::ButtonEvent;
using platform::KeyEvent;
using platform::MotionEvent;
using platform::TextEvent;
using platform::WheelEvent;
using platform::WindowEvent;

// Feeds the events in order to the caller's translator, which keeps its state for a later call,
// and drops all of each result but the message.
inline std::vector<Message> Translated(InputTranslator& translator, const std::vector<SDL_Event>& events) {
    std::vector<TranslatedMessage> out;
    for (const SDL_Event& event : events) translator.Translate(event, out);
    std::vector<Message> messages;
    for (const TranslatedMessage& m : out) messages.push_back(m.message);
    return messages;
}

// Bits 31 and 30 with a repeat count of 1.
inline constexpr LParam KeyUpBits = static_cast<LParam>(0xC0000001u);
inline constexpr LParam AltBit = 1 << 29;
inline constexpr LParam RepeatBit = 1 << 30;

}  // namespace platform::testing

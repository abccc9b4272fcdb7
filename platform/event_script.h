// Scripted input: a file of lines "delay-ms event args" turned into the SDL events a user would make. Each delay counts
// from the previous line's event; the first from the moment the script starts. Events:
//   key NAME          press and release; NAME is SDL's scancode name ("F12", "Left Ctrl") or a virtual-key number,
//                     and may start with "ctrl+", "alt+", "shift+", which wrap it in that key's press and release
//   keydown NAME, keyup NAME
//   text "..."        typed text
//   move x y
//   down|up|click|dblclick left|right x y
//                     at a point other than the last one the pointer first moves there, as a mouse reports it
//   wheel n x y       n steps, positive away from the user
//   focus on|off, minimise, restore, close, quit
//   until form NAME   holds the script until the state comes (script_conditions.h): a top-level form of the NAME
//   until file NAME   (the rest of the line) is shown; a file of the system name NAME exists; the game's tick has
//   until tick N      reached N. The next line's delay counts from the moment the state came.
// Points are pixels of the picture the program shows, wherever the window shows it (scaled or centred).
// Blank lines and lines starting with "#" are skipped.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptedEvent {
    uint32_t atMs;  // from the start of the script, the waits of the lines "until" not counted
    SDL_Event event;
    // A line "until": the kind of state ("form", "file", "tick") and its argument; no event. Empty for an event.
    std::string untilKind;
    std::string untilArgument;
    bool IsWait() const { return !untilKind.empty(); }
};

// SDL events as a user's actions make them: the script's, and those the tests of what reads events feed it.
// A key's keycode is the one a United States layout gives it unless `sym` names another, so a script means the same
// on every machine.
inline constexpr SDL_Keycode UsLayoutKey = -1;
SDL_Event KeyEvent(SDL_Scancode scancode, bool down, uint16_t mod = KMOD_NUM, SDL_Keycode sym = UsLayoutKey,
                   uint8_t repeat = 0);
// At most the first SDL_TEXTINPUTEVENT_TEXT_SIZE - 1 bytes of `utf8`.
SDL_Event TextEvent(std::string_view utf8);
SDL_Event ButtonEvent(uint8_t button, bool down, int x, int y, uint8_t clicks = 1);
// `buttons`: the SDL_BUTTON mask of the buttons held; (xrel, yrel): the move since the last motion.
SDL_Event MotionEvent(int x, int y, uint32_t buttons = 0, int xrel = 0, int yrel = 0);
// `steps` away from the user; `flipped` as a system with the natural direction reports them.
SDL_Event WheelEvent(int steps, int x, int y, bool flipped = false);
SDL_Event WindowEvent(uint8_t which, int data1 = 0, int data2 = 0);

// Raises platform::Error with `name`, the line number and what is wrong.
std::vector<ScriptedEvent> ParseEventScript(std::string_view text, const std::string& name);
std::vector<ScriptedEvent> LoadEventScript(const std::string& path);

}  // namespace platform

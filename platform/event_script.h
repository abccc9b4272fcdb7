// Scripted input: a file of lines "delay-ms event args" turned into the SDL events a user would make. Each delay counts
// from the previous line's event; the first from the moment the script starts. Events:
//   key NAME          press and release; NAME is SDL's scancode name ("F12", "Left Ctrl") or a virtual-key number,
//                     and may start with "ctrl+", "alt+", "shift+", which wrap it in that key's press and release
//   keydown NAME, keyup NAME
//   text "..."        typed text
//   move x y
//   down|up|click|dblclick left|right x y
//   wheel n x y       n steps, positive away from the user
//   focus on|off, minimise, restore, close, quit
// Blank lines and lines starting with "#" are skipped.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptedEvent {
    uint32_t atMs;  // from the start of the script
    SDL_Event event;
};

// Raises platform::Error with `name`, the line number and what is wrong.
std::vector<ScriptedEvent> ParseEventScript(std::string_view text, const std::string& name);
std::vector<ScriptedEvent> LoadEventScript(const std::string& path);

}  // namespace platform

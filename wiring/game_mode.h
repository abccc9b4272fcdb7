// How the game runs: in a window (the game programs), or headless (the headless runner and whole-run tests: no
// display, no sound device).
#pragma once

#include <cstdint>

namespace wiring {

enum class Mode : uint8_t { Window, Headless };

}  // namespace wiring

// The built-ins' calls up into the running game. Every member forwards to the function that builds it; the calls
// whose function is not built yet (the quick-restart save and the game result so far) keep the scripts' neutral
// default.
#pragma once

#include "script/script_hooks.h"

namespace wiring {

class GameScriptHooks final : public zorl::ScriptHooks {};

}  // namespace wiring

// The states a line "until" of an events script waits for (event_script.h). "file NAME", a file of that name (a
// system name, relative to the program folder) exists, the platform answers itself; "form NAME" and "tick N", which
// only the game knows, go to the hook the game installs.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

// How long a line "until" holds the script at most: a state that never comes lets the script go on after it, with a
// line on standard error, and what follows fails as it would have.
inline constexpr uint32_t ScriptWaitLimitMs = 120000;
// While a line "until" holds the script, its state is looked at again after this long.
inline constexpr uint32_t ScriptWaitPollMs = 10;

// Whether the state of the kind ("form", "tick") and its argument holds now. None installed: such a state never
// holds.
using ScriptConditionHook = std::function<bool(std::string_view kind, std::string_view argument)>;
ScriptConditionHook SetScriptConditionHook(ScriptConditionHook hook);

// Whether the state holds now: "file" here, any other kind through the hook. Main thread.
bool ScriptConditionHolds(std::string_view kind, std::string_view argument);

}  // namespace platform

// Lines for the developer console. The console installs its line sink when it is created; until then, and after it
// is removed, the lines go nowhere.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace core {

using ConsoleOutputHook = std::function<void(const std::string& line)>;
// Where console lines go; none installed: nowhere. Returns the previous hook.
ConsoleOutputHook SetConsoleOutputHook(ConsoleOutputHook hook);
bool HasConsoleOutputHook();

// Passes the line to the installed sink; nothing without one.
void ConsoleWrite(std::string_view text);

}  // namespace core

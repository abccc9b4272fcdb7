/*
 * Keeps one process-wide line sink in a function-local static; the setter swaps it, and the writer
 * hands it a string copy.
 */
#include "core/console_output.h"

#include <utility>

namespace core {

namespace {

ConsoleOutputHook& Hook() {
    static ConsoleOutputHook hook;
    return hook;
}

}  // namespace

ConsoleOutputHook SetConsoleOutputHook(ConsoleOutputHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

bool HasConsoleOutputHook() {
    return static_cast<bool>(Hook());
}

void ConsoleWrite(std::string_view text) {
    if (Hook()) Hook()(std::string(text));
}

}  // namespace core

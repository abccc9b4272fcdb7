/*
 * Formats a failed consistency check, with its file and line, and throws it as an AssertionError,
 * so handlers for platform::Error catch it too.
 */
#include "platform/error.h"

namespace platform {

std::string AssertionText(const std::string& text, const char* file, int line) {
    return "Assertion failure: " + text + " (" + file + ", line " + std::to_string(line) + ")";
}

AssertionError::AssertionError(const std::string& text, const char* file, int line)
    : Error(AssertionText(text, file, line)) {}

void RaiseAssertion(const std::string& text, const char* file, int line) {
    throw AssertionError(text, file, line);
}

}  // namespace platform

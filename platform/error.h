// The one base of every error the system raises: an exception carrying the system's English message.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// An internal consistency check that failed. It never aborts: background threads catch it and store its text for
// the main loop to raise.
class AssertionError : public Error {
public:
    AssertionError(const std::string& text, const char* file, int line);
};

// "Assertion failure: " + text + " (" + file + ", line " + n + ")"; the build makes file relative to the tree.
std::string AssertionText(const std::string& text, const char* file, int line);

[[noreturn]] void RaiseAssertion(const std::string& text, const char* file, int line);

}  // namespace platform

#define TREV_ASSERT(condition, text)                                              \
    do {                                                                          \
        if (!(condition)) ::platform::RaiseAssertion((text), __FILE__, __LINE__); \
    } while (false)

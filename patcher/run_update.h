// The patcher program: one run over a configuration file, one pack at a time, with the progress window and the
// result box.
#pragma once

#include <string>
#include <vector>

namespace patcher {

// Exit codes of a run.
inline constexpr int UpdateOk = 0;         // every pack named was updated
inline constexpr int UpdateFailed = 1;     // an error was shown; the pack it names is as it was
inline constexpr int UpdateCancelled = 2;  // the Retry/Cancel box was cancelled; the packs before stay updated

// The result box's text for a count of packs updated.
std::string ResultText(int packs);

// Runs the patcher with its command line (`arguments[0]` the program, `arguments[1]` the configuration file, from
// the current folder); every message goes through the message boxes. Returns the exit code.
int RunUpdate(const std::vector<std::string>& arguments);

}  // namespace patcher

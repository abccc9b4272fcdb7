// What the program's shell puts in place before the core services start: the single-instance test, the prompt for a
// missing pack (until the in-game interface installs its own) and the debug-log switch of the LOG parameter.
#pragma once

#include <string>
#include <vector>

namespace shell {

// The text of the missing-pack prompt and the box's caption.
inline constexpr int MissingPackText = 492;
inline constexpr const char* MissingPackCaption = "Information";
// The exit code when the user gives up on a missing pack.
inline constexpr int MissingPackExitCode = 1;

// Shows text 492 in a box captioned "Information" with OK and Cancel. OK returns (the pack search starts again);
// Cancel, and a headless run without a configured answer, writes out the logs and ends the program with exit code 1.
void StartupMissingPackPrompt(const std::string& baseName);

// Installs the single-instance test (over `parameters`, the parameters after the program's name) and the start-up
// missing-pack prompt.
void InstallStartupHooks(const std::vector<std::string>& parameters);

// Turns the debug-log switch on when a parameter, in upper case, is "LOG"; returns whether one was.
bool ApplyLogSwitch(const std::vector<std::string>& parameters);

}  // namespace shell

// The program's run: the start of every unit in order, the shell's twelve steps from the test of the program folder
// to the hides after the message loop, the clean-up, the crash path, and the end of the units.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace shell {

// The text of the box for a program folder that cannot be written, captioned "Information".
inline constexpr const char* ReadOnlyFolderText =
    "This program cannot be run directly from CD or from read-only network location. Please copy content of CD to "
    "any empty directory on your hard drive and run it from there.";

// Creates "testlog.txt" in the program folder, closes and deletes it. When that fails: the box, the logs written out
// and the program ends with exit code 0.
void CheckWritableDirectory();

// The shell's run once every unit has started (`parameters` are those after the program's name): the folder test,
// the meter switch, the window mode setting, the command line; then, guarded, the other settings, the interface
// index, the music mode, the desktop size, the screen size, the display, the top-level forms, the first form, the
// message loop until the quit, and the hides. The clean-up stops the multiplayer client, releases the display and
// writes out the logs. A platform::Error in the guarded part takes the crash path: three lines to the crash channel,
// the clean-up, then core::FatalError with the error's text ("[!] " in front when the clean-up raised too). Returns
// after a normal end.
void RunGameSteps(const std::vector<std::string>& parameters);

// The text of the profile a run starts with when none is stored.
inline constexpr int32_t DefaultProfileText = 419;

// Makes the program setting "profile" the current profile (world::SetProfileName), text 419 when none is stored. A
// stored value that names no profile (".." would be the program folder), or a profile without its folder in the
// program folder's "UserProfiles", is not used: text 419 is, with a line on the crash log. Should the text name none
// either, only the settings of no profile are opened.
void OpenStartupProfile();

// What the program adds around the shell: run after the engine has started, and before it stops.
struct GameUnitSteps {
    std::function<void()> start;
    std::function<void()> stop;
};

// The whole program: the log switch, the window system of the environment with the windowed boxes, the start-up
// hooks, the core services, the engine, the program's units, the profile of the program setting "profile", the
// interface tables, the framework, the display unit; RunGameSteps; then the units, the engine and the core services
// end. Returns after a normal end.
void RunGame(const std::vector<std::string>& parameters, const GameUnitSteps& units = {});

}  // namespace shell

// The single-instance test of start-up. It notes whether another copy of the game is running and composes the
// warning for that case, but neither shows it nor stops this copy: running two copies side by side is allowed.
#pragma once

#include <string>
#include <vector>

namespace shell {

struct SingleInstanceState {
    bool otherInstance = false;  // another running copy held the lock file
    bool multiTrev = false;      // one of the first four parameters holds MULTITREV
    std::string message;         // the warning, composed when another copy runs and MULTITREV is absent
};

// The lock file, in the program folder; every running copy holds it until it ends.
inline constexpr const char* InstanceLockName = "MORVANE_TREVANOR.lock";

// Takes the lock file (kept for the rest of the process) and fills the state. `parameters` are the command-line
// parameters after the program's name.
void SingleInstanceCheck(const std::vector<std::string>& parameters);
const SingleInstanceState& SingleInstance();

enum class SystemFamily { Windows95, Other };
// The warning for another running copy; this system always takes the Other form.
std::string AlreadyRunningMessage(SystemFamily family);

// Releases the lock file and clears the state (tests).
void ResetSingleInstance();

}  // namespace shell

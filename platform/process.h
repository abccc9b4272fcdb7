// Outside programs: started only where the game names one, by its full path, never through a shell or the search
// path, so that no name or argument is read as a command and no program found elsewhere runs in its stead.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts the program file at the absolute `path` (a Linux path, taken as it stands; a relative one is refused)
// with `arguments` after its name and our environment, and does not wait for it. False when it cannot start: no such
// file, not executable, or no process to be had.
bool StartProgram(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace platform

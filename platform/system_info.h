// Facts about the machine and the running program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The folder of the running executable (from /proc/self/exe), as a Linux path with a trailing "/".
std::string ExecutableFolder();
// The full path of the running executable (from /proc/self/exe); the folder's when the system does not tell.
std::string ExecutablePath();
// The computer's name, cut to 250 characters.
std::string ComputerName();
// The name of the user running the program.
std::string UserName();
// The release of the running kernel ("6.1.0-18-amd64"); empty when the system does not tell.
std::string KernelRelease();
// The width in characters of the terminal the descriptor writes to (80 when the terminal does not tell); 0 when it
// is no terminal (a file, a pipe).
int TerminalColumns(int descriptor);
// The test-only port TREV_NET_PORT: two game processes on one machine host at it and broadcast to 127.0.0.1 at it.
// None when unset or not a whole number 1..65535.
std::optional<uint16_t> TestNetPort();

}  // namespace platform

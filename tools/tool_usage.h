// The usage of a development tool, the same way for every tool: asked for with "--help" or "-h" as the first
// argument it goes to standard output and the tool ends with 0; a command line the tool cannot take prints it on
// standard error and the tool ends with its own code for that.
#pragma once

#include <cstdio>
#include <string_view>

namespace tools {

inline bool AsksForUsage(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string_view first = argv[1];
    return first == "--help" || first == "-h";
}

// Prints the usage on standard output; 0, the exit code of a tool asked for it.
inline int PrintUsage(std::string_view usage) {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    return 0;
}

// Prints the usage on standard error; `exitCode`, the tool's code for a command line it cannot take.
inline int RefuseWithUsage(std::string_view usage, int exitCode) {
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return exitCode;
}

}  // namespace tools

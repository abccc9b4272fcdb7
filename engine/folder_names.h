// Folder names as the system writes them, with backslashes.
#pragma once

#include <string>

namespace engine {

// The path with a backslash appended unless it ends in one already; an empty path becomes "\".
inline std::string AddBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

}  // namespace engine

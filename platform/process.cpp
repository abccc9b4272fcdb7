#include "platform/process.h"

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

bool StartProgram(const std::string& path, const std::vector<std::string>& arguments) {
    // posix_spawn, unlike posix_spawnp, takes the path as it is; a relative path would still name a file below the
    // working folder, which nothing of ours may mean.
    if (path.empty() || path.front() != '/') return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The C library reports a program that cannot be executed as the spawn's own failure.
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace platform

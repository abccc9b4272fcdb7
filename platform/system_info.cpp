/*
 * Answers questions about the running program, the machine, the user and the terminal from Linux's
 * own sources, with a fallback where a source fails. The functions share no state; only
 * ExecutablePath leans on another, ExecutableFolder.
 */
#include "platform/system_info.h"

#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

std::string ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string folder = ec ? std::filesystem::current_path().string() : exe.parent_path().string();
    // The result ends in one slash, so a file name can be appended directly.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string ExecutablePath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? ExecutableFolder() : exe.string();
}

std::string ComputerName() {
    char name[256] = {};
    // One byte is held back because a truncated name may come without its terminator.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "localhost";
    std::string result(name);
    if (result.size() > 250) result.resize(250);
    return result;
}

std::string UserName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && pw->pw_name[0]) return pw->pw_name;
    if (const char* user = std::getenv("USER"); user && user[0]) return user;
    return "user";
}

std::string KernelRelease() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return names.release;
}

int TerminalColumns(int descriptor) {
    if (::isatty(descriptor) != 1) return 0;
    struct winsize size {};
    // 0 means no terminal; a terminal that does not tell its width counts as 80.
    if (::ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

std::optional<uint16_t> TestNetPort() {
    const char* text = std::getenv("TREV_NET_PORT");
    if (!text || !*text) return std::nullopt;
    const char* end = text + std::strlen(text);
    uint32_t port = 0;
    const auto [stop, error] = std::from_chars(text, end, port);
    // The whole text must be a number: "80x" fails, and 70000 fits uint32_t but fails the range.
    if (error != std::errc() || stop != end || port == 0 || port > 65535) return std::nullopt;
    return static_cast<uint16_t>(port);
}

}  // namespace platform

/*
 * Path helpers that treat names as plain text with either separator and turn to the platform
 * layer's resolving only where the disk is touched, in the folder test and the folder creation.
 * ForceDirectories recurses upward until it meets a root or an existing folder, then creates the
 * missing levels one by one as the calls return.
 */
#include "core/path_services.h"

#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace core {

namespace {

// Makes one folder whose parent exists; false when that fails.
bool CreateDir(std::string_view path) {
    try {
        std::error_code ec;
        // create_directory also gives false, without an error, for a folder that already exists,
        // so callers test for existence first.
        return std::filesystem::create_directory(platform::ResolveForCreate(path), ec) && !ec;
    } catch (const platform::PathError&) {
        return false;  // a name that can never resolve ("A:\", "\\")
    }
}

}  // namespace

bool ForceDirectories(std::string_view path) {
    if (path.empty()) throw platform::Error("ForceDirectories failed");
    std::string dir(path);
    // Without this, the parent of "A\B\" would come out as "A\B\" itself instead of "A\".
    if (platform::IsNameSeparator(dir.back())) dir.pop_back();
    // The roots the name can have: nothing left, a bare drive "X:", or a lone separator after a drive.
    if (dir.empty() || (dir.size() == 2 && dir[1] == ':')) return true;
    if (FolderExists(dir)) return true;
    std::string parent = ExtractFilePath(dir);
    if (parent == dir) return true;
    // A single relative name such as "Saves" has no parent part; recursing with the empty string
    // would raise.
    if (!parent.empty() && !ForceDirectories(parent)) return false;
    return CreateDir(dir);
}

bool FolderExists(std::string_view path) {
    std::optional<std::filesystem::path> resolved = platform::ResolveExisting(path);
    std::error_code ec;
    // The error_code overload makes a failed disk query count as no folder instead of throwing.
    return resolved && std::filesystem::is_directory(*resolved, ec);
}

std::string IncludeTrailingBackslash(std::string_view path) {
    std::string result(path);
    if (result.empty() || !platform::IsNameSeparator(result.back())) result += '\\';
    return result;
}

bool IsAbsolutePath(std::string_view path) {
    // "C:x" fails here, as it depends on the drive's current folder.
    if (path.size() >= 3 && path[1] == ':' && platform::IsNameSeparator(path[2])) return true;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return true;
    return !path.empty() && path[0] == '/';
}

bool SameFileName(std::string_view a, std::string_view b) {
    return platform::EqualsFolded(a, b);
}

bool StartsWithText(std::string_view prefix, std::string_view text) {
    return text.size() >= prefix.size() && platform::EqualsFolded(prefix, text.substr(0, prefix.size()));
}

std::string ExtractFilePath(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    // Without a separator, "C:file" is cut behind the colon and gives "C:", while "file" gives an
    // empty string.
    if (cut == std::string_view::npos) cut = path.size() >= 2 && path[1] == ':' ? 1 : std::string_view::npos;
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

bool ClimbsOutOfFolder(std::string_view name) {
    int depth = 0;
    for (const std::string& component : platform::SplitName(name)) {
        if (component == "..") {
            // Leaves at the first step below the start, so later components cannot make up for it:
            // "a\..\..\x" counts 1, 0, -1 and climbs out, "a\..\b" counts 1, 0, 1 and does not.
            if (--depth < 0) return true;
        } else if (component != ".") {
            ++depth;
        }
    }
    return false;
}

}  // namespace core

/*
 * Resolves a folder name to an existing path, turns away anything that is not itself a directory,
 * and removes the tree depth first through error codes, so one failed removal does not stop the
 * rest.
 */
#include "core/folder_tree.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace core {

namespace {

void DeleteTree(const fs::path& folder) {
    std::error_code ec;
    // Entries are gathered before any removal, so nothing changes under the iterator.
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == fs::file_type::directory) {
            folders.push_back(it->path());
        } else {
            files.push_back(it->path());  // a file, or a link of any kind: removed itself
        }
    }
    for (const fs::path& sub : folders) DeleteTree(sub);
    for (const fs::path& file : files) fs::remove(file, ec);
    // Removes only an empty folder, so it must come last and fails if anything inside stayed.
    fs::remove(folder, ec);
}

}  // namespace

void DeleteFolderTree(std::string_view folder) {
    std::optional<fs::path> path;
    try {
        path = platform::ResolveExisting(folder);
    } catch (const std::exception&) {
        return;
    }
    if (!path) return;
    std::error_code ec;
    if (fs::symlink_status(*path, ec).type() != fs::file_type::directory) return;
    DeleteTree(*path);
}

}  // namespace core

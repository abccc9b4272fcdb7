/*
 * Lists a folder's contents in one form, whether they lie on disk or in a pack. The disk path
 * collects and sorts directory entries; the pack path scans the whole directory and derives files
 * and subfolders from the entries' full names. ListPakFiles hands over to ListFolderFiles when the
 * pack is in folder mode.
 */
#include "core/file_list.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <system_error>

#include "core/mask.h"
#include "core/pak.h"
#include "core/path_services.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace core {

namespace {

// The directory's key order; names of equal keys by their own bytes, so that the result never depends on the disk.
bool ListingLess(const TFileInfo& a, const TFileInfo& b) {
    int folded = platform::CompareFolded(a.name, b.name);
    return folded != 0 ? folded < 0 : a.name < b.name;
}

}  // namespace

TFileList ListFolderFiles(std::string_view folder, std::string_view fileMask, std::string_view folderMask) {
    TFileList list;
    std::optional<fs::path> path = platform::ResolveExisting(folder);
    std::error_code ec;
    if (!path || !fs::is_directory(*path, ec)) return list;

    TMaska files(fileMask), folders(folderMask);
    std::vector<TFileInfo> foundFolders, foundFiles;
    // With the error code, a folder that cannot be opened gives no entries instead of an
    // exception.
    for (const fs::directory_entry& item : fs::directory_iterator(*path, ec)) {
        std::string name = item.path().filename().string();
        if (item.is_directory(ec)) {
            if (!folderMask.empty() && folders.Matches(name)) {
                foundFolders.push_back({name, platform::FileDosTime(item.path()).value_or(0), 0});
            }
        } else if (item.is_regular_file(ec)) {
            if (!fileMask.empty() && files.Matches(name)) {
                uintmax_t size = item.file_size(ec);
                foundFiles.push_back(
                    {name, platform::FileDosTime(item.path()).value_or(0), static_cast<uint32_t>(ec ? 0 : size)});
            }
        }
    }
    // Sorted separately so that the folders stay ahead of the files whatever their names.
    std::sort(foundFolders.begin(), foundFolders.end(), ListingLess);
    std::sort(foundFiles.begin(), foundFiles.end(), ListingLess);
    for (TFileInfo& info : foundFolders) list.Add(std::move(info));
    for (TFileInfo& info : foundFiles) list.Add(std::move(info));
    return list;
}

TFileList ListPakFiles(const TPak& pak, std::string_view folder, std::string_view fileMasks,
                       std::string_view folderMasks) {
    if (!pak.IsPackMode()) {
        std::string disk = IsAbsolutePath(folder) ? std::string(folder) : pak.FullPath(folder);
        return ListFolderFiles(disk, fileMasks, folderMasks);
    }
    TFileList list;
    TMaska files(fileMasks);
    // The directory is read as full file names, so subfolders show only as parts of them; many
    // files in one subfolder give the same name, which the set keeps once.
    std::set<std::string, FoldedNameLess> subfolders;  // sorted, without duplicates
    std::string prefix = IncludeTrailingBackslash(folder);
    const PakDirectory& directory = pak.Directory();
    for (auto it = directory.begin(); it != directory.end(); ++it) {
        // A name held more than once (a linked pack hides the pack's own entry) is listed once, with the record that
        // a lookup of it finds: the last of its key.
        auto next = std::next(it);
        // Equal keys lie next to each other, so an entry whose successor is not greater is not the
        // last of its key and is skipped.
        if (next != directory.end() && !FoldedNameLess()(it->first, next->first)) continue;
        const PakEntryRecord& record = it->second;
        const std::string& name = record.entry.name;
        if (!StartsWithText(prefix, name)) continue;
        // For the folder "Texts", the entry "Texts\#GER\Texts.bin" leaves "#GER\Texts.bin": the
        // backslash shows that it lies deeper, so only "#GER" is noted, as a subfolder.
        std::string rest = name.substr(prefix.size(), 255);
        size_t cut = rest.find('\\');
        if (cut != std::string::npos) {
            subfolders.insert(rest.substr(0, cut));
        } else if (files.Matches(rest)) {
            list.Add({rest, record.entry.dosTime, record.entry.storedSize});
        }
    }
    if (!folderMasks.empty()) {
        TMaska folders(folderMasks);
        for (const std::string& subfolder : subfolders) {
            if (folders.Matches(subfolder)) list.Add({subfolder, 0, 0});
        }
    }
    return list;
}

}  // namespace core

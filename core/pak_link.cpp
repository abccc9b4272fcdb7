#include "core/pak_link.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "core/log_channels.h"
#include "core/reg_tree.h"
#include "core/text_sources.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace core {

namespace {

MissingPackHook& HookCell() {
    static MissingPackHook hook;
    return hook;
}

std::string PackFileName(std::string_view baseName) {
    return std::string(baseName) + ".TVP";
}

bool IsFile(std::string_view name) {
    std::optional<fs::path> path = platform::ResolveExisting(name);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

// A root that is the game folder under another name ("C:\" always is) is no disc: a pack found there would only be
// copied into the cache beside itself.
bool IsGameFolder(std::string_view root) {
    std::optional<fs::path> folder = platform::ResolveExisting(root);
    std::optional<fs::path> game = platform::ResolveExisting(GameFolder());
    std::error_code ec;
    return folder && game && fs::equivalent(*folder, *game, ec);
}

bool ListNames(const std::vector<std::string>& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& line) { return platform::EqualsFolded(line, name); });
}

// Brings the cache list up to date for a pack found in the cache folder: it moves to the top, the list keeps the
// CacheCapacity most recent names of files still there, and every other file in the folder goes.
void TouchCacheList(const std::string& fileName) {
    std::optional<fs::path> folder = platform::ResolveExisting(CacheFolder());
    if (!folder) return;
    fs::path listPath = *folder / std::string(CacheListName);
    std::optional<fs::path> existingList = platform::ResolveExisting(CacheFolder() + std::string(CacheListName));
    if (existingList) listPath = *existingList;

    std::vector<std::string> list;
    if (existingList) {
        try {
            for (std::string& line : SplitTextLines(platform::ReadFileBytes(*existingList))) {
                if (!line.empty() && IsFile(CacheFolder() + line)) list.push_back(std::move(line));
            }
        } catch (const std::exception&) {
            list.clear();
        }
    }
    std::erase_if(list, [&](const std::string& line) { return platform::EqualsFolded(line, fileName); });
    list.insert(list.begin(), fileName);
    if (list.size() > CacheCapacity) list.resize(CacheCapacity);

    // Only files directly in the cache folder; a link is removed as a link, never followed.
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == fs::file_type::directory) continue;
        std::string name = it->path().filename().string();
        if (!ListNames(list, name) || platform::EqualsFolded(name, CacheListName)) doomed.push_back(it->path());
    }
    for (const fs::path& path : doomed) fs::remove(path, ec);

    std::string text;
    for (const std::string& line : list) text += line + "\r\n";
    try {
        platform::WriteFileAtomic(listPath, std::vector<uint8_t>(text.begin(), text.end()));
    } catch (const std::exception&) {
        // The list is only a record; the cache still works without it.
    }
}

// Copies the pack file from the disc into the cache folder; false when that could not be done.
bool CopyToCache(const std::string& discPath, const std::string& fileName) {
    try {
        std::optional<fs::path> source = platform::ResolveExisting(discPath);
        if (!source) return false;
        fs::path folder = platform::CreateFolders(CacheFolder());
        std::optional<fs::path> old = platform::ResolveExisting(CacheFolder() + fileName);
        fs::path target = old ? *old : folder / fileName;
        std::error_code ec;
        fs::copy_file(*source, target, fs::copy_options::overwrite_existing, ec);
        return !ec;
    } catch (const std::exception&) {
        return false;
    }
}

// The folder the pack file was found in (with its trailing separator, "" for the bare name).
std::string SearchPack(std::string_view baseName) {
    const std::string fileName = PackFileName(baseName);
    bool copyAllowed = true;
    while (true) {
        bool copiedThisPass = false;
        std::string disc = FindDataDiscDrive();
        const std::string places[] = {GameFolder() + std::string(SecondDiscFolderName), CacheFolder(), disc,
                                      GameFolder()};
        for (int place = 0; place < 4; ++place) {
            // Without a disc the bare name would be tried, and a relative name is the game folder's: no disc either.
            if (place == 2 && disc.empty()) continue;
            if (!IsFile(places[place] + fileName)) continue;
            if (place == 1) {
                TouchCacheList(fileName);
                return places[place];
            }
            if (place == 2 && copyAllowed && !platform::EqualsFolded(baseName, NeverCachedPack)) {
                // A failed copy also ends copying: the next pass finds the pack on the disc.
                CopyToCache(places[place] + fileName, fileName);
                copyAllowed = false;
                copiedThisPass = true;
                continue;
            }
            return places[place];
        }
        if (copiedThisPass) continue;
        const MissingPackHook& hook = HookCell();
        if (!hook) throw PakError("File not found: " + fileName);
        hook(std::string(baseName));
    }
}

PakLink* FindLink(TPak& pak, std::string_view baseName) {
    for (PakLink& link : pak.Links()) {
        if (platform::EqualsFolded(link.name, baseName)) return &link;
    }
    return nullptr;
}

}  // namespace

std::string CacheFolder() {
    return GameFolder() + std::string(CacheFolderName);
}

void AddPakFile(TPak& pak, std::string_view baseName) {
    PakLink* link = FindLink(pak, baseName);
    if (!link) {
        WriteLog(LogUsedFiles, "\r\n" + pak.DebugName() + "Link: Opening " + std::string(baseName) + "\r\n");
        std::string place = SearchPack(baseName);
        auto linked = std::make_unique<TPak>("newpak in AddPakFile", "", "|" + place + std::string(baseName));
        for (const auto& [name, record] : linked->Directory()) {
            PakEntryRecord copy = record;
            copy.linkedPak = linked.get();
            pak.Directory().Add(std::move(copy));
        }
        pak.Links().push_back(PakLink{std::string(baseName), 0, linked.release()});
        link = &pak.Links().back();
    }
    if (link->references != 0) {
        WriteLog(LogUsedFiles,
                 "\r\n" + pak.DebugName() + "Link: Increasing reference counter for " + std::string(baseName) + "\r\n");
    }
    ++link->references;
}

void RemovePakFile(TPak& pak, std::string_view baseName) {
    PakLink* link = FindLink(pak, baseName);
    TREV_ASSERT(link != nullptr, "Pak file " + std::string(baseName) + " is not active");
    TREV_ASSERT(link->references > 0, "Invalid reference counter for " + std::string(baseName));
    if (link->references > 1) {
        --link->references;
        WriteLog(LogUsedFiles, "\r\n" + pak.DebugName() + "Unlink: Decreasing reference counter for " +
                                   std::string(baseName) + "\r\n");
        return;
    }

    // Every check before any change: an entry in use keeps the link whole.
    TPak* linked = link->pak;
    const PakDirectory& directory = pak.Directory();
    for (auto it = directory.end(); it != directory.begin();) {
        --it;
        if (it->second.linkedPak == linked && pak.OpenEntries().contains(it->first)) {
            throw PakError("Cannot unlink pak file \"" + std::string(baseName) + "\" because one of its files (" +
                           it->first + ") is currently in use");
        }
    }

    link->references = 0;
    WriteLog(LogUsedFiles, "\r\n" + pak.DebugName() + "Unlink: Closing " + std::string(baseName) + "\r\n");
    std::vector<PakLink>& links = pak.Links();
    links.erase(links.begin() + (link - links.data()));
    pak.Directory().RemoveOwnedBy(linked);
    delete linked;
}

std::string FindDataDiscDrive() {
    const std::string mark = PackFileName(DiscMarkPack);
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (letter != 'C' && !platform::DiscFolder(letter)) continue;
        std::string root = std::string(1, letter) + ":\\";
        if (IsFile(root + mark) && !IsGameFolder(root)) return root;
    }
    return "";
}

void ApplyDiscFolderSetting() {
    std::string value = ProgramSettings().ReadString(DiscFoldersSetting, "");
    std::map<char, std::string> folders;
    char letter = 'D';
    size_t start = 0;
    while (start <= value.size() && letter <= 'Z') {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        std::string folder = value.substr(start, end - start);
        if (!folder.empty()) folders[letter++] = folder;
        start = end + 1;
    }
    platform::SetDiscFolders(folders);
}

MissingPackHook SetMissingPackHook(MissingPackHook hook) {
    return std::exchange(HookCell(), std::move(hook));
}

}  // namespace core

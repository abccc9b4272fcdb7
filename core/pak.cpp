/*
 * Opens a pack file or a plain root folder and returns file contents by name. Constructing a TPak
 * registers it, resolves its root, writes the pack where the arguments call for it and reads the
 * directory. FindFile then looks names up in that directory or on the disk and records a hold that
 * UnFindFile must release, while ReadFileEntry reads through the virtual file layer and decodes
 * the bytes; the other read methods build on it. The list of open packs, the byte total and the
 * language code are shared by the whole process.
 */
#include "core/pak.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/log_channels.h"
#include "core/pak_vfs.h"
#include "core/pakformat/pack_entry.h"
#include "core/pakformat/pack_errors.h"
#include "core/pakformat/scramble.h"
#include "core/path_services.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace core {

namespace {

// The pointer serves only to recognise the pack when its registration ends; reports use the text
// line.
struct OpenPak {
    std::string line;
    TPak* pak;
};

// The list and the language code have a lock each; the byte total is atomic and needs neither.
struct PakSystem {
    std::mutex lock;  // the open-pack lock
    std::list<OpenPak> openPaks;
    std::atomic<uint32_t> totalBytesRead{0};
    std::mutex languageLock;
    std::string languageCode;
};

PakSystem& System() {
    static PakSystem system;
    return system;
}

// The root folder of a pack: "\" for none; otherwise a full folder name ending with a separator, relative roots
// taken from the game folder and "." and ".." components worked out.
std::string ResolveRoot(std::string_view root) {
    if (root.empty() || root == "\\") return "\\";
    std::string folder = IsAbsolutePath(root) ? std::string(root) : GameFolder() + std::string(root);
    if (!platform::IsNameSeparator(folder.back())) folder += '\\';

    std::vector<std::string> components = platform::SplitName(folder);
    bool plain =
        std::none_of(components.begin(), components.end(), [](const std::string& c) { return c == "." || c == ".."; });
    // A plain name is returned as written, mixed separators included; only a rebuilt name gets one
    // uniform separator.
    if (plain) return folder;
    // Keep the name's start ("/", "X:\" or "\\"), then rebuild the rest.
    std::string start;
    size_t skip = 0;
    char separator = '\\';
    if (folder[0] == '/') {
        start = "/";
        separator = '/';
    } else if (folder.size() >= 3 && folder[1] == ':') {
        start = folder.substr(0, 3);
        // The drive component is already in `start`, so the loop passes over it.
        skip = 1;
    } else {
        start = "\\\\";
    }
    std::vector<std::string> kept;
    for (size_t i = skip; i < components.size(); ++i) {
        if (components[i] == ".") continue;
        if (components[i] == "..") {
            // The components a, b, "..", c leave a, c. A ".." with nothing kept is dropped, so the
            // result cannot rise above `start`.
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(components[i]);
    }
    std::string result = start;
    for (const std::string& c : kept) result += c + separator;
    return result;
}

// A record for a loose disk file that the name resolves to, or none when it is not an existing file.
std::optional<PakEntryRecord> LooseRecord(const std::string& name) {
    std::optional<fs::path> path = platform::ResolveExisting(name);
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
    uintmax_t size = fs::file_size(*path, ec);
    if (ec) return std::nullopt;
    PakEntryRecord record;
    record.entry.marker = 0;
    record.entry.method = PackMethod::Stored;
    record.entry.dosTime = platform::FileDosTime(*path).value_or(0);
    // An entry holds 32-bit sizes, so a larger file is recorded as 4,294,967,295 bytes instead of
    // a wrapped remainder.
    record.entry.storedSize = record.entry.sourceSize = static_cast<uint32_t>(std::min<uintmax_t>(size, UINT32_MAX));
    // The whole name is kept: the record is never written to a pack, and a cut name would not find its hold.
    record.entry.name = name;
    record.diskPath = *path;
    return record;
}

// Closes a virtual file handle when it goes out of scope.
class HandleCloser {
public:
    HandleCloser(TPakVFS& vfs, int32_t handle) : vfs_(vfs), handle_(handle) {}
    // Gives the handle back on every way out of ReadFileEntry after a successful open, exceptions
    // included.
    ~HandleCloser() { vfs_.FileClose(handle_); }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

private:
    TPakVFS& vfs_;
    int32_t handle_;
};

}  // namespace

PackDirectory ReadPakDirectory(uint64_t fileSize, const PackFileReader& read, const std::string& path) {
    PackDirectory directory = ParsePackDirectory(fileSize, read, path);
    for (const PackEntry& entry : directory.entries) {
        // One entry outside the data area rejects the whole directory. ReadFileEntry relies on
        // this when it sizes its buffer from the stored size.
        if (!EntryInDataArea(entry, directory.directoryOffset)) throw PackHeaderError(path);
    }
    return directory;
}

namespace {
PakLookupHook& ThePakLookupHook() {
    static PakLookupHook hook;
    return hook;
}
}  // namespace

PakLookupHook SetPakLookupHook(PakLookupHook hook) {
    return std::exchange(ThePakLookupHook(), std::move(hook));
}

// Callers append names directly to the result, so it has to end with a separator.
std::string GameFolder() {
    return platform::ProgramFolder();
}

void InitPakSystem() {
    ScrambleTable();
    std::lock_guard<std::mutex> guard(System().lock);
    System().openPaks.clear();
}

void ShutdownPakSystem() {
    WriteLog(LogUsedFiles, "Total: " + std::to_string(static_cast<int32_t>(PakTotalBytesRead())) + " bytes read.");
    // The lines below are written with the open-pack lock held, so the order is this lock first,
    // then the log's own; code under the log lock must not ask for this one.
    std::lock_guard<std::mutex> guard(System().lock);
    for (const OpenPak& open : System().openPaks) WriteLog(LogUsedFiles, "WARNING: PAK file not closed:" + open.line);
    WriteLog(LogUsedFiles, "PPAK shutdown.");
    System().openPaks.clear();
}

void ResetPakSystem() {
    {
        std::lock_guard<std::mutex> guard(System().lock);
        System().openPaks.clear();
    }
    System().totalBytesRead = 0;
    SetLanguageCode("");
}

std::vector<std::string> OpenPakLines() {
    std::lock_guard<std::mutex> guard(System().lock);
    std::vector<std::string> lines;
    for (const OpenPak& open : System().openPaks) lines.push_back(open.line);
    return lines;
}

uint32_t PakTotalBytesRead() {
    return System().totalBytesRead.load();
}
void AddPakBytesRead(uint32_t bytes) {
    System().totalBytesRead.fetch_add(bytes);
}

void SetLanguageCode(std::string code) {
    std::lock_guard<std::mutex> guard(System().languageLock);
    System().languageCode = std::move(code);
}

std::string LanguageCode() {
    std::lock_guard<std::mutex> guard(System().languageLock);
    return System().languageCode;
}

TPak::Registration::Registration(TPak* pak, std::string line) : pak_(pak) {
    {
        std::lock_guard<std::mutex> guard(System().lock);
        System().openPaks.push_back({line, pak});
    }
    // Logged after the block above has released the open-pack lock, so other packs need not wait
    // for the log.
    WriteLog(LogUsedFiles, "Opening: " + line);
}

TPak::Registration::~Registration() {
    std::lock_guard<std::mutex> guard(System().lock);
    auto& list = System().openPaks;
    auto it = std::find_if(list.begin(), list.end(), [this](const OpenPak& open) { return open.pak == pak_; });
    // The entry may be gone already, because ShutdownPakSystem and ResetPakSystem empty the list
    // without regard to packs that still exist.
    if (it != list.end()) list.erase(it);
}

// An empty pack name selects folder mode: the constructor stops after the root, and the directory
// stays empty. The registration is a member, so an exception from the body still takes the pack
// off the open list, although ~TPak does not run then.
TPak::TPak(std::string debugName, std::string_view rootFolder, std::string_view packName, bool noCompression,
           bool noProgressWindow, bool noScramble)
    : debugName_(std::move(debugName)),
      owner_(std::this_thread::get_id()),
      noCompression_(noCompression),
      noProgressWindow_(noProgressWindow),
      noScramble_(noScramble),
      registration_(this, std::string(packName) + " | " + std::string(rootFolder)),
      vfs_(std::make_unique<TPakVFS>(*this)) {
    rootFolder_ = ResolveRoot(rootFolder);
    packMode_ = !packName.empty();
    if (!packMode_) return;

    // A leading "|" marks a name that is not placed below the game folder: "|D:\x\data" gives
    // "D:\x\data.TVP", while "data" gives the game folder followed by "data.TVP".
    pakFilePath_ =
        packName[0] == '|' ? std::string(packName.substr(1)) + ".TVP" : GameFolder() + std::string(packName) + ".TVP";
    std::optional<fs::path> file = platform::ResolveExisting(pakFilePath_);
    std::error_code ec;
    bool exists = file && fs::is_regular_file(*file, ec);
    if (!exists) {
        // The root "\" means that no source folder was given. A missing pack is then fatal, since
        // there is nothing to write it from; an existing one is only read. With a root, WritePak
        // runs in both cases, and its argument says whether the pack file exists.
        if (rootFolder_ == "\\") FatalError("File not found: " + platform::MessagePath(pakFilePath_));
        WritePak(false);
    } else if (rootFolder_ != "\\") {
        WritePak(true);
    }
    // Comes after WritePak, so the directory describes the file as it now stands on the disk.
    ReadDirectory(false);
}

TPak::~TPak() {
    pakFile_.Close();
    // Names still in openEntries_ belong to lookups that no UnFindFile released.
    for (const std::string& name : openEntries_) WriteLog(LogUsedFiles, "NOT CLOSED: " + name);
    WriteLog(LogUsedFiles, "Closing: " + pakFilePath_ + " | " + rootFolder_ + " : TotalOpenTime:" +
                               std::to_string(totalOpenTime_) + " TotalReadTime:" + std::to_string(totalReadTime_));
}

void TPak::ReadDirectory(bool /*keepWholeRecords*/) {
    // The old state is dropped first, so a pack that cannot be opened ends with an empty directory
    // instead of outdated entries.
    directory_.Clear();
    directoryOffset_ = 0;
    pakFile_.Close();
    std::optional<fs::path> file = platform::ResolveExisting(pakFilePath_);
    if (!file || !pakFile_.Open(*file) || pakFile_.Size() < 0) {
        pakFile_.Close();
        return;
    }

    PackDirectory read;
    try {
        read = ReadPakDirectory(
            static_cast<uint64_t>(pakFile_.Size()),
            [this](uint64_t offset, std::span<uint8_t> out) { return pakFile_.ReadAt(offset, out); }, pakFilePath_);
    } catch (const PackHeaderError&) {
        FatalError("File " + pakFilePath_ + " has corrupted header.");
    }
    directoryOffset_ = read.directoryOffset;
    for (PackEntry& entry : read.entries) directory_.Add(PakEntryRecord{std::move(entry), nullptr, {}});
}

PakEntryRecord* TPak::Missing(const std::string& name) {
    // The flag changes only the log line, so that a mere existence test does not read like a
    // failed open; the result is null either way.
    if (quietLookup_) {
        WriteLog(LogUsedFiles, "NEGATIVE result for FileExists: " + name);
    } else {
        WriteLog(LogUsedFiles, "*********** WARNING *********: Cannot open: " + name);
    }
    return nullptr;
}

PakEntryRecord* TPak::FindFile(std::string_view nameIn) {
    // The directory and the holds are used without a lock, so only the owner thread may look names
    // up. AdoptThread changes the owner.
    if (std::this_thread::get_id() != owner_.load()) {
        throw PakError("Invalid attempt to use " + debugName_ +
                       " from different thread. \r\n(File: " + std::string(nameIn) + ")");
    }
    if (const PakLookupHook& hook = ThePakLookupHook()) hook(nameIn);
    std::string name(nameIn);
    // An absolute name is looked up on the disk every time, so a file written again under the same name (a saved
    // game) is read as it is now, not with the size it had at an earlier lookup.
    if (IsAbsolutePath(name) || !directory_.Find(name)) {
        if (!packMode_) {
            // Folder mode reads the disk below the root; a relative name must stay below it.
            if (!IsAbsolutePath(name) && ClimbsOutOfFolder(name)) return Missing(name);
            name = FullPath(name);
        }
        // Every name of folder mode is a disk name; pack mode takes only absolute names from the disk.
        if (!packMode_ || IsAbsolutePath(name)) {
            if (std::optional<PakEntryRecord> loose = LooseRecord(name)) {
                // The record lives while it is held; it never enters the directory.
                auto owned = std::make_unique<PakEntryRecord>(std::move(*loose));
                // The record stays at this heap address when its owner moves into the map, so the
                // address can serve as the key by which UnFindFile frees it.
                PakEntryRecord* record = owned.get();
                looseRecords_.emplace(record, std::move(owned));
                openEntries_.insert(record->entry.name);
                return record;
            }
        }
    }
    // Reached by relative names that the directory holds and by names that the disk did not
    // supply.
    PakEntryRecord* found = directory_.Find(name);
    if (!found) return Missing(name);
    openEntries_.insert(found->entry.name);
    return found;
}

void TPak::UnFindFile(const PakEntryRecord* entry) {
    // Null is accepted, so the result of a failed lookup can be passed back without a test.
    if (!entry) return;
    auto held = openEntries_.find(entry->entry.name);
    if (held == openEntries_.end()) {
        throw PakError("TPak.UnFindFile failed. FileName=\"" + entry->entry.name + "\"");
    }
    openEntries_.erase(held);
    // Must come last: for a loose record this frees `entry`, whose name was needed above. A
    // directory record is not in this map and stays.
    looseRecords_.erase(entry);
}

std::optional<std::vector<uint8_t>> TPak::ReadFileEntry(std::string_view name, PackEntry& entry, PakRead* outcome) {
    PakRead ignored;
    PakRead& result = outcome ? *outcome : ignored;
    // Missing is the answer until something better is known. The return value alone cannot tell a
    // missing, a failed and an empty entry apart, as all three give nullopt; Done means that the
    // stored bytes were read, even if there were none.
    result = PakRead::Missing;
    entry = PackEntry{};
    entry.marker = 0;
    int32_t handle = vfs_->FileOpen(name, true);
    if (handle < 0) {
        // Only a caller that asks pays for the second lookup that tells a missing entry from one that did not open.
        if (outcome && vfs_->FileExists(name)) result = PakRead::Failed;
        return std::nullopt;
    }
    HandleCloser closer(*vfs_, handle);
    // Copied, because closing the handle may end the record's life while the caller still needs
    // the entry's method, sizes and time.
    entry = vfs_->FindHandle(handle)->entry->entry;

    // The directory holds only entries inside the data area, so the stored size is bytes the file has.
    std::vector<uint8_t> stored;
    int32_t size = vfs_->FileSize(handle);
    if (size < 0) {
        result = PakRead::Failed;  // more than a read can take
        return std::nullopt;
    }
    if (size > 0) {
        stored.resize(static_cast<size_t>(size));
        if (vfs_->FileRead(handle, stored.data(), size) != size) {
            result = PakRead::Failed;
            return std::nullopt;
        }
    }
    result = PakRead::Done;
    if (stored.empty()) return std::nullopt;
    std::vector<uint8_t> data = DecodeEntryData(entry, std::move(stored));
    if (data.empty()) return std::nullopt;
    return data;
}

std::optional<std::vector<uint8_t>> TPak::ReadFile(std::string_view name, int32_t& size) {
    PackEntry entry;
    std::optional<std::vector<uint8_t>> data = ReadFileEntry(name, entry);
    // An empty entry also gives -1, since ReadFileEntry returns no data for it.
    size = data ? static_cast<int32_t>(data->size()) : -1;
    return data;
}

std::optional<std::vector<uint8_t>> TPak::ReadFileBuffer(std::string_view name) {
    int32_t size = 0;
    return ReadFile(name, size);
}

std::vector<uint8_t> TPak::LoadFile(std::string_view name) {
    std::optional<std::vector<uint8_t>> data = ReadFileBuffer(name);
    // Raised for an empty entry as well as for a missing or unreadable one.
    if (!data) throw PakError("Cannot load " + std::string(name));
    return std::move(*data);
}

void TPak::ExtractFile(std::string_view name, std::string_view diskPath) {
    if (!IsSafeDataName(name)) {
        throw PakError("Cannot extract " + std::string(name) + ": the name points outside its folder");
    }
    PackEntry entry;
    // The data is read and decoded before the output is opened, so a missing or empty entry leaves
    // an existing disk file untouched.
    std::optional<std::vector<uint8_t>> data = ReadFileEntry(name, entry);
    if (!data) return;

    fs::path path;
    platform::OutputFile file;
    try {
        path = platform::ResolveForCreate(diskPath);
        file = platform::OutputFile::Open(path);
    } catch (const platform::Error&) {
        return;
    }
    try {
        file.Write(*data);
        file.Close();
    } catch (const platform::Error&) {
        // The file object is let go before its path is removed, so that a failed write does not
        // leave a truncated file behind.
        file = platform::OutputFile();
        std::error_code ec;
        fs::remove(path, ec);
        return;
    }
    try {
        // Done after Close, because writing would change the file time again.
        platform::SetFileDosTime(path, entry.dosTime);
    } catch (const platform::Error&) {
        // The bytes are there; only the time could not be set.
    }
}

std::string TPak::FullPath(std::string_view name) const {
    if (rootFolder_ == "\\" || IsAbsolutePath(name)) return std::string(name);
    // With the root "D:\data\", "snd\a.wav" becomes "D:\data\snd\a.wav"; RelativeName turns it
    // back and returns a name outside the root whole.
    return rootFolder_ + std::string(name);
}

std::string TPak::RelativeName(std::string_view name) const {
    if (StartsWithText(rootFolder_, name)) return std::string(name.substr(rootFolder_.size()));
    return std::string(name);
}

void TPak::AdoptThread() {
    owner_.store(std::this_thread::get_id());
    for (PakLink& link : links_) {
        // Linked packs follow to the calling thread, and the former owner then gets a PakError
        // from FindFile. The recursion ends only where the links end, so they must not form a
        // cycle.
        if (link.pak) link.pak->AdoptThread();
    }
}

std::string LocalizedFileName(TPak& pak, std::string_view name) {
    std::string code = LanguageCode();
    if (code.empty()) return std::string(name);
    size_t cut = name.find_last_of("\\/");
    size_t filePart = cut == std::string_view::npos ? 0 : cut + 1;
    // With the code "DE", "snd\a.wav" is tried as "snd\DE\a.wav", and a name without a folder as
    // "DE\a.wav". The plain name is returned when the localized file does not exist.
    std::string localized = std::string(name.substr(0, filePart)) + code + "\\" + std::string(name.substr(filePart));
    return pak.Vfs().FileExists(localized) ? localized : std::string(name);
}

}  // namespace core

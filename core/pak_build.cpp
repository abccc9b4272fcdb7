/*
 * Builds pack files from source folders, from the build lists or from bytes in memory. PakBuilder
 * writes the entries' data to a temporary file, puts the directory behind it and renames the
 * result over the pack, so the old pack stays readable until the last step. An append first copies
 * the old data area and then keeps the entries of unchanged files. The build started by
 * TPak::WritePak talks to the user about failures, while BuildPakFile and BuildPakFileFromMemory
 * raise PakError. The lists and switches are process-wide and are read while files are added, so
 * they must be set before a build starts.
 */
#include "core/pak_build.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/file_list.h"
#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "core/pakformat/pack_entry.h"
#include "core/pakformat/pack_errors.h"
#include "core/pakformat/scramble.h"
#include "core/pakformat/seal.h"
#include "core/pakformat/sound_header.h"
#include "core/pakformat/zlib_codec.h"
#include "core/path_services.h"
#include "core/wav_file.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace core {

// Each list runs parallel to its list of roots: item i of the roots is what gets cut from the
// front of the names that item i brings in. AddSources uses them when the pack's root folder is
// BuildListRoot.
std::vector<std::string> PakBuildFolders;
std::vector<std::string> PakBuildFolderRoots;
std::vector<std::string> PakBuildFiles;
std::vector<std::string> PakBuildFileRoots;

namespace {

struct BuildSwitches {
    bool introBuild = false;
    bool hiddenFilesPacked = false;
    std::string makeLanguageCode;
};

// A function-local static is made on the first call, so the switches can be used whatever the
// order in which globals are initialised.
BuildSwitches& Switches() {
    static BuildSwitches switches;
    return switches;
}

// Folders the data tree keeps for other builds.
constexpr std::string_view SkippedFolders[] = {"r:\\gamedata\\Interface\\Arab", "r:\\gamedata\\Interface\\Loading"};

// A folder line at most this often, in milliseconds.
constexpr uint32_t FolderLineInterval = 100;

// One MiB: the most of the old data area that is held in memory at a time.
constexpr size_t CopyChunk = 1 << 20;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The path with every "/" turned into "\": the name tests below look for components, and a Linux root uses "/".
std::string WithBackslashes(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '/') c = '\\';
    }
    return out;
}

// The file's extension in upper case, with its dot; "" when it has none.
std::string ExtensionUpper(std::string_view path) {
    size_t dot = path.find_last_of('.');
    size_t separator = path.find_last_of("\\/");
    // A dot in front of the last separator belongs to a folder: "a.b\c" has no extension.
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return "";
    return platform::FoldUpper(path.substr(dot));
}

// A source file open for reading; the virtual files read it directly while they are in pass-through mode.
class SourceFile {
public:
    // A failed open does not throw; callers must ask IsOpen before they read.
    explicit SourceFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~SourceFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    // Up to `size` bytes from the start.
    std::vector<uint8_t> ReadAll(size_t size) {
        std::vector<uint8_t> data(size);
        size_t got = 0;
        while (got < size) {
            // pread may deliver less than asked, so the loop goes on until the size is reached,
            // the file ends or an error comes; the result is then cut to what arrived. It also
            // leaves the descriptor's own position alone, which StoredBytes has to set itself.
            ssize_t n = ::pread(fd_, data.data() + got, size - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        data.resize(got);
        return data;
    }

private:
    int fd_;
};

// Pass-through mode of the pack's virtual files for as long as it lives.
class PassThrough {
public:
    explicit PassThrough(TPakVFS& vfs) : vfs_(vfs) { vfs_.SetPassThrough(true); }
    // Sets the mode to false rather than back to an earlier value, so two of these on the same
    // virtual files must not overlap.
    ~PassThrough() { vfs_.SetPassThrough(false); }
    PassThrough(const PassThrough&) = delete;
    PassThrough& operator=(const PassThrough&) = delete;

private:
    TPakVFS& vfs_;
};

// One build of one pack. An object is good for a single Run, since entries_ is not emptied between
// runs. It owns the temporary file until the rename; whatever way Run is left before that, by
// return or by exception, the destructor removes it.
class PakBuilder {
public:
    PakBuilder(TPak& pak, bool append) : pak_(pak), append_(append), packPath_(pak.PakFilePath()) {}
    // A build while the game runs: always a new pack at `packPath` from the pack's root; every failure raises
    // PakError and leaves the pack file as it was.
    PakBuilder(TPak& pak, std::string packPath, int compressionLevel)
        : pak_(pak),
          append_(false),
          runTime_(true),
          packPath_(std::move(packPath)),
          compressionLevel_(compressionLevel) {}
    ~PakBuilder() {
        // After a successful rename temporary_ is empty, so this does not touch the finished pack.
        DiscardTemporary();
        EndBuildProgress();
    }
    PakBuilder(const PakBuilder&) = delete;
    PakBuilder& operator=(const PakBuilder&) = delete;

    void Run();

private:
    void ReadOldEntries();
    bool OpenTemporary();
    void CopyOldDataArea();
    void AddSources();
    void AddFolderToPak(const std::string& folder);
    void AddFileToPak(const std::string& path, const TFileInfo& info);
    bool IsPackFile(const std::string& path) const;
    std::string RelativeName(const std::string& name) const;
    std::vector<uint8_t> StoredBytes(const std::string& path, SourceFile& file, const std::vector<uint8_t>& source,
                                     PackMethod& method);
    void Finish();
    void FinishRunTime();
    void CheckTemporary() const;
    void DiscardTemporary();
    std::string CannotCreateText() const {
        return "Unable to create file:\"" + packPath_ + "\", file may be in use or drive is write protected...";
    }

    TPak& pak_;
    // Run clears it when the old pack is missing or too short, and the build then goes on as a new
    // one.
    bool append_;
    bool runTime_ = false;
    const std::string packPath_;
    const int compressionLevel_ = 9;
    std::string root_;  // entry names are made relative to it
    // Empty while there is no temporary file to remove.
    fs::path temporary_;
    platform::OutputFile out_;
    // Stays empty in a new build, so that AddFileToPak finds nothing to reuse.
    PakDirectory oldEntries_;
    uint64_t oldDirectoryOffset_ = 0;
    std::vector<PackEntry> entries_;  // the new directory, in the order files are added
    uint64_t offset_ = 0;             // where the next entry's data goes
    bool stop_ = false;               // the disk filled up: nothing more is added
    std::optional<uint32_t> lastFolderLine_;
};

void PakBuilder::Run() {
    if (runTime_) {
        if (!OpenTemporary()) throw PakError(CannotCreateText());
        AddSources();
        FinishRunTime();
        return;
    }
    // An old pack too short to hold a trailer (what a new build leaves when the disk fills up) is built again as new.
    if (append_) {
        std::optional<fs::path> old = platform::ResolveExisting(packPath_);
        std::error_code ec;
        // On an error file_size returns the largest value, which would pass the size test; that is
        // why ec is tested as well.
        uintmax_t size = old ? fs::file_size(*old, ec) : 0;
        if (!old || ec || size < PackTrailerSize) append_ = false;
    }
    // Must come before OpenTemporary, which copies as many bytes as oldDirectoryOffset_ says.
    if (append_) ReadOldEntries();

    // The pack file cannot be made: the user retries, gives up (the pack stays as it was) or ends the program.
    while (!OpenTemporary()) {
        std::string text = CannotCreateText();
        platform::BoxAnswer answer = platform::ShowMessageBox(text, "Problem", platform::BoxButtons::AbortRetryIgnore);
        if (answer == platform::BoxAnswer::Retry) continue;
        if (answer == platform::BoxAnswer::Ignore) {
            pak_.ClosePakFile();
            return;
        }
        platform::FatalExit(text, 1);
    }
    // The copy of the old data area reads through the pack's open file, so it is closed only now,
    // and before Finish renames the new file over it.
    pak_.ClosePakFile();

    AddSources();
    Finish();
}

void PakBuilder::ReadOldEntries() {
    pak_.ReadDirectory(true);
    oldEntries_ = pak_.Directory();
    oldDirectoryOffset_ = pak_.DirectoryOffset();
}

// Makes the temporary file next to the pack, because a rename replaces a file in one step only
// within one file system; the process id keeps two building processes apart. In an append the old
// directory is not copied: with a directory at 5000, bytes 0 to 4999 go over and the next entry's
// data starts at 5000. On failure the partial file is removed, so a retry starts afresh.
bool PakBuilder::OpenTemporary() {
    DiscardTemporary();
    try {
        fs::path pack = platform::ResolveForCreate(packPath_);
        temporary_ = pack;
        temporary_ += ".build" + std::to_string(::getpid());
        out_ = platform::OutputFile::Open(temporary_);
        if (append_) CopyOldDataArea();
        offset_ = append_ ? oldDirectoryOffset_ : 0;
        return true;
    } catch (const platform::Error&) {
        DiscardTemporary();
        return false;
    }
}

// The old data area goes over as it is, entries no directory points at included: the result equals an append in
// place.
void PakBuilder::CopyOldDataArea() {
    // The pack file may have been closed since its directory was read; reading the directory again
    // opens it.
    if (!pak_.PakFileOpen()) pak_.ReadDirectory(true);
    if (!pak_.PakFileOpen()) throw platform::FileError("Cannot read " + packPath_);
    std::vector<uint8_t> chunk;
    for (uint64_t done = 0; done < oldDirectoryOffset_;) {
        chunk.resize(static_cast<size_t>(std::min<uint64_t>(CopyChunk, oldDirectoryOffset_ - done)));
        // A short read must fail the copy: kept entries point into this area by offset, and lost
        // bytes would make them point at the wrong data.
        if (pak_.ReadPakFileAt(done, chunk) != chunk.size()) throw platform::FileError("Cannot read " + packPath_);
        out_.Write(chunk);
        done += chunk.size();
    }
}

// Picks the sources by the pack's root folder: BuildListRoot stands for the build lists, "\" means
// no root and adds nothing, and any other root is walked as one folder. root_ is set before each
// call that adds, since RelativeName cuts it from the names.
void PakBuilder::AddSources() {
    const std::string root = pak_.RootFolder();
    if (platform::EqualsFolded(root, BuildListRoot)) {
        TREV_ASSERT(PakBuildFolders.size() == PakBuildFolderRoots.size(), "build folders and their roots differ");
        TREV_ASSERT(PakBuildFiles.size() == PakBuildFileRoots.size(), "build files and their roots differ");
        for (size_t i = 0; i < PakBuildFolders.size(); ++i) {
            root_ = PakBuildFolderRoots[i];
            AddFolderToPak(IncludeTrailingBackslash(PakBuildFolders[i]));
        }
        for (size_t i = 0; i < PakBuildFiles.size(); ++i) {
            const std::string& path = PakBuildFiles[i];
            std::optional<fs::path> disk = platform::ResolveExisting(path);
            std::error_code ec;
            // A listed file that is not on the disk, or is not a plain file, is left out without a
            // message.
            if (!disk || !fs::is_regular_file(*disk, ec)) continue;
            uintmax_t size = fs::file_size(*disk, ec);
            if (ec) continue;
            root_ = PakBuildFileRoots[i];
            // The name in the record can stay empty because AddFileToPak takes the name from the
            // path; from the record it uses just the date and the size. A file whose date cannot
            // be had gets 0.
            AddFileToPak(path, {std::string(), platform::FileDosTime(*disk).value_or(0), static_cast<uint32_t>(size)});
        }
    } else if (root != "\\") {
        root_ = root;
        AddFolderToPak(root);
    }
}

// Files first, then subfolders, each in the directory's key order, so that a pack does not depend on the order in
// which the disk lists a folder.
void PakBuilder::AddFolderToPak(const std::string& folder) {
    // The folder must end with a separator, as names are appended to it directly. A "^" anywhere
    // in its path keeps out the folder and all below it unless hidden files are packed.
    if (stop_ || (Contains(folder, "^") && !HiddenFilesPacked())) return;
    for (std::string_view skipped : SkippedFolders) {
        // A test of the beginning of the path, so the folders below a skipped one, and longer
        // names that start the same, are left out too.
        if (StartsWithText(skipped, folder)) return;
    }
    uint32_t now = platform::GetTickCount();
    // The first folder is always shown because lastFolderLine_ is still empty. After a line at
    // tick 1000, a folder at 1100 shows none and one at 1101 does.
    if (!lastFolderLine_ || platform::TicksElapsed(*lastFolderLine_, now) > FolderLineInterval) {
        ShowBuildProgress(pak_, "Processing directory: " + folder);
        lastFolderLine_ = now;
    }
    TFileList files = ListFolderFiles(folder, "*", "");
    for (size_t i = 0; i < files.Count(); ++i) AddFileToPak(folder + files.Get(i).name, files.Get(i));
    TFileList folders = ListFolderFiles(folder, "", "*");
    for (size_t i = 0; i < folders.Count(); ++i) AddFolderToPak(folder + folders.Get(i).name + "\\");
}

// The pack and its temporary file may lie inside the source folder, and the build must not pack
// its own output. The name comparison works before the pack exists; the comparison on the disk
// also catches another path to the same file.
bool PakBuilder::IsPackFile(const std::string& path) const {
    if (SameFileName(path, packPath_)) return true;
    std::optional<fs::path> disk = platform::ResolveExisting(path);
    if (!disk) return false;
    std::error_code ec;
    std::optional<fs::path> pack = platform::ResolveExisting(packPath_);
    if (pack && fs::equivalent(*disk, *pack, ec)) return true;
    return !temporary_.empty() && fs::equivalent(*disk, temporary_, ec);
}

// With the root "r:\data\", "r:\data\Texts\a.bin" becomes "Texts\a.bin". A path outside the root
// keeps its full name.
std::string PakBuilder::RelativeName(const std::string& name) const {
    if (StartsWithText(root_, name)) return name.substr(root_.size());
    return name;
}

// Works in a fixed order: exclusions, reuse of an old entry, reading and encoding, writing, and
// last the record. An entry thus joins the new directory only when its data is in the temporary
// file, and offset_ moves on only after a write that went through.
void PakBuilder::AddFileToPak(const std::string& path, const TFileInfo& info) {
    if (IsPackFile(path)) return;
    const std::string upper = platform::FoldUpper(path);
    const std::string components = WithBackslashes(path);
    if (IntroBuild() && Contains(upper, "PLOCHA_C.WAV")) return;
    // Language folders go only into the build of their own language.
    if (Contains("\\" + components, "\\#")) {
        // With the code "#GER", "Texts\#GER\a.bin" goes in and "Texts\#FRA\a.bin" stays out;
        // without a code, no such folder goes in. The backslash put in front above lets a path
        // that begins with "#" count as well.
        std::string code = MakeLanguageCode();
        if (code.empty() || !Contains(upper, platform::FoldUpper(code))) return;
    }

    std::string name = RelativeName(path);
    // Cut before the lookup, so that a long name is compared in the form in which the old
    // directory holds it.
    if (name.size() > PackMaxNameLength) name.resize(PackMaxNameLength);
    if (const PakEntryRecord* old = oldEntries_.Find(name)) {
        const PackEntry& entry = old->entry;
        // Equal size and date count as unchanged; the contents are not compared. The old entry can
        // be taken as it is because CopyOldDataArea has put its bytes at the same offset. A
        // changed file is added anew, and its old bytes remain in the data area without an entry.
        if (entry.sourceSize == info.size && entry.dosTime == info.dosTime &&
            EntryInDataArea(entry, oldDirectoryOffset_)) {
            entries_.push_back(entry);
            return;
        }
    }
    // Comes after the reuse above, so an unchanged file with "^" in its name that the old pack
    // already holds stays in the pack.
    if ((Contains(path, "^") && !HiddenFilesPacked()) || stop_) return;

    std::optional<fs::path> disk = platform::ResolveExisting(path);
    if (!disk) return;
    SourceFile file(*disk);
    if (!file.IsOpen()) return;
    ShowBuildProgress(pak_, "Adding: " + path);
    // The size comes from the listing made earlier; a file that has shrunk since then yields fewer
    // bytes and fails the assertion.
    std::vector<uint8_t> source = file.ReadAll(info.size);
    TREV_ASSERT(source.size() == info.size, "the whole source file was read");

    PackMethod method = PackMethod::Stored;
    std::vector<uint8_t> stored = StoredBytes(path, file, source, method);
    // An entry stores its offset and size in 32 bits. The sum is made in 64 bits, so it cannot
    // wrap, and the test comes before anything is written.
    if (offset_ + stored.size() > UINT32_MAX) {
        throw PakError("Cannot add " + path + " to " + packPath_ + ": the pack would pass 4 GiB");
    }

    try {
        out_.Write(stored);
    } catch (const platform::FileError& e) {
        // A build while the game runs gives up here. The other one warns and stops adding, but
        // still goes on to Finish, which decides what is left on the disk.
        if (runTime_) throw PakError("Disk full, cannot add " + path + " to " + packPath_ + ": " + e.what());
        ShowWarning(true,
                    "Disk full, cannot add " + path + " to " + packPath_ + "\r\n" +
                        (append_ ? "The pack has been left unchanged. " : "An empty TVP file has been created. "));
        stop_ = true;
        return;
    }
    PackEntry entry;
    entry.marker = PackEntryMarker;
    entry.method = method;
    entry.name = name;
    entry.dosTime = info.dosTime;
    entry.storedSize = static_cast<uint32_t>(stored.size());
    entry.sourceSize = info.size;
    entry.dataOffset = static_cast<uint32_t>(offset_);
    entries_.push_back(std::move(entry));
    offset_ += stored.size();
}

// Encodes one file by its kind and reports the method through `method`, which the entry must carry
// for the data to be decoded again. `source` already holds the whole file; the open file serves
// just for finding the cue points.
std::vector<uint8_t> PakBuilder::StoredBytes(const std::string& path, SourceFile& file,
                                             const std::vector<uint8_t>& source, PackMethod& method) {
    if (ExtensionUpper(path) != ".WAV") {
        // Compression wins over scrambling: a file is scrambled only when compression is off, and
        // stored plainly only when both are off.
        method = !pak_.NoCompression() ? PackMethod::Compressed
                 : !pak_.NoScramble()  ? PackMethod::Scrambled
                                       : PackMethod::Stored;
        return EncodeEntryData(method, source, {}, compressionLevel_);
    }
    std::optional<WavHeader> wav = ParseCanonicalWavHeader(source);
    if (!wav) {
        // A WAV file without the canonical header goes in byte for byte, even when compression is
        // on.
        method = PackMethod::Stored;
        return source;
    }
    method = PackMethod::Sound;

    // Loop points come from the cue points behind the data.
    SoundHeader header;
    header.wav = *wav;
    // ReadAll did not move the descriptor, so it still stands at the start of the file and has to
    // be put behind the header for the cue search.
    if (::lseek(file.Descriptor(), static_cast<off_t>(WavHeaderSize), SEEK_SET) >= 0) {
        PassThrough passThrough(pak_.Vfs());
        ReadWavCueChunk(pak_, file.Descriptor(), header);
    }
    // -1 stands for a loop point that is not set; one point that is set is enough to keep the
    // sound exact.
    bool loopFound = header.loopStart != -1 || header.loopEnd != -1;
    // Sounds with loop points and the effects are kept exact; coding needs 16-bit samples of one or two channels.
    bool code = wav->bitsPerSample == 16 && (wav->channels == 1 || wav->channels == 2) && !loopFound &&
                !Contains(WithBackslashes(path), "\\Effects\\");
    // The method remains Sound either way; what changes is the coding of the samples. A 16-bit
    // stereo sound without loop points is coded, while an 8-bit one, or any sound under
    // "\Effects\", is kept exact and logged.
    if (!code) {
        SwitchOnDebugLog();
        WriteLog(LogUsedFiles, "Stored without compression: " + path);
    }
    SoundEncoding encoding;
    encoding.adpcm = code;
    encoding.loopStart = header.loopStart;
    encoding.loopEnd = header.loopEnd;
    encoding.loopToEnd = header.loopToEnd;
    return EncodeSoundEntry(source, encoding);
}

void PakBuilder::Finish() {
    try {
        // The directory follows the last entry's data directly. Sync comes before the rename, so
        // that the pack's name does not pass to a file whose bytes have not reached the disk.
        out_.Write(EncodePackDirectory(entries_));
        out_.Sync();
    } catch (const platform::FileError&) {
        stop_ = true;
    }
    if (stop_) {
        // An update leaves the old pack as it was; a new pack is left as a 4-byte file that reads as damaged.
        if (append_) return;
        try {
            const uint8_t zero[4] = {0, 0, 0, 0};
            // Cutting the file to nothing frees its space on the full disk, which makes room for
            // the 4 bytes. Truncating does not move the write position, hence the seek.
            out_.Truncate(0);
            out_.Seek(0);
            out_.Write(zero, sizeof zero);
        } catch (const platform::FileError&) {
            // Not even that could be written: the old pack file, if there is one, stays, and the
            // destructor removes the temporary file.
            return;
        }
    }
    out_.Close();
    platform::RenameFile(temporary_, platform::ResolveForCreate(packPath_));
    temporary_.clear();
}

// The new pack goes over the old one only when all of it is on the disk and its directory reads back.
void PakBuilder::FinishRunTime() {
    try {
        out_.Write(EncodePackDirectory(entries_));
        out_.Sync();
        out_.Close();
    } catch (const platform::FileError& e) {
        throw PakError("Cannot write " + packPath_ + ": " + e.what());
    }
    // Comes after Close, since the check opens the file again by its path. If it throws, the
    // rename is not reached and the old pack is untouched.
    CheckTemporary();
    try {
        platform::RenameFile(temporary_, platform::ResolveForCreate(packPath_));
    } catch (const platform::Error& e) {
        throw PakError("Cannot write " + packPath_ + ": " + e.what());
    }
    temporary_.clear();
}

// Reads the directory back with the same function that packs use and compares the number of
// entries; the entries' data is not decoded. The messages about the directory name the final pack,
// as the temporary name would mean nothing to the caller.
void PakBuilder::CheckTemporary() const {
    PakInputFile file;
    if (!file.Open(temporary_) || file.Size() < 0) throw PakError("Cannot read back " + temporary_.string());
    try {
        PackDirectory read = ReadPakDirectory(
            static_cast<uint64_t>(file.Size()),
            [&file](uint64_t offset, std::span<uint8_t> out) { return file.ReadAt(offset, out); }, packPath_);
        if (read.entries.size() != entries_.size()) throw PakError("File " + packPath_ + " has corrupted header.");
    } catch (const PackHeaderError& e) {
        throw PakError(e.what());
    }
}

void PakBuilder::DiscardTemporary() {
    // Lets go of the open output before its file is removed. OpenTemporary also calls this first,
    // so each attempt starts without leftovers; a failed removal is ignored.
    out_ = platform::OutputFile();
    if (temporary_.empty()) return;
    std::error_code ec;
    fs::remove(temporary_, ec);
    temporary_.clear();
}

}  // namespace

// The four lists are emptied together because AddSources asserts that each has as many items as
// its roots.
void ClearPakBuildLists() {
    PakBuildFolders.clear();
    PakBuildFolderRoots.clear();
    PakBuildFiles.clear();
    PakBuildFileRoots.clear();
}

void SetIntroBuild(bool on) {
    Switches().introBuild = on;
}
bool IntroBuild() {
    return Switches().introBuild;
}

void SetHiddenFilesPacked(bool on) {
    Switches().hiddenFilesPacked = on;
}
bool HiddenFilesPacked() {
    return Switches().hiddenFilesPacked;
}

void SetMakeLanguageCode(std::string code) {
    Switches().makeLanguageCode = std::move(code);
}
std::string MakeLanguageCode() {
    return Switches().makeLanguageCode;
}

void ResetPakBuild() {
    ClearPakBuildLists();
    // Assigning a fresh object gives every switch its default, including one added later.
    Switches() = BuildSwitches{};
}

namespace {

// A progress line written on a terminal and not ended yet.
std::atomic<bool> progressLineOpen{false};

// The end of the text that fits in `columns` characters, "..." in front of what is cut; never a part of a UTF-8
// character.
std::string FittedToColumns(std::string_view text, size_t columns) {
    // In UTF-8 every byte of a character after its first has the form 10xxxxxx, so counting the
    // other bytes counts characters.
    const auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    if (static_cast<size_t>(std::count_if(text.begin(), text.end(), [&](char c) { return !isContinuation(c); })) <=
        columns)
        return std::string(text);
    // Three columns go to the dots: a text of 20 characters in 10 columns keeps its last 7. The
    // end is kept because that is where a path has its file name.
    const size_t keep = columns > 3 ? columns - 3 : 0;
    size_t start = text.size();
    for (size_t characters = 0; start > 0 && characters < keep; ++characters) {
        // Steps back over one whole character: first to its last byte, then on to its leading
        // byte.
        --start;
        while (start > 0 && isContinuation(text[start])) --start;
    }
    return "..." + std::string(text.substr(start));
}

}  // namespace

void ShowBuildProgress(const TPak& pak, std::string_view text) {
    if (pak.NoProgressWindow()) return;
    const int columns = platform::TerminalColumns(STDERR_FILENO);
    std::string line;
    // On a terminal each line overwrites the one before: "\r" goes back to the first column and
    // the escape sequence clears what a longer line left behind. Elsewhere each text becomes a
    // line of its own.
    if (columns > 0) {
        // The last column stays free: a line that fills it would make some terminals wrap.
        line = "\r" + FittedToColumns(text, static_cast<size_t>(columns - 1)) + "\x1b[K";
        progressLineOpen = true;
    } else {
        line = std::string(text) + '\n';
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void EndBuildProgress() {
    // Takes and clears the flag in one step, so an open line is ended once however often this is
    // called, and nothing is written when no line is open.
    if (!progressLineOpen.exchange(false)) return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The build may close this pack's file and does not load the new directory into memory;
// ReadDirectory has to be called for that.
void TPak::WritePak(bool append) {
    PakBuilder builder(*this, append);
    builder.Run();
}

void BuildPakFile(std::string_view debugName, std::string_view sourceFolder, std::string_view packFile,
                  PakBuildFlags flags) {
    // A pack in folder mode stands for the sources: the build reads them, and their sounds, through it.
    TPak sources(std::string(debugName), sourceFolder, "", flags.noCompression, true, flags.noScramble);
    // "\" means that no root was given. AddSources would then add nothing, and an empty pack would
    // replace the old one.
    if (sources.RootFolder() == "\\") throw PakError("No source folder for " + std::string(packFile));
    PakBuilder builder(sources, std::string(packFile), flags.compressionLevel);
    builder.Run();
}

// Puts the whole pack together in `image`, data first and directory last, and touches the disk
// only at the end. When it returns, `image` holds the same bytes as the file; after an exception
// it may hold part of a pack.
void BuildPakFileFromMemory(std::span<const PakMemoryFile> files, std::string_view packFile, uint32_t dosTime,
                            std::vector<uint8_t>& image, PakBuildFlags flags) {
    const std::string path(packFile);
    const PackMethod method = !flags.noCompression ? PackMethod::Compressed
                              : !flags.noScramble  ? PackMethod::Scrambled
                                                   : PackMethod::Stored;
    std::vector<PackEntry> entries;
    entries.reserve(files.size());
    image.clear();
    try {
        std::optional<Deflater> deflater;
        if (method == PackMethod::Compressed) deflater.emplace(flags.compressionLevel);
        for (const PakMemoryFile& file : files) {
            if (file.name.size() > PackMaxNameLength)
                throw PakError("Name too long for " + path + ": " + std::string(file.name));
            if (file.bytes.size() > UINT32_MAX)
                throw PakError("Cannot add " + std::string(file.name) + " to " + path + ": the pack would pass 4 GiB");
            // The entry's data begins where the image ends now: if two files take 300 and 200
            // bytes stored, their offsets are 0 and 300 and the directory starts at 500.
            const size_t start = image.size();
            if (method == PackMethod::Compressed) {
                const size_t length = deflater->Append(file.bytes, image);
                // The pointer is taken after Append, which may have moved the image's memory while
                // it grew.
                ToggleBlockSeal(std::span<uint8_t>(image.data() + start, length));
            } else {
                image.insert(image.end(), file.bytes.begin(), file.bytes.end());
                if (method == PackMethod::Scrambled)
                    Scramble(std::span<uint8_t>(image.data() + start, file.bytes.size()));
            }
            // Tested before the offset and size are narrowed to 32 bits below.
            if (image.size() > UINT32_MAX) {
                throw PakError("Cannot add " + std::string(file.name) + " to " + path + ": the pack would pass 4 GiB");
            }
            PackEntry entry;
            entry.method = method;
            entry.name = std::string(file.name);
            entry.dosTime = dosTime;
            entry.storedSize = static_cast<uint32_t>(image.size() - start);
            entry.sourceSize = static_cast<uint32_t>(file.bytes.size());
            entry.dataOffset = static_cast<uint32_t>(start);
            entries.push_back(std::move(entry));
        }
        const std::vector<uint8_t> directory = EncodePackDirectory(entries);
        image.insert(image.end(), directory.begin(), directory.end());
        // What goes to the disk is a pack whose directory reads back.
        if (ParsePackDirectory(image, path).entries.size() != entries.size()) {
            throw PakError("File " + path + " has corrupted header.");
        }
    } catch (const PackHeaderError& e) {
        // Errors of the pack format and of zlib are passed on as PakError, so callers need to
        // handle one type.
        throw PakError(e.what());
    } catch (const ZlibError& e) {
        throw PakError("Cannot write " + path + ": " + e.what());
    }
    try {
        platform::WriteFileAtomic(platform::ResolveForCreate(path), image);
    } catch (const platform::Error& e) {
        throw PakError("Cannot write " + path + ": " + e.what());
    }
}

}  // namespace core

// Packs: one way for the whole program to read data by relative name.
//
// In pack mode a pack is one pack file whose directory it holds in memory; in folder mode it has no pack file and
// reads loose files under a root folder (development trees). Other packs can be linked into a pack so that their
// entries appear in its directory. A pack belongs to one thread: every lookup checks the caller.
//
// The pack system's process-wide state is the open-pack list (under its own lock), the total of bytes read and the
// language code that localised names insert.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/pak_directory.h"
#include "core/pak_input_file.h"
#include "core/pakformat/pack_format.h"
#include "platform/error.h"

namespace core {

class TPakVFS;

// The errors a pack raises, carrying the system's messages.
class PakError : public platform::Error {
public:
    using platform::Error::Error;
};

// The folder of the program file with a trailing separator; relative pack names and roots are taken from it.
std::string GameFolder();

// Start-up step of the pack system: fills the scramble table and forgets any old open-pack list.
void InitPakSystem();
// End of the program: writes the shutdown report to the used-files channel ("Total: n bytes read.", one warning line
// per pack still open, "PPAK shutdown.") and forgets the open-pack list.
void ShutdownPakSystem();
// Tests: empties the open-pack list, zeroes the bytes read and clears the language code.
void ResetPakSystem();

// The lines of the open-pack list in the order the packs were opened: pack name + " | " + root folder.
std::vector<std::string> OpenPakLines();

// Bytes read through virtual files, a 32-bit counter that wraps.
uint32_t PakTotalBytesRead();
void AddPakBytesRead(uint32_t bytes);

// The language code that localised names insert as a folder ("#GER"), or "" for none. Set by the data set-up.
void SetLanguageCode(std::string code);
std::string LanguageCode();

// Called with every name TPak::FindFile looks up, before it looks (a tool learns from it which entries the code asks
// for). None installed by default. Returns the previous hook.
using PakLookupHook = std::function<void(std::string_view name)>;
PakLookupHook SetPakLookupHook(PakLookupHook hook);

// Reads the directory of a pack file of `fileSize` bytes as every pack takes it: besides the checks of
// ParsePackDirectory, an entry whose stored bytes pass the start of the directory makes the header damaged, so no
// later read sizes a buffer from a stored size the file cannot hold. Raises PackHeaderError ("File <path> has
// corrupted header.").
PackDirectory ReadPakDirectory(uint64_t fileSize, const PackFileReader& read, const std::string& path);

// How a read of an entry went: its bytes came (or it has none), there is no such entry, or the entry is there but
// its stored bytes could not all be read.
enum class PakRead { Done, Missing, Failed };

// A link of another pack into this one: its base name, its reference count and the pack itself.
struct PakLink {
    std::string name;
    int references = 0;
    TPak* pak = nullptr;
};

class TPak {
public:
    // Opens a pack. `rootFolder` is the source root ("" or "\" for none), taken from the game folder unless absolute.
    // With a pack name the pack is in pack mode: its file is the game folder + name + ".TVP" ("|" + path names the file
    // directly, also + ".TVP"). A missing file with no root ends the program with "File not found: " + path; with a
    // root the pack is built from it first (or brought up to date when the file exists). Without a pack name the pack
    // is in folder mode and names are looked up on the disk under the root. The three flags matter only to building.
    TPak(std::string debugName, std::string_view rootFolder, std::string_view packName, bool noCompression = false,
         bool noProgressWindow = false, bool noScramble = false);
    // Closes the pack: logs every entry still held ("NOT CLOSED: ") and the totals ("Closing: "), and leaves the
    // open-pack list. Linked packs are not closed by this.
    ~TPak();
    TPak(const TPak&) = delete;
    TPak& operator=(const TPak&) = delete;

    // Finds an entry and holds it; every entry found must be released with UnFindFile. Raises "Invalid attempt to use
    // <debug name> from different thread. \r\n(File: <name>)" on another thread than the owner's. A relative name is
    // found in the directory (pack mode) or on the disk under the root (folder mode, where a name that climbs out of
    // the root is refused); an absolute name is always taken from the disk. None after the warning line on the
    // used-files channel.
    PakEntryRecord* FindFile(std::string_view name);
    // Releases one hold; none does nothing. Raises "TPak.UnFindFile failed. FileName=\"<name>\"" for an entry that
    // is not held.
    void UnFindFile(const PakEntryRecord* entry);

    // The decoded bytes of the entry, or none when it is missing, has no bytes or cannot be read; `entry` gets a copy
    // of its record (all zero when missing). Raises "Error decompressing " + name for a compressed entry of another
    // length. `outcome`, when given, tells the three kinds of none apart.
    std::optional<std::vector<uint8_t>> ReadFileEntry(std::string_view name, PackEntry& entry,
                                                      PakRead* outcome = nullptr);
    // The decoded bytes and their count, or none and -1. For every method the count is the length of the bytes
    // returned (a sound entry returns its stored bytes, header included).
    std::optional<std::vector<uint8_t>> ReadFile(std::string_view name, int32_t& size);
    std::optional<std::vector<uint8_t>> ReadFileBuffer(std::string_view name);
    // As ReadFileBuffer, but a missing entry raises "Cannot load " + name.
    std::vector<uint8_t> LoadFile(std::string_view name);
    // Writes the decoded entry to a disk file with the entry's date and time; a missing entry or a file that cannot be
    // created does nothing, a short write deletes the file. Entry names come from saved games, so a name that fails
    // IsSafeDataName is refused with a PakError before anything is read or written.
    void ExtractFile(std::string_view name, std::string_view diskPath);

    // The root folder followed by the name, or the name unchanged when the root is "\" or the name is absolute.
    std::string FullPath(std::string_view name) const;
    // The name without the root folder at its front (compared without regard to case), else unchanged.
    std::string RelativeName(std::string_view name) const;

    // Makes the calling thread the owner of this pack and of every linked pack. The old owner must have stopped
    // using them.
    void AdoptThread();

    // Opening and building steps. ReadDirectory empties the directory, opens the pack file and reads its directory
    // (a file that cannot be opened leaves the directory empty; a damaged one ends the program with "File <path> has
    // corrupted header."). Records always hold every field, so `keepWholeRecords` changes nothing here.
    void ReadDirectory(bool keepWholeRecords);
    void ClosePakFile() { pakFile_.Close(); }
    // Builds the pack file from the root folder, or appends what changed to the existing file. Provided by the pack
    // builder.
    void WritePak(bool append);

    // Reads bytes of the pack file (none while it is closed); returns how many arrived.
    size_t ReadPakFileAt(uint64_t offset, std::span<uint8_t> out) const { return pakFile_.ReadAt(offset, out); }
    bool PakFileOpen() const { return pakFile_.IsOpen(); }

    const std::string& DebugName() const { return debugName_; }
    const std::string& PakFilePath() const { return pakFilePath_; }
    const std::string& RootFolder() const { return rootFolder_; }
    bool IsPackMode() const { return packMode_; }
    uint64_t DirectoryOffset() const { return directoryOffset_; }
    bool NoCompression() const { return noCompression_; }
    bool NoProgressWindow() const { return noProgressWindow_; }
    bool NoScramble() const { return noScramble_; }
    std::thread::id Owner() const { return owner_.load(); }

    PakDirectory& Directory() { return directory_; }
    const PakDirectory& Directory() const { return directory_; }
    TPakVFS& Vfs() { return *vfs_; }
    // One name per hold, sorted without regard to case.
    const std::multiset<std::string, FoldedNameLess>& OpenEntries() const { return openEntries_; }
    std::vector<PakLink>& Links() { return links_; }

    // Set while a lookup only tests for existence: a miss logs "NEGATIVE result for FileExists: " instead of the
    // warning.
    void SetQuietLookup(bool quiet) { quietLookup_ = quiet; }

    uint32_t TotalOpenTime() const { return totalOpenTime_; }
    uint32_t TotalReadTime() const { return totalReadTime_; }
    void AddOpenTime(uint32_t ms) { totalOpenTime_ += ms; }
    void AddReadTime(uint32_t ms) { totalReadTime_ += ms; }

private:
    // The pack's line on the open-pack list, from construction to destruction.
    class Registration {
    public:
        Registration(TPak* pak, std::string line);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        TPak* pak_;
    };

    PakEntryRecord* Missing(const std::string& name);

    std::string debugName_;
    std::atomic<std::thread::id> owner_;
    bool noCompression_;
    bool noProgressWindow_;
    bool noScramble_;
    Registration registration_;
    PakInputFile pakFile_;
    std::string pakFilePath_;
    bool packMode_ = false;
    std::multiset<std::string, FoldedNameLess> openEntries_;
    bool quietLookup_ = false;
    uint64_t directoryOffset_ = 0;
    std::vector<PakLink> links_;
    std::string rootFolder_ = "\\";
    std::unique_ptr<TPakVFS> vfs_;
    PakDirectory directory_;
    // Records made for loose disk files (every name of folder mode, absolute names of pack mode): each belongs to
    // its hold and goes with its release.
    std::map<const PakEntryRecord*, std::unique_ptr<PakEntryRecord>> looseRecords_;
    uint32_t totalOpenTime_ = 0;
    uint32_t totalReadTime_ = 0;
};

// With a language code set, the name with the code and a backslash inserted before its file part ("Texts\texts.bin"
// becomes "Texts\#GER\texts.bin") when the pack holds that name; otherwise the name unchanged.
std::string LocalizedFileName(TPak& pak, std::string_view name);

}  // namespace core

// One pack's update. The old pack is never cut: its directory is read and every new entry's source is read whole and
// encoded first; then the new pack (the old data area up to the old directory, the new entries, the directory and the
// trailer) is written to "<pack>.tmp" beside it, synced, renamed over the pack, and the folder synced. Whatever ends
// the run at any step leaves the old pack or the new one whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/pakformat/pack_format.h"
#include "patcher/update_config.h"
#include "platform/file_io.h"

namespace patcher {

// The stored bytes of a source file and the method it goes under, by the file's path: a file not named ".WAV"
// (upper-cased) is compressed; a WAV with a canonical header becomes a sound entry with the loop points of its cue
// chunk, coded with ADPCM when it has 16-bit samples of one or two channels, no loop point, and its path holds no
// "\Effects\" (a path with "/" counts as one with "\"); any other WAV is stored unchanged.
struct StoredSource {
    core::PackMethod method = core::PackMethod::Stored;
    std::vector<uint8_t> stored;
};
StoredSource EncodeSourceFile(const std::string& path, std::span<const uint8_t> content);

// What a path as written names, resolved as the patcher resolves its files: an absolute name through the path layer,
// a relative one from the current folder (the patcher is run from a shell), letter case as the path layer finds it.
// None when nothing is there.
std::optional<std::filesystem::path> ResolveNamedFile(const std::string& path);
// The pack's file: ResolveNamedFile, and only a regular file (or a link to one).
std::optional<std::filesystem::path> ResolvePackFile(const std::string& path);

class PackUpdate {
public:
    // `path` as the configuration writes it (the messages name it so), `file` what it resolved to.
    PackUpdate(std::string path, std::filesystem::path file);

    // Opens the pack for reading and writing (the test that it can be changed), asking Retry/Cancel while it cannot
    // be; false when the box is cancelled. Then reads its directory: a damaged one raises UpdateError "File <path>
    // has corrupted header.".
    bool OpenPack();
    // Finds and reads the source (relative to the patcher's folder) and encodes it for the entry `name`, which
    // replaces an entry of that name (letter case ignored) and comes last. A missing source, or one that cannot be
    // read whole, raises UpdateError; nothing is written yet.
    void AddEntryFromFile(const std::string& source, const std::string& name);
    // Writes the new pack beside the old one and renames it over it. A pack that is a symbolic link is updated where
    // the link leads (the new file is made beside the target, and the link stays a link); the new file gets the
    // old one's owner and mode before any byte goes in. A write that fails for want of room (or by a test's planned
    // failure) raises UpdateError "Disk full, <path> is unchanged. Free some space and try again."; any other failure
    // (a folder that refuses new files, an owner that cannot be kept) raises one naming its cause, "<cause>. File
    // '<path>' is unchanged."; the old pack stays as it was. A failed sync of the folder after the rename raises
    // UpdateError naming the folder, the new pack in place.
    void WritePackDirectory();
    // An earlier pack line of the same run rewrote this pack already: a failure says it holds that line's update
    // ("holds the update of line <n> only") rather than that it is unchanged.
    void SetEarlierUpdate(int line) { earlierLine_ = line; }

    const std::vector<core::PackEntry>& Entries() const { return entries_; }

private:
    void CopyDataArea(platform::OutputFile& out);
    // "is unchanged", or what an earlier line of the run left in it.
    std::string KeptState() const;

    std::string path_;
    std::filesystem::path file_;
    platform::OutputFile pack_;
    uint64_t directoryStart_ = 0;
    uint64_t writePosition_ = 0;
    std::vector<core::PackEntry> entries_;
    std::vector<std::vector<uint8_t>> newData_;  // the stored bytes of the new entries, in the order added
    int earlierLine_ = 0;
};

}  // namespace patcher

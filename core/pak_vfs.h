// Virtual files: a handle-based way to read a pack entry piece by piece, the way the system's file calls read a file.
// One table per pack; handle numbers start at 1,000,000, grow by one per successful open and are never reused.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/pak_directory.h"
#include "core/pak_input_file.h"

namespace core {

class TPak;

// One open virtual file. It holds its entry from open to close.
struct PakOpenHandle {
    int32_t handle = 0;
    PakInputFile systemFile;          // a loose disk file; closed for an entry read from the pack file
    int32_t linkedHandle = -1;        // the handle in the linked pack's own table, for a linked entry
    int64_t position = 0;             // read position within an entry of the pack file
    PakEntryRecord* entry = nullptr;  // the held entry
};

class TPakVFS {
public:
    static constexpr int32_t FirstHandle = 1000000;

    explicit TPakVFS(TPak& pak) : pak_(pak) {}
    // Frees the table; handles still open are not released (their disk files are closed).
    ~TPakVFS() = default;
    TPakVFS(const TPakVFS&) = delete;
    TPakVFS& operator=(const TPakVFS&) = delete;

    // Opens an entry; -1 when it is missing or its disk file cannot be opened. Only `raw` opens compressed and
    // scrambled entries: without it they raise "VFS.FileOpen not supported on compressed/crypted files (<name>)".
    int32_t FileOpen(std::string_view name, bool raw = false);
    // Reads up to `count` bytes at the read position and moves it; the bytes read (0 for a handle that is not open, a
    // count of 0 or less, or a position outside the entry).
    int32_t FileRead(int32_t handle, void* buffer, int32_t count);
    // Moves the read position: to `offset` (origin 0), by it (1), or to the stored size plus it (2). The new position,
    // or -1 for a handle that is not open or another origin.
    int64_t FileSeek(int32_t handle, int32_t offset, int origin);
    // The entry's stored size, or -1 for a handle that is not open.
    int32_t FileSize(int32_t handle);
    // Closes the disk file or the linked handle, removes the record and releases the entry. A handle that is not open
    // is ignored.
    void FileClose(int32_t handle);
    // The record of an open handle (a linear search), or none.
    PakOpenHandle* FindHandle(int32_t handle);

    // The program's general test for a data file: a quiet lookup that holds nothing afterwards.
    bool FileExists(std::string_view name);
    // The entry's DOS date and time, or -1 when it is missing (a quiet lookup too).
    int64_t FileAge(std::string_view name);

    // Set by the pack builder while it reads source files through these calls: FileRead, FileSeek and FileSize then
    // act directly on the system file descriptor they are given as the handle.
    void SetPassThrough(bool on) { passThrough_ = on; }
    bool PassThrough() const { return passThrough_; }

    size_t OpenHandleCount() const { return handles_.size(); }

private:
    TPak& pak_;
    std::vector<std::unique_ptr<PakOpenHandle>> handles_;
    int32_t nextHandle_ = FirstHandle;
    bool passThrough_ = false;
};

}  // namespace core

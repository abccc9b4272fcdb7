/*
 * Reads pack entries through integer handles, where a table record keeps the entry held until
 * FileClose. FileOpen settles on one of three sources: the linked pack's own table, a loose disk
 * file, or a byte range of the pack file. FileRead and FileSeek then follow that choice from the
 * record. In pass-through mode they and FileSize skip the table and take the handle as a system
 * descriptor. FileExists and FileAge look an entry up and give it back at once, without making a
 * handle.
 */
#include "core/pak_vfs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/log_channels.h"
#include "core/pak.h"
#include "platform/clock.h"

namespace core {

namespace {

// A quiet lookup for the length of a scope.
class QuietLookup {
public:
    explicit QuietLookup(TPak& pak) : pak_(pak) { pak_.SetQuietLookup(true); }
    // Sets the flag to false rather than to its earlier value, so an inner scope on the same pack
    // would end the quiet of the outer one.
    ~QuietLookup() { pak_.SetQuietLookup(false); }
    QuietLookup(const QuietLookup&) = delete;
    QuietLookup& operator=(const QuietLookup&) = delete;

private:
    TPak& pak_;
};

// A read interrupted by a signal is tried again. Other errors give 0, which the caller cannot tell
// from the end of the file.
int32_t ReadDescriptor(int fd, void* buffer, int32_t count) {
    ssize_t n;
    do {
        n = ::read(fd, buffer, static_cast<size_t>(count));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

}  // namespace

int32_t TPakVFS::FileOpen(std::string_view name, bool raw) {
    PakEntryRecord* entry = pak_.FindFile(name);
    if (!entry) return -1;

    auto record = std::make_unique<PakOpenHandle>();
    record->entry = entry;
    if (entry->linkedPak) {
        // The linked pack opens the entry in its own table under its own number, so this record
        // stores that number for later calls. When it fails, the hold taken by FindFile above must
        // be given back.
        record->linkedHandle = entry->linkedPak->Vfs().FileOpen(name, raw);
        if (record->linkedHandle < 0) {
            pak_.UnFindFile(entry);
            return -1;
        }
    } else {
        WriteLog(LogUsedFiles, "FileOpen: " + pak_.RelativeName(name));
        PackMethod method = entry->entry.method;
        if (!raw && (method == PackMethod::Compressed || method == PackMethod::Scrambled)) {
            pak_.UnFindFile(entry);
            throw PakError("VFS.FileOpen not supported on compressed/crypted files (" + std::string(name) + ")");
        }
        // Only records the pack made for loose files read the disk; an entry of the pack file never does, whatever
        // its marker says.
        if (entry->IsLoose()) {
            uint32_t start = platform::GetTickCount();
            bool opened = record->systemFile.Open(entry->diskPath);
            pak_.AddOpenTime(platform::TicksElapsed(start, platform::GetTickCount()));
            if (!opened) {
                pak_.UnFindFile(entry);
                return -1;
            }
        }
    }
    record->handle = nextHandle_++;
    int32_t handle = record->handle;
    handles_.push_back(std::move(record));
    return handle;
}

int32_t TPakVFS::FileRead(int32_t handle, void* buffer, int32_t count) {
    // Stops a negative count before the casts to size_t below would turn it into a huge one.
    if (count <= 0) return 0;
    if (passThrough_) return ReadDescriptor(handle, buffer, count);
    PakOpenHandle* record = FindHandle(handle);
    if (!record) return 0;
    if (record->entry->linkedPak) return record->entry->linkedPak->Vfs().FileRead(record->linkedHandle, buffer, count);

    uint32_t start = platform::GetTickCount();
    size_t got = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    if (record->systemFile.IsOpen()) {
        got = record->systemFile.Read({out, static_cast<size_t>(count)});
    } else {
        // A position outside the entry reads nothing: it would reach into other entries' bytes.
        int64_t stored = record->entry->entry.storedSize;
        if (record->position >= 0 && record->position < stored) {
            // Cuts the read at the end of the entry: with a stored size of 100 and the position at
            // 90, a count of 32 becomes 10. The position then moves by the bytes really read, not
            // by those wanted.
            size_t want = static_cast<size_t>(std::min<int64_t>(count, stored - record->position));
            got = pak_.ReadPakFileAt(record->entry->entry.dataOffset + static_cast<uint64_t>(record->position),
                                     {out, want});
            record->position += static_cast<int64_t>(got);
        }
    }
    pak_.AddReadTime(platform::TicksElapsed(start, platform::GetTickCount()));
    AddPakBytesRead(static_cast<uint32_t>(got));
    return static_cast<int32_t>(got);
}

int64_t TPakVFS::FileSeek(int32_t handle, int32_t offset, int origin) {
    if (passThrough_) {
        if (origin < 0 || origin > 2) return -1;
        off_t position = ::lseek(handle, offset, origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END);
        return position < 0 ? -1 : static_cast<int64_t>(position);
    }
    PakOpenHandle* record = FindHandle(handle);
    if (!record || origin < 0 || origin > 2) return -1;
    if (record->entry->linkedPak) return record->entry->linkedPak->Vfs().FileSeek(record->linkedHandle, offset, origin);
    if (record->systemFile.IsOpen()) return record->systemFile.Seek(offset, origin);
    // The new position is not clamped: for a stored size of 100, origin 2 with offset 20 gives
    // 120, and FileRead returns 0 there until a seek moves back inside.
    int64_t base = origin == 0 ? 0 : origin == 1 ? record->position : int64_t{record->entry->entry.storedSize};
    record->position = base + offset;
    return record->position;
}

int32_t TPakVFS::FileSize(int32_t handle) {
    if (passThrough_) {
        struct stat st {};
        if (::fstat(handle, &st) != 0) return -1;
        // A file too large for the return type is reported as INT32_MAX instead of wrapping to a
        // wrong size.
        return static_cast<int32_t>(std::min<int64_t>(st.st_size, INT32_MAX));
    }
    PakOpenHandle* record = FindHandle(handle);
    if (!record) return -1;
    // This serves linked entries too without asking their pack, because linking copies the
    // directory record.
    return static_cast<int32_t>(record->entry->entry.storedSize);
}

void TPakVFS::FileClose(int32_t handle) {
    auto it = std::find_if(handles_.begin(), handles_.end(), [handle](const auto& h) { return h->handle == handle; });
    if (it == handles_.end()) return;
    // The record leaves the table first, but this local owner keeps it alive, since its linked
    // handle and entry pointer are still needed below.
    std::unique_ptr<PakOpenHandle> record = std::move(*it);
    handles_.erase(it);
    record->systemFile.Close();
    if (record->entry->linkedPak) record->entry->linkedPak->Vfs().FileClose(record->linkedHandle);
    pak_.UnFindFile(record->entry);
}

PakOpenHandle* TPakVFS::FindHandle(int32_t handle) {
    for (const auto& record : handles_) {
        if (record->handle == handle) return record.get();
    }
    return nullptr;
}

bool TPakVFS::FileExists(std::string_view name) {
    PakEntryRecord* entry;
    {
        QuietLookup quiet(pak_);
        entry = pak_.FindFile(name);
    }
    pak_.UnFindFile(entry);
    return entry != nullptr;
}

int64_t TPakVFS::FileAge(std::string_view name) {
    PakEntryRecord* entry;
    {
        QuietLookup quiet(pak_);
        entry = pak_.FindFile(name);
    }
    if (!entry) return -1;
    // Copied out before the release, because the entry is not held after it.
    int64_t age = entry->entry.dosTime;
    pak_.UnFindFile(entry);
    return age;
}

}  // namespace core

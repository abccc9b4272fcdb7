// Files on disk. Every create, write, sync, truncate and rename of the system goes through here, so that tests can
// make the n-th one fail (tests run as root: permissions cannot stand in for a failure) or end the process just
// before it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"

namespace platform {

class FileError : public Error {
public:
    explicit FileError(const std::string& message, int systemError = 0) : Error(message), systemError_(systemError) {}
    // The system's error number (errno) behind the failure; 0 for an injected failure or none known.
    int SystemError() const { return systemError_; }

private:
    int systemError_;
};

enum class FileOp { Create, Write, Rename };

// From now on, the n-th operation of that kind (1 = the next one) fails once. 0 takes the failure back.
void FailNthFileOp(FileOp op, int n);
void ClearFileFailures();

// Crash tests: the process ends by SIGKILL just before its n-th create, write, sync, truncate or rename from now on
// (all kinds counted together, 1 = the next one). 0 takes it back. Meant for a child process made for the test.
void KillAtNthFileOp(int n);

enum class OpenMode {
    Create,     // write, made empty (made if missing)
    Append,     // write at the end (made if missing)
    ReadWrite,  // an existing file, read and written in place
};

// A file open for writing. Closing happens on destruction too; Close() reports errors that the destructor cannot.
class OutputFile {
public:
    OutputFile() = default;
    static OutputFile Open(const std::filesystem::path& path, OpenMode mode = OpenMode::Create);
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }

    void Write(const void* data, size_t size);
    void Write(std::span<const uint8_t> data) { Write(data.data(), data.size()); }
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    // Reads up to `out.size()` bytes at `offset` (a file opened ReadWrite) and returns how many came; fewer only at
    // the end of the file. Raises FileError when the read fails.
    size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const;
    void Seek(uint64_t position);
    uint64_t Size() const;
    void Truncate(uint64_t size);
    void Sync();
    void Close();

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Makes the folder's entries durable (a rename into it, a new file): the sync of the folder itself.
void SyncFolder(const std::filesystem::path& folder);

// The whole file; raises FileError when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Writes a file so that a failure at any point leaves the old file or the new one, never a broken one: a temporary
// file beside it, then a rename over it.
void WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> data);

}  // namespace platform

// A file open for reading: the pack file of a pack, or a loose disk file read through a virtual file handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace core {

class PakInputFile {
public:
    PakInputFile() = default;
    PakInputFile(PakInputFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    PakInputFile& operator=(PakInputFile&& other) noexcept;
    PakInputFile(const PakInputFile&) = delete;
    PakInputFile& operator=(const PakInputFile&) = delete;
    ~PakInputFile() { Close(); }

    // False when the file cannot be opened for reading (a folder cannot).
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // Reads at a position without moving the file's own position; returns the bytes that arrived.
    size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const;
    // Reads at the file's position and moves it; returns the bytes that arrived.
    size_t Read(std::span<uint8_t> out);
    // Moves the file's position (origin 0 start, 1 current, 2 end); the new position or -1.
    int64_t Seek(int64_t offset, int origin);
    // The file's size, or -1.
    int64_t Size() const;

private:
    int fd_ = -1;
};

}  // namespace core

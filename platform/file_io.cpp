/*
 * Wraps the system's file calls so that a failure becomes a FileError naming the path and the
 * reason. Operations that change the disk first pass BeforeFileOp, where a planned kill strikes,
 * and creating, writing and renaming then ask InjectedFailure for a planned error. Both plans are
 * shared by the whole process, one kept under a mutex and the other in an atomic. OutputFile owns
 * one descriptor, and WriteFileAtomic chains its steps with a rename.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Indexed by the value of FileOp, so a new kind there needs one more place in the array.
struct Failures {
    std::mutex lock;
    std::array<int, 3> countdown{};  // 0: no failure planned
};

Failures& TheFailures() {
    static Failures failures;
    return failures;
}

// True when this operation is the one planned to fail.
bool InjectedFailure(FileOp op) {
    auto& f = TheFailures();
    std::lock_guard<std::mutex> guard(f.lock);
    int& n = f.countdown[static_cast<size_t>(op)];
    if (n == 0) return false;
    // With 2 planned, the first call leaves 1 and passes, and the second reaches 0 and fails.
    // After that 0 means no plan, so the failure strikes once.
    return --n == 0;
}

std::string Reason(int error) {
    return std::strerror(error);
}

std::atomic<int> killCountdown{0};

// Every create, write, sync, truncate and rename passes here first.
void BeforeFileOp() {
    if (killCountdown.load() == 0) return;
    // fetch_sub returns the value before the subtraction, so the call that takes the count from 1
    // to 0 is the one that kills. The pause keeps this thread from going on to its operation.
    if (killCountdown.fetch_sub(1) == 1) {
        ::kill(::getpid(), SIGKILL);
        ::pause();
    }
}

}  // namespace

// Replaces an earlier plan for the same kind and leaves the other kinds alone; a negative n acts
// like 0.
void FailNthFileOp(FileOp op, int n) {
    auto& f = TheFailures();
    std::lock_guard<std::mutex> guard(f.lock);
    f.countdown[static_cast<size_t>(op)] = n > 0 ? n : 0;
}

void KillAtNthFileOp(int n) {
    killCountdown.store(n > 0 ? n : 0);
}

// Leaves a planned kill in place; KillAtNthFileOp(0) takes that back.
void ClearFileFailures() {
    auto& f = TheFailures();
    std::lock_guard<std::mutex> guard(f.lock);
    f.countdown.fill(0);
}

OutputFile OutputFile::Open(const std::filesystem::path& path, OpenMode mode) {
    BeforeFileOp();
    if (InjectedFailure(FileOp::Create)) throw FileError("Cannot create " + path.string() + ": injected failure");
    int flags = O_WRONLY | O_CLOEXEC;
    switch (mode) {
        case OpenMode::Create: flags |= O_CREAT | O_TRUNC; break;
        case OpenMode::Append: flags |= O_CREAT | O_APPEND; break;
        // Replaces the flags instead of adding to them, because O_RDWR cannot be combined with
        // O_WRONLY. Without O_CREAT a missing file is an error.
        case OpenMode::ReadWrite: flags = O_RDWR | O_CLOEXEC; break;
    }
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        // Saved at once, since building the message may change errno.
        int error = errno;
        throw FileError("Cannot create " + path.string() + ": " + Reason(error), error);
    }
    OutputFile file;
    file.fd_ = fd;
    file.path_ = path;
    return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    // Without this both objects would close the same number, which by then could belong to another
    // file.
    other.fd_ = -1;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        // An error from closing the file held so far is dropped; call Close before assigning if it
        // matters.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

// One call counts as one operation for the test plans, however many system writes it takes. An
// injected failure strikes before any byte is written.
void OutputFile::Write(const void* data, size_t size) {
    if (fd_ < 0) throw FileError("Cannot write " + path_.string() + ": not open");
    BeforeFileOp();
    if (InjectedFailure(FileOp::Write)) throw FileError("Cannot write " + path_.string() + ": injected failure");
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            throw FileError("Cannot write " + path_.string() + ": " + Reason(error), error);
        }
        // write may take less than asked: after 4096 of 10000 bytes the loop goes on with the
        // other 5904.
        p += n;
        size -= static_cast<size_t>(n);
    }
}

// In a file opened with Append this does not move later writes, which still go to the end.
void OutputFile::Seek(uint64_t position) {
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
        throw FileError("Cannot seek in " + path_.string() + ": " + Reason(errno));
    }
}

uint64_t OutputFile::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw FileError("Cannot read the size of " + path_.string() + ": " + Reason(errno));
    return static_cast<uint64_t>(st.st_size);
}

// pread leaves the file's position alone, so a read between two writes does not disturb them.
size_t OutputFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            throw FileError("Cannot read " + path_.string() + ": " + Reason(error), error);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

// The write position stays where it was. After shortening the file, Seek back before writing, or
// the gap is filled with zeros.
void OutputFile::Truncate(uint64_t size) {
    BeforeFileOp();
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        int error = errno;
        throw FileError("Cannot truncate " + path_.string() + ": " + Reason(error), error);
    }
}

// Does nothing on a file that is not open, whereas Write raises an error.
void OutputFile::Sync() {
    if (fd_ < 0) return;
    BeforeFileOp();
    if (::fsync(fd_) != 0) {
        int error = errno;
        throw FileError("Cannot write " + path_.string() + ": " + Reason(error), error);
    }
}

void OutputFile::Close() {
    if (fd_ < 0) return;
    int fd = fd_;
    // Given up before the close, so that the destructor does not close the number again when this
    // one fails.
    fd_ = -1;
    if (::close(fd) != 0) throw FileError("Cannot write " + path_.string() + ": " + Reason(errno));
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    BeforeFileOp();
    if (InjectedFailure(FileOp::Rename)) {
        throw FileError("Cannot rename " + from.string() + " to " + to.string() + ": injected failure");
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        int error = errno;
        throw FileError("Cannot rename " + from.string() + " to " + to.string() + ": " + Reason(error), error);
    }
}

void SyncFolder(const std::filesystem::path& folder) {
    BeforeFileOp();
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        throw FileError("Cannot sync the folder " + folder.string() + ": " + Reason(error), error);
    }
    int result = ::fsync(fd);
    // Kept before the close below, which may change errno.
    int error = errno;
    ::close(fd);
    if (result != 0) throw FileError("Cannot sync the folder " + folder.string() + ": " + Reason(error), error);
}

// Reads until the end instead of asking for the size first, so it also suits files that report no
// size.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        throw FileError("Cannot read " + path.string() + ": " + Reason(error), error);
    }
    std::vector<uint8_t> data;
    std::array<uint8_t, 65536> chunk;
    for (;;) {
        ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            throw FileError("Cannot read " + path.string() + ": " + Reason(error), error);
        }
        if (n == 0) break;
        data.insert(data.end(), chunk.data(), chunk.data() + n);
    }
    ::close(fd);
    return data;
}

void WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> data) {
    std::filesystem::path temporary = path;
    // Beside the target, so both names lie on one file system and the rename can replace the old
    // file in one step. The process number keeps two processes from sharing a temporary file.
    temporary += ".tmp" + std::to_string(::getpid());
    try {
        OutputFile file = OutputFile::Open(temporary);
        file.Write(data);
        // The data must reach the disk before the rename; otherwise a crash could leave the new
        // name on an incomplete file. SyncFolder is a separate step for a caller that needs the
        // rename itself to be durable.
        file.Sync();
        file.Close();
        RenameFile(temporary, path);
    } catch (...) {
        std::error_code ec;
        // The form with an error code does not throw, so the first error is the one passed on.
        std::filesystem::remove(temporary, ec);
        throw;
    }
}

}  // namespace platform

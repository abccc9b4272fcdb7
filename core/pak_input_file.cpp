/*
 * Wraps one POSIX descriptor, owned by a single object and closed with it. Open comes first; on a
 * closed object reads give 0, and Seek and Size give -1. Read and Seek share the kernel's file
 * position, while ReadAt leaves it alone.
 */
#include "core/pak_input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace core {

PakInputFile& PakInputFile::operator=(PakInputFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        // Without this the other object's destructor would close the descriptor now held here.
        other.fd_ = -1;
    }
    return *this;
}

bool PakInputFile::Open(const std::filesystem::path& path) {
    // The old file goes first, so a failed open leaves the object closed.
    Close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Opening a folder read-only succeeds, so the type check is what refuses it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void PakInputFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

size_t PakInputFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
    if (fd_ < 0) return 0;
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // End of file and errors both end the loop with a short count: 50 bytes asked at offset
        // 100 of a 120-byte file return 20.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t PakInputFile::Read(std::span<uint8_t> out) {
    if (fd_ < 0) return 0;
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(fd_, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

int64_t PakInputFile::Seek(int64_t offset, int origin) {
    if (fd_ < 0) return -1;
    // An unknown origin maps to -1 and is refused before the position can move.
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) return -1;
    off_t position = ::lseek(fd_, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t PakInputFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace core

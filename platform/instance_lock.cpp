/*
 * Take tests with an exclusive, non-blocking lock and then settles on a shared one. The kernel
 * ties a flock to the open file, so the descriptor kept in fd_ is the lock, and closing it is the
 * release. Moves therefore hand the descriptor over and leave -1 behind, so that one object closes
 * it.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

bool Flock(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

InstanceLock InstanceLock::Take(const std::filesystem::path& file) {
    InstanceLock lock;
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and holding the
    // lock on.
    int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return lock;
    if (Flock(fd, LOCK_EX | LOCK_NB)) {
        // Alone: step down to a shared lock, so that later holders can join.
        if (!Flock(fd, LOCK_SH)) {
            ::close(fd);
            return lock;
        }
    } else if (errno == EWOULDBLOCK) {
        lock.otherHolder_ = true;
        // Waits only while a newcomer holds its exclusive test lock.
        if (!Flock(fd, LOCK_SH)) {
            ::close(fd);
            return lock;
        }
    } else {
        ::close(fd);
        return lock;
    }
    lock.fd_ = fd;
    return lock;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_), otherHolder_(other.otherHolder_) {
    other.fd_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        otherHolder_ = other.otherHolder_;
        other.fd_ = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform

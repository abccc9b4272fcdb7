// A lock file that tells whether another running program holds the same one. Every holder keeps a shared flock on
// the file for as long as it lives; a newcomer first tries for an exclusive lock, which only succeeds when nobody else
// holds the file.
#pragma once

#include <filesystem>

namespace platform {

class InstanceLock {
public:
    InstanceLock() = default;
    // Opens (creating) the file and joins its holders. A file that cannot be opened or locked gives a lock that holds
    // nothing and sees no other holder.
    static InstanceLock Take(const std::filesystem::path& file);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    bool Held() const { return fd_ >= 0; }
    // Another holder had the file when this one was taken.
    bool OtherHolder() const { return otherHolder_; }

private:
    int fd_ = -1;
    bool otherHolder_ = false;
};

}  // namespace platform

// The mutex of the multiplayer layer.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace core {

// A mutex that one thread must not enter twice. A second Enter by the owner, or a Leave by a thread that did not
// enter, fails an assertion at once (rather than deadlocking or letting the owner in again).
class TMutex {
public:
    TMutex() = default;
    TMutex(const TMutex&) = delete;
    TMutex& operator=(const TMutex&) = delete;

    // Waits without time-out.
    void Enter();
    void Leave();

private:
    bool held_ = false;  // touched only by the thread holding mutex_
    std::atomic<std::thread::id> owner_{};
    std::mutex mutex_;
};

// Holds a TMutex for its scope.
class TMutexHold {
public:
    explicit TMutexHold(TMutex& mutex) : mutex_(mutex) { mutex_.Enter(); }
    ~TMutexHold() { mutex_.Leave(); }
    TMutexHold(const TMutexHold&) = delete;
    TMutexHold& operator=(const TMutexHold&) = delete;

private:
    TMutex& mutex_;
};

}  // namespace core

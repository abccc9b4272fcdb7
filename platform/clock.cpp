/*
 * Holds the one process-wide pointer to the clock in use and falls back to a lazily built real
 * clock while it is null.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {

RealClock& TheRealClock() {
    static RealClock clock;
    return clock;
}

std::atomic<Clock*> currentClock{nullptr};

}  // namespace

uint32_t RealClock::TickCount() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits: 4294967295 is followed by 0.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void RealClock::Sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

Clock& CurrentClock() {
    Clock* clock = currentClock.load();
    return clock ? *clock : TheRealClock();
}

void SetClock(Clock* clock) {
    currentClock.store(clock);
}

}  // namespace platform

// The one clock of the system: a 32-bit millisecond tick count that wraps, and Sleep. Real by default; tests put a
// fake one in its place and step it.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start, modulo 2^32.
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

class RealClock final : public Clock {
public:
    uint32_t TickCount() override;
    void Sleep(uint32_t milliseconds) override;
};

// A clock that moves only when told to; Sleep moves it by the time asked and returns at once.
class FakeClock final : public Clock {
public:
    explicit FakeClock(uint32_t start = 0) : now_(start) {}
    uint32_t TickCount() override { return now_.load(); }
    void Sleep(uint32_t milliseconds) override { Advance(milliseconds); }
    void Set(uint32_t now) { now_.store(now); }
    void Advance(uint32_t milliseconds) { now_.fetch_add(milliseconds); }  // unsigned: wraps at 2^32

private:
    std::atomic<uint32_t> now_;
};

// The clock in use. SetClock(nullptr) puts the real clock back. The caller keeps the clock alive while it is set.
Clock& CurrentClock();
void SetClock(Clock* clock);

inline uint32_t GetTickCount() {
    return CurrentClock().TickCount();
}
inline void Sleep(uint32_t milliseconds) {
    CurrentClock().Sleep(milliseconds);
}

// Milliseconds from `since` to `now` across a wrap of the tick count.
inline uint32_t TicksElapsed(uint32_t since, uint32_t now) {
    return now - since;
}

}  // namespace platform

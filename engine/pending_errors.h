// Errors of the background threads, handed to the main thread: each thread that ends on an error stores its text in
// its slot, and the message loop raises it on the main thread. Any thread may set or read a slot.
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

// The slots, in the order in which the message loop looks at them.
enum class ThreadErrorSlot : int {
    WindowProcedure = 0,
    Mouse = 1,
    Sound = 2,
    Music = 3,
    Multiplayer = 4,
};
inline constexpr int ThreadErrorSlotCount = 5;

class PendingThreadErrors {
public:
    // Stores the text; a later text replaces an earlier one.
    void Set(ThreadErrorSlot slot, std::string text);
    // The stored text, or none while the slot is empty. Reading leaves the text in place.
    std::optional<std::string> Get(ThreadErrorSlot slot) const;
    // Empties every slot.
    void Clear();

private:
    mutable std::mutex lock_;
    std::array<std::optional<std::string>, ThreadErrorSlotCount> slots_;
};

// The slots of the running program.
PendingThreadErrors& ThreadErrors();

}  // namespace engine

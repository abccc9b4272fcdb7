/*
 * Guards the slots with one mutex, so a text set on one thread is read whole on another.
 */
#include "engine/pending_errors.h"

namespace engine {

void PendingThreadErrors::Set(ThreadErrorSlot slot, std::string text) {
    std::lock_guard<std::mutex> hold(lock_);
    slots_[static_cast<size_t>(slot)] = std::move(text);
}

std::optional<std::string> PendingThreadErrors::Get(ThreadErrorSlot slot) const {
    std::lock_guard<std::mutex> hold(lock_);
    // The copy is made under the lock, so a later Set or Clear cannot change the caller's text.
    return slots_[static_cast<size_t>(slot)];
}

void PendingThreadErrors::Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& slot : slots_) slot.reset();
}

PendingThreadErrors& ThreadErrors() {
    static PendingThreadErrors errors;
    return errors;
}

}  // namespace engine

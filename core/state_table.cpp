#include "core/state_table.h"

#include <xxhash.h>
// On x86 the library picks the widest vector unit of the machine at run time (the value is the same on every one).
#if defined(__x86_64__) && __has_include(<xxh_x86dispatch.h>)
#include <xxh_x86dispatch.h>
#endif

namespace core {

StateHasher::StateHasher() : state_(XXH3_createState(), [](XXH3_state_s* s) { XXH3_freeState(s); }) {
    if (state_ == nullptr) throw std::bad_alloc();
    XXH3_64bits_reset(state_.get());
}

StateHasher::~StateHasher() = default;

void StateHasher::Flush() const {
    if (used_ == 0) return;
    XXH3_64bits_update(state_.get(), buffer_, used_);
    flushed_ += used_;
    used_ = 0;
}

void StateHasher::AddLongBytes(const void* bytes, size_t count) {
    Flush();
    XXH3_64bits_update(state_.get(), bytes, count);
    flushed_ += count;
}

uint64_t StateHasher::Value() const {
    Flush();
    return XXH3_64bits_digest(state_.get());
}

void ResetCells(std::span<const StateCell> cells) {
    for (const StateCell& cell : cells) {
        if (cell.reset != nullptr) cell.reset();
    }
}

void HashCells(StateHasher& hasher, std::span<const StateCell> cells) {
    for (const StateCell& cell : cells) {
        if (!cell.hashed || cell.hash == nullptr) continue;
        hasher.Add(cell.name);
        cell.hash(hasher);
    }
}

}  // namespace core

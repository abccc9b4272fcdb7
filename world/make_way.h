// Make-way requests: a moving unit that finds idle units in its way asks them to step aside. The request carries the
// path the idle units are to clear (written and read by the path search); each unit that obeys it holds it in its
// `serveFor` and counts as one of its `users`. The owner keeps its requests in a list, newest first, headed by its
// `request` field.
//
// A request lives until its owner frees it or, once its owner gave it up (CancelMakeWayRequests), until its last
// user drops it. A user holds a MakeWayRef, never a raw pointer: a request freed while units still follow it reads
// as none to them. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "world/object_ref.h"

namespace world {

struct tmakeway;

// The stamp of one request block; blocks are kept for the whole run, so a stale handle can always read its stamp.
struct MakeWayStamp {
    tmakeway* request = nullptr;  // the live request of the block; nil while the block is free
    uint32_t generation = 1;      // bumped each time the block's request is freed
};

inline constexpr size_t MakeWayPathBytes = 252;

struct tmakeway {
    ObjectRef owner;                               // the unit that issued it; none once it was given up
    int32_t users = 0;                             // the units following it
    std::array<uint8_t, MakeWayPathBytes> path{};  // the path search's own layout
    tmakeway* next = nullptr;                      // the owner's next (older) request

    const MakeWayStamp* stamp() const { return stamp_; }

private:
    friend class MakeWayPool;
    MakeWayStamp* stamp_ = nullptr;
};

// A handle on a request that reads as none once the request is freed.
class MakeWayRef {
public:
    MakeWayRef() = default;
    MakeWayRef(std::nullptr_t) {}
    MakeWayRef(tmakeway* request) { *this = request; }
    MakeWayRef& operator=(tmakeway* request) {
        stamp_ = request != nullptr ? request->stamp() : nullptr;
        generation_ = stamp_ != nullptr ? stamp_->generation : 0;
        return *this;
    }
    tmakeway* get() const { return stamp_ != nullptr && stamp_->generation == generation_ ? stamp_->request : nullptr; }
    tmakeway* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const tmakeway* request) const { return get() == request; }

private:
    const MakeWayStamp* stamp_ = nullptr;
    uint32_t generation_ = 0;
};

}  // namespace world

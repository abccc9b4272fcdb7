// References between game objects. A reference names a record, never an object number: numbers change when an
// object is captured, every crate made in play carries -1 and a detached building carries 0, so a number cannot say
// which record is meant.
//
// Every object record lives in a storage block that outlives it. The block carries a stamp: the record it holds now
// and a generation that goes up each time a record in the block is freed. A reference keeps the block and the
// generation it saw; once its record is freed the generations differ and the reference reads as none, even when the
// block holds a new record by then. Following a reference is two loads and a compare.
//
// The world still clears the references that the removal and capture rules name; this only makes sure that a
// reference nobody cleared can never reach a freed record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace world {

struct tmapobject;

// The stamp of one storage block. The record allocator writes it; nothing else does.
struct RecordStamp {
    tmapobject* record = nullptr;  // the live record of the block; nil while the block is free
    uint32_t generation = 1;       // bumped each time the block's record is freed
    uint8_t kind = 0;              // the kind of record the block holds (ObjectKind), fixed for the block
};

// The stamp of a live record (records reach their own through this; see object_records.h).
const RecordStamp* StampOf(const tmapobject& record);

// A reference to a record of type T (tmapobject or one of the kind records).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // A reference to the record (none for nil).
    Ref(T* record) { Assign(record); }
    // A reference to a kind record converts to a reference to its common part.
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : stamp_(other.stamp_), generation_(other.generation_) {}

    Ref& operator=(T* record) {
        Assign(record);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        stamp_ = nullptr;
        return *this;
    }

    // The record, or nil when there is none or it was freed.
    T* get() const {
        if (stamp_ == nullptr || stamp_->generation != generation_) return nullptr;
        return static_cast<T*>(stamp_->record);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Two references are equal when they lead to the same record; all references to none are equal.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return Address() == other.Address();
    }
    bool operator==(const tmapobject* record) const { return Address() == record; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    template <class U>
    friend class Ref;

    void Assign(T* record) {
        if (record == nullptr) {
            stamp_ = nullptr;
            return;
        }
        stamp_ = StampOf(*record);
        generation_ = stamp_->generation;
    }
    const tmapobject* Address() const {
        if (stamp_ == nullptr || stamp_->generation != generation_) return nullptr;
        return stamp_->record;
    }

    const RecordStamp* stamp_ = nullptr;
    uint32_t generation_ = 0;
};

// A reference to any object.
using ObjectRef = Ref<tmapobject>;

}  // namespace world

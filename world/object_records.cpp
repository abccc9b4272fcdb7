#include "world/object_records.h"

#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace world {

size_t Utf8PrefixBytes(std::string_view text, size_t n) {
    size_t pos = 0;
    for (size_t count = 0; count < n && pos < text.size(); ++count) {
        const auto lead = static_cast<uint8_t>(text[pos]);
        size_t length = 1;
        if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
        }
        // Only the continuation bytes actually present belong to the character.
        size_t end = pos + 1;
        while (end < text.size() && end < pos + length && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) ++end;
        pos = end;
    }
    return pos;
}

namespace {

RenderReleaseHook renderReleaseHook;
RecordTeardownHook recordTeardownHook;

// One storage block: its stamp first, then room for one record. Blocks are never given back to the heap while the
// program runs, so a reference can always read the stamp of the block it names.
template <class T>
struct Block {
    RecordStamp stamp;
    alignas(T) unsigned char storage[sizeof(T)];
};

// The blocks of one kind: all of them, and those free for reuse.
template <class T>
class Pool {
public:
    // A zero-filled record in a free block (or a new one); returns its block's stamp.
    RecordStamp* New() {
        Block<T>* block;
        if (free_.empty()) {
            blocks_.push_back(std::make_unique<Block<T>>());
            block = blocks_.back().get();
            block->stamp.kind = KindOf<T>::value;
        } else {
            block = free_.back();
            free_.pop_back();
        }
        block->stamp.record = new (block->storage) T();
        ++live_;
        return &block->stamp;
    }

    void Free(RecordStamp* stamp) {
        // The stamp is the block's first member.
        auto* block = reinterpret_cast<Block<T>*>(stamp);
        static_cast<T*>(stamp->record)->~T();
        stamp->record = nullptr;
        --live_;
        // A block whose generation would wrap is retired, so an old reference can never match again.
        if (stamp->generation == std::numeric_limits<uint32_t>::max()) return;
        ++stamp->generation;
        free_.push_back(block);
    }

    // The live records, in the order their blocks were made.
    void Live(std::vector<tmapobject*>& out) const {
        for (const auto& block : blocks_) {
            if (block->stamp.record != nullptr) out.push_back(block->stamp.record);
        }
    }

    int32_t LiveCount() const { return live_; }

private:
    std::vector<std::unique_ptr<Block<T>>> blocks_;
    std::vector<Block<T>*> free_;
    int32_t live_ = 0;
};

// The pools live for the whole run: references held anywhere, even in objects destroyed at the program's end, can
// still read their stamps.
template <class T>
Pool<T>& PoolOf() {
    static Pool<T>* pool = new Pool<T>;
    return *pool;
}

}  // namespace

RenderReleaseHook SetRenderReleaseHook(RenderReleaseHook hook) {
    return std::exchange(renderReleaseHook, std::move(hook));
}

const RenderReleaseHook& GetRenderReleaseHook() {
    return renderReleaseHook;
}

RecordTeardownHook SetRecordTeardownHook(RecordTeardownHook hook) {
    return std::exchange(recordTeardownHook, std::move(hook));
}

tmapobject* RecordAllocator::NewOfKind(uint8_t kind) {
    RecordStamp* stamp = nullptr;
    switch (kind) {
        case ObjectKind::Human: stamp = PoolOf<tclovek>().New(); break;
        case ObjectKind::Vehicle: stamp = PoolOf<tvehicle>().New(); break;
        case ObjectKind::Building: stamp = PoolOf<tbuilding>().New(); break;
        case ObjectKind::Crate: stamp = PoolOf<tcrate>().New(); break;
        default: TREV_ASSERT(false, "no record of object kind " + std::to_string(kind));
    }
    tmapobject* record = stamp->record;
    record->stamp_ = stamp;
    record->kind = kind;
    return record;
}

void RecordAllocator::Free(tmapobject* record) {
    if (record == nullptr) return;
    auto* stamp = const_cast<RecordStamp*>(record->stamp_);
    TREV_ASSERT(stamp != nullptr && stamp->record == record, "freeing a record the allocator does not hold");
    if (recordTeardownHook != nullptr) recordTeardownHook(*record);
    switch (stamp->kind) {
        case ObjectKind::Human: PoolOf<tclovek>().Free(stamp); break;
        case ObjectKind::Vehicle: PoolOf<tvehicle>().Free(stamp); break;
        case ObjectKind::Building: PoolOf<tbuilding>().Free(stamp); break;
        case ObjectKind::Crate: PoolOf<tcrate>().Free(stamp); break;
        default: break;
    }
}

int32_t RecordAllocator::LiveCount() {
    return PoolOf<tclovek>().LiveCount() + PoolOf<tvehicle>().LiveCount() + PoolOf<tbuilding>().LiveCount() +
           PoolOf<tcrate>().LiveCount();
}

void RecordAllocator::FreeAll() {
    std::vector<tmapobject*> live;
    PoolOf<tclovek>().Live(live);
    PoolOf<tvehicle>().Live(live);
    PoolOf<tbuilding>().Live(live);
    PoolOf<tcrate>().Live(live);
    // Through references, so a record that a teardown already freed is passed over.
    std::vector<ObjectRef> refs(live.begin(), live.end());
    for (const ObjectRef& ref : refs) Free(ref.get());
}

}  // namespace world

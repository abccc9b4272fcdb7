/*
 * Writes and reads the resource pools and the bases that draw on them. Items such as CANS or SIDE
 * carry no number of their own, so BasesReadState remembers which pool and base they belong to,
 * and the order of keywords matters. Pools come first, because a base names its pool by number and
 * the pool must already exist. A base's depot is an object number that is turned into a building
 * only later, through the callbacks left in the load context.
 */
#include "gameflow/base_sections.h"

#include <memory>

#include "gameflow/gsformat/gs_keywords.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/map_markers.h"
#include "world/object_records.h"

namespace flow {
namespace {

using world::BaseList;
using world::BaseRecord;
using world::PoolList;
using world::ResourcePool;

// A zero amount is left out; on reading, MakePool starts from a fresh ResourcePool, whose default
// then stands.
void WriteBaseAmount(GsWriter& w, uint8_t keyword, int32_t amount) {
    if (amount == 0) return;
    w.WriteKeyword(keyword);
    w.WriteInt(amount);
    w.NewLine();
}

// What the items of the section apply to while it is read.
struct BasesReadState {
    // Set by the first POOL. While it is false, every BASE makes a pool of its own number.
    bool poolRead = false;
    // POOL_NUM moves this as well, so amounts after it go to the linked pool.
    ResourcePool* lastPool = nullptr;  // of the last POOL or BASE
    int32_t lastBase = 0;              // the number of the last BASE, 0 none yet
};

// Pool n (at most one past the last) made anew: a new one past the end, else the one there emptied in place, so
// that the bases linked to it stay linked.
ResourcePool* MakePool(int32_t n) {
    // Callers must have checked that n is from 1 to the size plus 1. The list holds pointers, so
    // growing it doesn't move the pools that bases already point to.
    if (n > static_cast<int32_t>(PoolList.size())) PoolList.push_back(std::make_unique<ResourcePool>());
    ResourcePool* pool = PoolList[static_cast<size_t>(n - 1)].get();
    *pool = ResourcePool{};
    return pool;
}

BaseRecord* MakeBase(int32_t n) {
    // The same scheme as MakePool: a number already there is blanked in place, one past the end is
    // added.
    if (n > static_cast<int32_t>(BaseList.size())) BaseList.push_back(std::make_unique<BaseRecord>());
    BaseRecord* base = BaseList[static_cast<size_t>(n - 1)].get();
    *base = BaseRecord{};
    return base;
}

// The pool the amounts go to; refused before any POOL or BASE.
ResourcePool& AmountPool(const GsReader& r, const BasesReadState& state, uint8_t keyword, int32_t amount) {
    // The amount is passed in only for the error report, so callers read it first. The next line
    // needs GsBadNumber not to return.
    if (state.lastPool == nullptr) GsBadNumber(r, amount, keyword);
    return *state.lastPool;
}

// The last base; refused before any BASE.
BaseRecord& LastBase(const GsReader& r, const BasesReadState& state, uint8_t keyword, int32_t value) {
    if (state.lastBase == 0) GsBadNumber(r, value, keyword);
    return *BaseList[static_cast<size_t>(state.lastBase - 1)];
}

}  // namespace

void WriteBases(GsWriteContext& c) {
    world::RefreshMapMarkers();
    GsWriter& w = c.writer;
    w.WriteKeywordLine(kw::BASES);
    w.Indent();
    w.WriteKeyword(kw::PARAMS);
    w.WriteBool(world::PoolPerBase);
    w.WriteBool(world::MultiBaseMode);
    w.NewLine();
    // Pool numbers are the places in the list counted from 1. A pool's side isn't written here;
    // the reader sets it from the SIDE of a base linked to it.
    for (size_t i = 0; i < PoolList.size(); ++i) {
        const ResourcePool& pool = *PoolList[i];
        w.WriteKeyword(kw::POOL);
        w.WriteInt(static_cast<int32_t>(i + 1));
        w.NewLine();
        w.Indent();
        WriteBaseAmount(w, kw::CANS, pool.cans);
        WriteBaseAmount(w, kw::OIL, pool.oil);
        WriteBaseAmount(w, kw::ALDURIUM, pool.aldurite);
        w.Unindent();
    }
    for (size_t i = 0; i < BaseList.size(); ++i) {
        const BaseRecord& base = *BaseList[i];
        w.WriteKeyword(kw::BASE);
        w.WriteInt(static_cast<int32_t>(i + 1));
        w.NewLine();
        w.Indent();
        // POOL_NUM has to stand before SIDE, since the reader hands the side on to the base's pool
        // as soon as it meets SIDE.
        if (base.pool != nullptr) {
            w.WriteKeyword(kw::POOL_NUM);
            w.WriteInt(world::PoolIndex(base.pool));
            w.NewLine();
        }
        w.WriteKeyword(kw::SIDE);
        w.WriteInt(base.side);
        w.NewLine();
        // A base without a depot gets no UNIT line.
        if (const world::tbuilding* depot = base.depot.get()) {
            w.WriteKeyword(kw::UNIT);
            w.WriteInt(depot->id);
            w.NewLine();
        }
        w.Unindent();
    }
    w.Unindent();
    w.WriteKeywordLine(kw::END_OF_BASES);
}

void ReadBases(GsLoadContext& c) {
    GsReader& r = c.reader;
    // Both settings hold true when the section has no PARAMS.
    world::PoolPerBase = true;
    world::MultiBaseMode = true;
    BasesReadState state;
    for (uint8_t k = GsNextItem(r, kw::END_OF_BASES); k != kw::END_OF_BASES; k = GsNextItem(r, kw::END_OF_BASES)) {
        switch (k) {
            case kw::PARAMS:
                world::PoolPerBase = r.ReadBool();
                world::MultiBaseMode = r.ReadBool();
                break;
            case kw::POOL: {
                const int32_t n = r.ReadInt();
                // An existing number or the next free one is accepted, up to MaxBases. With two
                // pools, POOL 2 empties the second, POOL 3 adds one and POOL 4 is refused.
                GsCheckNumber(r, n, 1, std::min<int32_t>(world::MaxBases, static_cast<int32_t>(PoolList.size()) + 1),
                              kw::POOL);
                state.poolRead = true;
                state.lastPool = MakePool(n);
                break;
            }
            case kw::BASE: {
                const int32_t n = r.ReadInt();
                GsCheckNumber(r, n, 1, std::min<int32_t>(world::MaxBases, static_cast<int32_t>(BaseList.size()) + 1),
                              kw::BASE);
                // Older files have no pools of their own: each base brings its pool, of its number.
                if (!state.poolRead) {
                    // Here the base's number is also the pool's, so it must fit the pool list too,
                    // or MakePool would index past its end.
                    GsCheckNumber(r, n, 1, static_cast<int32_t>(PoolList.size()) + 1, kw::BASE);
                }
                BaseRecord* base = MakeBase(n);
                if (!state.poolRead) base->pool = MakePool(n);
                state.lastBase = n;
                // In the older layout this lets the CANS, OIL and ALDURIUM after a BASE reach the
                // pool just made for it.
                state.lastPool = base->pool;
                break;
            }
            case kw::CANS: {
                const int32_t amount = r.ReadInt();
                AmountPool(r, state, k, amount).cans = amount;
                break;
            }
            case kw::OIL: {
                const int32_t amount = r.ReadInt();
                AmountPool(r, state, k, amount).oil = amount;
                break;
            }
            case kw::ALDURIUM: {
                const int32_t amount = r.ReadInt();
                AmountPool(r, state, k, amount).aldurite = amount;
                break;
            }
            case kw::POOL_NUM: {
                const int32_t n = r.ReadInt();
                BaseRecord& base = LastBase(r, state, k, n);
                // Unlike POOL, this allows only pools that already exist: with two of them,
                // POOL_NUM 3 is refused.
                GsCheckNumber(r, n, 1, static_cast<int32_t>(PoolList.size()), kw::POOL_NUM);
                base.pool = PoolList[static_cast<size_t>(n - 1)].get();
                state.lastPool = base.pool;
                break;
            }
            case kw::SIDE: {
                const int32_t side = r.ReadInt();
                BaseRecord& base = LastBase(r, state, k, side);
                base.side = static_cast<uint8_t>(GsCheckNumber(r, side, 0, 8, kw::SIDE));
                // Where several bases share a pool, the SIDE read last decides the pool's side.
                if (base.pool != nullptr) base.pool->side = base.side;
                break;
            }
            case kw::UNIT: {
                const int32_t number = r.ReadInt();
                // Called only for its check that a BASE came before; the record itself isn't
                // needed yet.
                LastBase(r, state, k, number);
                // The reference lives in the context because its address is used after this
                // function has returned. heldRefs must therefore not move its elements when it
                // grows.
                world::ObjectRef& place = c.heldRefs.emplace_back();
                c.refs.Add(number, &place);
                // Must run after the reference has been filled in. It keeps the base's number,
                // copied at this moment, because state is gone by then and lastBase moves on with
                // each BASE; a base that can't be found any more is passed over.
                c.afterRefs.push_back([&place, n = state.lastBase] {
                    if (BaseRecord* base = world::BaseAt(n)) base->depot = world::As<world::tbuilding>(place.get());
                });
                break;
            }
            default: r.UnexpectedKeyword(k);
        }
    }
}

}  // namespace flow

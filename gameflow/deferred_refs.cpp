/*
 * Fills the queued places in the order they were added, so a later pair for one place wins.
 */
#include "gameflow/deferred_refs.h"

#include "world/object_table.h"

namespace flow {

void DeferredRefs::Add(int32_t number, world::ObjectRef* place) {
    pairs_.push_back({number, place});
}

void DeferredRefs::Resolve() {
    for (const Pair& pair : pairs_) *pair.place = world::ObjectAt(pair.number);
    pairs_.clear();
}

}  // namespace flow

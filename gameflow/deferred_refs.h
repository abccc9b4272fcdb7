// References between the objects of a game-state file. While the objects are read, a reference names an object by
// its number, and that object may come later in the file; so each reference is kept as a pair (object number, the
// place that is to hold the reference) and every place receives its object once the last section has been read.
#pragma once

#include <cstdint>
#include <vector>

#include "world/object_ref.h"

namespace flow {

class DeferredRefs {
public:
    // The place must stay where it is until Resolve (the object record it belongs to is not freed before then).
    void Add(int32_t number, world::ObjectRef* place);
    // Each place receives the object of its number in the object table: none for 0, for a number outside 1..2000
    // and for an empty slot. The list is emptied.
    void Resolve();
    size_t Size() const { return pairs_.size(); }
    void Clear() { pairs_.clear(); }

private:
    struct Pair {
        int32_t number;
        world::ObjectRef* place;
    };
    // As many as the file names: a growing list, not a table of fixed size.
    std::vector<Pair> pairs_;
};

}  // namespace flow

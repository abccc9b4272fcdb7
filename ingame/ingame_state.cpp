/*
 * Gives the state table two cells, each pairing a reset function with a hash function: one for the
 * unit groups, one for the selected count.
 */
#include "ingame/ingame_state.h"

#include "ingame/input/selection.h"
#include "world/game_state.h"

namespace ingame {

namespace {

using core::NotHashed;

void HashUnitGroups(core::StateHasher& h) {
    for (int32_t g = 0; g < UnitGroupCount; ++g) {
        const UnitGroup& group = UnitGroupOf(g);
        h.Add(group.number, group.active, static_cast<int32_t>(group.members.size()));
        // An empty reference adds 0, so the number of values hashed still matches the size added
        // above.
        for (const world::ObjectRef& member : group.members) h.Add(member ? int32_t{member->id} : int32_t{0});
    }
}

const core::StateCell inGameCells[] = {
    {"UnitGroups", NotHashed, ResetUnitGroups, HashUnitGroups},
    {"SelectionCounts", NotHashed, [] { SelectedCount = 0; }, [](core::StateHasher& h) { h.Add(SelectedCount); }},
};

}  // namespace

std::span<const core::StateCell> InGameStateCells() {
    return inGameCells;
}

}  // namespace ingame

#include "script/script_cells.h"

#include <cstdint>

#include "script/script_events.h"
#include "script/threads.h"
#include "script/unit_names.h"

namespace zorl {

namespace {

using core::Hashed;
using core::HashOf;
using core::StateHasher;

// The interrupted thread goes in as its place in the thread list (1 the first), 0 for none.
void HashInterruptedThread(StateHasher& h) {
    int32_t place = 0;
    int32_t k = 1;
    for (const tscriptthread* t = ThreadList; t != nullptr && place == 0; t = t->next, ++k) {
        if (t == InterruptedThread) place = k;
    }
    h.Add(place);
}

void HashUnitNames(StateHasher& h) {
    const std::vector<UnitName>& names = UnitNameList();
    h.Add(static_cast<uint32_t>(names.size()));
    for (const UnitName& name : names) h.Add(name.ident, name.number);
}

const core::StateCell scriptCells[] = {
    {"ScriptsLoaded", Hashed, [] { ScriptsLoaded = false; }, HashOf<ScriptsLoaded>},
    {"FirstTickDone", Hashed, [] { FirstTickDone = false; }, HashOf<FirstTickDone>},
    {"ScriptClockOffset", Hashed, [] { ScriptClockOffset = 0; }, HashOf<ScriptClockOffset>},
    {"InterruptedThread", Hashed, [] { InterruptedThread = nullptr; }, HashInterruptedThread},
    {"UnitNames", Hashed, ZORL_free_unit_names, HashUnitNames},
};

}  // namespace

std::span<const core::StateCell> ScriptStateCells() {
    return scriptCells;
}

}  // namespace zorl

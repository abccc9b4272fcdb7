#include "render/render_state.h"

#include <array>

#include "render/fog_memories.h"

namespace render {

namespace {

void ResetFogMemories() {
    ClearFogObjects();
}

// What one machine's player remembers: its kinds and places, in list order.
void HashFogMemories(core::StateHasher& h) {
    for (const world::FogObject& o : FogObjectList()) h.Add(o.kind, o.x, o.y);
}

constexpr std::array<core::StateCell, 1> Cells = {{
    {"FogMemoryList", core::NotHashed, ResetFogMemories, HashFogMemories},
}};

}  // namespace

std::span<const core::StateCell> RenderStateCells() {
    return Cells;
}

}  // namespace render

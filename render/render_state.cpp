#include "render/render_state.h"

#include "render/fog_memories.h"
#include "render/wind.h"

namespace render {

namespace {

void ResetFogMemories() {
    ClearFogObjects();
}

// What one machine's player remembers: its kinds and places, in list order.
void HashFogMemories(core::StateHasher& h) {
    for (const world::FogObject& o : FogObjectList()) h.Add(o.kind, o.x, o.y);
}

// The wind is display state of every machine; the draws of stream 5 that move it are hashed with the stream.
constexpr core::StateCell Cells[] = {
    {"Wind", core::NotHashed, [] { Wind = WindState(); }, core::HashOf<Wind>},
    {"FogMemoryList", core::NotHashed, ResetFogMemories, HashFogMemories},
};

}  // namespace

std::span<const core::StateCell> RenderStateCells() {
    return Cells;
}

}  // namespace render

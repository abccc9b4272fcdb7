#include "render/render_state.h"

#include "render/explosion_effects.h"
#include "render/ground_spots.h"

namespace render {

namespace {

using core::NotHashed;

// The explosions that stay and the spots' fog bytes, frames and slots follow what the local player sees: they
// differ between the machines of one game.
const core::StateCell renderCells[] = {
    {"ExplosionPool", NotHashed, ClearExplosions, [](core::StateHasher& h) { h.Add(SavedExplosions()); }},
    {"SpotPool", NotHashed,
     [] {
         RemoveAllSpots();
         SpotCounter = 0;
     },
     [](core::StateHasher& h) { h.Add(SavedSpots(), SpotCounter); }},
};

}  // namespace

std::span<const core::StateCell> RenderStateCells() {
    return renderCells;
}

}  // namespace render

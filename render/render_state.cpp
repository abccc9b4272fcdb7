#include "render/render_state.h"

#include "render/birds.h"
#include "render/explosion_effects.h"
#include "render/flying_shots.h"
#include "render/fog_memories.h"
#include "render/ground_spots.h"
#include "render/laser_beams.h"
#include "render/shimmers.h"
#include "render/waves.h"
#include "render/wind.h"

namespace render {

namespace {

using core::NotHashed;

void ResetFogMemories() {
    ClearFogObjects();
}

// What one machine's player remembers: its kinds and places, in list order.
void HashFogMemories(core::StateHasher& h) {
    for (const world::FogObject& o : FogObjectList()) h.Add(o.kind, o.x, o.y);
}

// The wind is display state of every machine; the draws of stream 5 that move it are hashed with the stream. The
// explosions that stay, the spots' fog bytes, frames and slots and the fog memories follow what the local player
// sees: they differ between the machines of one game.
const core::StateCell renderCells[] = {
    {"Wind", NotHashed, [] { Wind = WindState(); }, core::HashOf<Wind>},
    {"FogMemoryList", NotHashed, ResetFogMemories, HashFogMemories},
    {"ExplosionPool", NotHashed, ClearExplosions, [](core::StateHasher& h) { h.Add(SavedExplosions()); }},
    {"SpotPool", NotHashed,
     [] {
         RemoveAllSpots();
         SpotCounter = 0;
     },
     [](core::StateHasher& h) { h.Add(SavedSpots(), SpotCounter); }},
    // Only seen hexes shimmer; the wanted waves, their colour and the birds' pair are saved with the map, but
    // nothing of the simulation reads them. Running waves, contamination shimmers and single birds are not kept.
    {"TimeLapseShimmers", NotHashed, ClearTimeLapsers,
     [](core::StateHasher& h) {
         for (const Shimmer& s : TimeLapseShimmers()) h.Add(s.x, s.y, s.picture, s.countdown);
     }},
    {"WantedWaves", NotHashed, [] { SetWantedWaves(0); }, [](core::StateHasher& h) { h.Add(WantedWaves()); }},
    {"WaveColour", NotHashed, [] { WaveTint() = WaveColour(); },
     [](core::StateHasher& h) { h.Add(WaveTint().colour, WaveTint().divisor, WaveTint().colour3, WaveTint().value2); }},
    {"BirdsWantedAndPercent", NotHashed, [] { SetBirdsState(0, 50); },
     [](core::StateHasher& h) {
         int32_t wanted = 0, percent = 0;
         GetBirdsState(wanted, percent);
         h.Add(wanted, percent);
     }},
    // The shots' seen flags, spreads and start points and the beams of seen shooters differ between machines.
    {"ShotPool", NotHashed, ClearShots, [](core::StateHasher& h) { h.Add(SavedShots()); }},
    {"LaserList", NotHashed, ClearLasers, [](core::StateHasher& h) { h.Add(SavedLasers()); }},
};

}  // namespace

std::span<const core::StateCell> RenderStateCells() {
    return renderCells;
}

}  // namespace render

// The sections of a game-state file that hold the battlefield drawing's effects: projectiles in flight, explosions,
// ground spots, laser beams and time-lapser effects. The records go to and come from the drawing through
// EffectStateHooks.
#pragma once

#include "gameflow/game_state_file.h"

namespace flow {

// MISSILES: per projectile "ONE_MISSILE", then "PARAMS" fourteen values, "DRAW" nine values, "SMOKE_ELEMENTS 10"
// and ten triples, "END_OF_ONE_MISSILE". Each entry is handed over at its end; "SMOKE_ELEMENTS" reads as many
// triples as its count says (at most 10). More than 300 projectiles are refused.
void WriteMissiles(GsWriteContext& context);
void ReadMissiles(GsLoadContext& context);

// EXPLOSIONS: "PARAMS" six values per explosion (at most 100); reading frees all explosions first.
void WriteExplosions(GsWriteContext& context);
void ReadExplosions(GsLoadContext& context);

// CRATERS_NEW: "PARAMS" seven values per ground spot. The older CRATERS (read only): "PARAMS" four values per
// entry, all dropped.
void WriteGroundSpots(GsWriteContext& context);
void ReadGroundSpots(GsLoadContext& context);
void ReadOldCraters(GsLoadContext& context);

// LASER_EFECTS: "PARAMS" ten values per beam (at most 100); reading clears the beams first.
void WriteLaserBeams(GsWriteContext& context);
void ReadLaserBeams(GsLoadContext& context);

// LAPSER_EFECTS: "PARAMS" four values per time-lapser effect (its two object numbers and two values; at most 300);
// reading clears them first.
void WriteLapserEffects(GsWriteContext& context);
void ReadLapserEffects(GsLoadContext& context);

}  // namespace flow

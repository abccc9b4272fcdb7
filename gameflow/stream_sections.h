// The sections of a game-state file that hold the delayed effects, the random streams with the wind, and the
// debriefing statistics.
#pragma once

#include <array>
#include <cstdint>

#include "gameflow/game_state_file.h"

namespace flow {

// The wind a load gives, whatever the file holds: the three strengths and the scatter.
inline constexpr std::array<double, 3> LoadedWindStrength = {36.7606167791381, 52.0, 53.3803083895691};
inline constexpr double LoadedWindScatter = 24.1066377870272;

// ATTACKS (only when effects wait): "ATTACK due kind source damage1 damage2 damage3 x y spread sourceId sourceSide"
// per effect, the source as its object number (0 none). The oldest goes first, so that the reader, which queues each
// at the head of the list, rebuilds the list in its order; the source is a deferred reference.
void WriteDelayedEvents(GsWriteContext& context);
void ReadDelayedEvents(GsLoadContext& context);

// RANDOMS: "MICROLOGIC 2 budget start", "RANDOM_SEED i seed" for the 22 streams (the seeds as signed numbers),
// "WIND_TIME" three values, "WIND_STRENGTH" three reals, "WIND_SCATTER" one real.
//
// Reading: "MICROLOGIC" takes a count and that many values (the first the path-search budget, the second the start
// of the per-object pass, the rest dropped); the strengths and the scatter read are dropped and the wind takes
// LoadedWindStrength and LoadedWindScatter instead. Afterwards the selected stream goes back into the generator, and
// the 22 seeds are kept in the load context: the objects made later in the load draw from some streams, and the end
// of the load puts the seeds back, so that the game goes on with the streams it was saved with.
void WriteRandoms(GsWriteContext& context);
void ReadRandoms(GsLoadContext& context);

// DEBRIEFING: for each side 0..8 "SIDE i 10", then its samples in order: a run of samples equal in their nine values
// to the one before and without events as "COPY n" (a run reaching 32767 is written and a new one begins); a sample
// of nine zeros without events as "LINES"; any other as "LINE", its nine values and its event count e, and when e is
// above 0 a line of e pairs (kind, value).
//
// Reading: "SIDE i 10" starts side i's list anew and reads its samples; "SIDE i 14" and "SIDE i 17" (older layouts)
// read samples of that many values and drop them; any other layout stops the load with "Load debriefing error.".
// "COPY k" appends k copies of the last sample without its events, "LINES" a zero sample.
void WriteDebriefing(GsWriteContext& context);
void ReadDebriefing(GsLoadContext& context);

}  // namespace flow

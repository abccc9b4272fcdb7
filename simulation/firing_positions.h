// Firing positions: the hexes (and, for vehicles, facings) from which a unit can fire at a target hex or object,
// painted into the goal map with the value given, and the close-combat positions of a unit that strikes from next to
// its target.
//
// A ranged weapon's positions are found by a walk outward from the target, ring by ring, that keeps a horizon in each
// of 120 directions: a hex is a position when its eye sees over the ground, the obstacle buildings and the obstacle
// environment of the rings inside it (for the weapons that need a line of fire) and it lies within the weapon's
// ranges, 24 units further for each height level it stands above the target. A position at the very edge of range
// gets the value + 5. The walk ends at the first ring that holds no hex within reach.
//
// Goal values above 254 are held at 254: they stay approximate goals and never turn into "none".
#pragma once

#include <cstdint>

#include "simulation/path_search.h"
#include "world/object_records.h"

namespace sim {

// The walker form lowers the goal bytes; the vehicle form sets them, by the vehicle's weapon rotation: at the one
// facing towards the target for the fixed weapons, at every facing for the free ones, nowhere for the others. A
// weapon of range 1 gets the close-combat positions instead, and a unit of a player (any unit in a multiplayer game)
// whose team does not see its target, unless that is a building or everything is revealed, gets the hexes around it.
void PaintFiringPositions(tpathsearch& search, world::tclovek& walker, int32_t x, int32_t y, int32_t value,
                          world::tmapobject* target);
void PaintFiringPositions(tpathsearch& search, world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value,
                          world::tmapobject* target);

// Where a unit stands to strike the target object (or the hex, without one) by its kind and size. The walker form
// sets its bytes but for a building's ring, which it lowers; the vehicle form sets each position at a facing and at
// facing 6, and may make the search model the facing all the way.
void PaintCloseCombatGoals(tpathsearch& search, world::tclovek& walker, int32_t x, int32_t y, int32_t value,
                           world::tmapobject* target);
void PaintCloseCombatGoals(tpathsearch& search, world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value,
                           world::tmapobject* target);

// What the firing-position walks have done since the counts were last cleared, for the tests and the benchmarks:
// the positions asked for, how many of those a walk of the same tick served, and the rings and the hexes of the map
// the walks went through. Not game state.
struct FiringWalkStats {
    int64_t walks = 0;
    int64_t reused = 0;
    int64_t rings = 0;
    int64_t hexes = 0;
};
const FiringWalkStats& FiringWalkCounts();
void ClearFiringWalkCounts();

// The positions of a walk serve the tick's later walks of the same target hex, ranges and line of fire while nothing
// a walk reads of the hexes changes (world::HexSummaryRevision). Forgets them all, as a reset does.
void ForgetFiringWalks();
// The walks kept (of this tick or the last one that walked) while the hexes stay as they were, each against a walk
// made afresh, for the tests: how many there are, or -1 when one differs.
int32_t CheckKeptFiringWalks();

}  // namespace sim

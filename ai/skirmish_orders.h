// The skirmish player's work assignment, the second step of its run: it shares the members of each category among
// the planned work places by priority (the quotas), picks for each quota the member best suited to the job, and gives
// the buildings and the chosen units the orders that carry the jobs out, sending a worker to a building of the base
// to change its class when the job needs another one. Members that get no job keep what they were doing.
//
// Everything here works on the run's scratch (ai/skirmish_planning.h) and on the world's order queues; nothing of
// its own is kept between runs. Main thread only.
#pragma once

#include <cstdint>

#include "ai/skirmish_planning.h"

namespace ai {

// What a worker of the category counts for in a work place's filled and capacity: 3 a crane, 5 a cargo vehicle, 1
// an apeman or a person.
int32_t McSWorkerWeight(int32_t category);

// Whether the work place takes workers of the category; a laboratory for an apes' technology takes one apeman
// first, and people once an apeman quota is given.
bool McSAccepts(const McSWorkPlace& w, int32_t category, const McSkirmishRun& run);

// Sets filled and the quotas of every work place: each member of each category in turn raises the quota of the
// accepting place with room that has the highest priority / (filled + 1) (apemen: x 3 at a laboratory, x 1.5 at
// crate collecting); the first among equals.
void McSQuotaPass(McSkirmishRun& run);

// How well the member suits the work place; 0 when it cannot do the job. The parking job's wanted vehicles are the
// player's parked ones that no group task commands.
int32_t McSSuitability(const world::tmapobject& member, const McSWorkPlace& w, const McSkirmishState& state);

// Empties filled and the workers, then gives each quota the best suited member of its category, the work place of
// the highest priority / (filled + 0.1) first. The first unit given the crate job becomes the run's first crate
// worker.
void McSAssignPass(const McSkirmishState& state, McSkirmishRun& run);

// The orders of every work place with workers, and of the parking job in any case.
void McSOrderPass(McSkirmishState& state, McSkirmishRun& run);

// The assignment step of a run: the three passes.
void McSkirmishAssign(int32_t slot, McSkirmishRun& run);

}  // namespace ai

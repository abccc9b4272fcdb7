// The section of a game-state file that holds the bases and their resource pools.
#pragma once

#include "gameflow/game_state_file.h"

namespace flow {

// BASES: "PARAMS" pool-per-base flag, multi-base flag; per pool "POOL n" and its non-zero "CANS", "OIL" and
// "ALDURIUM"; per base "BASE n", "POOL_NUM" its pool, "SIDE" and "UNIT" the number of its depot (when it has one).
// The marker list is rebuilt before it is written, so the buildings' low-power marks are those of the moment.
//
// Reading starts with both flags on (a file without PARAMS). "POOL n" makes pool n; "BASE n" makes base n, and while
// no POOL has been read (older files) also pool n for it; the amounts go to the pool of the last POOL or BASE;
// "POOL_NUM k" links the last base to pool k, "SIDE" sets the last base's side and its pool's; "UNIT" names the depot,
// taken from the object table once the file is read. A number outside 1..50 or beyond the next one, an amount or link
// before any pool or base and a pool not read yet are refused before anything is indexed.
void WriteBases(GsWriteContext& context);
void ReadBases(GsLoadContext& context);

}  // namespace flow

// The section of a game-state file that holds the map markers (mines, resource sources, teleport exits) and the
// battle flags.
#pragma once

#include "gameflow/game_state_file.h"

namespace flow {

// SPECS. The marker list is first cut back to its mines and permanent entries (the others are rebuilt after every
// base recount). "PARAMS" the marker count and the highest team; per marker a line "x y kind" (the kind as a signed
// byte: a mine's 155 and 156 are -101 and -100) and a line of its visibility to teams 0..8; when the list leads with
// mines "UNITS" the position of the last of them and a line of their owners; per battle flag "FLAG n", a line
// "x y side identifier", a line of its first four parameters and its fifth, after which the next item follows on the
// same line; "FLAG 0" and the last flag identifier given out.
//
// Reading: each marker's position goes into its hex; a marker takes as many visibility flags as PARAMS says (the
// highest team + 1); "FLAG n" fills flag n, raises the flag count to n and makes its pictures. More than 200 markers,
// a marker off the map, more owners than markers, a team above 8, a flag outside 1..32 and a flag side outside 0..8 are
// refused before anything is indexed.
void WriteSpecs(GsWriteContext& context);
void ReadSpecs(GsLoadContext& context);

}  // namespace flow

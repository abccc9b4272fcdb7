// The sections of a game-state file that hold the per-side tables: the state of every technology, the restriction
// rows and the artefact entries, and the attitudes between the sides.
#pragma once

#include "gameflow/game_state_file.h"

namespace flow {

// TECHS: "PARAMS" technologies, highest side; per technology one line of three flags per side (untouched, enabled,
// researched); "RESEARCH" technology, side, progress for every progress above 0; "ARTIFACT" F, side for every side
// researching the artefact. Reading drops the two values after "ARTIFACT" T.
void WriteTechs(GsWriteContext& context);
void ReadTechs(GsLoadContext& context);

// RESTRICTS: "PARAMS" first row, last row, highest side, then one line of per-side flags per row; "ARTIFACT" side,
// entry, 2 and the entry's two values for every entry not 0 0 (the third value is dropped on reading).
void WriteRestricts(GsWriteContext& context);
void ReadRestricts(GsLoadContext& context);

// ATTITUDES: "PARAMS" highest side, then per side a line of its attitudes to every side; "FLAG" highest side and
// the per-side allied-victory flags.
void WriteAttitudes(GsWriteContext& context);
void ReadAttitudes(GsLoadContext& context);

}  // namespace flow

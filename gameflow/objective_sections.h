// The sections of a game-state file that hold the mission objectives.
#pragma once

#include "gameflow/game_state_file.h"

namespace flow {

// MISSION_OBJECTIVES_FULL (no end keyword): the objective count n, then per objective its text, its type, its key
// and its state character. Texts are UTF-8; in the binary form, where a string holds at most 255 bytes, a longer
// text is cut to 255 bytes at the start of a character, so that no character is left in halves.
//
// Reading replaces the objective list, turns the new objectives ("N") into old ones ("O") and rebuilds the
// objectives display. The older MISSION_OBJECTIVES (read only): the count n and n texts, each added as an old
// objective of no type.
void WriteObjectives(GsWriteContext& context);
void ReadObjectives(GsLoadContext& context);
void ReadOldObjectives(GsLoadContext& context);

}  // namespace flow

// The corpses and wrecks of a game-state file, in the section COLDMEAT: one MEAT_DEF entry per corpse with SIDE,
// NATION, SEX, CLASS, CHASSIS, COLORS (skin, hair), COLOR_CODE (the head code), POS (x, y, direction, the direction of
// the last step), STATE (look, age). The writer goes from the oldest corpse to the newest, and the reader puts each
// corpse it makes at the head of the list, so a file read back keeps the list's order.
#pragma once

#include "gameflow/game_state_file.h"

namespace flow {

void WriteCorpses(GsWriteContext& context);
// Side, nation, class (0 for a wreck) and chassis (0 for a body) outside the ranges of the rules raise "Value v out
// of range lo..hi for KEYWORD", and so does a position beyond 16 bits, before the corpse is made; a head code keeps
// its first 8 characters.
void ReadCorpses(GsLoadContext& context);

}  // namespace flow

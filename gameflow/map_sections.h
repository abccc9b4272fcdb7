// The sections of a game-state file that describe the map grid: the hex table, the node table of maps made outside
// the game, and the two side files beside the game-state file (the nodes and the screen sectors).
#pragma once

#include "gameflow/game_state_file.h"

namespace flow {

// HEXES: per hex row "LINE row first last", then one packed row per hex of it. The fields, each written only when
// it is not at its default: t border class (1), r ground (1), v height level, s slope, h top level, f explored,
// u blocked, and the flag S when the hex holds a map marker (the marker list sets the indexes again, so the reader
// drops it). The reader also takes a field p with one value, and drops it.
void WriteHexes(GsWriteContext& context);
void ReadHexes(GsLoadContext& context);

// The highest ground type a hex may have: the movement tables hold ground types 0..20.
inline constexpr int32_t MaxHexGround = 20;

// NODES: per node row "LINE row first last", then one packed row per node: v height, c shade, h relief, t cover,
// ~ growth (its top two bits set), o flags (the redraw bit cleared), x the second spare byte. Cover and growth are
// also taken as the remembered copy. The game writes its nodes into the side file; this writer is for the maps of
// the mission tools, whose node values go inline. It leaves out the fields at the state of a fresh node, but for
// the relief, which a new grid draws at random and so is always written.
void WriteNodes(GsWriteContext& context);
void ReadNodes(GsLoadContext& context);

// EXTERNAL_NODES "nodes.bin": the node side file, written into the folder of the game-state file.
void WriteExternalNodes(GsWriteContext& context);
void ReadExternalNodes(GsLoadContext& context);

// EXTERNAL_SECTORS "sectors.bin": the screen sectors' side file. The reader shows loading status 427, and builds the
// sector grid when none exists.
void WriteExternalSectors(GsWriteContext& context);
void ReadExternalSectors(GsLoadContext& context);

}  // namespace flow

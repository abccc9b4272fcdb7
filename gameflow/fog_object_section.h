// The objects the sides remember under the fog, in the section FOGOBJ:
//   FOG_BUILDING      DEFINITION ... END_OF_DEFINITION (place, side, nation, lives, the building part)
//                     GAME_STATE ... END_OF_GAME_STATE (the items it was seen with, and FOG_SHAPE: the count and
//                     the hex offsets it covered)
//   END_OF_FOG_BUILDING
//   FOG_CRATE         POS x y direction, SIZE amount, CRATE_TYPE material, END_OF_FOG_CRATE
// The drawing keeps them (FogMemoryHooks): the writer asks it for them, and the reader hands each one read to it.
#pragma once

#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_file.h"

namespace flow {

// The most hexes a remembered building's shape may list.
inline constexpr int32_t MaxFogShapeHexes = 255;

void WriteFogObjects(GsWriteContext& context);
// One FOG_BUILDING entry of the record's building.
void WriteRememberedBuilding(GsWriteContext& context, const FogObjectRecord& record);
// Clears the remembered objects of the world first. A building is made outside the table from its definition and
// given its game state; a missing end keyword is "Keyword 'END_OF_FOG_BUILDING' expected". The building is freed
// when the file is refused before it is handed over.
void ReadFogObjects(GsLoadContext& context);

}  // namespace flow

// The main definitions of a game-state file: the map's size, the tick, the player's side, the fog, the ground
// picture and the settings of the map's scenery. Reading them creates the map grid, so they come first.
#pragma once

#include <string>

#include "gameflow/game_state_file.h"

namespace flow {

// The map's ground picture (MAP_GBI), empty when the map names none, and the base name of the pack linked into the
// game pack for it, empty when none is linked. The end of a game unlinks the pack (ReleaseGroundPak).
extern std::string GroundPictureName;
extern std::string GroundPakName;
// Unlinks the ground pack when one is linked, and forgets its name.
void ReleaseGroundPak();

// The start value of the first water colour, 0x00BBGGRR.
inline constexpr uint32_t DefaultWaterTintRef = 0x00E8E860;

void WriteMainDefinitions(GsWriteContext& context);
// After the keyword MAIN_DEFINITIONS. First the start values: no player side, mouse texts off, no ground picture,
// no waves, fog kind 0, the default water colours, no insect rectangle, the animated ground slots empty, the
// small-edition mark cleared; then the items up to END_OF_MAIN_DEFINITIONS.
void ReadMainDefinitions(GsLoadContext& context);

}  // namespace flow

// The built-ins that end a mission and keep score: the mission result the game's end test acts on, the medals won
// and missed and the mission-accomplished screen that shows them, whether a multiplayer side still plays, and the
// scripts' integer tags.
#pragma once

#include <cstdint>

namespace zorl {

// The mission result codes the built-ins set.
struct MissionResultCode {
    enum : int32_t { Victory = 1, Defeat = -1, Extraordinary = 2, MultiplayerVictory = 11, MultiplayerDefeat = 10 };
};

// Whether a player of the side (0..8) is still in the game; false for any other side.
bool MultiplayerSideAlive(int32_t side);

// Puts the handlers of this family in the game's table.
void InstallResultBuiltins();

}  // namespace zorl

// Stand-ins for the members of the game screen that the start of a game defines, until that code is in the tree:
// none of them starts or ends anything. This file goes when the start of a game lands.

#include "ingame/screen/game_screen.h"

namespace ingame {

void TGameScreen::RestartGame(int32_t, const std::string&) {}

bool TGameScreen::StartPendingMission() {
    return false;
}

void TGameScreen::CloseGame() {}

}  // namespace ingame

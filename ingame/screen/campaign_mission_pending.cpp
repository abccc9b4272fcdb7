// A stand-in for the game screen's start of a campaign mission, until the start of a game is in the tree: it starts
// nothing. This file goes when the start of a game lands.

#include "ingame/screen/game_screen.h"

namespace ingame {

void TGameScreen::PlayCampaignMission(const std::string&) {}

}  // namespace ingame

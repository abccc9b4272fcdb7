// The multiplayer layer's forms as the game screen made them: the team selection, the multiplayer debriefing and the
// desktop picture. The lobby and the test form are not among them yet; they stay the neutral default's.
#pragma once

#include "net/multiplayer_screens.h"

namespace wiring {

class GameMultiplayerScreens final : public net::MultiplayerScreens {
public:
    bool TeamFormOpen() override;
    void RunTeamForm() override;
    void ShowMultiDebriefing(bool wonInMultiplayer) override;
    void HideDesktopImage() override;
    void ShowDesktopImage() override;
};

}  // namespace wiring

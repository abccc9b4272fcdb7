// The multiplayer layer's forms as the game screen made them: the team selection, the multiplayer debriefing (with
// its map name and the front end's debriefing icons) and the desktop picture; and the front end's network statistics
// page as the test form. The lobby and the wait window are the multiplayer layer's own forms, which it shows and hides
// itself.
#pragma once

#include "net/multiplayer_screens.h"
#include "shell/dx_control.h"

namespace frontend {
class TMultiDebugForm;
}

namespace wiring {

class GameMultiplayerScreens final : public net::MultiplayerScreens {
public:
    // The page in the desktop, as large as the screen; it goes back to the form active when the game started.
    void MakeTestForm() override;
    void SetTestFormReturnToLobby() override;
    void ShowTestForm() override;
    bool TeamFormOpen() override;
    void RunTeamForm() override;
    // The front end's debriefing run (the icons made and freed around it); the plain show without the form.
    void ShowMultiDebriefing(bool wonInMultiplayer) override;
    void SetDebriefingMapName(std::u16string_view name) override;
    void CreateDebriefIcons(shell::TDXControl* owner) override;
    void FreeDebriefIcons() override;
    shell::TDXImage* DebriefIcon(int32_t kind, int32_t side) override;
    void HideDesktopImage() override;
    void ShowDesktopImage() override;

    frontend::TMultiDebugForm* TestForm() const { return testForm_.Get(); }

private:
    shell::ControlHandle<frontend::TMultiDebugForm> testForm_;
};

}  // namespace wiring

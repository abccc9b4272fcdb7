#include "wiring/game_multiplayer_screens.h"

#include "ingame/screen/game_screen.h"
#include "ingame/screen/hint_panel.h"
#include "shell/dx_image2.h"

namespace wiring {

namespace {

// The game screen's form of that name; none without a game screen.
shell::TDXForm* ScreenForm(std::string_view name) {
    ingame::TGameScreen* screen = ingame::GameScreen();
    return screen ? screen->InGameForm(name) : nullptr;
}

ingame::TDesktopImg* DesktopImage() {
    return dynamic_cast<ingame::TDesktopImg*>(ScreenForm("Deska pro background"));
}

}  // namespace

bool GameMultiplayerScreens::TeamFormOpen() {
    shell::TDXForm* form = ScreenForm("TeamForm");
    return form && form->visible;
}

void GameMultiplayerScreens::RunTeamForm() {
    if (shell::TDXForm* form = ScreenForm("TeamForm")) form->ShowModal();
}

void GameMultiplayerScreens::ShowMultiDebriefing(bool) {
    if (shell::TDXForm* form = ScreenForm("MultiDebriefing")) form->Show();
}

void GameMultiplayerScreens::HideDesktopImage() {
    if (ingame::TDesktopImg* desktop = DesktopImage(); desktop && desktop->image) desktop->HideImage();
}

void GameMultiplayerScreens::ShowDesktopImage() {
    if (ingame::TDesktopImg* desktop = DesktopImage(); desktop && desktop->image) desktop->image->Show();
}

}  // namespace wiring

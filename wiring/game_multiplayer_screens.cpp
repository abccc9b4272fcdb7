#include "wiring/game_multiplayer_screens.h"

#include "engine/display_cells.h"
#include "frontend/debrief_graphs.h"
#include "frontend/multi_debriefing.h"
#include "frontend/multi_debug_form.h"
#include "frontend/team_form.h"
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

void GameMultiplayerScreens::MakeTestForm() {
    if (testForm_.Get() || !shell::WidgetState.desktop) return;
    testForm_ = shell::ControlHandle<frontend::TMultiDebugForm>(shell::TDXControl::Create<frontend::TMultiDebugForm>(
        shell::WidgetState.desktop, 0, 0, engine::DisplayState.screenWidth, engine::DisplayState.screenHeight,
        "MultiDebugForm"));
}

void GameMultiplayerScreens::SetTestFormReturnToLobby() {
    // Made here too: the game start makes the page once a run, and the page may belong to screens installed before.
    MakeTestForm();
    frontend::TMultiDebugForm* page = testForm_.Get();
    if (!page) return;
    auto* active = dynamic_cast<shell::TDXForm*>(shell::WidgetState.activeForm);
    if (active != page) page->returnForm = shell::ControlHandle<shell::TDXForm>(active);
}

void GameMultiplayerScreens::ShowTestForm() {
    MakeTestForm();
    if (frontend::TMultiDebugForm* page = testForm_.Get()) page->Show();
}

bool GameMultiplayerScreens::TeamFormOpen() {
    shell::TDXForm* form = ScreenForm("TeamForm");
    return form && form->visible;
}

void GameMultiplayerScreens::RunTeamForm() {
    shell::TDXForm* form = ScreenForm("TeamForm");
    if (form == nullptr) return;
    // The multiplayer game's team is no script's: the form runs empty.
    if (auto* team = dynamic_cast<frontend::TTeamForm*>(form)) team->Clear();
    form->ShowModal();
}

void GameMultiplayerScreens::ShowMultiDebriefing(bool wonInMultiplayer) {
    shell::TDXForm* form = ScreenForm("MultiDebriefing");
    if (auto* debrief = dynamic_cast<frontend::TMultiDebrief*>(form))
        frontend::ShowMultiDebriefing(*debrief, wonInMultiplayer);
    else if (form)
        form->Show();
}

void GameMultiplayerScreens::SetDebriefingMapName(std::u16string_view name) {
    frontend::MultiDebriefMapName(name);
}

void GameMultiplayerScreens::CreateDebriefIcons(shell::TDXControl* owner) {
    // The icons are drawn from the look's sheet at once: the diplomacy window shows them without a refresh of its own.
    frontend::CreateDebriefIcons(owner);
    frontend::RefreshDebriefIcons();
}

void GameMultiplayerScreens::FreeDebriefIcons() {
    frontend::FreeDebriefIcons();
}

shell::TDXImage* GameMultiplayerScreens::DebriefIcon(int32_t kind, int32_t side) {
    return frontend::DebriefIcon(kind, side);
}

void GameMultiplayerScreens::HideDesktopImage() {
    ingame::TDesktopImg* desktop = DesktopImage();
    if (!desktop) return;
    if (desktop->image) desktop->HideImage();
    // The main menu leaves the desktop form shown under the create/join form and the lobby; it is a form of the menu
    // screen mode, which no game form may be shown beside.
    if (desktop->visible) desktop->Hide();
}

void GameMultiplayerScreens::ShowDesktopImage() {
    if (ingame::TDesktopImg* desktop = DesktopImage(); desktop && desktop->image) desktop->image->Show();
}

}  // namespace wiring

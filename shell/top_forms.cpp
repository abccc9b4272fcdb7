#include "shell/top_forms.h"

#include <filesystem>
#include <utility>

#include "engine/display_cells.h"
#include "platform/paths.h"
#include "shell/command_line.h"
#include "shell/dx_widgets.h"
#include "shell/main_window.h"
#include "shell/screen_modes.h"
#include "shell/video_forms.h"

namespace shell {

// The menu layouts are 800 x 600; the title form keeps that size on every screen.
const std::array<TopFormEntry, TopFormCount> TopFormTable = {{
    {TopForm::DemoMenu, "TDemoMenu", "DemoMenu", 0, 0, TopFormSize::Screen, 0, 0},
    {TopForm::MainMenu, "TMainMenu", "MainMenu", 0, 0, TopFormSize::Screen, 0, 0},
    {TopForm::MainMenuVer2, "TMainMenu_ver2", "MainMenu", 0, 0, TopFormSize::Screen, 0, 0},
    {TopForm::TitleForm, "TTitleForm", "TitleForm", 0, 0, TopFormSize::Fixed, 800, 600},
    {TopForm::GameScreen, "TGameScreen", "GameScreen", 0, 0, TopFormSize::Screen, 0, 0},
    {TopForm::VideoForm, "TVideoForm", "VideoForm", 0, 0, TopFormSize::Empty, 0, 0},
    {TopForm::TestForm, "TTestForm", "TestForm", 0, 0, TopFormSize::Screen, 0, 0},
    {TopForm::Console, "TConsoleForm", "Console", 0, 0, TopFormSize::ScreenWidthFixedHeight, 0, 306},
    {TopForm::CampForm, "TCampForm", "CampForm", 0, 0, TopFormSize::Screen, 0, 0},
}};

TTopForms TopForms;
ControlHandle<TDXForm> CreateJoinForm;

namespace {

TopFormFactoryHook gTopFormFactoryHook;
ShowMainMenuHook gShowMainMenuHook;
StopClientHook gStopClientHook;

// The choice goes by the enum value; the entry's className is not consulted. Entries without a
// case of their own, TopForm::MainMenu among them, become a plain TDXForm.
TDXForm* MakeStandInForm(const TopFormEntry& entry, TDXControl* desktop, int32_t left, int32_t top, int32_t width,
                         int32_t height) {
    switch (entry.form) {
        case TopForm::MainMenuVer2:
            return TDXControl::Create<TMainMenuStandIn>(desktop, left, top, width, height, entry.name);
        case TopForm::VideoForm: return TDXControl::Create<TVideoForm>(desktop, left, top, width, height, entry.name);
        case TopForm::TestForm: return TDXControl::Create<TTestForm>(desktop, left, top, width, height, entry.name);
        default: return TDXControl::Create<TDXForm>(desktop, left, top, width, height, entry.name);
    }
}

void StandInShowMainMenu() {
    if (TDXForm* menu = TopForms.Get(TopForm::MainMenuVer2)) menu->Show();
}

}  // namespace

// Handing back the old hook lets a caller restore it later. A new hook affects only later
// CreateTopForms calls; forms already made stay as they are.
TopFormFactoryHook SetTopFormFactoryHook(TopFormFactoryHook hook) {
    return std::exchange(gTopFormFactoryHook, std::move(hook));
}

void TMainMenuStandIn::FormCreate() {
    requiredScreenMode = ScreenModeMenu;
    auto* picture = TDXControl::Create<TDXImage>(this, StartupSwitches.menuOffsetX, StartupSwitches.menuOffsetY, 800,
                                                 600, "MainMenuPicture");
    picture->LoadImage(MainMenuPicture, -1);
}

// Sizes are worked out once, from the screen as it is now. On a 1024 x 768 screen the console
// becomes 1024 x 306, the title form 800 x 600 and the video form 0 x 0.
void CreateTopForms() {
    TDXControl* desktop = WidgetState.desktop;
    const int32_t screenW = engine::DisplayState.screenWidth, screenH = engine::DisplayState.screenHeight;
    for (const TopFormEntry& entry : TopFormTable) {
        int32_t width = 0, height = 0;
        switch (entry.size) {
            case TopFormSize::Screen:
                width = screenW;
                height = screenH;
                break;
            case TopFormSize::Fixed:
                width = entry.width;
                height = entry.height;
                break;
            case TopFormSize::ScreenWidthFixedHeight:
                width = screenW;
                height = entry.height;
                break;
            // The video form can start at 0 x 0 because it takes the screen's size when it is
            // shown.
            case TopFormSize::Empty: break;
        }
        TDXForm* form =
            gTopFormFactoryHook ? gTopFormFactoryHook(entry, desktop, entry.left, entry.top, width, height) : nullptr;
        if (!form) form = MakeStandInForm(entry, desktop, entry.left, entry.top, width, height);
        TopForms.forms[static_cast<size_t>(entry.form)] = ControlHandle<TDXForm>(form);
        if (entry.form == TopForm::Console) ConsoleCells.form = ControlHandle<TDXControl>(form);
    }
}

ShowMainMenuHook SetShowMainMenuHook(ShowMainMenuHook hook) {
    return std::exchange(gShowMainMenuHook, std::move(hook));
}

void ShowMainMenu() {
    if (gShowMainMenuHook)
        gShowMainMenuHook();
    else
        StandInShowMainMenu();
}

StopClientHook SetStopClientHook(StopClientHook hook) {
    return std::exchange(gStopClientHook, std::move(hook));
}

void StopMultiplayerClient() {
    if (gStopClientHook) gStopClientHook();
}

// The order of the tests is the priority: with both the host and join switches set, the result is
// HostGame, and the demo menu wins even when the intro is present.
FirstForm ChooseFirstForm(bool introPresent) {
    if (StartupSwitches.hostAtStart) return FirstForm::HostGame;
    if (StartupSwitches.joinAtStart) return FirstForm::JoinGame;
    if (StartupSwitches.demoMenu) return FirstForm::DemoMenu;
    if (!StartupSwitches.skipIntro && introPresent) return FirstForm::IntroVideo;
    return FirstForm::MainMenu;
}

bool FirstIntroPresent() {
    // With the error code overload a failed lookup gives false instead of an exception, so the
    // intro is passed over. The folder and name are joined as they stand, so the folder must end
    // in a separator.
    std::error_code error;
    return std::filesystem::is_regular_file(platform::ProgramFolder() + FirstIntroVideo, error);
}

void ShowFirstForm(FirstForm first) {
    switch (first) {
        case FirstForm::HostGame:
        case FirstForm::JoinGame:
            ShowMainMenu();
            if (TDXForm* menu = TopForms.Get(TopForm::MainMenuVer2)) menu->Command(OpenCreateJoinCommand);
            // Read only after the menu has handled its command, so that a form set during that
            // command is found.
            if (TDXForm* createJoin = CreateJoinForm.Get())
                createJoin->Command(first == FirstForm::HostGame ? CreateGameCommand : JoinGameCommand);
            return;
        case FirstForm::DemoMenu:
            if (TDXForm* demo = TopForms.Get(TopForm::DemoMenu)) demo->Show();
            return;
        case FirstForm::IntroVideo:
        case FirstForm::MainMenu: break;
    }
    // Null when there is no video form or a factory made one of another class; the main menu then
    // comes up even if the intro was chosen.
    auto* video = dynamic_cast<TVideoForm*>(TopForms.Get(TopForm::VideoForm));
    if (video) {
        video->firstVideo = FirstIntroVideo;
        video->step = 0;
    }
    if (first == FirstForm::IntroVideo && video) {
        video->nextForm = ControlHandle<TDXControl>(TopForms.Get(TopForm::MainMenuVer2));
        video->Show();
    } else {
        ShowMainMenu();
    }
}

// Relies on each Hide changing the active form. The limit ends the loop if a form stays active or
// others keep taking its place, and the cell is then cleared by force; a limit of 0 clears it
// without hiding anything.
void HideActiveForms(int32_t limit) {
    for (int32_t n = 0; n < limit; ++n) {
        TDXControl* form = WidgetState.activeForm;
        if (!form) return;
        form->Hide();
    }
    WidgetState.activeForm = nullptr;
}

// The name must match exactly, case included. Two table entries share the name "MainMenu", so this
// cannot tell them apart.
bool ActiveFormIs(std::string_view name) {
    const TDXControl* form = WidgetState.activeForm;
    return form != nullptr && form->visible && form->name == name;
}

void ResetTopForms() {
    TopForms = {};
    CreateJoinForm = {};
    gTopFormFactoryHook = {};
    gShowMainMenuHook = {};
    gStopClientHook = {};
}

}  // namespace shell

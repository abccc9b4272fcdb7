/*
 * Puts up a menu of test buttons, a list of profiles and a list of test missions, from which
 * games, video sequences, tools and other screens are started. Pressed buttons arrive in Command
 * as ids, function keys in KeyDown, and a time demo asked for on the command line starts from
 * Tick. Games take one path: StartTestGame hides the menu, sets the hook that brings it back, and
 * only then calls calls.startGame. Sequences return through the video form's nextForm instead. The
 * profile list is read again on each show, the test list when the form is created.
 */
#include "frontend/demo_menu.h"

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/data_setup.h"
#include "core/file_list.h"
#include "core/log_channels.h"
#include "core/path_services.h"
#include "core/text_sources.h"
#include "engine/display_cells.h"
#include "engine/font_list.h"
#include "engine/sound_calls.h"
#include "frontend/image_sizes.h"
#include "frontend/main_menu.h"
#include "frontend/profile_form.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/hint_panel.h"
#include "net/diplomacy_form.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/window.h"
#include "shell/command_line.h"
#include "shell/dx_canvas.h"
#include "shell/dx_widgets.h"
#include "shell/main_window.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/top_forms.h"
#include "shell/video_forms.h"
#include "world/game_state.h"

namespace frontend {

using shell::TDXControl;
using shell::TDXGenericButton;

// Raised before the time demo starts and not lowered in this code, so a menu that comes back after
// the game does not start the demo again.
bool TimeDemoStarted = false;

namespace {

constexpr const char16_t* QueryTestText = u"Query test: either answer closes the box.";

// A top-level form of the desktop.
template <class T>
T* FindTopLevel(const std::function<bool(T&)>& wanted) {
    // Looks at the desktop's direct children only and gives the first one that has the type and
    // passes the test; without a desktop or a match the result is null.
    TDXControl* desktop = shell::WidgetState.desktop;
    if (!desktop) return nullptr;
    for (TDXControl* child : desktop->children) {
        auto* form = dynamic_cast<T*>(child);
        if (form && wanted(*form)) return form;
    }
    return nullptr;
}

// An index of -1 or one past the end gives an empty text, so callers may ask without a selection.
// The list holds UTF-16, while names and paths here are UTF-8.
std::string ItemText(const shell::TDXListBox& list) {
    if (list.selection < 0 || list.selection >= list.items.Count()) return {};
    return platform::Utf16ToUtf8(list.items.Get(list.selection));
}

}  // namespace

// The set is built on the first call and shared afterwards. The game is started before its screen
// is shown, and without a game screen the call does nothing.
const DemoMenuCalls& DefaultDemoMenuCalls() {
    static const DemoMenuCalls calls{
        [](int32_t kind, const std::string& name) {
            // The desktop picture a sequence's end may have left behind the menu is not in the game's screen mode.
            if (ingame::TDesktopImg* desktopImage = DesktopImageForm()) desktopImage->Hide();
            ingame::TGameScreen* screen = ingame::GameScreen();
            if (!screen) return;
            screen->StartGame(kind, name);
            screen->Show();
        },
    };
    return calls;
}

TDXGenericButton* TDemoMenu::AddButton(const std::string& buttonName, int32_t x, int32_t y, int32_t w, int32_t h,
                                       int32_t command) {
    auto* button = Create<TDXGenericButton>(this, x, y, w, h, buttonName);
    button->SetCommand(command);
    return button;
}

TDXGenericButton* TDemoMenu::AddNamedButton(const std::string& buttonName, int32_t command) {
    auto* button = CreateNamed<TDXGenericButton>(this, buttonName);
    button->SetCommand(command);
    return button;
}

void TDemoMenu::FormCreate() {
    requiredScreenMode = shell::ScreenModeMenu;
    screenSizeButton = AddButton("Bt7", 0, 30, 200, 20, DemoCommand::ScreenSize);
    screenSizeButton->SetCaption(u"Brenko test");
    creditsButton = AddNamedButton("MainMenuTech2", DemoCommand::Credits);
    queryTestButton = AddNamedButton("Yrsel", DemoCommand::QueryTest);
    sequenceTest1 = AddButton("Video seq1", 250, 390, 200, 20, DemoCommand::SequenceTest1);
    sequenceTest2 = AddButton("Video seq2", 250, 410, 200, 20, DemoCommand::SequenceTest2);
    for (int32_t i = 0; i < DemoSequenceCount; ++i) {
        // The buttons stand edge to edge, 50 pixels apart: i = 1 makes "am2" at x 250. The command
        // is the first id plus i, which Command turns back into the number.
        const std::string number = std::to_string(i + 1);
        amSequences[i] = AddButton("am" + number, 200 + 50 * i, 430, 50, 20, DemoCommand::FirstAmSequence + i);
    }
    for (int32_t i = 0; i < DemoSequenceCount; ++i) {
        const std::string number = std::to_string(i + 1);
        ruSequences[i] = AddButton("ru" + number, 200 + 50 * i, 450, 50, 20, DemoCommand::FirstRuSequence + i);
    }
    menuButton = AddButton("Menu", 250, 500, 200, 25, DemoCommand::MainMenu);
    rebuildButton = AddButton("Rebuild img sizes", 250, 550, 200, 25, DemoCommand::RebuildImageSizes);
    fontSurveyButton = AddButton("Vexkovo sexy video", 250, 600, 200, 25, DemoCommand::FontSurvey);
    menu2Button = AddButton("Menu2", 0, 500, 200, 25, DemoCommand::MainMenu2);
    quitButton = AddNamedButton("MainMenuQuitBtn", DemoCommand::Quit);
    newProfileButton = AddNamedButton("MainMenuNewProfBtn", DemoCommand::NewProfile);
    newProfileEdit = CreateNamed<shell::TDXEdit>(this, "MainMenuNewProfEd");
    profileList = CreateNamed<shell::TDXListBox>(this, "MainMenuProfLst");
    profileList->onChange = [this](shell::TDXListBox*) { OnProfileChosen(); };
    loadSavedButton = AddNamedButton("MainMenuLoadSavedGame", DemoCommand::LoadSavedGame);
    startTestButton = AddNamedButton("MainMenuLoadGame", DemoCommand::StartTestMission);
    testList = CreateNamed<shell::TDXListBox>(this, "MainMenuTestLst");
    campaignButton = AddNamedButton("MainMenuCampaign", DemoCommand::Campaign);
    // Made from the same name as the campaign button before it, so the order of these two lines
    // decides which of them lies on top.
    secondDevButton = AddNamedButton("MainMenuCampaign", DemoCommand::SecondDevMission);
    // Put in the lower right corner of the form's present size; FitToScreen moves it there again
    // when the size changes.
    logo = Create<shell::TDXImage>(this, width - DemoLogoWidth, height - DemoLogoHeight, DemoLogoWidth, DemoLogoHeight,
                                   "LogaImage");
    logo->LoadImage(DemoLogoPicture, -1);
    multiplayerButton = AddNamedButton("MainMenuMPLayerBtn", DemoCommand::Multiplayer);
    firstDevButton = AddNamedButton("MainMenuTech1", DemoCommand::FirstDevMission);
    // Needs testList, so it runs after the controls are made.
    LoadTestList();
}

void TDemoMenu::Draw() {
    canvas->FillRect(0, 0, 0, width, height);
}

// The screen mode may have changed while the menu was hidden, so the size is taken again first.
// The focus is dropped on each show, which is why the hook in StartTestGame gives it back after
// its Show and not before.
void TDemoMenu::FormShow() {
    FitToScreen();
    ingame::MultiFrameHookOn = false;
    RefreshProfileList();
    SetFocus(nullptr);
    testList->UpdateSelection();
}

void TDemoMenu::Tick() {
    if (!shell::DisplaySwitches.timeDemo || TimeDemoStarted) return;
    // Set before the start, so that a later Tick cannot start the mission a second time.
    TimeDemoStarted = true;
    // The time demo is asked for on the command line and has nothing to show without its mission: the run ends.
    const std::string& name = shell::StartupSwitches.demoName;
    if (name.empty()) core::FatalError("TIMEDEMO needs the name of a mission after it (TIMEDEMO Drill)");
    const std::string refusal = StartNamedMission(name);
    if (!refusal.empty())
        core::FatalError("TIMEDEMO: " + refusal + " (" + TestMissionListFile +
                         " beside the game lists the test missions)");
}

// F3 opens the load form, F5 plays a test sound and F1 shows the diplomacy form; other keys do
// nothing.
void TDemoMenu::KeyDown(int32_t key, int32_t) {
    switch (key) {
        case platform::VkF3: LoadSavedGame(); break;
        case platform::VkF5: {
            engine::SoundCalls& sounds = engine::CurrentSoundCalls();
            // The id that Play returns ties the fade step and the stop to this sound. The sleep
            // blocks the thread, so the menu stands still for DevSoundMs before the sound is
            // stopped.
            const int32_t id = sounds.Play(DevSound, false, 0, false);
            sounds.SetFadeStep(id, DevSoundFadeStep);
            platform::Sleep(DevSoundMs);
            sounds.Stop(id, true);
            break;
        }
        case platform::VkF1: net::ShowDiplomacyForm(); break;
        default: break;
    }
}

// The two runs of sequence ids are tested before the switch, because their length follows
// DemoSequenceCount. The file number is the distance from the first id plus one: FirstAmSequence +
// 1 plays AM\HMV2.seq.
void TDemoMenu::Command(int32_t id) {
    if (id >= DemoCommand::FirstAmSequence && id < DemoCommand::FirstAmSequence + DemoSequenceCount) {
        PlaySequence(true,
                     core::VideoFolder() + "AM\\HMV" + std::to_string(id - DemoCommand::FirstAmSequence + 1) + ".seq");
        return;
    }
    if (id >= DemoCommand::FirstRuSequence && id < DemoCommand::FirstRuSequence + DemoSequenceCount) {
        PlaySequence(false,
                     core::VideoFolder() + "Ru\\HMV" + std::to_string(id - DemoCommand::FirstRuSequence + 1) + ".seq");
        return;
    }
    switch (id) {
        case DemoCommand::ScreenSize: ToggleScreenSize(); break;
        case DemoCommand::QueryTest: {
            const std::array<std::u16string, 2> answers = {QueryTestFirstAnswer, QueryTestSecondAnswer};
            ingame::ShowQuery(QueryTestText, answers, true);
            break;
        }
        case DemoCommand::SequenceTest1: PlaySequence(true, DevSequence1); break;
        case DemoCommand::SequenceTest2: PlaySequence(false, DevSequence2); break;
        case DemoCommand::MainMenu:
        case DemoCommand::MainMenu2:
            Hide();
            shell::ShowMainMenu();
            break;
        case DemoCommand::RebuildImageSizes:
            // RunTool catches a platform::Error itself, so the Show below is reached also when the
            // rebuild fails in that way.
            Hide();
            RunTool([] { RebuildImageSizes(); });
            Show();
            break;
        case DemoCommand::Credits:
            // The credits show the main menu when they hide (this menu when there is none).
            if (shell::TDXForm* credits = shell::TopForms.Get(shell::TopForm::TitleForm)) {
                // Hidden only once the credits form is known to exist; otherwise the menu would
                // vanish with nothing in its place.
                Hide();
                credits->Show();
            }
            break;
        case DemoCommand::FontSurvey: RunTool(engine::ListUsedFonts); break;
        case DemoCommand::Quit: shell::CloseMainWindow(); break;
        case DemoCommand::NewProfile: MakeNewProfile(); break;
        case DemoCommand::LoadSavedGame: LoadSavedGame(); break;
        case DemoCommand::StartTestMission:
            // The returned reason can be dropped here, because StartNamedMission has already
            // logged it.
            if (testList->selection >= 0) StartNamedMission(ItemText(*testList));
            break;
        case DemoCommand::SecondDevMission: {
            const bool shift =
                (platform::CurrentWindowSystem().GetKeyState(platform::VkShift) & platform::KeyHeld) != 0;
            // Shift held at the moment of the press selects the second mission, otherwise this
            // button starts the same one as FirstDevMission. The state is masked with KeyHeld
            // because it carries more than the held bit.
            StartTestGame(0, shift ? SecondDevMission : FirstDevMission);
            break;
        }
        case DemoCommand::Multiplayer:
            Hide();
            // The main menu is shown first and then given the create-or-join command directly, as
            // if it had been chosen there.
            shell::ShowMainMenu();
            if (shell::TDXForm* menu = shell::TopForms.Get(shell::TopForm::MainMenuVer2))
                menu->Command(shell::OpenCreateJoinCommand);
            break;
        case DemoCommand::FirstDevMission: StartTestGame(0, FirstDevMission); break;
        // The campaign button lies under the second development mission's.
        case DemoCommand::Campaign:
        default: break;
    }
}

// The kind passes straight to the game: this menu uses 0 with a mission's name and 3 with the name
// of a saved game. StartNamedMission checks a name first; the development missions and saved games
// come here directly.
void TDemoMenu::StartTestGame(int32_t kind, const std::string& name) {
    // Showing the menu drops whatever focus the game left behind; the control of the menu the player was using (the
    // test list after a click on it) takes the keys again when the game ends, so the arrows go on moving its line.
    shell::TDXControl* focus = shell::WidgetState.focus;
    // Only a direct child of this menu is remembered. With the focus anywhere else the handle is
    // empty and the hook leaves the focus alone.
    const shell::ControlHandle<shell::TDXControl> used(focus != nullptr && focus->parent == this ? focus : nullptr);
    Hide();
    // Set before startGame, so it is in place however soon the game ends. It holds handles instead
    // of plain pointers, since the menu or the control may be gone by then; both are tested for
    // null before use.
    ingame::SetEndOfGameHook([menu = shell::ControlHandle<TDemoMenu>(this), used] {
        TDemoMenu* shown = menu.Get();
        if (shown == nullptr) return;
        shown->Show();
        shell::TDXControl* control = used.Get();
        // The focus returns only if the menu did become visible and the control can still be used.
        if (shown->visible && control != nullptr && control->visible && control->enabled)
            shell::TDXControl::SetFocus(control);
    });
    calls.startGame(kind, name);
}

// Gives an empty text when the mission was started, otherwise the reason it was not. The reason is
// logged as well, and Tick makes it the message that ends the run.
std::string TDemoMenu::StartNamedMission(const std::string& name) {
    std::string refusal;
    // The name becomes a folder of the game pack; a line of a file must not reach outside the missions.
    if (!core::IsSafeDataName(name)) {
        refusal = "Test mission not started, unsafe name: " + name;
    } else if (!core::GamePakHasEntry("Missions\\" + name + "\\description.txt")) {
        // A name the game pack has no mission of would end the run at the search for its speech pack.
        refusal = "Test mission not started, no such mission: " + name;
    }
    if (!refusal.empty()) {
        core::WriteLog(core::LogMulti2, refusal);
        return refusal;
    }
    StartTestGame(0, name);
    return "";
}

// The list is emptied first, so a file that is absent or cannot be read leaves it empty without a
// message.
void TDemoMenu::LoadTestList() {
    testList->Clear();
    const std::optional<std::filesystem::path> file =
        platform::ResolveExisting(platform::ProgramFolder() + TestMissionListFile);
    if (!file) return;
    std::vector<uint8_t> bytes;
    try {
        bytes = platform::ReadFileBytes(*file);
    } catch (const platform::Error&) {
        return;
    }
    for (const std::string& line : core::SplitTextLines(bytes)) testList->items.Add(platform::Utf8ToUtf16(line));
    // For a file without lines this index points past the end; ItemText then answers with an empty
    // text.
    testList->selection = 0;
    testList->UpdateSelection();
}

void TDemoMenu::RefreshProfileList() {
    // Reading the folders again never changes the current profile: only the player's choice of a line does.
    refreshingProfiles_ = true;
    profileList->Clear();
    const core::TFileList folders = core::ListFolderFiles(ProfilesFolder(), "", "*");
    const std::string current = world::GetProfileName();
    // Stays -1, no line selected, when the current profile has no folder in the list.
    int32_t selected = -1;
    for (size_t i = 0; i < folders.Count(); ++i) {
        const std::string& folder = folders.Get(i).name;
        if (folder == "." || folder == "..") continue;
        if (folder == current) selected = profileList->items.Count();
        profileList->items.Add(platform::Utf8ToUtf16(folder));
    }
    profileList->selection = selected;
    profileList->UpdateSelection();
    // Lowered only after UpdateSelection, so that a change reported while the list is rebuilt is
    // ignored by OnProfileChosen.
    refreshingProfiles_ = false;
}

void TDemoMenu::OnProfileChosen() {
    // The list is being rebuilt, so this is not the player's choice.
    if (refreshingProfiles_) return;
    const std::string chosen = ItemText(*profileList);
    // A folder made by hand may name no profile: it is listed but never made current.
    if (world::IsProfileName(chosen)) world::SetProfileName(chosen);
}

// The new profile appears in the list but does not become current: the refresh selects whatever
// world::GetProfileName gives, and that is not changed here.
void TDemoMenu::MakeNewProfile() {
    const std::string typed = newProfileEdit->text;
    // The box takes any text; the folder is made only for a name the profile editor would have let through.
    if (!IsTypedProfileName(typed)) return;
    core::ForceDirectories(ProfileFolder(typed));
    RefreshProfileList();
}

void TDemoMenu::LoadSavedGame() {
    shell::TDXForm* form = FindTopLevel<shell::TDXForm>([](shell::TDXForm& f) { return f.name == "LoadForm"; });
    // A cast of null gives null, so the test below covers both an absent form and one without this
    // interface.
    auto* access = dynamic_cast<ingame::LoadFormAccess*>(form);
    // A load form that cannot be asked for its choice starts nothing.
    if (!access) return;
    access->SetSaveMode(false);
    const int32_t result = form->ShowModal();
    const std::string chosen = access->ChosenName();
    // A game starts only when the form was closed with OkText and a name was chosen; cancelling
    // leaves the menu as it was.
    if (result == ingame::OkText && !chosen.empty()) StartTestGame(3, chosen);
}

// There may be two video forms on the desktop, told apart by their fullScreen flag. If the wanted
// one does not exist, the menu simply stays.
void TDemoMenu::PlaySequence(bool fullScreen, const std::string& script) {
    shell::TVexSeqForm* form =
        FindTopLevel<shell::TVexSeqForm>([fullScreen](shell::TVexSeqForm& f) { return f.fullScreen == fullScreen; });
    if (!form) return;
    Hide();
    try {
        form->StartSequence(script);
    } catch (const platform::Error& e) {
        // The menu was hidden before the script was read, so it must return before the message is
        // shown, or nothing would be left to go back to.
        Show();
        ingame::ShowQuery(platform::Utf8ToUtf16(e.what()), ingame::QueryOk, true);
        return;
    }
    // Clears what an earlier use of the form may have left, and names this menu as the form to
    // follow the sequence.
    form->followUpSave.clear();
    form->nextForm = shell::ControlHandle<TDXControl>(this);
    form->Show();
}

// The size is a reference into the shared table, so the new value also holds for later switches to
// the menu mode. Any size other than the small one becomes small. The mode is switched before
// FitToScreen, which reads the resulting screen size.
void TDemoMenu::ToggleScreenSize() {
    shell::ScreenModeSize& size = shell::ScreenModes.sizes[shell::ScreenModeMenu];
    const bool small = size.width == SmallMenuWidth && size.height == SmallMenuHeight;
    size = small ? shell::ScreenModeSize{LargeMenuWidth, LargeMenuHeight}
                 : shell::ScreenModeSize{SmallMenuWidth, SmallMenuHeight};
    shell::SwitchScreenMode(shell::ScreenModeMenu);
    FitToScreen();
}

void TDemoMenu::FitToScreen() {
    const int32_t screenWidth = engine::DisplayState.screenWidth, screenHeight = engine::DisplayState.screenHeight;
    SetBounds(0, 0, screenWidth, screenHeight);
    logo->SetBounds(screenWidth - DemoLogoWidth, screenHeight - DemoLogoHeight, DemoLogoWidth, DemoLogoHeight);
}

// Returns normally after a platform::Error, having shown its text in a box; other exceptions pass
// on to the caller.
void TDemoMenu::RunTool(const std::function<void()>& tool) {
    try {
        tool();
    } catch (const platform::Error& e) {
        ingame::ShowQuery(platform::Utf8ToUtf16(e.what()), ingame::QueryOk, true);
    }
}

}  // namespace frontend

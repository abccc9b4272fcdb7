/*
 * Runs the menu from which the front end's dialogs, the campaign and the games are reached.
 * Creation makes the controls and the dialogs with empty bounds and keeps handles to them; each
 * show switches to the menu's look, lays the controls out if that look is new to them and
 * refreshes the picture and the profile's name. A command then hides the menu, runs a modal dialog
 * and shows it again, or hands over to another form that comes back later. The interface index is
 * shared with the campaign, so it is set again at each show.
 */
#include "frontend/main_menu.h"

#include <vector>

#include "core/file_list.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "frontend/campaign_form.h"
#include "frontend/campaign_start.h"
#include "frontend/console_form.h"
#include "frontend/credits_roll.h"
#include "frontend/demo_menu.h"
#include "frontend/profile_form.h"
#include "frontend/side_choice.h"
#include "gameflow/game_end.h"
#include "gameflow/saved_games.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/dialogs/save_deletion.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/hint_panel.h"
#include "net/create_join_form.h"
#include "platform/text.h"
#include "shell/dx_canvas.h"
#include "shell/image_widgets.h"
#include "shell/main_window.h"
#include "shell/screen_modes.h"
#include "world/character_names.h"
#include "world/game_state.h"

namespace frontend {

using shell::OElement;
using shell::TDXControl;
using shell::TDXImageButton;

// An entry's index is its button's position less one. The entry without an element holds the
// fourth place, so that "options", "credits" and "quit" stay at positions 5, 6 and 7.
const std::array<MainMenuButton, 7> MainMenuButtons = {{
    {"current user", ProfileCommand},
    {"campaign", CampaignCommand},
    {"multiplayer", MultiplayerCommand},
    {nullptr, UnusedButtonCommand},
    {"options", OptionsCommand},
    {"credits", CreditsCommand},
    {"quit", QuitCommand},
}};

namespace {

// The four handles are filled by the menu's FormCreate and read through the functions near the
// end, which lets code outside the class reach the forms. Creating a second menu would replace
// them all.
shell::ControlHandle<TMainMenu_ver2> mainMenu;
shell::ControlHandle<TProfile> profileDialog;
shell::ControlHandle<TChoiceSide> sideChoiceDialog;
shell::ControlHandle<TSkirmish> skirmishDialog;

// The interface definitions that follow the interface index: the picture sizes, the templates and the composites.
void ReloadInterfaceDefinitions() {
    // The older definition files of the interface have no loader of their own: all of them are in the three below.
    shell::LoadImageSizes();
    shell::LoadUITemplates(shell::UITemplateState.templates);
    shell::LoadUIComponents();
}

// Whether the profile's saved games hold the interrupted game's pack.
bool InterruptSavePresent() {
    const core::TFileList saves = core::ListFolderFiles(flow::SaveRoot(flow::InterruptSaveName), "*.tvp", "");
    for (size_t i = 0; i < saves.Count(); ++i)
        if (platform::EqualsFolded(saves.Get(i).name, InterruptSaveFile)) return true;
    // An empty listing ends here too, and CampaignRoad then goes to the side choice without a
    // question.
    return false;
}

}  // namespace

// --- TMainMenu_ver2 ---

void TMainMenu_ver2::FormCreate() {
    requiredScreenMode = shell::ScreenModeMenu;
    userElement = OElement{};
    // The bounds stay empty here because the sizes come from the template, which FormShow reads
    // once the menu's look is in force.
    controls[0] = Create<shell::TDXImageFrame>(this, 0, 0, 0, 0, std::string(MainMenuTemplate) + ":|window");
    // The position is both the index in controls and the number in the name: position 2 becomes
    // "MainMenu:|$bt2". Slot 0 belongs to the frame, so the loop starts at 1.
    for (size_t position = 1; position < controls.size(); ++position)
        controls[position] = Create<TDXImageButton>(this, 0, 0, 0, 0,
                                                    std::string(MainMenuTemplate) + ":|$bt" + std::to_string(position));
    // No look has the index -1, so the first FormShow is certain to lay the controls out.
    laidOutIndex = -1;
    mainMenu = shell::ControlHandle<TMainMenu_ver2>(this);

    // The dialogs are made in the desktop and not in the menu, so they can be on show while the
    // menu itself is hidden.
    TDXControl* desktop = shell::WidgetState.desktop;
    profileDialog = shell::ControlHandle<TProfile>(Create<TProfile>(desktop, 0, 0, 0, 0, "Profile"));
    sideChoiceDialog = shell::ControlHandle<TChoiceSide>(Create<TChoiceSide>(desktop, 0, 0, 0, 0, "Choose side"));
    // This form is kept in the shell's handle under the base class; the multiplayer command casts
    // it back to its own class.
    shell::CreateJoinForm = shell::ControlHandle<shell::TDXForm>(net::MakeCreateJoinForm(desktop));
    skirmishDialog = shell::ControlHandle<TSkirmish>(Create<TSkirmish>(desktop, 0, 0, 0, 0, "Skirmish"));
}

// The cast is not checked: it relies on FormCreate having put an image frame into slot 0. Before
// that the slot, and so the result, is null.
shell::TDXImageFrame* TMainMenu_ver2::Frame() const {
    return static_cast<shell::TDXImageFrame*>(controls[0]);
}

// A position above 7 makes at() throw, and so does a negative one, which turns into a huge size_t.
// Position 0 is the frame's slot, so callers count from 1.
TDXImageButton* TMainMenu_ver2::Button(int32_t position) const {
    return static_cast<TDXImageButton*>(controls.at(static_cast<size_t>(position)));
}

// With index 2 in force, the menu's show saves 2 and sets 0; a second show finds 0 already and
// leaves the saved 2 alone. Quitting passes that saved value in, which works because the parameter
// is a copy: the field is overwritten with 0 before the 2 is put in force.
void TMainMenu_ver2::SetInterfaceLook(int32_t index) {
    // The menu shows again after each of its dialogs, already in its own look: that keeps the index it remembered
    // from before, the one quitting restores.
    if (engine::InterfaceIndex != index) savedInterfaceIndex = engine::InterfaceIndex;
    engine::InterfaceIndex = index;
    // Done even when the index has not changed, so the definitions are read again at every show of
    // the menu.
    ReloadInterfaceDefinitions();
}

void TMainMenu_ver2::FormShow() {
    shell::SetMusicMode(false);
    SetInterfaceLook(MenuInterfaceIndex);

    // The line above has just set the menu's index, so this holds at the first show and stays
    // false as long as laidOutIndex keeps that value.
    if (engine::InterfaceIndex != laidOutIndex) {
        OElement window;
        shell::FindTemplateElement(MainMenuTemplate, "window", window);
        Frame()->SetElement(window, true);
        for (size_t i = 0; i < MainMenuButtons.size(); ++i) {
            const MainMenuButton& entry = MainMenuButtons[i];
            // Skipping inside the loop keeps the index in step with the positions: "options" at
            // index 4 still goes to button 5.
            if (!entry.element) continue;
            TDXImageButton* button = Button(static_cast<int32_t>(i) + 1);
            const std::string caption = platform::Utf16ToUtf8(core::GetText(entry.command));
            if (i == 0) {
                shell::FindTemplateElement(MainMenuTemplate, entry.element, userElement);
                userElement.caption = caption;
                button->SetElement(userElement, true);
            } else {
                OElement element;
                shell::FindTemplateElement(MainMenuTemplate, entry.element, element);
                element.caption = caption;
                button->SetElement(element, true);
            }
            button->SetCommandId(entry.command);
        }
        // The form takes the frame's size, so this has to follow the frame's SetElement, and the
        // centring has to follow the new size.
        SetBounds(left, top, Frame()->width, Frame()->height);
        CenterBySide();
        laidOutIndex = engine::InterfaceIndex;
    }

    if (ingame::TDesktopImg* desktopImage = DesktopImageForm()) {
        desktopImage->HideImage();
        desktopImage->ShowImage(MenuBackground);
    }
    // Stands outside the layout block because the profile can have changed between two shows that
    // share one layout.
    UpdateUserCaption();
}

void TMainMenu_ver2::UpdateUserCaption() {
    const std::u16string prefix = core::GetText(ProfileCommand) + u": ";
    std::u16string name = platform::Utf8ToUtf16(world::GetProfileName());
    TDXImageButton* button = Button(1);
    // Without a font nothing can be measured, and the name goes into the caption at full length.
    if (const engine::TDXFont* font = canvas->font) {
        // The prefix counts towards the width but only the name is cut. On a button 300 wide the
        // caption may take 250 pixels; a wider one is shortened step by step. A name that comes
        // back unchanged ends the loop, which would otherwise run forever.
        while (font->TextWidth(prefix + name) > button->width - UserCaptionMargin) {
            std::u16string shortened = world::ShortenName(name);
            if (shortened == name) break;
            name = std::move(shortened);
        }
    }
    button->caption = platform::Utf16ToUtf8(prefix + name);
    button->SetElement(userElement, true);
}

void TMainMenu_ver2::Command(int32_t id) {
    switch (id) {
        case MenuOkCommand: modalResult = MenuOkCommand; break;
        case ProfileCommand:
            Hide();
            // A missing dialog is passed over, and the menu simply comes back.
            if (TProfile* profile = ProfileDialog()) profile->ShowModal();
            UpdateUserCaption();
            Show();
            break;
        case CampaignCommand: CampaignRoad(); break;
        case OptionsCommand:
            Hide();
            // The profile's options, also before its first game has read them.
            flow::LoadGameOptions();
            // The options form belongs to the game screen. When either is missing, the menu hides
            // and shows again without a dialog.
            if (ingame::TGameScreen* screen = ingame::GameScreen()) {
                if (shell::TDXForm* options = screen->InGameForm("Options")) options->ShowModal();
            }
            Show();
            break;
        case MultiplayerCommand:
            // The cast gives null both for a missing form and for one of another class; the menu
            // then stays as it is, since it is hidden only inside this block.
            if (auto* createJoin = dynamic_cast<net::TCreateJoinRetunForm*>(shell::CreateJoinForm.Get())) {
                Hide();
                // The way back is set before the form shows. Unlike the modal dialogs, this one
                // returns at once from Show, so the menu is not shown again here.
                createJoin->SetReturnForm(this);
                createJoin->Show();
            }
            break;
        case CreditsCommand:
            // The credits show the menu again when they hide; without a credits form the menu stays.
            if (shell::TDXForm* credits = shell::TopForms.Get(shell::TopForm::TitleForm)) {
                Hide();
                if (ingame::TDesktopImg* desktopImage = DesktopImageForm()) desktopImage->Hide();
                credits->Show();
            }
            break;
        case QuitCommand:
            // The program's close procedure (the outro) when one is installed; else the window closes at once.
            if (!shell::CallCloseHook()) shell::CloseMainWindow();
            SetInterfaceLook(savedInterfaceIndex);
            modalResult = QuitCommand;
            break;
        default: break;
    }
}

// The answers stand in the order of ResumeAnswer (0) and StartAnewAnswer (1), so the two have to
// change together. The third one, cancel, falls to the default case and leaves the menu on show.
void TMainMenu_ver2::CampaignRoad() {
    const std::vector<std::u16string> answers = {core::GetText(ResumeText), core::GetText(StartAnewText),
                                                 core::GetText(ingame::CancelText)};
    if (InterruptSavePresent()) {
        switch (ingame::ShowQuery(core::GetText(ResumeQuestionText), answers, true)) {
            case ResumeAnswer: {
                // Without a game screen there is nowhere to play: the menu stays.
                ingame::TGameScreen* screen = ingame::GameScreen();
                if (!screen) return;
                if (ingame::TDesktopImg* desktopImage = DesktopImageForm()) desktopImage->Hide();
                Hide();
                // Set before the game begins, so that its end finds the way back to the menu.
                ingame::SetEndOfGameHook(ReturnToMainMenu);
                // A save that cannot be loaded stays for the next time: it goes only once its game has started.
                screen->PlaySavedGame(std::string(flow::InterruptSaveName));
                // No result is tested here, so the save is kept only if the call above leaves by
                // an exception.
                ingame::DeleteInterruptSave();
                screen->Show();
                return;
            }
            // Leaves the switch only, so the road goes on to the side choice below.
            case StartAnewAnswer: ingame::DeleteInterruptSave(); break;
            default: return;
        }
    }
    ChooseSide();
}

void TMainMenu_ver2::ChooseSide() {
    Hide();
    TChoiceSide* sides = SideChoiceDialog();
    // Without the dialog the result is the same as going back, which shows the menu again.
    const int32_t result = sides ? sides->ShowModal() : SideBack;
    TCampForm* campaign = CampaignForm();
    switch (result) {
        case SideBack: Show(); break;
        case SideAmerican:
        case SideRussian:
            if (!campaign) {
                Show();
                break;
            }
            // The side, the form to return to and the look are all set before the campaign shows.
            campaign->pendingSide = result == SideAmerican ? AmericanSide : RussianSide;
            campaign->returnForm = shell::ControlHandle<shell::TDXForm>(this);
            // The campaign's look, without touching the index the menu keeps.
            engine::InterfaceIndex = result == SideAmerican ? AmericanInterfaceIndex : RussianInterfaceIndex;
            ReloadInterfaceDefinitions();
            campaign->Show();
            break;
        case SideLoad: {
            if (campaign) campaign->returnForm = shell::ControlHandle<shell::TDXForm>(this);
            // The game screen's load form chooses a save of the profile; without a choice the menu comes back.
            ingame::TGameScreen* screen = ingame::GameScreen();
            shell::TDXForm* form = screen ? screen->InGameForm("LoadForm") : nullptr;
            // A cast across to a second base of the form. A null form gives a null access, so
            // inside the block below the form is known to exist.
            auto* access = dynamic_cast<ingame::LoadFormAccess*>(form);
            if (access) {
                access->SetSaveMode(false);
                const int32_t result = form->ShowModal();
                const std::string chosen = access->ChosenName();
                // Both are needed: the dialog closed with OK and a name chosen. Anything else
                // falls through to Show below.
                if (result == ingame::OkText && !chosen.empty()) {
                    // The break after this leaves the menu hidden while the game runs; the hook
                    // set in StartGameFromMenu brings it back.
                    StartGameFromMenu(3, chosen);
                    break;
                }
            }
            Show();
            break;
        }
        default: break;
    }
}

// --- The program-wide calls ---

TMainMenu_ver2* MainMenu() {
    return mainMenu.Get();
}
TProfile* ProfileDialog() {
    return profileDialog.Get();
}
TChoiceSide* SideChoiceDialog() {
    return sideChoiceDialog.Get();
}
TSkirmish* SkirmishDialog() {
    return skirmishDialog.Get();
}

// Looks through the desktop's direct children at each call instead of keeping a pointer, so the
// result follows forms being made or removed. The first match wins.
ingame::TDesktopImg* DesktopImageForm() {
    // The game screen makes it among the desktop's forms.
    if (TDXControl* desktop = shell::WidgetState.desktop)
        for (TDXControl* child : desktop->children)
            if (auto* form = dynamic_cast<ingame::TDesktopImg*>(child)) return form;
    return nullptr;
}

void ShowWithDesktopImage(shell::TDXControl* form) {
    if (ingame::TDesktopImg* desktopImage = DesktopImageForm()) desktopImage->Show();
    if (form) form->Show();
}

void ShowMainMenu() {
    ShowWithDesktopImage(MainMenu());
}

void ReturnToMainMenu() {
    if (PlayRejectSequence(MainMenu())) return;
    ShowMainMenu();
}

void StartGameFromMenu(uint8_t kind, const std::string& name) {
    ingame::SetEndOfGameHook(ReturnToMainMenu);
    if (ingame::TDesktopImg* desktopImage = DesktopImageForm()) desktopImage->Hide();
    ingame::TGameScreen* screen = ingame::GameScreen();
    if (!screen) return;
    screen->StartGame(kind, name);
    screen->Show();
}

shell::TDXForm* MakeTopForm(const shell::TopFormEntry& entry, shell::TDXControl* desktop, int32_t left, int32_t top,
                            int32_t width, int32_t height) {
    switch (entry.form) {
        case shell::TopForm::MainMenuVer2:
            return TDXControl::Create<TMainMenu_ver2>(desktop, left, top, width, height, entry.name);
        case shell::TopForm::CampForm:
            return TDXControl::Create<TCampForm>(desktop, left, top, width, height, entry.name);
        case shell::TopForm::DemoMenu:
            return TDXControl::Create<TDemoMenu>(desktop, left, top, width, height, entry.name);
        case shell::TopForm::TitleForm:
            return TDXControl::Create<TTitleForm>(desktop, left, top, width, height, entry.name);
        case shell::TopForm::Console:
            return TDXControl::Create<TConsoleForm>(desktop, left, top, width, height, entry.name);
        default: return nullptr;
    }
}

}  // namespace frontend

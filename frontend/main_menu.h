// The main menu: the player's way into every mode of play, a frame of six live buttons over the desktop picture form's
// menu background. Its buttons open the profile dialog, the campaign road (the question about an interrupted game,
// the side choice, then the campaign screen), the options, the multiplayer create-or-join form and the credits, and
// quit. It makes, once, the dialogs it opens. Here too: showing the menu, the return to it after a game it started,
// the start of such a game, and the front end's share of the shell's top-level forms.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shell/dx_control.h"
#include "shell/top_forms.h"
#include "shell/ui_templates.h"

namespace ingame {
class TDesktopImg;
}
namespace shell {
class TDXImageButton;
class TDXImageFrame;
}  // namespace shell

namespace frontend {

class TChoiceSide;
class TProfile;
class TSkirmish;

// The menu's commands; each is also the text number of its button's caption.
inline constexpr int32_t MenuOkCommand = 485;
inline constexpr int32_t ProfileCommand = 494;
inline constexpr int32_t CampaignCommand = 502;
inline constexpr int32_t MultiplayerCommand = shell::OpenCreateJoinCommand;
inline constexpr int32_t UnusedButtonCommand = 539;
inline constexpr int32_t OptionsCommand = 545;
inline constexpr int32_t CreditsCommand = 585;
inline constexpr int32_t QuitCommand = 589;
// The question about the interrupted game and its answers: resume it, delete it and start anew, or cancel.
inline constexpr int32_t ResumeQuestionText = 603;
inline constexpr int32_t ResumeText = 609;
inline constexpr int32_t StartAnewText = 616;
inline constexpr int32_t ResumeAnswer = 0;
inline constexpr int32_t StartAnewAnswer = 1;

// The menu's template, its background picture and its own look (Alien); the looks of the two campaigns.
inline constexpr const char* MainMenuTemplate = "MainMenu";
inline constexpr const char* MenuBackground = shell::MainMenuPicture;
inline constexpr int32_t MenuInterfaceIndex = 0;
inline constexpr int32_t AmericanInterfaceIndex = 1;
inline constexpr int32_t RussianInterfaceIndex = 2;
// The campaign sides the campaign screen is given.
inline constexpr const char* AmericanSide = "Am";
inline constexpr const char* RussianSide = "Ru";
// Button 1's caption is kept this much narrower than the button.
inline constexpr int32_t UserCaptionMargin = 50;
// The file of the interrupted game among the profile's saves.
inline constexpr const char* InterruptSaveFile = "___interrupt.tvp";

// A button of the menu by its position 1..7: its template element (none: the button stays empty and is never
// drawn) and its command.
struct MainMenuButton {
    const char* element;
    int32_t command;
};
extern const std::array<MainMenuButton, 7> MainMenuButtons;

class TMainMenu_ver2 : public shell::TDXForm {
public:
    // The frame, the seven buttons (the fourth never given an element or a command) and the dialogs the menu opens,
    // all with empty bounds.
    void FormCreate() override;
    // The menu look (index 0) with the menu music; the controls laid out again when the index differs from the one
    // they were laid out for; the menu background on the desktop picture form and button 1's caption.
    void FormShow() override;
    void Command(int32_t id) override;

    // Remembers the interface index in force unless it is `index` already, switches to `index` and reloads the
    // interface definitions for it.
    void SetInterfaceLook(int32_t index);
    // Button 1 reads text 494, ": " and the current profile's name, shortened while the caption is too wide and the
    // shortening changes it.
    void UpdateUserCaption();

    shell::TDXImageFrame* Frame() const;
    // Position 1..7.
    shell::TDXImageButton* Button(int32_t position) const;

    // The fields, in the order of the definition.
    std::array<shell::TDXControl*, 8> controls{};  // the frame, then the buttons by position
    shell::OElement userElement;                   // "current user", applied again whenever button 1's caption changes
    int32_t savedInterfaceIndex = 0;
    int32_t laidOutIndex = -1;

protected:
    ~TMainMenu_ver2() override = default;

private:
    void CampaignRoad();
    void ChooseSide();
};

// The menu, and the dialogs it made at its creation; none before.
TMainMenu_ver2* MainMenu();
TProfile* ProfileDialog();
TChoiceSide* SideChoiceDialog();
TSkirmish* SkirmishDialog();

// The desktop picture form behind the menus; none before the game screen made it.
ingame::TDesktopImg* DesktopImageForm();

// Shows the desktop picture form (when there is one), then the form.
void ShowWithDesktopImage(shell::TDXControl* form);
// The desktop picture form, then the menu.
void ShowMainMenu();
// The end of a game the menu started: the reject sequence when one is pending (the menu after it), otherwise the
// desktop picture form and the menu again.
void ReturnToMainMenu();
// Starts a game of the kind (ingame::StartKind) with the name on the game screen, to return to the menu at its end;
// the desktop picture form is hidden meanwhile. Without a game screen nothing starts.
void StartGameFromMenu(uint8_t kind, const std::string& name);

// The front end's top-level forms for the shell's factory: the main menu, the credits, the campaign screen, the test
// menu and the developer console; none for the other entries.
shell::TDXForm* MakeTopForm(const shell::TopFormEntry& entry, shell::TDXControl* desktop, int32_t left, int32_t top,
                            int32_t width, int32_t height);

}  // namespace frontend

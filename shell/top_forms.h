// The program's top-level forms: the nine made once at start-up as hidden children of the desktop, from one table
// through a factory that the screens' own code installs; the stand-ins that take their places until then (the video
// form is the intro form itself); the choice of the first form; and the hides at the end of the run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/dx_control.h"

namespace shell {

enum class TopForm : int32_t {
    DemoMenu,
    MainMenu,
    MainMenuVer2,
    TitleForm,
    GameScreen,
    VideoForm,
    TestForm,
    Console,
    CampForm,
};
inline constexpr size_t TopFormCount = 9;

// How wide and high a top-level form is made: the screen's size, a fixed one, or (the video form) none.
enum class TopFormSize { Screen, Fixed, ScreenWidthFixedHeight, Empty };

struct TopFormEntry {
    TopForm form;
    const char* className;
    const char* name;
    int32_t left;
    int32_t top;
    TopFormSize size;
    int32_t width;   // TopFormSize::Fixed
    int32_t height;  // TopFormSize::Fixed and ScreenWidthFixedHeight
};

// In the order they are made.
extern const std::array<TopFormEntry, TopFormCount> TopFormTable;

// The form of an entry, made with TDXControl::Create in `desktop` at the rectangle given; none (null) lets the
// stand-in make it. Returns the previous hook.
using TopFormFactoryHook = std::function<TDXForm*(const TopFormEntry& entry, TDXControl* desktop, int32_t left,
                                                  int32_t top, int32_t width, int32_t height)>;
TopFormFactoryHook SetTopFormFactoryHook(TopFormFactoryHook hook);

// The forms made, by their place in the table; none before CreateTopForms.
struct TTopForms {
    std::array<ControlHandle<TDXForm>, TopFormCount> forms;
    TDXForm* Get(TopForm form) const { return forms[static_cast<size_t>(form)].Get(); }
};
extern TTopForms TopForms;

// The multiplayer create-or-join form that the main menu's command 582 shows; none until the front end sets it.
extern ControlHandle<TDXForm> CreateJoinForm;

// The main menu's command that opens the create-or-join form, and that form's commands.
inline constexpr int32_t OpenCreateJoinCommand = 582;
inline constexpr int32_t CreateGameCommand = 801;
inline constexpr int32_t JoinGameCommand = 802;

// The first intro video, looked for in the program folder.
inline constexpr const char* FirstIntroVideo = "data4a.tvp";
// The main menu stand-in's picture.
inline constexpr const char* MainMenuPicture = "Menu\\Kelm\\menu-main.tga";

// A form without controls on black; nothing shows it.
class TTestForm : public TDXForm {
public:
    void FormCreate() override { backgroundColor = 0; }

protected:
    ~TTestForm() override = default;
};

// The stand-in main menu: the menu screen mode, the menu picture over it at the menu offsets.
class TMainMenuStandIn : public TDXForm {
public:
    void FormCreate() override;

protected:
    ~TMainMenuStandIn() override = default;
};

// Makes the nine forms in the table's order, each hidden, in the desktop.
void CreateTopForms();

// Shows the main menu. The stand-in shows the TMainMenu_ver2 form. Returns the previous hook; none: the stand-in.
using ShowMainMenuHook = std::function<void()>;
ShowMainMenuHook SetShowMainMenuHook(ShowMainMenuHook hook);
void ShowMainMenu();

// Stops the multiplayer client at the end of a run. None installed: nothing.
using StopClientHook = std::function<void()>;
StopClientHook SetStopClientHook(StopClientHook hook);
void StopMultiplayerClient();

enum class FirstForm { HostGame, JoinGame, DemoMenu, IntroVideo, MainMenu };
// /H, then /J, then DEMOMENU; else the intro when SKIP is off and `introPresent`, else the main menu.
FirstForm ChooseFirstForm(bool introPresent);
// Whether the first intro video lies in the program folder.
bool FirstIntroPresent();
// Shows the first form: the main menu with 582 and then 801 or 802 to the create-or-join form (while there is one),
// the demo menu, or the video form with the first video at position 0 (the main menu to follow) or the main menu.
void ShowFirstForm(FirstForm first);

// Hides the active form until there is none; after `limit` hides the active form is cleared.
inline constexpr int32_t ActiveFormHideLimit = 1000;
void HideActiveForms(int32_t limit = ActiveFormHideLimit);

// Whether the form in front, the active one that takes the input, is shown and named `name`.
bool ActiveFormIs(std::string_view name);

// Forgets the forms, the create-or-join form and the hooks (tests).
void ResetTopForms();

}  // namespace shell

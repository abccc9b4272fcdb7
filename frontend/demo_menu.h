// The developer test menu: a full-screen menu of plain buttons and lists that the command-line word DEMOMENU shows
// first. It starts the test missions listed in "MapList.txt" of the program folder, saved games and the development
// missions, plays the campaign's video sequences, makes and chooses profiles, and runs two development tools. Every
// game and sequence started from it comes back to it when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shell/dx_control.h"

namespace shell {
class TDXEdit;
class TDXGenericButton;
class TDXImage;
class TDXListBox;
class TVexSeqForm;
}  // namespace shell

namespace frontend {

// The commands of the menu's buttons; each is also the text number of its button's caption.
struct DemoCommand {
    enum : int32_t {
        MainMenu = 493,
        FirstDevMission = 933,
        ScreenSize = 934,
        LoadSavedGame = 936,
        StartTestMission = 937,
        SecondDevMission = 938,
        Multiplayer = 944,
        Quit = 945,
        Credits = 951,
        NewProfile = 953,
        Campaign = 954,
        MainMenu2 = 969,
        RebuildImageSizes = 970,
        SequenceTest1 = 972,
        SequenceTest2 = 973,
        FirstRuSequence = 974,  // to 979
        FirstAmSequence = 980,  // to 985
        FontSurvey = 986,
        QueryTest = 987,
    };
};
inline constexpr int32_t DemoSequenceCount = 6;

// The list of test missions, one mission name a line, in the program folder.
inline constexpr const char* TestMissionListFile = "MapList.txt";
// The development missions of the default data: 933 starts the first, 938 the second with Shift and the first
// without.
inline constexpr const char* FirstDevMission = "Outpost";
inline constexpr const char* SecondDevMission = "Meadow";
// The sequences of the development tree that 972 and 973 play, and the sound that F5 plays from the disc folders.
inline constexpr const char* DevSequence1 = "r:\\gamedata\\videos\\am.seq";
inline constexpr const char* DevSequence2 = "r:\\gamedata\\videos\\ru.seq";
inline constexpr const char* DevSound = "d:\\1.wav";
inline constexpr int32_t DevSoundFadeStep = 200;
inline constexpr uint32_t DevSoundMs = 3000;
// The screen mode 1 sizes that the screen-size button switches between.
inline constexpr int32_t SmallMenuWidth = 800, SmallMenuHeight = 600;
inline constexpr int32_t LargeMenuWidth = 1024, LargeMenuHeight = 768;
// The logo at the bottom right.
inline constexpr const char* DemoLogoPicture = "loga.tga";
inline constexpr int32_t DemoLogoWidth = 220, DemoLogoHeight = 160;
// The query test's two answers.
inline constexpr const char16_t* QueryTestFirstAnswer = u"yrsel";
inline constexpr const char16_t* QueryTestSecondAnswer = u"Versuchen, mit dem Stutzpunkt in Kontakt zu treten.";

// Set once the TIMEDEMO mission has been started; it starts at most once a run.
extern bool TimeDemoStarted;

// The calls of the menu into the game; the default set starts the game on the game screen and shows it.
struct DemoMenuCalls {
    std::function<void(int32_t kind, const std::string& name)> startGame;
};
const DemoMenuCalls& DefaultDemoMenuCalls();

class TDemoMenu : public shell::TDXForm {
public:
    // Black all over.
    void Draw() override;
    // The TIMEDEMO mission, on the first tick of the run that shows the menu.
    void Tick() override;
    void FormCreate() override;
    // Screen-sized; no per-frame multiplayer work; the profile list read again; no focus; the test list's selection
    // reported.
    void FormShow() override;
    // F1 shows the diplomacy form, F3 loads a saved game, F5 plays the development sound.
    void KeyDown(int32_t key, int32_t shift) override;
    void Command(int32_t id) override;

    // Hides the menu, makes the end of the game show it again (the keys back at the control of the menu that had
    // them) and starts the game: kind 0 a mission, 3 a saved game.
    void StartTestGame(int32_t kind, const std::string& name);
    // A mission named by the test list or the command line: one that is not a safe data name, or that the game pack
    // holds no mission of, is not started and gets a line on log channel 7; the line is returned ("" when started).
    std::string StartNamedMission(const std::string& name);
    // The test list from "MapList.txt" in the program folder, the first line selected; empty without the file.
    void LoadTestList();
    // The profile folders as lines, the current profile's selected.
    void RefreshProfileList();
    // A folder for the name in the new-profile box, when it passes the profile editor's rule; the list read again.
    void MakeNewProfile();
    // The load form lists the saved games; a name chosen with OK starts that saved game.
    void LoadSavedGame();
    // Plays a sequence script in the full-screen or the receiver sequence form, with this menu to follow it.
    void PlaySequence(bool fullScreen, const std::string& script);

    // The fields, in the order of the definition.
    shell::TDXGenericButton* screenSizeButton = nullptr;  // "Bt7"
    shell::TDXGenericButton* creditsButton = nullptr;
    shell::TDXGenericButton* queryTestButton = nullptr;
    shell::TDXGenericButton* sequenceTest1 = nullptr;
    shell::TDXGenericButton* sequenceTest2 = nullptr;
    shell::TDXGenericButton* amSequences[DemoSequenceCount] = {};
    shell::TDXGenericButton* ruSequences[DemoSequenceCount] = {};
    shell::TDXGenericButton* menuButton = nullptr;
    shell::TDXGenericButton* rebuildButton = nullptr;
    shell::TDXGenericButton* fontSurveyButton = nullptr;
    shell::TDXGenericButton* menu2Button = nullptr;
    shell::TDXGenericButton* quitButton = nullptr;
    shell::TDXGenericButton* newProfileButton = nullptr;
    shell::TDXEdit* newProfileEdit = nullptr;
    shell::TDXListBox* profileList = nullptr;
    shell::TDXGenericButton* loadSavedButton = nullptr;
    shell::TDXGenericButton* startTestButton = nullptr;
    shell::TDXListBox* testList = nullptr;
    shell::TDXGenericButton* campaignButton = nullptr;
    // On top of the campaign button at the same place, so it takes that button's clicks.
    shell::TDXGenericButton* secondDevButton = nullptr;
    shell::TDXImage* logo = nullptr;
    shell::TDXGenericButton* multiplayerButton = nullptr;
    shell::TDXGenericButton* firstDevButton = nullptr;

    DemoMenuCalls calls = DefaultDemoMenuCalls();

protected:
    ~TDemoMenu() override = default;

private:
    shell::TDXGenericButton* AddButton(const std::string& buttonName, int32_t x, int32_t y, int32_t w, int32_t h,
                                       int32_t command);
    shell::TDXGenericButton* AddNamedButton(const std::string& buttonName, int32_t command);
    void OnProfileChosen();
    void ToggleScreenSize();
    // The menu takes the whole screen of its mode (the forms are made in the screen of the start, which may be
    // another mode's), its logo at the bottom right.
    void FitToScreen();
    // Runs a development tool; an error it raises is shown in the query box rather than ending the program.
    void RunTool(const std::function<void()>& tool);

    bool refreshingProfiles_ = false;
};

}  // namespace frontend

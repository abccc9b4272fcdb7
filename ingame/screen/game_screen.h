// The game screen: the form on which every game is played. It is made once at start-up with the other top-level
// forms and lives until the program ends; a game start prepares and shows it, the end of a game hides it. It owns the
// map view, the top bar with its tool buttons, the bottom panels, the labels over the map view, the game speed slider
// and the two film overlays, and it makes the in-game top-level forms. Once a displayed frame its Tick paces the game:
// the game ticks that are due, then one frame of the game, then the refresh of its panels. Its keys and the commands
// of its buttons become game actions. Interface state of this machine, main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dx_control.h"

namespace engine {
class TSurf;
}
namespace flow {
struct tcampsave;
}
namespace shell {
class TDXColorPanel;
class TDXGenericButton;
class TDXImage;
class TDXImageScrollBar;
class TDXLabel;
}  // namespace shell

namespace ingame {

class TCommPanel;
class TFaceBox;
class TFacePanel;
class TDXSplitter;
class TGameWindow;
class THintPanel;
class TInfoPanel;
class TLogForm;
class TMiniMap;
class TResourcePanel;
class TSubInfoPanel;
class TSubMiniMap;
struct GameScreenCalls;

// ---- The pacing

// The catch-up limit of the pacing loop: a frame runs at most one tick and this many more.
inline constexpr int32_t MaxCatchUpTicks = 15;
// The sleep step while a frame waits for its first tick.
inline constexpr uint32_t PacingSleepMs = 10;

// The pacing record. Times are milliseconds of the wrapping 32-bit clock; they compare by signed difference.
struct TGamePacing {
    uint32_t dueTime = 0;  // when the next tick is due
    int32_t catchUpCount = 0;
    int32_t tickInterval = 0;
    uint32_t lastNow = 0;
    bool clockResetRequested = false;
    // The command input's mode and pending action as the screen saw them last.
    int32_t inputMode = 0;
    uint8_t pendingAction = 0;
};
extern TGamePacing GamePacing;

// The milliseconds of one tick at a game speed index: 1000 / ticks a second rounded to the nearest (halves to
// even); an index outside the table counts as the normal speed.
int32_t TickIntervalOf(int32_t speedIndex);

// The paused label is shown (the single-player pause of Space).
extern bool PauseLabelShown;
// The panels are covered by the film overlays (the scripts' in-game sequences set and clear it).
extern bool FilmMode;

// What to show after a game, set by whoever starts one; the game screen and the game flow's end of a game call it.
// None installed: nothing. Returns the previous hook.
using EndOfGameHook = std::function<void()>;
EndOfGameHook SetEndOfGameHook(EndOfGameHook hook);
// Calls the hook when one is installed.
void CallEndOfGameHook();

// ---- What the game screen asks of the layers above it

// The multiplayer layer's and the front end's share of the game screen. The neutral default does nothing.
class ScreenHooks {
public:
    virtual ~ScreenHooks() = default;
    // The pause of a multiplayer game: a request to the host to pause or to run on.
    virtual void MultiPause();
    virtual void MultiUnpause();
    // The chat form of a multiplayer game (Enter).
    virtual void ShowChatForm();
    // The diplomacy form (tool button 2 in a multiplayer game), and that it lays itself out again when next shown.
    virtual void ShowDiplomacyForm();
    virtual void RelayoutDiplomacyForm();
    // The team review form's steps around its modal run: its lists cleared, the units collected, its groups loaded;
    // after the run its groups saved.
    virtual void ReviewClearLists();
    virtual void ReviewCollectUnits(int32_t humans, int32_t vehicles, int32_t buildings);
    virtual void ReviewLoadGroups();
    virtual void ReviewSaveGroups();
    // The multiplayer waiting form may be shown again (the player did not leave after all).
    virtual void AllowWaitingForm();
    // A multiplayer game that still waits for its start: the game screen only draws the mouse layer.
    virtual bool WaitingForStart();
};
ScreenHooks& CurrentScreenHooks();
// nullptr restores the neutral default. The caller keeps the hooks alive while set.
void SetScreenHooks(ScreenHooks* hooks);

// ---- The in-game top-level forms that other Parts build

// A row of the in-game forms the game screen makes: its class, name and size (0: the screen's), centred or at 0, 0.
struct InGameFormRow {
    const char* className;
    const char* name;
    int32_t width;
    int32_t height;
    bool centred;
};
// The rows, in the order they are made (the forms the game screen builds itself are among them).
const std::vector<InGameFormRow>& InGameFormRows();

// Makes the form of a row in the desktop (the size already worked out). None installed, or none made: a hidden
// stand-in form of the row's name and size, which answers "cancel" at once when it is run modally. Returns the
// previous hook.
using InGameFormFactoryHook = std::function<shell::TDXForm*(const InGameFormRow& row, shell::TDXControl* desktop,
                                                            int32_t left, int32_t top, int32_t width, int32_t height)>;
InGameFormFactoryHook SetInGameFormFactoryHook(InGameFormFactoryHook hook);

// What the game screen asks of the load and save form before and after its modal run. A form that is none of this
// (the stand-in) runs in whatever mode it has and names nothing.
class LoadFormAccess {
public:
    virtual ~LoadFormAccess() = default;
    virtual void SetSaveMode(bool save) = 0;
    // The save name chosen, empty for none.
    virtual std::string ChosenName() const = 0;
};

// The commands of the game screen's buttons, keys and file menu.
struct ScreenCommand {
    enum : int32_t {
        SelectionUndo = 355,
        SelectionRedo = 356,
        LoadGame = 590,
        SaveGame = 591,
        LeaveToMenu = 592,
        ExitProgram = 593,
        SaveAndExit = 594,
        QuickRestart = 595,
        RestartMission = 596,
        CloseChat = 695,
        LogButton = 712,
        FileMenu = 791,
        ReviewTeam = 792,
        MissionObjectives = 793,
        Diplomacy = 794,
        Options = 795,
        Help = 796,
        PauseButton = 927,
    };
};

// The texts of the game screen.
struct ScreenText {
    enum : int32_t {
        Paused = 438,
        AskQuickRestart = 598,
        AskRestart = 599,
        AskExit = 601,
        AskLeave = 602,
        AskSaveAndExit = 604,
        Saved = 607,
        SaveFailed = 623,
        LogButtonHint = 712,
    };
};

inline constexpr const char* MenuSound = "Effects\\Interface\\menu.wav";

class TGameScreen : public shell::TDXForm {
public:
    void FormCreate() override;
    // Frees the surfaces the screen made (its children free theirs).
    void Done() override;
    void FormShow() override;
    void FormHide() override;
    void KeyDown(int32_t key, int32_t shift) override;
    void KeyUp(int32_t key, int32_t shift) override;
    void Command(int32_t id) override;
    void Tick() override;

    // Loads the pictures of an interface index, reloads the UI definition files and lays out every control.
    void ApplyInterface(int32_t index);
    // The command hint label: an empty text hides it; lifeMs 0 keeps it until replaced.
    void ShowCommandHint(std::u16string_view text, int32_t lifeMs);
    // The same, and the text also to the console when `echo` is set.
    void ShowCommandHintEcho(std::u16string_view text, int32_t lifeMs, bool echo);
    void LayoutToolBar();
    void LayoutSpeedAndUndo();
    void DeleteTempScreenshot();
    void SpeedBarChanged();
    // Tick with the calls given (tests record the game's ticks and frames through them).
    void TickWith(const GameScreenCalls& calls);
    // The in-game top-level form of the name that FormCreate made; none when there is none (or it is gone).
    shell::TDXForm* InGameForm(std::string_view name) const;

    // ---- The start of a game and its end (game_start.cpp)
    // The dispatcher: 0 mission, 1 multiplayer game, 2 campaign mission, 3 saved game, 4 restart of the current
    // mission, 5 restart from the quick-restart save; the name is used by 0, 2 and 3.
    void StartGame(int32_t kind, const std::string& name);
    // The end of the running game's clean-up, then StartGame.
    void RestartGame(int32_t kind, const std::string& name = {});
    void StartMission(const std::string& name);
    void StartMultiplayerGame();
    void PlayCampaignMission(const std::string& saveName);
    void PlaySavedGame(const std::string& name);
    void RestartCurrentMission();
    void QuickRestart();
    // The preparations that fill and show the loading form.
    void PreparePlainLoading();
    void PrepareMultiplayerLoading(const std::string& mapPath);
    void PrepareCampaignLoading(flow::tcampsave* node, int32_t answer, bool continuation);
    void ReadSaveForLoading(const std::string& saveName);
    void BeforeStart();
    void FinishStart();
    // The follow-on mission a script asked for: true when one was pending and has been started.
    bool StartPendingMission();
    // The game screen's share of the clean-up at the end of a game.
    void CloseGame();

    // The fields, in the order of the definition.
    bool tempScreenshotHeld = false;
    std::string tempScreenshotName;
    shell::TDXImage* topBar = nullptr;
    TGameWindow* gameWindow = nullptr;
    TMiniMap* miniMap = nullptr;
    TSubMiniMap* subMiniMap1 = nullptr;
    TSubMiniMap* subMiniMap2 = nullptr;
    TLogForm* logForm = nullptr;
    TCommPanel* commPanel = nullptr;
    TFaceBox* faceBox1 = nullptr;
    TFaceBox* faceBox2 = nullptr;
    TFaceBox* faceBox3 = nullptr;
    TFacePanel* facePanel = nullptr;
    TInfoPanel* infoPanel = nullptr;
    TSubInfoPanel* subInfoPanel1 = nullptr;
    TSubInfoPanel* subInfoPanel2 = nullptr;
    TDXSplitter* splitter1 = nullptr;
    TDXSplitter* splitter2 = nullptr;
    bool faceLayoutStacked = false;  // false: the face boxes side by side, the only layout used
    int32_t faceSpread = 1;          // bit 0 across a box's width, bit 1 down its height
    shell::TDXImage* usPanel1 = nullptr;
    shell::TDXImage* rusPanel1 = nullptr;
    shell::TDXImage* arabPanel1 = nullptr;
    shell::TDXImage* rusPanel2 = nullptr;
    shell::TDXImage* rusPanel3 = nullptr;
    shell::TDXImage* arabPanel2 = nullptr;
    THintPanel* hintPanel = nullptr;
    TResourcePanel* resourcePanel = nullptr;
    bool hideCursorOnce = false;
    bool clearViewOnce = false;
    int32_t lastInfoSubject = -1;
    engine::TSurf* toolButtonsSurface = nullptr;  // "ToolBtnsSurf"
    engine::TSurf* splitterSurface = nullptr;     // "SplitterSurf"
    shell::TDXGenericButton* toolButtons[5] = {};
    shell::TDXGenericButton* pauseButton = nullptr;
    shell::TDXLabel* hintLabel = nullptr;
    shell::TDXLabel* gamePausedLabel = nullptr;
    shell::TDXImageScrollBar* speedBar = nullptr;
    shell::TDXGenericButton* selectionUndo = nullptr;
    shell::TDXGenericButton* selectionRedo = nullptr;
    shell::TDXGenericButton* logButton = nullptr;
    shell::TDXColorPanel* bottomFilmOverlay = nullptr;
    shell::TDXColorPanel* topFilmOverlay = nullptr;
    bool infoRefreshPending = false;
    uint32_t lastInfoRebuild = 0;
    std::vector<int32_t> humanFaceList;

    // The index ApplyInterface ran with last (-1 none yet).
    int32_t appliedInterfaceIndex = -1;

protected:
    ~TGameScreen() override = default;

private:
    void CreateInGameForms();
    void ShiftHintTimes();
    // The pacing loop; false when the game ended inside it.
    bool PaceTicks(const GameScreenCalls& calls);
    void RefreshPanels(const GameScreenCalls& calls);
    void SweepPlaceholders();
    void AfterDesktopPaint();
    void RunLoadForm(bool save);
    void PlayMenuSound();
    void TakeTempScreenshot();
    int32_t RunFormModally(std::string_view name);

    std::vector<shell::ControlHandle<shell::TDXForm>> inGameForms_;
    uint32_t lastHintShift_ = 0;
    bool hintShiftStarted_ = false;
    uint32_t lastListenerUpdate_ = 0;
    bool listenerUpdated_ = false;
};

// The calls of the game screen's Tick into the game, one member per call; the default set calls the real functions.
struct GameScreenCalls {
    std::function<void()> gameTick;
    std::function<void()> gameFrame;
    std::function<void(int32_t ms)> cameraStep;
    std::function<void()> updateIconStates;
    std::function<void()> updateSelectionInfo;
    std::function<void(bool paused)> updateSoundListener;
};
const GameScreenCalls& DefaultGameScreenCalls();

// Selects the next own unit (Tab): with Ctrl, after the main selected object and wrapping to the first, the next
// selected-flagged placed object of the player's side (clicked with flags 12); else the next placed human of the
// player's side, of the main selected unit's class with Shift (clicked with flags 8).
void SelectNextUnit(int32_t shift);

// The ticks a second the game screen paces by: the host's tick period in a multiplayer game, else the game speed's.
int32_t PacingTicksPerSecond();

// The one game screen; none before it is made (or after it is destroyed).
TGameScreen* GameScreen();

// Runs the game screen's Tick when there is one (the in-game help form's tick calls it, so the game runs on).
void RunGameScreenTick();

}  // namespace ingame

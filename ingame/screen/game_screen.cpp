/*
 * Runs the in-game screen. FormCreate builds the widgets and in-game forms once. ApplyInterface
 * then loads the pictures for one interface index and lays the widgets out, so it needs FormCreate
 * to have run. After that each Tick checks for the end of the game, paces the simulation against
 * the millisecond clock and redraws the panels. Keys and buttons meet in Command, which opens
 * forms, saves, restarts or leaves the game. The schedule in GamePacing, the pause flags and the
 * replaceable hooks are shared with code outside the class.
 */
#include "ingame/screen/game_screen.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/console_output.h"
#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/redraw_rects.h"
#include "engine/screenshot.h"
#include "engine/sound_calls.h"
#include "engine/sound_system.h"
#include "engine/surf.h"
#include "gameflow/game_end.h"
#include "gameflow/game_frame.h"
#include "gameflow/game_tick.h"
#include "gameflow/mission_start.h"
#include "gameflow/saved_games.h"
#include "ingame/dialogs/file_menu.h"
#include "ingame/dialogs/help_form.h"
#include "ingame/dialogs/load_form.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/dialogs/log_form.h"
#include "ingame/dialogs/minimap.h"
#include "ingame/dialogs/options_form.h"
#include "ingame/dialogs/overlay_layers.h"
#include "ingame/dialogs/query_dialog.h"
#include "ingame/input/cursor.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "ingame/input/panel_model.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/command_panel.h"
#include "ingame/screen/face_panel.h"
#include "ingame/screen/hint_panel.h"
#include "ingame/screen/info_panel.h"
#include "ingame/screen/map_view.h"
#include "ingame/screen/minimap_frame.h"
#include "ingame/screen/resource_panel.h"
#include "ingame/screen/screen_cells.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/rounding.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/objectives.h"
#include "shell/dx_canvas.h"
#include "shell/dx_widgets.h"
#include "shell/face_pictures.h"
#include "shell/hint_list.h"
#include "shell/icon_tables.h"
#include "shell/image_scroll_bar.h"
#include "shell/image_widgets.h"
#include "shell/key_to_char.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "shell/video_forms.h"
#include "sounds/ambient_sounds.h"
#include "world/game_state.h"
#include "world/object_creation.h"
#include "world/object_table.h"

namespace ingame {

// Holds the tick schedule (dueTime, tickInterval, catchUpCount) that PaceTicks keeps between
// frames, and also the last input mode and pending action that RefreshPanels compares to decide
// whether the faces need a redraw.
TGamePacing GamePacing;
// Kept apart from engine::GamePaused: the space key flips both, but code that sets only GamePaused
// stops the ticks without bringing up the label.
bool PauseLabelShown = false;
// While set, TickWith keeps the black overlays over the top bar and the bottom panels.
bool FilmMode = false;

namespace {

// Set in FormCreate and read through GameScreen(), whose callers check for null, as there is no
// screen before that.
shell::ControlHandle<TGameScreen> gGameScreen;
EndOfGameHook gEndOfGameHook;
InGameFormFactoryHook gFormFactory;
ScreenHooks gNeutralScreenHooks;
// Borrowed, not owned: whoever installs hooks must keep them alive until SetScreenHooks replaces
// them. Null selects gNeutralScreenHooks.
ScreenHooks* gScreenHooks = nullptr;

// Times of the wrapping millisecond clock compare by their signed difference, so that a clock near 0 or past the
// wrap keeps its order.
int32_t Since(uint32_t now, uint32_t then) {
    // The unsigned subtraction wraps and the cast gives it a sign: now = 5 and then = 0xFFFFFFFB
    // give 10, although now is the smaller number. The order holds only for times less than about
    // 24.8 days apart.
    return static_cast<int32_t>(now - then);
}
bool Before(uint32_t a, uint32_t b) {
    return Since(a, b) < 0;
}
// The most a frame's first tick can be ahead of the clock in a schedule the pacing made.
constexpr int32_t StaleScheduleMs = 1000;
uint32_t Now() {
    return platform::GetTickCount();
}

// Interface indices go in steps of three, one step for each picture size: 2, 5 and 8 are the same
// look at 1024, 800 and 640, as the folder switch in ApplyInterface shows.
bool SecondLook(int32_t index) {
    return index == 2 || index == 5 || index == 8;
}
bool ThirdLook(int32_t index) {
    return index == 3 || index == 6 || index == 9;
}

// A row without a form of its own yet: hidden, of the row's name and size, answering "cancel" as soon as it is shown
// (a modal run of it ends at once).
class TInGameStandInForm : public shell::TDXForm {
public:
    void FormShow() override { modalResult = CancelText; }

protected:
    ~TInGameStandInForm() override = default;
};

// The virtual keys of the game screen.
constexpr int32_t KeyTab = 9;
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeySpace = 32;
constexpr int32_t KeyL = 76;
constexpr int32_t KeyLowerL = 108;
constexpr int32_t KeyNumPlus = 107;
constexpr int32_t KeyNumMinus = 109;
constexpr int32_t KeyNumDivide = 111;
constexpr int32_t KeyF2 = 113;
constexpr int32_t KeyF3 = 114;
constexpr int32_t KeyF10 = 121;
constexpr int32_t KeyLetterE = 69;
constexpr int32_t KeyLetterX = 88;
// Other bits of the shift state are masked off before modifiers are compared, so that they cannot
// spoil an exact match such as the one for F3.
constexpr int32_t ModifierMask = shell::ShiftHeld | shell::AltHeld | shell::CtrlHeld;

// The categories without the undo and redo buttons.
bool HidesUndo(uint8_t category) {
    return category == 14 || category == 15 || (category >= 29 && category <= 31);
}

// The picture size of a surface (activated first); a missing picture raises the surface's error.
std::pair<int32_t, int32_t> PictureSize(engine::TSurf& surface) {
    // A size of 0 by 0 goes on into the layout arithmetic, which is why blank surfaces made from
    // it are forced to at least 1 by 1.
    if (!surface.Activate()) return {0, 0};
    return {surface.width, surface.height};
}

}  // namespace

// ---- Hooks ---------------------------------------------------------------------------------------------------------

EndOfGameHook SetEndOfGameHook(EndOfGameHook hook) {
    // The previous hook is handed back, so a caller can install its own for a while and put the
    // old one back afterwards.
    return std::exchange(gEndOfGameHook, std::move(hook));
}

void CallEndOfGameHook() {
    if (gEndOfGameHook) gEndOfGameHook();
}

// The neutral hooks do nothing and report that no start is awaited, so the screen can call them
// without testing whether a multiplayer part is installed.
void ScreenHooks::MultiPause() {}
void ScreenHooks::MultiUnpause() {}
void ScreenHooks::ShowChatForm() {}
void ScreenHooks::ShowDiplomacyForm() {}
void ScreenHooks::RelayoutDiplomacyForm() {}
void ScreenHooks::ReviewClearLists() {}
void ScreenHooks::ReviewCollectUnits(int32_t, int32_t, int32_t) {}
void ScreenHooks::ReviewLoadGroups() {}
void ScreenHooks::ReviewSaveGroups() {}
void ScreenHooks::AllowWaitingForm() {}
bool ScreenHooks::WaitingForStart() {
    return false;
}

// Looked up again at each call, so a change through SetScreenHooks takes effect at once. A
// reference kept across such a change still names the old hooks.
ScreenHooks& CurrentScreenHooks() {
    return gScreenHooks ? *gScreenHooks : gNeutralScreenHooks;
}

void SetScreenHooks(ScreenHooks* hooks) {
    gScreenHooks = hooks;
}

InGameFormFactoryHook SetInGameFormFactoryHook(InGameFormFactoryHook hook) {
    return std::exchange(gFormFactory, std::move(hook));
}

// CreateInGameForms makes the forms in this order. A width or height of 0 stands for the screen's
// own, and the second column is the key InGameForm searches by, so renaming a row breaks the
// RunFormModally calls that use its name.
const std::vector<InGameFormRow>& InGameFormRows() {
    static const std::vector<InGameFormRow> rows = {
        {"TMenuFile", "MenuFileForm", 212, 512, true},
        {"TOptiony", "Options", 0, 0, false},
        {"TTeamForm", "TeamForm", 800, 600, false},
        {"TReview", "ReviewTeamForm", 800, 600, false},
        {"TSkillsUp", "SkillsUpForm", 800, 600, false},
        {"TVictoryForm", "VictoryForm", 0, 0, false},
        {"THelpForm", "HelpForm", 500, 500, false},
        {"TDesktopImg", "Deska pro background", 800, 600, false},
        {"TDiplomacyForm", "DiplomacyForm", 212, 512, true},
        {"TChatForm", "ChatForm", 0, 0, false},
        {"TDebrief", "Debriefing", 0, 0, false},
        {"TMultiDebrief", "MultiDebriefing", 0, 0, false},
        {"TLoadForm", "LoadForm", 0, 0, false},
        {"TLoadingForm", "LoadingForm", 0, 0, false},
        {"TSlideForm", "SlideForm", 0, 0, false},
        {"TAsciiForm", "AsciiForm", 0, 0, false},
        {"TVexXForm", "VexXForm", 800, 600, false},
        {"TVexSeqForm", "VexSeqForm", 800, 600, false},
        {"TVexSeqForm", "VexSeqForm", 800, 600, false},
        {"TPauseForm", "PauseForm", TPauseForm::Width, TPauseForm::Height, true},
    };
    return rows;
}

TGameScreen* GameScreen() {
    return gGameScreen.Get();
}

void RunGameScreenTick() {
    if (TGameScreen* screen = GameScreen()) screen->Tick();
}

int32_t TickIntervalOf(int32_t speedIndex) {
    // An index outside the table falls back to normal speed, which keeps the lookup in bounds.
    const bool inTable = speedIndex >= 0 && speedIndex < static_cast<int32_t>(world::GameSpeedTable.size());
    const int32_t perSecond =
        world::GameSpeedTable[static_cast<size_t>(inTable ? speedIndex : world::NormalGameSpeedIndex)];
    // The rate becomes whole milliseconds per tick, with halves going to the even number: 30 ticks
    // per second give 33 ms, and 16 would give 62.5 and so 62.
    return platform::RoundHalfEven32(1000.0 / perSecond);
}

// In multiplayer the host's tick period decides the rate: 40 ms give 25 ticks per second. A period
// of 2000 ms or more would round to 0, so the result is held at 1 or above. Without a positive
// period the local speed setting answers.
int32_t PacingTicksPerSecond() {
    if (world::MultiplayerGame && HostTickPeriod > 0)
        return std::max(1, platform::RoundHalfEven32(1000.0 / HostTickPeriod));
    return world::GameSpeedTicksPerSecond();
}

// The steps of a frame go through this table, so that TickWith can be run with other functions in
// place of the real simulation, drawing and sound. The table is built once, at the first call.
const GameScreenCalls& DefaultGameScreenCalls() {
    static const GameScreenCalls calls{
        [] { flow::GameTick(); },
        [] { flow::GameFrame(); },
        [](int32_t ms) { flow::GameCameraStep(ms); },
        [] { UpdateIconStates(); },
        [] { UpdateSelectionInfo(); },
        [](bool paused) { engine::UpdateSoundListener(paused); },
    };
    return calls;
}

// ---- Creation ------------------------------------------------------------------------------------------------------

void TGameScreen::FormCreate() {
    requiredScreenMode = 3;
    // From here on GameScreen() finds this screen, which the desktop paint handler and
    // RunGameScreenTick depend on.
    gGameScreen = shell::ControlHandle<TGameScreen>(this);
    humanFaceList.reserve(2000);
    // Every event that reaches the form is off the map view until the map view says otherwise; the form takes none.
    mousePreview = [](shell::TDXEvent&) {
        GameInput.mouseOutsideMapView = true;
        return false;
    };
    shell::LoadFaceTypes();
    lastInfoSubject = -1;
    faceLayoutStacked = false;
    faceSpread = 1;
    shell::LoadButtonLayout();

    const int32_t screenWidth = engine::DisplayState.screenWidth;
    // Sizes are mostly 0 here because they come from the pictures, which ApplyInterface loads
    // later. The creation order still matters where one control is the parent of another or lends
    // it parts.
    gameWindow = Create<TGameWindow>(this, 0, 32, screenWidth, 0, "GameWindow");
    gameWindow->screen = this;
    topBar = Create<shell::TDXImage>(this, 0, 0, screenWidth, 0, "TopBar");
    toolButtonsSurface = new engine::TSurf("ToolBtnsSurf", this);
    toolButtonsSurface->colorKey = 0x0000FF;
    // The position in this list is also the button's number: entry 0 becomes ToolBtn0, the name
    // LayoutToolBar looks up, while its picture is ToolBtn1.tga. FormShow exchanges the command of
    // entry 2 in multiplayer.
    const std::array<int32_t, 5> toolCommands = {ScreenCommand::FileMenu, ScreenCommand::ReviewTeam,
                                                 ScreenCommand::MissionObjectives, ScreenCommand::Options,
                                                 ScreenCommand::Help};
    for (size_t i = 0; i < toolCommands.size(); ++i) {
        toolButtons[i] = Create<shell::TDXGenericButton>(topBar, 0, 0, 0, 0, "ToolBtn" + std::to_string(i));
        toolButtons[i]->commandId = toolCommands[i];
    }
    usPanel1 = Create<shell::TDXImage>(this, 0, 0, 0, 0, "USPanel1");
    rusPanel1 = Create<shell::TDXImage>(this, 0, 0, 0, 0, "RusPanel1");
    rusPanel2 = Create<shell::TDXImage>(this, 0, 0, 0, 0, "RusPanel2");
    rusPanel3 = Create<shell::TDXImage>(this, 0, 0, 0, 0, "RusPanel3");
    arabPanel1 = Create<shell::TDXImage>(this, 0, 0, 0, 0, "ArabPanel1");
    arabPanel2 = Create<shell::TDXImage>(this, 0, 0, 0, 0, "ArabPanel2");
    commPanel = Create<TCommPanel>(this, 0, 0, 0, 0, "CommPanel");
    facePanel = Create<TFacePanel>(this, 0, 0, 0, 0, "FacePanel");
    // The boxes, splitters and splitter frames belong to the face panel. The screen keeps second
    // pointers to them, so facePanel has to be created first and they must not be freed through
    // these fields.
    faceBox1 = facePanel->boxes[0];
    faceBox2 = facePanel->boxes[1];
    faceBox3 = facePanel->boxes[2];
    splitter1 = facePanel->splitters[0];
    splitter2 = facePanel->splitters[1];
    splitter1->left = splitter2->left = 6;
    splitterSurface = facePanel->splitterFrames;
    miniMap = Create<TMiniMap>(this, 0, 0, 0, 0, "MiniMap");
    subMiniMap1 = miniMap->upper;
    subMiniMap2 = miniMap->lower;
    infoPanel = Create<TInfoPanel>(this, 0, 0, 0, 0, "InfoPanel");
    // The last argument, 0 or InfoPanelTopRows, equals the top that ApplyInterface gives the same
    // half. The two have to change together.
    subInfoPanel1 = Create<TSubInfoPanel>(infoPanel, 0, 0, 0, 0, "SubInfoPanel1", infoPanel, 0);
    subInfoPanel2 = Create<TSubInfoPanel>(infoPanel, 0, 0, 0, 0, "SubInfoPanel2", infoPanel, InfoPanelTopRows);
    hintPanel = Create<THintPanel>(this, 0, 0, 0, 0, "HintPanel");
    // SweepPlaceholders invalidates controls with this mark at every tick, so they are redrawn
    // without asking for it themselves.
    hintPanel->placeholder = true;
    resourcePanel = Create<TResourcePanel>(this, 0, 0, 0, 0, "ResourcePanel");
    resourcePanel->background->SetColorKey(engine::RgbColor(255));
    gamePausedLabel = Create<shell::TDXLabel>(this, 0, 0, 600, 0, "GamePausedLabel");
    gamePausedLabel->autoColor = false;
    gamePausedLabel->canvas->font = engine::FixedFont(4);
    gamePausedLabel->textColor = 0xFFFFFF;
    gamePausedLabel->highlightColor = 0xFF0000;
    gamePausedLabel->outlineColor = 0;
    gamePausedLabel->textFlags = engine::TextCentre | engine::TextOutline;
    gamePausedLabel->SetCaption(core::GetText(ScreenText::Paused));
    gamePausedLabel->placeholder = true;
    pauseButton = Create<shell::TDXGenericButton>(topBar, 0, 0, 0, 0, "PauseBtn");
    pauseButton->commandId = ScreenCommand::PauseButton;
    pauseButton->keepHot = true;
    hintLabel = Create<shell::TDXLabel>(this, 0, 0, 0, 0, "HintLabel");
    hintLabel->placeholder = true;
    hintLabel->colorNamePrefix = "GameScreen Hint ";
    hintLabel->noParentInvalidate = true;
    hintLabel->Hide();
    // A provisional slider on the screen itself. ApplyInterface destroys it and makes another on
    // the command panel, so no pointer to this one may be kept.
    speedBar = Create<shell::TDXImageScrollBar>(this, 0, 0, 0, 0, "Speed:|1");
    speedBar->minimum = 1;
    speedBar->maximum = 7;
    speedBar->onChange = [this](shell::TDXImageScrollBar*) { SpeedBarChanged(); };
    selectionUndo = Create<shell::TDXGenericButton>(commPanel, 0, 0, 0, 0, "SelectionUndo");
    selectionRedo = Create<shell::TDXGenericButton>(commPanel, 0, 0, 0, 0, "SelectionRedo");
    for (auto [button, id] : {std::pair{selectionUndo, static_cast<int32_t>(ScreenCommand::SelectionUndo)},
                              std::pair{selectionRedo, static_cast<int32_t>(ScreenCommand::SelectionRedo)}}) {
        button->commandId = id;
        // The command id doubles as the number of the status hint for these two buttons. The log
        // button below has a hint number of its own.
        button->statusHint = id;
        button->sideBySide = true;
        button->keepHot = true;
    }
    logButton = Create<shell::TDXGenericButton>(this, 0, 0, 0, 0, "LogButton");
    logButton->commandId = ScreenCommand::LogButton;
    logButton->statusHint = ScreenText::LogButtonHint;
    logButton->keepHot = true;
    for (shell::TDXColorPanel** overlay : {&bottomFilmOverlay, &topFilmOverlay}) {
        *overlay = Create<shell::TDXColorPanel>(this, 0, 0, 0, 0, "GameScreenFilmOverlay");
        (*overlay)->placeholder = true;
        (*overlay)->color = 0;
        (*overlay)->blockMouse = true;
        (*overlay)->Hide();
    }

    CreateInGameForms();
    // The log window is a child of the face panel and covers its area, which is why RefreshPanels
    // hides the splitters while it is open.
    logForm = Create<TLogForm>(facePanel, 0, 0, 0, 0, "LogFrom");
    logForm->Hide();
    facePanel->SetLogForm(logForm);
    CreateOverlayLayers(gameWindow);
}

// Frees the one surface the screen made for itself, then lets the base class finish. Clearing the
// pointer makes a second call harmless for that surface.
void TGameScreen::Done() {
    delete toolButtonsSurface;
    toolButtonsSurface = nullptr;
    // The face panel's, which it frees itself.
    splitterSurface = nullptr;
    shell::TDXForm::Done();
}

// Makes one form for each row of InGameFormRows as a child of the desktop rather than of this
// screen, so the forms can stay up while the screen is hidden, as the help form does.
void TGameScreen::CreateInGameForms() {
    shell::TDXControl* desktop = shell::WidgetState.desktop;
    const int32_t screenWidth = engine::DisplayState.screenWidth, screenHeight = engine::DisplayState.screenHeight;
    // Two rows share the class TVexSeqForm. This flag tells the first, which becomes the receiver,
    // from the second, which becomes the full-screen player.
    bool receiverMade = false;
    for (const InGameFormRow& row : InGameFormRows()) {
        const int32_t w = row.width > 0 ? row.width : screenWidth;
        const int32_t h = row.height > 0 ? row.height : screenHeight;
        // A centred row of 212 by 512 on a screen of 1024 by 768 lands at x = 406, y = 128. Rows
        // that are not centred start in the top left corner.
        const int32_t x = row.centred ? (screenWidth - w) / 2 : 0;
        const int32_t y = row.centred ? (screenHeight - h) / 2 : 0;
        const std::string_view className = row.className;
        shell::TDXForm* form = nullptr;
        if (className == "TDesktopImg") {
            form = Create<TDesktopImg>(desktop, x, y, w, h, row.name);
        } else if (className == "TLoadingForm") {
            form = Create<TLoadingForm>(desktop, x, y, w, h, row.name);
        } else if (className == "TPauseForm") {
            form = Create<TPauseForm>(desktop, x, y, w, h, row.name);
        } else if (className == "TLoadForm") {
            // A test's form factory may stand in for it, to record what the screen asks of it.
            if (gFormFactory) form = gFormFactory(row, desktop, x, y, w, h);
            if (!form) form = Create<TLoadForm>(desktop, x, y, w, h, row.name);
        } else if (className == "TOptiony") {
            form = Create<TOptiony>(desktop, x, y, w, h, row.name);
        } else if (className == "TMenuFile") {
            form = Create<TMenuFile>(desktop, x, y, w, h, row.name);
        } else if (className == "THelpForm") {
            form = Create<THelpForm>(desktop, x, y, w, h, row.name);
        } else if (className == "TVexSeqForm") {
            // The receiver first, then the full-screen player.
            form = receiverMade ? shell::TVexSeqForm::CreateFullScreen(desktop, row.name, x, y, w, h)
                                : shell::TVexSeqForm::CreateReceiver(desktop, row.name, x, y, w, h);
            receiverMade = true;
        } else {
            if (gFormFactory) form = gFormFactory(row, desktop, x, y, w, h);
            if (!form) form = Create<TInGameStandInForm>(desktop, x, y, w, h, row.name);
        }
        // Kept as handles, not as plain pointers: InGameForm checks each one for null before using
        // it.
        inGameForms_.emplace_back(form);
    }
}

// Returns the first match in creation order. "VexSeqForm" is the name of two rows, so that name
// yields the receiver and not the full-screen player. Null means no live form has the name.
shell::TDXForm* TGameScreen::InGameForm(std::string_view formName) const {
    for (const shell::ControlHandle<shell::TDXForm>& handle : inGameForms_) {
        shell::TDXForm* form = handle.Get();
        if (form && form->name == formName) return form;
    }
    return nullptr;
}

// ---- Layout --------------------------------------------------------------------------------------------------------

void TGameScreen::ApplyInterface(int32_t index) {
    // Lays the whole screen out for one interface index. The steps build on each other: the
    // command panel starts where the info panel ends, the face panel where the command panel ends,
    // and the side decoration stands on the face panel. A panel has to be placed before the ones
    // that read its edges.
    const int32_t screenWidth = engine::DisplayState.screenWidth, screenHeight = engine::DisplayState.screenHeight;
    SetBounds(0, 0, screenWidth, screenHeight);
    // The index is stored before the loaders below are called, so whatever they look up by it
    // belongs to the new look.
    engine::InterfaceIndex = index;
    appliedInterfaceIndex = index;
    shell::LoadImageSizes();
    shell::LoadUITemplates(shell::UITemplateState.templates);
    shell::LoadUIComponents();
    static std::string sideFolder, sizeFolder;
    switch (index) {
        // Index 0 leaves here: the image sizes, templates and components have been loaded, but
        // pictures, bounds and buttons stay as they were.
        case 0: sideFolder = "Alien\\"; return;
        case 1: sideFolder = "Amer\\", sizeFolder = "Amer\\1024\\"; break;
        case 4: sideFolder = "Amer\\", sizeFolder = "Amer\\800\\"; break;
        case 7: sideFolder = "Amer\\", sizeFolder = "Amer\\640\\"; break;
        case 2: sideFolder = "Rus\\", sizeFolder = "Rus\\1024\\"; break;
        case 5: sideFolder = "Rus\\", sizeFolder = "Rus\\800\\"; break;
        case 8: sideFolder = "Rus\\", sizeFolder = "Rus\\640\\"; break;
        case 3: sideFolder = "Arab\\"; break;
        default: break;
    }
    const std::string folder = sizeFolder + "GameScreen\\";
    constexpr int32_t Key = 0x0000FF;

    // 1. The pictures that depend on the look are made again.
    infoPanel->ClearPictureCache();
    // Faces depend on the look too. Object numbers start at 1 and include the last, and empty
    // slots are skipped. Humans have their face chosen again for their class, and the cached face
    // image is dropped for each object found.
    world::GameScreenRefreshRequest = true;
    for (int32_t n = 1; n <= world::ObjectCount(); ++n) {
        world::tmapobject* object = world::ObjectAt(n);
        if (!object) continue;
        if (object->kind == world::ObjectKind::Human) world::RefreshFaceForClass(*static_cast<world::tclovek*>(object));
        shell::FreeFaceImage(n);
    }

    // 2. The top bar and its buttons.
    topBar->LoadImage(folder + "toolbar.tga", Key);
    auto [barWidth, barHeight] = PictureSize(*topBar->picture);
    topBar->SetBounds(0, 0, barWidth, barHeight);
    pauseButton->picture->InitImage(folder + "ToolBar_button_pause.tga");
    pauseButton->picture->colorKey = Key;
    auto [pauseWidth, pauseHeight] = PictureSize(*pauseButton->picture);
    // The pause picture is a sheet of four columns and three rows, so a picture of 96 by 72 makes
    // a button of 24 by 24. The tool buttons below have three rows but a single column.
    pauseButton->SetBounds(pauseButton->left, pauseButton->top, pauseWidth / 4, pauseHeight / 3);
    for (size_t i = 0; i < 5; ++i) {
        shell::TDXGenericButton* b = toolButtons[i];
        b->picture->InitImage(folder + "ToolBtn" + std::to_string(i + 1) + ".tga");
        b->picture->colorKey = Key;
        auto [w, h] = PictureSize(*b->picture);
        b->SetBounds(b->left, b->top, w, h / 3);
    }
    // Has to follow the sizing above, since it moves the buttons and keeps the width and height
    // they have.
    LayoutToolBar();

    // 3. The resource panel in the top right corner.
    resourcePanel->background->InitImage(folder + "ResourceBar.tga");
    resourcePanel->background->colorKey = Key;
    auto [resourceWidth, resourceHeight] = PictureSize(*resourcePanel->background);
    (void)resourceHeight;
    // Set against the right edge: a bar 300 wide on a screen of 1024 starts at x = 724. Only the
    // width follows the picture, the height stays.
    resourcePanel->SetBounds(screenWidth - resourceWidth, 0, resourceWidth, resourcePanel->height);

    // 4. The map view between the top bar and the bottom panels.
    const shell::UIParamEntry& view = PanelParam("gamescreen");
    // The entry's y is the top margin and its height the strip left free at the bottom: on a
    // screen 768 high, y = 32 and height = 160 leave a view 576 high.
    gameWindow->SetBounds(gameWindow->left, view.y, screenWidth, screenHeight - view.y - view.height);

    // 5. The info panel in the bottom left corner.
    infoPanel->background->InitImage(folder + "InfoPanel.tga");
    auto [infoWidth, infoHeight] = PictureSize(*infoPanel->background);
    infoPanel->SetBounds(0, screenHeight - infoHeight, infoWidth, infoHeight);
    // The panel is composed on a surface of its own picture's size. The lower bound of 1 keeps the
    // surface from being made with no extent when the picture reports 0 by 0.
    infoPanel->canvasSurface->InitBlank(std::max(infoWidth, 1), std::max(infoHeight, 1), true);
    infoPanel->canvasSurface->SetColorKey(engine::RgbColor(255));
    subInfoPanel1->SetBounds(0, 0, infoWidth, InfoPanelTopRows);
    // The lower half takes what is left of the picture, so both halves together cover the panel
    // exactly.
    subInfoPanel2->SetBounds(0, InfoPanelTopRows, infoWidth, infoHeight - InfoPanelTopRows);

    // 6. The command panel beside it: one frame of its picture.
    const int32_t frames = SecondLook(index) ? 3 : 2;
    commPanel->background->InitImage(folder + "CommPanel.tga");
    commPanel->background->colorKey = Key;
    auto [commWidth, commHeight] = PictureSize(*commPanel->background);
    commPanel->SetBounds(infoWidth, screenHeight - commHeight, commWidth / frames, commHeight);
    for (shell::TDXControl* c : commPanel->optionButtons) {
        // The option buttons and the global box sit 50 pixels in from the right edge of the new
        // width. Both start hidden.
        c->SetBounds(commPanel->width - 50, c->top, c->width, c->height);
        c->Hide();
    }
    commPanel->globalBox->SetBounds(commPanel->width - 50, commPanel->globalBox->top, commPanel->globalBox->width,
                                    commPanel->globalBox->height);
    commPanel->globalBox->Hide();
    commPanel->buttonPictures->InitImage(folder + "Buttons.tga");
    const bool keyedButtons = index == 1 || index == 2 || index == 4 || index == 5 || index == 7 || index == 8;
    // The third look, like any index not listed, gets -1 in place of the key colour.
    commPanel->buttonPictures->colorKey = keyedButtons ? Key : -1;

    // 7. The minimap in the bottom right corner.
    miniMap->background->InitImage(folder + "MiniMap.tga");
    auto [mapWidth, mapHeight] = PictureSize(*miniMap->background);
    miniMap->SetBounds(screenWidth - mapWidth, screenHeight - mapHeight, mapWidth, mapHeight);
    miniMap->canvasSurface->InitBlank(std::max(mapWidth, 1), std::max(mapHeight, 1), true);
    miniMap->canvasSurface->SetColorKey(engine::RgbColor(255));
    miniMap->stretchSurface->InitBlank(256, 200, true);

    // 8. The face panel right of the command panel, its splitters, the hint panel.
    facePanel->splitterFrames->InitImage(folder + "sliders.tga");
    facePanel->splitterFrames->colorKey = Key;
    facePanel->picture->InitImage(folder + "FacePanel.tga");
    auto [faceWidth, faceHeight] = PictureSize(*facePanel->picture);
    facePanel->SetBounds(commPanel->Right(), screenHeight - faceHeight, faceWidth, faceHeight);
    // Called once the panel has its new bounds, and after the splitter frames have been loaded.
    facePanel->ResetSplitters();
    LayoutHintPanel(hintPanel);
    // The hint list takes its width from the panel just laid out, so this has to come after
    // LayoutHintPanel.
    shell::HintListWidth = hintPanel->width;

    // 9. The undo and redo buttons, the log button.
    selectionUndo->picture->InitImage(folder + "SelectionUndo.tga");
    selectionRedo->picture->InitImage(folder + "SelectionRedo.tga");
    logButton->picture->InitImage(folder + "LogButton.tga");
    logButton->picture->colorKey = Key;
    auto [logWidth, logHeight] = PictureSize(*logButton->picture);
    logButton->SetBounds(logButton->left, logButton->top, logWidth, logHeight / 3);
    LayoutSpeedAndUndo();

    // 10. The side decoration of the look.
    shell::TDXImage* decoration = nullptr;
    int32_t decorationLeft = 0;
    // One decoration at most is chosen. The first two looks begin at the info panel's right edge
    // and are pushed further right below, while the third keeps x = 0.
    if (SecondLook(index)) {
        decoration = rusPanel1;
        decorationLeft = infoWidth;
    } else if (ThirdLook(index)) {
        decoration = arabPanel1;
    } else if (index != 0) {
        decoration = usPanel1;
        decorationLeft = infoPanel->Right();
    }
    // The panels of the other looks are hidden, so that a change of look does not leave the old
    // decoration standing.
    for (shell::TDXImage* panel : {usPanel1, rusPanel1, arabPanel1}) panel->SetVisible(panel == decoration);
    if (decoration) {
        decoration->LoadImage(folder + "Panel1.tga", Key);
        auto [w, h] = PictureSize(*decoration->picture);
        // A decoration that would reach over the command panel covers its icons: it starts beside the panel instead.
        if (decoration != arabPanel1) decorationLeft = std::max(decorationLeft, commPanel->Right());
        // The bottom edge rests on the top of the face panel: with the face panel at 600 and a
        // picture 40 high, the decoration starts at y = 560.
        decoration->SetBounds(decorationLeft, facePanel->top - h, w, h);
    }

    // 11. The hints, the speed slider on the command panel, the command buttons.
    shell::LoadHintDefinitions();
    // Made anew with the command panel as its parent and the templates loaded above. The range and
    // the change handler belonged to the old slider and have to be set again, and the second
    // LayoutSpeedAndUndo call puts the new one in its place.
    speedBar->Destroy();
    speedBar = Create<shell::TDXImageScrollBar>(commPanel, 0, 0, 0, 0, "Speed:scroll|1");
    speedBar->minimum = 1;
    speedBar->maximum = 7;
    speedBar->onChange = [this](shell::TDXImageScrollBar*) { SpeedBarChanged(); };
    LayoutSpeedAndUndo();
    // Comes after the button pictures, the hint definitions and the panel's size have been set up.
    commPanel->BuildButtons();

    // 13. The paused label in the middle of the map view, the film overlays, the log form and the layers.
    const int32_t labelHeight = gamePausedLabel->canvas->font ? gamePausedLabel->canvas->font->lineHeight : 20;
    // Centred across the map view, with its top edge at half the view's height. A label 600 wide
    // in a view 1024 wide starts 212 pixels from the view's left edge.
    gamePausedLabel->SetBounds(gameWindow->left + (gameWindow->width - gamePausedLabel->width) / 2,
                               gameWindow->top + gameWindow->height / 2, gamePausedLabel->width, labelHeight);
    gamePausedLabel->Hide();
    // The info panel and the minimap can differ in height. The taller one decides, so the overlay
    // covers both.
    const int32_t bottomHeight = std::max(infoPanel->height, miniMap->height);
    bottomFilmOverlay->SetBounds(0, screenHeight - bottomHeight, width, bottomHeight);
    topFilmOverlay->SetBounds(0, 0, width, topBar->height);
    logForm->Hide();
    LayoutMinimap();
    LayoutRightTextLayers(0);
    shell::LoadDialogFrameImages(engine::InterfaceIndex);
    // Shown at once, so the panels stay covered until the first tick. From then on TickWith sets
    // the visibility in each frame that gets that far.
    bottomFilmOverlay->Show();
    topFilmOverlay->Show();
    gamePausedLabel->SetCaption(core::GetText(ScreenText::Paused));
}

// The button names are the keys of the layout entries. Only the position comes from the entry,
// while the size stays as the picture set it.
void TGameScreen::LayoutToolBar() {
    for (size_t i = 0; i < 5; ++i) {
        shell::TDXGenericButton* b = toolButtons[i];
        const shell::UIParamEntry& at = PanelParam(b->name);
        b->SetBounds(at.x, at.y, b->width, b->height);
    }
    const shell::UIParamEntry& at = PanelParam(pauseButton->name);
    pauseButton->SetBounds(at.x, at.y, pauseButton->width, pauseButton->height);
}

// Called twice by ApplyInterface, before and after the slider is made anew. It repeats without
// harm, because sizes are read from the pictures or kept and positions come from the entries.
void TGameScreen::LayoutSpeedAndUndo() {
    // The undo and redo pictures hold their three cells side by side.
    for (shell::TDXGenericButton* b : {selectionUndo, selectionRedo}) {
        auto [w, h] = PictureSize(*b->picture);
        const shell::UIParamEntry& at = PanelParam(b->name);
        b->SetBounds(at.x, at.y, w / 3, h);
    }
    const shell::UIParamEntry& log = PanelParam(logButton->name);
    logButton->SetBounds(log.x, log.y, logButton->width, logButton->height);
    // The slider keeps the length its template element gives it.
    const shell::UIParamEntry& speed = PanelParam("Speed");
    speedBar->SetBounds(speed.x, speed.y, speedBar->width, speedBar->height);
}

// ---- Showing -------------------------------------------------------------------------------------------------------

void TGameScreen::FormShow() {
    // The handler asks GameScreen() at each paint instead of holding this screen, so it does
    // nothing when the screen is gone or hidden.
    if (shell::TDXControl* desktop = shell::WidgetState.desktop)
        desktop->onPaint = [](shell::TDXControl*) {
            if (TGameScreen* screen = GameScreen(); screen && screen->visible) screen->AfterDesktopPaint();
        };
    world::InfoFullRefreshPending = true;
    logForm->Hide();
    // Multiplayer has diplomacy where a single game has the mission objectives. It is decided at
    // each showing, as the kind of game can change between two.
    toolButtons[2]->commandId = world::MultiplayerGame ? ScreenCommand::Diplomacy : ScreenCommand::MissionObjectives;
}

void TGameScreen::FormHide() {
    // Without this a repaint of the desktop under another screen would still reach the handler.
    if (shell::TDXControl* desktop = shell::WidgetState.desktop) desktop->onPaint = nullptr;
}

// A repaint of the desktop has gone over everything, so the map view is cleared and asks for
// FullRedrawFrames complete redraws instead of redrawing changed parts only.
void TGameScreen::AfterDesktopPaint() {
    world::ViewState& v = world::ViewOrigin;
    if (gameWindow->width != v.width2 || gameWindow->height != v.height2) {
        // The view size is kept twice and in 16 bits. The change list is then reset to the same
        // size, and the origin is clamped last, because a larger view could otherwise reach past
        // the edge of the map.
        v.width1 = v.width2 = static_cast<uint16_t>(gameWindow->width);
        v.height1 = v.height2 = static_cast<uint16_t>(gameWindow->height);
        engine::ChListReset(gameWindow->width, gameWindow->height);
        world::ClampViewToMap();
    }
    gameWindow->canvas->FillRect(0, 0, 0, gameWindow->width, gameWindow->height);
    gameWindow->fullRedraws = FullRedrawFrames;
    infoPanel->Refresh(true);
    infoPanel->Invalidate();
}

// ---- Keys ----------------------------------------------------------------------------------------------------------

void SelectNextUnit(int32_t shift) {
    world::tmapobject* main = world::MainSelectedObject.get();
    const int32_t last = world::ObjectCount();
    // The search starts after the main selected object, or at number 1 when there is none.
    const int32_t start = main != nullptr && main->id >= 1 ? main->id : 0;
    const bool ctrl = (shift & shell::CtrlHeld) != 0;
    // Shift narrows the search to the class of the main selected object, but only if that object
    // is a human. Otherwise Shift has no effect here.
    const bool sameClass = (shift & shell::ShiftHeld) != 0 && main != nullptr && main->kind == world::ObjectKind::Human;
    const uint8_t mainClass = sameClass ? static_cast<const world::tclovek*>(main)->humanClass : 0;
    auto fits = [&](const world::tmapobject* o) {
        if (o == nullptr || !o->placed || o->side != world::PlayerSide) return false;
        // Ctrl steps through the objects already selected, of whatever kind, and is tested first,
        // so Shift changes nothing when both are held.
        if (ctrl) return o->selected;
        if (o->kind != world::ObjectKind::Human) return false;
        return !sameClass || static_cast<const world::tclovek*>(o)->humanClass == mainClass;
    };
    for (int32_t k = 1; k <= last; ++k) {
        // Numbers run from 1 to last and wrap. With start = 5 and last = 8 the order is 6, 7, 8,
        // 1, 2, 3, 4, 5, so the current object comes last and is chosen again if no other fits.
        // With no objects the loop does not run, which also avoids a division by 0.
        const int32_t n = (start + k - 1) % last + 1;
        world::tmapobject* o = world::ObjectAt(n);
        if (!fits(o)) continue;
        FaceClick(o, ctrl ? 12 : 8);
        return;
    }
}

// Handles the screen's own keys first and then passes the key on to the game and to PassMultiKey.
// The tests are not exclusive, so a key that did something here can still reach the game.
void TGameScreen::KeyDown(int32_t key, int32_t shift) {
    const bool multiplayer = world::MultiplayerGame;
    const bool plain = (shift & ModifierMask) == 0;
    if ((key == KeyL || key == KeyLowerL) && !multiplayer) logForm->Show();
    if (key == KeyEnter && multiplayer) {
        shell::KeyHandled = true;
        CurrentScreenHooks().ShowChatForm();
    }
    // The speed keys work only in a single game and without modifiers. They move the slider, and
    // the new speed reaches the game through SpeedBarChanged.
    if (!multiplayer && plain) {
        if (key == KeyNumPlus && speedBar->position < 7) speedBar->SetPosition(speedBar->position + 1);
        if (key == KeyNumMinus && speedBar->position > 0) speedBar->SetPosition(speedBar->position - 1);
        // 4 is the middle of the slider's range of 1 to 7.
        if (key == KeyNumDivide) speedBar->SetPosition(4);
    }
    if (key == KeyTab) SelectNextUnit(shift);
    if (key == KeySpace) {
        if (!multiplayer) {
            // A single game is paused here directly. In multiplayer the request goes through the
            // hooks, and MultiplayerPaused tells which of the two to make.
            engine::GamePaused = !engine::GamePaused;
            PauseLabelShown = !PauseLabelShown;
            if (shell::WidgetState.desktop) shell::WidgetState.desktop->Invalidate();
        } else if (MultiplayerPaused) {
            CurrentScreenHooks().MultiUnpause();
        } else {
            CurrentScreenHooks().MultiPause();
        }
    }
    if (key == KeyF2 && !multiplayer) Command(ScreenCommand::SaveGame);
    if (key == KeyF3) {
        // The modifiers are compared exactly: F3 alone loads, with Ctrl it restarts the mission,
        // with Ctrl and Shift it restarts quickly. Any combination with Alt does nothing.
        const int32_t mods = shift & ModifierMask;
        if (mods == 0 && !multiplayer) Command(ScreenCommand::LoadGame);
        if (mods == shell::CtrlHeld) Command(ScreenCommand::RestartMission);
        if (mods == (shell::ShiftHeld | shell::CtrlHeld)) Command(ScreenCommand::QuickRestart);
    }
    if (key == KeyF10) Command(ScreenCommand::FileMenu);
    // GameKeyDown gets this copy, so PassMultiKey below receives the key as it arrived, whatever
    // happens to the copy.
    int32_t passed = key;
    // Codes 65 to 89 and 97 to 122 are kept from the game, with two exceptions: E with Ctrl held
    // and X without Alt. Code 90 lies outside both ranges and passes like any other key.
    if ((key == KeyLetterE && (shift & shell::CtrlHeld) != 0) || (key == KeyLetterX && (shift & shell::AltHeld) == 0)) {
        flow::GameKeyDown(passed, shift);
    } else if (!((key >= 65 && key <= 89) || (key >= 97 && key <= 122))) {
        flow::GameKeyDown(passed, shift);
    }
    PassMultiKey(key);
}

void TGameScreen::KeyUp(int32_t key, int32_t shift) {
    flow::GameKeyUp(key, shift);
}

// ---- Commands ------------------------------------------------------------------------------------------------------

void TGameScreen::DeleteTempScreenshot() {
    // The flag, not the file, decides: once it is cleared a second call does nothing, so the
    // commands can call this freely on their way out. A file that cannot be removed is left
    // without an error.
    if (!tempScreenshotHeld) return;
    tempScreenshotHeld = false;
    if (const std::optional<std::filesystem::path> file = platform::ResolveExisting(tempScreenshotName)) {
        std::error_code ignored;
        std::filesystem::remove(*file, ignored);
    }
}

// A picture already held is kept. The file menu takes one before it opens, so when the player then
// chooses to save, the preview shows the game and not the menu.
void TGameScreen::TakeTempScreenshot() {
    if (tempScreenshotHeld) return;
    std::string name;
    if (engine::SaveScreenShot(true, name)) {
        tempScreenshotHeld = true;
        tempScreenshotName = name;
    }
}

void TGameScreen::PlayMenuSound() {
    engine::CurrentSoundCalls().Play(MenuSound, false, engine::EffectsVolume, false);
}

// Returns the form's modal result, or 0 when no form has the name. The file menu's result is used
// directly as the next command.
int32_t TGameScreen::RunFormModally(std::string_view formName) {
    shell::TDXForm* form = InGameForm(formName);
    return form ? form->ShowModal() : 0;
}

namespace {

// The answer is the number of the button pressed, and 0 is the yes of the yes and no pair.
bool AskYes(int32_t textNumber) {
    return ShowQuery(core::GetText(textNumber), QueryYesNo, true) == 0;
}

// A save the player asked for: false when it failed, whether it said so or raised.
bool TrySave(std::string_view name, std::string_view preview) {
    // Only platform::Error counts as a failed save. Other exceptions pass through to the caller.
    try {
        return flow::SaveGame(name, preview);
    } catch (const platform::Error&) {
        return false;
    }
}

}  // namespace

// Serves both loading and saving. For a save the picture is taken before the form covers the game,
// while for a load a picture left from the file menu is thrown away.
void TGameScreen::RunLoadForm(bool save) {
    if (save) {
        TakeTempScreenshot();
    } else {
        DeleteTempScreenshot();
    }
    shell::TDXForm* form = InGameForm("LoadForm");
    auto* access = dynamic_cast<LoadFormAccess*>(form);
    // Null when the form is missing or lacks this interface. The chosen name then stays empty and
    // the call ends as if the player had cancelled.
    if (access) access->SetSaveMode(save);
    const int32_t result = form ? form->ShowModal() : 0;
    const std::string chosen = access ? access->ChosenName() : std::string();
    // An empty name counts as a cancel even if the form was confirmed. A picture taken for the
    // save is then deleted, as nothing will use it.
    if (result != OkText || chosen.empty()) {
        if (save) DeleteTempScreenshot();
        return;
    }
    if (!save) {
        RestartGame(3, chosen);
        return;
    }
    const bool saved = TrySave(chosen, tempScreenshotHeld ? tempScreenshotName : std::string());
    ShowQuery(core::GetText(saved ? ScreenText::Saved : ScreenText::SaveFailed), QueryOk, true);
    // Only the flag is dropped: the picture file stays where it is, and the next save takes a new
    // one.
    tempScreenshotHeld = false;
}

// The one place where commands from buttons, keys and the file menu are carried out. Paths that do
// not go on to save delete the held picture where one may be waiting from the file menu.
void TGameScreen::Command(int32_t id) {
    switch (id) {
        case ScreenCommand::SelectionUndo:
        case ScreenCommand::SelectionRedo: {
            // Undo and redo are turned into the key codes of icons 55 and 56 and sent to the key
            // handler, so the buttons and the keys do the same thing.
            int32_t key = IconKeyCode(id == ScreenCommand::SelectionUndo ? 55 : 56);
            flow::GameKeyDown(key, 0);
            break;
        }
        case ScreenCommand::LoadGame: RunLoadForm(false); break;
        case ScreenCommand::SaveGame: RunLoadForm(true); break;
        case ScreenCommand::LeaveToMenu:
            DeleteTempScreenshot();
            if (AskYes(ScreenText::AskLeave)) {
                CurrentScreenHooks().RelayoutDiplomacyForm();
                // The game is cleaned up and the screen hidden before the hook is told, so the
                // hook finds the game already ended. TickWith ends a finished game in the same
                // order.
                flow::EndGameCleanup();
                Hide();
                CallEndOfGameHook();
            } else {
                CurrentScreenHooks().AllowWaitingForm();
            }
            break;
        case ScreenCommand::ExitProgram:
            DeleteTempScreenshot();
            if (AskYes(ScreenText::AskExit)) shell::CloseMainWindow();
            break;
        case ScreenCommand::SaveAndExit:
            if (!AskYes(ScreenText::AskSaveAndExit)) {
                DeleteTempScreenshot();
                break;
            }
            tempScreenshotHeld = false;
            // A failed save leaves the game running, as a failed save from the load form does: closing now would
            // lose it.
            if (TrySave(flow::InterruptSaveName, {})) {
                shell::CloseMainWindow();
            } else {
                ShowQuery(core::GetText(ScreenText::SaveFailed), QueryOk, true);
            }
            break;
        case ScreenCommand::QuickRestart:
            if (AskYes(ScreenText::AskQuickRestart)) {
                DeleteTempScreenshot();
                if (flow::QuickRestartAvailable) RestartGame(5);
            }
            break;
        case ScreenCommand::RestartMission:
            if (AskYes(ScreenText::AskRestart)) {
                DeleteTempScreenshot();
                RestartGame(4);
            }
            break;
        case ScreenCommand::LogButton: logForm->SetVisible(!logForm->visible); break;
        case ScreenCommand::FileMenu: {
            TakeTempScreenshot();
            PlayMenuSound();
            // The menu's result is the id of the chosen command and is carried out by a second
            // pass through this switch. A result that matches no case ends in the default branch,
            // which deletes the picture taken above.
            Command(RunFormModally("MenuFileForm"));
            break;
        }
        case ScreenCommand::ReviewTeam: {
            PlayMenuSound();
            ScreenHooks& hooks = CurrentScreenHooks();
            // The groups are loaded after the units have been collected, and saved only once the
            // modal form has closed, so the player's changes are included.
            hooks.ReviewClearLists();
            hooks.ReviewCollectUnits(1, 1, 1);
            hooks.ReviewLoadGroups();
            RunFormModally("ReviewTeamForm");
            hooks.ReviewSaveGroups();
            break;
        }
        case ScreenCommand::MissionObjectives:
            PlayMenuSound();
            // The objectives window would lie over the log window: the log gives way.
            logForm->Hide();
            ShowMissionObjectives(zorl::ObjectivesDisplay);
            break;
        case ScreenCommand::Diplomacy:
            PlayMenuSound();
            CurrentScreenHooks().ShowDiplomacyForm();
            break;
        case ScreenCommand::Options:
            PlayMenuSound();
            RunFormModally("Options");
            break;
        case ScreenCommand::Help:
            PlayMenuSound();
            // The screen is hidden while the help runs and shown again afterwards. The modal call
            // does not return until the help closes, and TickWith has a case for a game that ends
            // meanwhile.
            Hide();
            RunFormModally("HelpForm");
            Show();
            break;
        // Posts the space key instead of pausing here, so the button follows the same path through
        // KeyDown in single and multiplayer games.
        case ScreenCommand::PauseButton: shell::PostKeyToMainWindow(KeySpace); break;
        // Also reached when the file menu is closed without a choice, which leaves a picture that
        // is no longer needed.
        default: DeleteTempScreenshot(); break;
    }
}

// ---- The command hint ----------------------------------------------------------------------------------------------

void TGameScreen::ShowCommandHint(std::u16string_view text, int32_t lifeMs) {
    if (text.empty()) {
        gameWindow->hintExpiry = 0;
        hintLabel->Hide();
        return;
    }
    // An expiry of 0 means none: the hint stays until another text, or an empty one, replaces it.
    // RefreshPanels hides the label when the time has come.
    gameWindow->hintExpiry = lifeMs != 0 ? Now() + static_cast<uint32_t>(lifeMs) : 0;
    hintLabel->textFlags = 14;
    hintLabel->textColor = 0xDFDFDF;
    hintLabel->highlightColor = 0xFF0000;
    hintLabel->outlineColor = 0;
    const shell::UIParamEntry& at = PanelParam("CommPanelHint");
    const int32_t fontHeight = hintLabel->canvas->font ? hintLabel->canvas->font->lineHeight : 0;
    // The entry's width is taken as the amount to subtract from the screen's: 400 on a screen of
    // 1024 gives a label of 624. The height has room for three lines, so a line height of 14 gives
    // 44.
    hintLabel->SetBounds(at.x, at.y, engine::DisplayState.screenWidth - at.width, 3 * fontHeight + 2);
    hintLabel->SetCaption(text);
    hintLabel->Show();
}

void TGameScreen::ShowCommandHintEcho(std::u16string_view text, int32_t lifeMs, bool echo) {
    ShowCommandHint(text, lifeMs);
    if (echo) core::ConsoleWrite(platform::Utf16ToUtf8(text));
}

void TGameScreen::SpeedBarChanged() {
    // Takes over positions 1 to 7, and only in a single game that has made its first tick. A speed
    // index of 0 lies below the slider's range: position 1 leaves it at 0, and only a higher
    // position changes it.
    const int32_t p = speedBar->position;
    if (p > 0 && p <= 7 && !world::MultiplayerGame && world::CurrentTick > 0 && (world::GameSpeedIndex != 0 || p > 1))
        world::GameSpeedIndex = p;
}

// ---- The frame -----------------------------------------------------------------------------------------------------

void TGameScreen::SweepPlaceholders() {
    // Covers the direct children of the screen and of the map view. Hidden TFakeControl children
    // are destroyed, and the remaining controls marked as placeholders are invalidated so that
    // they are drawn again.
    for (shell::TDXControl* owner :
         {static_cast<shell::TDXControl*>(this), static_cast<shell::TDXControl*>(gameWindow)}) {
        // Collected first and destroyed afterwards, so that the child list does not change while
        // it is being walked.
        std::vector<shell::TDXControl*> gone;
        for (shell::TDXControl* c : owner->children)
            if (!c->visible && dynamic_cast<shell::TFakeControl*>(c)) gone.push_back(c);
        for (shell::TDXControl* c : gone) c->Destroy();
        for (shell::TDXControl* c : owner->children)
            if (c->placeholder) c->Invalidate();
    }
}

// Keeps hints from ageing while the game is paused or another form is in front, by moving their
// start times along with the clock.
void TGameScreen::ShiftHintTimes() {
    const uint32_t now = Now();
    // The first call has no earlier time to measure from, so it only sets the mark.
    if (!hintShiftStarted_) {
        hintShiftStarted_ = true;
        lastHintShift_ = now;
        return;
    }
    const int32_t elapsed = Since(now, lastHintShift_);
    // Leaves the mark alone, so short frames add up: at 40 ms a frame the third one reaches 120
    // and goes on.
    if (elapsed < 101) return;
    lastHintShift_ = now;
    // The mark has already been moved, so time spent playing is dropped and not added to a later
    // pause. After 120 ms of pause a start time of 5000 becomes 5120, while a start time of 0 is
    // left at 0.
    if (shell::WidgetState.activeForm == this && !engine::GamePaused) return;
    for (shell::THint& hint : shell::HintList)
        if (hint.startTime != 0) hint.startTime += static_cast<uint32_t>(elapsed);
}

// Runs the ticks that are due in this frame. Returns false only when a tick ended the game, and
// TickWith then skips the panels.
bool TGameScreen::PaceTicks(const GameScreenCalls& calls) {
    TGamePacing& p = GamePacing;
    const bool timeDemo = shell::DisplaySwitches.timeDemo;
    // 1. The frame waits while its first tick is more than one interval ahead. A schedule more than a second
    // ahead is none the game made (a record from before the clock's last wrap, or none yet): it restarts now.
    if (Since(p.dueTime - static_cast<uint32_t>(p.tickInterval), Now()) > StaleScheduleMs) p.dueTime = Now();
    while (Before(Now(), p.dueTime - static_cast<uint32_t>(p.tickInterval))) platform::Sleep(PacingSleepMs);
    // 2. The first ticks of a game restart the schedule at every frame.
    if (world::CurrentTick <= 3) {
        // Starting a game takes time that must not be made up with extra ticks, so until tick 3 is
        // past the schedule begins at the present moment in each frame.
        p.dueTime = Now();
        p.catchUpCount = 0;
    }
    // 3. The interval of this frame.
    if (timeDemo) {
        // A time demo runs as fast as it can: an interval of 1 ms leaves hardly anything to wait
        // for, and the loop below stops after one pass.
        p.tickInterval = 1;
    } else if (world::MultiplayerGame) {
        p.tickInterval = HostTickPeriod;
    } else {
        p.tickInterval = TickIntervalOf(world::GameSpeedIndex);
    }
    // 4. The ticks that are due, at most one and MaxCatchUpTicks more.
    for (;;) {
        const uint32_t t0 = Now();
        bool first = true, ended = false;
        // One call may run the function below more than once. The flag first makes the schedule
        // move by a single interval for each pass of the loop, however many ticks the pass runs.
        const bool ran = PaceMultiplayerTicks([&] {
            if (first) {
                first = false;
                // The time the tick gate kept the frame waiting moves the schedule on.
                p.dueTime += static_cast<uint32_t>(p.tickInterval) + static_cast<uint32_t>(Since(Now(), t0));
            }
            calls.gameTick();
            // Returning false once there is a result asks for no further ticks, so the simulation
            // does not run on after its end.
            ended = flow::GameResult != 0;
            return !ended;
        });
        // Leaves before the camera step and the step count. The result stays set, and the next
        // TickWith deals with it.
        if (ended) return false;
        if (!ran) break;
        calls.cameraStep(p.tickInterval);
        if (hideCursorOnce) {
            platform::CurrentWindowSystem().SetSystemCursor(platform::SystemCursor::Hidden);
            hideCursorOnce = false;
        }
        shell::CountGameStep();
        p.lastNow = Now();
        // With an interval of 40 and dueTime = 1000, a frame at 965 runs one tick, moves dueTime
        // to 1040 and stops. A frame at 1100 runs three, moving it to 1040, 1080 and 1120, if the
        // catch-up limit allows.
        if (Before(p.lastNow, p.dueTime) || timeDemo) break;
        if (++p.catchUpCount > MaxCatchUpTicks) {
            // The remaining delay is written off here. Without this a slow machine would owe more
            // ticks in each frame and never get back in step.
            p.dueTime = p.lastNow;
            break;
        }
    }
    p.catchUpCount = 0;
    return true;
}

void TGameScreen::Tick() {
    TickWith(DefaultGameScreenCalls());
}

// One frame of the screen. The order matters: a finished game and a pending mission are dealt with
// before any tick can run, and each early return leaves the panels as they are.
void TGameScreen::TickWith(const GameScreenCalls& calls) {
    // 1.
    if (!world::GameRunning) return;
    // 2., 3.
    SweepPlaceholders();
    ShiftHintTimes();
    const bool active = shell::WidgetState.activeForm == this;
    // 4. The end of the game, once this screen is in front again.
    if (active && flow::GameResult != 0) {
        shell::TDXForm* help = InGameForm("HelpForm");
        if (help && help->visible) {
            // The help is closed first and nothing else happens in this frame. The result is still
            // set, so a later tick finds the help gone and ends the game.
            help->modalResult = 1;
        } else {
            flow::EndGameCleanup();
            Hide();
            CallEndOfGameHook();
        }
        return;
    }
    // 5. A multiplayer game that ended under a form closes that form first.
    if (world::MultiplayerGame && !active && flow::GameResult != 0) {
        auto* form = dynamic_cast<shell::TDXForm*>(shell::WidgetState.activeForm);
        if (form && form->visible && form->modal) {
            form->modalResult = CancelText;
        } else if (form && form == InGameForm("ChatForm")) {
            form->Command(ScreenCommand::CloseChat);
        }
        return;
    }
    // 6. The follow-on mission a script asked for.
    if (StartPendingMission()) return;
    // 7.
    RunMultiFrameHook();
    // While the start is awaited no tick runs and no panel is refreshed. Only the mouse layer is
    // drawn, so the pointer keeps moving.
    if (world::MultiplayerGame && CurrentScreenHooks().WaitingForStart()) {
        DrawMouseLayer();
        return;
    }
    // 8. A pause restarts the schedule.
    TGamePacing& p = GamePacing;
    // Repeated in each paused frame, so dueTime follows the clock and the length of a pause never
    // turns into ticks to catch up.
    if (engine::GamePaused) p.clockResetRequested = true;
    if (p.clockResetRequested) {
        p.clockResetRequested = false;
        p.dueTime = Now();
    }
    // 9.
    shell::UpdateHints();
    hintPanel->Invalidate();
    if (!shell::HintList.empty()) hintPanel->Show();
    // Before the first tick the overlays cover the panels just as in film mode.
    const bool film = FilmMode || world::CurrentTick == 0;
    bottomFilmOverlay->SetVisible(film);
    topFilmOverlay->SetVisible(film);
    // 10.
    if (engine::GamePaused) {
        // No ticks run in a pause, yet the camera gets a step of 28 ms in each frame, so the
        // player can still look around.
        calls.cameraStep(28);
    } else if (!PaceTicks(calls)) {
        return;
    }
    RefreshPanels(calls);
}

void TGameScreen::RefreshPanels(const GameScreenCalls& calls) {
    const uint32_t now = Now();
    // 11.
    calls.updateIconStates();
    if (visible) {
        // A multiplayer pause is separate from GamePaused, so the camera gets its extra step here,
        // ahead of the frame that shows it.
        if (MultiplayerPaused) calls.cameraStep(50);
        calls.gameFrame();
    }
    // 12.
    if (!listenerUpdated_ || Since(now, lastListenerUpdate_) > 300) {
        listenerUpdated_ = true;
        lastListenerUpdate_ = now;
        calls.updateSoundListener(engine::GamePaused || MultiplayerPaused);
    }
    // 13.
    RefreshResourcePanel(resourcePanel);
    const int32_t index = engine::InterfaceIndex;
    if (index >= 1 && index <= 9) subMiniMap1->Invalidate();
    if (SecondLook(index)) {
        for (shell::TDXImage* panel : {rusPanel1, rusPanel2, rusPanel3}) panel->Invalidate();
    } else if (ThirdLook(index)) {
        for (shell::TDXImage* panel : {arabPanel1, arabPanel2}) panel->Invalidate();
    } else {
        usPanel1->Invalidate();
    }
    topBar->Invalidate();
    resourcePanel->Invalidate();
    gameWindow->Invalidate();
    hintLabel->Invalidate();
    // Tested with Before, so an expiry beyond the clock's wrap is still reached at the right time.
    // Clearing it keeps the label from being hidden again in every later frame.
    if (gameWindow->hintExpiry != 0 && !Before(now, gameWindow->hintExpiry)) {
        gameWindow->hintExpiry = 0;
        hintLabel->Hide();
    }
    logButton->Invalidate();
    facePanel->UpdateFaces();
    const int32_t inputMode = static_cast<int32_t>(GameInput.inputMode);
    const auto pendingAction = static_cast<uint8_t>(GameInput.pendingAction);
    // GamePacing remembers the values last drawn, so this redraw is asked for only when the input
    // mode or the pending action has changed.
    if (inputMode != GamePacing.inputMode || pendingAction != GamePacing.pendingAction) {
        GamePacing.inputMode = inputMode;
        GamePacing.pendingAction = pendingAction;
        facePanel->Invalidate();
    }
    // 14.
    calls.updateSelectionInfo();
    // 15. The info panel: a new subject resets the command panel's category and rebuilds at once; otherwise a
    // request waits until 200 ms have passed since the last rebuild.
    if (world::InfoRefreshPending) {
        InfoAnimate = false;
        // The outside request is taken over into the screen's own flag. Several requests within
        // the 200 ms therefore end in one rebuild.
        world::InfoRefreshPending = false;
        infoRefreshPending = true;
        const world::tmapobject* subject = InfoSubject();
        const int32_t number = subject ? subject->id : 0;
        if (number != lastInfoSubject) {
            lastInfoSubject = number;
            // Unless WantedPanelCategory is 70 as well, the comparison further down finds a
            // difference and sets the wanted category.
            commPanel->requestedCategory = 70;
            lastInfoRebuild = 0;
        }
    }
    if (infoRefreshPending && Since(now, lastInfoRebuild) > 200) {
        lastInfoRebuild = now;
        infoRefreshPending = false;
        infoPanel->Refresh(true);
        infoPanel->Invalidate();
    }
    // 16. The command panel's category cycle.
    if (CommPanelRefreshRequested) {
        commPanel->SetCategory(commPanel->requestedCategory);
        commPanel->Invalidate();
        CommPanelRefreshRequested = false;
    }
    // The high bit of GetAsyncKeyState tells that the key is down at this moment. A category held
    // by Shift for one use is given up as soon as Shift is released.
    const bool shiftUp = (platform::CurrentWindowSystem().GetAsyncKeyState(ShiftVirtualKey) & 0x8000) == 0;
    // Any of three cases sets the wanted category: it differs from the requested one, the
    // requested one is already showing, or a one-shot under Shift has ended. Clearing shiftOneShot
    // first keeps the third case from repeating.
    if (WantedPanelCategory != commPanel->requestedCategory ||
        commPanel->requestedCategory == commPanel->shownCategory || (commPanel->shiftOneShot && shiftUp)) {
        commPanel->shiftOneShot = false;
        commPanel->requestedCategory = WantedPanelCategory;
        commPanel->SetCategory(WantedPanelCategory);
    }
    // 17.
    const bool undoShown = !HidesUndo(WantedPanelCategory);
    selectionUndo->SetVisible(undoShown);
    selectionRedo->SetVisible(undoShown);
    // In multiplayer the slider stays hidden in every category, since the host's period sets the
    // pace there.
    speedBar->SetVisible(undoShown && !world::MultiplayerGame);
    // 18.
    if (InfoAnimate) {
        infoPanel->Refresh(false);
        infoPanel->Invalidate();
    }
    subInfoPanel1->Invalidate();
    // 19.
    gamePausedLabel->SetVisible(PauseLabelShown || MultiplayerPaused);
    for (TDXSplitter* s : {splitter1, splitter2}) s->SetVisible(!logForm->visible);
    // The speed index can also be changed without the slider, so the slider is brought back in
    // line with it here. Equal values are skipped.
    if (!world::MultiplayerGame && world::GameSpeedIndex != speedBar->position)
        speedBar->SetPosition(world::GameSpeedIndex);
}

}  // namespace ingame

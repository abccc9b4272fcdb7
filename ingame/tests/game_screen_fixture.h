// The game screen on the headless display at 1024 x 768 in the Amer look of the build's default data, its ticks,
// frames and camera steps recorded and its clock the fixture's fake clock. The in-game forms other Parts build are
// recording forms that answer their modal run at once; the calls up are recorded; a query is answered by the
// dialog fixture's scripted events.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/display_cells.h"
#include "engine/surf.h"
#include "gameflow/game_tick.h"
#include "gameflow/mission_start.h"
#include "ingame/dialogs/log_form.h"
#include "ingame/input/panel_model.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/command_panel.h"
#include "ingame/screen/face_panel.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/hint_panel.h"
#include "ingame/screen/info_panel.h"
#include "ingame/screen/map_view.h"
#include "ingame/screen/minimap_frame.h"
#include "ingame/screen/resource_panel.h"
#include "ingame/screen/screen_cells.h"
#include "ingame/tests/dialog_fixture.h"
#include "platform/file_io.h"
#include "shell/dx_widgets.h"
#include "shell/hint_list.h"
#include "shell/image_scroll_bar.h"
#include "shell/key_to_char.h"
#include "shell/main_window.h"
#include "shell/screen_modes.h"
#include "shell/ui_tables.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/world_reset.h"

namespace ingame::screen_test {

using dialog_test::DialogTest;
using dialog_test::ShownDialog;

inline constexpr const char* ScreenTexts =
    "438\tPaused\n598\tQ598\n599\tQ599\n601\tQ601\n602\tQ602\n604\tQ604\n607\tQ607\n623\tQ623\n712\tLog\n";

// An in-game form of another Part: it notes its modal runs (and the load form's mode) and answers at once.
class TRecordingForm : public shell::TDXForm, public LoadFormAccess {
public:
    void FormShow() override {
        log->push_back(name + (name == "LoadForm" ? (saveMode ? " save" : " load") : ""));
        if (onShow) onShow();
        modalResult = answer;
    }
    void SetSaveMode(bool save) override { saveMode = save; }
    std::string ChosenName() const override { return chosen; }

    std::vector<std::string>* log = nullptr;
    std::function<void()> onShow;  // what the test looks at while the form is shown
    int32_t answer = CancelText;
    bool saveMode = false;
    std::string chosen;

protected:
    ~TRecordingForm() override = default;
};

class RecordingScreenHooks : public ScreenHooks {
public:
    void MultiPause() override { calls.push_back("MultiPause"); }
    void MultiUnpause() override { calls.push_back("MultiUnpause"); }
    void ShowChatForm() override { calls.push_back("ShowChatForm"); }
    void ShowDiplomacyForm() override { calls.push_back("ShowDiplomacyForm"); }
    void RelayoutDiplomacyForm() override { calls.push_back("RelayoutDiplomacyForm"); }
    void ReviewClearLists() override { calls.push_back("ReviewClearLists"); }
    void ReviewCollectUnits(int32_t h, int32_t v, int32_t b) override {
        calls.push_back("ReviewCollectUnits " + std::to_string(h) + std::to_string(v) + std::to_string(b));
    }
    void ReviewLoadGroups() override { calls.push_back("ReviewLoadGroups"); }
    void ReviewSaveGroups() override { calls.push_back("ReviewSaveGroups"); }
    void AllowWaitingForm() override { calls.push_back("AllowWaitingForm"); }
    std::vector<std::string> calls;
};

class GameScreenTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        world::ResetWorldState();
        world::PlayerSide = 1;
        world::MultiplayerGame = false;
        pack_.files.erase(std::string(shell::UIParamsFileName));
        pack_.files.erase(std::string(shell::UIColorsFileName));
        UseDefaultLooks();
        shell::LoadUIParams();
        shell::LoadUIColors();
        core::LoadTextTable(core::BuildTextTable(SortedTexts(), "fixture"), "fixture");
        shell::ScreenModes.sizes[shell::ScreenModeGame] = {1024, 768};
        shell::SwitchScreenMode(shell::ScreenModeGame);
        // The test look with a file menu: its window "mwin" (60 wide) grows by a row of 10 a button, the buttons
        // "qbtn".
        fixtures::WidgetLook look = TestLook();
        fixtures::LookElement fileMenuWindow = Element("FrameFlow", "window", 0, 0, "mwin");
        fileMenuWindow.nx = 4;
        look.Template("FileMenu").elements = {fileMenuWindow, Element("Button", "button", 5, 10, "qbtn")};
        look.PutInto(pack_);
        LoadLook(1);
        previousFactory_ = SetInGameFormFactoryHook(
            [this](const InGameFormRow& row, shell::TDXControl* desktop, int32_t x, int32_t y, int32_t w, int32_t h) {
                auto* form = shell::TDXControl::Create<TRecordingForm>(desktop, x, y, w, h, row.name);
                form->log = &shownForms;
                return form;
            });
        SetScreenHooks(&hooks);
        screen = MakeScreen();
        screen->ApplyInterface(1);
        screen->Show();
        world::GameRunning = true;
        world::CurrentTick = 10;
        calls.gameTick = [this] {
            ++ticks;
            ++world::CurrentTick;
            if (ticks == endAtTick) flow::GameResult = 1;
        };
        calls.gameFrame = [this] { ++frames; };
        calls.cameraStep = [this](int32_t ms) { cameraSteps.push_back(ms); };
        calls.updateIconStates = [] {};
        calls.updateSelectionInfo = [] {};
        calls.updateSoundListener = [](bool) {};
        SetEndOfGameHook([this] { ++endOfGameCalls; });
    }
    void TearDown() override {
        SetEndOfGameHook({});
        SetScreenHooks(nullptr);
        SetInGameFormFactoryHook(previousFactory_);
        GamePacing = {};
        PauseLabelShown = false;
        FilmMode = false;
        MultiplayerPaused = false;
        engine::GamePaused = false;
        shell::DisplaySwitches.timeDemo = false;
        flow::GameResult = 0;
        flow::QuickRestartAvailable = false;
        WantedPanelCategory = 0;
        // What the look's layout loaded.
        shell::ClearHints();
        for (shell::THintDefinition& slot : shell::HintDefinitionTable) slot = shell::THintDefinition{};
        shell::HintListWidth = 0;
        CommPanelRefreshRequested = false;
        InfoAnimate = false;
        world::ResetWorldState();
        world::GameSpeedIndex = world::NormalGameSpeedIndex;
        world::MultiplayerGame = false;
        world::GameRunning = false;
        world::CurrentTick = 0;
        DialogTest::TearDown();
    }

    // The dialogs' texts and the game screen's, in the order of their numbers.
    static std::string SortedTexts() {
        std::vector<std::pair<int32_t, std::string>> lines;
        for (const std::string& text : {std::string(dialog_test::DialogTexts), std::string(ScreenTexts)}) {
            size_t from = 0;
            for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
                lines.emplace_back(std::stoi(text.substr(from)), text.substr(from, end + 1 - from));
        }
        std::sort(lines.begin(), lines.end());
        std::string sorted;
        for (const auto& line : lines) sorted += line.second;
        return sorted;
    }
    // The game screen as the program makes it at start-up.
    virtual TGameScreen* MakeScreen() {
        return shell::TDXControl::Create<TGameScreen>(shell::WidgetState.desktop, 0, 0, 1024, 768, "GameScreen");
    }
    // One displayed frame.
    void Frame() { screen->TickWith(calls); }
    // The ticks of one frame at the time given.
    int32_t TicksAt(uint32_t now) {
        clock_.Set(now);
        const int32_t before = ticks;
        Frame();
        return ticks - before;
    }
    void Key(int32_t key, int32_t shift = 0) { screen->KeyDown(key, shift); }
    // The text of the next query, answered with the button `answer` (-1: Esc).
    void AnswerQuery(int32_t answer, std::string* text) {
        Answer([answer, text](const ShownDialog& d) {
            if (text && d.text) *text = platform::Utf16ToUtf8(d.text->caption);
            if (answer < 0 || answer >= static_cast<int32_t>(d.buttons.size())) return dialog_test::Key("Escape");
            return dialog_test::Click(d.buttons[static_cast<size_t>(answer)]);
        });
    }
    TRecordingForm* Form(const char* formName) { return dynamic_cast<TRecordingForm*>(screen->InGameForm(formName)); }
    bool ClosePosted() {
        platform::Message m;
        bool posted = false;
        while (windows_.PeekMessage(m, true)) posted = posted || m.kind == platform::MsgClose;
        return posted;
    }

    TGameScreen* screen = nullptr;
    RecordingScreenHooks hooks;
    GameScreenCalls calls;
    std::vector<std::string> shownForms;
    int32_t ticks = 0;
    int32_t frames = 0;
    int32_t endAtTick = -1;
    int32_t endOfGameCalls = 0;
    std::vector<int32_t> cameraSteps;

private:
    InGameFormFactoryHook previousFactory_;
};

}  // namespace ingame::screen_test

// The game screen: the pacing of its ticks, its keys and commands, the layout of a look and the refresh of its
// panels.
#include "ingame/screen/game_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/display_cells.h"
#include "engine/surf.h"
#include "gameflow/game_tick.h"
#include "gameflow/mission_start.h"
#include "ingame/dialogs/file_menu.h"
#include "ingame/dialogs/help_form.h"
#include "ingame/dialogs/log_form.h"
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
#include "ingame/tests/game_screen_fixture.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "shell/dx_widgets.h"
#include "shell/image_scroll_bar.h"
#include "shell/key_to_char.h"
#include "shell/main_window.h"
#include "shell/screen_modes.h"
#include "shell/ui_tables.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/world_reset.h"

namespace ingame {
namespace {

using screen_test::GameScreenTest;
using screen_test::ShownDialog;

// ---- Pacing ----

TEST_P(GameScreenTest, TheTickIntervalFollowsTheGameSpeed) {
    const int32_t intervals[] = {50, 77, 56, 40, 29, 20, 15, 10};
    uint32_t now = 5000;
    for (int32_t index = 0; index <= 9; ++index) {
        if (index == 8) continue;
        world::GameSpeedIndex = index;
        TicksAt(now += 1000);
        EXPECT_EQ(GamePacing.tickInterval, index < 8 ? intervals[index] : 29) << "index " << index;
    }
}

TEST_P(GameScreenTest, ALateFrameRunsSixteenTicksAndTheNextStartsAFreshSchedule) {
    TicksAt(5000);
    EXPECT_EQ(TicksAt(6010), 1 + MaxCatchUpTicks);
    EXPECT_EQ(GamePacing.dueTime, 6010u);
    EXPECT_EQ(TicksAt(6015), 1);
    EXPECT_EQ(GamePacing.catchUpCount, 0);
}

TEST_P(GameScreenTest, TheFirstTicksAndATimeDemoRunOneTickAFrame) {
    world::CurrentTick = 0;
    uint32_t now = 5000;
    while (world::CurrentTick <= 3) EXPECT_EQ(TicksAt(now += 500), 1) << "after tick " << world::CurrentTick;
    shell::DisplaySwitches.timeDemo = true;
    for (int32_t frame = 0; frame < 3; ++frame) EXPECT_EQ(TicksAt(now += 500), 1);
    EXPECT_EQ(GamePacing.tickInterval, 1);
}

TEST_P(GameScreenTest, APauseRunsNoTicksAndNoBurstAfterIt) {
    TicksAt(5000);
    engine::GamePaused = true;
    for (uint32_t now = 5100; now <= 7000; now += 100) EXPECT_EQ(TicksAt(now), 0);
    EXPECT_EQ(cameraSteps.back(), 28);
    engine::GamePaused = false;
    EXPECT_EQ(TicksAt(7010), 1);
    EXPECT_EQ(frames, 22);  // the frames go on while paused
}

TEST_P(GameScreenTest, AGameEndingInsideTheLoopSkipsTheFrameAndTheNextFrameEndsIt) {
    TicksAt(5000);
    frames = 0;
    endAtTick = ticks + 2;
    EXPECT_EQ(TicksAt(6000), 2);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(screen->visible);
    EXPECT_EQ(endOfGameCalls, 0);
    TicksAt(6010);
    EXPECT_FALSE(screen->visible);
    EXPECT_FALSE(world::GameRunning);
    EXPECT_EQ(endOfGameCalls, 1);
    TicksAt(6020);
    EXPECT_EQ(endOfGameCalls, 1);
}

// The fixture's clock, with the time the game screen slept on it summed in 64 bits: a wait that ran the clock round
// its whole range would leave it where it was.
class SleepCountingClock : public platform::Clock {
public:
    explicit SleepCountingClock(platform::FakeClock& clock) : clock_(clock) {}
    uint32_t TickCount() override { return clock_.TickCount(); }
    void Sleep(uint32_t milliseconds) override {
        slept += milliseconds;
        clock_.Sleep(milliseconds);
    }
    int64_t slept = 0;

private:
    platform::FakeClock& clock_;
};

TEST_P(GameScreenTest, AClockNearZeroOrWrappingKeepsThirtyFiveTicksASecond) {
    SleepCountingClock counting(clock_);
    platform::SetClock(&counting);
    for (const uint32_t start : {5u, 0xFFFFFFFFu - 3000u, 0x90000000u}) {
        SCOPED_TRACE(start);
        // A fresh record at the start; a frame, then a pause: the schedule restarts there, below one interval for
        // the start at 5.
        GamePacing = {};
        world::CurrentTick = 10;
        counting.slept = 0;
        clock_.Set(start);
        Frame();
        EXPECT_EQ(clock_.TickCount(), start);  // nothing to wait for
        engine::GamePaused = true;
        Frame();
        engine::GamePaused = false;
        // Frames every 7 ms, the frame's waiting sleeping on the same clock: after a second to settle, ten seconds.
        auto runUntil = [&](int32_t ms) {
            while (static_cast<int32_t>(clock_.TickCount() - start) < ms) {
                Frame();
                clock_.Advance(7);
            }
        };
        runUntil(1000);
        ticks = 0;
        runUntil(11000);
        EXPECT_NEAR(ticks, 10000.0 / 29, 1.0);
        EXPECT_LT(counting.slept, 11000);
    }
    platform::SetClock(&clock_);
}

// ---- Keys ----

TEST_P(GameScreenTest, SpaceTogglesThePauseInSinglePlayerAndAsksTheHostInMultiplayer) {
    Key(32);
    EXPECT_TRUE(engine::GamePaused);
    EXPECT_TRUE(PauseLabelShown);
    Frame();
    EXPECT_TRUE(screen->gamePausedLabel->visible);
    Key(32);
    EXPECT_FALSE(engine::GamePaused);
    EXPECT_FALSE(PauseLabelShown);
    Frame();
    EXPECT_FALSE(screen->gamePausedLabel->visible);

    world::MultiplayerGame = true;
    Key(32);
    MultiplayerPaused = true;
    Key(32);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"MultiPause", "MultiUnpause"}));
    EXPECT_FALSE(engine::GamePaused);
    Frame();
    EXPECT_TRUE(screen->gamePausedLabel->visible);  // the host's pause shows the label too
}

TEST_P(GameScreenTest, TheNumericKeysMoveTheSpeedWithinOneToSeven) {
    struct Case {
        int32_t from, key, shift, to;
    };
    const Case cases[] = {
        {4, 107, 0, 5}, {7, 107, 0, 7}, {4, 109, 0, 3},
        {1, 109, 0, 1}, {2, 111, 0, 4}, {4, 107, shell::CtrlHeld, 4},  // with a modifier nothing
    };
    for (const Case& c : cases) {
        world::GameSpeedIndex = c.from;
        Frame();  // the slider follows the speed
        Key(c.key, c.shift);
        EXPECT_EQ(world::GameSpeedIndex, c.to) << c.from << " key " << c.key;
    }
    world::MultiplayerGame = true;
    world::GameSpeedIndex = 4;
    Key(107);
    EXPECT_EQ(world::GameSpeedIndex, 4);
}

TEST_P(GameScreenTest, TheFileKeysGiveTheirCommands) {
    struct Case {
        int32_t key, shift;
        std::vector<std::string> forms;
        std::string query;
        bool fileMenu = false;
    };
    const int32_t ctrl = shell::CtrlHeld, shiftCtrl = shell::ShiftHeld | shell::CtrlHeld;
    const Case cases[] = {
        {113, 0, {"LoadForm save"}, ""},  // F2: 591
        {114, 0, {"LoadForm load"}, ""},  // F3: 590
        {114, ctrl, {}, "Q599"},          // Ctrl+F3: 596
        {114, shiftCtrl, {}, "Q598"},     // Shift+Ctrl+F3: 595
        {121, 0, {}, "", true},           // F10: 791
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        shownForms.clear();
        std::string query;
        if (!c.query.empty()) AnswerQuery(1, &query);
        if (c.fileMenu) Answer([](const ShownDialog&) { return dialog_test::Key("Escape"); });
        Key(c.key, c.shift);
        EXPECT_EQ(shownForms, c.forms);
        EXPECT_EQ(query, c.query);
        if (c.fileMenu) {
            EXPECT_EQ(shown.dialog.name, "MenuFileForm");
        }
    }
    // In a multiplayer game F2 and F3 alone do nothing; F10 still opens the menu.
    world::MultiplayerGame = true;
    shownForms.clear();
    Key(113);
    Key(114);
    Answer([](const ShownDialog&) { return dialog_test::Key("Escape"); });
    Key(121);
    EXPECT_TRUE(shownForms.empty());
    EXPECT_EQ(shown.dialog.name, "MenuFileForm");
}

TEST_P(GameScreenTest, TheFileMenuPassesItsChoiceOnAndHoldsItsScreenshotUntilAnotherCommand) {
    // The menu's second button: save the game, with the screenshot the menu took as the save's preview.
    Answer([this](const ShownDialog&) {
        auto* menu = dynamic_cast<TMenuFile*>(screen->InGameForm("MenuFileForm"));
        return menu ? dialog_test::Click(dialog_test::ShownOf(*menu->buttons[1])) : dialog_test::Key("Escape");
    });
    bool heldWhileSaving = false;
    std::string shot;
    Form("LoadForm")->onShow = [&] {
        heldWhileSaving = screen->tempScreenshotHeld;
        shot = screen->tempScreenshotName;
    };
    Key(121);
    EXPECT_EQ(shownForms, (std::vector<std::string>{"LoadForm save"}));
    EXPECT_TRUE(heldWhileSaving);
    // The save form was cancelled: its preview goes.
    EXPECT_FALSE(screen->tempScreenshotHeld);
    EXPECT_FALSE(shot.empty() || platform::ResolveExisting(shot).has_value());

    // A command that is none of the menu's own (back to the game) drops the menu's screenshot too.
    Answer([](const ShownDialog&) { return dialog_test::Key("Escape"); });
    Key(121);
    EXPECT_TRUE(screen->tempScreenshotName.empty() || !platform::ResolveExisting(screen->tempScreenshotName));
    EXPECT_FALSE(screen->tempScreenshotHeld);
}

// ---- Commands ----

TEST_P(GameScreenTest, AQuickRestartWithoutItsSaveDoesNothing) {
    std::string query;
    AnswerQuery(0, &query);
    screen->Command(ScreenCommand::QuickRestart);
    EXPECT_EQ(query, "Q598");
    EXPECT_TRUE(world::GameRunning);
    EXPECT_TRUE(screen->visible);
    EXPECT_EQ(endOfGameCalls, 0);
}

TEST_P(GameScreenTest, AFailedSaveBeforeExitShowsTheFailureAndTheGameRunsOn) {
    // The save cannot make its first file.
    platform::FailNthFileOp(platform::FileOp::Create, 1);
    std::string first, second;
    Answer([&](const ShownDialog& d) {
        first = platform::Utf16ToUtf8(d.text->caption);
        const std::string yes = dialog_test::Click(d.buttons[0]);
        AnswerQuery(0, &second);
        return yes;
    });
    screen->Command(ScreenCommand::SaveAndExit);
    EXPECT_EQ(first, "Q604");
    EXPECT_EQ(second, "Q623");
    EXPECT_FALSE(ClosePosted());
    EXPECT_TRUE(world::GameRunning);
    EXPECT_TRUE(screen->visible);
}

TEST_P(GameScreenTest, LeavingForTheMenuCleansUpHidesAndCallsTheEndOfGameHook) {
    std::string query;
    AnswerQuery(1, &query);
    screen->Command(ScreenCommand::LeaveToMenu);
    EXPECT_EQ(query, "Q602");
    EXPECT_TRUE(screen->visible);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"AllowWaitingForm"});
    hooks.calls.clear();
    AnswerQuery(0, &query);
    screen->Command(ScreenCommand::LeaveToMenu);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"RelayoutDiplomacyForm"});
    EXPECT_FALSE(world::GameRunning);
    EXPECT_FALSE(screen->visible);
    EXPECT_EQ(endOfGameCalls, 1);
}

TEST_P(GameScreenTest, ThePauseButtonPostsASpacePress) {
    ClosePosted();
    screen->Command(ScreenCommand::PauseButton);
    platform::Message m;
    ASSERT_TRUE(windows_.PeekMessage(m, true));
    EXPECT_EQ(m.kind, platform::MsgKeyDown);
    EXPECT_EQ(m.wParam, 32u);
}

TEST_P(GameScreenTest, TheToolButtonsRunTheirForms) {
    screen->Command(ScreenCommand::ReviewTeam);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"ReviewClearLists", "ReviewCollectUnits 111", "ReviewLoadGroups",
                                                     "ReviewSaveGroups"}));
    EXPECT_EQ(shownForms, std::vector<std::string>{"ReviewTeamForm"});
    // The help viewer is the game screen's own: the screen is hidden while it runs and back once it is done.
    std::string helpShown;
    bool screenHidden = false;
    shell::PendingFrameCallback = [&](shell::TDXForm* f) {
        helpShown = f->name;
        screenHidden = !screen->visible;
        f->Command(HelpDoneCommand);
    };
    screen->Command(ScreenCommand::Help);
    EXPECT_EQ(helpShown, "HelpForm");
    EXPECT_TRUE(screenHidden);
    EXPECT_TRUE(screen->visible);
}

// L opens the message log with the keyboard focus, so that Enter and Esc pressed on the screen reach it and close
// it; the focus goes back to where it was.
TEST_P(GameScreenTest, TheLogWindowTakesTheKeysWhileShownAndEnterOrEscClosesIt) {
    auto* before = shell::TDXControl::Create<shell::TDXLabel>(screen, 0, 0, 10, 10, "Before");
    for (const int32_t key : {platform::VkReturn, platform::VkEscape}) {
        SCOPED_TRACE(key);
        shell::TDXControl::SetFocus(before);
        Key('L');
        ASSERT_TRUE(screen->logForm->visible);
        EXPECT_EQ(shell::WidgetState.focus, screen->logForm);
        shell::WidgetState.desktop->DispatchMessage(platform::MsgKeyDown, static_cast<platform::WParam>(key), 0);
        EXPECT_FALSE(screen->logForm->visible);
        EXPECT_EQ(shell::WidgetState.focus, before) << (shell::WidgetState.focus ? shell::WidgetState.focus->name : "");
    }
    shell::TDXControl::SetFocus(nullptr);
}

// The objectives window and the log window lie in the same place: the log closes before the objectives show.
TEST_P(GameScreenTest, TheObjectivesWindowOpensWithTheLogWindowClosed) {
    screen->logForm->Show();
    bool logShownWithObjectives = true;
    Answer([&](const ShownDialog&) {
        logShownWithObjectives = screen->logForm->visible;
        return dialog_test::Key("Escape");
    });
    screen->Command(ScreenCommand::MissionObjectives);
    EXPECT_FALSE(logShownWithObjectives);
    EXPECT_FALSE(screen->logForm->visible);
}

// ---- Layout ----

struct Box {
    int32_t left, top, width, height;
    friend bool operator==(const Box&, const Box&) = default;
    friend void PrintTo(const Box& b, std::ostream* out) {
        *out << "(" << b.left << ", " << b.top << ", " << b.width << " x " << b.height << ")";
    }
};
Box BoxOf(const shell::TDXControl* c) {
    return {c->left, c->top, c->width, c->height};
}

TEST_P(GameScreenTest, TheAmerLookAt1024IsLaidOutFromItsPictures) {
    // The pictures at 1024: toolbar 724 x 32, tool buttons 64 x 72 (three rows), pause button 128 x 72 (four by
    // three), resource bar 300 wide, info panel 200 x 160, command panel 400 x 150 (two frames), minimap 270 x 210,
    // face panel 354 x 70, sliders 24 wide (four frames), undo and redo 72 x 20 (three side by side), log button
    // 60 x 60 (three rows), side panel 200 x 20 beside the command panel, above the face panel; "gamescreen" at y 32
    // with 70 below the view.
    const struct {
        const shell::TDXControl* control;
        Box box;
    } boxes[] = {
        {screen->topBar, {0, 0, 724, 32}},
        {screen->toolButtons[0], {8, 4, 64, 24}},
        {screen->toolButtons[4], {8 + 4 * 72, 4, 64, 24}},
        {screen->pauseButton, {376, 4, 32, 24}},
        {screen->gameWindow, {0, 32, 1024, 768 - 32 - 70}},
        {screen->infoPanel, {0, 768 - 160, 200, 160}},
        {screen->subInfoPanel1, {0, 0, 200, 80}},
        {screen->subInfoPanel2, {0, 80, 200, 80}},
        {screen->commPanel, {200, 768 - 150, 400 / 2, 150}},
        {screen->miniMap, {1024 - 270, 768 - 210, 270, 210}},
        {screen->facePanel, {400, 768 - 70, 354, 70}},
        {screen->selectionUndo, {6, 128, 24, 20}},
        {screen->selectionRedo, {34, 128, 24, 20}},
        {screen->logButton, {404, 676, 60, 20}},
        {screen->usPanel1, {400, 698 - 20, 200, 20}},
        {screen->gamePausedLabel, {(1024 - 600) / 2, 32 + 666 / 2, 600, screen->gamePausedLabel->height}},
        {screen->bottomFilmOverlay, {0, 768 - 210, 1024, 210}},
        {screen->topFilmOverlay, {0, 0, 1024, 32}},
    };
    for (const auto& [control, box] : boxes) EXPECT_EQ(BoxOf(control), box) << control->name;
    EXPECT_EQ(screen->resourcePanel->left, 1024 - 300);
    EXPECT_EQ(screen->commPanel->width, screen->commPanel->background->width / 2);
    // The splitters at a half and three quarters of the face panel, a quarter of the sliders' picture wide.
    EXPECT_EQ(screen->splitter1->left, 354 * 2 / 4);
    EXPECT_EQ(screen->splitter2->left, 354 * 3 / 4);
    EXPECT_EQ(screen->splitter1->width, 24 / 4);
    EXPECT_EQ(screen->speedBar->parent, screen->commPanel);
    EXPECT_EQ(screen->speedBar->left, 70);
    EXPECT_TRUE(screen->usPanel1->visible);
    EXPECT_FALSE(screen->rusPanel1->visible);
}

TEST_P(GameScreenTest, TheRusLookShowsItsPanelsAndAThirdOfItsCommandPanelPicture) {
    screen->ApplyInterface(2);
    EXPECT_EQ(screen->commPanel->background->width, 600);
    EXPECT_EQ(BoxOf(screen->commPanel), (Box{200, 768 - 150, 600 / 3, 150}));
    EXPECT_TRUE(screen->rusPanel1->visible);
    EXPECT_FALSE(screen->usPanel1->visible);
    EXPECT_EQ(BoxOf(screen->rusPanel1), (Box{400, 698 - 20, 200, 20}));
    EXPECT_EQ(screen->appliedInterfaceIndex, 2);
}

// ---- The panels' refresh ----

TEST_P(GameScreenTest, UndoAndRedoHideForTheFactoryAndTurretCategories) {
    for (uint8_t category : {0, 5, 13, 14, 15, 16, 28, 29, 30, 31, 32}) {
        WantedPanelCategory = category;
        Frame();
        const bool hidden = category == 14 || category == 15 || (category >= 29 && category <= 31);
        EXPECT_EQ(screen->selectionUndo->visible, !hidden) << int(category);
        EXPECT_EQ(screen->selectionRedo->visible, !hidden) << int(category);
        EXPECT_EQ(screen->speedBar->visible, !hidden) << int(category);
    }
}

TEST_P(GameScreenTest, ANewInfoSubjectLaysTheWantedCategoryOutAgainAndRebuildsAtOnce) {
    auto* a = world::NewNumberedRecord<world::tclovek>(1);
    auto* b = world::NewNumberedRecord<world::tclovek>(2);
    for (world::tclovek* h : {a, b}) h->side = 1, h->placed = true;
    world::MainSelectedObject = a;
    WantedPanelCategory = 5;
    clock_.Set(10000);
    Frame();
    EXPECT_EQ(screen->commPanel->shownCategory, 5);
    // A sub-panel the player opened stays while the wanted category does not change...
    screen->commPanel->SetCategory(40);
    Frame();
    EXPECT_EQ(screen->commPanel->shownCategory, 40);
    // ... until the info subject changes: the request 70 forces the wanted category again.
    world::MainSelectedObject = b;
    world::InfoRefreshPending = true;
    Frame();
    EXPECT_EQ(screen->commPanel->shownCategory, 5);
    EXPECT_EQ(screen->commPanel->requestedCategory, 5);
    EXPECT_EQ(screen->lastInfoSubject, 2);
}

TEST_P(GameScreenTest, InfoRequestsRebuildTheInfoPanelAtMostEvery200Ms) {
    auto* a = world::NewNumberedRecord<world::tclovek>(1);
    a->side = 1, a->placed = true;
    world::MainSelectedObject = a;
    std::vector<uint32_t> rebuilds;
    const uint32_t t0 = 20000;
    for (const uint32_t at : {0u, 50u, 150u, 199u, 200u, 201u, 250u}) {
        clock_.Set(t0 + at);
        if (at == 0 || at == 50 || at == 150) world::InfoRefreshPending = true;
        const uint32_t before = screen->lastInfoRebuild;
        Frame();
        if (screen->lastInfoRebuild != before) rebuilds.push_back(at);
    }
    EXPECT_EQ(rebuilds, (std::vector<uint32_t>{0, 201}));
}

TEST_P(GameScreenTest, TheClearViewOnceFlagBlacksTheFirstFrameOfTheView) {
    engine::TSurf* back = engine::DisplayState.back;
    back->FillBox(0, 32, 1024, 666, engine::RgbColor(0x00F800));
    screen->clearViewOnce = true;
    screen->gameWindow->Invalidate();
    shell::WidgetState.desktop->Paint();
    EXPECT_FALSE(screen->clearViewOnce);
    ASSERT_TRUE(back->Lock());
    auto at = [&](int32_t x, int32_t y) {
        return *reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(back->pixels) + y * back->pitch +
                                                  x * 2);
    };
    EXPECT_EQ(at(500, 300), 0);
    EXPECT_EQ(at(1, 33), 0);
    back->Unlock();
}

INSTANTIATE_TEST_SUITE_P(Screen565, GameScreenTest, ::testing::Values(true));

// ---- The help viewer keeps the game going ----

// The game screen whose ticks, from the message loop or from a form that runs it, go through the test's calls.
class TRecordingScreen : public TGameScreen {
public:
    void Tick() override {
        ++ticked;
        if (calls) TickWith(*calls);
    }
    int32_t ticked = 0;
    const GameScreenCalls* calls = nullptr;

protected:
    ~TRecordingScreen() override = default;
};

class HelpTickTest : public GameScreenTest {
protected:
    TGameScreen* MakeScreen() override {
        auto* made =
            shell::TDXControl::Create<TRecordingScreen>(shell::WidgetState.desktop, 0, 0, 1024, 768, "GameScreen");
        made->calls = &calls;
        return made;
    }
};

TEST_P(HelpTickTest, TheViewerTicksTheHiddenGameScreenOnceAFrameSoAMultiplayerGameGoesOn) {
    auto* recording = static_cast<TRecordingScreen*>(screen);
    for (const bool multiplayer : {true, false}) {
        SCOPED_TRACE(multiplayer);
        world::MultiplayerGame = multiplayer;
        recording->ticked = 0;
        ticks = 0;
        int32_t shownFrames = 0;
        int32_t tickedAtLastFrame = 0;
        bool hidden = false;
        uint32_t now = 1000;
        clock_.Set(now);
        shell::PendingFrameCallback = [&](shell::TDXForm* f) {
            hidden = !screen->visible;
            tickedAtLastFrame = recording->ticked;
            clock_.Set(now += 100);
            if (++shownFrames == 10) f->Command(HelpDoneCommand);
        };
        screen->Command(ScreenCommand::Help);
        EXPECT_TRUE(hidden);
        EXPECT_EQ(shownFrames, 10);
        // One tick a frame: by the tenth frame the game screen has ticked ten times.
        EXPECT_EQ(tickedAtLastFrame, 10);
        if (multiplayer) {
            EXPECT_GT(ticks, 0) << "the game went on";
        } else {
            EXPECT_EQ(ticks, 0) << "a single-player game pauses under the viewer";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screen565, HelpTickTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame

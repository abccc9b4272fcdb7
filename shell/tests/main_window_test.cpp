// The main window and its display on the headless window and display with a fake clock: the set-up in both modes,
// the present step with the cursor and lost surfaces, the frame-rate line, the window procedure's messages and keys,
// screen-mode re-creation, the fatal path, the release at exit and the system line.
#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/log_channels.h"
#include "engine/display_cells.h"
#include "engine/pending_errors.h"
#include "engine/soft_cursor.h"
#include "engine/sound_system.h"
#include "engine/surf.h"
#include "engine/surf_cache.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/event_script.h"
#include "platform/file_io.h"
#include "platform/headless_window.h"
#include "shell/dx_canvas.h"
#include "shell/dx_image2.h"
#include "shell/frame_present.h"
#include "shell/message_loop.h"
#include "shell/screen_modes.h"
#include "shell/tests/shell_display_fixture.h"
#include "shell/window_procedure.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/surf_fixture.h"
#include "tests/fixtures/wav_builder.h"
#include "world/game_state.h"

namespace shell {
namespace {

using platform::Message;

// SetUp copies this size into DisplayState, and the expected texts spell it out as "640x480", so
// the two must change together.
constexpr int32_t MwScreenW = 640;
constexpr int32_t MwScreenH = 480;
// The desktop's colour in every frame, and the cursor picture's.
constexpr uint32_t MwBackground = 0x0000FF;
// Full red in 5-6-5, the top five bits of the word. In the 32-bit shown frame it widens to
// 0xFF0000, which is why the test writes one constant and compares with the other. MwBackground
// goes the other way: it is a 24-bit colour that Px turns into a 16-bit one.
constexpr uint16_t MwCursorPixel = 0xF800;
constexpr uint32_t MwCursorShown = 0xFF0000;

// A form that can be made modal.
class MwForm : public TDXForm {};

// A panel whose mouse-down raises.
class MwRaisingPanel : public TDXControl {
public:
    // Raises on whatever event it is handed, without looking at its kind, so a test shows the
    // panel just before the event it wants to fail.
    bool HandleEvent(TDXEvent&) override { throw platform::Error("the panel broke"); }
};

// Adds to the base fixture the process-wide state that the display set-up and the frame-rate line
// read: the switches, the screen size, the tick and the multiplayer flag with its text. SetUp and
// TearDown both reset much of it, as a value left behind would reach the next test in the same
// process.
class MainWindowTest : public ShellDisplayTest {
protected:
    void SetUp() override {
        // The base goes first, so that whatever it sets, the values below have the last word.
        ShellDisplayTest::SetUp();
        DisplaySwitches.windowMode = true;
        GammaSettings = {};
        engine::DisplayState.screenWidth = MwScreenW;
        engine::DisplayState.screenHeight = MwScreenH;
        world::CurrentTick = 0;
        world::MultiplayerGame = false;
        MultiplayerStatusText.clear();
    }
    void TearDown() override {
        // The hooks go before the base takes its parts down, so no frame or re-creation can be
        // asked for on the way. LetterSpacing goes back to 0 because the switch to 1024 x 768
        // leaves it at 1.
        SetPerFrameHook({});
        SetDisplayRecreateHook({});
        engine::LetterSpacing = 0;
        world::CurrentTick = 0;
        world::MultiplayerGame = false;
        MultiplayerStatusText.clear();
        ShellDisplayTest::TearDown();
    }

    // The display as the program starts it, the desktop painting itself in the background colour.
    void Start() {
        // No key hook here; tests that watch the keys call InitDisplay themselves and so also do
        // without the painting desktop.
        InitDisplay(nullptr, nullptr);
        // Fills the whole desktop, so a frame painted in full is one single colour and can be
        // compared as a whole. The count tells how often the tree really painted, as opposed to
        // how often a frame was shown.
        WidgetState.desktop->onPaint = [](TDXControl* c) {
            ++gPaints;
            c->canvas->FillRect(0, 0, static_cast<int32_t>(MwBackground), c->width, c->height);
        };
        // The counter is static and outlives both a test and an earlier Start in the same test.
        gPaints = 0;
    }
    // Dispatches every waiting message; false when a quit came.
    bool Pump() {
        Message m;
        while (windows_.PeekMessage(m, true)) {
            // The quit is taken off the queue but not dispatched, and messages behind it stay
            // waiting. The clean-up code in the loops below relies on this to leave no quit for
            // its next round.
            if (m.kind == platform::MsgQuit) return false;
            windows_.DispatchMessage(m);
        }
        return true;
    }
    // Feeds one key change and handles it before returning. A key stays held until it is pressed
    // again with down false, which is how the tests build Tab or Ctrl combinations. Since Pump
    // drains the whole queue, messages that a test wants to look at must be taken before this is
    // called.
    void Press(SDL_Scancode key, bool down = true) {
        windows_.Feed(platform::KeyEvent(key, down));
        Pump();
    }
    // Compares whole lines, so the text given must hold everything the logged line does. The
    // position in the log plays no part.
    bool HasDxLine(const std::string& line) {
        for (const std::string& l : DxLines())
            if (l == line) return true;
        return false;
    }
    // Flushes first, so that lines still held by the logs are in the file when it is read. Without
    // a file the list is empty. Carriage returns and empty lines are dropped, and a last line
    // without its line feed is not returned: "a\r\n\r\nb\n" gives a and b, but "a\nb" gives a
    // alone.
    std::vector<std::string> CrashLines() {
        core::FlushAllLogs();
        std::vector<std::string> lines;
        const auto path = tree_.Root() / "LOG_TESTBOX_Crash.txt";
        if (!std::filesystem::exists(path)) return lines;
        std::string line;
        for (uint8_t c : platform::ReadFileBytes(path)) {
            if (c == '\r') continue;
            if (c != '\n') {
                line += static_cast<char>(c);
            } else if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            }
        }
        return lines;
    }

    // Static because the paint handler captures nothing, not even the fixture.
    static inline int gPaints = 0;
};

TEST_P(MainWindowTest, BothModesSetUpOnePersistentBackBufferOfTheScreenSize) {
    struct Case {
        bool windowMode;
        const char* line;
    };
    const Case cases[] = {
        {true, "Running in window. ReqScrDim:640x480"},
        {false, "Running in FullScreen mode. ReqScrDim:640x480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DisplaySwitches.windowMode = c.windowMode;
        // Cleared by hand so that the expectation below proves the set-up turned it on, in full
        // screen as well as in a window.
        ShellDisplayState.windowedSurfaces = false;
        Start();
        EXPECT_TRUE(MainDisplay.displayReady);
        EXPECT_TRUE(MainDisplay.appActive);
        EXPECT_EQ(windows_.IsFullScreen(), !c.windowMode);
        EXPECT_TRUE(ShellDisplayState.windowedSurfaces);
        EXPECT_TRUE(HasDxLine(c.line));
        EXPECT_EQ(display_.ScreenSize(), (platform::Size{MwScreenW, MwScreenH}));
        ASSERT_NE(engine::DisplayState.back, nullptr);
        EXPECT_EQ(engine::DisplayState.back->name, "BackSurf");
        EXPECT_EQ(engine::DisplayState.back->surface->Width(), MwScreenW);
        EXPECT_EQ(engine::DisplayState.primary->name, "PrimSurf");
        EXPECT_EQ(WidgetState.desktop->name, "Desktop");
        // The fake clock stands still between the set-up and this line, so the two values can be
        // compared exactly.
        EXPECT_EQ(engine::Heartbeat.load(), clock_.TickCount());
        EXPECT_EQ(engine::LetterSpacing, 0);  // 640 wide
        ASSERT_NE(engine::MouseLayer, nullptr);
        // The cursor needs all four: its picture, two save buffers and a work buffer. A TSurf can
        // exist without a platform surface behind it, hence the second check on each.
        for (engine::TSurf* s : {engine::CursorSurfaces.mouseSurf, engine::CursorSurfaces.saveBuffers[0],
                                 engine::CursorSurfaces.saveBuffers[1], engine::CursorSurfaces.workBuffer}) {
            ASSERT_NE(s, nullptr);
            EXPECT_NE(s->surface, nullptr) << s->name;
        }
        EXPECT_EQ(MainDisplay.scrollbarImages->colorKey, 255);
        EXPECT_EQ(MainDisplay.faceIcons->name, "FaceIconsSurf");
        // Takes everything down by hand, because the second case must set up from nothing within
        // the same test. The desktop goes first, then the surfaces, then the window.
        WidgetState.desktop->Destroy();
        WidgetState.desktop = nullptr;
        DoneDisplay(true);
        windows_.DestroyMainWindow();
        Pump();
        // Destroying the window sets this flag, and while it is set no surface is made, so the
        // next InitDisplay would end in the fatal path. Pump has to run first, as it handles the
        // messages of the destruction.
        engine::WindowClosing = false;
        engine::FreeMouseLayer();
    }
}

TEST_P(MainWindowTest, NoFrameIsDrawnWhileInactiveOrNotReady) {
    // Full screen is needed here: in a window, losing the focus leaves appActive set and the frame
    // would be drawn.
    DisplaySwitches.windowMode = false;
    Start();
    ASSERT_TRUE(PresentFrame());
    const uint64_t frames = display_.FrameCount();
    // Switched away in full screen.
    MainWndProc({platform::MsgActivateApp, 0, 0});
    EXPECT_FALSE(MainDisplay.appActive);
    EXPECT_FALSE(PresentFrame());
    // Active again, so that the cleared displayReady is the one reason left to refuse the next
    // frame.
    MainWndProc({platform::MsgActivateApp, 1, 0});
    MainDisplay.displayReady = false;
    EXPECT_FALSE(PresentFrame());
    EXPECT_EQ(display_.FrameCount(), frames);
    // The heartbeat goes on all the same, or the cursor would turn busy.
    clock_.Advance(700);
    // displayReady is still false, so this call draws nothing, yet it must move Heartbeat on to
    // the clock's new time.
    PresentFrame();
    EXPECT_EQ(engine::Heartbeat.load(), clock_.TickCount());
}

TEST_P(MainWindowTest, AShownFrameHoldsTheCursorAtTheMouseAndTheBackSurfaceStaysWithoutIt) {
    // The frame-rate line would be drawn into the frame and spoil the comparison of pixels.
    DisplaySwitches.disableFpsCounter = true;
    Start();
    // An 8 x 8 square at (10, 10) of the cursor picture; the rest transparent.
    engine::TLayer& layer = *engine::MouseLayer;
    // The pitch is in bytes and a pixel takes two, so half the pitch is the step from one row to
    // the next.
    for (int32_t y = 10; y < 18; ++y)
        for (int32_t x = 10; x < 18; ++x) layer.pixels[y * (layer.pitch / 2) + x] = MwCursorPixel;
    windows_.Feed(platform::MotionEvent(300, 200));
    Pump();
    ASSERT_TRUE(PresentFrame());
    const int32_t hot = core::CurrentEdition().cursorHotSpot;
    const auto& frame = display_.LastFrame();
    ASSERT_EQ(frame.size(), size_t(MwScreenW * MwScreenH));
    auto at = [&](int32_t x, int32_t y) { return frame[size_t(y) * MwScreenW + x]; };
    // The picture is placed with its hot spot on the mouse, so its pixel (10, 10) lands at mouse
    // minus hot spot plus 10. With a hot spot of 4 that would be (306, 206). The value comes from
    // the edition, so the test must not fix it.
    const int32_t left = 300 - hot + 10, top = 200 - hot + 10;
    // Two opposite corners of the square and a pixel just outside each. The square covers left to
    // left + 7, so left - 1 and left + 8 must already show the desktop.
    EXPECT_EQ(at(left, top), MwCursorShown);
    EXPECT_EQ(at(left + 7, top + 7), MwCursorShown);
    EXPECT_EQ(at(left - 1, top), MwBackground);
    EXPECT_EQ(at(left + 8, top + 7), MwBackground);
    EXPECT_EQ(at(0, 0), MwBackground);
    // The cursor belongs to the shown frame alone. If it stayed in the back surface, the next
    // frame would show it at its old place too, as frames without changes are not repainted.
    const std::vector<uint16_t> back = Pixels(*engine::DisplayState.back->surface);
    EXPECT_EQ(back, std::vector<uint16_t>(back.size(), Px(MwBackground)));
}

TEST_P(MainWindowTest, ALostScreenIsMendedAndTheNextFrameIsDrawnWhole) {
    struct Case {
        const char* what;
        bool backLostToo;
    };
    const Case cases[] = {{"the primary alone", false}, {"the back surface too", true}};
    DisplaySwitches.disableFpsCounter = true;
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two frames go by before the paints are read, so that the first painting after the
        // set-up, or after the case before, is not counted below.
        ASSERT_TRUE(PresentFrame());
        ASSERT_TRUE(PresentFrame());
        const int paints = gPaints;
        if (c.backLostToo)
            display_.LoseAllSurfaces();
        else
            display_.Primary()->Lose();
        EXPECT_TRUE(PresentFrame());
        EXPECT_TRUE(HasDxLine("Restoring primary"));
        EXPECT_FALSE(display_.Primary()->IsLost());
        Message m;
        // Looks without taking, so that Pump can still dispatch the command. The present step
        // mends a lost primary by itself; a lost back surface is left to this posted command,
        // which re-creates the surfaces. With the primary alone lost, no such command may be
        // waiting.
        const bool waiting = windows_.PeekMessage(m, false);
        EXPECT_EQ(waiting && m.kind == platform::MsgCommand && m.wParam == RecreateSurfacesCommand, c.backLostToo);
        Pump();
        EXPECT_FALSE(engine::DisplayState.back->surface->IsLost());
        const uint64_t frames = display_.FrameCount();
        ASSERT_TRUE(PresentFrame());
        EXPECT_EQ(display_.FrameCount(), frames + 1);
        // One paint in all, counted over the mending frame, the pumped messages and the frame
        // after them.
        EXPECT_EQ(gPaints, paints + 1);
        EXPECT_EQ(display_.LastFrame(), std::vector<uint32_t>(size_t(MwScreenW * MwScreenH), MwBackground));
    }
}

TEST_P(MainWindowTest, TheFrameRateLineCountsPerSecondOfItsWindow) {
    Start();
    // Puts the window's start at the present time with empty counts, so each part below works with
    // numbers of its own.
    auto startWindow = [&] {
        MainDisplay.fpsWindowStart = clock_.TickCount();
        MainDisplay.fpsFrames = 0;
        MainDisplay.fpsGameSteps = 0;
    };
    // 30 frames and 35 steps in 1000 ms at tick 123.
    startWindow();
    world::CurrentTick = 123;
    for (int i = 0; i < 35; ++i) CountGameStep();
    // NextFpsLine counts a frame each time it is called. These 29 calls take 29 x 30 = 870 ms, and
    // the call in the expectation is the 30th, made at exactly 1000 ms: 30 frames and 35 steps in
    // one second.
    for (int i = 0; i < 29; ++i) {
        clock_.Advance(30);
        NextFpsLine();
    }
    clock_.Set(MainDisplay.fpsWindowStart + 1000);
    EXPECT_EQ(NextFpsLine(), "FPS: 30 SPS: 35 tck: 123");

    // In the millisecond the window starts there is no rate at all.
    startWindow();
    // No time has passed, so a rate would need a division by zero; the line is empty instead.
    EXPECT_EQ(NextFpsLine(), "");

    // Halves go to the even number: 5 and 7 frames in 2 s.
    startWindow();
    // Frames are counted even while the line comes out empty. The next call, at 2000 ms, is
    // therefore the fifth: 5 / 2 = 2.5 gives 2, the sixth gives 3, and the seventh, 7 / 2 = 3.5,
    // gives 4. At exactly 2000 ms the window has not yet started again.
    for (int i = 0; i < 4; ++i) NextFpsLine();
    clock_.Advance(2000);
    EXPECT_EQ(NextFpsLine(), "FPS: 2 SPS: 0 tck: 123");
    EXPECT_EQ(NextFpsLine(), "FPS: 3 SPS: 0 tck: 123");
    EXPECT_EQ(NextFpsLine(), "FPS: 4 SPS: 0 tck: 123");

    // Past 2000 ms the window starts again: counts begin from nothing.
    CountGameStep();
    // At 2001 ms the line is still made from the old counts: 8 frames give 3.998, shown as 4, and
    // 1 step gives 0.4998, shown as 0. After that the window's start moves to the present time.
    clock_.Advance(1);
    EXPECT_EQ(NextFpsLine(), "FPS: 4 SPS: 0 tck: 123");
    EXPECT_EQ(MainDisplay.fpsWindowStart, clock_.TickCount());
    clock_.Advance(500);
    CountGameStep();
    // One frame and one step in 500 ms are 2 per second each; the eight old frames no longer
    // count.
    EXPECT_EQ(NextFpsLine(), "FPS: 2 SPS: 2 tck: 123");

    // The multiplayer status behind, the heap text in front, the latter kept for 2000 ms.
    world::MultiplayerGame = true;
    MultiplayerStatusText = "Lag 3";
    ConsoleCells.showMem = true;
    const std::string first = NextFpsLine();
    ASSERT_EQ(first.rfind("TotAlloc: ", 0), 0u) << first;
    // The second frame in the same 500 ms makes 4 per second, while the single step stays at 2.
    const std::string tail = " FPS: 4 SPS: 2 tck: 123 Lag 3";
    ASSERT_GT(first.size(), tail.size());
    EXPECT_EQ(first.substr(first.size() - tail.size()), tail);
    const std::string heap = first.substr(0, first.size() - tail.size());
    clock_.Advance(1000);
    const std::string second = NextFpsLine();
    // The rates behind have changed with the time, so just the front is compared. The heap figure
    // itself depends on the run, which is why the text is taken from the first line and not
    // written out here.
    EXPECT_EQ(second.substr(0, heap.size()), heap);
}

TEST_P(MainWindowTest, TheFrameRateLineIsLeftOutWhileTheConsoleShowsOrTheSwitchIsOff) {
    struct Case {
        const char* what;
        int console;  // 0 none, 1 hidden, 2 shown
        bool switchedOff;
        bool backLocked;
        bool counted;
    };
    const Case cases[] = {
        {"no console", 0, false, false, true},
        {"a hidden console", 1, false, false, true},
        {"the console shown", 2, false, false, false},
        {"the switch off", 0, true, false, false},
        {"a back surface that cannot be locked", 0, false, true, false},
    };
    Start();
    auto* console = TDXControl::Create<MwForm>(WidgetState.desktop, 0, 0, 10, 10, "Console");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty handle stands for a console that was never made. The control itself exists
        // through all cases, and its visible flag alone tells the hidden console from the shown
        // one.
        ConsoleCells.form = c.console ? ControlHandle<TDXControl>(console) : ControlHandle<TDXControl>();
        console->visible = c.console == 2;
        DisplaySwitches.disableFpsCounter = c.switchedOff;
        // Held by someone else: the line cannot lock it.
        uint16_t* held = nullptr;
        int32_t heldPitch = 0;
        if (c.backLocked) {
            ASSERT_EQ(engine::DisplayState.back->surface->Lock(held, heldPitch), platform::DisplayOk);
        }
        const int32_t frames = MainDisplay.fpsFrames;
        // Leaving out the line must not cost the frame: PresentFrame succeeds in all five cases,
        // and fpsFrames shows whether the line was made.
        EXPECT_TRUE(PresentFrame());
        EXPECT_EQ(MainDisplay.fpsFrames, frames + (c.counted ? 1 : 0));
        engine::DisplayState.back->surface->Unlock();
    }
}

TEST_P(MainWindowTest, ThePostedCallsReachTheWindowAndFlushShowsFourFrames) {
    int statistics = 0;
    // The hook captures a local variable by reference, so the previous one must be back in place
    // before the test returns.
    const LogFrameStatisticsHook previous = SetLogFrameStatisticsHook([&] { ++statistics; });
    Start();
    // Clears the messages of the set-up, so that the peeks below meet the posted ones first.
    Pump();
    Message m;
    PostKeyToMainWindow(0xBEEF);
    ASSERT_TRUE(windows_.PeekMessage(m, true));
    EXPECT_EQ(m, (Message{platform::MsgKeyDown, 0xBEEF, 0}));
    for (const bool timeDemo : {false, true}) {
        DisplaySwitches.timeDemo = timeDemo;
        // Posts the close message and, in a time demo, has the statistics logged first: the count
        // is 0 after the first round and 1 after the second. The message is taken but not
        // dispatched, so the window is still there for FlushFrames.
        CloseMainWindow();
        ASSERT_TRUE(windows_.PeekMessage(m, true));
        EXPECT_EQ(m.kind, platform::MsgClose);
        EXPECT_EQ(statistics, timeDemo ? 1 : 0);
    }
    const uint64_t frames = display_.FrameCount();
    FlushFrames();
    EXPECT_EQ(display_.FrameCount(), frames + 4);
    SetLogFrameStatisticsHook(previous);
}

TEST_P(MainWindowTest, CloseIsIgnoredWhileAFormIsModalAndOtherwiseDestroysThenQuits) {
    Start();
    auto* form = TDXControl::Create<MwForm>(WidgetState.desktop, 0, 0, 100, 100, "Modal");
    form->modal = true;
    WidgetState.activeForm = form;
    // Both ways to close are tried against the modal form, the window's own message and the
    // command. Pump returning true shows that neither left a quit behind.
    EXPECT_EQ(MainWndProc({platform::MsgClose, 0, 0}), 0);
    MainWndProc({platform::MsgCommand, CloseCommand, 0});
    EXPECT_TRUE(windows_.HasWindow());
    EXPECT_FALSE(engine::WindowClosing.load());
    EXPECT_TRUE(Pump());

    form->modal = false;
    MainWndProc({platform::MsgCommand, CloseCommand, 0});
    EXPECT_FALSE(Pump());
    EXPECT_FALSE(windows_.HasWindow());
    EXPECT_TRUE(engine::WindowClosing.load());
    EXPECT_EQ(MainDisplay.mouseThread, nullptr);
    const std::vector<std::string> lines = DxLines();
    const auto close = std::find(lines.begin(), lines.end(), "wm_close");
    ASSERT_NE(close, lines.end());
    // The search begins at the close line, so it proves the order of the two and not just their
    // presence.
    EXPECT_NE(std::find(close, lines.end(), "wm_destroy"), lines.end());
}

TEST_P(MainWindowTest, F6TwiceComesBackToTheSameWindow) {
    Start();
    // The place before the switch is kept, as full screen moves the window to (0, 0) and the way
    // back must restore it.
    const platform::WindowRect first = windows_.GetWindowRect();
    MainWndProc({platform::MsgKeyDown, platform::VkF6, 0});
    Pump();
    EXPECT_FALSE(MainDisplay.windowMode);
    EXPECT_TRUE(windows_.IsFullScreen());
    EXPECT_TRUE(MainDisplay.displayReady);
    EXPECT_EQ(MainDisplay.clientRect, (platform::WindowRect{0, 0, MwScreenW, MwScreenH}));
    MainWndProc({platform::MsgKeyDown, platform::VkF6, 0});
    Pump();
    EXPECT_TRUE(MainDisplay.windowMode);
    EXPECT_FALSE(windows_.IsFullScreen());
    EXPECT_EQ(windows_.GetWindowRect(), first);
    EXPECT_TRUE(PresentFrame());
}

TEST_P(MainWindowTest, TabWithAnArrowMovesTheWindowEightPixels) {
    struct Case {
        SDL_Scancode arrow;
        int32_t dx, dy;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RIGHT, 8, 0}, {SDL_SCANCODE_LEFT, -8, 0}, {SDL_SCANCODE_UP, 0, -8}, {SDL_SCANCODE_DOWN, 0, 8}};
    int keys = 0;
    InitDisplay([&](uint16_t, int32_t) { ++keys; }, nullptr);
    for (const Case& c : cases) {
        // Gives each arrow a number of its own in the trace: 80, -80, -8 and 8.
        SCOPED_TRACE(c.dx * 10 + c.dy);
        const platform::WindowRect before = windows_.GetWindowRect();
        Press(SDL_SCANCODE_TAB);
        // Read after Tab has gone down, so that a call of the hook for Tab itself would not
        // matter.
        const int keysBefore = keys;
        Press(c.arrow);
        // Arrow and Tab are both let go, so the next case starts with no key held.
        Press(c.arrow, false);
        Press(SDL_SCANCODE_TAB, false);
        EXPECT_EQ(windows_.GetWindowRect(), (platform::WindowRect{before.left + c.dx, before.top + c.dy,
                                                                  before.right + c.dx, before.bottom + c.dy}));
        EXPECT_EQ(keys, keysBefore);  // the key stays with the window
    }
    // Without Tab the arrow is the game's.
    const platform::WindowRect before = windows_.GetWindowRect();
    Press(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(windows_.GetWindowRect(), before);
}

TEST_P(MainWindowTest, CtrlF12WritesAScreenshotAndCtrlF11StopsEverySound) {
    std::vector<std::pair<int, int32_t>> keys;
    InitDisplay([&](uint16_t key, int32_t shift) { keys.push_back({key, shift}); }, nullptr);
    // Started after the window, so that no sound worker runs: its timed ids are enough to see StopAll.
    platform::WriteFileAtomic(tree_.Root() / "Data2.TVP",
                              fixtures::PackOf("Effects\\a.wav", fixtures::MakeWav(1, 16, 400)));
    engine::StartSoundUnit();
    pack_.files["Interface\\SaveTemplate640.tga"] =
        fixtures::Tga16(MwScreenW, MwScreenH, std::vector<uint16_t>(size_t(MwScreenW * MwScreenH), 0));
    const int32_t id = engine::SoundSystem().AddTimedId(100000);
    // Ctrl is not released in this test, so it is held for both function keys.
    Press(SDL_SCANCODE_LCTRL);
    Press(SDL_SCANCODE_F12);
    EXPECT_TRUE(std::filesystem::exists(tree_.Root() / "ScreenShot000.tga"));
    // Asked before and after F11: the screenshot key leaves the sound running, the next key ends
    // it.
    EXPECT_TRUE(engine::SoundSystem().IsPlaying(id));
    Press(SDL_SCANCODE_F11);
    EXPECT_FALSE(engine::SoundSystem().IsPlaying(id));
    // Ctrl itself reached the hook, with its flag; F11 and F12 did not.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], (std::pair<int, int32_t>{platform::VkControl, CtrlHeld}));
    engine::EndSoundUnit();
}

TEST_P(MainWindowTest, AHeldScrollArrowSendsTheLastMouseMoveAgainEachInterval) {
    Start();
    // Empties the queue, because the loop below expects it to hold nothing until the interval is
    // over.
    Pump();
    MainDisplay.autoRepeatInterval = 50;
    const platform::LParam where = static_cast<platform::LParam>(platform::PackWords(30, 40));
    // A move with the left button down is what the repeat keeps: the same button state and
    // position must come back from the timer.
    MainWndProc({platform::MsgMouseMove, platform::MkLButton, where});
    Message m;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // One millisecond short of the interval nothing may come; the fiftieth brings the timer
        // message.
        clock_.Advance(49);
        EXPECT_FALSE(windows_.PeekMessage(m, true));
        clock_.Advance(1);
        ASSERT_TRUE(windows_.PeekMessage(m, true));
        EXPECT_EQ(m, (Message{platform::MsgTimer, AutoRepeatTimerId, 0}));
        // Handling the timer message posts the kept move again. The move is dispatched in its
        // turn, and the next round needs another full 50 ms.
        windows_.DispatchMessage(m);
        ASSERT_TRUE(windows_.PeekMessage(m, true));
        EXPECT_EQ(m, (Message{platform::MsgMouseMove, platform::MkLButton, where}));
        windows_.DispatchMessage(m);
    }
    // Released: the timer still comes once, and sends nothing.
    MainDisplay.autoRepeatInterval = 0;
    clock_.Advance(50);
    ASSERT_TRUE(windows_.PeekMessage(m, true));
    windows_.DispatchMessage(m);
    EXPECT_FALSE(windows_.PeekMessage(m, true));
}

TEST_P(MainWindowTest, AnErrorInAHandlerIsLoggedAndRaisedByTheNextLoopPass) {
    Start();
    TDXControl::Create<MwRaisingPanel>(WidgetState.desktop, 0, 0, 50, 50, "Raising")->Show();
    // The point (10, 10) lies inside the 50 x 50 panel, so its handler raises. The procedure must
    // catch the error and return 0 in place of letting it out into the window system.
    EXPECT_EQ(MainWndProc({platform::MsgLButtonDown, platform::MkLButton,
                           static_cast<platform::LParam>(platform::PackWords(10, 10))}),
              0);
    EXPECT_EQ(CrashLines(), (std::vector<std::string>{"WndProc reached with exception:", "-> the panel broke"}));
    try {
        // The stored error is raised here with the prefix that names its origin, and before the
        // loop waits for anything. A loop that returned normally would reach the failure below.
        RunMessageLoop(nullptr);
        ADD_FAILURE() << "no error raised";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "WndProc: the panel broke");
    }
}

TEST_P(MainWindowTest, ActivationTellsTheKeysThatAltIsUp) {
    Start();
    Pump();
    MainWndProc({platform::MsgActivateApp, 1, 0});
    Message m;
    // No key event was fed, so this key-up comes from the window itself. After Alt+Tab the real
    // key-up can go to another program, and Alt would still count as held.
    ASSERT_TRUE(windows_.PeekMessage(m, true));
    EXPECT_EQ(m.kind, platform::MsgKeyUp);
    EXPECT_EQ(m.wParam, platform::WParam(platform::VkMenu));
    // Losing the focus in a window keeps the program active.
    MainWndProc({platform::MsgActivateApp, 0, 0});
    EXPECT_TRUE(MainDisplay.appActive);
    EXPECT_FALSE(windows_.PeekMessage(m, true));
}

TEST_P(MainWindowTest, ASwitchToTheGameModeRecreatesTheSurfacesAtItsSize) {
    Start();
    StartDisplayUnit();
    // The switch takes its size from this table, so the entry has to be in place first.
    ScreenModes.sizes[ScreenModeGame] = {1024, 768};
    SwitchScreenMode(ScreenModeGame);
    EXPECT_EQ(display_.ScreenSize(), (platform::Size{1024, 768}));
    EXPECT_EQ(engine::DisplayState.back->surface->Width(), 1024);
    EXPECT_EQ(engine::DisplayState.back->surface->Height(), 768);
    EXPECT_EQ(windows_.ClientSize(), (platform::Size{1024, 768}));
    // The spacing follows the screen's width: 0 at 640, 1 at 1024.
    EXPECT_EQ(engine::LetterSpacing, 1);
    EXPECT_TRUE(PresentFrame());
    EXPECT_EQ(display_.LastFrameSize(), (platform::Size{1024, 768}));
}

TEST_P(MainWindowTest, OtherPixelMasksWarnOnceAndTheGameRunsInFullScreen) {
    // A 4-4-4 layout, which cannot serve as the desktop format for a window here.
    display_.SetPixelFormat({0x0F00, 0x00F0, 0x000F});
    // Set wrong on purpose, so that the check below shows the set-up corrects it once full screen
    // is in use.
    engine::ScreenIs565 = false;
    Start();
    EXPECT_EQ(boxes_, (std::vector<std::string>{
                          "Warning: Cannot run in window with current desktop settings. Returning to full screen. To "
                          "run the game in window, set your desktop to High Color (16 bit). "}));
    // The switch still asks for a window; the mode really in use is kept apart in MainDisplay.
    EXPECT_FALSE(MainDisplay.windowMode);
    EXPECT_TRUE(windows_.IsFullScreen());
    EXPECT_TRUE(engine::ScreenIs565);
    EXPECT_TRUE(PresentFrame());
    // Leaving full screen gives the desktop its own format back.
    DoneDisplay(false);
    EXPECT_FALSE(windows_.IsFullScreen());
    EXPECT_EQ(display_.Format(), (platform::PixelFormat{0x0F00, 0x00F0, 0x000F}));
}

TEST_P(MainWindowTest, TheReleaseAtExitWarnsAboutSurfacesStillAlive) {
    struct Case {
        int leaked;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {{0, {}}, {1, {"Debug warning: 1 surface(s) not correctly released."}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaked);
        boxes_.clear();
        Start();
        std::unique_ptr<platform::Surface> leak;
        if (c.leaked) {
            // Made directly on the display and not through a TSurf, so the global surface list
            // does not know of it. That is why the list is empty below while the display still
            // counts one surface.
            ASSERT_EQ(display_.CreateSurface(4, 4, leak), platform::DisplayOk);
        }
        DoneDisplay(true);
        EXPECT_EQ(boxes_, c.boxes);
        // The release hides the desktop but does not destroy it; that is left to the lines below.
        EXPECT_FALSE(WidgetState.desktop->visible);
        EXPECT_EQ(engine::DisplayState.back, nullptr);
        EXPECT_EQ(engine::DisplayState.display, nullptr);
        EXPECT_TRUE(engine::GlobalSurfaceList.empty());
        leak.reset();
        WidgetState.desktop->Destroy();
        WidgetState.desktop = nullptr;
        windows_.DestroyMainWindow();
        Pump();
        engine::WindowClosing = false;
    }
}

// The release frees every surface, the interface cache's too: a second set-up in the same run gets a new surface
// for a cached picture, not the freed one.
TEST_P(MainWindowTest, TheReleaseEmptiesTheInterfaceSurfaceCache) {
    engine::TSurfCache& cache = InterfaceSurfCache();
    for (int setUp = 1; setUp <= 2; ++setUp) {
        SCOPED_TRACE(setUp);
        Start();
        engine::TSurf* picture = cache.Acquire("|Interface\\pic.tga", 255);
        ASSERT_NE(picture, nullptr);
        EXPECT_NE(std::find(engine::GlobalSurfaceList.begin(), engine::GlobalSurfaceList.end(), picture),
                  engine::GlobalSurfaceList.end());
        EXPECT_EQ(picture->name, "|Interface\\pic.tga/CacheImSurf");
        // An entry kept from the first round would already have a user, so a count of 1 in the
        // second round shows it is a new one.
        EXPECT_EQ(cache.Find("|Interface\\pic.tga", 255)->users, 1);
        DoneDisplay(true);
        EXPECT_TRUE(cache.Items().empty());
        WidgetState.desktop->Destroy();
        WidgetState.desktop = nullptr;
        windows_.DestroyMainWindow();
        Pump();
        engine::WindowClosing = false;
        engine::FreeMouseLayer();
    }
}

TEST_P(MainWindowTest, AfterACrashTheReleaseLeavesFullScreenAndKeepsTheSurfaces) {
    DisplaySwitches.windowMode = false;
    Start();
    DoneDisplay(false);
    // With false, DoneDisplay leaves full screen and stops there; with true, as in the tests
    // above, it also frees the surfaces.
    EXPECT_FALSE(windows_.IsFullScreen());
    EXPECT_NE(engine::DisplayState.back, nullptr);
    EXPECT_NE(engine::DisplayState.display, nullptr);
}

TEST_P(MainWindowTest, TheUnitStepsInstallThePresentStepAndLetTheDisplayGo) {
    // Without a display in place the set-up makes one, and the tables' end step lets it go.
    fixtures::SavedEnvironment saved{"TREV_HEADLESS"};
    fixtures::SavedEnvironment::Set("TREV_HEADLESS", "1");
    // With no display installed, the set-up has to make its own, and the variable above makes that
    // a headless one.
    platform::SetDisplay(nullptr);
    Start();
    ASSERT_TRUE(platform::DisplayInstalled());
    // A plain pointer to a display that EndInterfaceTables destroys, so it must not be followed
    // after that call.
    platform::Display* made = engine::DisplayState.display;
    EXPECT_NE(made, &display_);
    EXPECT_EQ(&platform::CurrentDisplay(), made);
    EXPECT_EQ(ShellDisplayState.gammaControl, made);

    StartDisplayUnit();
    // Setting an empty hook returns the one in place, which is how the test gets hold of the step
    // that StartDisplayUnit installed.
    const PerFrameHook hook = SetPerFrameHook({});
    ASSERT_TRUE(hook);
    // The cast to a reference throws if the display made is of another kind.
    const uint64_t frames = dynamic_cast<platform::HeadlessDisplay&>(*made).FrameCount();
    EXPECT_TRUE(hook());
    EXPECT_EQ(dynamic_cast<platform::HeadlessDisplay&>(*made).FrameCount(), frames + 1);

    // The surfaces are released while their display still exists; the tables' end step then lets
    // the display go.
    DoneDisplay(true);
    EndInterfaceTables();
    EXPECT_EQ(ShellDisplayState.gammaControl, nullptr);
    EXPECT_EQ(engine::DisplayState.display, nullptr);
    EXPECT_FALSE(platform::DisplayInstalled());
}

TEST(SystemInfoLine, TheKernelReleaseStandsForTheSystemVersion) {
    struct Case {
        const char* release;
        platform::Size desktop;
        const char* line;
    };
    // The first part strings together 1, the first number, 2, the second number, 3, and 2134 plus
    // the third number: 5.10.218 gives 1 5 2 10 3 2352. The brackets hold 1A, the width in
    // hexadecimal, 3D and the height: 1024 x 768 gives 1A 400 3D 300. Text after the third number
    // is ignored, and missing numbers count as 0.
    const Case cases[] = {
        {"6.1.0-18-amd64", {1024, 768}, "FLAGS:162132134 [1A4003D300]"},
        {"5.10.218", {1920, 1080}, "FLAGS:1521032352 [1A7803D438]"},  // 218 + 2134
        {"4.19", {800, 600}, "FLAGS:1421932134 [1A3203D258]"},        // no third number: 0
        {"", {0, 0}, "FLAGS:102032134 [1A03D0]"},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemInfoLine(c.release, c.desktop), c.line) << c.release;
}

using MainWindowDeathTest = MainWindowTest;

TEST_P(MainWindowDeathTest, FatalEndsGiveTheirTextAndExitCodeThree) {
    // In this style the child process starts the test again from its beginning, so the fixture's
    // set-up and the lines before the exit run there too. A plain fork would carry over just the
    // calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        uint32_t code;
        const char* message;
        const char* shown;  // a pattern
    };
    // The code is appended as eight hexadecimal digits, so 1 shows as 00000001. For the message
    // with a leading blank the pattern allows no opening bracket up to the end, which proves that
    // no code follows it.
    const Case cases[] = {
        {1, "CreateWindow Failed", "CreateWindow Failed \\. \\(Error code 00000001\\)"},
        {0x88760004, "ReleaseAllObjects FAILED", "ReleaseAllObjects FAILED \\. \\(Error code 88760004\\)"},
        // A leading blank: the message stands as it is.
        {0x88760004, " Your graphics card does not have enough video memory.",
         " Your graphics card does not have enough video memory\\.[^(]*$"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(DisplayFatal(c.code, c.message), ::testing::ExitedWithCode(core::FatalErrorExitCode), c.shown);
}

TEST_P(MainWindowDeathTest, AWindowThatCannotBeMadeEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::HeadlessOptions options;
    options.refuseWindow = true;
    platform::HeadlessWindowSystem refusing(&clock_, options);
    platform::SetWindowSystem(&refusing);
    EXPECT_EXIT(InitDisplay(nullptr, nullptr), ::testing::ExitedWithCode(core::FatalErrorExitCode),
                "CreateWindow Failed \\. \\(Error code 00000001\\)");
    // The refusing system is a local variable, so the global pointer must leave it before the test
    // returns, and TearDown needs the fixture's own again.
    platform::SetWindowSystem(&windows_);
}

TEST_P(MainWindowDeathTest, CursorSurfacesThatNeverActivateEndTheSetUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A closing window makes no surface any more.
    engine::WindowClosing = true;
    EXPECT_EXIT(InitDisplay(nullptr, nullptr), ::testing::ExitedWithCode(core::FatalErrorExitCode),
                "Cannot activate cursor surfaces \\. \\(Error code 00000001\\)");
}

TEST_P(MainWindowDeathTest, CtrlBreakSaysBye) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Start();
    // Ctrl stays down, which turns the Pause key that follows into Break. The Pause press itself
    // happens in the child process, so this process goes on to its normal TearDown.
    Press(SDL_SCANCODE_LCTRL);
    EXPECT_EXIT(Press(SDL_SCANCODE_PAUSE), ::testing::ExitedWithCode(core::FatalErrorExitCode), "Bye!");
}

// MwCursorPixel is a 5-6-5 value, so a second format here would need a cursor colour of its own.
INSTANTIATE_TEST_SUITE_P(Screen565, MainWindowTest, ::testing::Values(true), fixtures::SurfFormatName);
// The alias makes a suite of its own in the framework's eyes, and without this line its tests
// would have no parameter to run with. Suites whose names end in DeathTest are run ahead of the
// others.
INSTANTIATE_TEST_SUITE_P(Screen565, MainWindowDeathTest, ::testing::Values(true), fixtures::SurfFormatName);

}  // namespace
}  // namespace shell

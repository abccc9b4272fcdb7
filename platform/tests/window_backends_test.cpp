/*
 * Drives the headless and the SDL window system through the same interface and compares the
 * messages they give. A script of input events is parsed and handed to a system, whose message
 * loop then delivers the events to the window procedure until a quit message ends the run. Further
 * tests cover the SDL window's size, place and activation, the message boxes and fatal exits, and
 * the choice of system from the environment. Box hooks and environment variables belong to the
 * whole process, so a test that changes them in this process has to put them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/headless_window.h"
#include "platform/sdl_window.h"
#include "platform/tests/input_events.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"

namespace platform {
namespace {

using namespace platform::testing;
using fixtures::SavedEnvironment;
using fixtures::TempTree;

// Each message taken, with Ctrl's state as GetKeyState and GetAsyncKeyState tell it right then.
using Record = std::tuple<Message, bool, bool>;

// Runs a window until its run ends: the procedure closes as the default does and quits on destroy.
std::vector<Record> RunWindow(WindowSystem& system) {
    std::vector<Record> records;
    // The default handling of a close destroys the window, and the destroy message posts the quit
    // that ends the loop below. Without that post GetMessage would go on waiting.
    WindowProc procedure = [&](const Message& m) {
        if (m.kind == MsgDestroy) system.PostQuitMessage(0);
        return system.DefWindowProc(m);
    };
    EXPECT_TRUE(system.CreateMainWindow("Trevanor", 640, 480, false, procedure)) << system.LastError();
    system.ShowMainWindow();
    Message m;
    while (system.GetMessage(m)) {
        // Recorded before the dispatch, so the key states are those at the moment the message was
        // taken, whatever the procedure does later.
        records.emplace_back(m, (system.GetKeyState(VkControl) & KeyHeld) != 0,
                             (system.GetAsyncKeyState(VkControl) & KeyHeld) != 0);
        system.DispatchMessage(m);
    }
    EXPECT_FALSE(system.HasWindow());
    return records;
}

// Each line starts with the ticks to wait before its event.
const char* const Script =
    "0 key ctrl+F12\n"
    "0 text \"ab\"\n"
    "0 key Backspace\n"
    "5 move 10 20\n"
    "0 click left 10 20\n"
    "0 wheel -2 30 40\n"
    "0 key alt+Return\n";

TEST(WindowBackends, ScriptGivesTheSameMessagesOnBothAndASpentScriptCloses) {
    HeadlessWindowSystem headless;
    // The flag asks for a close once the script is spent; without it nothing here would end the
    // run.
    headless.SetScript(ParseEventScript(Script, "script"), true);
    std::vector<Record> fromHeadless = RunWindow(headless);

    std::vector<Record> fromSdl;
    {
        SdlWindowSystem sdl;
        sdl.SetScript(ParseEventScript(Script, "script"), true);
        fromSdl = RunWindow(sdl);
    }
    const Message close{MsgClose, 0, 0};
    // Ctrl counts as held from its own key-down and as released from its own key-up, so the F12
    // messages between them see it held. Text gives characters without key messages, while
    // Backspace gives a key-down and character 8.
    std::vector<Record> expectedStart = {
        {{MsgKeyDown, 17, 1}, true, true},        {{MsgKeyDown, 123, 1}, true, true},
        {{MsgKeyUp, 123, KeyUpBits}, true, true}, {{MsgKeyUp, 17, KeyUpBits}, false, false},
        {{MsgChar, 'a', 1}, false, false},        {{MsgChar, 'b', 1}, false, false},
        {{MsgKeyDown, 8, 1}, false, false},       {{MsgChar, 8, 1}, false, false},
    };
    // Guards the range and the back() below, which a short record would break. The extra one is
    // the closing message.
    ASSERT_GE(fromHeadless.size(), expectedStart.size() + 1);
    EXPECT_EQ(std::vector<Record>(fromHeadless.begin(), fromHeadless.begin() + expectedStart.size()), expectedStart);
    EXPECT_EQ(std::get<0>(fromHeadless.back()), close);
    // The mouse, wheel and Alt messages have no expected list of their own; they are checked by
    // being equal on both systems.
    EXPECT_EQ(fromSdl, fromHeadless);
}

TEST(WindowBackends, SdlUnderTheDummyDriverOpensItsWindowAndActivates) {
    SdlWindowSystem sdl;
    // The desktop is known before the window, which takes its size from it.
    const Size before = sdl.DesktopSize();
    EXPECT_GT(before.width, 0);
    std::vector<Message> seen;
    ASSERT_TRUE(sdl.CreateMainWindow("Trevanor", 640, 480, false, [&](const Message& m) {
        seen.push_back(m);
        return 0;
    })) << sdl.LastError();
    const Size desktop = sdl.DesktopSize();
    EXPECT_EQ(desktop, before);
    WindowRect rect = sdl.GetWindowRect();
    EXPECT_EQ(rect.right - rect.left, 640);
    EXPECT_EQ(rect.bottom - rect.top, 480);
    EXPECT_FALSE(sdl.IsForeground());
    sdl.ShowMainWindow();
    // No message loop has run yet, so showing the window calls the procedure directly, and
    // creating it sent nothing.
    EXPECT_EQ(seen, (std::vector<Message>{{MsgActivateApp, 1, 0}}));
    EXPECT_TRUE(sdl.IsForeground());
    sdl.SetSystemCursor(SystemCursor::Hidden);
    // Moves the window off its first place, so that leaving full screen must restore the latest
    // place and not the one from its creation.
    sdl.MoveMainWindow({rect.left + 7, rect.top + 5, rect.right + 7, rect.bottom + 5});
    const WindowRect moved = sdl.GetWindowRect();
    sdl.SetFullScreen(true);
    EXPECT_EQ(sdl.GetWindowRect(), (WindowRect{0, 0, desktop.width, desktop.height}));
    // Back from full screen the window has its size and place again (F6 twice).
    sdl.SetFullScreen(false);
    EXPECT_EQ(sdl.GetWindowRect(), moved);
    sdl.SetFullScreen(true);
    // Another thread's post wakes a wait on SDL's queue.
    std::thread poster([&] { sdl.PostMessage(MsgCommand, 1003, 0); });
    Message m;
    // Works in either order: a message posted earlier is waiting already, and one posted later
    // wakes the call.
    ASSERT_TRUE(sdl.GetMessage(m));
    poster.join();
    EXPECT_EQ(m, (Message{MsgCommand, 1003, 0}));
}

TEST(WindowBackendsDeathTest, WithoutADisplayTheWindowFailsAndTheFatalBoxReachesStandardError) {
    // In this style the child process runs the test from its beginning instead of continuing a
    // copy of this one, so it does not inherit SDL's state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variables change in the child alone, so nothing is saved. A window that opens after all
    // ends it with 0, which does not match the expected 3.
    EXPECT_EXIT(
        {
            SavedEnvironment::Set("SDL_VIDEODRIVER", "x11");
            SavedEnvironment::Set("DISPLAY", nullptr);
            SavedEnvironment::Set("WAYLAND_DISPLAY", nullptr);
            InstallWindowedBoxes();
            SdlWindowSystem sdl;
            if (sdl.CreateMainWindow("Trevanor", 640, 480, false, {})) std::_Exit(0);
            FatalExit("CreateWindow Failed . (Error code 00000001)", 3);
        },
        ::testing::ExitedWithCode(3), "Fatal error: CreateWindow Failed \\. \\(Error code 00000001\\)");
}

TEST(WindowBackendsDeathTest, TheFatalBoxUnderTheDummyDriverEndsWithItsCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 1 tells a window that failed to open from the fatal box's own code 3.
    EXPECT_EXIT(
        {
            InstallWindowedBoxes();
            SdlWindowSystem sdl;
            if (!sdl.CreateMainWindow("Trevanor", 640, 480, false, {})) std::_Exit(1);
            FatalExit("Bye!", 3);
        },
        ::testing::ExitedWithCode(3), "Fatal error: Bye!");
}

TEST(WindowBackends, WindowedBoxesUnderTheDummyDriverGiveTheHeadlessAnswer) {
    InstallWindowedBoxes();
    SetHeadlessAnswer(BoxAnswer::Retry);
    EXPECT_EQ(ShowMessageBox("Insert the disc", "Information", BoxButtons::RetryCancel), BoxAnswer::Retry);
    // With no answer set, the box falls back to Cancel.
    SetHeadlessAnswer(std::nullopt);
    EXPECT_EQ(ShowMessageBox("Insert the disc", "Information", BoxButtons::OkCancel), BoxAnswer::Cancel);
    // Empty hooks undo InstallWindowedBoxes, which would otherwise stay in force for later tests
    // in this process.
    SetMessageBoxHook({});
    SetFatalExitHook({});
}

TEST(WindowBackends, EnvironmentChoosesTheBackendAndAScriptedHeadlessRunEndsByItself) {
    SavedEnvironment saved({"TREV_HEADLESS", "TREV_EVENTS"});
    TempTree tree;
    SavedEnvironment::Set("TREV_HEADLESS", "1");
    SavedEnvironment::Set("TREV_EVENTS", tree.Write("events.txt", "500 click left 20 20\n300 key Escape\n").c_str());
    EXPECT_TRUE(IsHeadless());
    {
        std::unique_ptr<WindowSystem> system = MakeWindowSystem();
        ASSERT_TRUE(dynamic_cast<HeadlessWindowSystem*>(system.get()));
        const uint32_t start = GetTickCount();  // the window's own clock is the current one
        // While the headless system exists, GetTickCount reads its clock, which starts at 0. The
        // inner scope ends that before the real clock is checked.
        EXPECT_EQ(start, 0u);
        // The loop of the program: messages first, else a frame, never a wait.
        std::vector<Message> taken;
        int frames = 0;
        system->CreateMainWindow("Trevanor", 800, 600, false, [&](const Message& m) {
            if (m.kind == MsgDestroy) system->PostQuitMessage(0);
            return system->DefWindowProc(m);
        });
        system->ShowMainWindow();
        Message m;
        for (;;) {
            // PeekMessage hands the quit out as an ordinary message, where GetMessage returns
            // false, so the loop has to look for it and leave before it is recorded.
            if (system->PeekMessage(m, true)) {
                if (m.kind == MsgQuit) break;
                taken.push_back(m);
                system->DispatchMessage(m);
            } else {
                ++frames;
            }
        }
        // A click becomes a move, a press and a release at the same point: 20 is 0x14, and x and y
        // packed in two halves give 0x140014.
        EXPECT_EQ(taken, (std::vector<Message>{{MsgMouseMove, 0, 0x140014},
                                               {MsgLButtonDown, 1, 0x140014},
                                               {MsgLButtonUp, 0, 0x140014},
                                               {MsgKeyDown, 27, 1},
                                               {MsgChar, 27, 1},
                                               {MsgKeyUp, 27, KeyUpBits},
                                               {MsgClose, 0, 0}}));
        // The waits of the script add up: 500 + 300 = 800.
        EXPECT_EQ(GetTickCount(), 800u);
        // At least 80 empty peeks over 800 ticks means that the clock advances by 10 or less for a
        // frame on average, so waiting for input does not skip frames.
        EXPECT_GE(frames, 80);
    }
    // The real clock is back.
    EXPECT_GT(GetTickCount(), 800u);

    // Being set is not enough: none of these values turns headless mode on.
    for (const char* value : {"0", "yes", ""}) {
        SavedEnvironment::Set("TREV_HEADLESS", value);
        EXPECT_FALSE(IsHeadless()) << value;
    }
    // The move lacks its second coordinate. The script is parsed while the system is made, so the
    // error comes from there and names the file and line.
    SavedEnvironment::Set("TREV_EVENTS", tree.Write("bad.txt", "0 move 1\n").c_str());
    try {
        MakeWindowSystem();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), (tree.Root() / "bad.txt").string() + " line 1: a number expected");
    }
}

}  // namespace
}  // namespace platform

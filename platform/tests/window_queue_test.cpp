/*
 * Checks the order in which a window system hands out posted messages, timers, scripted input,
 * activation and quit, and the key, cursor and window state that goes with them. Each test drives
 * a headless system on a fake clock that starts at 1000, so expected times are exact sums from
 * there, apart from the margins left for polling. Input comes in through PostMessage, Feed,
 * SetTimer or a parsed script; GetMessage and PeekMessage take it out. The window procedure
 * records a message only when it is dispatched or sent directly, so what is taken and what is seen
 * are checked separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/headless_window.h"
#include "platform/paths.h"
#include "platform/scoped_hook.h"
#include "platform/script_conditions.h"
#include "platform/tests/input_events.h"
#include "tests/fixtures/temp_tree.h"

namespace platform {
namespace {

using namespace platform::testing;

// A headless window on a clock of the test's own; the procedure records what reaches it.
struct HeadlessFixture {
    FakeClock clock{1000};
    // Needs clock declared above it, since members are built in order and this one takes its
    // address.
    HeadlessWindowSystem system{&clock};
    std::vector<Message> seen;
    HeadlessFixture() {
        // The procedure captures this, so the fixture must stay where it was built.
        system.CreateMainWindow("Trevanor", 800, 600, false, [this](const Message& m) {
            seen.push_back(m);
            return system.DefWindowProc(m);
        });
    }
    // Takes messages without dispatching them, so seen does not grow.
    std::vector<Message> Drain() {
        std::vector<Message> out;
        Message m;
        while (system.PeekMessage(m, true)) out.push_back(m);
        return out;
    }
};

TEST(WindowQueue, EightThreadsPostingLoseNothingAndKeepTheirOrder) {
    HeadlessFixture f;
    constexpr int Threads = 8, Each = 10000;
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t) {
        // The thread number is copied because t changes while the posters run. It travels in
        // wParam and the running count in lParam.
        posters.emplace_back([&, t] {
            for (int i = 0; i < Each; ++i) f.system.PostMessage(MsgCommand, static_cast<WParam>(t), i);
        });
    }
    // Taken while they post: GetMessage waits when the queue runs dry.
    std::vector<int> next(Threads, 0);
    int taken = 0;
    Message m;
    while (taken < Threads * Each) {
        ASSERT_TRUE(f.system.GetMessage(m));
        ASSERT_EQ(m.kind, MsgCommand);
        // Threads may interleave freely, so order is checked for each sender alone: next holds the
        // count expected from that thread, and a lost, doubled or swapped message breaks the
        // match.
        ASSERT_EQ(m.lParam, next[m.wParam]) << "thread " << m.wParam;
        ++next[m.wParam];
        ++taken;
    }
    // Only after the joins can an empty queue prove that nothing beyond the 80,000 messages was
    // posted.
    for (std::thread& poster : posters) poster.join();
    EXPECT_FALSE(f.system.PeekMessage(m, true));
}

TEST(WindowQueue, QuitComesAfterWhatWaits) {
    HeadlessFixture f;
    f.system.PostMessage(MsgCommand, 1, 0);
    f.system.PostMessage(MsgCommand, 2, 0);
    // Posted between commands 2 and 3, yet command 3 must still come first. GetMessage then
    // returns false and leaves the quit in m, its exit code 7 in wParam.
    f.system.PostQuitMessage(7);
    f.system.PostMessage(MsgCommand, 3, 0);
    Message m;
    std::vector<WParam> commands;
    while (f.system.GetMessage(m)) commands.push_back(m.wParam);
    EXPECT_EQ(commands, (std::vector<WParam>{1, 2, 3}));
    EXPECT_EQ(m, (Message{MsgQuit, 7, 0}));
    // Peeking leaves the quit where it is; it comes once.
    f.system.PostQuitMessage(0);
    ASSERT_TRUE(f.system.PeekMessage(m, false));
    ASSERT_TRUE(f.system.PeekMessage(m, true));
    EXPECT_EQ(m.kind, MsgQuit);
    EXPECT_FALSE(f.system.PeekMessage(m, true));
}

TEST(WindowQueue, TimersAreCoalescedAndComeOnlyOnAnEmptyQueue) {
    HeadlessFixture f;
    f.system.SetTimer(666, 50);
    f.system.SetTimer(5, 400);
    Message m;
    EXPECT_FALSE(f.system.PeekMessage(m, true));
    // At 1175 the times 1050, 1100 and 1150 have passed, but one message stands for all three, and
    // it comes after the posted command. The next interval runs from the moment of taking: nothing
    // at 1224, due at 1225, not at 1200.
    f.clock.Advance(175);  // three intervals of 666
    f.system.PostMessage(MsgCommand, 1002, 0);
    EXPECT_EQ(f.Drain(), (std::vector<Message>{{MsgCommand, 1002, 0}, {MsgTimer, 666, 0}}));
    f.clock.Advance(49);
    EXPECT_FALSE(f.system.PeekMessage(m, true));
    f.clock.Advance(1);
    EXPECT_EQ(f.Drain(), (std::vector<Message>{{MsgTimer, 666, 0}}));
    // Both due: the one overdue longer (666 since 1275, 5 since 1400) first.
    f.clock.Advance(200);
    EXPECT_EQ(f.Drain(), (std::vector<Message>{{MsgTimer, 666, 0}, {MsgTimer, 5, 0}}));
    f.system.KillTimer(666);
    f.clock.Advance(1000);
    EXPECT_EQ(f.Drain(), (std::vector<Message>{{MsgTimer, 5, 0}}));
}

TEST(WindowQueue, WaitingMovesTheFakeClockToWhatIsDue) {
    HeadlessFixture f;
    // The script's event falls at 1300 and the timer at 1250, so the two GetMessage calls must
    // move the clock in two steps. The false keeps the end of the script from bringing a close,
    // which would end the later wait.
    f.system.SetScript(ParseEventScript("300 move 5 6\n", "script"), false);
    f.system.SetTimer(1, 250);
    Message m;
    ASSERT_TRUE(f.system.GetMessage(m));
    EXPECT_EQ(m, (Message{MsgTimer, 1, 0}));
    EXPECT_EQ(f.clock.TickCount(), 1250u);
    // Left running, the timer would be due again at 1500 and could end the wait below before the
    // post.
    f.system.KillTimer(1);
    ASSERT_TRUE(f.system.GetMessage(m));
    // lParam packs y into the high 16 bits and x into the low ones: 5, 6 gives 0x60005.
    EXPECT_EQ(m, (Message{MsgMouseMove, 0, 0x60005}));
    EXPECT_EQ(f.clock.TickCount(), 1300u);
    // Nothing ahead: a wait lasts until another thread posts.
    std::thread poster([&] { f.system.PostMessage(MsgCommand, 9, 0); });
    f.system.WaitMessage();
    poster.join();
    EXPECT_EQ(f.Drain(), (std::vector<Message>{{MsgCommand, 9, 0}}));
}

// A line "until" holds the script until its state comes, however late, and the next delay counts from then; a state
// that never comes lets the script go on after the limit, with a line on standard error.
TEST(WindowQueue, AWaitHoldsTheScriptUntilItsStateComes) {
    HeadlessFixture f;
    uint32_t shownAt = 0;
    std::vector<std::string> asked;
    // Stands in for the game's answer: the form counts as shown once the clock reaches shownAt,
    // with 0 meaning not yet, and "tick 7" never holds. The hook is declared after all that it
    // captures, so it is destroyed before them.
    ScopedHook hook(SetScriptConditionHook, [&](std::string_view kind, std::string_view argument) {
        asked.push_back(std::string(kind) + " " + std::string(argument));
        return argument == "Choose side" && shownAt != 0 && f.clock.TickCount() >= shownAt;
    });
    f.system.SetScript(ParseEventScript("100 move 1 1\n"
                                        "200 until form Choose side\n"
                                        "50 move 2 2\n"
                                        "0 until tick 7\n"
                                        "30 move 3 3\n",
                                        "script"),
                       false);
    Message m;
    ASSERT_TRUE(f.system.GetMessage(m));
    EXPECT_EQ(m, (Message{MsgMouseMove, 0, 0x10001}));
    EXPECT_EQ(f.clock.TickCount(), 1100u);
    // The form comes five seconds later than the script's times would have it.
    shownAt = 6300;
    ASSERT_TRUE(f.system.GetMessage(m));
    EXPECT_EQ(m, (Message{MsgMouseMove, 0, 0x20002}));
    // By the script's own times the wait begins at 1300. The form shows at 6300 and the next delay
    // adds 50, giving 6350; as the state is polled, it may be noticed up to one poll interval
    // late.
    EXPECT_GE(f.clock.TickCount(), 6350u);
    EXPECT_LE(f.clock.TickCount(), 6350u + ScriptWaitPollMs);
    EXPECT_EQ(asked.front(), "form Choose side");
    // No tick ever comes: the limit, then the script goes on.
    const uint32_t waitFrom = f.clock.TickCount();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(f.system.GetMessage(m));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(m, (Message{MsgMouseMove, 0, 0x30003}));
    // The wait starts with no delay after the second move, so the third is due after the whole
    // limit plus its own 30, again with one poll interval of slack.
    EXPECT_GE(f.clock.TickCount(), waitFrom + ScriptWaitLimitMs + 30);
    EXPECT_LE(f.clock.TickCount(), waitFrom + ScriptWaitLimitMs + 30 + ScriptWaitPollMs);
    EXPECT_EQ(asked.back(), "tick 7");
    EXPECT_EQ(err, "The events script waited 120 s for tick 7: going on\n");
}

// A file's state is the platform's own, a system name below the program folder; another kind without the game's
// hook never holds.
TEST(WindowQueue, AWaitForAFileEndsWhenTheFileIsThere) {
    fixtures::TempTree tree;
    platform::SetProgramFolder(tree.Folder());
    EXPECT_FALSE(ScriptConditionHolds("file", "Shots\\ScreenShot000.tga"));
    EXPECT_FALSE(ScriptConditionHolds("form", "MainMenu"));
    HeadlessFixture f;
    f.system.SetScript(ParseEventScript("0 until file Shots\\ScreenShot000.tga\n0 move 4 4\n", "script"), false);
    Message m;
    // The clock stands still in this test and both delays are 0, so the missing file alone holds
    // the move back.
    EXPECT_FALSE(f.system.PeekMessage(m, true));
    EXPECT_FALSE(f.system.PeekMessage(m, true));
    // Written with other letter case and a forward slash, so the condition has to match the name
    // regardless of both.
    tree.Write("shots/screenshot000.TGA", "");
    ASSERT_TRUE(f.system.PeekMessage(m, true));
    EXPECT_EQ(m, (Message{MsgMouseMove, 0, 0x40004}));
    platform::SetProgramFolder("");
}

TEST(WindowQueue, KeyStateFollowsTheMessagesTakenNotTheQueuesTail) {
    HeadlessFixture f;
    for (const SDL_Event& e : {KeyEvent(SDL_SCANCODE_LCTRL, true), KeyEvent(SDL_SCANCODE_F12, true),
                               KeyEvent(SDL_SCANCODE_F12, false), KeyEvent(SDL_SCANCODE_LCTRL, false)}) {
        f.system.Feed(e);
    }
    // Everything is translated: the asynchronous state has Ctrl up again.
    EXPECT_EQ(f.system.GetAsyncKeyState(VkControl), 0);
    Message m;
    const int16_t before = f.system.GetKeyState(VkControl);
    EXPECT_EQ(before, 0);
    // Looking without removing must leave the key state alone, because that state advances only as
    // messages are taken.
    ASSERT_TRUE(f.system.PeekMessage(m, false));
    EXPECT_EQ(f.system.GetKeyState(VkControl), 0) << "a peek that leaves the message changes nothing";
    std::vector<bool> ctrlHeld, f12Held;
    // Samples both keys after each take: Ctrl down, F12 down, F12 up, Ctrl up. Ctrl is therefore
    // held for the first three samples and F12 for the second only.
    while (f.system.PeekMessage(m, true)) {
        ctrlHeld.push_back(f.system.GetKeyState(VkControl) & KeyHeld);
        f12Held.push_back(f.system.GetKeyState(VkF12) & KeyHeld);
    }
    EXPECT_EQ(ctrlHeld, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(f12Held, (std::vector<bool>{false, true, false, false}));
    // One press each: the toggle bits flipped once.
    EXPECT_EQ(f.system.GetKeyState(VkControl), KeyToggled);
    EXPECT_EQ(f.system.GetKeyState(VkLControl), KeyToggled);
}

TEST(WindowQueue, ShowActivatesAtOnceCloseDestroysAndFocusChangesActivity) {
    HeadlessFixture f;
    EXPECT_FALSE(f.system.IsForeground());
    f.system.ShowMainWindow();
    f.system.ShowMainWindow();
    // Activation reached the procedure without a message loop, and showing the window a second
    // time added nothing.
    EXPECT_EQ(f.seen, (std::vector<Message>{{MsgActivateApp, 1, 0}}));
    EXPECT_TRUE(f.system.IsForeground());
    f.system.Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    f.system.Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    f.system.Feed(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    // Cleared after the feeds, so the list below can hold only what the loop dispatches: feeding
    // queues the messages and does not call the procedure.
    f.seen.clear();
    Message m;
    while (f.system.PeekMessage(m, true)) f.system.DispatchMessage(m);
    // The default procedure turned the close into a destroy, given at once.
    EXPECT_EQ(f.seen, (std::vector<Message>{
                          {MsgActivateApp, 0, 0}, {MsgActivateApp, 1, 0}, {MsgClose, 0, 0}, {MsgDestroy, 0, 0}}));
    EXPECT_FALSE(f.system.HasWindow());
    EXPECT_FALSE(f.system.PostMessage(MsgCommand, 1, 0)) << "no window to post to";
}

TEST(WindowQueue, WindowGeometryAndCursorPosition) {
    HeadlessFixture f;
    // Centred on the 1024 x 768 desktop.
    EXPECT_EQ(f.system.GetWindowRect(), (WindowRect{112, 84, 912, 684}));
    f.system.Feed(MotionEvent(10, 20));
    EXPECT_EQ(f.system.GetCursorPos(), (Point{122, 104}));
    EXPECT_EQ(f.system.ScreenToClient({112, 84}), (Point{0, 0}));
    f.system.MoveMainWindow({8, 0, 648, 480});
    EXPECT_EQ(f.system.ClientSize(), (Size{640, 480}));
    EXPECT_EQ(f.system.ClientToScreen({1, 1}), (Point{9, 1}));
    f.system.Feed(MotionEvent(700, 20));
    // The client area is 640 wide, so x = 700 is held to its last column, 639, before the window's
    // left edge is added.
    EXPECT_EQ(f.system.GetCursorPos(), (Point{8 + 639, 20}));
    f.system.SetFullScreen(true);
    EXPECT_EQ(f.system.GetWindowRect(), (WindowRect{0, 0, 1024, 768}));
    EXPECT_EQ(f.system.ClientToScreen({1, 1}), (Point{1, 1}));
}

TEST(WindowQueue, SpentScriptClosesThenQuitsAHundredSecondsLater) {
    HeadlessFixture f;
    f.system.SetScript(ParseEventScript("0 key A\n", "script"), true);
    // The procedure here ignores the close, as a modal form would.
    f.system.CreateMainWindow("Trevanor", 800, 600, false, [&](const Message& m) {
        f.seen.push_back(m);
        return 0;
    });
    Message m;
    std::vector<Message> taken;
    ::testing::internal::CaptureStderr();
    while (f.system.GetMessage(m)) {
        taken.push_back(m);
        f.system.DispatchMessage(m);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    // The quit is missing here because GetMessage returns false for it, which ends the loop.
    EXPECT_EQ(taken, (std::vector<Message>{{MsgKeyDown, 'A', 1}, {MsgKeyUp, 'A', KeyUpBits}, {MsgClose, 0, 0}}));
    // The only script line has delay 0, so the script is spent at 1000 and the quit delay counts
    // from there, passed on the fake clock.
    EXPECT_EQ(f.clock.TickCount(), 1000u + SpentScriptQuitDelayMs);
    EXPECT_NE(err.find("events script is spent"), std::string::npos) << err;
}

}  // namespace
}  // namespace platform

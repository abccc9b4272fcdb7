/*
 * Checks the clock, the message boxes, the fatal exit and the system facts in a setting where
 * nobody can answer a box. The clock, the configured answer and the box hook are global, so the
 * tests that set them put them back before they end; a leftover would change the tests that
 * follow.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/system_info.h"
#include "tests/fixtures/saved_environment.h"

namespace platform {
namespace {

TEST(Clock, FakeClockWrapsAt32Bits) {
    FakeClock fake(0xFFFFFF00u);
    SetClock(&fake);
    uint32_t start = GetTickCount();
    // Sleep moves the fake clock and does not wait. 0xFFFFFF00 + 0x180 wraps to 0x80, and the
    // unsigned difference to the start is still 0x180. Advancing by 0xFFFFFFFF below therefore
    // amounts to one tick back, to 0x7F.
    Sleep(0x180);
    EXPECT_EQ(GetTickCount(), 0x80u);
    EXPECT_EQ(TicksElapsed(start, GetTickCount()), 0x180u);
    fake.Advance(0xFFFFFFFFu);
    EXPECT_EQ(GetTickCount(), 0x7Fu);
    SetClock(nullptr);
}

TEST(Clock, RealClockMovesForward) {
    uint32_t a = GetTickCount();
    Sleep(5);
    EXPECT_GE(TicksElapsed(a, GetTickCount()), 4u);
}

TEST(MessageBoxes, HeadlessAnswers) {
    struct Case {
        BoxButtons buttons;
        std::optional<BoxAnswer> configured;
        BoxAnswer expected;
    };
    const Case cases[] = {
        {BoxButtons::Ok, std::nullopt, BoxAnswer::Ok},
        {BoxButtons::OkCancel, std::nullopt, BoxAnswer::Cancel},
        {BoxButtons::YesNo, std::nullopt, BoxAnswer::No},
        {BoxButtons::AbortRetryIgnore, std::nullopt, BoxAnswer::Abort},
        {BoxButtons::RetryCancel, std::nullopt, BoxAnswer::Cancel},
        {BoxButtons::YesNo, BoxAnswer::Yes, BoxAnswer::Yes},
        {BoxButtons::YesNo, BoxAnswer::Ok, BoxAnswer::No},  // not offered: the default instead
        {BoxButtons::AbortRetryIgnore, BoxAnswer::Ignore, BoxAnswer::Ignore},
    };
    for (const Case& c : cases) {
        SetHeadlessAnswer(c.configured);
        EXPECT_EQ(ShowMessageBox("text", "caption", c.buttons), c.expected);
    }
    SetHeadlessAnswer(std::nullopt);
    SetMessageBoxHook([](const std::string& text, const std::string&, BoxButtons) {
        return text == "retry?" ? BoxAnswer::Retry : BoxAnswer::Cancel;
    });
    // Without the hook this box would answer Cancel, as the table above shows, so Retry can only
    // have come from the hook.
    EXPECT_EQ(ShowMessageBox("retry?", "", BoxButtons::RetryCancel), BoxAnswer::Retry);
    SetMessageBoxHook(nullptr);
}

TEST(FatalExitDeathTest, RunsFlushHooksThenExitsWithTheCode) {
    // The block runs in a child process, so the exit and the hooks do not touch the other tests.
    // The expected text has the two flush lines directly after one another: hooks run in the order
    // of registration, the removed one stays silent, and the one that throws does not stop the
    // next.
    EXPECT_EXIT(
        {
            RegisterFlushHook([] { std::fprintf(stderr, "flushed one\n"); });
            int id = RegisterFlushHook([] { std::fprintf(stderr, "never\n"); });
            RegisterFlushHook([] { throw std::runtime_error("a failing hook stops nothing"); });
            RegisterFlushHook([] { std::fprintf(stderr, "flushed two\n"); });
            UnregisterFlushHook(id);
            FatalExit("the end", 3);
        },
        ::testing::ExitedWithCode(3), "flushed one\nflushed two\nFatal error: the end");
}

TEST(SystemInfo, NamesAndFolder) {
    EXPECT_FALSE(ComputerName().empty());
    EXPECT_LE(ComputerName().size(), 250u);
    EXPECT_FALSE(UserName().empty());
    std::string folder = ExecutableFolder();
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder.front(), '/');
}

TEST(SystemInfo, TheTestPortIsAWholeNumberFrom1To65535OrNone) {
    fixtures::SavedEnvironment saved{"TREV_NET_PORT"};
    struct Case {
        const char* text;  // null: unset
        std::optional<uint16_t> port;
    };
    // 65536 would become 0 if cut to 16 bits. The entries with a trailing letter and a leading
    // space rule out a lenient parse that skips blanks or stops at the first non-digit.
    const Case cases[] = {
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"28000", 28000},
        {"1", 1},
        {"65535", 65535},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"-5", std::nullopt},
        {"28000x", std::nullopt},
        {" 28000", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "unset");
        fixtures::SavedEnvironment::Set("TREV_NET_PORT", c.text);
        EXPECT_EQ(TestNetPort(), c.port);
    }
}

}  // namespace
}  // namespace platform

/*
 * Checks the text scripts that stand in for a user's input. ParseEventScript turns the lines into
 * timed events, the headless window system replays them on a fake clock, and RunScript collects
 * the messages that come out with their times. The tests compare those messages, the splitting of
 * long text, the delays and the wording of errors. Errors are raised while parsing, so those cases
 * need no window.
 */
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/headless_window.h"
#include "platform/tests/input_events.h"

namespace platform {
namespace {

using namespace platform::testing;

// What a script gives through the headless window: each message with the clock when it was taken.
std::vector<std::pair<uint32_t, Message>> RunScript(const std::string& script) {
    // The clock starts away from zero and the start is subtracted below, so the recorded times
    // count from the beginning of the script.
    FakeClock clock(500);
    HeadlessWindowSystem system(&clock);
    // The window gets an empty handler: messages are read straight from GetMessage and are not
    // dispatched. The loop leaves at MsgClose before storing it, so a closing message does not
    // appear in the result.
    system.CreateMainWindow("Trevanor", 640, 480, false, {});
    system.SetScript(ParseEventScript(script, "script"), true);
    std::vector<std::pair<uint32_t, Message>> taken;
    Message m;
    while (system.GetMessage(m) && m.kind != MsgClose) taken.push_back({clock.TickCount() - 500, m});
    return taken;
}

// Drops the times, for scripts whose lines all have a delay of 0.
std::vector<Message> Messages(const std::string& script) {
    std::vector<Message> out;
    for (const auto& [at, m] : RunScript(script)) out.push_back(m);
    return out;
}

TEST(EventScript, LinesGiveTheirMessages) {
    struct Case {
        const char* script;
        // Each message is its kind, wParam and lParam. Mouse messages hold the buttons down in
        // wParam (1 left, 2 right) and y << 16 | x in lParam, so the point 3 4 is 0x40003.
        std::vector<Message> expected;
    };
    // Keys of a combination go down in the order written and come up in reverse; AltBit is set
    // while Alt is held, so Alt's own release lacks it. A wheel step is 120 units in the high
    // word: -2 steps are -240, or 0xFF10. Restoring reports the window's size, 480 << 16 | 640 =
    // 0x1E00280.
    const Case cases[] = {
        {"0 key alt+shift+x",
         {{MsgSysKeyDown, 18, 1 | AltBit},
          {MsgSysKeyDown, 16, 1 | AltBit},
          {MsgSysKeyDown, 'X', 1 | AltBit},
          {MsgSysKeyUp, 'X', KeyUpBits | AltBit},
          {MsgSysKeyUp, 16, KeyUpBits | AltBit},
          {MsgSysKeyUp, 18, KeyUpBits}}},
        // A virtual-key number where SDL has no such name; single digits are SDL's names of the digit keys.
        {"0 key 65\n0 key 3\n0 key 104",
         {{MsgKeyDown, 'A', 1},
          {MsgKeyUp, 'A', KeyUpBits},
          {MsgKeyDown, '3', 1},
          {MsgKeyUp, '3', KeyUpBits},
          {MsgKeyDown, 104, 1},
          {MsgKeyUp, 104, KeyUpBits}}},
        {"0 keydown Left Ctrl\n0 keydown pause\n0 keyup Pause\n0 keyup left ctrl",
         {{MsgKeyDown, 17, 1}, {MsgKeyDown, 3, 1}, {MsgKeyUp, 3, KeyUpBits}, {MsgKeyUp, 17, KeyUpBits}}},
        {"0 text \"a \xC3\xA9\"", {{MsgChar, 'a', 1}, {MsgChar, ' ', 1}, {MsgChar, 0xE9, 1}}},
        {"0 dblclick left 3 4",
         {{MsgMouseMove, 0, 0x40003},
          {MsgLButtonDown, 1, 0x40003},
          {MsgLButtonUp, 0, 0x40003},
          {MsgLButtonDblClk, 1, 0x40003},
          {MsgLButtonUp, 0, 0x40003}}},
        {"0 down right 1 2\n0 move 5 5\n0 up right 5 5\n0 click left 7 8\n0 wheel -2 30 40",
         {{MsgMouseMove, 0, 0x20001},
          {MsgRButtonDown, 2, 0x20001},
          {MsgMouseMove, 2, 0x50005},
          {MsgRButtonUp, 0, 0x50005},
          {MsgMouseMove, 0, 0x80007},
          {MsgLButtonDown, 1, 0x80007},
          {MsgLButtonUp, 0, 0x80007},
          {MsgMouseWheel, 0xFF100000u, 0x28001E}}},
        // A button pressed where the pointer is not moves it there first, with the buttons held at the time; a
        // second click at the same point does not move.
        {"0 click left 7 8\n0 click left 7 8\n0 down left 9 8\n0 up left 12 8",
         {{MsgMouseMove, 0, 0x80007},
          {MsgLButtonDown, 1, 0x80007},
          {MsgLButtonUp, 0, 0x80007},
          {MsgLButtonDown, 1, 0x80007},
          {MsgLButtonUp, 0, 0x80007},
          {MsgMouseMove, 0, 0x80009},
          {MsgLButtonDown, 1, 0x80009},
          {MsgMouseMove, 1, 0x8000C},
          {MsgLButtonUp, 0, 0x8000C}}},
        {"0 focus on\n0 focus off\n0 FOCUS ON\n0 minimise\n0 restore",
         {{MsgActivateApp, 1, 0},
          {MsgActivateApp, 0, 0},
          {MsgActivateApp, 1, 0},
          {MsgSize, 1, 0},
          {MsgSize, 0, 0x1E00280}}},
        {"\n# a comment\n0 quit\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The whole list is compared, so an extra or reordered message fails as well.
        EXPECT_EQ(Messages(c.script), c.expected);
    }
}

TEST(EventScript, LongTextIsSplitBetweenCharacters) {
    // 20 two-byte characters: 40 bytes, more than one event holds.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "\xC3\xA9";
    std::vector<ScriptedEvent> events = ParseEventScript("0 text \"" + text + "\"", "script");
    // An SDL text event has 32 bytes with the closing zero, which leaves 31. The sixteenth
    // character would need bytes 31 and 32, so the first event stops at 30 bytes, or 15
    // characters, and the other five go into the second.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::string(events[0].event.text.text).size(), 30u);
    std::vector<Message> messages = Messages("0 text \"" + text + "\"");
    EXPECT_EQ(messages, std::vector<Message>(20, Message{MsgChar, 0xE9, 1}));
}

TEST(EventScript, DelaysCountFromThePreviousLine) {
    auto taken = RunScript("10 move 1 1\n20 key ctrl+a\n0 move 2 2\n100 close");
    // One move, four messages for ctrl+a (both keys down, both up) and the second move make six.
    ASSERT_EQ(taken.size(), 6u);
    std::vector<uint32_t> times;
    for (const auto& [at, m] : taken) times.push_back(at);
    // The second line is due at 10 + 20 = 30, its four messages share that time, and the delay of
    // 0 keeps the next move there too. The close would come at 130.
    EXPECT_EQ(times, (std::vector<uint32_t>{10, 30, 30, 30, 30, 30}));
    EXPECT_EQ(taken.back().second, (Message{MsgMouseMove, 0, 0x20002}));
}

TEST(EventScript, BadLinesNameTheLineAndTheFault) {
    struct Case {
        // A std::string rather than a literal, because two of the scripts are put together from
        // repeated bytes.
        std::string script;
        const char* message;
    };
    const Case cases[] = {
        {"x move 1 2", "script line 1: a delay in milliseconds expected"},
        {"-5 move 1 2", "script line 1: a delay in milliseconds expected"},
        {"\n# comment\n0 jump", "script line 3: unknown event \"jump\""},
        {"0 key F99", "script line 1: unknown key \"F99\""},
        {"0 key ctrl+", "script line 1: unknown key \"ctrl+\""},
        {"0 keydown", "script line 1: a key name expected"},
        {"0 move 1", "script line 1: a number expected"},
        {"0 move 1 y", "script line 1: \"y\" is not a number"},
        {"0 move 1 2 3", "script line 1: unexpected \"3\""},
        {"0 click middle 1 2", "script line 1: left or right expected"},
        {"0 text abc", "script line 1: a text in double quotes expected"},
        // Continuation bytes past one event's room, after a whole character or at the start.
        {"0 move 1 2\n0 text \"a" + std::string(32, '\x80') + "\"", "script line 2: invalid UTF-8 in text"},
        {"0 text \"" + std::string(40, '\xBF') + "\"", "script line 1: invalid UTF-8 in text"},
        {"0 focus maybe", "script line 1: focus on or off expected"},
        {"0 close now", "script line 1: unexpected \"now\""},
        {"0 until", "script line 1: form, file or tick expected"},
        {"0 until window Main", "script line 1: form, file or tick expected"},
        {"0 until form", "script line 1: a name expected"},
        {"0 until tick", "script line 1: a tick expected"},
        {"0 until tick -3", "script line 1: \"-3\" is not a tick"},
        {"0 until tick 5 6", "script line 1: \"5 6\" is not a tick"},
    };
    for (const Case& c : cases) {
        try {
            ParseEventScript(c.script, "script");
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.script << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // A file that cannot be opened has no line to name, so the message gives its path instead.
    try {
        LoadEventScript("/nonexistent/events.txt");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open the events script /nonexistent/events.txt");
    }
}

}  // namespace
}  // namespace platform

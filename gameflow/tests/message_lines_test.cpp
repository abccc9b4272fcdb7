// The message lines the scripts fill through display_strings, the counter lines with their replacements, and the
// clock text of a tick count.
#include "gameflow/message_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "script/script_game_state.h"
#include "script/values.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/rules_sides.h"

namespace flow {
namespace {

TEST(TicksToClock, MinutesAndSecondsOrHoursMinutesAndSeconds) {
    struct Case {
        int32_t ticks;
        const char* clock;
    };
    // The cases fix 35 ticks to a second and drop a part of a second: 2099 ticks are 59.97 seconds
    // and show as 0:59, while 2100 give 1:00. The hours appear from 126000 ticks on, with the
    // minutes then padded to two digits, and a negative count keeps its sign in front.
    const Case cases[] = {
        {126000, "1:00:00"}, {2099, "0:59"},    {-35, "-0:01"},      {0, "0:00"},
        {2100, "1:00"},      {125999, "59:59"}, {131635, "1:02:41"}, {-126000 * 30, "-30:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(TicksToClock(c.ticks), c.clock) << c.ticks;
}

using Element = std::variant<int32_t, std::string>;

class MessageLinesTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A key stands on a line of its own and its pattern on the line after it. The first two
        // characters of a pattern are not shown, and the first line serves a key that is not
        // found. KILLS is in capitals because the messages ask for #kills: keys match in either
        // case.
        for (const char16_t* line : {u"? no counter: %d", u"KILLS", u"| %c%d %t %x %", u"names", u"> %p/%s %y",
                                     u"percent", u"| %q50% of %d", u"last"}) {
            CounterTexts.Add(line);
        }
        world::DefSides.side[3].lightColor = 0x12AB34;
    }
    // All of these are globals that outlast a test, so they are emptied here, before the base
    // fixture takes the world down.
    void TearDown() override {
        CounterTexts.Clear();
        ClearMessageLines();
        zorl::ClearScriptGameState();
        WorldTest::TearDown();
    }

    static void Append(zorl::tvar& list, zorl::ListNode*& cursor, const Element& e) {
        if (const int32_t* n = std::get_if<int32_t>(&e)) {
            zorl::list_append_int(list, cursor, *n);
            return;
        }
        zorl::ScopedVar text;
        zorl::set_var_string(text.v, zorl::new_str_rec(std::get<std::string>(e)));
        zorl::list_append_var(list, cursor, text.v);
    }
    // display_strings := one element per message: a text alone, or a list of the text and its arguments.
    static void Show(const std::vector<std::vector<Element>>& messages) {
        zorl::tvar& strings = zorl::ScriptGameState.displayStrings;
        zorl::set_var_empty_list(strings);
        // Each list is built with its own cursor, which starts null and is carried from one append
        // to the next; the inner lists below get a fresh one.
        zorl::ListNode* cursor = nullptr;
        for (const std::vector<Element>& message : messages) {
            if (message.size() == 1) {
                Append(strings, cursor, message[0]);
                continue;
            }
            zorl::ScopedVar list;
            zorl::set_var_empty_list(list.v);
            zorl::ListNode* inner = nullptr;
            for (const Element& e : message) Append(list.v, inner, e);
            zorl::list_append_var(strings, cursor, list.v);
        }
    }
};

TEST_F(MessageLinesTest, CounterLinesReplaceTheirPlaceholdersByTheArguments) {
    struct Case {
        const char* name;
        std::vector<Element> message;
        std::u16string line;
    };
    // The first case in steps: %c takes 3 and writes the light colour of side 3, %d takes 7, %t
    // takes 2100 as a clock, and %x repeats that last text without taking an argument. A line made
    // from a pattern starts with ^FFFFFF; a text without # is shown as it is and its arguments are
    // ignored.
    const Case cases[] = {
        {"every kind, a repeat and a final %", {"#kills", 3, 7, 2100}, u"^FFFFFF^12AB347 1:00 1:00 %"},
        {"missing arguments read as empty", {"#kills", 3}, u"^FFFFFF^12AB340 0:00 0:00 %"},
        {"no argument for the colour: white", {"#kills"}, u"^FFFFFF^FFFFFF0 0:00 0:00 %"},
        {"players and text", {"#names", 2, "ok"}, u"^FFFFFF2/ok ok"},
        {"another letter first: an argument taken, nothing to repeat; a % before a blank stays",
         {"#percent", 9, 4},
         u"^FFFFFF50% of 4"},
        {"a missing key: the first line", {"#nothing", 5}, u"^FFFFFFno counter: 5"},
        {"a key on the last line: an empty pattern", {"#last"}, u"^FFFFFF"},
        {"a text without #", {"Hold the bridge", 1}, u"Hold the bridge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show({c.message});
        UpdateMessageLines();
        EXPECT_EQ(MessageLines.count, 1);
        EXPECT_EQ(MessageLines.lines[0], c.line);
    }
}

TEST_F(MessageLinesTest, PlayerNamesInAMultiplayerGame) {
    world::MultiplayerGame = true;
    world::PlayerTable.count = 3;
    // The last value is what %p looks for: argument 2 finds Ann and Cid, joined by " + ", and
    // argument 4 finds no player and gives "-". Outside a multiplayer game the same placeholder
    // writes the bare number.
    world::PlayerTable.players[0] = {true, "Ann", 2};
    world::PlayerTable.players[1] = {true, "Bob", 1};
    world::PlayerTable.players[2] = {true, "Cid", 2};
    Show({{"#names", 2, "x"}, {"#names", 4, "y"}});
    UpdateMessageLines();
    ASSERT_EQ(MessageLines.count, 2);
    EXPECT_EQ(MessageLines.lines[0], u"^FFFFFFAnn + Cid/x x");
    EXPECT_EQ(MessageLines.lines[1], u"^FFFFFF-/y y");
}

TEST_F(MessageLinesTest, AtMostFifteenLinesAndTheSlotsAfterTheLastAreEmptied) {
    std::vector<std::vector<Element>> many;
    for (int32_t i = 1; i <= 16; ++i) many.push_back({"message " + std::to_string(i)});
    Show(many);
    UpdateMessageLines();
    EXPECT_EQ(MessageLines.count, MessageLineSlots);
    EXPECT_EQ(MessageLines.lines[14], u"message 15");

    // A shorter list after a full one: slot 2 still held "message 3", so its empty text shows that
    // the update blanks what lies past the new count.
    Show({{"first"}, {"second"}});
    UpdateMessageLines();
    EXPECT_EQ(MessageLines.count, 2);
    EXPECT_EQ(MessageLines.lines[1], u"second");
    EXPECT_EQ(MessageLines.lines[2], u"");

    // A finalized variable holds no list at all, which must read as no messages rather than keep
    // the old ones.
    zorl::finalize_var(zorl::ScriptGameState.displayStrings);
    UpdateMessageLines();
    EXPECT_EQ(MessageLines.count, 0);
    EXPECT_EQ(MessageLines.lines[0], u"");
}

}  // namespace
}  // namespace flow

// A click on a message log entry: which entries move the view (and where to), select their object, or show their
// text again in the query box.
#include "world/message_log_jump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/object_table.h"

namespace world {
namespace {

// Writes entries straight into the message log, calls GoToLogMessage with an index and checks what
// follows: the position in ViewOrigin, and the calls that the recording hooks collect for
// selection and query box. The view starts at a known position, so a jump shows as a difference
// from it. For a jump to an object, an entry holds -1 in x and the object's number in y; for a
// jump to a hex it holds the hex itself.
class MessageLogJumpTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        MakeFlatMap(40, 40);
        ClearMessageLog();
        // The view is 200 by 100, which is where the 100 and 50 in ExpectCentredOn come from: half
        // of each.
        ViewOrigin = {StartX, StartY, 200, 100, 200, 100};
    }

    static constexpr int32_t StartX = 400;
    static constexpr int32_t StartY = 300;

    // Bypasses AddLogMessage, so a test can store combinations such as an unknown jump kind or an
    // object number that is not in use.
    static void Entry(int32_t kind, int32_t jump, int32_t x, int32_t y, std::u16string text = u"text") {
        MessageLog->push_back(
            TDialogLog{std::move(text), static_cast<uint8_t>(kind), static_cast<uint8_t>(jump), x, y});
    }

    // Compares with the start only, so a test that jumps more than once has to put the view back
    // in between.
    static bool ViewMoved() { return ViewOrigin.x != StartX || ViewOrigin.y != StartY; }

    // The view's centre with its first size on the hex's screen point.
    static void ExpectCentredOn(int32_t x, int32_t y) {
        const ScreenPos screen = HexToScreen(x, y);
        EXPECT_EQ(ViewOrigin.x, screen.x - 100);
        EXPECT_EQ(ViewOrigin.y, screen.y - 50);
    }
};

TEST_F(MessageLogJumpTest, TheViewJumpsToAPlacedObjectOrAHexOnTheMap) {
    tvehicle* placed = Put<tvehicle>(5, 2, 20, 18);
    placed->placed = true;
    Put<tclovek>(6, 2, 21, 22);  // not placed
    tclovek* removed = Put<tclovek>(7, 2, 22, 22);
    removed->placed = true;
    // The record was marked as placed before its release, so the missing object is what stops the
    // jump, not the placed flag tested with number 6.
    ReleaseObjectRecord(removed);
    struct Case {
        const char* what;
        int32_t jump, x, y;
        bool moves;
        int32_t toX, toY;
    };
    // Hex 200, 20 lies outside the 40 by 40 map. The last two rows reuse the valid hex 24, 20, so
    // only their jump kind can keep the view still.
    const Case cases[] = {
        {"to a placed object", LogJump::ToObject, -1, 5, true, 20, 18},
        {"to an object off the map", LogJump::ToObject, -1, 6, false, 0, 0},
        {"to a removed object", LogJump::ToObject, -1, 7, false, 0, 0},
        {"to object number 0", LogJump::ToObject, -1, 0, false, 0, 0},
        {"to a hex on the map", LogJump::ToHex, 24, 20, true, 24, 20},
        {"to a hex off the map", LogJump::ToHex, 200, 20, false, 0, 0},
        {"no jump", LogJump::None, 24, 20, false, 0, 0},
        {"jump kind 4: none", 4, 24, 20, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset the move of an earlier row would look like a move of the current one.
        ViewOrigin.x = StartX;
        ViewOrigin.y = StartY;
        ClearMessageLog();
        Entry(0, c.jump, c.x, c.y);
        GoToLogMessage(0);
        if (c.moves) {
            ExpectCentredOn(c.toX, c.toY);
        } else {
            EXPECT_FALSE(ViewMoved());
        }
    }
}

TEST_F(MessageLogJumpTest, AJumpWithSelectionSelectsOnlyTheObject) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    tvehicle* target = Put<tvehicle>(5, 2, 20, 18);
    target->placed = true;
    tclovek* other = Put<tclovek>(6, 2, 3, 3);
    other->selected = true;
    Entry(0, LogJump::ToObjectAndSelect, -1, 5);
    // Stored at index 1, as the log is indexed from 0.
    Entry(0, LogJump::ToObjectAndSelect, -1, 9);  // no such object
    GoToLogMessage(0);
    ExpectCentredOn(20, 18);
    // The order counts: clearing after selecting would drop the target again.
    EXPECT_EQ(hooks.Calls(), (std::vector<std::string>{"ClearSelection()", "SetObjectSelected(#5, true)"}));
    EXPECT_TRUE(target->selected);
    EXPECT_FALSE(other->selected);
    // Forgets the first jump's calls, so the next check sees only what the second one does. It
    // must not even clear the selection.
    hooks.ClearCalls();
    GoToLogMessage(1);
    EXPECT_TRUE(hooks.Calls().empty()) << "without its object nothing is selected";
}

TEST_F(MessageLogJumpTest, AHintEntryShowsItsTextAfterTheFirstColonAgain) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    // Only the part up to the first colon is cut: the space behind it and the second colon stay,
    // and a carriage return is put in front.
    Entry(1, LogJump::None, 0, 0, u"Hint: Low power: build a plant");
    Entry(1, LogJump::ToHex, 24, 20, u"No colon");
    // Has a colon as well, but its kind is 7, so no query may appear for it.
    Entry(7, LogJump::None, 0, 0, u"Level up: Ann");
    for (int32_t i = 0; i < 3; ++i) GoToLogMessage(i);
    // The OK answer's text comes from the text table, which these tests leave empty.
    EXPECT_EQ(hooks.Calls(), (std::vector<std::string>{"ShowQuery(\"\r Low power: build a plant\", \"\", true)",
                                                       "ShowQuery(\"\rNo colon\", \"\", true)"}));
    // Entry 1 both shows its text and moves the view; entries 0 and 2 carry no jump, so the view
    // is still there after the loop.
    ExpectCentredOn(24, 20);
}

TEST_F(MessageLogJumpTest, AnIndexOutsideTheLogDoesNothing) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    // A valid call on this entry would move the view and open a query, so either effect would give
    // away a wrong access.
    Entry(1, LogJump::ToHex, 24, 20);
    // With one entry, 1 is the first index past the end.
    for (int32_t index : {-1, 1, 1000}) GoToLogMessage(index);
    // A missing list is a separate case from an empty one: index 0 must be turned down before the
    // list is read.
    MessageLog = nullptr;
    GoToLogMessage(0);
    EXPECT_FALSE(ViewMoved());
    EXPECT_TRUE(hooks.Calls().empty());
}

}  // namespace
}  // namespace world

// The notice of a unit under fire: one side message, log entry and cry for a burst of hits on the player's units,
// another after the quiet time, none for hits the player's side does not take from another side.
#include "ingame/screen/under_fire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "ingame/tests/selection_fixture.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "world/game_state.h"
#include "world/message_log.h"

namespace ingame {
namespace {

// Each hit is judged by what it leaves on three channels: the side message hook, the message log
// and the recorded sound calls. HitAt gathers them into one list of strings, and Notice builds the
// list a told hit must give.
class UnderFireTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        core::LoadTextTable(core::BuildTextTable("989\tUnder fire\n", "fixture"), "fixture");
        world::ClearMessageLog();
        // The state of the last hit lives outside the fixture, so a fight left by one test could
        // silence the first hit of the next.
        ResetUnderFire();
        RecordHooks().ClearCalls();
    }
    void TearDown() override {
        ResetUnderFire();
        world::ClearMessageLog();
        core::ResetTextTable();
        SelectionTest::TearDown();
    }

    // A hit at the tick; the notices it gave, each as its side message, its log entry and the cries asked since.
    std::vector<std::string> HitAt(int32_t tick, world::tmapobject& target, const world::tmapobject& attacker) {
        world::CurrentTick = tick;
        std::vector<std::string> told;
        // Declared after the list its lambda writes to, so the hook is taken off before that list
        // goes.
        platform::ScopedHook guard(&world::SetSideMessageHook, [&](std::u16string_view text, int32_t ms, bool echo) {
            told.push_back("message \"" + platform::Utf16ToUtf8(text) + "\" " + std::to_string(ms) +
                           (echo ? " echoed" : ""));
        });
        // The log keeps its entries from hit to hit; only those past this size belong to this one.
        const size_t logged = world::MessageLog->size();
        NoteUnitUnderFire(target, attacker);
        for (size_t i = logged; i < world::MessageLog->size(); ++i) {
            const world::TDialogLog& entry = (*world::MessageLog)[i];
            told.push_back("log \"" + platform::Utf16ToUtf8(entry.text) + "\" kind " + std::to_string(entry.kind) +
                           " jump " + std::to_string(entry.jumpKind) + " to " + std::to_string(entry.x) + "," +
                           std::to_string(entry.y));
        }
        // Cries are appended last whatever the real order of the calls, so the comparison doesn't
        // check the order between channels. Clearing the calls lets the next hit start from none.
        for (const std::string& call : RecordHooks().Calls(fixtures::HookGroup::Sound)) told.push_back(call);
        RecordHooks().ClearCalls();
        return told;
    }
    // The log entry carries -1 and the target's id where coordinates would stand: id 19 gives "to
    // -1,19".
    std::vector<std::string> Notice(const world::tmapobject& target) const {
        const std::string n = std::to_string(target.id);
        return {"message \"Under fire\" 3000 echoed", "log \"Under fire\" kind 12 jump 1 to -1," + n,
                "SayExclamation(7, #" + n + ", 3, 0, 0)"};
    }
};

TEST_F(UnderFireTest, ABurstIsToldOnceAndAHitAfterTheQuietTimeAgain) {
    EXPECT_EQ(HitAt(100, *a1, *en), Notice(*a1)) << "the first hit";
    EXPECT_TRUE(HitAt(100, *a1, *en).empty()) << "the next bullet of the volley";
    EXPECT_TRUE(HitAt(200, *v, *en).empty()) << "another unit in the same fight";
    EXPECT_TRUE(HitAt(400, *w, *t).empty()) << "350 ticks after the last hit: still the same fight";
    // Counted from the hit at 400, which was itself silent: 751 - 400 = 351.
    EXPECT_EQ(HitAt(751, *w, *en), Notice(*w)) << "351 ticks of quiet: a new fight";
    EXPECT_EQ(HitAt(20, *a1, *en), Notice(*a1)) << "an earlier tick, as in a new game";
    ResetUnderFire();
    // Only one tick after the hit at 20, so the notice can come from nothing but the reset.
    EXPECT_EQ(HitAt(21, *a1, *en), Notice(*a1)) << "after a reset";
}

TEST_F(UnderFireTest, HitsThePlayerDoesNotTakeFromAnotherSideTellNothingAndLeaveTheQuiet) {
    world::tcrate* crate = Put<world::tcrate>(19, 1, 8, 8);
    ASSERT_NE(crate, nullptr);
    struct Case {
        const char* what;
        world::tmapobject* target;
        world::tmapobject* attacker;
        uint8_t playerSide;
    };
    const Case cases[] = {
        {"the enemy's unit hit by the player's", en, a1, 1},
        {"the player's unit hit by its own side", a1, a2, 1},
        {"a crate of the player's side", crate, en, 1},
        {"no player side: side 0 is nobody's", t, en, 0},
        {"the player's unit when the player is the other side", a1, en, 2},
    };
    // SetUp left no fight running, so the silence here comes from the sides and the kind of
    // target, not from the quiet time.
    for (const Case& c : cases) {
        world::PlayerSide = c.playerSide;
        EXPECT_TRUE(HitAt(100, *c.target, *c.attacker).empty()) << c.what;
    }
    // The last row left the player on side 2. Tick 101 follows the refused hits by one tick, so
    // had one of them been noted as a hit, this one would be silent.
    world::PlayerSide = 1;
    EXPECT_EQ(HitAt(101, *a1, *en), Notice(*a1)) << "none of them started a fight";
}

}  // namespace
}  // namespace ingame

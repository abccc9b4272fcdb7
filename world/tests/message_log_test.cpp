// The message log: which entries it keeps, and what an entry with and without an object holds.
#include "world/message_log.h"

#include <gtest/gtest.h>

#include "tests/fixtures/world_state.h"
#include "world/game_state.h"

namespace world {
namespace {

using MessageLogTest = fixtures::WorldTest;

// The side is compared only when there is an object: the enemy's kinds 1 and 7 are dropped, its
// kind 0 is kept, and the entry without an object passes with kind 11.
TEST_F(MessageLogTest, AnotherSidesEntryIsKeptOnlyWhenItsKindIs0) {
    PlayerSide = 2;
    tclovek* enemy = Put<tclovek>(5, 4, 1, 1);
    tclovek* own = Put<tclovek>(6, 2, 1, 2);
    struct Case {
        const tmapobject* object;
        int32_t kind;
        bool kept;
    };
    const Case cases[] = {
        {enemy, 0, true}, {enemy, 1, false}, {enemy, 7, false}, {own, 7, true}, {nullptr, 11, true},
    };
    // Needed before the loop, which reads the list's size before the first entry is added.
    ClearMessageLog();
    for (const Case& c : cases) {
        const size_t before = MessageLog->size();
        AddLogMessage(c.object, u"text", c.kind, LogJump::ToObject, 3, 3);
        EXPECT_EQ(MessageLog->size() - before, c.kept ? 1u : 0u)
            << "object " << (c.object ? c.object->id : 0) << ", kind " << c.kind;
    }
}

TEST_F(MessageLogTest, AnEntryWithAnObjectHoldsMinus1AndItsNumberOneWithoutHoldsXAndY) {
    // The object's hex 8, 9 is also passed to AddLogMessage, yet the entry must hold -1 and 17,
    // the form that GoToLogMessage looks up.
    tvehicle* vehicle = Put<tvehicle>(17, 0, 8, 9);
    AddLogMessage(vehicle, u"Level up", 7, LogJump::ToObjectAndSelect, 8, 9);
    AddLogMessage(nullptr, u"Deposit", 2, LogJump::ToHex, 12, 34);
    // Stops the test here, because the lines below dereference the list.
    ASSERT_NE(MessageLog, nullptr) << "the missing list is made";
    ASSERT_EQ(MessageLog->size(), 2u);
    const TDialogLog& a = (*MessageLog)[0];
    EXPECT_EQ(a.text, u"Level up");
    EXPECT_EQ(a.kind, 7);
    EXPECT_EQ(a.jumpKind, LogJump::ToObjectAndSelect);
    EXPECT_EQ(a.x, -1);
    EXPECT_EQ(a.y, 17);
    const TDialogLog& b = (*MessageLog)[1];
    EXPECT_EQ(b.text, u"Deposit");
    EXPECT_EQ(b.kind, 2);
    EXPECT_EQ(b.jumpKind, LogJump::ToHex);
    EXPECT_EQ(b.x, 12);
    EXPECT_EQ(b.y, 34);

    // Clearing must empty the existing vector and not replace it, so a pointer taken earlier stays
    // valid.
    const std::vector<TDialogLog>* list = MessageLog.get();
    ClearMessageLog();
    EXPECT_EQ(MessageLog.get(), list);
    EXPECT_TRUE(MessageLog->empty());
}

}  // namespace
}  // namespace world

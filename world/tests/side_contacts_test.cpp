// Side contacts: how a shot at another side raises the intensity by the time since the pair last met, when a pair
// enters and leaves battle, the ageing ticks, and the questions the scripts ask.
#include "world/side_contacts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/rules_sides.h"

namespace world {
namespace {

// Drives the global SideContactTable through its two entry points: RecordSideContact, which raises
// the shooter's intensity and may start a battle, and UpdateSideContacts, which lowers intensities
// and may end one. Intensity is directed, by shooter and then target, while the last contact tick
// and the battle flag are kept once per pair, under the lower side first. Results depend on
// CurrentTick and DefinedSideCount, so tests plant table entries relative to the tick before each
// call. Script events are read back from the recorded hooks.
class SideContactsTest : public fixtures::WorldTest {
protected:
    // The starting tick is far above 0 because a last contact of 0 stands for a pair that never
    // met, and because cases subtract up to 1000 ticks from it.
    void SetUp() override {
        WorldTest::SetUp();
        DefinedSideCount = 8;
        CurrentTick = 5000;
    }

    std::vector<std::string> Events() { return RecordHooks().Calls(fixtures::HookGroup::Scripts); }
};

TEST_F(SideContactsTest, TwoQuickExchangesGiveTwoThenFourAndOnlyTheFirstRaisesContact) {
    RecordHooks();
    RecordSideContact(5, 3);
    EXPECT_EQ(SideContactTable.Intensity[5][3], 2);
    EXPECT_EQ(SideContactTable.LastContact[3][5], 5000);  // kept under the lower side
    EXPECT_EQ(SideContactTable.LastContact[5][3], 0);
    CurrentTick = 5040;
    // The gap is 40 ticks, the longest that still adds 2, so the intensity goes from 2 to 4.
    RecordSideContact(5, 3);
    EXPECT_EQ(SideContactTable.Intensity[5][3], 4);
    EXPECT_EQ(SideContactTable.Intensity[3][5], 0);  // directed
    EXPECT_EQ(SideContactTable.LastContact[3][5], 5040);
    EXPECT_EQ(Events(), std::vector<std::string>{"RaiseScriptEvent(30, 3, 5)"});
}

TEST_F(SideContactsTest, TheTimeSinceTheLastContactDecidesTheGrowth) {
    struct Case {
        int32_t since;  // -1: the pair never met
        uint8_t before;
        uint8_t after;
        bool contactEvent;
    };
    // Up to 40 ticks add 2, up to 100 add 1, and up to 200 add nothing. After a longer gap the
    // intensity is set to 2 whatever it was, and from 1000 ticks, or at a first meeting, the
    // script event is raised as well. An intensity of 10 or more is left alone and raises no
    // event, so 9 can still become 11 but 10 stays.
    const Case cases[] = {
        {0, 5, 7, false},   {40, 5, 7, false},  {41, 5, 6, false},   {100, 5, 6, false},   {101, 5, 5, false},
        {200, 5, 5, false}, {201, 5, 2, false}, {999, 9, 2, false},  {1000, 9, 2, true},   {-1, 0, 2, true},
        {0, 9, 11, false},  {0, 10, 10, false}, {-1, 10, 10, false}, {300, 11, 11, false},
    };
    RecordHooks();
    for (const Case& c : cases) {
        SCOPED_TRACE("since " + std::to_string(c.since) + ", intensity " + std::to_string(c.before));
        // The table and the recorded calls outlast a case, so both are emptied to keep one row
        // from deciding the next.
        ResetSideContacts();
        RecordHooks().ClearCalls();
        SideContactTable.LastContact[1][2] = c.since < 0 ? 0 : CurrentTick - c.since;
        SideContactTable.Intensity[1][2] = c.before;
        RecordSideContact(1, 2);
        EXPECT_EQ(SideContactTable.Intensity[1][2], c.after);
        EXPECT_EQ(SideContactTable.LastContact[1][2], CurrentTick);  // recorded even when it stops growing
        EXPECT_EQ(Events().size(), c.contactEvent ? 1u : 0u);
    }
}

TEST_F(SideContactsTest, BattleStartsWhenTheProductOfBothDirectionsReachesFortyEight) {
    struct Case {
        uint8_t shooter;
        uint8_t target;
        bool battle;
    };
    // The shooter's intensity grows by 2 before the product is taken.
    const Case cases[] = {
        {4, 8, true},    // 6 x 8
        {6, 6, true},    // 8 x 6
        {0, 24, true},   // 2 x 24
        {3, 8, false},   // 5 x 8
        {4, 7, false},   // 6 x 7
        {0, 23, false},  // 2 x 23
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shooter) + " against " + std::to_string(c.target));
        ResetSideContacts();
        // Ten ticks lie in the range that adds 2. Side 6 shoots at side 2, yet the time and the
        // battle flag go under [2][6], the lower side first.
        SideContactTable.LastContact[2][6] = CurrentTick - 10;
        SideContactTable.Intensity[6][2] = c.shooter;
        SideContactTable.Intensity[2][6] = c.target;
        RecordSideContact(6, 2);
        EXPECT_EQ(SideContactTable.InBattle[2][6], c.battle);
        EXPECT_FALSE(SideContactTable.InBattle[6][2]);
        EXPECT_EQ(SidesInBattle(6, 2), c.battle);
        EXPECT_EQ(SideInBattle(2), c.battle);
    }
    // An intensity of 10 stops before the test: the pair does not enter battle through it.
    ResetSideContacts();
    // The product would be 100, far above 48, so only the early stop can keep the flag off.
    SideContactTable.Intensity[6][2] = 10;
    SideContactTable.Intensity[2][6] = 10;
    RecordSideContact(6, 2);
    EXPECT_FALSE(SideContactTable.InBattle[2][6]);
}

TEST_F(SideContactsTest, APairInBattleAgesOnlyAtTheListedTicksAfterItsLastContact) {
    std::set<int32_t> dropped;
    // The state is rebuilt for every t, so each update is judged alone and drops cannot add up.
    for (int32_t t = 0; t <= 400; ++t) {
        ResetSideContacts();
        SideContactTable.InBattle[2][4] = true;
        SideContactTable.LastContact[2][4] = 1000;
        SideContactTable.Intensity[2][4] = 9;
        SideContactTable.Intensity[4][2] = 9;
        CurrentTick = 1000 + t;
        UpdateSideContacts();
        if (SideContactTable.Intensity[2][4] == 8) {
            EXPECT_EQ(SideContactTable.Intensity[4][2], 8) << t;
            dropped.insert(t);
        } else {
            EXPECT_EQ(SideContactTable.Intensity[2][4], 9) << t;
        }
    }
    // The listed ticks are 10, 50 to 54, 100 to 104 and 150 to 200, both ends included. From 201
    // to 400 nothing drops.
    std::set<int32_t> expected{10, 50, 51, 52, 53, 54, 100, 101, 102, 103, 104};
    for (int32_t t = 150; t <= 200; ++t) expected.insert(t);
    EXPECT_EQ(dropped, expected);
}

TEST_F(SideContactsTest, APairLeavesBattleAtAProductOfOne) {
    struct Case {
        uint8_t ab;
        uint8_t ba;
        uint8_t abAfter;
        uint8_t baAfter;
        bool stays;
    };
    // Both directions drop by one, but not below 0, before the product is taken. From 3 and 2 it
    // is 2 x 1 = 2 and the battle goes on; from 2 and 2 it is 1 and the battle ends.
    const Case cases[] = {
        {3, 2, 2, 1, true}, {2, 2, 1, 1, false}, {2, 1, 1, 0, false}, {3, 0, 2, 0, false}, {0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ab) + " and " + std::to_string(c.ba));
        ResetSideContacts();
        SideContactTable.InBattle[1][7] = true;
        // Ten ticks after the contact is one of the ticks at which a pair ages; at another tick
        // the intensities would not move.
        SideContactTable.LastContact[1][7] = CurrentTick - 10;
        SideContactTable.Intensity[1][7] = c.ab;
        SideContactTable.Intensity[7][1] = c.ba;
        UpdateSideContacts();
        EXPECT_EQ(SideContactTable.Intensity[1][7], c.abAfter);
        EXPECT_EQ(SideContactTable.Intensity[7][1], c.baAfter);
        EXPECT_EQ(SideContactTable.InBattle[1][7], c.stays);
    }
}

TEST_F(SideContactsTest, TheWalksStopAtTheSidesTheRulesDefine) {
    DefinedSideCount = 3;
    SideContactTable.InBattle[2][4] = true;
    SideContactTable.LastContact[2][4] = CurrentTick - 10;
    SideContactTable.Intensity[2][4] = 5;
    UpdateSideContacts();
    EXPECT_EQ(SideContactTable.Intensity[2][4], 5);  // side 4 lies beyond the sides in play
    EXPECT_FALSE(SideInBattle(2));
    EXPECT_TRUE(SidesInBattle(4, 2));  // the pair itself still answers
    EXPECT_EQ(TicksSinceAnyContact(2), NoContactTicks);

    SideContactTable.LastContact[1][2] = CurrentTick - 300;
    SideContactTable.LastContact[2][3] = CurrentTick - 70;
    SideContactTable.LastContact[2][2] = CurrentTick - 1;  // a side's contact with itself does not count
    SideContactTable.InBattle[2][2] = true;
    // The most recent contact wins: 70 ticks with side 3, not 300 with side 1.
    EXPECT_EQ(TicksSinceAnyContact(2), 70);
    EXPECT_FALSE(SideInBattle(2));
    // Side 0 is part of the walk, so a battle with it counts.
    SideContactTable.InBattle[0][2] = true;
    EXPECT_TRUE(SideInBattle(2));
}

TEST_F(SideContactsTest, QuestionsAboutPairsThatNeverMetOrSidesOutsideTheTable) {
    EXPECT_EQ(TicksSinceContact(3, 4), NoContactTicks);
    EXPECT_EQ(TicksSinceAnyContact(3), NoContactTicks);
    CurrentTick = 500;
    RecordSideContact(4, 3);
    CurrentTick = 650;
    EXPECT_EQ(TicksSinceContact(3, 4), 150);
    EXPECT_EQ(TicksSinceContact(4, 3), 150);
    EXPECT_EQ(TicksSinceAnyContact(4), 150);

    // The whole table is copied, so a write to any entry by a call with a side outside it would
    // show in the comparison below.
    const SideContactRecord before = SideContactTable;
    for (const auto& [a, b] : {std::pair{9, 1}, std::pair{1, -1}, std::pair{-1, -1}, std::pair{3, 100000}}) {
        SCOPED_TRACE(std::to_string(a) + ", " + std::to_string(b));
        RecordSideContact(a, b);
        EXPECT_EQ(TicksSinceContact(a, b), NoContactTicks);
        EXPECT_FALSE(SidesInBattle(a, b));
    }
    EXPECT_TRUE(SideContactTable == before);
    EXPECT_EQ(TicksSinceAnyContact(9), NoContactTicks);
    EXPECT_FALSE(SideInBattle(-1));
}

TEST_F(SideContactsTest, ClearSideUnitListsMakesNatureNeutralToEverySideAndNothingElse) {
    // Every attitude starts as Enemy, so each entry the call changes stands out. The first index
    // is the side that holds the attitude, the second the side it is held towards.
    for (auto& row : SideAttitudes) row.Fill(Attitude::Enemy);
    ClearSideUnitLists();
    EXPECT_EQ(SideAttitudes[0][0], Attitude::Enemy);
    for (int32_t s = 1; s <= 8; ++s) {
        EXPECT_EQ(SideAttitudes[0][s], Attitude::Neutral) << s;
        EXPECT_EQ(SideAttitudes[s][0], Attitude::Enemy) << s;  // the sides' attitude to nature stays
    }
}

}  // namespace
}  // namespace world

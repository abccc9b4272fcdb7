// The built-ins of battle flags and side contacts run as mission scripts on the landscape fixture: flags named by
// their identifiers and found by their positions, the refusals that leave the flag table as it was, the options and
// the side's palette, and how long ago sides fought and whether they are in battle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/tests/landscape_fixture.h"
#include "world/object_table.h"
#include "world/rules_sides.h"
#include "world/side_contacts.h"

namespace zorl::testing {
namespace {

// The fixture runs script snippets against the real battle flag table and recorded hook calls.
// World state carries over from one run to the next within a test, so later snippets can act on
// flags planted by earlier ones.
class FlagBuiltinsTest : public LandscapeTest {
protected:
    // Compiles the body with four script variables and runs it for one tick. The recorded calls
    // are cleared after compiling, so what remains comes from that tick. The log is not cleared
    // here; tests that ran something before do it themselves.
    void RunRecorded(const std::string& body) {
        Compile("starting var n, m, k, l; begin " + body + " end;");
        hooks->ClearCalls();
        RunTicks(1);
    }

    // A comparable copy of the checked fields of a table entry, so a whole table can be saved and
    // compared with its later state.
    struct FlagView {
        int32_t x, y, side, id;
        std::vector<int16_t> params;
        friend bool operator==(const FlagView&, const FlagView&) = default;
    };
    // Copies the table in position order. Table positions and params both count from 1, so element
    // 0 of the result is position 1.
    static std::vector<FlagView> Flags() {
        std::vector<FlagView> all;
        for (int32_t n = 1; n <= world::BattleFlagCount; ++n) {
            const world::tbattleflag& f = world::BattleFlagTable[n];
            all.push_back(
                {f.x, f.y, f.side, f.flagId, {f.params[1], f.params[2], f.params[3], f.params[4], f.params[5]}});
        }
        return all;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Battle flags

TEST_F(FlagBuiltinsTest, AFlagKeepsItsIdentifierWhileItsPositionMovesUp) {
    // The flags get identifiers 1, 2 and 3, and two of them share hex (14, 8). The search answers
    // with a position, that of the first match: 2 at first, then 1 once flag 1 is killed. The
    // second kill gives 0 and the search on the emptied hex -1. Of the last two zeros, the first
    // is flag 3's real side and the second the answer for a killed flag.
    RunRecorded(
        "n := SetBattleFlag(1, 11, 8, []); m := SetBattleFlag(2, 14, 8, []); k := SetBattleFlag(0, 14, 8, []);"
        "DebugLog([n, m, k, FindBattleFlag(14, 8), KillBattleFlag(n), KillBattleFlag(n), FindBattleFlag(14, 8),"
        "FindBattleFlag(11, 8), GetBattleFlagSide(m), GetBattleFlagSide(k), GetBattleFlagSide(n)]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,2,3,2,1,0,1,-1,2,0,0]"});
    ASSERT_EQ(Flags().size(), 2u);
    EXPECT_EQ(Flags()[0].id, 2);
    EXPECT_EQ(Flags()[1].id, 3);
    // Each flag got its pictures and palette; the killed one gave them back.
    const std::vector<std::string> drawing = hooks->Calls(fixtures::HookGroup::Drawing);
    // Three flags with two pictures each.
    EXPECT_EQ(std::count(drawing.begin(), drawing.end(), "CreateRegPic(\"battleflag\")"), 6);
    EXPECT_EQ(std::count(drawing.begin(), drawing.end(), "prepare_battle_flag_palette(flag(1))"), 1);
    EXPECT_EQ(std::count(drawing.begin(), drawing.end(), "free_battle_flag_palette(1)"), 1);
    // A new flag gets the next identifier, never a freed one.
    log.clear();
    // Two flags are left at this point, so 4 can be neither their number plus one nor the freed 1.
    Run("DebugLog(SetBattleFlag(1, 11, 8, []));");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"4"});
}

TEST_F(FlagBuiltinsTest, AFlagForNoSideOffTheMapOrBeyondAFullTableIsRefusedWithNothingChanged) {
    RunRecorded(
        "DebugLog([SetBattleFlag(9, 11, 8, []), SetBattleFlag(-1, 11, 8, []), SetBattleFlag(1, -3, 2, []),"
        "SetBattleFlag(1, 11, 16, [])]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[0,0,0,0]"});
    EXPECT_EQ(world::BattleFlagCount, 0);
    // A refused call must not use up an identifier either.
    EXPECT_EQ(world::LastBattleFlagId, 0);
    // No hook of any group ran, so the refusal comes before pictures or a palette are requested.
    EXPECT_TRUE(hooks->Calls().empty());

    log.clear();
    // Plants 32 flags on different hexes, columns 10 to 17 and rows 3 to 7, with sides 0 to 8; k =
    // 32 gives side 5 at (10, 7). The last identifier being 32 shows that none was refused.
    Run("for k := 1 to 32 do l := SetBattleFlag(k mod 9, 10 + k mod 8, 3 + k div 8, []); DebugLog(l);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"32"});
    const std::vector<FlagView> full = Flags();
    log.clear();
    // The first call is valid in itself and fails only because the table is full. Its height
    // option must not end up in an existing entry, which the comparison of params below would
    // show.
    RunRecorded("DebugLog([SetBattleFlag(1, 12, 9, [[bfo_height, 5]]), SetBattleFlag(9, 12, 9, [])]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[0,0]"});
    EXPECT_EQ(Flags(), full);
    EXPECT_EQ(world::LastBattleFlagId, 32);
    EXPECT_TRUE(hooks->Calls().empty());
}

TEST_F(FlagBuiltinsTest, OptionsAreAppliedBeforeThePaletteAndChangedLater) {
    RunRecorded(
        "n := SetBattleFlag(1, 11, 8, [[bfo_height, 150]]); m := SetBattleFlag(2, 12, 8, [[bfo_height, 40],"
        "[bfo_defend_bonus_human, 25], [bfo_range, 9]]);"
        "DebugLog([ChangeBattleFlagOptions(m, [[bfo_height, 20]]), ChangeBattleFlagOptions(99, [[bfo_height, 1]])]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,0]"});
    const std::vector<FlagView> flags = Flags();
    ASSERT_EQ(flags.size(), 2u);
    // The height of 150 is cut to 100 in the last place; the other four values were not given by
    // the script.
    EXPECT_EQ(flags[0].params, (std::vector<int16_t>{56, 71, 100, 17, 100}));
    // The later change replaces height 40 by 20 and leaves the range of 9 alone. A value need not
    // be stored as given: the bonus of 25 reads back as 80.
    EXPECT_EQ(flags[1].params, (std::vector<int16_t>{80, 71, 100, 9, 20}));
    // The list ends with the second palette, so changing options afterwards makes no drawing call.
    EXPECT_EQ(hooks->Calls(fixtures::HookGroup::Drawing),
              (std::vector<std::string>{"CreateRegPic(\"battleflag\")", "CreateRegPic(\"battleflag\")",
                                        "prepare_battle_flag_palette(flag(1))", "CreateRegPic(\"battleflag\")",
                                        "CreateRegPic(\"battleflag\")", "prepare_battle_flag_palette(flag(2))"}));
    // A faulty option list is reported and the flag still planted.
    log.clear();
    Run("DebugLog(SetBattleFlag(3, 13, 8, [[bfo_height]]));");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].text.ends_with(": BFoptions list format error.!")) << log[0].text;
    EXPECT_EQ(log[1].text, "3");
}

TEST_F(FlagBuiltinsTest, AFlagChangesOnlyToASideWithColours) {
    Run("n := SetBattleFlag(1, 11, 8, []);");
    struct Case {
        const char* call;
        const char* answer;
        int32_t side;
        int32_t palettes;
    };
    // The cases build on each other: the refused ones must leave side 1, then the flag goes to 3
    // and from there to 0, which is a valid side. Identifier 7 belongs to no flag.
    const Case cases[] = {
        {"ChangeBattleFlagSide(1, 9)", "0", 1, 0}, {"ChangeBattleFlagSide(1, -1)", "0", 1, 0},
        {"ChangeBattleFlagSide(7, 3)", "0", 1, 0}, {"ChangeBattleFlagSide(1, 3)", "1", 3, 1},
        {"ChangeBattleFlagSide(1, 0)", "1", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        log.clear();
        RunRecorded(std::string("DebugLog([") + c.call + ", GetBattleFlagSide(1)]);");
        EXPECT_EQ(LogTexts(),
                  std::vector<std::string>{"[" + std::string(c.answer) + "," + std::to_string(c.side) + "]"});
        // A count of 0 makes an empty list, so a refused change calls no hook at all; an accepted
        // one prepares the palette once and loads no pictures again.
        EXPECT_EQ(hooks->Calls(),
                  std::vector<std::string>(static_cast<size_t>(c.palettes), "prepare_battle_flag_palette(flag(1))"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Side contacts

TEST_F(FlagBuiltinsTest, ContactTimesAndBattlesFollowTheContactTable) {
    // With eight sides defined, 9 is an unknown side. It makes the contact time -1 even behind a
    // valid side, while a -1 behind side 3 does not; a leading -1 does. 100000 is the answer when
    // there was no contact.
    world::DefinedSideCount = 8;
    Run("DebugLog([ContactTime([3]), ContactTime([3, 9]), ContactTime([]), ContactTime([9]), ContactTime([3, -1]),"
        "ContactTime([-1, 3]), InBattle([]), InBattle([9]), InBattle([3]), InBattle([3, 9])]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[100000,-1,-1,-1,100000,-1,0,0,0,0]"});

    struct Case {
        int32_t exchanges;  // pairs of shots, 1 -> 2 then 2 -> 1, each 20 ticks after the one before
        bool battle;
    };
    for (const Case& c : {Case{1, false}, Case{5, true}}) {
        SCOPED_TRACE(c.exchanges);
        // Clears the previous case's shots, since the ticks start again at 10.
        world::ResetSideContacts();
        int32_t tick = 10;
        for (int32_t e = 0; e < c.exchanges; ++e) {
            world::CurrentTick = tick;
            world::RecordSideContact(1, 2);
            world::CurrentTick = tick + 20;
            world::RecordSideContact(2, 1);
            tick += 40;
        }
        // With one exchange the shots fall at ticks 10 and 30 and the script runs at 50; with five
        // the last one falls at 190 and the script runs at 210.
        world::CurrentTick = tick - 1;  // the next tick is 20 after the last shot
        log.clear();
        // Side 1 alone counts its contact with 2, but the pair 1 and 3 has none. That pair is also
        // not in battle, even when side 1 is.
        Run("DebugLog([ContactTime([1, 2]), ContactTime([2, 1]), ContactTime([1]), ContactTime([1, 3]),"
            "InBattle([1]), InBattle([2, 1]), InBattle([1, 3]), InBattle([3])]);");
        // Checks that the shots produced the intended state before the script's answers are
        // compared with it.
        ASSERT_EQ(world::SideInBattle(1), c.battle);
        const std::string b = c.battle ? "1" : "0";
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"[20,20,20,100000," + b + "," + b + ",0,0]"});
    }
}

}  // namespace
}  // namespace zorl::testing

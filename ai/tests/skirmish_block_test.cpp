// The skirmish player's saved block against its written form, read back to the same table and written again, the
// damaged numbers the reader refuses, and the parts of the state the hash sees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ai/tests/skirmish_fixture.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"

namespace ai {
namespace {

// Builds a player, writes the task table to text or binary, and compares the result with a fixed
// golden text. Configure fills the player, partly by script and partly by direct writes; Saved
// writes the table under the temporary tree, and Load reads a text and returns its error, empty on
// success. Table equality is judged by GroupTaskTableHash, so the last test checks that this hash
// notices changes. Configure needs an empty task table, because its script counts on the new
// player having handle 256; a test that configures repeatedly calls McClearAll before each round.
class SkirmishBlockTest : public SkirmishTest {
protected:
    // Files opened by a bare name, such as tasks.bin, land in the program folder, so it has to be
    // the temporary tree before a test saves anything.
    void SetUp() override {
        SkirmishTest::SetUp();
        platform::SetProgramFolder(tree_.Folder());
    }
    // Undoes SetUp in reverse order. tree_ is destroyed with the fixture, after TearDown, so the
    // program folder must stop naming it here.
    void TearDown() override {
        platform::SetProgramFolder("");
        SkirmishTest::TearDown();
    }
    std::string Saved() { return SavedTasksText(tree_); }
    static std::string Load(const std::string& text) { return LoadTasksText(text); }
    // A player with something in every part of its state.
    void Configure() {
        Script(
            "McSkirmish(3, [], [[mcs_Parking, 4]]);"
            "McSSetPosList(256, [[mcs_depot_pos, [10, 8, 1], [0, 0, 0], [12, 9, 2]], [mcs_lab_pos, [5, 6, 0]]]);"
            "McSAddVehicles(256, [2, 3], [1], [1, 2], [1], 6);"
            "McSAddFortification(256, [31, 32], [2]);"
            "McSSetStrategy(256, [[mcs_Build, 0, 1], [mcs_Fort, 1, 2], [mcs_Fort_Upgrade, 1, 2], [mcs_Veh, 1, 3], "
            "[mcs_Tech, 10], [mcs_Mat, 200], [mcs_Blank, 3]]);"
            "McSParking(256, [40, 41], true);");
        McSkirmishState& s = State();
        s.side = 1;
        s.nation = 2;
        s.baseDepot = 12;
        s.runCounter = 7;
        McIdArrayAdd(s.groups[2].vehicles, 77);  // an undefined group that holds a vehicle
        // These ids fix the row size in the golden text: 10 + 1024 * 1 = 1034 and 10 + 1024 * 2 =
        // 2058. The crate index is written one higher, so crates[1] becomes CRATE 2 and crates[6]
        // becomes CRATE 7.
        McIdArrayAdd(s.crates[1], 10 + McSCrateRow * 1);
        McIdArrayAdd(s.crates[6], 10 + McSCrateRow * 2);
        McIdArrayAdd(s.crates[6], 3000);
        s.needCrates = true;
    }
    fixtures::TempTree tree_;
};

// Position lists are numbered from 0 here, while groups, fortifications and crate lists are
// numbered from 1. Between TASKS and END_OF_TASKS the same keywords stand for strategy items:
// BUILDING 0 1 there is kind 0 at position 1. A group's weapons are written after its other parts,
// although the built-in takes them first, followed by its parking place and its vehicles. The
// need-crates flag is the bare word CRATERS, which is absent when the flag is false.
const std::string SkirmishGolden =
    "MC_COMMANDS\r\n"
    "  IDENT 256 7\r\n"
    "  IMPORTANCE 3\r\n"
    "  SPECS\r\n"
    "    IDENT 256\r\n"
    "    SIDE 1\r\n"
    "    NATION 2\r\n"
    "    BASE 12\r\n"
    "    SEQ_REC 7\r\n"
    "    BUILDING 0 3\r\n"
    "    10 8 1\r\n"
    "    0 0 0\r\n"
    "    12 9 2\r\n"
    "    BUILDING 3 1\r\n"
    "    5 6 0\r\n"
    "    VEHICLE 1 1\r\n"
    "    1 1\r\n"
    "    1 1\r\n"
    "    2 1 2\r\n"
    "    2 2 3\r\n"
    "    1 6\r\n"
    "    0\r\n"
    "    VEHICLE 3 2\r\n"
    "    0\r\n"
    "    0\r\n"
    "    0\r\n"
    "    0\r\n"
    "    0\r\n"
    "    1 77\r\n"
    "    TURRET_WEAPON 1 2\r\n"
    "    2 31 32\r\n"
    "    1 2\r\n"
    "    TASKS\r\n"
    "    BUILDING 0 1\r\n"
    "    TURRET_WEAPON 1 2\r\n"
    "    ADVANTAGE 1 2\r\n"
    "    VEHICLE 1 3\r\n"
    "    RESEARCH 10\r\n"
    "    CRATE 200\r\n"
    "    LINES 2\r\n"
    "    END_OF_TASKS UNITS 0 2 40 41\r\n"
    "    AREA 0 1 4\r\n"
    "    CRATE 2 1 1034\r\n"
    "    CRATE 7 2 2058 3000\r\n"
    "    CRATERS\r\n"
    "  END_OF_SPECS\r\n"
    "  LAST\r\n"
    "END_OF_MC_COMMANDS\r\n";

TEST_F(SkirmishBlockTest, TheBlockIsWrittenAsItsFormSaysAndReadsBackToTheSameTable) {
    Configure();
    EXPECT_EQ(Saved(), SkirmishGolden);
    const uint64_t hash = GroupTaskTableHash();
    ASSERT_EQ(Load(SkirmishGolden), "");
    EXPECT_EQ(GroupTaskTableHash(), hash);
    EXPECT_EQ(Saved(), SkirmishGolden);

    // The binary form reads back to the same table.
    {
        // The writer is closed before the file is read back, so the bytes are complete by then.
        flow::GsWriter w(flow::GsMode::Binary);
        w.OpenWrite("tasks.bin");
        SaveMcCommands(w);
        w.CloseWrite();
    }
    // Without this the configured player would still be in the table, and the matching hash would
    // prove nothing about the binary reader.
    McClearAll();
    flow::GsReader r(flow::GsMode::Binary);
    r.OpenBytes(platform::ReadFileBytes(tree_.Root() / "tasks.bin"), "tasks.bin");
    // The opening keyword has to be consumed here, since LoadMcCommands starts just after it.
    ASSERT_EQ(r.ReadKeyword(), flow::kw::MC_COMMANDS);
    LoadMcCommands(r);
    EXPECT_EQ(GroupTaskTableHash(), hash);
    EXPECT_EQ(Saved(), SkirmishGolden);

    // A fresh player writes its fields, its parking place and nothing else.
    McClearAll();
    // With a first argument of 0 no IMPORTANCE line is written, whereas Configure's 3 gives
    // IMPORTANCE 3.
    Script("McSkirmish(0, [], []);");
    EXPECT_EQ(Saved(),
              "MC_COMMANDS\r\n  IDENT 256 7\r\n  SPECS\r\n    IDENT 256\r\n    SIDE 0\r\n    NATION 0\r\n    BASE 0\r\n"
              "    SEQ_REC 0\r\n    AREA 0 0\r\n  END_OF_SPECS\r\n  LAST\r\nEND_OF_MC_COMMANDS\r\n");
}

TEST_F(SkirmishBlockTest, DamagedNumbersAreRefused) {
    // Replaces the first match only, so the search text must reach the intended line. If the
    // golden text changes and a search text no longer occurs, the check here fails and names it,
    // instead of the case quietly loading an undamaged block.
    auto with = [](const std::string& from, const std::string& to) {
        std::string text = SkirmishGolden;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // Most values sit just past a limit: lists run 0 to 11, positions 1 to 15, groups 1 to 20,
    // fortifications 1 to 10 and crate lists 1 to 7. The message names the keyword under which the
    // number was read, even when the number is on a later line. The fortification case searches on
    // to "2 31" because TURRET_WEAPON 1 2 also occurs among the strategy items.
    const Case cases[] = {
        {"a position list past 11", with("BUILDING 0 3", "BUILDING 12 3"), "Bad number 12 in BUILDING"},
        {"a negative position list", with("BUILDING 0 3", "BUILDING -1 3"), "Bad number -1 in BUILDING"},
        {"a position count of 16", with("BUILDING 0 3", "BUILDING 0 16"), "Bad number 16 in BUILDING"},
        {"a position count of 0", with("BUILDING 0 3", "BUILDING 0 0"), "Bad number 0 in BUILDING"},
        {"a column past 16 bits", with("    10 8 1", "    40000 8 1"), "Bad number 40000 in BUILDING"},
        {"group 21", with("VEHICLE 3 2", "VEHICLE 21 2"), "Bad number 21 in VEHICLE"},
        {"group 0", with("VEHICLE 1 1", "VEHICLE 0 1"), "Bad number 0 in VEHICLE"},
        {"a part list longer than the file", with("    2 2 3\r\n", "    9999 2 3\r\n"), "Bad count 9999 in VEHICLE"},
        {"a group's vehicles above 200", with("    1 77", "    201 77"), "Bad number 201 in VEHICLE"},
        {"fortification 11", with("TURRET_WEAPON 1 2\r\n    2 31", "TURRET_WEAPON 11 2\r\n    2 31"),
         "Bad number 11 in TURRET_WEAPON"},
        {"a strategy's building kind past a byte", with("    BUILDING 0 1\r\n", "    BUILDING 256 1\r\n"),
         "Bad number 256 in BUILDING"},
        {"a strategy's group past 16 bits", with("VEHICLE 1 3", "VEHICLE 32768 3"), "Bad number 32768 in VEHICLE"},
        {"crate list 8", with("CRATE 7 2", "CRATE 8 2"), "Bad number 8 in CRATE"},
        {"crate list 0", with("CRATE 2 1", "CRATE 0 1"), "Bad number 0 in CRATE"},
        {"a crate list above 200", with("CRATE 7 2", "CRATE 7 201"), "Bad number 201 in CRATE"},
        {"parked units above 200", with("UNITS 0 2", "UNITS 0 201"), "Bad number 201 in UNITS"},
        {"a side past 16 bits", with("SIDE 1", "SIDE 70000"), "Bad number 70000 in SIDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.text), c.error);
    }
    // A keyword the block does not use ends the load.
    EXPECT_NE(Load(with("    CRATERS\r\n", "    STRENGTH\r\n")), "");
    // SIDE is valid earlier in the block but not among the strategy items. Only the presence of an
    // error is required here, not its wording.
    EXPECT_NE(Load(with("    LINES 2\r\n", "    SIDE 2\r\n")), "");
}

TEST_F(SkirmishBlockTest, EveryPartOfTheStateIsHashedAndUnusedEntriesAreNot) {
    struct Case {
        const char* name;
        std::function<void(McSkirmishState&)> change;
        bool changes;
    };
    // Each change must differ from what Configure left, or a case marked true would fail:
    // strategy[3] is the mcs_Veh item with count 3, and 41 is a parked unit. Indexes such as
    // positions[11][14], groups[19] and fortifications[9] are the last of their arrays, so a hash
    // loop that stops early is caught. In the final case crates[6] has count 2, so ids[5] is a
    // leftover that must not matter.
    const Case cases[] = {
        {"the side", [](McSkirmishState& s) { s.side = 2; }, true},
        {"the run counter", [](McSkirmishState& s) { ++s.runCounter; }, true},
        {"a position entry", [](McSkirmishState& s) { s.positions[11][14].direction = 1; }, true},
        {"a group's part list", [](McSkirmishState& s) { s.groups[0].engines.push_back(3); }, true},
        {"a group's parking place", [](McSkirmishState& s) { s.groups[0].parking.area = 7; }, true},
        {"a group's vehicles", [](McSkirmishState& s) { McIdArrayAdd(s.groups[19].vehicles, 5); }, true},
        {"a group's defined flag", [](McSkirmishState& s) { s.groups[2].defined = true; }, true},
        {"a fortification's weapons", [](McSkirmishState& s) { s.fortifications[9].weapons.push_back(1); }, true},
        {"a strategy item's count", [](McSkirmishState& s) { s.strategy[3].count = 4; }, true},
        {"the parked units", [](McSkirmishState& s) { McIdArrayRemove(41, s.parked); }, true},
        {"the parking place", [](McSkirmishState& s) { s.parking = {}; }, true},
        {"a crate list", [](McSkirmishState& s) { McIdArrayAdd(s.crates[4], 9); }, true},
        {"the need-crates flag", [](McSkirmishState& s) { s.needCrates = false; }, true},
        {"an id past a list's count", [](McSkirmishState& s) { s.crates[6].ids[5] = 9; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh table, so changes do not pile up and the new player has
        // handle 256 again.
        McClearAll();
        Configure();
        const uint64_t before = GroupTaskTableHash();
        c.change(State());
        EXPECT_EQ(GroupTaskTableHash() != before, c.changes);
    }
}

}  // namespace
}  // namespace ai

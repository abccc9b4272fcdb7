// The skirmish player's configuration through the real built-ins: where a malformed strategy, position or option list
// stops and what it keeps, the vehicle groups and fortifications handed out and changed, the parked units, and the
// built-ins refusing a handle that names no skirmish task.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tests/skirmish_fixture.h"

namespace ai {
namespace {

// Runs the configuration built-ins from small scripts, then compares the stored state through the
// fixture's short texts and the built-ins' results through the DebugLog lines that Script returns.
// This helper picks the runtime errors out of such a log and keeps what follows the first ": ", so
// tests do not depend on where in the script the error arose; order and repeats are kept. Within a
// test, later scripts work on the table left by earlier ones unless McClearAll comes between, so
// the order of the steps matters.
std::vector<std::string> SkirmishFaults(const std::vector<std::string>& lines) {
    std::vector<std::string> faults;
    for (const std::string& line : lines) {
        const size_t at = line.find(": ");
        if (line.starts_with("Runtime error at ") && at != std::string::npos) faults.push_back(line.substr(at + 2));
    }
    return faults;
}

TEST_F(SkirmishTest, TheListsAreReadUpToTheirFirstFaultAndKeepWhatWasRead) {
    std::string sixteen;
    std::string fifteen;
    // Builds the input and the expected text side by side. The input entries begin with a comma
    // because they follow mcs_depot_pos: k = 1 gives ", [1, 2, 0]" and "1,2,0". The x value is
    // never 0, so no entry counts as empty and PositionsText shows all 15.
    for (int32_t k = 1; k <= 16; ++k) {
        sixteen += ", [" + std::to_string(k) + ", " + std::to_string(k + 1) + ", 0]";
        if (k <= 15) fifteen += (k > 1 ? " " : "") + std::to_string(k) + "," + std::to_string(k + 1) + ",0";
    }
    struct Case {
        const char* name;
        std::string calls;
        std::string strategy;
        std::string positions;
        std::vector<std::string> faults;
    };
    // Whether a faulty item survives depends on the fault. A build item lacking its position is
    // kept with position 0 (0/3/0/0/0), but one with kind 300 is dropped; in both cases nothing
    // after it is read. The option list differs: its two bad elements each give an error, and the
    // valid ones around them still take effect. Lists in the expected positions are numbered from
    // 1, so mcs_fact_pos shows as 3, and 13 is one past the twelfth list.
    const Case cases[] = {
        {"a build item without its position stops the reading after it",
         "McSSetStrategy(256, [[mcs_Build, 3], [mcs_Tech, 10]]);",
         "0/3/0/0/0",
         "",
         {}},
        {"every type from its constant",
         "McSSetStrategy(256, [[mcs_Build, 3, 2], [mcs_Upgrade, 12, 1], [mcs_Fort, 2, 5], [mcs_Fort_Upgrade, 2, 6], "
         "[mcs_Veh, 3, 4], [mcs_Tech, 10], [mcs_Mat, 500], [mcs_Blank, 2]]);",
         "0/3/0/0/2 0/12/0/0/1 1/0/2/0/5 2/0/2/0/6 3/0/3/4/0 4/0/10/0/0 5/0/0/500/0 6/0/1/0/0",
         "",
         {}},
        {"a blank holds n - 1, or 0 without n; a single value is a list of one",
         "McSSetStrategy(256, [[mcs_Blank, 4], [mcs_Blank], mcs_Blank, [mcs_Tech, 7]]);",
         "6/0/3/0/0 6/0/0/0/0 6/0/0/0/0 4/0/7/0/0",
         "",
         {}},
        {"an element of no constant ends the reading with nothing appended",
         "McSSetStrategy(256, [[mcs_Tech, 10], [99, 1], [mcs_Mat, 5]]);",
         "4/0/10/0/0",
         "",
         {}},
        {"so does an empty element", "McSSetStrategy(256, [[mcs_Tech, 1], [], [mcs_Tech, 2]]);", "4/0/1/0/0", "", {}},
        {"a value past its field ends the reading with the range fault, its item left out",
         "McSSetStrategy(256, [[mcs_Tech, 1], [mcs_Build, 300, 1], [mcs_Tech, 2]]);",
         "4/0/1/0/0",
         "",
         {"Group task value out of range: 300!"}},
        {"a new strategy replaces the old",
         "McSSetStrategy(256, [[mcs_Tech, 1]]); McSSetStrategy(256, [[mcs_Mat, 9]]);",
         "5/0/0/9/0",
         "",
         {}},
        {"16 positions fill the 15 entries",
         "McSSetPosList(256, [[mcs_depot_pos" + sixteen + "]]);",
         "",
         "1:" + fifteen,
         {}},
        {"an element of no list constant ends the reading, the lists read stay",
         "McSSetPosList(256, [[mcs_fact_pos, [1, 2, 3]], [13, [4, 5, 6]], [mcs_lab_pos, [7, 8, 9]]]);",
         "",
         "3:1,2,3",
         {}},
        {"a position of two values ends the whole operation where it stands",
         "McSSetPosList(256, [[mcs_fact_pos, [1, 2, 3], [4, 5], [6, 7, 8]], [mcs_lab_pos, [7, 8, 9]]]);",
         "",
         "3:1,2,3",
         {}},
        {"so does a position that is no list", "McSSetPosList(256, [[mcs_fact_pos, 5, [1, 2, 3]]]);", "", "", {}},
        {"a new position list empties every list first",
         "McSSetPosList(256, [[mcs_depot_pos, [1, 1, 1]], [mcs_behemoth_pos, [3, 3, 3]]]); "
         "McSSetPosList(256, [[mcs_power_pos, [2, 2, 2]]]);",
         "",
         "5:2,2,2",
         {}},
        {"a bad option is reported and the walk goes on",
         "KillMc(256); McSkirmish(1, [], [[mcs_PosList, [[mcs_depot_pos, [1, 2, 3]]]], [7, [1]], "
         "[mcs_Strategy, [[mcs_Tech, 4]]], mcs_Parking, [mcs_Parking, 5]]);",
         "4/0/4/0/0",
         "1:1,2,3",
         {"McSkirmish options list format error.!", "McSkirmish options list format error.!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The calls name handle 256 outright, which is right only if the player is the first task
        // in an empty table.
        McClearAll();
        const std::vector<std::string> log = Script("McSkirmish(1, [], []); " + c.calls);
        // The handle is read from the slot because the last case kills 256 and its new player
        // takes the same slot as 512. That case must stay last, since the parking check after the
        // loop reads State(512).
        const int32_t handle = McSlotAt(0).handle;
        ASSERT_NE(McSkirmishStateOf(0), nullptr);
        EXPECT_EQ(StrategyText(State(handle)), c.strategy);
        EXPECT_EQ(PositionsText(State(handle)), c.positions);
        EXPECT_EQ(SkirmishFaults(log), c.faults);
    }
    // The options' parking value is the default parking area.
    EXPECT_EQ(State(512).parking, (zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 5}));
}

TEST_F(SkirmishTest, VehicleGroupsAreHandedOutUpToTwentyAndAnEmptyPartListUndefinesOne) {
    // The built-in returns the number of the group it filled, or 0 if it made none, and DebugLog
    // turns that into one log line. Only the engines vary: "[]" gives an unusable group, "[1]" a
    // complete one.
    auto add = [](const std::string& engines) {
        return "DebugLog(McSAddVehicles(256, [2], [1], " + engines + ", [1], 5)); ";
    };
    EXPECT_EQ(Script("McSkirmish(1, [], []); " + add("[]")), std::vector<std::string>{"0"});
    for (const McSVehicleGroup& g : State().groups) EXPECT_FALSE(g.defined);

    std::string twentyOne;
    std::vector<std::string> numbers;
    // The 21st call finds no free group, so the expected lines are 1 to 20 and then 0.
    for (int32_t k = 1; k <= 21; ++k) {
        twentyOne += add("[1]");
        numbers.push_back(std::to_string(k <= 20 ? k : 0));
    }
    EXPECT_EQ(Script(twentyOne), numbers);

    // The weapons come first in the built-in, the controls last; a negative area leaves no parking place.
    EXPECT_EQ(Script("DebugLog(McSChangeVehicles(256, 4, [7, 8], [3], [4], [5], -1));"), std::vector<std::string>{"1"});
    // Group numbers in scripts start at 1, so group 4 is groups[3].
    const McSVehicleGroup& four = State().groups[3];
    EXPECT_EQ(four.weapons, (McIntList{7, 8}));
    EXPECT_EQ(four.chassis, McIntList{3});
    EXPECT_EQ(four.engines, McIntList{4});
    EXPECT_EQ(four.controls, McIntList{5});
    EXPECT_EQ(four.parking, zorl::McPlace{});
    EXPECT_EQ(State().groups[0].parking, (zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = 5}));

    // The vehicle is put in before group 3 loses its chassis list, to show that undefining a group
    // does not drop its vehicles: McSGetVehList still gives [77] afterwards.
    McIdArrayAdd(State().groups[2].vehicles, 77);
    EXPECT_EQ(Script("DebugLog(McSChangeVehicles(256, 3, [2], [], [1], [1], 5)); DebugLog(McSGetVehList(256, 3));"),
              (std::vector<std::string>{"1", "[77]"}));
    EXPECT_FALSE(State().groups[2].defined);
    EXPECT_EQ(State().groups[2].weapons, McIntList{2});  // the lists are not copied

    // Numbers outside 1 to 20 still return 1. The result therefore does not show that a group was
    // changed, and only the equal hash proves that nothing was.
    const uint64_t before = GroupTaskTableHash();
    EXPECT_EQ(Script("DebugLog(McSChangeVehicles(256, 21, [2], [1], [1], [1], 5)); "
                     "DebugLog(McSChangeVehicles(256, -1, [2], [1], [1], [1], 5)); DebugLog(McSGetVehList(256, 21));"),
              (std::vector<std::string>{"1", "1", "[]"}));
    EXPECT_EQ(GroupTaskTableHash(), before);
    // The undefined group is the first free one again.
    EXPECT_EQ(Script(add("[1]")), std::vector<std::string>{"3"});
    EXPECT_EQ(Ids(State().groups[2].vehicles), std::vector<int32_t>{77});
}

TEST_F(SkirmishTest, FortificationsAreHandedOutUpToTenAndTheParkedUnitsKeepEachOnce) {
    std::string eleven;
    std::vector<std::string> numbers;
    // As with the groups, the call past the last free entry returns 0: ten fortifications, then a
    // refusal.
    for (int32_t k = 1; k <= 11; ++k) {
        eleven += "DebugLog(McSAddFortification(256, [31, 32], [2])); ";
        numbers.push_back(std::to_string(k <= 10 ? k : 0));
    }
    EXPECT_EQ(Script("McSkirmish(1, [], []); " + eleven), numbers);
    // Taken with all ten in use. Number 11 returns 1 like a valid one, so the hash has to show
    // that nothing was written.
    const uint64_t before = GroupTaskTableHash();
    EXPECT_EQ(Script("DebugLog(McSChangeFortification(256, 11, [33], [4]));"), std::vector<std::string>{"1"});
    EXPECT_EQ(GroupTaskTableHash(), before);

    // Emptied, a fortification is free again.
    EXPECT_EQ(Script("McSChangeFortification(256, 4, [], [9]); DebugLog(McSAddFortification(256, [33], [3, 4]));"),
              std::vector<std::string>{"4"});
    // Number 4 was freed by its empty kinds list alone, though it was given weapon 9. The new
    // fortification must not inherit that weapon, so both lists are compared.
    EXPECT_EQ(State().fortifications[3].kinds, McIntList{33});
    EXPECT_EQ(State().fortifications[3].weapons, (McIntList{3, 4}));

    // Adding 7, 8, 7 stores 7 and 8. Removing 7 and 9 then takes out 7 and passes over 9, which
    // was not parked, leaving 8.
    Script("McSParking(256, [7, 8, 7], true); McSParking(256, [7, 9], false);");
    EXPECT_EQ(Ids(State().parked), std::vector<int32_t>{8});
}

TEST_F(SkirmishTest, EverySetterRefusesAHandleOfNoSkirmishTaskAndChangesNothing) {
    // The custom task is made first so that 256 is a live handle of the wrong kind, which tests
    // more than a handle that names nothing.
    Script("McCustom(1, []); McSkirmish(1, [], []);");  // 256 the custom task, 1 the player
    // One hash serves all the cases, because none of the calls may change the table.
    const uint64_t before = GroupTaskTableHash();
    struct Case {
        const char* call;
        const char* result;
    };
    // McSGetVehList answers with an empty list where the others answer 0. The last two calls try
    // handles that name no task: 0, and 257, which is the player's handle 1 plus 256, so a handle
    // must match in full.
    const Case cases[] = {
        {"McSSetPosList(256, [[mcs_depot_pos, [1, 1, 1]]])", "0"},
        {"McSAddVehicles(256, [2], [1], [1], [1], 5)", "0"},
        {"McSChangeVehicles(256, 1, [2], [1], [1], [1], 5)", "0"},
        {"McSAddFortification(256, [31], [2])", "0"},
        {"McSChangeFortification(256, 1, [31], [2])", "0"},
        {"McSSetStrategy(256, [[mcs_Tech, 1]])", "0"},
        {"McSGetVehList(256, 1)", "[]"},
        {"McSParking(256, [5], true)", "0"},
        {"McSSetStrategy(0, [[mcs_Tech, 1]])", "0"},
        {"McSSetStrategy(257, [[mcs_Tech, 1]])", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A refused call reports its error and still returns a value, so the script goes on to
        // DebugLog. The log then holds exactly one fault, with the result as its last line.
        const std::vector<std::string> log = Script("DebugLog(" + std::string(c.call) + ");");
        EXPECT_EQ(SkirmishFaults(log), std::vector<std::string>{"McSkirmish config: macro not found.!"});
        EXPECT_EQ(log.back(), c.result);
        EXPECT_EQ(GroupTaskTableHash(), before);
    }
}

}  // namespace
}  // namespace ai

// The group-task built-ins run as mission scripts on the landscape fixture over a recording fake of the group-task
// calls that keeps 128 slots and hands out handles as the group tasks do: tasks created in their set-up order,
// members added and removed until the first refusal, tasks ended with their event, the option readers with their
// faults, the skirmish configuration and the rewrite of a strategy list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "script/builtins_group_tasks.h"
#include "script/group_task_calls.h"
#include "script/tests/landscape_fixture.h"
#include "script/wait_queries.h"

namespace zorl::testing {
namespace {

// Spells a list the way the fake's log and the expectations do: no spaces, and a comma before each
// node but the first, which is told by its pointer, so equal values cannot confuse it. A null list
// gives "[]", and a nested list comes out through var_to_string, as in "[[1,2]]".
std::string IntsText(const ListNode* list) {
    std::string text = "[";
    for (const ListNode* n = list; n != nullptr; n = n->next) {
        if (n != list) text += ",";
        text += var_to_string(n->value);
    }
    return text + "]";
}

// The calls that set up or change a task append a line to calls, while queries such as McExists
// and McGetUnits leave none. The tests compare these lines word for word and in order, so
// rewording a line or logging one more call breaks the expectations that quote it.
class RecordingGroupTasks final : public GroupTaskCalls {
public:
    // A handle of 0 means the slot was never used. The handle stays after a release, since
    // McAllocate derives the next one from it; members and settings stay too, until the slot is
    // taken again.
    struct Slot {
        int32_t handle = 0;
        McKind kind = McKind::Free;
        std::vector<int32_t> members;
        McRepairSettings repair;
        McWithdrawSettings withdraw;
    };

    // Takes the first free slot and gives a handle whose remainder by 256 is the slot number. Slot
    // 0 starts at 256 because McExists refuses 0, slot 1 starts at 1, and each reuse adds 256, so
    // slot 0 goes 256, 512 and slot 1 goes 1, 257. The slot still counts as free until McSetHeader
    // gives it a kind. With no free slot the call is logged all the same and the answer is -1.
    int32_t McAllocate() override {
        calls.emplace_back("McAllocate");
        for (int32_t n = 0; n < McSlotCount; ++n) {
            Slot& s = slots[n];
            if (s.kind != McKind::Free) continue;
            const int32_t last = s.handle;
            // The old handle is saved in last before this line wipes the slot, so the new task
            // starts without the members and settings of the one before it.
            s = Slot{};
            s.handle = last == 0 ? (n == 0 ? 256 : n) : last + 256;
            return s.handle;
        }
        return -1;
    }
    // The order of the tests matters: a positive handle has a remainder fit for an index, the
    // bound is checked before the array is read, and only then is the whole handle compared. After
    // slot 0 is reused, 256 is refused because the slot holds 512; 999 is refused by the bound,
    // its remainder being 231.
    bool McExists(int32_t h) override {
        return h > 0 && h % 256 < McSlotCount && slots[h % 256].handle == h && slots[h % 256].kind != McKind::Free;
    }
    // A handle that is stale or unknown is refused before anything is logged, so a McRelease line
    // in calls always stands for a task that really ended.
    bool McRelease(int32_t h) override {
        if (!McExists(h)) return false;
        calls.push_back("McRelease(" + std::to_string(h) + ")");
        slots[h % 256].kind = McKind::Free;
        return true;
    }
    // Giving the slot its kind is what makes the task exist for McExists and keeps McAllocate from
    // handing the slot out again. The log shows the kind as the number of its enumerator.
    void McSetHeader(int32_t slot, int32_t handle, McKind kind, uint8_t priority) override {
        slots[slot].handle = handle;
        slots[slot].kind = kind;
        calls.push_back("header(" + std::to_string(slot) + ", " + std::to_string(handle) + ", kind " +
                        std::to_string(static_cast<int>(kind)) + ", priority " + std::to_string(priority) + ")");
    }
    McKind McKindOf(int32_t slot) override { return slots[slot].kind; }
    void McAllocUnitArray(int32_t /*slot*/) override { calls.emplace_back("McAllocUnitArray"); }
    // Replaces the main member list. The filter flag is only logged, as 0 or 1, so every unit of
    // the list becomes a member here, whatever the flag says.
    void McSetUnits(int32_t slot, const ListNode* units, bool filter) override {
        slots[slot].members.clear();
        for (const ListNode* n = units; n != nullptr; n = n->next) slots[slot].members.push_back(var_to_int(n->value));
        calls.push_back("McSetUnits(" + IntsText(units) + ", " + std::to_string(filter) + ")");
    }
    // The call is logged before the refusal is looked up, so a refused unit still shows as
    // offered. Only list 0 is stored; an addition to another list is logged and answered with
    // true.
    bool McAddUnit(int32_t slot, int32_t unit, int32_t which) override {
        calls.push_back("McAddUnit(" + std::to_string(unit) + ", " + std::to_string(which) + ")");
        if (refused.contains(unit)) return false;
        if (which == 0) slots[slot].members.push_back(unit);
        return true;
    }
    // Logged before the refusal test, as in McAddUnit. A refused unit keeps its place in the
    // members, which is how the tests can see where a removal stopped.
    bool McRemoveUnit(int32_t slot, int32_t unit, int32_t which) override {
        calls.push_back("McRemoveUnit(" + std::to_string(unit) + ", " + std::to_string(which) + ")");
        if (refused.contains(unit)) return false;
        std::erase(slots[slot].members, unit);
        return true;
    }
    // Gives a copy, so a caller may remove units while it walks the result. Lists other than 0 are
    // not kept and read as empty.
    std::vector<int32_t> McGetUnits(int32_t slot, int32_t which) override {
        return which == 0 ? slots[slot].members : std::vector<int32_t>{};
    }
    // The list setters from here to McIgnoreList only log their argument; the tests check that the
    // right script argument reaches the right call, not what a task does with it.
    void McSetOptions(int32_t, const ListNode* o) override { calls.push_back("McSetOptions(" + IntsText(o) + ")"); }
    void McSetJobList(int32_t, const ListNode* l) override { calls.push_back("McSetJobList(" + IntsText(l) + ")"); }
    void McSetByteList(int32_t, const ListNode* l) override { calls.push_back("McSetByteList(" + IntsText(l) + ")"); }
    void McSetIntList(int32_t, const ListNode* l) override { calls.push_back("McSetIntList(" + IntsText(l) + ")"); }
    void McIgnoreList(int32_t, const ListNode* l) override { calls.push_back("McIgnoreList(" + IntsText(l) + ")"); }
    void McClearBaseJobs(int32_t) override { calls.emplace_back("McClearBaseJobs"); }
    void McSetUpMove(int32_t) override { calls.emplace_back("McSetUpMove"); }
    void McRegistryCreate(int32_t, int32_t side, const ListNode* o) override {
        calls.push_back("McRegistryCreate(" + std::to_string(side) + ", " + IntsText(o) + ")");
    }
    void McRegistrySetOptions(int32_t, const ListNode* o) override {
        calls.push_back("McRegistrySetOptions(" + IntsText(o) + ")");
    }
    void McDefendCreate(int32_t, const ListNode* u, int32_t r, const ListNode* o) override {
        calls.push_back("McDefendCreate(" + IntsText(u) + ", " + std::to_string(r) + ", " + IntsText(o) + ")");
    }
    void McAttackCreate(int32_t, const ListNode* u, int32_t r, const ListNode* o) override {
        calls.push_back("McAttackCreate(" + IntsText(u) + ", " + std::to_string(r) + ", " + IntsText(o) + ")");
    }
    void McPatrolCreate(int32_t, const ListNode* u, int32_t r, const ListNode* o) override {
        calls.push_back("McPatrolCreate(" + IntsText(u) + ", " + std::to_string(r) + ", " + IntsText(o) + ")");
    }
    void McSkirmishCreate(int32_t) override { calls.emplace_back("McSkirmishCreate"); }
    void McSkirmishSetPositions(int32_t, const ListNode* l) override {
        calls.push_back("McSkirmishSetPositions(" + IntsText(l) + ")");
    }
    void McSkirmishSetStrategy(int32_t, const ListNode* l) override {
        calls.push_back("McSkirmishSetStrategy(" + IntsText(l) + ")");
    }
    // The parameter names tell which list is which: the log prints chassis, engines, controls and
    // weapons in that order, which is not the order of the script's arguments.
    int32_t McSkirmishSetVehicles(int32_t, int32_t group, const ListNode* chassis, const ListNode* engines,
                                  const ListNode* controls, const ListNode* weapons, int32_t area) override {
        calls.push_back("McSkirmishSetVehicles(" + std::to_string(group) + ", " + IntsText(chassis) + ", " +
                        IntsText(engines) + ", " + IntsText(controls) + ", " + IntsText(weapons) + ", " +
                        std::to_string(area) + ")");
        // Group 0 asks for a new group and gets the fixed number 3; any other group is returned as
        // it came. The 3 in the skirmish configuration test comes from this line.
        return group == 0 ? 3 : group;
    }
    int32_t McSkirmishSetFortification(int32_t, int32_t entry, const ListNode* a, const ListNode* b) override {
        calls.push_back("McSkirmishSetFortification(" + std::to_string(entry) + ", " + IntsText(a) + ", " +
                        IntsText(b) + ")");
        // Entry 0 is answered with 2, a number unlike the 3 for vehicles, so a test can tell the
        // two results apart.
        return entry == 0 ? 2 : entry;
    }
    void McSkirmishSetParking(int32_t, int32_t value, bool add) override {
        calls.push_back("McSkirmishSetParking(" + std::to_string(value) + ", " + std::to_string(add) + ")");
    }
    void McSkirmishSetOption(int32_t, int32_t value) override {
        calls.push_back("McSkirmishSetOption(" + std::to_string(value) + ")");
    }
    // The units are made up from the group number, 20 and 21 for group 2, so a result shows which
    // group was asked for.
    std::vector<int32_t> McSkirmishVehicles(int32_t, int32_t group) override { return {group * 10, group * 10 + 1}; }
    void McRepairCreate(int32_t, const ListNode* u, const ListNode* second) override {
        calls.push_back("McRepairCreate(" + IntsText(u) + ", " + IntsText(second) + ")");
    }
    void McWithdrawCreate(int32_t, const ListNode* u, int32_t repair) override {
        calls.push_back("McWithdrawCreate(" + IntsText(u) + ", " + std::to_string(repair) + ")");
    }
    // Points into the slot itself, so what an option reader writes can be read back from slots
    // after the script has run. The next McAllocate of the slot resets it.
    McRepairSettings* McRepair(int32_t slot) override { return &slots[slot].repair; }
    McWithdrawSettings* McWithdraw(int32_t slot) override { return &slots[slot].withdraw; }

    std::array<Slot, McSlotCount> slots{};
    // Unit ids that McAddUnit and McRemoveUnit turn down; empty unless a test fills it.
    std::set<int32_t> refused;
    std::vector<std::string> calls;
};

// Runs scripts on the landscape with the fake installed in place of the group tasks. Script texts
// need real unit ids, so they are put together from a, b, c and Units().
class GroupTaskBuiltinsTest : public LandscapeTest {
protected:
    // The base fixture comes first because it makes the guards and the scout whose ids are taken
    // here. The guard gets the getter, the setter and the fake, and lives until TearDown resets
    // it.
    void SetUp() override {
        LandscapeTest::SetUp();
        guard_.emplace(CurrentGroupTaskCalls, SetGroupTaskCalls, &tasks);
        a = campGuards[0]->id;
        b = campGuards[1]->id;
        c = scout->id;
    }
    // Undoes SetUp in reverse order: the guard goes first, while the landscape still stands.
    void TearDown() override {
        guard_.reset();
        LandscapeTest::TearDown();
    }
    // The units as the script list "[a, b, c]".
    std::string Units(std::initializer_list<int32_t> units) const {
        // The text starts as "[", so a length above 1 means that a unit was already written and a
        // separator is due.
        std::string text = "[";
        for (const int32_t u : units) text += (text.size() > 1 ? ", " : "") + std::to_string(u);
        return text + "]";
    }
    // The fault texts of the log, in order.
    std::vector<std::string> Faults() const {
        std::vector<std::string> faults;
        // Cuts the line behind the first ": ", which drops the prefix with its address: "Runtime
        // error at 5: filter error!" leaves "filter error!". The tests can then compare messages
        // without knowing the address in the compiled script.
        for (const ScriptLogLine& line : log)
            if (line.text.starts_with("Runtime error at "))
                faults.push_back(line.text.substr(line.text.find(": ") + 2));
        return faults;
    }
    // The lines that Faults() leaves out, in their order. How faults and logged lines interleave
    // is lost by this split.
    std::vector<std::string> Logged() const {
        std::vector<std::string> lines;
        for (const ScriptLogLine& line : log)
            if (!line.text.starts_with("Runtime error at ")) lines.push_back(line.text);
        return lines;
    }

    RecordingGroupTasks tasks;
    int32_t a = 0, b = 0, c = 0;

private:
    std::optional<platform::ScopedDevice<GroupTaskCalls>> guard_;
};

// ---------------------------------------------------------------------------------------------------------------
// Creating and ending tasks

TEST_F(GroupTaskBuiltinsTest, AnEndedTaskRaisesItsEventOnceAndItsSlotsNextTaskGetsTheNextHandle) {
    // The first task sits in slot 0 with handle 256. After it is killed the second task reuses the
    // slot as 512, so the old handle in n no longer names a task: killing it again gives 0 and its
    // units read as an empty list.
    Compile("starting var n, m; begin n := McCustom(5, " + Units({a}) +
            "); DebugLog(n); DebugLog([KillMc(n), ExistMc(n)]); m := McCustom(1, []); DebugLog([m, KillMc(n), "
            "ExistMc(m), GetMcUnits(n)]); end;\n"
            "on McDone(task, why) do DebugLog(['done', task, why]);");
    RunTicks(2);
    EXPECT_EQ(tasks.calls[0], "McAllocate");
    EXPECT_EQ(tasks.calls[1], "header(0, 256, kind 8, priority 5)");
    EXPECT_EQ(tasks.calls[2], "McSetUnits([" + std::to_string(a) + "], 0)");
    EXPECT_EQ(tasks.calls[3], "McRelease(256)");
    // The event came once, for the first kill only, with the handle and the reason of a kill.
    EXPECT_EQ(Logged(), (std::vector<std::string>{"256", "[\"done\",256,-1]", "[1,0]", "[512,0,1,[]]"}));
    EXPECT_TRUE(Faults().empty());
}

TEST_F(GroupTaskBuiltinsTest, EachKindIsSetUpInItsOrderAfterItsRegistryTest) {
    struct Case {
        std::string call;
        // The calls are compared in full and in order, so the set-up order of each kind is part of
        // what is tested.
        std::vector<std::string> calls;  // after McAllocate and the header
        std::string header;
    };
    // u is the spelling of the script source, with spaces, and us the spelling of the log, without
    // them; both name the same two units.
    const std::string u = Units({a, b});
    const std::string us = "[" + std::to_string(a) + "," + std::to_string(b) + "]";
    // Each program first makes a registry r in slot 0, handle 256, and then the task in slot 1,
    // handle 1. That is why 256 turns up in the calls of the kinds that are given r. The first
    // argument is the priority, but for McRegistry it is the side and the priority is 128.
    const std::vector<Case> cases = {
        {"McBase(3, " + u + ", [[1, 2]], [4, 5], [6], [[1, 1]])",
         {"McSetUnits(" + us + ", 0)", "McSetJobList([[1,2]])", "McSetByteList([4,5])", "McIgnoreList([6])",
          "McSetOptions([[1,1]])", "McClearBaseJobs"},
         "kind 1, priority 3"},
        {"McMove(4, " + u + ", [[3, 4]], [[1]])",
         {"McSetUnits(" + us + ", 1)", "McSetIntList([[3,4]])", "McSetOptions([[1]])", "McSetUpMove"},
         "kind 2, priority 4"},
        {"McRegistry(2, [[1, 20]])", {"McRegistryCreate(2, [[1,20]])"}, "kind 3, priority 128"},
        {"McAttack(6, r, " + u + ", [7])",
         {"McSetUnits(" + us + ", 0)", "McAttackCreate(" + us + ", 256, [7])"},
         "kind 5, priority 6"},
        {"McPatrol(6, r, " + u + ", [])",
         {"McSetUnits(" + us + ", 0)", "McPatrolCreate(" + us + ", 256, [])"},
         "kind 6, priority 6"},
        {"McDefend(7, r, " + u + ", [])",
         {"McAllocUnitArray", "McDefendCreate(" + us + ", 256, [])"},
         "kind 4, priority 7"},
        {"McRepair(8, " + u + ", [9], [])",
         {"McAllocUnitArray", "McRepairCreate(" + us + ", [9])"},
         "kind 9, priority 8"},
        {"McWithdraw(9, r, " + u + ", [])",
         {"McAllocUnitArray", "McWithdrawCreate(" + us + ", 256)"},
         "kind 10, priority 9"},
        {"McSkirmish(1, " + u + ", [])", {"McSetUnits(" + us + ", 0)", "McSkirmishCreate"}, "kind 7, priority 1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.call);
        // Freeing the slots and forgetting their handles makes every case start again at 256 and
        // 1; without it the handles in the expected headers would grow from case to case.
        tasks.slots = {};
        log.clear();
        Compile("starting var r, n; begin r := McRegistry(1, []); n := " + k.call + "; DebugLog(n); end;");
        tasks.calls.clear();
        RunTicks(1);
        EXPECT_EQ(Logged(), std::vector<std::string>{"1"});
        std::vector<std::string> expected = {"McAllocate", "header(0, 256, kind 3, priority 128)",
                                             "McRegistryCreate(1, [])", "McAllocate", "header(1, 1, " + k.header + ")"};
        expected.insert(expected.end(), k.calls.begin(), k.calls.end());
        EXPECT_EQ(tasks.calls, expected);
    }
}

TEST_F(GroupTaskBuiltinsTest, ABoundKindWithoutALiveRegistryCreatesNothing) {
    // The three ways to lack a registry: 0 names no task, c is alive but of another kind, and k
    // was a registry until it was killed.
    for (const char* call : {"McDefend(50, 0, [], [])", "McAttack(50, c, [], [])", "McPatrol(50, k, [], [])"}) {
        SCOPED_TRACE(call);
        log.clear();
        // c a live custom task, k a killed registry.
        Compile(std::string("starting var c, k; begin c := McCustom(1, []); k := McRegistry(1, []); KillMc(k);") +
                "DebugLog(" + call + "); end;");
        tasks.slots = {};
        tasks.calls.clear();
        RunTicks(1);
        EXPECT_EQ(Logged(), std::vector<std::string>{"-1"});
        // The two allocations are those of c and k. A third would mean that the built-in took a
        // slot before it tested its registry.
        EXPECT_EQ(std::count(tasks.calls.begin(), tasks.calls.end(), "McAllocate"), 2);
        EXPECT_TRUE(Faults().empty());
    }
}

TEST_F(GroupTaskBuiltinsTest, WithEverySlotTakenTheCreatingBuiltInReportsAndTheScriptGoesOn) {
    // McAllocate looks only at the kind, so the same handle 1 in every slot does no harm.
    for (RecordingGroupTasks::Slot& s : tasks.slots) s = {1, McKind::Custom, {}, {}, {}};
    Run("DebugLog(McBase(1, [], [], [], [], [])); DebugLog(McCustom(1, [])); DebugLog('after');");
    EXPECT_EQ(Faults(), (std::vector<std::string>{"Mc error!", "Mc error!"}));
    ASSERT_EQ(Logged().size(), 3u);
    EXPECT_EQ(Logged()[0], "-1");
    EXPECT_EQ(Logged()[1], "-1");
    // Nothing follows a refused allocation: no header and no units are written for a task that has
    // no slot.
    EXPECT_EQ(tasks.calls, (std::vector<std::string>{"McAllocate", "McAllocate"}));
}

TEST_F(GroupTaskBuiltinsTest, AWaitingThreadResumesTheTickAfterItsTaskEnds) {
    // The trigger kills 256 by number, the handle that slot 0 gives to its first task. The kill
    // falls in tick 3, and the waiting thread logs its line in tick 4.
    Compile(
        "starting var n; begin n := McCustom(1, []); WaitForMc(n); DebugLog(['over', tick]); end;\n"
        "every 1 do begin if tick = 3 then KillMc(256); enable; end;");
    RunTicks(6);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].tick, 4);
}

// ---------------------------------------------------------------------------------------------------------------
// Members

TEST_F(GroupTaskBuiltinsTest, AddingAndRemovingStopAtTheFirstRefusal) {
    tasks.refused = {b};
    // 1999 names no object and the loose human stands nowhere: neither is offered.
    world::tclovek* loose = Put<world::tclovek>(0, 1, 5, 5);
    ASSERT_FALSE(loose->placed);
    const std::string abc = Units({1999, loose->id, a, b, c});
    // The list is offered in order up to the refusal: a is added, b is refused, c is never
    // offered, and the result is 0 although a stays a member. An empty list succeeds on a live
    // task, and the unknown task 999 gives 0.
    Run("n := McCustom(1, []); DebugLog([AddMcUnits(n, " + abc + "), AddMcUnits(n, []), AddMcUnits(999, " + Units({a}) +
        "), GetMcUnits(n), GetUnitMc(" + std::to_string(a) + "), GetUnitMc(0)]);");
    EXPECT_EQ(Logged(), std::vector<std::string>{"[0,1,0,[" + std::to_string(a) + "],0,0]"});
    const std::vector<std::string> added = {"McAddUnit(" + std::to_string(a) + ", 0)",
                                            "McAddUnit(" + std::to_string(b) + ", 0)"};
    // The first three calls, McAllocate, the header and McSetUnits, belong to McCustom and are
    // skipped.
    EXPECT_EQ(std::vector<std::string>(tasks.calls.begin() + 3, tasks.calls.end()), added);

    // Removing: the refused unit stops the list; clearing removes the main list and is true all the same.
    tasks.calls.clear();
    log.clear();
    tasks.slots[0].members = {a, b, c, 1999};  // 1999 names no object: left out
    // c goes, b is refused, and so a is never reached and stays with b. Clearing then offers a and
    // b, is refused b again and still gives 1. For the unknown task even an empty removal gives 0.
    Run("DebugLog([GetMcUnits(256), RemoveMcUnits(256, " + Units({c, b, a}) +
        "), GetMcUnits(256), ClearMcUnits(256),"
        "ClearMcUnits(999), RemoveMcUnits(999, [])]);");
    const std::string ints = "[" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "]";
    EXPECT_EQ(Logged(),
              std::vector<std::string>{"[" + ints + ",0,[" + std::to_string(a) + "," + std::to_string(b) + "],1,0,0]"});
    EXPECT_EQ(tasks.calls,
              (std::vector<std::string>{
                  "McRemoveUnit(" + std::to_string(c) + ", 0)", "McRemoveUnit(" + std::to_string(b) + ", 0)",
                  "McRemoveUnit(" + std::to_string(a) + ", 0)", "McRemoveUnit(" + std::to_string(b) + ", 0)"}));
}

TEST_F(GroupTaskBuiltinsTest, TheSpecVariantsPassTheirMemberList) {
    // The numbers 2 and 3 must arrive unchanged as the last argument of the calls. The fake keeps
    // list 0 only, so list 2 reads as empty and clearing it succeeds without a single removal.
    Run("n := McCustom(1, []); DebugLog([AddMcUnitsSpec(n, " + Units({a}) + ", 2), RemoveMcUnitsSpec(n, " + Units({a}) +
        ", 3), GetMcUnitsSpec(n, 2), ClearMcUnitsSpec(n, 2)]);");
    EXPECT_EQ(Logged(), std::vector<std::string>{"[1,1,[],1]"});
    EXPECT_EQ(std::vector<std::string>(tasks.calls.begin() + 3, tasks.calls.end()),
              (std::vector<std::string>{"McAddUnit(" + std::to_string(a) + ", 2)",
                                        "McRemoveUnit(" + std::to_string(a) + ", 3)"}));
}

// ---------------------------------------------------------------------------------------------------------------
// Option readers

TEST_F(GroupTaskBuiltinsTest, RepairOptionsSetTheirFieldsAndReportEachBadElement) {
    // A bare 3 switches areaOnly on, while the pairs name a field and its value. The unknown 99
    // and the empty list are reported, one fault each, and the task is created all the same.
    Run("DebugLog(McRepair(1, [], [], [3, [1, 7], [4, 500], [7, 300], [99, 1], []]));");
    const McRepairSettings& s = tasks.slots[0].repair;
    EXPECT_TRUE(s.areaOnly);
    EXPECT_EQ(s.humanArea, 7);
    EXPECT_EQ(s.humanLimit, 500);
    // The value is cut to a byte: 300 less 256 is 44.
    EXPECT_EQ(s.safety, 44);
    // No element names this limit, so it shows the value a task has without options.
    EXPECT_EQ(s.vehicleLimit, 1000);
    EXPECT_EQ(Faults(), (std::vector<std::string>(2, "McRepair options list format error.!")));
    EXPECT_EQ(Logged(), std::vector<std::string>{"256"});

    log.clear();
    Run("McRepair(1, [], [], [[-3], 5, [2]]);");
    EXPECT_FALSE(tasks.slots[1].repair.areaOnly);
    EXPECT_EQ(Faults().size(), 2u);
}

TEST_F(GroupTaskBuiltinsTest, WithdrawOptionsReadPlacesAndLimits) {
    // The second argument, 0, names no task, yet the withdraw task is created, unlike the kinds
    // that are bound to a registry. A place may be a list, which reads as a circle, or a plain
    // number, which reads as an area.
    Run("McWithdraw(1, 0, [], [[1, [5, 6, 3]], [4, 100], 7, [2, 4], [8, [1, 2]], [6]]);");
    const McWithdrawSettings& s = tasks.slots[0].withdraw;
    EXPECT_EQ(s.humanPlace, (McPlace{McPlace::Kind::Circle, 0, 5, 6, 3}));
    EXPECT_EQ(s.vehiclePlace, (McPlace{McPlace::Kind::Area, 4, 0, 0, 0}));
    EXPECT_EQ(s.corpsePlace, McPlace{});
    EXPECT_EQ(s.humanLow, 100);
    // Only the low limit was given; 800 is what stays when no element sets the high one.
    EXPECT_EQ(s.humanHigh, 800);
    EXPECT_EQ(Faults(), (std::vector<std::string>(2, "McWithdraw options list format error.!")));
}

TEST_F(GroupTaskBuiltinsTest, SkirmishOptionsAreReadElementByElement) {
    // Three elements are good and four are bad, each bad one with its own fault. The last element
    // is good and is still carried out, so a bad one is skipped and does not end the reading.
    Run("McSkirmish(1, [], [[1, [1, 2]], [3, -1], 5, [2, 4], [9, [1]], [], [2, [7]]]);");
    EXPECT_EQ(std::vector<std::string>(tasks.calls.begin() + 4, tasks.calls.end()),
              (std::vector<std::string>{"McSkirmishSetPositions([1,2])", "McSkirmishSetOption(-1)",
                                        "McSkirmishSetStrategy([7])"}));
    EXPECT_EQ(Faults(), (std::vector<std::string>(4, "McSkirmish options list format error.!")));
}

// ---------------------------------------------------------------------------------------------------------------
// Changing tasks

TEST_F(GroupTaskBuiltinsTest, SkirmishConfigurationNeedsALiveSkirmishTask) {
    // The first list works on the skirmish task n, the second on the custom task m and on 999,
    // which names none. Group 21 reads as empty although the fake would answer 210 and 211, so the
    // built-in turns it down itself. McRegistryChangeOptions gives 0 without a fault, hence eight
    // faults for nine calls.
    Run("n := McSkirmish(1, [], []); m := McCustom(1, []);"
        "DebugLog([McSAddVehicles(n, [1], [2], [3], [4], -1), McSChangeVehicles(n, 5, [1], [], [], [], 2),"
        "McSAddFortification(n, [1], [2]), McSChangeFortification(n, 4, [], []), McSSetStrategy(n, [1]),"
        "McSSetPosList(n, [2]), McSGetVehList(n, 2), McSGetVehList(n, 21), McSParking(n, [4, 5], false)]);"
        "DebugLog([McSAddVehicles(m, [1], [2], [3], [4], -1), McSChangeVehicles(m, 5, [1], [], [], [], 2),"
        "McSAddFortification(m, [1], [2]), McSChangeFortification(m, 4, [], []), McSSetStrategy(m, [1]),"
        "McSSetPosList(m, [2]), McSGetVehList(m, 2), McSParking(999, [4], true),"
        "McRegistryChangeOptions(m, [])]);");
    EXPECT_EQ(Logged(), (std::vector<std::string>{"[3,1,2,1,1,1,[20,21],[],1]", "[0,0,0,0,0,0,[],0,0]"}));
    EXPECT_EQ(Faults(), (std::vector<std::string>(8, "McSkirmish config: macro not found.!")));
    // The first list of the script is passed last, as the weapons: [1], [2], [3], [4] arrive as
    // [2], [3], [4], [1]. Adding passes 0 as group or entry, changing passes the number given, and
    // parking makes one call for each value.
    const std::vector<std::string> expected = {
        "McSkirmishSetVehicles(0, [2], [3], [4], [1], -1)",
        "McSkirmishSetVehicles(5, [], [], [], [1], 2)",
        "McSkirmishSetFortification(0, [1], [2])",
        "McSkirmishSetFortification(4, [], [])",
        "McSkirmishSetStrategy([1])",
        "McSkirmishSetPositions([2])",
        "McSkirmishSetParking(4, 0)",
        "McSkirmishSetParking(5, 0)",
    };
    // Seven calls belong to the set-up: four for McSkirmish and three for McCustom.
    EXPECT_EQ(std::vector<std::string>(tasks.calls.begin() + 7, tasks.calls.end()), expected);

    tasks.calls.clear();
    log.clear();
    Run("n := McRegistry(1, []); DebugLog(McRegistryChangeOptions(n, [[1, 5]]));");
    EXPECT_EQ(Logged(), std::vector<std::string>{"1"});
    EXPECT_EQ(tasks.calls.back(), "McRegistrySetOptions([[1,5]])");
}

// ---------------------------------------------------------------------------------------------------------------
// The strategy rewrite

TEST_F(GroupTaskBuiltinsTest, TheStrategyFilterAddsPrerequisitesAndDropsRepeatedSpecialisations) {
    struct Case {
        const char* list;
        const char* result;
    };
    // The list alternates a condition and an entry. In the first case 0 drops [1,3,1], and the
    // second [2,12,0] goes together with its prerequisite, while [2,13,0] gets [1,6,1] once more.
    // A repeat must match in the last number too, so [2,9,5] and [2,9,0] both stay. A condition of
    // -1 holds, [2,7] passes unchanged, and a last condition without an entry adds nothing.
    const Case cases[] = {
        {"[1, [2, 12, 0], 0, [1, 3, 1], 1, [2, 12, 0], 1, [2, 13, 0], 1, [2, 10, 0]]",
         "[[1,6,1],[2,12,0],[1,6,1],[2,13,0],[1,6,2],[2,10,0]]"},
        {"[1, [1, 17, 7]]", "[[1,2,2],[2,3,2],[1,17,7]]"},
        {"[1, [2, 5, 3], 1, [2, 1, 0], 1, [2, 3, 4]]", "[[1,4,3],[2,5,3],[1,0,0],[2,1,0],[1,2,4],[2,3,4]]"},
        {"[1, [1, 16, 0], 1, [1, 25, -7]]", "[[1,2,1],[2,3,1],[1,16,0],[1,2,0],[2,3,0],[1,25,-7]]"},
        {"[1, [2, 9, 5], 1, [2, 9, 0], 1, [2, 9, 0], -1, [2, 7]]", "[[1,6,5],[2,9,5],[1,6,1],[2,9,0],[2,7]]"},
        {"[1, [1, 3, 1], 1]", "[[1,3,1]]"},
        {"[]", "[]"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.list);
        log.clear();
        Run(std::string("DebugLog(McSConditionalStrategyFilter(") + k.list + "));");
        EXPECT_EQ(Logged(), std::vector<std::string>{k.result});
    }
}

// The wait query asks the installed group tasks unless the game installs its own.
TEST_F(GroupTaskBuiltinsTest, TheWaitQueryAnswersAsTheInstalledGroupTasks) {
    // Handle 259 is slot 3 after one reuse, 3 plus 256, so 3 itself is the stale handle of the
    // same slot and must be refused.
    tasks.slots[3] = {259, McKind::Move, {}, {}, {}};
    WaitQueries neutral;
    EXPECT_TRUE(neutral.McExists(259));
    EXPECT_FALSE(neutral.McExists(3));
}

}  // namespace
}  // namespace zorl::testing

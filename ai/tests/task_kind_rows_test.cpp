// What the task table tells a kind through its row, with recorders in the rows: members gained and lost as units
// move between tasks, entries dropped by the compaction of a moving task's list, the candidate lists of a kind that
// chooses its members, and the simulation's unit events passed on to the unit's task.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ai/tests/task_fixture.h"

namespace ai {
namespace {

class TaskKindRowsTest : public TaskTest {
protected:
    static int32_t NewTask(McKind kind, int8_t priority) {
        const int32_t handle = McAllocate();
        McTaskSlot& s = SlotOf(handle);
        s.handle = handle;
        s.kind = kind;
        s.priority = priority;
        if (McKindRowOf(kind).members == McMembers::Chosen) {
            McAllocUnitArray(handle % McHandleStep);
        } else {
            McSetUnits(handle % McHandleStep, nullptr, false);
        }
        return handle;
    }
    // Records the member calls of the kind's row as "gained <slot> <position> <unit>", "lost <slot> <unit>" and
    // "dropped <slot> <position>".
    void RecordMembers(McKind kind) {
        McKindRow& row = McKindRowOf(kind);
        row.memberGained = [this](int32_t slot, int32_t position) {
            calls.push_back("gained " + std::to_string(slot) + " " + std::to_string(position) + " " +
                            std::to_string((*McTasks.slots[static_cast<size_t>(slot)].members)[position]));
        };
        row.memberLost = [this](int32_t slot, int32_t unit) {
            calls.push_back("lost " + std::to_string(slot) + " " + std::to_string(unit));
        };
        row.entryRemoved = [this](int32_t slot, int32_t position) {
            calls.push_back("dropped " + std::to_string(slot) + " " + std::to_string(position));
        };
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
    std::string Id(int32_t k) const { return std::to_string(units[static_cast<size_t>(k)]->id); }

    void SetUp() override {
        TaskTest::SetUp();
        for (int32_t k = 0; k < 4; ++k) units.push_back(&Soldier(k));
    }

    std::vector<std::string> calls;
    std::vector<world::tmapobject*> units;
};

TEST_F(TaskKindRowsTest, AKindHearsOfEveryMemberItGainsOrLoses) {
    RecordMembers(McKind::Attack);
    const int32_t attack = NewTask(McKind::Attack, 5);  // slot 0
    ASSERT_TRUE(McAddUnit(0, units[0]->id, 0));
    ASSERT_TRUE(McAddUnit(0, units[1]->id, 0));
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"gained 0 0 " + Id(0), "gained 0 1 " + Id(1)}));
    // Adding a member again tells nothing.
    ASSERT_TRUE(McAddUnit(0, units[0]->id, 0));
    EXPECT_TRUE(TakeCalls().empty());

    const int32_t stronger = NewTask(McKind::Custom, 9);  // slot 1
    EXPECT_EQ(McTakeUnit(*units[0], 1), 1);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"lost 0 " + Id(0)});
    ASSERT_TRUE(McRelease(stronger));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"gained 0 1 " + Id(0)});
    EXPECT_EQ(units[0]->taskHandle, attack);

    ASSERT_TRUE(McRemoveUnit(0, units[1]->id, 0));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"lost 0 " + Id(1)});
    EXPECT_EQ(units[1]->taskHandle, 0);
    EXPECT_FALSE(McRemoveUnit(0, units[1]->id, 0));
}

TEST_F(TaskKindRowsTest, AMovingTaskKeepsItsHolesUntilItsListIsCompacted) {
    RecordMembers(McKind::Move);
    NewTask(McKind::Move, 5);
    for (int32_t k = 0; k < 3; ++k) ASSERT_TRUE(McAddUnit(0, units[static_cast<size_t>(k)]->id, 0));
    TakeCalls();
    ASSERT_TRUE(McRemoveUnit(0, units[0]->id, 0));
    ASSERT_TRUE(McRemoveUnit(0, units[2]->id, 0));
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"lost 0 " + Id(0), "lost 0 " + Id(2)}));
    EXPECT_EQ(SlotOf(256).memberCount, 3);
    EXPECT_EQ(McGetUnits(0, 0), std::vector<int32_t>{units[1]->id});
    // The next unit added compacts the list first: each hole leaves with the entries behind it moving down.
    ASSERT_TRUE(McAddUnit(0, units[3]->id, 0));
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"dropped 0 0", "dropped 0 1", "gained 0 1 " + Id(3)}));
    EXPECT_EQ(McGetUnits(0, 0), (std::vector<int32_t>{units[1]->id, units[3]->id}));
}

TEST_F(TaskKindRowsTest, AChoosingKindKeepsItsCandidatesInFrontFirstOrderByTheirSelector) {
    std::array<McIntList, 3> lists;
    McKindRow& row = McKindRowOf(McKind::Repair);
    row.candidates = [&lists](int32_t, int32_t selector) -> McIntList* {
        return selector >= 0 && selector < 3 ? &lists[static_cast<size_t>(selector)] : nullptr;
    };
    row.candidateRemoved = [this](int32_t slot, int32_t unit) {
        calls.push_back("removed " + std::to_string(slot) + " " + std::to_string(unit));
    };
    const int32_t repair = NewTask(McKind::Repair, 5);
    const int32_t a = units[0]->id;
    const int32_t b = units[1]->id;
    for (const int32_t unit : {a, b, a}) EXPECT_TRUE(McAddUnit(0, unit, 1));
    EXPECT_TRUE(McAddUnit(0, b, 7));     // a selector of no list does nothing
    EXPECT_TRUE(McAddUnit(0, 1999, 2));  // a number without an object is a candidate too
    EXPECT_EQ(lists[1], (McIntList{a, b}));
    EXPECT_EQ(McGetUnits(0, 1), (std::vector<int32_t>{a, b}));
    EXPECT_EQ(McGetUnits(0, 2), std::vector<int32_t>{1999});
    EXPECT_TRUE(McGetUnits(0, 7).empty());
    // Candidates are not units the task commands: no link.
    EXPECT_EQ(units[0]->taskHandle, 0);

    // A candidate the task commands is let go as it is removed.
    McStepBegin(0);
    McStepTake(0, *units[1]);
    McStepEnd(0);
    ASSERT_EQ(units[1]->taskHandle, repair);
    EXPECT_TRUE(McRemoveUnit(0, b, 1));
    EXPECT_FALSE(McRemoveUnit(0, b, 1));
    EXPECT_FALSE(McRemoveUnit(0, a, 0));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"removed 0 " + std::to_string(b)});
    EXPECT_EQ(units[1]->taskHandle, 0);
    EXPECT_EQ(SlotOf(repair).memberCount, 0);
    EXPECT_EQ(lists[1], McIntList{a});
}

TEST_F(TaskKindRowsTest, TheSimulationsUnitEventsReachTheUnitsTask) {
    Compile(
        "on McRepairCapturedVehicle(task, vehicle) do DebugLog(['captured', task, vehicle]);\n"
        "on McRepairSavedVehicle(task, vehicle) do DebugLog(['saved', task, vehicle]);");
    McIntList repaired;
    McKindRowOf(McKind::Repair).candidates = [&repaired](int32_t, int32_t selector) {
        return selector == 1 ? &repaired : nullptr;
    };
    std::vector<std::string> dropped;
    McKindRowOf(McKind::Skirmish).orderDropped = [&dropped](int32_t slot, world::tmapobject& unit) {
        dropped.push_back(std::to_string(slot) + " " + std::to_string(unit.id));
    };
    const int32_t repair = NewTask(McKind::Repair, 5);
    const int32_t skirmish = NewTask(McKind::Skirmish, 5);
    world::tmapobject& mechanic = *units[0];
    world::tmapobject& player = *units[1];
    world::tmapobject& vehicle = *units[2];
    world::tmapobject& free = *units[3];
    mechanic.taskHandle = repair;
    player.taskHandle = skirmish;
    repaired = {vehicle.id};
    const std::string r = std::to_string(repair);
    const std::string v = std::to_string(vehicle.id);

    McOnVehicleRepaired(mechanic, vehicle);  // one of the task's own list
    McOnVehicleRepaired(mechanic, player);
    McOnVehicleRepaired(player, vehicle);  // not a repairing task's unit
    McOnVehicleRepaired(free, vehicle);
    McOnVehicleCaptured(mechanic, vehicle);
    McOnVehicleCaptured(player, vehicle);
    McOnVehicleCaptured(free, vehicle);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"[\"saved\"," + r + "," + std::to_string(player.id) + "]",
                                                   "[\"captured\"," + r + "," + v + "]"}));

    McOnOrderDropped(player);
    McOnOrderDropped(mechanic);
    McOnOrderDropped(free);
    EXPECT_EQ(dropped, std::vector<std::string>{"1 " + std::to_string(player.id)});
}

}  // namespace
}  // namespace ai

// The tick of the task table with recorders in the kind rows: the order in which the tasks run, the tasks that end
// or begin during the tick, and the take-and-return step with script handlers that end tasks in the middle of it
// (run under the sanitizers: nothing may be read after it is freed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tests/task_fixture.h"
#include "script/script_events.h"

namespace ai {
namespace {

class TaskTickTest : public TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        for (int32_t k = 1; k < McKindCount; ++k)
            McKindRowOf(static_cast<McKind>(k)).step = [this](int32_t slot) { ran.push_back(slot); };
    }
    static int32_t NewTask(McKind kind, int8_t priority) {
        const int32_t handle = McAllocate();
        McTaskSlot& s = SlotOf(handle);
        s.handle = handle;
        s.kind = kind;
        s.priority = priority;
        if (McKindRowOf(kind).members != McMembers::None) McSetUnits(handle % McHandleStep, nullptr, false);
        return handle;
    }
    std::vector<int32_t> Tick() {
        ran.clear();
        McTick();
        return ran;
    }

    std::vector<int32_t> ran;
};

TEST_F(TaskTickTest, RegistriesRunFirstThenFallingPriorityTheHigherSlotFirstAndCustomTasksNever) {
    NewTask(McKind::Base, 7);         // slot 0
    NewTask(McKind::Registry, -128);  // 1
    NewTask(McKind::Attack, 3);       // 2
    const int32_t gap = NewTask(McKind::Move, 9);
    NewTask(McKind::Patrol, 3);       // 4
    NewTask(McKind::Custom, 100);     // 5
    NewTask(McKind::Registry, -128);  // 6
    ASSERT_TRUE(McRelease(gap));
    EXPECT_EQ(Tick(), (std::vector<int32_t>{6, 1, 0, 4, 2}));
}

TEST_F(TaskTickTest, ATaskEndedBeforeItsTurnIsSkippedAndOneBegunInTheTickWaitsForTheNext) {
    NewTask(McKind::Base, 7);
    NewTask(McKind::Registry, -128);
    NewTask(McKind::Attack, 3);
    const int32_t gap = NewTask(McKind::Move, 9);
    const int32_t fourth = NewTask(McKind::Patrol, 3);
    ASSERT_TRUE(McRelease(gap));
    int32_t begun = 0;
    McKindRowOf(McKind::Base).step = [&](int32_t slot) {
        ran.push_back(slot);
        if (begun != 0) return;
        EXPECT_TRUE(McRelease(fourth));
        begun = NewTask(McKind::Defend, 9);  // in slot 3, which the run list does not hold
    };
    EXPECT_EQ(Tick(), (std::vector<int32_t>{1, 0, 2}));
    EXPECT_EQ(begun % McHandleStep, 3);
    EXPECT_EQ(Tick(), (std::vector<int32_t>{1, 3, 0, 2}));
}

// A defending task whose step keeps the units of `wanted` (none: it lets every member go).
class TakeAndReturnTest : public TaskTickTest {
protected:
    void SetUp() override {
        TaskTickTest::SetUp();
        McKindRowOf(McKind::Defend).step = [this](int32_t slot) {
            McStepBegin(slot);
            for (world::tmapobject* unit : wanted) McStepTake(slot, *unit);
            McStepEnd(slot);
        };
        for (int32_t k = 0; k < 3; ++k) units.push_back(&Soldier(k));
    }
    std::vector<int32_t> Links() const {
        std::vector<int32_t> links;
        for (const world::tmapobject* unit : units) links.push_back(unit->taskHandle);
        return links;
    }

    std::vector<world::tmapobject*> wanted;
    std::vector<world::tmapobject*> units;
};

TEST_F(TakeAndReturnTest, TheStepTakesDemotesAndLetsGoWithItsEvents) {
    Compile(
        "on McDefendTakesUnit(task, unit) do DebugLog(['takes', task, unit, GetUnitMc(unit)]);\n"
        "on McDefendReturnsUnit(task, unit) do DebugLog(['returns', task, unit, GetUnitMc(unit)]);");
    const int32_t custom = NewTask(McKind::Custom, 1);
    McTakeUnit(*units[0], custom % McHandleStep);
    const int32_t defend = NewTask(McKind::Defend, 5);
    const std::string a = std::to_string(units[0]->id);
    const std::string b = std::to_string(units[1]->id);
    wanted = {units[0], units[1]};
    McTick();
    // While the event runs the unit is not linked yet; the weaker task remembers the unit it lost.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"[\"takes\",1," + a + ",256]", "[\"takes\",1," + b + ",0]"}));
    EXPECT_EQ(Links(), (std::vector<int32_t>{defend, defend, 0}));
    EXPECT_EQ(SlotOf(custom).rememberedCount, 1);
    EXPECT_EQ(McTasks.stepSlot, -1);

    // Kept units raise nothing; a unit let go goes back to the task that remembers it before its event.
    wanted = {units[1]};
    McTick();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"[\"returns\",1," + a + ",256]"}));
    EXPECT_EQ(Links(), (std::vector<int32_t>{custom, defend, 0}));
    EXPECT_EQ(SlotOf(defend).memberCount, 1);
}

TEST_F(TakeAndReturnTest, HandlersThatEndTheTasksInEveryEventLeaveNoLinkToAnEndedTask) {
    struct Case {
        const char* name;
        const char* handlers;
        bool membersFirst;  // the task holds all three units from a tick before
    };
    const Case cases[] = {
        {"the taking task ends in its first take", "on McDefendTakesUnit(task, unit) do KillMc(task);", false},
        {"the task ends as it lets its first unit go", "on McDefendReturnsUnit(task, unit) do KillMc(task);", true},
        {"the task the unit went back to ends", "on McDefendReturnsUnit(task, unit) do KillMc(GetUnitMc(unit));", true},
        {"every task ends in every event",
         "on McDefendTakesUnit(task, unit) do begin KillMc(GetUnitMc(unit)); KillMc(task); end;\n"
         "on McDefendReturnsUnit(task, unit) do begin KillMc(GetUnitMc(unit)); KillMc(task); end;\n"
         "on McDone(task, why) do KillMc(256);",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::ResetCells(GroupTaskStateCells());
        for (world::tmapobject* unit : units) unit->taskHandle = 0;
        Compile("on McDone(task, why) do DebugLog(why);");
        // A weaker task remembers every unit the defending one holds.
        const int32_t custom = NewTask(McKind::Custom, 1);
        for (world::tmapobject* unit : units) McTakeUnit(*unit, custom % McHandleStep);
        const int32_t defend = NewTask(McKind::Defend, 5);
        if (c.membersFirst) {
            wanted = units;
            McTick();
        }
        Compile(c.handlers);
        wanted = c.membersFirst ? std::vector<world::tmapobject*>{} : units;
        McTick();
        for (const world::tmapobject* unit : units) {
            SCOPED_TRACE(unit->id);
            EXPECT_TRUE(unit->taskHandle == 0 || McExists(unit->taskHandle));
        }
        EXPECT_EQ(McTasks.stepSlot, -1);
        if (!McExists(defend)) {
            EXPECT_EQ(SlotOf(defend).members, nullptr);
        }
        if (!McExists(custom)) {
            EXPECT_EQ(SlotOf(custom).members, nullptr);
        }
        TakeLog();
    }
}

}  // namespace
}  // namespace ai

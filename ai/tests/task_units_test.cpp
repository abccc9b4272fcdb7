// Units between tasks, through the scripts' real group-task built-ins: the stronger task wins a unit and clears its
// orders, the others remember it and get it back in priority order (the lower slot among equals), a unit nobody
// remembers goes free, a full task refuses the next unit, the crew comes with a moving task's vehicle, and the holes
// a moving task keeps are not listed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tests/task_fixture.h"
#include "world/order_queue.h"

namespace ai {
namespace {

class TaskUnitsTest : public TaskTest {
protected:
    static std::string ListOf(std::initializer_list<int32_t> units) {
        std::string text = "[";
        for (const int32_t u : units) text += (text.size() > 1 ? ", " : "") + std::to_string(u);
        return text + "]";
    }
    // The script's lines: each call's result.
    std::vector<std::string> Results(const std::vector<std::string>& calls) {
        std::string body;
        for (const std::string& call : calls) body += "DebugLog(" + call + "); ";
        Run("starting begin " + body + "end;");
        return TakeLog();
    }
    static void GiveOrder(world::tmapobject& unit) { world::SetOrder(unit, false)->letter = 'M'; }
    static std::vector<int16_t> Remembered(int32_t handle) {
        const McTaskSlot& s = SlotOf(handle);
        return {s.remembered->begin(), s.remembered->begin() + s.rememberedCount};
    }
};

TEST_F(TaskUnitsTest, TheStrongerTaskWinsTheUnitAndItGoesBackToTheLowerSlotOfTheTasksThatRememberIt) {
    world::tclovek& unit = Soldier(0);
    const std::string u = std::to_string(unit.id);
    GiveOrder(unit);
    EXPECT_EQ(Results({"McCustom(5, [" + u + "])", "GetUnitMc(" + u + ")"}), (std::vector<std::string>{"256", "256"}));
    EXPECT_EQ(unit.orders, nullptr);

    // Equal priority: remembered only, the orders kept.
    GiveOrder(unit);
    EXPECT_EQ(Results({"McCustom(5, [" + u + "])", "GetUnitMc(" + u + ")"}), (std::vector<std::string>{"1", "256"}));
    EXPECT_NE(unit.orders, nullptr);
    EXPECT_EQ(Remembered(1), std::vector<int16_t>{unit.id});

    EXPECT_EQ(Results({"McCustom(6, [" + u + "])", "GetUnitMc(" + u + ")"}), (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(unit.orders, nullptr);
    EXPECT_EQ(SlotOf(256).memberCount, 0);
    EXPECT_EQ(Remembered(256), std::vector<int16_t>{unit.id});
    // Every task lists the unit, as a member or remembered.
    EXPECT_EQ(Results({"GetMcUnits(256)", "GetMcUnits(1)", "GetMcUnits(2)"}),
              (std::vector<std::string>{"[" + u + "]", "[" + u + "]", "[" + u + "]"}));

    GiveOrder(unit);
    EXPECT_EQ(Results({"KillMc(2)", "GetUnitMc(" + u + ")"}), (std::vector<std::string>{"1", "256"}));
    EXPECT_EQ(unit.orders, nullptr);
    EXPECT_EQ(SlotOf(256).rememberedCount, 0);
    EXPECT_EQ(Results({"KillMc(256)", "GetUnitMc(" + u + ")"}), (std::vector<std::string>{"1", "1"}));
    // Nobody remembers it now.
    EXPECT_EQ(Results({"KillMc(1)", "GetUnitMc(" + u + ")"}), (std::vector<std::string>{"1", "0"}));
}

TEST_F(TaskUnitsTest, AFullTaskRefusesTheNextUnitAndLeavesItsLinkAndOrders) {
    std::vector<int32_t> units;
    for (int32_t k = 0; k <= McListCapacity; ++k) units.push_back(Soldier(k).id);
    // 150 members and 50 units remembered from a stronger task.
    std::string first, held;
    for (int32_t k = 0; k < McListCapacity; ++k) (k < 150 ? first : held) += std::to_string(units[k]) + ", ";
    held.resize(held.size() - 2);
    first.resize(first.size() - 2);
    world::tclovek& last = *world::As<world::tclovek>(world::ObjectAt(units.back()));
    const std::string lastUnit = "[" + std::to_string(last.id) + "]";
    EXPECT_EQ(Results({"McCustom(9, [" + held + "])", "McCustom(1, [])", "AddMcUnits(1, [" + first + "])",
                       "AddMcUnits(1, [" + held + "])", "McCustom(9, " + lastUnit + ")"}),
              (std::vector<std::string>{"256", "1", "1", "1", "2"}));
    EXPECT_EQ(SlotOf(1).memberCount, 150);
    EXPECT_EQ(SlotOf(1).rememberedCount, 50);
    GiveOrder(last);
    EXPECT_EQ(Results({"AddMcUnits(1, " + lastUnit + ")", "GetUnitMc(" + std::to_string(last.id) + ")"}),
              (std::vector<std::string>{"0", "2"}));
    EXPECT_NE(last.orders, nullptr);
    EXPECT_TRUE(McRelease(2));
    EXPECT_EQ(last.taskHandle, 0);
}

TEST_F(TaskUnitsTest, AMovingTaskTakesTheCrewWithItsVehicleAndListsNoHoles) {
    world::tvehicle& vehicle =
        fixtures::MakeVehicle({.x = 10, .y = 8}, fixtures::tiny::SmallChassis, fixtures::tiny::Combustion,
                              fixtures::tiny::Manual, fixtures::tiny::Rifle);
    const std::string v = std::to_string(vehicle.id);
    const std::string d = std::to_string(vehicle.driver->id);
    const std::string s = std::to_string(Soldier(0).id);
    struct Case {
        const char* name;
        std::string call;
        std::string units;
    };
    const Case cases[] = {
        {"a moving task's vehicle brings its driver", "McMove(1, [" + v + "], [], [])", "[" + v + "," + d + "]"},
        {"its driver brings the vehicle", "McMove(1, [" + d + ", " + s + "], [], [])",
         "[" + d + "," + v + "," + s + "]"},
        {"any other task takes the vehicle alone", "McBase(1, [" + v + "], [], [], [], [])", "[" + v + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Results({c.call, "GetMcUnits(256)", "KillMc(256)"}), (std::vector<std::string>{"256", c.units, "1"}));
        core::ResetCells(GroupTaskStateCells());
    }
    // A member that leaves a moving task leaves a hole in its place, which the task's units leave out.
    EXPECT_EQ(
        Results({"McMove(1, [" + s + ", " + v + "], [], [])", "RemoveMcUnits(256, [" + s + "])", "GetMcUnits(256)"}),
        (std::vector<std::string>{"256", "1", "[" + v + "," + d + "]"}));
    EXPECT_EQ((*SlotOf(256).members)[0], 0);
    EXPECT_EQ(SlotOf(256).memberCount, 3);
}

// The driver of a vehicle that a task commands stays at the wheel for any task not stronger than that one: taken
// out for other work, he would leave the vehicle standing where it is, of no use to the task that holds it.
TEST_F(TaskUnitsTest, ADriverStaysAtTheWheelOfAVehicleThatATaskAsStrongCommands) {
    world::tvehicle& vehicle =
        fixtures::MakeVehicle({.x = 10, .y = 8}, fixtures::tiny::SmallChassis, fixtures::tiny::Combustion,
                              fixtures::tiny::Manual, fixtures::tiny::Rifle);
    const world::tclovek& driver = *world::As<world::tclovek>(vehicle.driver.get());
    const std::string v = std::to_string(vehicle.id);
    // The vehicle's task (priority 5, handle 256) and three tasks without units: weaker, as strong and stronger.
    ASSERT_EQ(Results({"McCustom(5, [" + v + "])", "McCustom(3, [])", "McCustom(5, [])", "McCustom(8, [])"}),
              (std::vector<std::string>{"256", "1", "2", "3"}));
    ASSERT_EQ(vehicle.taskHandle, 256);
    struct Case {
        const char* name;
        int32_t handle;
        bool takes;
    };
    const Case cases[] = {
        {"a weaker task", 1, false},
        {"a task as strong", 2, false},
        {"a stronger task", 3, true},
        {"the vehicle's own task", 256, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(McCanTake(c.handle % McHandleStep, driver), c.takes);
    }
    // Without a task over the vehicle, any task may take its driver.
    ASSERT_EQ(Results({"KillMc(256)"}), std::vector<std::string>{"1"});
    EXPECT_TRUE(McCanTake(1, driver));
}

}  // namespace
}  // namespace ai

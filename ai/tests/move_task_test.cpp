// The move task as mission scripts create it, on a flat map with units moved by hand between the steps: when a member
// counts as arrived, how it goes on from waypoint to waypoint and leaves, how the group keeps together and waits at
// the waypoints, what it does about what blocks it, and a walk of real units through the world's tick.
#include "ai/move_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/task_persistence.h"
#include "ai/tests/task_fixture.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/headless_tick.h"
#include "tests/fixtures/temp_tree.h"
#include "world/boarding.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/world_reset.h"

namespace ai {
namespace {

const std::string DoneHandler = "on McDone(task, why) do DebugLog([task, why]);\n";

class MoveTaskTest : public TaskTest {
protected:
    static std::string U(const world::tmapobject& unit) { return std::to_string(unit.id); }
    // Runs the script's starting block with the McDone handler; the first handle is 256.
    void Start(const std::string& body) {
        Run(DoneHandler + "starting begin " + body + " end;");
        TakeLog();
    }
    static void MoveTo(world::tmapobject& object, int32_t x, int32_t y) {
        world::RemoveObjectFromMap(object, false);
        object.x = x;
        object.y = y;
        world::PlaceObjectOnMap(object, false);
    }
    static world::tclovek& Human(int32_t x, int32_t y, int32_t side = 1) {
        return fixtures::MakeHuman({.side = side, .nation = 1, .x = x, .y = y}, fixtures::tiny::Soldier);
    }
    static world::tvehicle& Vehicle(int32_t x, int32_t y) {
        return fixtures::MakeVehicle({.side = 1, .nation = 1, .x = x, .y = y}, fixtures::tiny::SmallChassis,
                                     fixtures::tiny::Combustion, fixtures::tiny::Manual, fixtures::tiny::Rifle);
    }
    static McMoveState& State(int32_t handle = 256) { return *McMoveStateOf(handle % McHandleStep); }
    static McMoveRecord& Record(int32_t position, int32_t handle = 256) {
        return State(handle).records[static_cast<size_t>(position)];
    }
    // The letters of the unit's orders, with the place of each move or hold.
    static std::string Orders(const world::tmapobject& unit) {
        std::string text;
        for (const world::OrderNode* n = unit.orders; n != nullptr; n = n->next) {
            if (!text.empty()) text += ' ';
            text += static_cast<char>(n->letter);
            if (n->letter == 'M' || n->letter == 'a') text += std::to_string(n->x) + "," + std::to_string(n->y);
            if (n->target.get() != nullptr) text += "@" + std::to_string(n->target.get()->id);
        }
        return text;
    }
    // A new world for the next case of a table: no task, no object, the rules and the map again.
    void Fresh() {
        McClearAll();
        world::ResetWorldState();
        fixtures::LoadTinyRules();
        MakeFlatMap(24, 16);
    }
    std::vector<std::string> Step() {
        McTick();
        return TakeLog();
    }
};

TEST_F(MoveTaskTest, AnEmptyPathOrNoMemberEndsTheTaskAtItsFirstStepWithZero) {
    const world::tclovek& unit = Human(3, 3);
    Start("McMove(1, [" + U(unit) + "], [], []); McMove(1, [], [[10, 10]], []);");
    EXPECT_EQ(Step(), (std::vector<std::string>{"[1,0]", "[256,0]"}));
    EXPECT_FALSE(McExists(256));
    EXPECT_EQ(unit.taskHandle, 0);
}

TEST_F(MoveTaskTest, TheSetUpCutsAPathAbove200WaypointsSetsWaitAtWaypointsAndClearsOrders) {
    world::tclovek& unit = Human(3, 3);
    world::SetOrder(unit, false)->letter = 'M';
    auto path = [](int32_t count) {
        std::string text = "[";
        for (int32_t k = 1; k <= count; ++k) text += (k > 1 ? ", [" : "[") + std::to_string(k % 20 + 1) + ", 3]";
        return text + "]";
    };
    Run("starting begin McMove(1, [], " + path(200) + ", []); end;");
    EXPECT_EQ(TakeLog(), std::vector<std::string>{});
    Run("starting begin McMove(2, [" + U(unit) + "], " + path(201) + ", [[1, 1]]); end;");
    const std::vector<std::string> faults = TakeLog();
    ASSERT_EQ(faults.size(), 1U);
    EXPECT_NE(faults[0].find("McMove path longer than 200 waypoints."), std::string::npos) << faults[0];
    EXPECT_EQ(SlotOf(256).pairs.size(), 200U);
    const McTaskSlot& s = SlotOf(1);
    EXPECT_EQ(s.pairs.size(), 200U);
    EXPECT_EQ(s.options[McMoveWaitWp - 1], 1);
    EXPECT_EQ(unit.orders, nullptr);
    EXPECT_EQ(Record(0, 1).waypoint, 1);
    EXPECT_EQ(Record(0, 1).ready, 1);
}

// One unit on [(10, 10), (20, 10)] standing `distance` hexes right of the first waypoint: its first step gives the
// move order, its second either has it wait at the waypoint (arrived) or keeps it moving.
TEST_F(MoveTaskTest, AMemberCountsAsArrivedWithinItsKindsReach) {
    struct Case {
        const char* name;
        bool vehicle;
        int32_t distance;
        std::string options;
        bool arrives;
        char letter;
    };
    const Case cases[] = {
        {"a human within 3", false, 3, "[]", true, 'M'},
        {"a human at 4", false, 4, "[]", false, 'M'},
        {"a vehicle within 5", true, 5, "[]", true, 'M'},
        {"a vehicle at 6", true, 6, "[]", false, 'M'},
        {"through: a human next to it", false, 1, "[[mc_move_through]]", false, 'M'},
        {"through: a human on it", false, 0, "[[mc_move_through]]", true, 'M'},
        {"aggressive orders", false, 2, "[[mc_move_agressive]]", true, 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        world::tmapobject& unit =
            c.vehicle ? static_cast<world::tmapobject&>(Vehicle(10 + c.distance, 10)) : Human(10 + c.distance, 10);
        Start("McMove(1, [" + U(unit) + "], [[10, 10], [20, 10]], " + c.options + ");");
        const int32_t handle = McTasks.slots[0].handle;
        Step();
        EXPECT_EQ(Orders(unit), std::string(1, c.letter) + "10,10");
        Step();
        EXPECT_EQ(Record(0, handle).state, c.arrives ? McMoveWaitPoint : McMoveMoving);
        EXPECT_EQ(Orders(unit), c.arrives ? "4" : std::string(1, c.letter) + "10,10");
    }
}

TEST_F(MoveTaskTest, EachMemberGoesOnByItselfAndLeavesAtTheLastWaypointThenTheTaskEndsWithOne) {
    world::tclovek& human = Human(13, 10);
    world::tvehicle& vehicle = Vehicle(14, 12);
    world::tmapobject& driver = *vehicle.driver.get();
    Start("McMove(1, [" + U(human) + ", " + U(vehicle) + "], [[10, 10], [20, 10]], []);");
    ASSERT_EQ(SlotOf(256).memberCount, 3);  // the vehicle brings its driver
    EXPECT_EQ(Step(), std::vector<std::string>{});
    EXPECT_EQ(Orders(human), "M10,10");
    EXPECT_EQ(Orders(vehicle), "M10,10");
    EXPECT_EQ(Orders(driver), "");

    Step();  // the human is there, the vehicle 4 hexes off: both hold
    EXPECT_EQ(Orders(human), "4");
    EXPECT_EQ(Orders(vehicle), "4");
    Step();
    // The hold lasts until another order follows it.
    EXPECT_EQ(Orders(human), "4 M20,10");
    EXPECT_EQ(Orders(vehicle), "4 M20,10");
    EXPECT_EQ(State().furthest, 2);

    MoveTo(human, 18, 10);
    EXPECT_EQ(Step(), std::vector<std::string>{});  // arrived at the last waypoint: it leaves at the next step
    EXPECT_EQ(human.taskHandle, 256);
    Step();
    EXPECT_EQ(human.taskHandle, 0);
    EXPECT_EQ(SlotOf(256).members->at(0), 0);  // a hole keeps the others' places
    EXPECT_EQ(Orders(vehicle), "4 M20,10");

    MoveTo(vehicle, 22, 12);
    Step();
    EXPECT_EQ(Step(), std::vector<std::string>{});
    EXPECT_EQ(vehicle.taskHandle, 0);
    EXPECT_EQ(driver.taskHandle, 0);
    EXPECT_EQ(Step(), std::vector<std::string>{"[256,1]"});
    EXPECT_FALSE(McExists(256));
}

TEST_F(MoveTaskTest, KeepingTogetherHoldsARunnerUntilTheSlowestIsWithinOneHex) {
    world::tclovek& runner = Human(17, 10);   // 7 from (10, 10)
    world::tclovek& slowest = Human(22, 10);  // 12
    Start("McMove(1, [" + U(runner) + ", " + U(slowest) + "], [[10, 10], [4, 10]], [[mc_move_wait, 1]]);");
    Step();
    EXPECT_EQ(State().margin, 4);
    Step();  // 5 hexes ahead
    EXPECT_EQ(Record(0).state, McMoveWaitGroup);
    EXPECT_EQ(Orders(runner), "4");
    EXPECT_EQ(Orders(slowest), "M10,10");
    MoveTo(slowest, 19, 10);  // 2 hexes ahead: still held
    Step();
    EXPECT_EQ(Orders(runner), "4");
    MoveTo(slowest, 18, 10);
    Step();
    EXPECT_EQ(Record(0).state, McMoveMoving);
    EXPECT_EQ(Orders(runner), "4 M10,10");
}

TEST_F(MoveTaskTest, WaitingAtWaypointsStartsTheNextOnlyWhenEveryMemberIsReady) {
    world::tclovek& first = Human(11, 10);
    world::tclovek& second = Human(20, 10);
    Start("McMove(1, [" + U(first) + ", " + U(second) + "], [[10, 10], [14, 12], [20, 12]], [[mc_move_waitwp]]);");
    Step();
    Step();
    EXPECT_EQ(Record(0).state, McMoveWaitPoint);
    EXPECT_EQ(Record(0).ready, 1);
    EXPECT_EQ(Record(1).ready, 0);
    Step();
    EXPECT_EQ(Record(0).waypoint, 1);
    MoveTo(second, 10, 11);
    Step();  // the second arrives in this step; the first saw it not ready
    EXPECT_EQ(Record(0).waypoint, 1);
    Step();
    EXPECT_EQ(Record(0).waypoint, 2);
    EXPECT_EQ(Record(1).waypoint, 2);
    EXPECT_EQ(Orders(first), "4 M14,12");
}

// What a member that bumps into something does about it, through the simulation's call.
TEST_F(MoveTaskTest, AskingToGiveWayPushesAFriendAsideAttacksAnEnemyAndBoardsAnUnmannedVehicle) {
    enum class Blocker { Friend, Enemy, Unmanned };
    struct Case {
        const char* name;
        Blocker blocker;
        std::string options;
        std::string blockerOrders;
        std::string memberOrders;  // the human member's
        bool joins;
    };
    const Case cases[] = {
        {"a friend steps aside", Blocker::Friend, "[]", "4", "M10,10", false},
        {"an enemy is attacked by all", Blocker::Enemy, "[]", "", "A@B M10,10", false},
        {"dontshoot leaves the enemy", Blocker::Enemy, "[[mc_move_dontshoot]]", "", "M10,10", false},
        {"an unmanned vehicle is boarded", Blocker::Unmanned, "[]", "", "E@B M10,10", true},
        {"dontcapture leaves the vehicle", Blocker::Unmanned, "[[mc_move_dontcapture]]", "", "M10,10", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        world::tclovek& asker = Human(16, 10);
        world::tclovek& member = Human(17, 12);
        world::tmapobject* blocker = nullptr;
        if (c.blocker == Blocker::Unmanned) {
            world::tvehicle& v = Vehicle(15, 6);
            world::LeaveVehicle(*world::As<world::tclovek>(v.driver.get()), 19, 6);
            blocker = &v;
        } else {
            blocker = &Human(15, 10, c.blocker == Blocker::Friend ? 1 : 2);
        }
        blocker->sideMark[1] = 7;
        Start("McMove(1, [" + U(asker) + ", " + U(member) + "], [[10, 10]], " + c.options + ");");
        Step();
        McMoveAskToGiveWay(256, asker, *blocker);
        std::string expected = c.memberOrders;
        if (const size_t at = expected.find('B'); at != std::string::npos) expected.replace(at, 1, U(*blocker));
        EXPECT_EQ(Orders(*blocker), c.blockerOrders);
        EXPECT_EQ(Orders(asker), expected);  // the first free human: the asker itself
        if (c.blocker == Blocker::Enemy && c.options == "[]") {
            EXPECT_EQ(Orders(member), expected);
            EXPECT_EQ(blocker->sideMark[1], 0);
        }
        const McTaskSlot& s = SlotOf(256);
        EXPECT_EQ(s.memberCount, c.joins ? 3 : 2);
        if (c.joins) {
            EXPECT_EQ(s.members->at(2), blocker->id);
            EXPECT_EQ(blocker->taskHandle, 0);
            EXPECT_EQ(Record(2).waypoint, 1);
            EXPECT_EQ(Record(2).ready, 1);
            // The next step keeps it: a member means to board it.
            Step();
            EXPECT_EQ(s.members->at(2), blocker->id);
        }
    }
}

TEST_F(MoveTaskTest, AStuckMemberMovesTheGroupOnOrHasItAttackWhatBlocksIt) {
    enum class Near { Friend, Enemy, Nothing };
    struct Case {
        const char* name;
        Near near;
        std::string options;
        int16_t waypoint;    // of both members after the step
        std::string orders;  // of both; A is an attack on the unit near the stuck one
    };
    // Moving on: both count as at their waypoint, with a hold, and in the same step head for the next one.
    const Case cases[] = {
        {"behind a friend", Near::Friend, "[]", 2, "4 M22,12"},
        {"without a cause", Near::Nothing, "[]", 2, "4 M22,12"},
        {"without a cause, ownstuck", Near::Nothing, "[[mc_move_ownstuck]]", 1, "M20,10"},
        {"behind an enemy", Near::Enemy, "[]", 1, "A M20,10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        world::tclovek& stuck = Human(8, 10);
        world::tclovek& other = Human(10, 14);
        world::tmapobject* near = nullptr;
        if (c.near != Near::Nothing) {
            // Two hexes up-right and one to the side: found on the search's side hexes.
            near = &Human(9, 8, c.near == Near::Friend ? 1 : 2);
            near->state = world::TrafficState::Standing;
        }
        Start("McMove(1, [" + U(stuck) + ", " + U(other) + "], [[20, 10], [22, 12]], " + c.options + ");");
        Step();
        McNoteBlockedUnit(256, stuck);
        McNoteBlockedUnit(256, other);  // the first one noted stays
        EXPECT_EQ(State().stuckUnit, stuck.id);
        Step();
        EXPECT_EQ(State().stuckUnit, 0);
        std::string orders = c.orders;
        if (orders[0] == 'A') orders.insert(1, "@" + U(*near));
        for (int32_t p : {0, 1}) {
            EXPECT_EQ(Record(p).state, McMoveMoving);
            EXPECT_EQ(Record(p).waypoint, c.waypoint);
        }
        EXPECT_EQ(Orders(stuck), orders);
        EXPECT_EQ(Orders(other), orders);
    }
}

TEST_F(MoveTaskTest, AHumanThatBoardedAVehicleStartsAgainFromTheFurthestWaypointWhenItGetsOut) {
    world::tclovek& human = Human(11, 10);
    world::tvehicle& vehicle = Vehicle(13, 13);
    world::LeaveVehicle(*world::As<world::tclovek>(vehicle.driver.get()), 16, 13);
    Start("McMove(1, [" + U(human) + "], [[10, 10], [20, 10], [20, 14]], []);");
    Step();
    Step();
    Step();  // heading for waypoint 2
    ASSERT_EQ(State().furthest, 2);
    McMoveAskToGiveWay(256, human, vehicle);
    ASSERT_EQ(SlotOf(256).memberCount, 2);
    world::BoardVehicle(human, vehicle);
    Step();
    EXPECT_EQ(Record(0).state, McMoveNew);
    EXPECT_EQ(Record(0).waypoint, 2);
    EXPECT_EQ(Record(0).ready, 0);
    EXPECT_EQ(Record(1).state, McMoveMoving);  // the manned vehicle goes on in its place
    EXPECT_EQ(Orders(vehicle).substr(Orders(vehicle).rfind(' ') + 1), "M20,10");
    world::LeaveVehicle(human, 11, 13);
    Step();
    EXPECT_EQ(SlotOf(256).members->at(1), 0);  // unmanned again, and nobody means to board it
    EXPECT_EQ(Record(0).state, McMoveMoving);
    EXPECT_EQ(Orders(human).substr(Orders(human).rfind(' ') + 1), "M20,10");
}

// Real units through the world's tick: two soldiers walk the path, each leaves at the end, and the task ends with 1.
TEST_F(MoveTaskTest, UnitsWalkThePathThroughTheWorldsTickAndTheTaskEnds) {
    world::tclovek& first = Human(7, 8);
    world::tclovek& second = Human(9, 12);
    Start("McMove(1, [" + U(first) + ", " + U(second) + "], [[10, 10], [20, 10]], []);");
    std::vector<std::string> events;
    for (int32_t t = 0; t < 8000 && events.empty(); ++t) {
        fixtures::HeadlessTick();
        for (const std::string& line : Step()) events.push_back(line);
    }
    EXPECT_EQ(events, std::vector<std::string>{"[256,1]"});
    for (const world::tclovek* unit : {&first, &second}) {
        EXPECT_LE(world::HexDistance(unit->x, unit->y, 20, 10), 3);
        EXPECT_EQ(unit->taskHandle, 0);
    }
}

// The move block against its written form: a task with a hole, written, read back and written again.
class MoveBlockTest : public TaskTest {
protected:
    void SetUp() override {
        TaskTest::SetUp();
        platform::SetProgramFolder(tree_.Folder());
    }
    void TearDown() override {
        platform::SetProgramFolder("");
        TaskTest::TearDown();
    }
    std::string Saved() { return SavedTasksText(tree_); }
    static std::string Load(const std::string& text) { return LoadTasksText(text); }
    fixtures::TempTree tree_;
};

const std::string MoveGolden =
    "MC_COMMANDS\r\n"
    "  IDENT 256 2\r\n"
    "  UNITS 3\r\n"
    "  8 0 10\r\n"
    "  SPECS\r\n"
    "    UNITS 3\r\n"
    "    ACTIVE 2\r\n"
    "    STATE 1\r\n"
    "    POS 0\r\n"
    "    DISTANCE 7\r\n"
    "    ACTIVE 1\r\n"
    "    STATE 10\r\n"
    "    POS 1\r\n"
    "    DISTANCE 0\r\n"
    "    ACTIVE 1\r\n"
    "    STATE 4\r\n"
    "    POS 1\r\n"
    "    DISTANCE -3\r\n"
    "    PATH 2\r\n"
    "    10 10\r\n"
    "    20 12\r\n"
    "    ACTIVE 2\r\n"
    "    DISTANCE 4\r\n"
    "    RESTRICTS 8\r\n"
    "  END_OF_SPECS\r\n"
    "  LAST\r\n"
    "END_OF_MC_COMMANDS\r\n";

TEST_F(MoveBlockTest, TheBlockIsWrittenAsItsFormSaysAndReadsBackToTheSameTable) {
    const int32_t handle = McAllocate();
    McTaskSlot& s = SlotOf(handle);
    s.handle = handle;
    s.kind = McKind::Move;
    McSetUnits(0, nullptr, true);
    *s.members = {8, 0, 10};
    s.memberCount = 3;
    s.pairs = {{10, 10}, {20, 12}};
    McSetUpMove(0);
    McMoveState& state = *McMoveStateOf(0);
    state.records[0] = {2, McMoveMoving, 7, 0};
    state.records[1] = {1, McMoveFinished, 0, 1};
    state.records[2] = {1, McMoveWaitPoint, -3, 1};
    state.furthest = 2;
    state.margin = 4;
    state.stuckUnit = 8;
    EXPECT_EQ(Saved(), MoveGolden);
    const uint64_t hash = GroupTaskTableHash();
    ASSERT_EQ(Load(MoveGolden), "");
    EXPECT_EQ(GroupTaskTableHash(), hash);
    EXPECT_EQ(Saved(), MoveGolden);
}

TEST_F(MoveBlockTest, ADamagedBlockIsRefused) {
    auto with = [](const std::string& from, const std::string& to) {
        std::string text = MoveGolden;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"a path above 200", with("PATH 2", "PATH 201"), "Bad number 201 in PATH"},
        {"a negative path count", with("PATH 2", "PATH -1"), "Bad number -1 in PATH"},
        {"a waypoint column past 16 bits", with("    10 10", "    40000 10"), "Bad number 40000 in PATH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.text), c.error);
    }
    // A task saved without its block gets records of waypoint 1 with the ready flag.
    ASSERT_EQ(Load("MC_COMMANDS\r\n  IDENT 256 2\r\n  UNITS 1\r\n  8\r\n  SPECS\r\n  END_OF_SPECS\r\n  LAST\r\n"
                   "END_OF_MC_COMMANDS\r\n"),
              "");
    EXPECT_EQ(McMoveStateOf(0)->records[0].waypoint, 1);
    EXPECT_EQ(McMoveStateOf(0)->records[0].ready, 1);
}

}  // namespace
}  // namespace ai

// The skirmish player at work, with recorders standing in for its run's steps: the phase of its runs across a save
// and a load, the McSNeedCrates rule, the factories' vehicles going to the group and the task they belong to, and a
// member's given-up crate order, given up by the simulation itself, keeping the crate's hex out of reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tests/skirmish_fixture.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/paths.h"
#include "simulation/sim_hooks.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/headless_tick.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/temp_tree.h"
#include "world/order_queue.h"
#include "world/world_reset.h"

namespace ai {
namespace {

namespace tiny = fixtures::tiny;

const std::string VehicleAddedLog = "on McSVehicleAdded(v, task, count, group) do DebugLog([v, task, count, group]);\n";
const std::string NeedCratesLog = "on McSNeedCrates(task, unit) do DebugLog([task, unit]);\n";

// The run's steps replaced for one test: the plan says whether a side was found and sets the need-crates flag of
// the n-th run, the assignment gives that run's first crate worker; both note the tick they ran at.
struct PlannedRun {
    bool side = true;
    bool needCrates = false;
    int32_t crateWorker = 0;
};

class SkirmishRunTest : public SkirmishTest {
protected:
    void SetUp() override {
        SkirmishTest::SetUp();
        McSkirmishSteps& steps = McSkirmishStepsInUse();
        steps.plan = [this](int32_t slot, McSkirmishRun&) {
            plannedAt.push_back(world::CurrentTick);
            const PlannedRun p = runs.empty() ? PlannedRun{.side = false} : runs.front();
            if (p.side) McSkirmishStateOf(slot)->needCrates = p.needCrates;
            return p.side;
        };
        steps.assign = [this](int32_t, McSkirmishRun& run) {
            assigned.push_back(world::CurrentTick);
            run.firstCrateWorker = runs.front().crateWorker;
            runs.erase(runs.begin());
        };
        platform::SetProgramFolder(tree_.Folder());
    }
    void TearDown() override {
        platform::SetProgramFolder("");
        SkirmishTest::TearDown();
    }
    // The next game tick's group tasks.
    std::vector<std::string> Tick() {
        ++world::CurrentTick;
        McTick();
        return TakeLog();
    }
    // One run of the player at once: the counter set to the call before its run.
    std::vector<std::string> RunNow(const PlannedRun& run, int32_t handle = 256) {
        runs = {run};
        State(handle).runCounter = McSkirmishRunTicks - 1;
        return Tick();
    }
    std::string Saved() { return SavedTasksText(tree_); }
    static void Load(const std::string& text) {
        McClearAll();
        flow::GsReader r(flow::GsMode::Text);
        r.OpenBytes(std::vector<uint8_t>(text.begin(), text.end()), "tasks");
        ASSERT_EQ(r.ReadKeyword(), flow::kw::MC_COMMANDS);
        LoadMcCommands(r);
    }

    std::vector<PlannedRun> runs;
    std::vector<int32_t> plannedAt;
    std::vector<int32_t> assigned;
    fixtures::TempTree tree_;
};

TEST_F(SkirmishRunTest, ATaskMadeAtTickTWorksFirstAtTPlus15AndKeepsItsPhaseThroughASave) {
    Script("McSkirmish(1, [], []);");
    const int32_t t = world::CurrentTick;
    for (int32_t k = 0; k < 30; ++k) Tick();
    EXPECT_EQ(plannedAt, (std::vector<int32_t>{t + 15, t + 30}));
    // Without a side the run ends after the plan.
    EXPECT_TRUE(assigned.empty());

    plannedAt.clear();
    McClearAll();
    Script("McSkirmish(1, [], []);");
    const int32_t s = world::CurrentTick;
    for (int32_t k = 0; k < 7; ++k) Tick();
    const std::string saved = Saved();
    EXPECT_NE(saved.find("SEQ_REC 7\r\n"), std::string::npos);
    Load(saved);
    for (int32_t k = 0; k < 8; ++k) Tick();
    EXPECT_EQ(plannedAt, std::vector<int32_t>{s + 15});
}

TEST_F(SkirmishRunTest, TheNeedForCratesIsReportedWithTheFirstCrateWorkerAndItsEndWithZero) {
    Script("McSkirmish(1, [], []);", NeedCratesLog);
    struct Step {
        const char* name;
        PlannedRun run;
        std::vector<std::string> log;
        bool flagAfter;
    };
    const Step steps[] = {
        {"newly set without a crate worker: nothing, and the flag is cleared again", {true, true, 0}, {}, false},
        {"newly set with one: the worker is reported", {true, true, 9}, {"[256,9]"}, true},
        {"still set: nothing", {true, true, 11}, {}, true},
        {"no side: the run ends before anything", {false, false, 0}, {}, true},
        {"cleared: 0 is reported once", {true, false, 0}, {"[256,0]"}, false},
        {"still clear: nothing", {true, false, 5}, {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(RunNow(step.run), step.log);
        EXPECT_EQ(State().needCrates, step.flagAfter);
        EXPECT_EQ(State().runCounter, 0);
    }
    EXPECT_EQ(assigned.size(), 5U);
}

// A handler that ends the task while it is raised: the task is gone and nothing of it is touched after (the
// sanitizer build sees a use of a freed state).
TEST_F(SkirmishRunTest, AHandlerMayEndTheTaskInsideEitherEvent) {
    const std::string handlers =
        "on McSNeedCrates(task, unit) do begin KillMc(task); DebugLog(ExistMc(task)); end;\n"
        "on McSVehicleAdded(v, task, count, group) do begin KillMc(task); DebugLog(ExistMc(task)); end;\n";
    Script("McSkirmish(1, [], []); McSkirmish(1, [], []);", handlers);
    EXPECT_EQ(RunNow({true, true, 9}), std::vector<std::string>{"0"});
    EXPECT_FALSE(McExists(256));

    Script("McSAddVehicles(1, [" + std::to_string(tiny::Rifle) + "], [" + std::to_string(tiny::SmallChassis) + "], [" +
               std::to_string(tiny::Combustion) + "], [" + std::to_string(tiny::Manual) + "], -1);",
           handlers);
    State(1).side = 1;
    world::tvehicle& vehicle = fixtures::MakeVehicle({.side = 1, .nation = 1, .x = 8, .y = 8}, tiny::SmallChassis,
                                                     tiny::Combustion, tiny::Manual, tiny::Rifle);
    McOnVehicleConstructed(vehicle);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"0"});
    EXPECT_FALSE(McExists(1));
}

class SkirmishVehiclesTest : public SkirmishTest {
protected:
    // Parts as the groups list them; a group of `rifle` takes the test's vehicles, one of `gun` does not.
    static std::string Group(int32_t weapon, int32_t engine = tiny::Combustion) {
        return "[" + std::to_string(weapon) + "], [" + std::to_string(tiny::SmallChassis) + "], [" +
               std::to_string(engine) + "], [" + std::to_string(tiny::Manual) + "], -1";
    }
    static world::tvehicle& Vehicle(int32_t x, int32_t y, int32_t side = 1, int32_t engine = tiny::Combustion) {
        return fixtures::MakeVehicle({.side = side, .nation = 1, .x = x, .y = y}, tiny::SmallChassis, engine,
                                     tiny::Manual, tiny::Rifle);
    }
    // A player of the side with groups 1 (guns), 2 and 5 (rifles) and the strategy; gives its handle.
    int32_t Player(int32_t side, const std::string& strategy) {
        const int32_t handle =
            std::stoi(Script("DebugLog(McSkirmish(1, [], [[mcs_Strategy, " + strategy + "]]));").at(0));
        const std::string h = std::to_string(handle);
        Script("McSChangeVehicles(" + h + ", 1, " + Group(tiny::Gun) + "); McSChangeVehicles(" + h + ", 2, " +
               Group(tiny::Rifle) + "); McSChangeVehicles(" + h + ", 5, " + Group(tiny::Rifle) + ");");
        State(handle).side = static_cast<int16_t>(side);
        return handle;
    }
    // A new world for the next case: no task, no object.
    void Fresh() {
        McClearAll();
        world::ResetWorldState();
        fixtures::LoadTinyRules();
        MakeFlatMap(24, 16);
    }
    static void Hold(int32_t handle, int32_t group, int32_t count) {
        for (int32_t k = 0; k < count; ++k)
            McIdArrayAdd(State(handle).groups[static_cast<size_t>(group - 1)].vehicles, 900 + k);
    }
};

TEST_F(SkirmishVehiclesTest, AFinishedVehicleGoesToTheFirstItemThatWantsItElseToTheFirstGroupItMatches) {
    struct Case {
        const char* name;
        std::string strategy;
        std::vector<std::pair<int32_t, int32_t>> held;  // group, vehicles
        int32_t group;                                  // 0: none
        int32_t count;
    };
    const Case cases[] = {
        {"the strategy wants 4 of group 5, which holds 1", "[[mcs_Tech, 1], [mcs_Veh, 5, 4]]", {{5, 1}}, 5, 2},
        {"group 5 is full and nothing else wants it: the first group it matches, over its count",
         "[[mcs_Veh, 2, 1], [mcs_Veh, 5, 4]]",
         {{2, 1}, {5, 4}},
         2,
         2},
        {"an item of a group it does not match is passed over", "[[mcs_Veh, 1, 9], [mcs_Veh, 5, 3]]", {}, 5, 1},
        {"an item of no group is passed over", "[[mcs_Veh, 21, 9], [mcs_Veh, 0, 9]]", {}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const int32_t handle = Player(1, c.strategy);
        for (const auto& [group, count] : c.held) Hold(handle, group, count);
        world::tvehicle& v = Vehicle(6, 6);
        TakeLog();
        Script("", VehicleAddedLog);
        McOnVehicleConstructed(v);
        EXPECT_EQ(TakeLog(), std::vector<std::string>{"[" + U(v) + ",256," + std::to_string(c.count) + "," +
                                                      std::to_string(c.group) + "]"});
        const std::vector<int32_t> vehicles = Ids(State(handle).groups[static_cast<size_t>(c.group - 1)].vehicles);
        EXPECT_EQ(vehicles.back(), v.id);
        EXPECT_EQ(Ids(State(handle).parked), std::vector<int32_t>{v.id});
    }

    // A vehicle of no group's parts stays free.
    world::tvehicle& solar = Vehicle(16, 10, 1, tiny::Solar);
    McOnVehicleConstructed(solar);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(State().parked.count, 1);
}

TEST_F(SkirmishVehiclesTest, TheTaskOfTheVehiclesSideWithTheNearestDepotTakesItTheLowerSlotAmongEquals) {
    struct Case {
        const char* name;
        int32_t depotA;  // column in row 8 of the depot of the task in slot 0, and in slot 1; 0: none
        int32_t depotB;
        int32_t column;  // of the vehicle in row 8
        int32_t handle;
    };
    const Case cases[] = {
        {"the nearer depot", 6, 16, 12, 1},
        {"equally near: the lower slot", 6, 16, 11, 256},
        {"no depot counts as 1000", 0, 16, 20, 1},
        {"neither has one", 0, 0, 12, 256},
    };
    auto depot = [](int32_t side, int32_t x, int32_t y) {
        return static_cast<int16_t>(
            fixtures::MakeBuilding({.side = side, .nation = 1, .x = x, .y = y}, tiny::Depot).id);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const int32_t a = Player(1, "[]");
        const int32_t b = Player(1, "[]");
        if (c.depotA > 0) State(a).baseDepot = depot(1, c.depotA, 8);
        if (c.depotB > 0) State(b).baseDepot = depot(1, c.depotB, 8);
        // A player of another side, whose depot is nearer than either, never gets it.
        const int32_t other = Player(2, "[]");
        State(other).baseDepot = depot(2, c.column, 11);
        ASSERT_EQ(world::HexDistance(c.column, 8, c.column, 11), 3);
        world::tvehicle& v = Vehicle(c.column, 8);
        McOnVehicleConstructed(v);
        EXPECT_EQ(Ids(State(c.handle).groups[1].vehicles), std::vector<int32_t>{v.id});
        EXPECT_EQ(State(c.handle == a ? b : a).groups[1].vehicles.count, 0);
        EXPECT_EQ(State(other).groups[1].vehicles.count, 0);
    }
}

// A soldier of the player walled off from a crate: the simulation gives its approach up 141 ticks after the first
// failed search, with the pick-up behind it, and tells the task. A pick-up given up by itself is told as well.
TEST_F(SkirmishTest, AGivenUpCrateOrderKeepsItsHexOutOfReach) {
    class DroppedOrders final : public sim::SimHooks {
    public:
        void McOnOrderDropped(world::tmapobject& unit) override { ai::McOnOrderDropped(unit); }
    } hooks;
    platform::ScopedDevice<sim::SimHooks> guard(sim::CurrentSimHooks, sim::SetSimHooks, &hooks);
    sim::ResetSimulationState();
    MakeBareMap(28, 14);
    const world::HexPos crate{12, 7};
    for (int32_t d = 0; d < 6; ++d) {
        const world::HexPos w = world::StepHex(crate, d);
        fixtures::PutWall(fixtures::HexRect{w.x, w.y, w.x, w.y});
    }
    const int32_t hex = crate.x + McSCrateRow * crate.y;
    const int32_t other = 3 + McSCrateRow * 3;
    struct Case {
        const char* name;
        std::string letters;
        bool bySimulation;  // else the task is told at once
        bool excluded;
    };
    const Case cases[] = {
        {"an approach with the pick-up behind it", "Ps", true, true},
        {"a move", "M", true, false},
        {"a pick-up", "s", false, true},
        {"a pick-up behind another order", "Ms", false, false},
    };
    int32_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McClearAll();
        world::tclovek& soldier =
            fixtures::MakeHuman({.side = 1, .nation = 1, .x = 8, .y = 2 + 2 * row++}, tiny::Soldier);
        Script("McSkirmish(1, [" + U(soldier) + "], []);");
        for (McIdArray* list : {&State().crates[2], &State().crates[5]}) {
            McIdArrayAdd(*list, other);
            McIdArrayAdd(*list, hex);
        }
        for (const char letter : c.letters) {
            world::OrderNode* order = world::AddOrder(soldier, false);
            order->letter = static_cast<uint8_t>(letter);
            order->x = crate.x;
            order->y = crate.y;
        }
        if (c.bySimulation) {
            const int32_t first = world::CurrentTick + 1;
            int32_t dropped = 0;
            for (int32_t t = first; t <= first + 150 && dropped == 0; ++t) {
                fixtures::HeadlessTick();
                if (soldier.orders == nullptr) dropped = t;
            }
            EXPECT_EQ(dropped, first + 141);
        } else {
            McOnOrderDropped(soldier);
        }
        const std::vector<int32_t> kept = c.excluded ? std::vector<int32_t>{other} : std::vector<int32_t>{other, hex};
        EXPECT_EQ(Ids(State().crates[2]), kept);
        EXPECT_EQ(Ids(State().crates[5]), kept);
        EXPECT_EQ(Ids(State().crates[6]), c.excluded ? std::vector<int32_t>{hex} : std::vector<int32_t>{});
        world::ClearOrders(&soldier);
    }
}

}  // namespace
}  // namespace ai

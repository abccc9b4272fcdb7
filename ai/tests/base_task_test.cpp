// The base task as mission scripts create it, on the tiny rules: which jobs it makes and when (the base's first
// building first), the orders its builders and scientists get, when a job and the task are done, the prerequisite
// walk of a research job, that a worker of one job is not taken by another, and the plan's saved block.
#include "ai/base_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ai/task_persistence.h"
#include "ai/tests/task_fixture.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/headless_tick.h"
#include "tests/fixtures/temp_tree.h"
#include "world/activity_codes.h"
#include "world/object_predicates.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/world_reset.h"

namespace ai {
namespace {

namespace tiny = fixtures::tiny;

const std::string BaseDone = "on McDone(task, why) do DebugLog([task, why]);\n";

class BaseTaskTest : public TaskTest {
protected:
    static std::string U(const world::tmapobject& unit) { return std::to_string(unit.id); }
    void Start(const std::string& body) {
        Run(BaseDone + "starting begin " + body + " end;");
        TakeLog();
    }
    static world::tclovek& Human(int32_t x, int32_t y, int32_t humanClass) {
        return fixtures::MakeHuman({.side = 1, .nation = 1, .x = x, .y = y}, humanClass);
    }
    static McBaseState& State(int32_t handle = 256) { return *McBaseStateOf(handle % McHandleStep); }
    std::vector<std::string> Step() {
        McTick();
        return TakeLog();
    }
    // The first order: its letter, then its place, target and values.
    static std::string Head(const world::tmapobject& unit) {
        const world::OrderNode* n = unit.orders;
        if (n == nullptr) return "";
        std::string text(1, static_cast<char>(n->letter));
        if (n->target.get() != nullptr) text += " @" + std::to_string(n->target.get()->id);
        if (n->letter == 'B') text += " " + std::to_string(n->x) + "," + std::to_string(n->y);
        if (n->letter == 'B' || n->letter == 'b' || n->letter == 'i') text += " " + std::to_string(n->param1);
        if (n->letter == 'B') text += " " + std::to_string(n->param2);
        return text;
    }
};

TEST_F(BaseTaskTest, ADepotOnAnEmptyHexComesFirstAndTheOtherJobsOnceItStands) {
    world::tclovek& engineer = Human(4, 4, tiny::Engineer);
    Start("McBase(1, [" + U(engineer) + "], [[b_depot, 10, 8, -1], [b_workshop, 14, 8, 2]], [], [], []);");
    world::CurrentTick = 40;
    Step();
    ASSERT_EQ(State().jobs.size(), 1U);
    EXPECT_EQ(Head(engineer), "B 10,8 " + std::to_string(tiny::Depot) + " 4");  // direction -1: tick 40 mod 6
    EXPECT_EQ(State().jobs[0].workers[0], engineer.id);
    Step();  // the worker still has its order
    EXPECT_EQ(State().jobs.size(), 1U);

    fixtures::MakeBuilding({.side = 1, .nation = 1, .x = 10, .y = 8}, tiny::Depot);
    world::ClearOrders(&engineer);
    Step();  // the depot stands with full lives: its job is done
    EXPECT_TRUE(State().jobs.empty());
    EXPECT_EQ(Step(), std::vector<std::string>{});
    ASSERT_EQ(State().jobs.size(), 1U);
    EXPECT_EQ(Head(engineer), "B 14,8 " + std::to_string(tiny::Workshop) + " 2");
}

// A kind the builder's nation has no type of (the tiny rules have no breastwork) is no job: the builder is never
// sent to lay down a building of type 0, which no site fits and which would hold it for good, and the next job
// comes.
TEST_F(BaseTaskTest, AKindTheNationCannotBuildIsDroppedAndTheNextJobComes) {
    world::tclovek& engineer = Human(4, 4, tiny::Engineer);
    fixtures::MakeBuilding({.side = 1, .nation = 1, .x = 10, .y = 8}, tiny::Depot);
    Start("McBase(1, [" + U(engineer) + "], [[b_breastwork, 12, 12, 0], [b_workshop, 14, 8, 2]], [], [], []);");
    for (int step = 0; step < 3 && Head(engineer).empty(); ++step) {
        Step();
        EXPECT_NE(Head(engineer).substr(0, 7), "B 12,12") << "step " << step;
    }
    EXPECT_EQ(Head(engineer), "B 14,8 " + std::to_string(tiny::Workshop) + " 2");
    for (const McBaseJob& job : State().jobs) EXPECT_NE(job.buildingOrLab, world::BuildingKind::Breastwork);
}

// A plan left with nothing but such kinds is done: the task ends and its builder is free for other work, where
// making the dropped jobs again on every tick would hold it for good.
TEST_F(BaseTaskTest, APlanOfKindsTheNationCannotBuildEndsTheTaskAndFreesTheBuilder) {
    world::tclovek& engineer = Human(4, 4, tiny::Engineer);
    fixtures::MakeBuilding({.side = 1, .nation = 1, .x = 10, .y = 8}, tiny::Depot);
    Start("McBase(1, [" + U(engineer) + "], [[b_breastwork, 12, 12, 0], [b_breastwork, 14, 12, 0]], [], [], []);");
    EXPECT_EQ(engineer.taskHandle, 256);
    EXPECT_EQ(Step(), std::vector<std::string>{"[256,0]"});
    EXPECT_FALSE(McExists(256));
    EXPECT_EQ(engineer.taskHandle, 0);
    EXPECT_EQ(engineer.orders, nullptr);
}

TEST_F(BaseTaskTest, WhenEveryJobIsDoneTheTaskEndsUnlessToldToContinue) {
    world::tclovek& engineer = Human(4, 4, tiny::Engineer);
    world::tbuilding& depot = fixtures::MakeBuilding({.side = 1, .nation = 1, .x = 10, .y = 8}, tiny::Depot);
    const std::string plan = "[" + U(engineer) + "], [[b_depot, 10, 8, 0]], [], []";
    Start("McBase(1, " + plan + ", []); McBase(1, " + plan + ", [[mc_base_cont]]);");
    EXPECT_EQ(Step(), std::vector<std::string>{"[256,0]"});
    EXPECT_EQ(Step(), std::vector<std::string>{});
    EXPECT_TRUE(McExists(1));
    EXPECT_EQ(engineer.orders, nullptr);

    // It looks again every tick.
    world::RemoveObjectFromMap(depot, false);
    depot.placed = false;
    Step();
    EXPECT_EQ(State(1).jobs.size(), 1U);
    EXPECT_EQ(Head(engineer).substr(0, 6), "B 10,8");
}

TEST_F(BaseTaskTest, ATaskWithoutMembersEndsWithOne) {
    world::tclovek& engineer = Human(4, 4, tiny::Engineer);
    Start("McBase(1, [], [[b_depot, 10, 8, 0]], [], [], []); McBase(1, [" + U(engineer) +
          "], [[b_depot, 10, 8, 0]], [], [], []);");
    EXPECT_EQ(Step(), std::vector<std::string>{"[256,1]"});
    Run(BaseDone + "starting begin RemoveMcUnits(1, [" + U(engineer) + "]); end;");
    EXPECT_EQ(Step(), std::vector<std::string>{"[1,1]"});
}

TEST_F(BaseTaskTest, AWorkerOfOneJobIsNotTakenByAnotherAndADemotedOneLeavesItsJob) {
    world::tclovek& first = Human(4, 4, tiny::Engineer);
    world::tclovek& second = Human(5, 4, tiny::Engineer);
    Start("McBase(1, [" + U(first) + "], [[b_workshop, 10, 8, 0], [b_factory, 14, 8, 0]], [], [], []);");
    Step();
    ASSERT_EQ(State().jobs.size(), 2U);
    EXPECT_EQ(State().jobs[0].workers[0], first.id);
    EXPECT_EQ(State().jobs[1].workers[0], 0);  // no free builder left
    Run("starting begin AddMcUnits(256, [" + U(second) + "]); end;");
    Step();
    EXPECT_EQ(State().jobs[1].workers[0], second.id);
    EXPECT_EQ(Head(second).substr(0, 6), "B 14,8");

    Run("starting begin McCustom(5, [" + U(first) + "]); end;");
    EXPECT_EQ(State().jobs[0].workers[0], 0);
}

TEST_F(BaseTaskTest, ResearchWalksToAMissingPrerequisiteAndStaffsAPoweredLabOfItsKind) {
    // A lab part of kind 9 (the kind technology 1 needs) for this test: type 6 of nation 1.
    world::DefBuildings.building[6].nation = 1;
    world::DefBuildings.building[6].kind = 9;
    world::tclovek& scientist = Human(4, 4, tiny::Scientist);
    world::tbuilding& lab = fixtures::MakeBuilding({.side = 1, .nation = 1, .x = 12, .y = 8}, tiny::Lab);
    lab.labPartA = 6;
    world::SideTechState[1][1].enabled = 1;
    world::SideTechState[2][1].enabled = 1;
    world::SideTechState[3][1].enabled = 1;
    world::SideTechState[3][1].researched = 1;
    Start("McBase(1, [" + U(scientist) + "], [[b_lab, 12, 8, 0]], [2, 3], [], []);");
    Step();
    ASSERT_EQ(State().jobs.size(), 1U);  // the lab stands; technology 3 is known
    EXPECT_EQ(State().jobs[0].columnOrTech, 1);
    EXPECT_EQ(Head(lab), "i 1");
    Step();
    EXPECT_EQ(Head(scientist), "e @" + U(lab));
    EXPECT_EQ(State().jobs[0].workers[0], scientist.id);

    // A lab of another kind is not used: the job is done without one.
    McClearAll();
    lab.labPartA = 0;
    world::ClearOrders(&lab);
    world::ClearOrders(&scientist);
    Start("McBase(1, [" + U(scientist) + "], [[b_lab, 12, 8, 0]], [2], [], [[mc_base_cont]]);");
    Step();
    EXPECT_TRUE(State().jobs.empty());
    EXPECT_EQ(lab.orders, nullptr);
}

// A job on its own building: helpers join a building under construction, two builders repair a damaged one.
TEST_F(BaseTaskTest, ABuildingUnderConstructionGetsHelpersAndADamagedOneTwoRepairers) {
    struct Case {
        const char* name;
        bool underConstruction;
        int32_t lives;
        std::vector<std::string> orders;  // of the engineer, the second engineer, the soldier, the scientist
    };
    const Case cases[] = {
        {"under construction: every helper", true, 400, {"h @B", "h @B", "h @B", "h @B"}},
        {"damaged: two builders, nobody else", false, 600, {"o @B", "o @B", "", ""}},
        {"whole: done, nobody", false, 1000, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McClearAll();
        world::ResetWorldState();
        fixtures::LoadTinyRules();
        MakeFlatMap(24, 16);
        world::tbuilding& workshop = fixtures::MakeBuilding({.side = 1, .nation = 1, .x = 12, .y = 8}, tiny::Workshop);
        workshop.lives = c.lives;
        if (c.underConstruction) workshop.activity = world::actUnderConstruction;
        const std::vector<world::tclovek*> units = {&Human(4, 4, tiny::Engineer), &Human(5, 4, tiny::Engineer),
                                                    &Human(6, 4, tiny::Soldier), &Human(7, 4, tiny::Scientist)};
        std::string list;
        for (const world::tclovek* u : units) list += (list.empty() ? "" : ", ") + U(*u);
        Start("McBase(1, [" + list + "], [[b_workshop, 12, 8, 0]], [], [], [[mc_base_cont]]);");
        Step();
        for (size_t k = 0; k < units.size(); ++k) {
            std::string expected = c.orders[k];
            if (const size_t at = expected.find('B'); at != std::string::npos) expected.replace(at, 1, U(workshop));
            EXPECT_EQ(Head(*units[k]), expected) << "unit " << k;
        }
    }
}

// A whole base on the default rules through the world's tick: two engineers build the depot first (from the crates
// on its site, which become the base's material), then the laboratory and the workshop, while two scientists research
// a technology in the new lab. A run is the same run after the tasks' section is saved and read back.
class BaseRunTest : public BaseTaskTest {
protected:
    void SetUp() override {
        BaseTaskTest::SetUp();
        platform::SetProgramFolder(tree_.Folder());
    }
    void TearDown() override {
        platform::SetProgramFolder("");
        BaseTaskTest::TearDown();
    }

    struct BaseRun {
        std::map<std::string, int32_t> reached;  // the tick each building stood whole and the research was done
        std::vector<std::string> events;
        std::vector<std::string> lines;  // "tick hash" of the world and the tasks
    };

    // The run to the task's end (at most 45,000 ticks), the tasks' section written and read back after `loadAt`.
    BaseRun RunBase(int32_t loadAt) {
        McClearAll();
        world::ResetWorldState();
        world::CurrentTick = 0;
        LoadDefaultRules();
        MakeFlatMap(30, 20);
        const fixtures::HumanAttributes fit{.stamina = 10, .agility = 11};
        std::string list;
        int32_t x = 4;
        for (const int32_t humanClass : {DefaultEngineer, DefaultEngineer, DefaultScientist, DefaultScientist}) {
            const world::tclovek& unit =
                fixtures::MakeHuman({.side = 1, .nation = 1, .x = x++, .y = 4}, humanClass, fit);
            list += (list.empty() ? "" : ", ") + U(unit);
        }
        // The depot's site but its middle hex: a crate there would be in the way of the job.
        for (const auto& [cx, cy] : {std::pair{10, 9}, {11, 10}, {11, 11}, {10, 11}, {9, 10}, {9, 9}})
            fixtures::MakeCrate({.side = 0, .nation = 0, .x = cx, .y = cy}, world::Material::Cans, 2);
        world::SideTechState[Tech][1].enabled = 1;
        Start("McBase(1, [" + list + "], [[b_depot, 10, 10, 0], [b_lab, 16, 6, 0], [b_workshop, 16, 14, 0]], [" +
              std::to_string(Tech) + "], [], []);");
        BaseRun run;
        const auto whole = [](int32_t bx, int32_t by) {
            const world::tbuilding* b = world::As<world::tbuilding>(world::OccupantAt(bx, by));
            return b != nullptr && !world::IsUnderConstruction(b) && b->lives >= 1000;
        };
        for (int32_t t = 1; t <= 45000 && run.events.empty(); ++t) {
            fixtures::HeadlessTick();
            for (const std::string& line : Step()) run.events.push_back(line);
            if (t == loadAt) SaveAndLoad();
            const std::pair<const char*, bool> now[] = {{"depot", whole(10, 10)},
                                                        {"lab", whole(16, 6)},
                                                        {"workshop", whole(16, 14)},
                                                        {"research", world::SideTechState[Tech][1].researched != 0}};
            for (const auto& [name, done] : now) {
                if (done) run.reached.emplace(name, t);
            }
            run.lines.push_back(std::to_string(t) + " " +
                                std::to_string(fixtures::WorldStateHash() ^ GroupTaskTableHash()));
        }
        return run;
    }
    void SaveAndLoad() {
        flow::GsWriter w(flow::GsMode::Text);
        w.OpenWrite("tasks");
        SaveMcCommands(w);
        w.CloseWrite();
        McClearAll();
        flow::GsReader r(flow::GsMode::Text);
        r.OpenBytes(platform::ReadFileBytes(tree_.Root() / "tasks"), "tasks");
        ASSERT_EQ(r.ReadKeyword(), flow::kw::MC_COMMANDS);
        LoadMcCommands(r);
    }

    // The default rules' engineer and scientist classes, and their first technology (basic lab, no prerequisite).
    static constexpr int32_t DefaultEngineer = 2, DefaultScientist = 4, Tech = 1;
    fixtures::TempTree tree_;
};

TEST_F(BaseRunTest, TwoEngineersAndTwoScientistsBuildTheBaseAndResearchAndALoadChangesNothing) {
    const BaseRun plain = RunBase(0);
    // The depot first; the lab and the workshop once it stands; the research once the lab stands; then the end.
    ASSERT_EQ(plain.reached.size(), 4U);
    EXPECT_LT(plain.reached.at("depot"), plain.reached.at("lab"));
    EXPECT_LT(plain.reached.at("depot"), plain.reached.at("workshop"));
    EXPECT_LT(plain.reached.at("lab"), plain.reached.at("research"));
    EXPECT_EQ(plain.events, std::vector<std::string>{"[256,0]"});

    for (const int32_t loadAt : {0, 500, 2000}) {
        SCOPED_TRACE("load after tick " + std::to_string(loadAt));
        const std::vector<std::string> lines = RunBase(loadAt).lines;
        const auto [differs, expected] =
            std::mismatch(lines.begin(), lines.end(), plain.lines.begin(), plain.lines.end());
        EXPECT_TRUE(differs == lines.end() && expected == plain.lines.end())
            << "first difference at line " << (differs - lines.begin() + 1);
    }
}

class BaseBlockTest : public BaseTaskTest {
protected:
    void SetUp() override {
        BaseTaskTest::SetUp();
        platform::SetProgramFolder(tree_.Folder());
    }
    void TearDown() override {
        platform::SetProgramFolder("");
        BaseTaskTest::TearDown();
    }
    std::string Saved() { return SavedTasksText(tree_); }
    static void Load(const std::string& text) {
        McClearAll();
        flow::GsReader r(flow::GsMode::Text);
        r.OpenBytes(std::vector<uint8_t>(text.begin(), text.end()), "tasks");
        ASSERT_EQ(r.ReadKeyword(), flow::kw::MC_COMMANDS);
        LoadMcCommands(r);
    }
    fixtures::TempTree tree_;
};

TEST_F(BaseBlockTest, ThePlanAndTheRunningJobsAreSavedIndentedAndABlockWithoutJobsMakesThemAnew) {
    world::tclovek& engineer = Human(4, 4, tiny::Engineer);
    Start("McBase(1, [" + U(engineer) + "], [[b_depot, 10, 8, -1], [b_lab, 14, 8, 3]], [2, 1], [], []);");
    Step();
    ASSERT_EQ(State().jobs.size(), 1U);
    const std::string plan =
        "MC_COMMANDS\r\n"
        "  IDENT 256 1\r\n"
        "  IMPORTANCE 1\r\n"
        "  UNITS 1\r\n"
        "  " +
        U(engineer) +
        "\r\n"
        "  SPECS\r\n"
        "    BUILDING 2\r\n"
        "      0 10 8 -1\r\n"
        "      6 14 8 3\r\n"
        "    RESEARCH 2\r\n"
        "      2\r\n"
        "      1\r\n";
    const std::string end =
        "  END_OF_SPECS\r\n"
        "  LAST\r\n"
        "END_OF_MC_COMMANDS\r\n";
    // The depot's job: build, its builder in the first place, kind 0 at (10, 8) facing any.
    const std::string golden = plan + "    TASKS 1\r\n      0 " + U(engineer) + " 0 0 0 0 0 0 0 0 10 8 -1\r\n" + end;
    EXPECT_EQ(Saved(), golden);
    const uint64_t hash = GroupTaskTableHash();
    Load(golden);
    EXPECT_EQ(Saved(), golden);
    EXPECT_EQ(GroupTaskTableHash(), hash);

    // A block of the plan alone: the jobs are made at the first step, the builder's order given again.
    Load(plan + end);
    EXPECT_TRUE(State().jobs.empty());
    world::ClearOrders(&engineer);
    Step();
    EXPECT_EQ(State().jobs.size(), 1U);
    EXPECT_EQ(Head(engineer).substr(0, 6), "B 10,8");
}

TEST_F(BaseBlockTest, DamagedRunningJobsAreRefused) {
    const std::string head =
        "MC_COMMANDS\r\n  IDENT 256 1\r\n  IMPORTANCE 1\r\n  UNITS 0\r\n  SPECS\r\n    TASKS 1\r\n      ";
    const std::string tail = "\r\n  END_OF_SPECS\r\n  LAST\r\nEND_OF_MC_COMMANDS\r\n";
    const struct {
        const char* job;
        const char* error;
    } cases[] = {
        {"2 0 0 0 0 0 0 0 0 0 10 8 -1", "Bad number 2 in TASKS"},        // a kind other than build or research
        {"0 2001 0 0 0 0 0 0 0 0 10 8 -1", "Bad number 2001 in TASKS"},  // a worker past the object table
        {"0 0 0 0 0 0 0 0 0 0 10 8 6", "Bad number 6 in TASKS"},         // a facing past 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        McClearAll();
        const std::string text = head + c.job + tail;
        flow::GsReader r(flow::GsMode::Text);
        r.OpenBytes(std::vector<uint8_t>(text.begin(), text.end()), "tasks");
        ASSERT_EQ(r.ReadKeyword(), flow::kw::MC_COMMANDS);
        try {
            LoadMcCommands(r);
            ADD_FAILURE() << "read";
        } catch (const flow::EGameStateError& e) {
            EXPECT_NE(e.Text().find(c.error), std::string::npos) << e.Text();
        }
    }
}

}  // namespace
}  // namespace ai

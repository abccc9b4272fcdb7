// The work steps: how far one tick of healing, repair, construction, research, production and garrison duty gets, who
// speaks and what is logged when the work is done, who earns experience for it, and the vehicle a mechanic takes.
#include "simulation/work_steps.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "platform/scoped_hook.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/recording_world_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/message_log.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/skills.h"
#include "world/stats_history.h"
#include "world/unit_stats.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// Keeps one entry for each call of the hook, so a test can check that a call came, with which
// pair, and that none came when the list stays empty.
class WorkSimHooks : public SimHooks {
public:
    std::vector<std::string> repaired;
    // The pair is noted as text by number, the mechanic first, then the vehicle: "#3 #4" for
    // mechanic 3 and vehicle 4.
    void McOnVehicleRepaired(tclovek& mechanic, tvehicle& vehicle) override {
        repaired.push_back("#" + std::to_string(mechanic.id) + " #" + std::to_string(vehicle.id));
    }
};

class WorkStepsTest : public fixtures::SimulationTest {
protected:
    // The base set-up runs first, and what follows builds on it. The text table is loaded before
    // the tests run steps that write to the log, since the log tests compare the finished words.
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeFlatMap(40, 30);
        // Text 383 goes with finished production, 453 with finished construction and 462 with
        // finished research; the tests below expect exactly these words in the log.
        core::LoadTextTable(core::BuildTextTable("383\tproduced\n453\tbuilt\n462\tresearched\n", "test"), "test");
        // Puts simHooks in the place of the current simulation hooks. The guard is an optional so
        // that it can start here, after the base set-up, and end in TearDown before the base
        // clears up.
        simGuard.emplace(CurrentSimHooks, SetSimHooks, &simHooks);
        ClearMessageLog();
        ClearStatsHistory();
        PlayerSide = 1;
        // Fills the whole table in both directions: a side is a friend to itself and an enemy to
        // all others. Side 1 and side 2 are therefore enemies, which the shield and capture tests
        // rely on.
        for (int32_t a = 0; a < SideCount; ++a)
            for (int32_t b = 0; b < SideCount; ++b) SideAttitudes[a][b] = a == b ? Attitude::Friend : Attitude::Enemy;
    }
    void TearDown() override {
        // These are globals that outlive a test. Several tests below switch them on, and a
        // leftover value would change the research rate or the garrison experience in a later
        // test.
        MultiplayerGame = false;
        StandaloneMission = false;
        // The hooks are given back while simHooks still exists, and before the base tears its own
        // part down.
        simGuard.reset();
        core::ResetTextTable();
        SimulationTest::TearDown();
    }

    // Picks the exclamations out of the recorded sound calls. rfind with position 0 matches at the
    // very start of the string, so a name that merely occurs later in a call does not count.
    std::vector<std::string> Said() {
        std::vector<std::string> found;
        for (const std::string& call : RecordHooks().Calls(fixtures::HookGroup::Sound)) {
            if (call.rfind("SayExclamation(", 0) == 0) found.push_back(call);
        }
        return found;
    }
    // The same filter over the script calls, leaving the raised events in the order they were
    // recorded.
    std::vector<std::string> Events() {
        std::vector<std::string> found;
        for (const std::string& call : RecordHooks().Calls(fixtures::HookGroup::Scripts)) {
            if (call.rfind("RaiseScriptEvent(", 0) == 0) found.push_back(call);
        }
        return found;
    }
    // Builds the text a recorded exclamation must equal as a whole, its fixed first number and two
    // closing zeros included. For object 7 and code 14 it gives "SayExclamation(2, #7, 14, 0, 0)".
    static std::string Say(const tmapobject& o, int32_t code) {
        return "SayExclamation(2, #" + std::to_string(o.id) + ", " + std::to_string(code) + ", 0, 0)";
    }
    // Turns each log entry into "text/kind", for example "built/4". Cutting a char16_t down to
    // char loses nothing here because the texts loaded in SetUp are plain ASCII.
    static std::vector<std::string> LogTexts() {
        std::vector<std::string> texts;
        for (const TDialogLog& entry : *MessageLog) {
            std::string s;
            for (char16_t c : entry.text) s += static_cast<char>(c);
            texts.push_back(s + "/" + std::to_string(entry.kind));
        }
        return texts;
    }
    // Side 1 gets NationA and any other side NationB, so the side passed in also settles the
    // nation.
    tclovek* Man(int32_t side, int32_t humanClass, int32_t x, int32_t y) {
        return Human({side, side == 1 ? tiny::NationA : tiny::NationB, x, y, 0}, humanClass);
    }

    // Declared before the guard on purpose of order: members are destroyed in reverse, so the
    // hooks outlive the guard that points to them.
    WorkSimHooks simHooks;
    std::optional<platform::ScopedDevice<SimHooks>> simGuard;
};

// ---- Healing

TEST_F(WorkStepsTest, HealingStopsAtAThousandAndTheHealerSpeaksThen) {
    // Speaking and earning are separate columns because they part ways: an ordinary step from 600
    // earns experience in silence, and the healer speaks just when the step reaches the limit.
    struct Case {
        int32_t lives;
        int32_t rate;
        int32_t after;
        bool speaks;
        bool earns;
    };
    // From 999 a rate of 5 would give 1004, which is cut to 1000 and still counts as work done. A
    // patient already at 1000 gives neither speech nor experience.
    const Case cases[] = {
        {999, 5, 1000, true, true},
        {1000, 5, 1000, false, false},
        {600, 5, 605, false, true},
        {0, 5, 0, false, false},  // no lives left: nothing to heal
    };
    tclovek* healer = Man(1, tiny::Scientist, 10, 10);
    tclovek* patient = Man(1, tiny::Soldier, 12, 10);
    ASSERT_NE(healer, nullptr);
    ASSERT_NE(patient, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lives);
        patient->lives = c.lives;
        healer->workRate = c.rate;
        healer->idleTicks = 30;
        // Taken anew for each row, since the same healer keeps what the earlier rows earned. The
        // check below asks whether the value rose, not by how much.
        const int32_t experience = healer->experience[4];
        // Without this the exclamation of the first row would still be found in the later ones.
        RecordHooks().ClearCalls();
        HealStep(*healer, *patient);
        EXPECT_EQ(patient->lives, c.after);
        EXPECT_EQ(Said(), c.speaks ? std::vector<std::string>{Say(*healer, 14)} : std::vector<std::string>{});
        EXPECT_EQ(healer->experience[4] > experience, c.earns);
    }
}

// The step adds 2 to 249 and ends at 251, past the limit of 250. One call must then do all of it:
// end the dying count, return the patient to idle, note the healer and drop the orders.
TEST_F(WorkStepsTest, ALyingPatientHealedAbove250GetsUpInThatStep) {
    tclovek* healer = Man(1, tiny::Scientist, 10, 10);
    tclovek* patient = Man(1, tiny::Soldier, 12, 10);
    ASSERT_NE(healer, nullptr);
    ASSERT_NE(patient, nullptr);
    patient->lives = 249;
    patient->dying = 40;
    patient->activity = 41;
    // An order is given so that the empty order list at the end proves the step cleared it.
    AddOrder(*patient, false)->letter = 'M';
    healer->workRate = 2;
    HealStep(*healer, *patient);
    EXPECT_EQ(patient->lives, 251);
    EXPECT_EQ(patient->dying, 0);
    EXPECT_EQ(patient->activity, actIdle);
    EXPECT_EQ(patient->tendedBy.get(), healer);
    EXPECT_EQ(Letters(*patient), "");
}

// A negative shield swallows a friend's work before any of it earns: -10 and a rate of 5 leave -5
// and no experience. From -3 the work fills the shield to 0, and the 2 points left over earn. For
// an enemy the 5 points go onto the shield and the healer gets no experience.
TEST_F(WorkStepsTest, FriendlyWorkFirstFillsANegativeShieldAndWorkOnOthersRaisesIt) {
    struct Case {
        const char* what;
        int32_t patientSide;
        int32_t shield;
        int32_t shieldAfter;
        bool earns;
    };
    const Case cases[] = {
        {"a friend's deep shield takes it all", 1, -10, -5, false},
        {"a friend's shallow shield fills to 0, then it counts", 1, -3, 0, true},
        {"a friend without a shield", 1, 0, 0, true},
        {"an enemy's shield rises", 2, 0, 5, false},
    };
    tclovek* healer = Man(1, tiny::Scientist, 10, 10);
    ASSERT_NE(healer, nullptr);
    healer->workRate = 5;
    int32_t x = 14;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tclovek* patient = Man(c.patientSide, tiny::Soldier, x, 10);
        // The earlier patients stay on the map, so each new one stands two hexes further on: 14,
        // 16, 18, 20.
        x += 2;
        ASSERT_NE(patient, nullptr);
        // Far enough below 1000 that a rate of 5 is never cut off by the limit, so the shield
        // alone decides the outcome.
        patient->lives = 600;
        patient->expShield = c.shield;
        const int32_t experience = healer->experience[4];
        HealStep(*healer, *patient);
        EXPECT_EQ(patient->expShield, c.shieldAfter);
        EXPECT_EQ(healer->experience[4] > experience, c.earns);
        EXPECT_EQ(healer->idleTicks, 0);
    }
}

// ---- Repair of vehicles

TEST_F(WorkStepsTest, AMechanicCapturesAnEnemysDriverlessManualVehicleOnItsFirstRepairStep) {
    tclovek* mechanic = Man(1, tiny::Mechanic, 10, 10);
    tvehicle* v = Vehicle({2, tiny::NationB, 14, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(mechanic, nullptr);
    ASSERT_NE(v, nullptr);
    tclovek* driver = v->driver.get();
    ASSERT_NE(driver, nullptr);
    // Both ends of the link are cut before the driver is removed. The vehicle is then truly empty,
    // and neither object points to the other.
    v->driver = nullptr;
    driver->container = nullptr;
    RemoveGameObject(*driver, false);
    v->lives = 600;
    mechanic->workRate = 840;  // 2 lives a step at DEFEND 420
    RepairVehicleStep(*mechanic, *v);
    // The vehicle ends on the mechanic's side, yet its shield rose by the 2 lives as an enemy's
    // does. The step therefore has to judge the work by the side the vehicle had before the
    // capture.
    EXPECT_EQ(v->side, 1);
    EXPECT_EQ(v->lives, 602);
    EXPECT_EQ(v->expShield, 2);  // the work was on an enemy's vehicle
}

// The rate is 840 in each row. Over a defence of 420 it gives 2 lives, so 250 becomes 252; over a
// defence of 0, taken as 1, it gives 840, and 1090 is cut to 1000. Either result passes 250, which
// ends the burning.
TEST_F(WorkStepsTest, ABurningVehicleRepairedAbove250IsBackAndItsTaskIsTold) {
    struct Case {
        const char* what;
        int32_t defend;
        int32_t task;
        int32_t after;
    };
    const Case cases[] = {
        {"DEFEND 420", 420, 0, 252},
        {"DEFEND 0 counts as 1", 0, 0, 1000},
        {"a mechanic of a group task", 420, 7, 252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DefVehicles.chassis[tiny::SmallChassis].defence = c.defend;
        tclovek* mechanic = Man(1, tiny::Mechanic, 10, 10);
        tvehicle* v =
            Vehicle({1, tiny::NationA, 14, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        ASSERT_NE(mechanic, nullptr);
        ASSERT_NE(v, nullptr);
        // A handle other than 0 makes the mechanic a member of a task; with 0 the repaired hook
        // must stay silent.
        mechanic->taskHandle = c.task;
        mechanic->workRate = 840;
        v->lives = 250;
        v->dying = 12;
        AddOrder(*v, false)->letter = 'U';
        // Clears what the earlier row, and the making of these two objects, left in the record.
        RecordHooks().ClearCalls();
        simHooks.repaired.clear();
        RepairVehicleStep(*mechanic, *v);
        EXPECT_EQ(v->lives, c.after);
        EXPECT_EQ(v->dying, 0);
        EXPECT_EQ(Letters(*v), "");
        EXPECT_EQ(v->side, 1);
        // Event 59 must come exactly once and carry the vehicle's number, whether or not the
        // mechanic has a task.
        EXPECT_EQ(Events(), std::vector<std::string>{"RaiseScriptEvent(59, " + std::to_string(v->id) + ")"});
        EXPECT_EQ(simHooks.repaired, c.task != 0 ? std::vector<std::string>{"#" + std::to_string(mechanic->id) + " #" +
                                                                            std::to_string(v->id)}
                                                 : std::vector<std::string>{});
        // Both objects go at the end of a row because the next row puts new ones on the same
        // hexes.
        RemoveGameObject(*v, false);
        RemoveGameObject(*mechanic, false);
    }
}

// A dying count below 0 marks a wreck, unlike the 12 of the burning vehicle above, which can still
// be saved. The step also takes any map object, so it must turn a human away itself.
TEST_F(WorkStepsTest, AWreckOrAHumanIsNotRepaired) {
    tclovek* mechanic = Man(1, tiny::Mechanic, 10, 10);
    tclovek* human = Man(1, tiny::Soldier, 12, 10);
    tvehicle* wreck =
        Vehicle({1, tiny::NationA, 16, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(mechanic, nullptr);
    ASSERT_NE(human, nullptr);
    ASSERT_NE(wreck, nullptr);
    mechanic->workRate = 840;
    mechanic->idleTicks = 9;
    human->lives = 600;
    wreck->lives = 600;
    wreck->dying = -3;
    RepairVehicleStep(*mechanic, *human);
    RepairVehicleStep(*mechanic, *wreck);
    EXPECT_EQ(human->lives, 600);
    EXPECT_EQ(wreck->lives, 600);
    // An accepted step sets the worker's idle count to 0. The 9 still standing shows that both
    // calls gave up before that point.
    EXPECT_EQ(mechanic->idleTicks, 9);
}

// ---- Construction and repair of buildings

TEST_F(WorkStepsTest, TheLivesOfABuildingSiteFollowItsProgress) {
    struct Case {
        const char* what;
        bool upgrade;
        int32_t lives, maxLives;
        int32_t livesAfter, maxAfter;
    };
    // The step brings progress to one half. A new building gets half of 1000 as its limit and as
    // its lives. An upgrade keeps its limit of 1000 and adds the same 500 to the 100 lives it had:
    // 600.
    const Case cases[] = {
        {"a new building: half done, 500 lives of 500", false, 1, 1, 500, 500},
        {"an upgrade keeps its limit", true, 100, 1000, 600, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This rule tells the two kinds of site apart: -1 stands for a building raised from
        // nothing, another value names the building it grows out of.
        DefBuildings.building[tiny::Lab].upgradedFrom = c.upgrade ? 6 : -1;
        tclovek* engineer = Man(1, tiny::Engineer, 10, 10);
        tbuilding* site = Building({1, tiny::NationA, 20, 20, 0}, tiny::Lab);
        ASSERT_NE(engineer, nullptr);
        ASSERT_NE(site, nullptr);
        const int32_t rate = EngineeringRate(*engineer);
        site->activity = actUnderConstruction;
        // Twice the engineer's own rate, so that a single step lands exactly on the half whatever
        // that rate is.
        site->activityValue1 = 2 * rate;
        site->activityValue2 = 0;
        site->lives = c.lives;
        site->maxLives = static_cast<int16_t>(c.maxLives);
        engineer->idleTicks = 5;
        RecordHooks().ClearCalls();
        ConstructionStep(*engineer, *site);
        EXPECT_EQ(site->activityValue2, rate);
        EXPECT_EQ(site->lives, c.livesAfter);
        EXPECT_EQ(site->maxLives, c.maxAfter);
        // initialLives has to move along with the lives on a site, in the new building and in the
        // upgrade alike.
        EXPECT_EQ(site->initialLives, c.livesAfter);
        EXPECT_EQ(engineer->idleTicks, 0);
        EXPECT_TRUE(Said().empty());
        RemoveGameObject(*site, false);
        RemoveGameObject(*engineer, false);
    }
}

TEST_F(WorkStepsTest, TheLastConstructionStepStopsAtTheTotalAndIsAnnounced) {
    tclovek* engineer = Man(1, tiny::Engineer, 10, 10);
    tbuilding* site = Building({1, tiny::NationA, 20, 20, 0}, tiny::Lab);
    ASSERT_NE(engineer, nullptr);
    ASSERT_NE(site, nullptr);
    TakeStatsSample(true);
    site->activity = actUnderConstruction;
    site->activityValue1 = 1000;
    // One point short of the total, so the step finishes the work and its rate must be cut to fit:
    // the progress ends at 1000 and not beyond.
    site->activityValue2 = 999;
    site->lives = 999;
    site->maxLives = 999;
    ConstructionStep(*engineer, *site);
    EXPECT_EQ(site->activityValue2, 1000);
    EXPECT_EQ(site->lives, 1000);
    EXPECT_EQ(Said(), std::vector<std::string>{Say(*engineer, 10)});
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"built/4"});
    ASSERT_NE(StatsHistory[1], nullptr);
    ASSERT_FALSE(StatsHistory[1]->empty());
    RecordHooks().ClearCalls();
    // The site stands at its total now. The log was not cleared, so a size of 1 means that the
    // second call added no line.
    ConstructionStep(*engineer, *site);  // done: nothing more
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(LogTexts().size(), 1u);
}

// With skill 3 a building of level 1 goes to 2, then 3, and stays there. An engineer with skill 0
// does not pull a level 1 building down, so the skill limits the rise and never lowers the level.
TEST_F(WorkStepsTest, AFullBuildingRisesALevelAStepUpToItsEngineersSkill) {
    struct Case {
        int32_t skill;
        int32_t level;
        std::vector<int32_t> levels;  // after each of four steps
    };
    const Case cases[] = {
        {3, 1, {2, 3, 3, 3}},
        {10, 9, {10, 10, 10, 10}},
        {0, 1, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        tclovek* engineer = Man(1, tiny::Engineer, 10, 10);
        tbuilding* b = Building({1, tiny::NationA, 20, 20, 0}, tiny::Lab);
        ASSERT_NE(engineer, nullptr);
        ASSERT_NE(b, nullptr);
        engineer->skillLevel[2] = static_cast<uint8_t>(c.skill);
        b->level = static_cast<uint8_t>(c.level);
        // Full lives are what turns the step to the level; the next test starts from 400 lives and
        // sees the lives rise instead.
        b->lives = b->maxLives;
        std::vector<int32_t> levels;
        for (int32_t i = 0; i < 4; ++i) {
            RepairBuildingStep(*engineer, b);
            levels.push_back(b->level);
            EXPECT_EQ(b->lives, b->maxLives);
        }
        EXPECT_EQ(levels, c.levels);
        RemoveGameObject(*b, false);
        RemoveGameObject(*engineer, false);
    }
}

TEST_F(WorkStepsTest, RepairOfADamagedBuildingAddsRateTimes35OverItsDefense) {
    tclovek* engineer = Man(1, tiny::Engineer, 10, 10);
    tbuilding* b = Building({1, tiny::NationA, 20, 20, 0}, tiny::Lab);
    ASSERT_NE(engineer, nullptr);
    ASSERT_NE(b, nullptr);
    const int32_t rate = EngineeringRate(*engineer);
    b->lives = 400;
    b->initialLives = 300;
    RepairBuildingStep(*engineer, b);
    // The product comes first and the division drops the remainder: a rate of 30 gives 1050 / 510
    // = 2 lives. Dividing first would give 0 for the factor 35 / 510 and no repair at all.
    EXPECT_EQ(b->lives, 400 + rate * 35 / 510);  // the lab's DEFENSE
    // It started at 300, below the lives, and must be brought level with them by the repair.
    EXPECT_EQ(b->initialLives, b->lives);
    RepairBuildingStep(*engineer, nullptr);  // nothing to work on
}

// ---- Research, production and garrison duty

TEST_F(WorkStepsTest, AScientistOfNationOneResearchesATenthFasterInAMultiplayerGameButEarnsThePlainRate) {
    struct Case {
        const char* what;
        bool multiplayer;
        int32_t side;
        int32_t added;
    };
    // The tenth is added when both conditions hold: 10 + 10 / 10 = 11. Dropping either the nation
    // or the multiplayer game leaves the plain 10.
    const Case cases[] = {
        {"nation 1 in a multiplayer game", true, 1, 11},
        {"nation 2 in a multiplayer game", true, 2, 10},
        {"nation 1 alone", false, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MultiplayerGame = c.multiplayer;
        tclovek* scientist = Man(c.side, tiny::Soldier, 10, 10);
        tclovek* twin = Man(c.side, tiny::Soldier, 12, 10);
        // The side number serves as the nation number too, so side 1 has a lab of nation 1.
        tbuilding* lab = Building({c.side, c.side, 20, 20, 0}, tiny::Lab);
        ASSERT_NE(scientist, nullptr);
        ASSERT_NE(twin, nullptr);
        ASSERT_NE(lab, nullptr);
        scientist->skillLevel[4] = 9;  // 5 x 1.08^9 = 9.995
        twin->skillLevel[4] = 9;
        // The twin starts with the same experience, base skill and skill level, so that equal
        // awards must leave both with equal experience.
        twin->experience = scientist->experience;
        twin->baseSkill = scientist->baseSkill;
        // 9.995 has to come out as 10, not 9; the expected 11 and the twin's award both rest on
        // it.
        ASSERT_EQ(ScientificRate(*scientist), 10);
        // 100 of 500 leaves room for the step, so neither 10 nor 11 is cut off by the total.
        lab->activityValue1 = 500;
        lab->activityValue2 = 100;
        lab->idleTicks = 40;
        ResearchStep(*scientist, *lab);
        // The twin is paid directly for 10 points. Equal experience afterwards shows that the
        // extra point of nation 1 went into the research and not into the scientist's reward.
        AwardResearchExperience(twin, 10);
        EXPECT_EQ(lab->activityValue2, 100 + c.added);
        EXPECT_EQ(scientist->experience[4], twin->experience[4]);
        EXPECT_EQ(lab->idleTicks, 0);
        RemoveGameObject(*lab, false);
        RemoveGameObject(*twin, false);
        RemoveGameObject(*scientist, false);
    }
}

TEST_F(WorkStepsTest, FinishedResearchAndProductionAreAnnouncedUnlessQuiet) {
    tclovek* worker = Man(1, tiny::Mechanic, 10, 10);
    tbuilding* b = Building({1, tiny::NationA, 20, 20, 0}, tiny::Factory);
    ASSERT_NE(worker, nullptr);
    ASSERT_NE(b, nullptr);
    struct Case {
        const char* what;
        // The step is held as a function so that all three rows share one body. The lambdas refer
        // to worker and b above, which live until the test ends.
        std::function<void()> step;
        std::vector<std::string> said;
        std::vector<std::string> log;
    };
    // Research speaks with code 12 and logs kind 3, production speaks with 13 and logs kind 5.
    // Quiet production does neither, yet its progress must still reach the total.
    const Case cases[] = {
        {"research", [&] { ResearchStep(*worker, *b); }, {Say(*worker, 12)}, {"researched/3"}},
        {"production", [&] { ProductionStep(*worker, *b, false); }, {Say(*worker, 13)}, {"produced/5"}},
        {"quiet production", [&] { ProductionStep(*worker, *b, true); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMessageLog();
        RecordHooks().ClearCalls();
        b->activityValue1 = 100;
        b->activityValue2 = 99;
        c.step();
        EXPECT_EQ(b->activityValue2, 100);
        EXPECT_EQ(Said(), c.said);
        EXPECT_EQ(LogTexts(), c.log);
        // A further call at the total must leave the value at 100.
        c.step();
        EXPECT_EQ(b->activityValue2, 100);
    }
}

TEST_F(WorkStepsTest, GarrisonDutyEarnsOnlyInAMultiplayerGameOrAStandaloneMission) {
    struct Case {
        bool multiplayer;
        bool standalone;
        bool earns;
    };
    tclovek* guard = Man(1, tiny::Soldier, 10, 10);
    tbuilding* b = Building({1, tiny::NationA, 20, 20, 0}, tiny::Bunker);
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(b, nullptr);
    // Either flag alone is enough to earn; with both off the guard serves for nothing.
    for (const Case& c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.multiplayer) + " " + std::to_string(c.standalone));
        MultiplayerGame = c.multiplayer;
        StandaloneMission = c.standalone;
        guard->idleTicks = 12;
        const int32_t experience = guard->experience[1];
        GarrisonStep(*guard, *b);
        EXPECT_EQ(guard->experience[1] > experience, c.earns);
        // The idle count goes back to 0 in the row without experience as well, so the two effects
        // do not hang together.
        EXPECT_EQ(guard->idleTicks, 0);
    }
}

}  // namespace
}  // namespace sim

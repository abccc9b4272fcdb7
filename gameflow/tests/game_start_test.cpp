// The start of a single mission: its phases in order with recorders behind them, the loading statuses, the tick
// counter after the load, what a failing step leaves behind, and the reset's unlinking of the packs it forgets.
#include "gameflow/game_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/task_table.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_end.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "gameflow/mission_start.h"
#include "platform/scoped_hook.h"
#include "script/mission_result.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/side_options.h"

namespace flow {
namespace {

using Log = std::vector<std::string>;

// Notes two of the hooks in the caller's log. The AfterStart entry gets the suffix " (starting)"
// when StartInProgress is set at the moment of the call, so a log comparison also checks when the
// flag is cleared.
class RecordingStartHooks final : public GameFlowHooks {
public:
    explicit RecordingStartHooks(Log& log) : log_(log) {}
    void AfterStart() override { log_.push_back(std::string("AfterStart") + (StartInProgress ? " (starting)" : "")); }
    void FirstCleanupHook() override { log_.push_back("Cleanup"); }

private:
    Log& log_;
};

class GameStartTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        StartInProgress = false;
        GameResult = 0;
    }
    // Empties the pack names because ResetGameState unlinks the pack that MissionSpeechPack names:
    // a name left here would give a later test an unlink it did not cause.
    void TearDown() override {
        StartInProgress = false;
        MissionSpeechPack.clear();
        GroundPakName.clear();
        WorldTest::TearDown();
    }
    // The start's phases noted in the log; the load sets the map's tick and, when `failAt` names a phase, that
    // phase fails.
    StartCalls Recorders(const std::string& failAt = "") {
        // The returned step holds copies of failAt and the name pointer, since it runs after
        // Recorders has returned; the names passed in are string literals, so the pointer stays
        // valid. Each step logs before it throws, so a failing phase still shows in the log.
        auto step = [this, failAt](const char* name) {
            return [this, failAt, name] {
                log.push_back(name);
                if (failAt == name) throw std::runtime_error(std::string(name) + " failed");
            };
        };
        return StartCalls{
            step("ResetGameState"),
            [this, failAt](std::string_view mission) {
                log.push_back("StartMission " + std::string(mission));
                // Any value but 0 would do: a tick of 0 after the start then has to come from a
                // later phase.
                world::CurrentTick = 77;  // the map's TICK
                if (failAt == "StartMission") throw std::runtime_error("map.txt: damaged at line 1");
            },
            [this, failAt] {
                // This phase runs the real ResetMissionState, which puts the tick back from 77 to
                // 0. It has no failure branch, so passing its name as failAt makes nothing fail.
                log.push_back("ResetMissionState");
                ResetMissionState();
            },
            step("PrepareLoadedGame"),
        };
    }

    // Declared before the hooks and the status recorder because they write to it: members are
    // destroyed in reverse order, so the log outlives them both.
    Log log;
    RecordingStartHooks hooks{log};
    platform::ScopedDevice<GameFlowHooks> hooksScope{CurrentGameFlowHooks, SetGameFlowHooks, &hooks};
    platform::ScopedHook<LoadingStatusHook> status{SetLoadingStatusHook,
                                                   [this](int32_t n) { log.push_back("status " + std::to_string(n)); }};
};

TEST_F(GameStartTest, ThePhasesComeInOrderAndTheTickStartsAtZero) {
    StartMissionGame("m", Recorders());
    // AfterStart comes while the flag is still set, and status 435 follows as the last entry.
    EXPECT_EQ(log, (Log{"ResetGameState", "StartMission m", "ResetMissionState", "PrepareLoadedGame",
                        "AfterStart (starting)", "status 435"}));
    EXPECT_EQ(world::CurrentTick, 0);
    EXPECT_FALSE(StartInProgress);
}

TEST_F(GameStartTest, AFailedStartPassesItsErrorOnAndLeavesTheFlagClearAndTheWorldClean) {
    // Fails one phase per round: before the load, in the load after the tick has become 77, and
    // after the mission reset.
    for (const char* failAt : {"ResetGameState", "StartMission", "PrepareLoadedGame"}) {
        SCOPED_TRACE(failAt);
        log.clear();
        // Stays empty if StartMissionGame swallows the exception, so the check below proves that
        // the error reaches the caller.
        std::string error;
        try {
            StartMissionGame("m", Recorders(failAt));
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(StartInProgress);
        EXPECT_FALSE(world::GameRunning);
        // An assertion that ends the test, because back() on an empty log is undefined.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "Cleanup");
        EXPECT_EQ(std::count(log.begin(), log.end(), "status 435"), 0);

        // The next start works.
        log.clear();
        StartMissionGame("m", Recorders());
        EXPECT_EQ(log.back(), "status 435");
        EXPECT_EQ(world::CurrentTick, 0);
    }
}

// The first reset unlinks the named pack and empties the name; the second finds no name and sends
// nothing, which leaves a single "unlink amam05" from two calls.
TEST_F(GameStartTest, TheResetUnlinksThePacksItForgetsOnce) {
    Log links;
    platform::ScopedHook speech(SetSpeechPackLinkHook, [&links](const std::string& name, bool link) {
        links.push_back((link ? "link " : "unlink ") + name);
    });
    MissionSpeechPack = "amam05";
    GameResult = 4;
    zorl::SavedAndLoaded = true;
    StoreOutputFile = "Missions\\m\\out.txt";
    ResetGameState();
    ResetGameState();
    EXPECT_EQ(links, Log{"unlink amam05"});
    EXPECT_TRUE(MissionSpeechPack.empty());
    EXPECT_TRUE(GroundPakName.empty());
    EXPECT_EQ(GameResult, 0);
    EXPECT_FALSE(zorl::SavedAndLoaded);
    EXPECT_TRUE(StoreOutputFile.empty());
}

TEST_F(GameStartTest, ThePreparationShowsItsStatusAndSetsTheGameRunning) {
    MakeFlatMap(6, 4);
    // Both flags start opposite to the expected result, so the checks below can pass only if
    // PrepareLoadedGame changes them.
    world::GameRunning = false;
    CampaignMode = true;
    PrepareLoadedGame();
    EXPECT_EQ(log, Log{"status 434"});
    EXPECT_TRUE(world::GameRunning);
    EXPECT_FALSE(CampaignMode);
    // Switched off by hand, as this fixture's own TearDown does not touch the flag.
    world::GameRunning = false;
}

TEST_F(GameStartTest, TheResetAfterTheLoadStartsTheClockAndTakesTheUnitsOutOfTheirGroupTasks) {
    fixtures::LoadTinyRules();
    MakeFlatMap(8, 6);
    world::tclovek& human = fixtures::MakeHuman({.side = 1, .nation = 1, .x = 3, .y = 3}, 1);
    human.taskHandle = 12;
    // A task the map's start left behind.
    ai::McTaskSlot& task = ai::McTasks.slots[0];
    // Takes a real handle, so that the reset has both a used slot and an advanced handle counter
    // to clear.
    task.handle = ai::McAllocate();
    task.kind = ai::McKind::Custom;
    world::CurrentTick = 77;
    world::CurrentCampaign = 2;
    ResetMissionState();
    EXPECT_EQ(world::CurrentTick, 0);
    EXPECT_EQ(human.taskHandle, 0);
    EXPECT_FALSE(ai::McExists(256));
    EXPECT_EQ(ai::McTasks.highWater, 0);
    // Handle numbering begins again at 256 after the reset, so a mission's handles do not depend
    // on the one before.
    EXPECT_EQ(ai::McAllocate(), 256);
    // Drops the handle that the check above has just allocated.
    ai::McClearAll();
    EXPECT_EQ(CampaignNation, 2);
    // Campaign 2 gave nation 2, but campaign 4 gives 0 and not 4; the earlier 2 must not survive
    // either.
    world::CurrentCampaign = 4;
    ResetMissionState();
    EXPECT_EQ(CampaignNation, 0);
}

TEST_F(GameStartTest, TheOneTimeSetUpRunsInItsOrder) {
    auto note = [this](const char* name) { return [this, name] { log.push_back(name); }; };
    // The calls are filled in by position, so these names must keep the order in which
    // GameInitCalls declares its members. Statuses 429 and 425 in the expected log are not among
    // them: they come from GameInitOnce through the status hook.
    const GameInitCalls calls{
        note("loadGameOptions"),  note("loadGameRules"),        note("loadCampaign"),       note("loadTextLists"),
        note("initMinimap"),      note("loadGameGraphics"),     note("initMovementTables"), note("clearCommandQueue"),
        note("createMouseLayer"), note("createScratchPicture"), note("resetScripts"),       note("loadExtraOptions"),
        note("initGameView"),     note("listExplosionSounds"),
    };
    // Each option is set on a different side, up to side 8, so a reset that misses a table or
    // stops short of that side fails a check below.
    world::SideHoldMode[2] = 1;
    world::SideWoundedRetreat[3] = 1;
    world::SideNonSoldierRetreat[4] = 1;
    world::SideVehicleRetreat[8] = 1;
    world::ViewOrigin.x = 50;
    GameInitOnce(calls);
    EXPECT_EQ(log,
              (Log{"loadGameOptions", "status 429", "loadGameRules", "loadCampaign", "loadTextLists", "initMinimap",
                   "status 425", "loadGameGraphics", "initMovementTables", "clearCommandQueue", "createMouseLayer",
                   "createScratchPicture", "resetScripts", "loadExtraOptions", "initGameView", "listExplosionSounds"}));
    EXPECT_EQ(world::ViewOrigin.x, 0);
    EXPECT_EQ(world::ViewOrigin.width2, 100);
    EXPECT_EQ(world::ViewOrigin.height2, 100);
    EXPECT_EQ(world::SideHoldMode[2], 0);
    EXPECT_EQ(world::SideWoundedRetreat[3], 0);
    EXPECT_EQ(world::SideNonSoldierRetreat[4], 0);
    EXPECT_EQ(world::SideVehicleRetreat[8], 0);
}

}  // namespace
}  // namespace flow

// The game tick: the exact order of its steps with recorders behind every call and hook, what the frozen world, the
// switched-off script step, the fifth ticks and the end test change in it, the mission results the end test reads,
// the headless tick of the tests keeping the tick's order, and the hash that follows the game result.
#include "gameflow/game_tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gameflow/flow_cells.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_hash.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "script/script_game_state.h"
#include "script/values.h"
#include "tests/fixtures/headless_tick.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"

namespace flow {
namespace {

using Log = std::vector<std::string>;

// The stamp is read when the step runs, not when the recorder is built, so a log line shows on
// which side of the counter's increment the step fell. In a tick that starts at 4, a step before
// the increment is logged as "ZORL_tick@4" and one after it as "WorldTick@5".
std::string At(const std::string& name) {
    return name + "@" + std::to_string(world::CurrentTick);
}

// Every hook of the game flow noted in the log with the tick it saw.
class RecordingFlowHooks final : public GameFlowHooks {
public:
    explicit RecordingFlowHooks(Log& log) : log_(log) {}
    void UpdateWind() override { log_.push_back(At("UpdateWind")); }
    void ViewTick() override { log_.push_back(At("ViewTick")); }
    void ViewMouseHandling() override { log_.push_back(At("ViewMouseHandling")); }
    void ForcedMusicStep() override { log_.push_back(At("ForcedMusicStep")); }
    void PlayQueuedScriptSound() override { log_.push_back(At("PlayQueuedScriptSound")); }
    void EnvironmentSoundsTick() override { log_.push_back(At("EnvironmentSoundsTick")); }

private:
    // Held by reference, so the log has to outlive the recorder; the tests declare the log first
    // for this reason.
    Log& log_;
};

// Every call of the tick noted likewise; the names of the simulation's calls are those of the headless tick.
GameTickCalls RecordingCalls(Log& log) {
    // Two lambdas are nested here: the outer one takes a name and returns the function that logs
    // it. The inner one keeps a reference to the caller's log and a pointer to a string literal,
    // so it stays usable after this function returns, for as long as the log lives.
    auto note = [&log](const char* name) { return [&log, name] { log.push_back(At(name)); }; };
    // The recorders are matched to the members of GameTickCalls by position alone. They all come
    // from the same lambda, so two names in the wrong order would still compile and would only
    // show up as a wrong log.
    return GameTickCalls{
        note("ApplyGameOptions"),
        note("ZORL_tick"),
        note("McTick"),
        note("RunTickCommands"),
        note("GrowGrassStep"),
        note("WorldTick"),
        note("ChargesTick"),
        note("DelayedEventsTick"),
        note("LivesTick"),
        note("CorpseTick"),
        note("UpdateSideContacts"),
        note("TickSeeingPlaces"),
        note("RemoveDestroyedObjects"),
        note("UpdateMessageLines"),
        note("SyncTraceStep"),
        note("SyncVoteStep"),
    };
}

// [code, text] or any other value as the scripts' mission_result.
void SetMissionResult(const std::function<void(zorl::tvar&)>& fill) {
    // The scripts' state is global and several tests set it in a loop, so the earlier value is
    // finalized before fill writes the next one. A fill that does nothing leaves the result as
    // finalize_var left it, which the "empty" case of the end test relies on.
    zorl::tvar& v = zorl::ScriptGameState.missionResult;
    zorl::finalize_var(v);
    fill(v);
}
// Builds the list from the front, handing the same cursor, null at first, to each append. With no
// values the result is still a list, but an empty one, which is a different case from a variable
// that was never filled.
void ResultList(zorl::tvar& v, std::initializer_list<int32_t> values) {
    zorl::set_var_empty_list(v);
    zorl::ListNode* cursor = nullptr;
    for (const int32_t n : values) zorl::list_append_int(v, cursor, n);
}

// Gives each test a fresh world, fresh flow cells and a clock that moves only when the test moves
// it. A test can then set a single switch or result and put a change in the log down to that.
class GameTickTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        core::ResetCells(FlowStateCells());
        // These three are set by hand in addition to the reset of the cells. A countdown or switch
        // left by an earlier test would add or remove steps in the log.
        MusicCountdown = 0;
        ScriptTickOff = false;
        LastMouseHandling = 0;
        // With the last handling at 0, a clock at 1000 is already well past the handling period,
        // so the first tick of a test does handle the mouse.
        clock.Set(1000);
    }
    void TearDown() override {
        // A mission result left in the global script state would end the first tick of a later
        // test, so it is cleared here, before the base fixture takes the world down.
        zorl::ClearScriptGameState();
        core::ResetCells(FlowStateCells());
        MusicCountdown = 0;
        ScriptTickOff = false;
        WorldTest::TearDown();
    }

    // Declared before the guard that holds its address: members are destroyed in reverse order, so
    // the guard goes while the clock still exists.
    platform::FakeClock clock;
    platform::ScopedDevice<platform::Clock> clockGuard{platform::CurrentClock, platform::SetClock, &clock};
};

// Compares whole logs, so a missing, extra, swapped or wrongly stamped step fails the case. The
// grass cases show that the fifth tick is judged on the counter after its increment: starting from
// 4 or 9 grows grass at 5 or 10, while starting from 5 goes to 6 and grows none.
TEST_F(GameTickTest, StepsRunInTheirOrderAndFrozenSwitchedOffOrEndedTicksLeaveTheirPartsOut) {
    // The part of a tick from 4 that runs after the increment and stops when the world is frozen,
    // with hooks and simulation calls interleaved. The grass step is left out because the cases
    // place it in front themselves.
    const Log worldSteps5 = {"UpdateWind@5",
                             "ViewMouseHandling@5",
                             "WorldTick@5",
                             "ChargesTick@5",
                             "DelayedEventsTick@5",
                             "LivesTick@5",
                             "CorpseTick@5",
                             "ViewTick@5",
                             "UpdateSideContacts@5",
                             "TickSeeingPlaces@5",
                             "EnvironmentSoundsTick@5",
                             "RemoveDestroyedObjects@5"};
    auto concat = [](std::initializer_list<Log> parts) {
        Log all;
        for (const Log& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // The closing steps run in a frozen tick too, but there the counter has not moved, so they
    // carry 4 instead of 5.
    const Log tail4 = {"UpdateMessageLines@4", "SyncTraceStep@4", "SyncVoteStep@4"};
    const Log tail5 = {"UpdateMessageLines@5", "SyncTraceStep@5", "SyncVoteStep@5"};
    // The field tick is the counter before the call and tickAfter the counter once it returns; the
    // two are equal for a tick that is frozen or ended by a result.
    struct Case {
        const char* name;
        int32_t tick;
        std::function<void()> setUp;
        Log expected;
        int32_t tickAfter;
    } cases[] = {
        {"a full tick onto a fifth tick", 4, [] {},
         concat({{"ZORL_tick@4", "McTick@4", "PlayQueuedScriptSound@4", "RunTickCommands@4", "GrowGrassStep@5"},
                 worldSteps5,
                 tail5}),
         5},
        {"tick 1 applies the options; the countdown running out forces a music step; no grass at 2",
         1,
         [] { MusicCountdown = 1; },
         {"ApplyGameOptions@1",
          "ZORL_tick@1",
          "McTick@1",
          "ForcedMusicStep@1",
          "PlayQueuedScriptSound@1",
          "RunTickCommands@1",
          "UpdateWind@2",
          "ViewMouseHandling@2",
          "WorldTick@2",
          "ChargesTick@2",
          "DelayedEventsTick@2",
          "LivesTick@2",
          "CorpseTick@2",
          "ViewTick@2",
          "UpdateSideContacts@2",
          "TickSeeingPlaces@2",
          "EnvironmentSoundsTick@2",
          "RemoveDestroyedObjects@2",
          "UpdateMessageLines@2",
          "SyncTraceStep@2",
          "SyncVoteStep@2"},
         2},
        {"grass again at tick 10",
         9,
         [] {},
         {"ZORL_tick@9",
          "McTick@9",
          "PlayQueuedScriptSound@9",
          "RunTickCommands@9",
          "GrowGrassStep@10",
          "UpdateWind@10",
          "ViewMouseHandling@10",
          "WorldTick@10",
          "ChargesTick@10",
          "DelayedEventsTick@10",
          "LivesTick@10",
          "CorpseTick@10",
          "ViewTick@10",
          "UpdateSideContacts@10",
          "TickSeeingPlaces@10",
          "EnvironmentSoundsTick@10",
          "RemoveDestroyedObjects@10",
          "UpdateMessageLines@10",
          "SyncTraceStep@10",
          "SyncVoteStep@10"},
         10},
        {"a countdown above 1 only counts",
         5,
         [] { MusicCountdown = 3; },
         {"ZORL_tick@5", "McTick@5", "PlayQueuedScriptSound@5", "RunTickCommands@5", "UpdateWind@6",
          "ViewMouseHandling@6", "WorldTick@6", "ChargesTick@6", "DelayedEventsTick@6", "LivesTick@6", "CorpseTick@6",
          "ViewTick@6", "UpdateSideContacts@6", "TickSeeingPlaces@6", "EnvironmentSoundsTick@6",
          "RemoveDestroyedObjects@6", "UpdateMessageLines@6", "SyncTraceStep@6", "SyncVoteStep@6"},
         6},
        {"frozen: the commands and the message lines still run, the tick stays, no group task", 4,
         [] { world::WorldFrozen = true; },
         concat({{"ZORL_tick@4", "PlayQueuedScriptSound@4", "RunTickCommands@4"}, tail4}), 4},
        {"the script step switched off: neither the scripts nor the group tasks", 4, [] { ScriptTickOff = true; },
         concat({{"PlayQueuedScriptSound@4", "RunTickCommands@4", "GrowGrassStep@5"}, worldSteps5, tail5}), 5},
        {"a mission result ends the tick before the commands",
         4,
         [] { SetMissionResult([](zorl::tvar& v) { ResultList(v, {11}); }); },
         {"ZORL_tick@4", "McTick@4"},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        RecordingFlowHooks hooks(log);
        // Declared after the log and the recorder, so it is destroyed before them at the end of
        // each pass, and the installed hook pointer does not outlast the object it points to.
        platform::ScopedDevice<GameFlowHooks> guard(CurrentGameFlowHooks, SetGameFlowHooks, &hooks);
        world::CurrentTick = c.tick;
        // Each case starts from the same defaults, since the cases before it may have frozen the
        // world, switched the scripts off or left a mission result.
        world::WorldFrozen = false;
        GameResult = 0;
        zorl::ClearScriptGameState();
        ScriptTickOff = false;
        MusicCountdown = 0;
        // A full period passes before each case, so the mouse handling is due every time. Where it
        // is missing from a log, the freeze or the mission result is the cause and not the clock.
        clock.Advance(MouseHandlingPeriod);
        // Has to come after the defaults above, which would otherwise wipe out what the case sets.
        c.setUp();
        GameTick(RecordingCalls(log));
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(world::CurrentTick, c.tickAfter);
    }
    // Reads what the last case left, as GameResult is zeroed at the start of every pass. The
    // mission result case therefore has to stay last in the table.
    EXPECT_EQ(GameResult, 11);
}

TEST_F(GameTickTest, TheMouseHandlingWaitsFiftyMillisecondsAndACommandThatFreezesStopsTheWorldSteps) {
    Log log;
    RecordingFlowHooks hooks(log);
    platform::ScopedDevice<GameFlowHooks> guard(CurrentGameFlowHooks, SetGameFlowHooks, &hooks);
    GameTickCalls calls = RecordingCalls(log);
    // Counts the handlings whatever their tick stamp, then empties the log so that the next call
    // sees only what was logged since.
    auto handled = [&] {
        int32_t n = 0;
        for (const std::string& line : log) n += line.rfind("ViewMouseHandling", 0) == 0;
        log.clear();
        return n;
    };
    GameTick(calls);
    EXPECT_EQ(handled(), 1);
    // The period runs from the last handling, not from the last tick, and reaching it exactly is
    // enough. With fifty milliseconds, the handling at 1000 is followed by none at 1049 and by the
    // next at 1050.
    clock.Advance(MouseHandlingPeriod - 1);
    GameTick(calls);
    EXPECT_EQ(handled(), 0);
    clock.Advance(1);
    GameTick(calls);
    EXPECT_EQ(handled(), 1);

    // Freezes the world in the middle of a tick, after the scripts and group tasks have run.
    // McTick is therefore still in the log, unlike in a tick that starts frozen, while the
    // increment and the world steps after the commands are left out.
    calls.runTickCommands = [&] {
        log.push_back(At("RunTickCommands"));
        world::WorldFrozen = true;
    };
    const int32_t tick = world::CurrentTick;
    GameTick(calls);
    // The expected stamps are built after the tick has run, so they match only because the counter
    // stayed where it was.
    EXPECT_EQ(log, (Log{At("ZORL_tick"), At("McTick"), At("PlayQueuedScriptSound"), At("RunTickCommands"),
                        At("UpdateMessageLines"), At("SyncTraceStep"), At("SyncVoteStep")}));
    EXPECT_EQ(world::CurrentTick, tick);
}

TEST_F(GameTickTest, TheDialogueSkipRequestLastsOnlyThroughADialogueOrAnInGameSequence) {
    struct Case {
        bool frozen;
        bool inGame;
        bool kept;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        world::WorldFrozen = c.frozen;
        zorl::ScriptGameState.inGameVideo = c.inGame;
        // Set again for each case, because the tick clears it when the world is neither frozen nor
        // in a sequence.
        zorl::ScriptGameState.dialogueSkipped = true;
        Log log;
        GameTick(RecordingCalls(log));
        EXPECT_EQ(zorl::ScriptGameState.dialogueSkipped, c.kept) << c.frozen << c.inGame;
    }
}

TEST_F(GameTickTest, TheEndTestReadsTheFirstElementOfANonEmptyList) {
    struct Case {
        const char* name;
        std::function<void(zorl::tvar&)> fill;
        int32_t result;
    } cases[] = {
        {"empty", [](zorl::tvar&) {}, 0},
        {"[]", [](zorl::tvar& v) { ResultList(v, {}); }, 0},
        {"an integer, not a list", [](zorl::tvar& v) { zorl::set_var_int(v, 11); }, 0},
        {"[11]", [](zorl::tvar& v) { ResultList(v, {11}); }, 11},
        {"[10, 0]",
         [](zorl::tvar& v) {
             ResultList(v, {10, 0});
         },
         10},
        {"[-1, 'lost']",
         [](zorl::tvar& v) {
             ResultList(v, {-1});
             // The list holds only the -1 at this point, so its first node is also its last and
             // the text goes in behind it. The end test must take the -1 and not be disturbed by a
             // second element of another type.
             zorl::ListNode* cursor = v.first;
             zorl::tvar text{};
             zorl::set_var_string(text, zorl::new_str_rec("lost"));
             zorl::list_append_var(v, cursor, text);
             zorl::finalize_var(text);
         },
         -1},
        {"[1]", [](zorl::tvar& v) { ResultList(v, {1}); }, 1},
        {"[2, 5]",
         [](zorl::tvar& v) {
             ResultList(v, {2, 5});
         },
         2},
        {"[0] goes on", [](zorl::tvar& v) { ResultList(v, {0}); }, 0},
    };
    for (const Case& c : cases) {
        SetMissionResult(c.fill);
        // The result is checked twice: first as computed straight from the script variable, then
        // as the tick stores it.
        EXPECT_EQ(ComputeGameResult(), c.result) << c.name;
        // A stored result other than 0 would keep the tick from testing again, and the previous
        // case's value would be read here.
        GameResult = 0;
        Log log;
        // The commands are logged before the counter rises, so the last check looks for them one
        // tick back: when the counter has gone from 0 to 1, the line is "RunTickCommands@0".
        GameTick(RecordingCalls(log));
        EXPECT_EQ(GameResult, c.result) << c.name;
        // An ended game stops at the end test; one that goes on reaches the commands.
        EXPECT_EQ(
            std::find(log.begin(), log.end(), "RunTickCommands@" + std::to_string(world::CurrentTick - 1)) != log.end(),
            c.result == 0)
            << c.name;
    }
}

// The 11 waiting in the mission result would be taken if the test ran again. The stored 4 only
// switches the end test off: the tick itself goes on, and the counter rises from 0 to 1.
TEST_F(GameTickTest, AResultOnceStoredIsNotTestedAgain) {
    GameResult = 4;
    SetMissionResult([](zorl::tvar& v) { ResultList(v, {11}); });
    Log log;
    GameTick(RecordingCalls(log));
    EXPECT_EQ(GameResult, 4);
    EXPECT_EQ(world::CurrentTick, 1);
}

// A requested end is carried out before the end test, even over a stored result, and only once: the next tick
// runs on.
TEST_F(GameTickTest, ARequestedEndEndsTheNextTickBeforeTheEndTest) {
    struct Case {
        const char* name;
        int32_t storedResult;
        int32_t missionResult;  // what the scripts' end test would give
    };
    const Case cases[] = {{"running", 0, 0}, {"a victory pending too", 0, 11}, {"already ended", 4, 0}};
    for (const Case& c : cases) {
        GameResult = c.storedResult;
        // A missionResult of 0 becomes the list [0], which the end test reads as a game that goes
        // on.
        SetMissionResult([&c](zorl::tvar& v) { ResultList(v, {c.missionResult}); });
        RequestGameEnd(-4);
        // Read anew for each case, because the second tick of the case before has moved the
        // counter on by one.
        const int32_t tick = world::CurrentTick;
        Log log;
        GameTick(RecordingCalls(log));
        EXPECT_EQ(GameResult, -4) << c.name;
        EXPECT_EQ(GameEndRequest, 0) << c.name;
        EXPECT_EQ(world::CurrentTick, tick) << c.name;
        // Has to be counted before the second tick, which logs its own commands into the same log.
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) { return line.rfind("RunTickCommands", 0) == 0; }),
                  0)
            << c.name;
        // Nothing pending: the stored result stops the end test, and the tick goes on to its commands.
        GameTick(RecordingCalls(log));
        // In the case with 11 pending this shows that the victory does not replace the requested
        // end on a later tick either.
        EXPECT_EQ(GameResult, -4) << c.name;
        EXPECT_EQ(world::CurrentTick, tick + 1) << c.name;
    }
}

TEST_F(GameTickTest, TheHashFollowsTheGameResult) {
    // The baseline for the whole test: each change has to move the hash away from this value, and
    // each reset has to bring it back exactly.
    const uint64_t running = GameStateHash();
    GameResult = 11;
    const uint64_t ended = GameStateHash();
    EXPECT_NE(ended, running);
    // The reset works through the table of flow cells, so a result that returns to 0 also shows
    // that GameResult is listed in that table.
    core::ResetCells(FlowStateCells());
    EXPECT_EQ(GameResult, 0);
    EXPECT_EQ(GameStateHash(), running);
    // A pending end request is battlefield state too.
    RequestGameEnd(-4);
    EXPECT_NE(GameStateHash(), running);
    core::ResetCells(FlowStateCells());
    EXPECT_EQ(GameEndRequest, 0);
    EXPECT_EQ(GameStateHash(), running);
}

// The headless tick the simulation's tests run must call the simulation as the game tick does: the same calls in
// the same order at the same ticks, frozen or not.
TEST_F(GameTickTest, TheHeadlessTickCallsTheSimulationInTheGameTicksOrder) {
    // The names of the headless steps pick out which lines of the game's log are compared. Hooks
    // and other steps that the headless tick does not have are dropped, and the increment is
    // skipped because it is a step of the headless list but not a call.
    std::set<std::string> simulation;
    for (const fixtures::TickStep& step : fixtures::HeadlessTickSteps()) {
        if (step.name != "CurrentTick + 1") simulation.insert(std::string(step.name));
    }
    // From 4 the counter goes to a fifth tick and from 5 it does not, so both the presence and the
    // absence of the periodic step are compared.
    for (const int32_t tick : {4, 5}) {
        for (const bool frozen : {false, true}) {
            Log game;
            world::CurrentTick = tick;
            world::WorldFrozen = frozen;
            GameTick(RecordingCalls(game));
            Log gameSimulation;
            for (const std::string& line : game) {
                // Only the name before the "@" is looked up; the whole line is kept, so the
                // comparison covers the tick stamps as well as the order.
                if (simulation.count(line.substr(0, line.find('@')))) gameSimulation.push_back(line);
            }
            Log headless;
            std::vector<fixtures::TickStep> steps;
            for (const fixtures::TickStep& s : fixtures::HeadlessTickSteps()) {
                fixtures::TickStep copy = s;
                // Only the action is replaced; the rest of the copied step stays as it was. The
                // increment keeps its real action, since without it the steps behind it would be
                // stamped with the old tick. The name is copied into the lambda, which then does
                // not depend on the loop's step.
                if (s.name != "CurrentTick + 1")
                    copy.run = [&headless, name = std::string(s.name)] { headless.push_back(At(name)); };
                steps.push_back(copy);
            }
            // The game tick above may have moved the counter, so the headless run is put back to
            // the same start.
            world::CurrentTick = tick;
            fixtures::HeadlessTick(steps);
            EXPECT_EQ(headless, gameSimulation) << "from tick " << tick << (frozen ? ", frozen" : "");
            // Keeps two empty logs from passing as equal. The tenth call from tick 4 is the grass
            // step, which is not due from tick 5. A step added to or removed from the headless
            // list changes these numbers.
            EXPECT_EQ(headless.size(), frozen ? 1u : (tick == 4 ? 10u : 9u));
        }
    }
}

}  // namespace
}  // namespace flow

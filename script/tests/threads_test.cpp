#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "script/builtin_table.h"
#include "script/script_events.h"
#include "script/tests/script_fixture.h"
#include "script/wait_queries.h"
#include "world/game_state.h"

namespace zorl::testing {
namespace {

int currentTick = 0;
std::vector<std::string> logged;

void SetWait(tvar&, BuiltinArgs& args) {
    tscriptthread& t = args.Caller();
    t.waitKind = static_cast<WaitKind>(args.Int(0));
    t.waitTicks = args.Int(1);
    t.waitHandle = args.Int(2);
}

void Log(tvar&, BuiltinArgs& args) {
    logged.push_back(args.String(0) + "@" + std::to_string(currentTick));
}

void ExclusiveOn(tvar&, BuiltinArgs& args) {
    ExclusiveThread = &args.Caller();
}

void ExclusiveOff(tvar&, BuiltinArgs&) {
    ExclusiveThread = nullptr;
}

tscriptthread* StartAtTrigger(int32_t k) {
    tscriptthread* t = alloc_thread();
    thread_start(*t, *MutableScriptImage().triggers[static_cast<size_t>(k) - 1]);
    return t;
}

void Spawn(tvar&, BuiltinArgs& args) {
    StartAtTrigger(args.Int(0));
}

// As a script event raised by a built-in: the new thread runs at once, inside the call.
void Raise(tvar&, BuiltinArgs& args) {
    ZORL_run_threads(StartAtTrigger(args.Int(0)));
    EXPECT_EQ(BuiltinCallerThread, &args.Caller());
    EXPECT_EQ(CurrentThread, &args.Caller());
    ZORL_runtime_error(BuiltinCallerThread, "after the event");
}

constexpr BuiltinEntry ThreadBuiltins[] = {
    {"SetWait", "iii", SetWait},        {"Log", "s", Log},     {"ExclusiveOn", "", ExclusiveOn},
    {"ExclusiveOff", "", ExclusiveOff}, {"Spawn", "i", Spawn}, {"Raise", "i", Raise},
};
constexpr int32_t SetWaitId = 1, LogId = 2, ExclusiveOnId = 3, ExclusiveOffId = 4, SpawnId = 5, RaiseId = 6;

// Sounds and group tasks that go away at given ticks, and a dialogue skipped from a given tick on.
class FakeWaits : public WaitQueries {
public:
    bool SoundPlaying(int32_t sound) override { return sound == 7 && currentTick < soundStopsAt; }
    bool McExists(int32_t handle) override { return handle == 256 && currentTick < taskGoneAt; }
    bool DialogueSkipped() override { return skippedFrom >= 0 && currentTick >= skippedFrom; }
    int soundStopsAt = 0;
    int taskGoneAt = 0;
    int skippedFrom = -1;
};

class ThreadsTest : public ScriptTest {
protected:
    ThreadsTest() {
        currentTick = 0;
        logged.clear();
        SetBuiltinTable(ThreadBuiltins);
        SetWaitQueries(&waits);
    }

    // The part of a script step that belongs to the threads: count the waits down, run, remove what ended.
    static void Tick() {
        ZORL_update_waits();
        ZORL_run_threads(ThreadList);
        ZORL_sweep_threads();
    }

    static void EmitLog(CodeBuilder& b, int32_t text) { b.Str(text).Op(Op::PPUSH).CallTv(LogId); }
    static void EmitWait(CodeBuilder& b, WaitKind kind, int32_t ticks, int32_t handle = 0) {
        b.Int(static_cast<int32_t>(kind)).Op(Op::PPUSH).Int(ticks).Op(Op::PPUSH).Int(handle).Op(Op::PPUSH);
        b.CallTv(SetWaitId);
    }

    // An image whose triggers start at the given addresses, with the texts "A", "B", "C", "X", "Y" (1..5).
    static CodeImage WithTriggers(const CodeBuilder& b, std::initializer_list<int32_t> entries) {
        CodeImage image = ImageOf(b);
        image.strings = {"A", "B", "C", "X", "Y"};
        for (int32_t entry : entries) {
            image.triggers.push_back(std::make_unique<ScriptBlock>());
            image.triggers.back()->entry = entry;
        }
        return image;
    }

    FakeWaits waits;
};

TEST_F(ThreadsTest, WaitsWakeAtTheRightTick) {
    const struct {
        const char* name;
        WaitKind kind;
        int32_t ticks;
        int32_t handle;
        uint16_t speechPause;
        int soundStopsAt, taskGoneAt, skippedFrom;
        int resumes;
    } cases[] = {
        // A wait of n ticks begun at tick 0 ends at tick n, and at tick 1 when n <= 0.
        {"3 ticks", WaitKind::Ticks, 3, 0, 0, 0, 0, -1, 3},
        {"1 tick", WaitKind::Ticks, 1, 0, 0, 0, 0, -1, 1},
        {"0 ticks", WaitKind::Ticks, 0, 0, 0, 0, 0, -1, 1},
        {"-5 ticks", WaitKind::Ticks, -5, 0, 0, 0, 0, -1, 1},
        {"most negative", WaitKind::Ticks, std::numeric_limits<int32_t>::min(), 0, 0, 0, 0, -1, 1},
        {"sound", WaitKind::Sound, 0, 7, 0, 4, 0, -1, 4},
        {"sound then pause", WaitKind::Sound, 0, 7, 3, 4, 0, -1, 7},
        {"sound that is not playing", WaitKind::Sound, 0, 8, 0, 4, 0, -1, 1},
        {"speech, then its sound", WaitKind::SpeechThenSound, 5, 7, 0, 8, 0, -1, 8},
        {"speech, its sound already over", WaitKind::SpeechThenSound, 5, 7, 0, 2, 0, -1, 6},
        {"speech skipped, its sound over, then the pause", WaitKind::SpeechThenSound, 5, 7, 2, 0, 0, 2, 5},
        {"speech", WaitKind::Speech, 5, 0, 0, 0, 0, -1, 5},
        {"speech skipped", WaitKind::Speech, 5, 0, 0, 0, 0, 2, 2},
        {"group task", WaitKind::GroupTask, 0, 256, 0, 0, 4, -1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetScriptRuntime();
        logged.clear();
        SpeechPause = c.speechPause;
        waits.soundStopsAt = c.soundStopsAt;
        waits.taskGoneAt = c.taskGoneAt;
        waits.skippedFrom = c.skippedFrom;
        CodeBuilder b;
        EmitWait(b, c.kind, c.ticks, c.handle);
        EmitLog(b, 1);
        b.Op(Op::END);
        Install(WithTriggers(b, {}));
        Start();
        for (currentTick = 0; currentTick < 20 && logged.empty(); ++currentTick) Tick();
        EXPECT_EQ(logged, std::vector<std::string>{"A@" + std::to_string(c.resumes)});
        EXPECT_EQ(ThreadList, nullptr);
    }
}

TEST_F(ThreadsTest, TheExclusiveThreadAloneRunsAndCountsDown) {
    // B waits 1 tick. A becomes exclusive and waits 3 ticks. C is created runnable at tick 1.
    CodeBuilder b;
    int32_t threadB = b.Here();
    EmitWait(b, WaitKind::Ticks, 1);
    EmitLog(b, 2);
    b.Op(Op::END);
    int32_t threadA = b.Here();
    b.CallTv(ExclusiveOnId);
    EmitWait(b, WaitKind::Ticks, 3);
    EmitLog(b, 1);
    b.CallTv(ExclusiveOffId).Op(Op::END);
    int32_t threadC = b.Here();
    EmitLog(b, 3);
    b.Op(Op::END);
    Install(WithTriggers(b, {threadB, threadA, threadC}));

    StartAtTrigger(1);
    StartAtTrigger(2);
    for (currentTick = 0; currentTick <= 5; ++currentTick) {
        if (currentTick == 1) StartAtTrigger(3);
        Tick();
    }
    // A clears the exclusive mark at tick 3, so C behind it runs in that pass; B's wait only counts from tick 4.
    EXPECT_EQ(logged, (std::vector<std::string>{"A@3", "C@3", "B@4"}));
    EXPECT_EQ(ExclusiveThread, nullptr);
}

TEST_F(ThreadsTest, ThreadsCreatedDuringThePassRunInIt) {
    CodeBuilder b;
    int32_t spawner = b.Here();
    b.Int(3).Op(Op::PPUSH).CallTv(SpawnId);
    EmitLog(b, 4);
    b.Op(Op::END);
    int32_t raiser = b.Here();
    b.Int(3).Op(Op::PPUSH).CallTv(RaiseId);
    int32_t afterRaise = b.Here();
    EmitLog(b, 4);
    b.Op(Op::END);
    int32_t spawned = b.Here();
    EmitLog(b, 5);
    b.Op(Op::END);
    Install(WithTriggers(b, {spawner, raiser, spawned}));

    // A created thread is appended behind its creator and gets its turn after it.
    StartAtTrigger(1);
    Tick();
    EXPECT_EQ(logged, (std::vector<std::string>{"X@0", "Y@0"}));

    // An event raised inside a built-in runs its handler at once; the built-in then goes on for its own thread.
    logged.clear();
    StartAtTrigger(2);
    Tick();
    EXPECT_EQ(logged, (std::vector<std::string>{"Y@0", "X@0"}));
    EXPECT_EQ(faults, std::vector<std::string>{RuntimeErrorText(afterRaise, "after the event")});
    EXPECT_EQ(ThreadList, nullptr);
}

TEST_F(ThreadsTest, EndedThreadsAreRemovedWithWhatTheyHeld) {
    CodeBuilder b;
    int32_t ends = b.Here();
    b.Str(1).Op(Op::PUSH).Op(Op::EMPTY).Op(Op::PPUSH).Str(2).Op(Op::END);
    int32_t waits = b.Here();
    b.Str(3).Op(Op::PPUSH);
    EmitWait(b, WaitKind::Ticks, 100);
    b.Op(Op::END);
    Install(WithTriggers(b, {ends, waits}));
    tscriptthread* ended = StartAtTrigger(1);
    tscriptthread* waiting = StartAtTrigger(2);
    ZORL_run_threads(ThreadList);
    EXPECT_FALSE(ended->live);
    EXPECT_EQ(ended->evalDepth, 1);
    EXPECT_EQ(ended->paramDepth, 1);
    EXPECT_EQ(CurrentThread, waiting);

    ZORL_sweep_threads();
    EXPECT_EQ(ThreadList, waiting);
    EXPECT_EQ(waiting->next, nullptr);

    // Restarting a thread releases its stacks; freeing forgets every thread.
    thread_start(*waiting, *MutableScriptImage().triggers[0]);
    EXPECT_EQ(waiting->paramDepth, 0);
    EXPECT_EQ(waiting->waitKind, WaitKind::None);
    EXPECT_EQ(waiting->ip, ends);
    EXPECT_TRUE(waiting->sync);
    ExclusiveThread = waiting;
    ZORL_free_threads();
    EXPECT_EQ(ThreadList, nullptr);
    EXPECT_EQ(ExclusiveThread, nullptr);
    EXPECT_EQ(CurrentThread, nullptr);
}

// The fault lines with the instruction pointer of each report left out.
std::vector<std::string> WithoutAddresses(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        out.push_back(std::regex_replace(line, std::regex("^Runtime error at [0-9]+:"), "Runtime error at #:"));
    return out;
}

using RunawayThreadTest = CompileTest;

// A thread that runs on without ever waiting is ended with a fault report after a fixed number of steps; the
// other threads and the later steps go on. Its report names the source of its block, also when the loop is in a
// function of another source.
TEST_F(RunawayThreadTest, AThreadThatNeverWaitsIsEndedAndTheGameGoesOn) {
    sources.Add("spin", "export function Spin; begin repeat until false; end;")
        .Add("main",
             "var n;\n"
             "starting begin DebugLog('start'); while true do ; DebugLog('never'); end;\n"
             "every 1 do begin n := n + 1; DebugLog(n); enable; end;\n"
             "on UnitDestroyed(u) do begin DebugLog(u); Spin; DebugLog('never'); end;\n");
    ASSERT_TRUE(ZORL_compile_mission());
    const std::string ended =
        "Runtime error at #: script thread ran 50000000 instructions without waiting (in main), thread ended!";
    for (int32_t tick = 0; tick <= 2; ++tick) {
        world::CurrentTick = tick;
        ZORL_tick();
    }
    ZORL_raise_event1(2, 7);
    world::CurrentTick = 3;
    ZORL_tick();
    EXPECT_EQ(WithoutAddresses(faults), (std::vector<std::string>{"\"start\"", ended, "1", "2", "7", ended, "3"}));
    ASSERT_EQ(faults.size(), 7u);
    // Each report names an instruction of its loop: the one in main's starting block, the one in Spin.
    EXPECT_NE(faults[1], faults[5]);
}

}  // namespace
}  // namespace zorl::testing

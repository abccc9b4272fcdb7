// Script events and the per-tick script step, on hand-assembled images that log through DebugLog: when triggers,
// the starting block and event handlers run, what a handler finds on its parameter stack, and what the world's
// script events reach.
#include "script/script_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/pakformat/crc32.h"
#include "script/game_builtins.h"
#include "script/script_install.h"
#include "script/tests/script_fixture.h"
#include "script/unit_names.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace zorl::testing {
namespace {

// Copied from the reference by hand, apart from the code's table: number, name, parameters a handler declares.
constexpr std::string_view ReferenceEventList = R"(
 1 | `UnitGoesToRed` | 1 
 2 | `UnitDestroyed` | 1 
 3 | `UnitKamikazed` | 1 
 4 | `UnitGoesToSleep` | 1 
 5 | `VehicleConstructed` | 2 
 6 | `VehicleConstructionStarted` | 5 
 7 | `WeaponPlaced` | 2 
 8 | `BuildingComplete` | 1 
 9 | `UpgradeComplete` | 1 
 10 | `ResearchComplete` | 2 
 11 | `SibDepositContaminated` | 3 
 12 | `AlduriteRocketExploded` | 3 
 13 | `VehicleCaptured` | 4 
 14 | `BuildingCaptured` | 3 
 15 | `UnitTeleported` | 2 
 16 | `DestinationUnreachable` | 1 
 17 | `ApemanTamed` | 2 
 18 | `MastodonTamed` | 2 
 19 | `TigerTamed` | 2 
 20 | `AlduriteDepositDestroyed` | 2 
 21 | `EndTheMissionRaised` | 1 
 22 | `DialogueSkipped` | 1 
 23 | `ZorlEvent` | 1 
 24 | `McDone` | 2 
 25 | `Deinvisibled` | 1 
 26 | `HumanDestroyed` | 8 
 27 | `VehicleDestroyed` | 10 
 28 | `EnterBuilding` | 2 
 29 | `LeaveBuilding` | 2 
 30 | `Contact` | 2 
 31 | `ActiveUnitChanged` | 1 
 32 | `McRegistryResultChanges` | 3 
 33 | `McDefendTakesUnit` | 2 
 34 | `McDefendReturnsUnit` | 2 
 35 | `McAttackOutOfFuel` | 2 
 36 | `McAttackDone` | 2 
 37 | `McPatrolOutOfFuel` | 2 
 38 | `McPatrolSeesEnemy` | 2 
 39 | `BuildingStarted` | 2 
 40 | `ArtifactResearchComplete` | 1 
 41 | `ArtifactUsed` | 4 
 42 | `ArtifactLoaded` | 2 
 43 | `ArtifactUnloaded` | 2 
 44 | `BehemothConstructed` | 1 
 45 | `SpontaneousTeleported` | 1 
 46 | `SpecResearchComplete` | 1 
 47 | `SpecResearchCancel` | 2 
 48 | `Command` | 1 
 49 | `McSVehicleAdded` | 4 
 50 | `McSNeedCrates` | 2 
 51 | `McRepairTakesUnit` | 2 
 52 | `McRepairReturnsUnit` | 2 
 53 | `McRepairCapturedVehicle` | 2 
 54 | `McRepairSavedVehicle` | 2 
 55 | `McWithdrawTakesUnit` | 2 
 56 | `McWithdrawReturnsUnit` | 2 
 57 | `ResearchStarted` | 2 
 58 | `ResearchCancel` | 2 
 59 | `UnitGoesFromRed` | 1 
 60 | `StartHeal` | 2 
 61 | `EvacuateVehicle` | 4 
)";

// One row of the list above. Numbers count from 1, so the entry of event n sits at index n - 1
// both in EventNameTable and in an image's handlers.
struct ReferenceEvent {
    int32_t number;
    std::string name;
    int32_t params;
};

// Finds rows by their backticks instead of splitting lines: the opening one leads back to the
// start of its row and on to the closing one and the bar behind it. A row must therefore hold
// exactly two backticks, with a bar after the second.
std::vector<ReferenceEvent> ParseReferenceEvents() {
    std::vector<ReferenceEvent> events;
    size_t at = 0;
    while ((at = ReferenceEventList.find('`', at)) != std::string_view::npos) {
        // The list opens with a line break, so the first row has one to find as well.
        const size_t lineStart = ReferenceEventList.rfind('\n', at) + 1;
        const size_t nameEnd = ReferenceEventList.find('`', at + 1);
        const size_t bar = ReferenceEventList.find('|', nameEnd);
        // stoi skips leading blanks and stops at the first character that is no digit. So " 13 | "
        // reads as 13, and the last field can be cut as everything behind the bar, which runs on
        // over all later rows.
        events.push_back({std::stoi(std::string(ReferenceEventList.substr(lineStart, at - lineStart))),
                          std::string(ReferenceEventList.substr(at + 1, nameEnd - at - 1)),
                          std::stoi(std::string(ReferenceEventList.substr(bar + 1)))});
        // Steps past the closing backtick, which the next search would otherwise take for the
        // opening one of another name.
        at = nameEnd + 1;
    }
    return events;
}

TEST(EventNames, TheTableIsTheReferenceList) {
    const std::vector<ReferenceEvent> events = ParseReferenceEvents();
    ASSERT_EQ(events.size(), 61u);
    int32_t params = 0;
    std::string joined;
    for (size_t k = 0; k < events.size(); ++k) {
        SCOPED_TRACE(events[k].name);
        // The numbers must run from 1 without a gap, since the comparisons below use k as the
        // index of event k + 1.
        EXPECT_EQ(events[k].number, static_cast<int32_t>(k) + 1);
        params += events[k].params;
        joined += events[k].name + ";";
        EXPECT_EQ(EventNameTable[k].name, events[k].name);
        EXPECT_EQ(EventNameTable[k].params, events[k].params);
        int32_t number = 0;
        EXPECT_TRUE(FindEventName(events[k].name, number));
        EXPECT_EQ(number, events[k].number);
    }
    // The total and the checksum pin the reference list itself: the same slip made both here and
    // in the table would pass the comparisons in the loop. The checksum covers each name followed
    // by a semicolon, so order and spelling both count.
    EXPECT_EQ(params, 133);
    EXPECT_EQ(core::Crc32(joined.data(), joined.size()), 0xAA21B9C4u);

    // Lookup ignores case and matches whole names only: "ZorlEvent2" is not found although it
    // begins with a real name. After a miss the number is 0.
    const struct {
        const char* name;
        int32_t number;  // 0: no event
    } lookups[] = {{"zorlevent", 23}, {"EVACUATEVEHICLE", 61}, {"unitgoestored", 1},
                   {"Rand", 0},       {"ZorlEvent2", 0},       {"", 0}};
    for (const auto& c : lookups) {
        int32_t number = 0;
        EXPECT_EQ(FindEventName(c.name, number), c.number != 0) << c.name;
        EXPECT_EQ(number, c.number) << c.name;
    }
}

// Built-ins are called by number in the assembled code. 429 is SendAlduriteRocket, whose handler
// some tests remove to provoke a fault at a known address.
constexpr int32_t StepUnbuiltId = 429, StepWaitId = 67, StepDebugLogId = 359, StepExclusiveOnId = 4,
                  StepExclusiveOffId = 5, StepRaiseZorlEventId = 427;

// Marks the calling thread itself, so the mark stays on it while it waits, across ticks, until a
// script calls the counterpart below.
void EventTestExclusiveOn(tvar&, BuiltinArgs& args) {
    ExclusiveThread = &args.Caller();
}

void EventTestExclusiveOff(tvar&, BuiltinArgs&) {
    ExclusiveThread = nullptr;
}

// As the built-in will: raises event 23 with its argument; then a fault of its own.
void EventTestRaiseZorlEvent(tvar&, BuiltinArgs& args) {
    // The handler's thread runs inside this call, which is nested in the running built-in. When it
    // returns, BuiltinCallerThread must name the outer thread again, or the fault on the next line
    // would carry the handler's address.
    ZORL_raise_event1(23, args.Int(0));
    ZORL_runtime_error(BuiltinCallerThread, "after the event");
}

// Drives whole script steps on assembled images. DebugLog lines and runtime errors both arrive in
// `faults`, in the order they happen, so one list of strings shows what ran and when.
class ScriptStepTest : public ScriptTest {
protected:
    // The three replacements come after the tables are installed so that they have the last word;
    // Wait and DebugLog keep the handlers they have from there.
    ScriptStepTest() {
        world::ResetWorldState();
        InstallScriptTables();
        SetBuiltinHandler(StepExclusiveOnId, EventTestExclusiveOn);
        SetBuiltinHandler(StepExclusiveOffId, EventTestExclusiveOff);
        SetBuiltinHandler(StepRaiseZorlEventId, EventTestRaiseZorlEvent);
    }
    // Runs before the base destructor, which resets the runtime and then checks that all strings
    // and list nodes were released. Built-in handlers and world state outlive a test, so they are
    // put back here for the next one.
    ~ScriptStepTest() override {
        ResetBuiltinHandlers();
        world::ResetWorldState();
    }

    static void LogInt(CodeBuilder& b, int32_t n) { b.Int(n).Op(Op::PPUSH).CallTv(StepDebugLogId); }
    // Logs the value the preceding instruction left behind, such as a loaded variable, a finished
    // list or the result of a call.
    static void LogR(CodeBuilder& b) { b.Op(Op::PPUSH).CallTv(StepDebugLogId); }
    static void WaitTicks(CodeBuilder& b, int32_t n) { b.Int(n).Op(Op::PPUSH).CallTv(StepWaitId); }
    // DebugLog of the list of the k parameters, then their release, as a compiled handler ends.
    static void LogParamsAndEnd(CodeBuilder& b, int32_t k) {
        // The parameters are pushed first to last, then each LIST puts the topmost value in front
        // of the list so far. For k = 2: push p1, push p2, [] becomes [p2] and then [p1,p2].
        for (int32_t n = 1; n <= k; ++n) b.Local(Op::LD_VAR, 0, n).Op(Op::PUSH);
        b.Op(Op::EMPTY);
        for (int32_t n = 1; n <= k; ++n) b.Op(Op::LIST);
        LogR(b);
        // The handler's own code takes its k parameters off the parameter stack; k must equal the
        // count that the event declares, or the stack does not come out even.
        b.Ppopn(k).Op(Op::END);
    }

    // The returned reference stays good when further triggers are added and when the image is
    // moved into place, because the vector holds pointers and the block itself does not move.
    static ScriptBlock& AddTrigger(CodeImage& image, int32_t entry, int32_t period = 1, int32_t offset = 0) {
        image.triggers.push_back(std::make_unique<ScriptBlock>());
        ScriptBlock& trigger = *image.triggers.back();
        trigger.entry = entry;
        trigger.period = period;
        trigger.offset = offset;
        trigger.enabled = true;
        return trigger;
    }
    // The event must be between 1 and the size of the handler table. A second call for the same
    // event destroys the first block, and references to it with it.
    static ScriptBlock& AddHandler(CodeImage& image, int32_t event, int32_t entry) {
        image.handlers[static_cast<size_t>(event) - 1] = std::make_unique<ScriptBlock>();
        ScriptBlock& handler = *image.handlers[static_cast<size_t>(event) - 1];
        handler.entry = entry;
        handler.enabled = true;
        return handler;
    }
    // An image without a starting block, so that nothing but its triggers and handlers runs.
    static CodeImage BareImage(const CodeBuilder& b) {
        CodeImage image;
        image.code = b.Finish();
        return image;
    }
    // Both steps and raises do nothing until ScriptsLoaded is set, so it comes last, when the code
    // and its variables are in place.
    static void Load(CodeImage image) {
        Install(std::move(image));
        ScriptsLoaded = true;
    }

    // Script steps at the game ticks first..last; every line logged meanwhile, followed by "@" and its tick.
    std::vector<std::string> Steps(int32_t first, int32_t last) {
        // Collects only what is logged within the steps: lines from a raise made between two calls
        // stay in `faults` but are not returned. CurrentTick is left at the last tick, which later
        // raises then see.
        std::vector<std::string> lines;
        for (int32_t tick = first; tick <= last; ++tick) {
            world::CurrentTick = tick;
            const size_t before = faults.size();
            ZORL_tick();
            for (size_t k = before; k < faults.size(); ++k) lines.push_back(faults[k] + "@" + std::to_string(tick));
        }
        return lines;
    }
};

TEST_F(ScriptStepTest, TriggersAreTriedWhereTheClockMeetsTheirPeriodAndOffset) {
    // The clock is the tick plus clockOffset. A trigger is due when the clock is past its offset
    // and the distance is a multiple of the period. With 35 + 10 the clock value 10 itself is not
    // due, 45 is the first; a clock 5 ahead reaches 45 at tick 40. A period of zero or less counts
    // as due at every tick past the offset.
    const struct {
        const char* name;
        int32_t period, offset, clockOffset;
        bool enabled;
        int32_t last;
        std::vector<std::string> lines;
    } cases[] = {
        {"every 35 + 10", 35, 10, 0, true, 130, {"1@45", "1@80", "1@115"}},
        {"every 35 + 10, the clock 5 ahead", 35, 10, 5, true, 130, {"1@40", "1@75", "1@110"}},
        {"every 35 + 10, the clock 50 behind", 35, 10, -50, true, 130, {"1@95", "1@130"}},
        {"every 2", 2, 0, 0, true, 5, {"1@2", "1@4"}},
        {"without every: every tick but the first", 1, 0, 0, true, 3, {"1@1", "1@2", "1@3"}},
        {"every 0: every tick", 0, 0, 0, true, 3, {"1@1", "1@2", "1@3"}},
        {"a negative period: every tick", -4, 0, 0, true, 3, {"1@1", "1@2", "1@3"}},
        {"disabled", 1, 0, 0, false, 3, {}},
        // The clock runs from the top of the 32-bit range to its bottom, the offset is its bottom: the distance
        // from the offset is taken in 64 bits and the wrapped clock has not passed the offset.
        {"at the ends of the clock",
         3,
         std::numeric_limits<int32_t>::min(),
         std::numeric_limits<int32_t>::max() - 2,
         true,
         3,
         {"1@2"}},
    };
    // In the last case the clock at tick 2 is the largest 32-bit value, 4294967295 above the
    // offset, which is a multiple of 3; ticks 0 and 1 lie 2 and 1 short of it. At tick 3 the clock
    // has wrapped onto the offset itself, a distance of 0, so nothing starts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a first step of its own and an empty thread list, so the runtime is
        // reset here and not only between tests.
        ResetScriptRuntime();
        faults.clear();
        CodeBuilder b;
        LogInt(b, 1);
        b.Op(Op::END);
        CodeImage image = BareImage(b);
        AddTrigger(image, 0, c.period, c.offset).enabled = c.enabled;
        Load(std::move(image));
        ScriptClockOffset = c.clockOffset;
        EXPECT_EQ(Steps(0, c.last), c.lines);
    }
}

TEST_F(ScriptStepTest, TheFirstStepStartsTheStartingBlockAndTriggersFollowInDeclarationOrder) {
    world::NewNumberedRecord<world::tclovek>(4)->ident = "Hero";
    CodeBuilder b;
    LogInt(b, 100);  // the starting block
    b.Op(Op::END);
    std::vector<int32_t> entries;
    // Logged numbers that are neither rising nor falling let the result show declaration order and
    // not some sorting.
    for (int32_t n : {3, 1, 2}) {
        entries.push_back(b.Here());
        LogInt(b, n);
        b.Op(Op::END);
    }
    CodeImage image = ImageOf(b);
    // With period 2 no trigger is due at ticks 0 and 1, so the line at tick 0 can only come from
    // the starting block.
    for (int32_t entry : entries) AddTrigger(image, entry, 2);
    Load(std::move(image));

    // The unit already exists, but its name is not found before the first step.
    EXPECT_EQ(ZORL_find_unit_name("hero"), 0);
    EXPECT_EQ(Steps(0, 2), (std::vector<std::string>{"100@0", "3@2", "1@2", "2@2"}));
    EXPECT_TRUE(FirstTickDone);
    EXPECT_EQ(ZORL_find_unit_name("hero"), 4);  // the first step built the list
    EXPECT_EQ(ThreadList, nullptr);             // every ended thread was removed
}

TEST_F(ScriptStepTest, NothingRunsWithoutLoadedScripts) {
    CodeBuilder b;
    LogInt(b, 1);
    b.Op(Op::END);
    CodeImage image = ImageOf(b);
    AddTrigger(image, 0);
    AddHandler(image, 23, 0);
    // Install without Load leaves ScriptsLoaded false. The starting block, the trigger and the
    // handler all share address 0, so whichever ran would log a 1.
    Install(std::move(image));
    EXPECT_EQ(Steps(0, 2), std::vector<std::string>{});
    ZORL_raise_event1(23, 1);
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_FALSE(FirstTickDone);
    EXPECT_EQ(ThreadList, nullptr);
}

TEST_F(ScriptStepTest, EachRaiseRunsItsOwnThreadInsideTheCall) {
    // The handler logs its value, waits a tick, and logs it again plus 100.
    CodeBuilder b;
    b.Local(Op::LD_VAR, 0, 1);
    LogR(b);
    WaitTicks(b, 1);
    // The left operand goes on the stack and the right one stays as the current value: with
    // parameter 5 this gives 5 + 100 = 105.
    b.Local(Op::LD_VAR, 0, 1).Op(Op::PUSH).Int(100).Op(Op::PLUS);
    LogR(b);
    b.Ppopn(1).Op(Op::END);
    CodeImage image = BareImage(b);
    AddHandler(image, 23, 0);
    Load(std::move(image));

    // Gets the first step out of the way, so that the raises below fall between two ordinary
    // steps.
    Steps(0, 0);
    world::CurrentTick = 1;
    ZORL_raise_event1(23, 5);
    // The line is there as soon as the raise returns: the handler has run up to its wait without
    // any step.
    EXPECT_EQ(faults, std::vector<std::string>{"5"});
    ZORL_raise_event1(23, 7);
    EXPECT_EQ(faults, (std::vector<std::string>{"5", "7"}));
    ASSERT_NE(ThreadList, nullptr);
    EXPECT_NE(ThreadList->next, nullptr);  // two threads wait
    faults.clear();
    // Each thread kept its own parameter over the wait, and the older one resumes first.
    EXPECT_EQ(Steps(2, 3), (std::vector<std::string>{"105@2", "107@2"}));
}

TEST_F(ScriptStepTest, ARaiseWhileAnotherThreadIsExclusiveWaitsUntilTheMarkIsCleared) {
    // The starting block is exclusive for two ticks; a trigger due at every tick is not started meanwhile.
    CodeBuilder b;
    b.CallTv(StepExclusiveOnId);
    WaitTicks(b, 2);
    b.CallTv(StepExclusiveOffId);
    LogInt(b, 1);
    b.Op(Op::END);
    const int32_t trigger = b.Here();
    LogInt(b, 2);
    b.Op(Op::END);
    const int32_t handler = b.Here();
    LogParamsAndEnd(b, 1);
    CodeImage image = ImageOf(b);
    AddTrigger(image, trigger);
    AddHandler(image, 23, handler);
    Load(std::move(image));

    EXPECT_EQ(Steps(0, 0), std::vector<std::string>{});
    // The raise still creates the thread and stores its 9; only the running is put off. The thread
    // stands behind the starting block in the list, which decides the order of the lines at tick
    // 2.
    ZORL_raise_event1(23, 9);
    EXPECT_EQ(faults, std::vector<std::string>{});
    // The mark is cleared at tick 2 after that tick's trigger starts: the handler runs behind it in that pass.
    EXPECT_EQ(Steps(1, 3), (std::vector<std::string>{"1@2", "[9]@2", "2@3"}));
}

// A raise fits its values to the count in the event table: missing ones are filled with 0 and
// surplus ones dropped. Event 61 declares four, so 4 and 6 arrive as [4,6,0,0]; event 2 declares
// one, so only 8 of its three values arrives.
TEST_F(ScriptStepTest, AHandlerReceivesExactlyTheParametersItDeclares) {
    const struct {
        const char* name;
        int32_t event;
        std::function<void()> raise;
        std::string line;
    } cases[] = {
        {"event 21 raised without values", 21, [] { ZORL_raise_event(21); }, "[0]"},
        {"event 61 raised with two of four", 61, [] { ZORL_raise_event2(61, 4, 6); }, "[4,6,0,0]"},
        {"event 2 given surplus values", 2, [] { ZORL_raise_event3(2, 8, 9, 10); }, "[8]"},
        {"four values", 13, [] { ZORL_raise_event4(13, 1, 2, 3, 4); }, "[1,2,3,4]"},
        {"five values", 6, [] { ZORL_raise_event5(6, 1, 2, 3, 4, -5); }, "[1,2,3,4,-5]"},
        {"eight values", 26, [] { ZORL_raise_event8(26, 1, 2, 3, 4, 5, 6, 7, 8); }, "[1,2,3,4,5,6,7,8]"},
        {"ten values", 27, [] { ZORL_raise_event10(27, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }, "[1,2,3,4,5,6,7,8,9,10]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetScriptRuntime();
        faults.clear();
        CodeBuilder b;
        LogParamsAndEnd(b, EventNameTable[static_cast<size_t>(c.event) - 1].params);
        CodeImage image = BareImage(b);
        AddHandler(image, c.event, 0);
        Load(std::move(image));
        // No step has run yet: a raise needs loaded scripts but not a finished first step.
        c.raise();
        EXPECT_EQ(faults, std::vector<std::string>{c.line});  // and no stack fault
        // The ended thread stays in the list until a step removes it, which is why its parameter
        // depth can still be read. A depth of 0 shows that the raise pushed exactly as many values
        // as the handler popped.
        ASSERT_NE(ThreadList, nullptr);
        EXPECT_FALSE(ThreadList->live);
        EXPECT_EQ(ThreadList->paramDepth, 0);
    }
}

TEST_F(ScriptStepTest, AMissingOrDisabledHandlerDoesNothing) {
    const struct {
        const char* name;
        int32_t event;
    } cases[] = {{"no handler for the event", 24},
                 {"a disabled handler", 25},
                 {"event 0", 0},
                 {"event 62", 62},
                 {"a negative event", -1}};
    CodeBuilder b;
    LogInt(b, 1);
    b.Ppopn(1).Op(Op::END);
    CodeImage image = BareImage(b);
    // Event 23 has a working handler that would log a 1, so a raise that picked the wrong slot
    // would show.
    AddHandler(image, 23, 0);
    AddHandler(image, 25, 0).enabled = false;
    Load(std::move(image));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Event 24 has an empty slot, 25 a disabled block, and 0, 62 and -1 lie outside the table.
        // None of them may even allocate a thread, so the cases need no reset in between.
        ZORL_raise_event1(c.event, 1);
        EXPECT_EQ(faults, std::vector<std::string>{});
        EXPECT_EQ(ThreadList, nullptr);
    }
}

TEST_F(ScriptStepTest, TheWorldsScriptEventsReachTheHandlers) {
    CodeBuilder b;
    LogParamsAndEnd(b, 1);
    CodeImage image = BareImage(b);
    AddHandler(image, 23, 0);
    Load(std::move(image));
    world::RaiseScriptEvent(23, {4});
    EXPECT_EQ(faults, std::vector<std::string>{"[4]"});

    ResetScriptHooks();  // the world's events are no longer heard
    // The sink is set again after the reset so that a line from a handler that still ran would be
    // caught; without it the last check could hold for the wrong reason.
    SetRuntimeErrorSink([this](const std::string& line) { faults.push_back(line); });
    world::RaiseScriptEvent(23, {5});
    EXPECT_EQ(faults, std::vector<std::string>{"[4]"});
}

TEST_F(ScriptStepTest, FaultsNameTheInstructionOfTheirOwnThread) {
    // The starting block calls RaiseZorlEvent(3); the handler of event 23 calls SendAlduriteRocket, whose handler
    // is taken away.
    SetBuiltinHandler(StepUnbuiltId, nullptr);
    CodeBuilder b;
    b.Int(3).Op(Op::PPUSH).CallTv(StepRaiseZorlEventId);
    // A fault reports the address of the instruction after the call, so it is noted right behind
    // each call that is to fail.
    const int32_t afterRaise = b.Here();
    b.Op(Op::END);
    const int32_t handler = b.Here();
    b.Int(1).Op(Op::PPUSH).Int(6).Op(Op::PPUSH).CallTv(StepUnbuiltId);
    const int32_t afterCall = b.Here();
    b.Ppopn(1).Op(Op::END);
    CodeImage image = ImageOf(b);
    AddHandler(image, 23, handler);
    Load(std::move(image));
    Steps(0, 0);
    // The handler's fault comes first because its thread runs within the raise; the caller's own
    // fault follows with the caller's address, not the handler's.
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "Runtime error at " + std::to_string(afterCall) +
                              ": built-in function SendAlduriteRocket is not implemented yet!",
                          "Runtime error at " + std::to_string(afterRaise) + ": after the event!",
                      }));
}

TEST_F(ScriptStepTest, WaitReturnsOneAndTheThreadResumesThatManyTicksLater) {
    // A thread that waits in one step resumes in the next at the earliest, so 0 and -2 act like 1.
    const struct {
        int32_t ticks;
        int32_t resumes;
    } cases[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        ResetScriptRuntime();
        faults.clear();
        CodeBuilder b;
        WaitTicks(b, c.ticks);
        // Logs the result of Wait itself, the 1 in the expected line; the tick behind it tells
        // when the thread resumed.
        LogR(b);
        b.Op(Op::END);
        Load(ImageOf(b));
        // Steps run on past the longest wait to show that the thread resumes only once.
        EXPECT_EQ(Steps(0, 5), std::vector<std::string>{"1@" + std::to_string(c.resumes)});
    }
}

TEST_F(ScriptStepTest, DebugLogWritesBesideTheFaultsInTheirOrder) {
    SetBuiltinHandler(StepUnbuiltId, nullptr);
    CodeBuilder b;
    b.Int(1).Op(Op::PPUSH).Int(6).Op(Op::PPUSH).CallTv(StepUnbuiltId);
    const int32_t afterCall = b.Here();
    // [1, 'ab', empty]
    b.Int(1).Op(Op::PUSH).Str(1).Op(Op::PUSH).Op(Op::PUSH).Op(Op::EMPTY).Op(Op::LIST).Op(Op::LIST).Op(Op::LIST);
    // PUSH moves the current value away, so the second of the two in a row above pushes an empty
    // value; that is the third element, written as ---.
    LogR(b);
    b.CallTv(360).Op(Op::END);  // DebugLogAll writes nothing
    CodeImage image = ImageOf(b);
    // Strings are numbered from 1 in the code: Str(1) above loads this first entry.
    image.strings = {"ab"};
    Load(std::move(image));
    Steps(0, 0);
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "Runtime error at " + std::to_string(afterCall) +
                              ": built-in function SendAlduriteRocket is not implemented yet!",
                          "[1,\"ab\",---]",
                      }));
}

// A thread a loaded state marks as interrupted runs alone with those behind it while it does not wait: no
// trigger starts, no wait counts down and nothing is removed; once it has ended the step goes its usual way.
TEST_F(ScriptStepTest, AnInterruptedThreadRunsAloneUntilItEnds) {
    CodeBuilder b;
    const int32_t waiter = b.Here();  // waits one tick, then logs 1
    WaitTicks(b, 1);
    LogInt(b, 1);
    b.Op(Op::END);
    const int32_t ended = b.Here();
    b.Op(Op::END);
    const int32_t interrupted = b.Here();
    LogInt(b, 2);
    b.Op(Op::END);
    const int32_t trigger = b.Here();
    LogInt(b, 3);
    b.Op(Op::END);
    CodeImage image = BareImage(b);
    ScriptBlock& waiterBlock = AddTrigger(image, waiter);
    ScriptBlock& endedBlock = AddTrigger(image, ended);
    ScriptBlock& interruptedBlock = AddTrigger(image, interrupted);
    // Disabled, so that the step never starts these three by itself; the test starts each by hand
    // to fix the order of the list. The block added next is the only one the step can start.
    for (ScriptBlock* block : {&waiterBlock, &endedBlock, &interruptedBlock}) block->enabled = false;
    AddTrigger(image, trigger);
    Load(std::move(image));
    FirstTickDone = true;  // as after loading a saved state

    // Builds the list waiting, ended, interrupted. Each thread is run before the next is appended,
    // because a run goes on to the threads behind the one it is given; the interrupted one is
    // started but not yet run.
    tscriptthread& w = Start(&waiterBlock);
    ZORL_run_threads(&w);
    tscriptthread& e = Start(&endedBlock);
    ZORL_run_threads(&e);
    InterruptedThread = &Start(&interruptedBlock);
    // The waiting thread must really have stopped in its Wait, or the unchanged count checked
    // below would prove nothing.
    ASSERT_EQ(w.waitKind, WaitKind::Ticks);
    EXPECT_EQ(Steps(5, 5), std::vector<std::string>{"2@5"});
    EXPECT_EQ(InterruptedThread, nullptr);
    EXPECT_EQ(ThreadList, &w);  // the ended threads were removed, the waiting one kept its count
    // The step at tick 5 did not count this wait down; the step at tick 6 does, and the thread
    // logs its 1 there.
    EXPECT_EQ(w.waitTicks, 1);
    EXPECT_EQ(Steps(6, 6), (std::vector<std::string>{"1@6", "3@6"}));  // the trigger's thread is behind
}

}  // namespace
}  // namespace zorl::testing

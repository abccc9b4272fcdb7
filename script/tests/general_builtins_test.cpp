// The general built-ins run as mission scripts on a small map: list editing and sorting, random numbers and random
// hexes from their streams, the dialogue and in-game modes, the clock seeding, the quick-restart save, and the
// decoding of battle-flag option lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/random_streams.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "script/builtins_general.h"
#include "script/random_hexes.h"
#include "script/tests/script_fixture.h"
#include "script/tests/script_world_fixture.h"
#include "script/threads.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/message_log.h"

namespace zorl::testing {
namespace {

// The streams' generator, written out apart from the code under test.
struct ReferenceStream {
    // Checks the general built-ins mostly by compiling short scripts, running them for some ticks
    // and comparing the lines they log. A few tests call the C++ functions behind the built-ins
    // directly, for random hexes and battle-flag options. Where chance is involved, the stream is
    // seeded first and this separate copy of the generator predicts the seed it must hold
    // afterwards. That makes the number of draws part of what is tested, not only the results.
    uint32_t seed;
    // Steps the seed modulo 2^32, then scales it to 0 to n - 1 by taking the high half of seed *
    // n. From 12345 the seed becomes 1655067934, and with n = 6 the draw is 2, which is why the
    // first Rand(1, 6) below gives 3. The seed advances even for n = 1, where the result must be
    // 0.
    int32_t Draw(int32_t n) {
        seed = seed * 134775813u + 1u;
        return static_cast<int32_t>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
    }
};

// Scripts see a seed as a signed 32-bit number, so 2377737157 is logged as -1917230139.
std::string Signed(uint32_t seed) {
    return std::to_string(static_cast<int32_t>(seed));
}

using GeneralBuiltinsTest = ScriptWorldTest;

TEST_F(GeneralBuiltinsTest, ListEditingCopiesAndSortingOrdersByKeys) {
    // Positions count from 1. The plain log of l after the edits shows that each call worked on a
    // copy. The keys at both ends of the 32-bit range would sort wrongly if they were compared by
    // subtraction, which overflows.
    Compile(R"(
        starting var l; begin
          l := [1, 2, 3];
          DebugLog(Replace(l, 2, 9)); DebugLog(Replace(l, 5, 9)); DebugLog(Replace(l, 0, 9));
          DebugLog(Insert(l, 2, 9)); DebugLog(Insert(l, 4, 9)); DebugLog(Insert(l, 6, 9)); DebugLog(Insert(l, -1, 9));
          DebugLog(Delete(l, 2)); DebugLog(Delete(l, 0));
          DebugLog(l);
          DebugLog(SortListByListAsc(['a', 'b', 'c'], [3, 1, 3]));
          DebugLog(SortListByListDesc(['a', 'b', 'c'], [3, 1, 3]));
          DebugLog(BestFromListByList(['a', 'b', 'c'], [3, 1, 3]));
          DebugLog(WorstFromListByList(['a', 'b', 'c'], [3, 1, 3]));
          DebugLog(SortListByListAsc(['a', 'b'], 5));
          DebugLog(SortListByListAsc(['a', 'b', 'c'], []));
          DebugLog(WorstFromListByList(['a', 'b', 'c'], []));
          DebugLog(SortListByListAsc(['x', 'y', 'z'], [1, 0 - 2147483647 - 1, 2147483647]));
          DebugLog(SortListByListDesc(['x', 'y', 'z'], [1, 0 - 2147483647 - 1, 2147483647]));
        end;)");
    RunTicks(1);
    // A position past the end fills the gap with empty elements, logged as ---: Replace at 5 in a
    // list of three leaves position 4 empty. Positions of 0 or less change nothing. Equal keys
    // keep the list's order in both directions, so a stays before c, and elements without a key
    // are dropped.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{
                              "[1,9,3]",
                              "[1,2,3,---,9]",
                              "[1,2,3]",  // Replace
                              "[1,9,2,3]",
                              "[1,2,3,9]",
                              "[1,2,3,---,---,9]",
                              "[1,2,3]",  // Insert
                              "[1,3]",
                              "[1,2,3]",  // Delete
                              "[1,2,3]",  // the list itself
                              "[\"b\",\"a\",\"c\"]",
                              "[\"a\",\"c\",\"b\"]",
                              "\"a\"",
                              "\"b\"",
                              "[\"a\"]",  // a scalar key is a one-element list
                              "[]",
                              "0",  // no keys
                              "[\"y\",\"x\",\"z\"]",
                              "[\"z\",\"x\",\"y\"]",  // the smallest key first, last descending
                          }));
}

// A position far beyond the end would fill millions of elements in one call: a fault, and the list unchanged.
TEST_F(GeneralBuiltinsTest, APositionBeyondTheBoundIsAFaultWithTheListUnchanged) {
    Compile(R"(
        starting var l; begin
          l := [1, 2, 3];
          DebugLog(Replace(l, 10000000, 9)); DebugLog(Insert(l, 10000000, 9));
          DebugLog(Replace(l, 2147483647, 9)); DebugLog(Insert(l, 2147483647, 9));
        end;)");
    RunTicks(1);
    const std::vector<std::string> logged = LogTexts();
    // Each call gives two lines, the fault report and then the list that DebugLog still writes,
    // because a fault does not end the script.
    ASSERT_EQ(logged.size(), 8u);
    const char* const names[] = {"Replace", "Insert", "Replace", "Insert"};
    const char* const positions[] = {"10000000", "10000000", "2147483647", "2147483647"};
    // Calls and lines pair up: call k has its report at 2k and its list at 2k + 1. The largest
    // 32-bit position also covers arithmetic that could overflow before the bound is checked.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NE(logged[2 * k].find(std::string(names[k]) + ": position " + positions[k] + " beyond 2000000"),
                  std::string::npos)
            << logged[2 * k];
        EXPECT_EQ(logged[2 * k + 1], "[1,2,3]");
    }
}

TEST_F(GeneralBuiltinsTest, RandomNumbersAndCharactersDrawFromTheBuiltinsStream) {
    // Every line seeds the stream afresh, so its figures do not depend on the lines before it.
    // ZORL_randseed is read inside the lists right after the calls that must not draw, and has to
    // show 12345 still.
    Compile(R"(
        starting begin
          ZORL_randseed := 12345; DebugLog([Rand(1, 6), Rand(1, 6), Rand(1, 6), Rand(1, 6), Rand(1, 6)]);
          ZORL_randseed := 12345; DebugLog([Rand(6, 5), ZORL_randseed, Rand(5, 5)]);
          ZORL_randseed := 12345; DebugLog([MultiRand(1, 2, 0), MultiRand(2, 1, 3), ZORL_randseed]);
          ZORL_randseed := 12345; PrepareAttr(0); DebugLog(hc_attr);
          ZORL_randseed := 12345; PrepareAttr(1); DebugLog(hc_attr);
          ZORL_randseed := 12345; PrepareCustomSkills([2, 0, -1, 0]);
          DebugLog([hc_basic_skills, hc_skills, ZORL_randseed]);
          ZORL_randseed := 12345; PrepareCustomSkills([]); DebugLog([hc_basic_skills, hc_skills, ZORL_randseed]);
          ZORL_randseed := 1; DebugLog(MultiRand(1, 2, 2));
        end;)");
    RunTicks(1);
    // Works out the two draws behind MultiRand(1, 2, 2) from seed 1. They are 1 and 2, so the 2 in
    // the log is a rounded mean.
    ReferenceStream fromOne{1};
    const int32_t first = fromOne.Draw(2), second = fromOne.Draw(2);
    ASSERT_EQ(first + 1, 1);  // the mean 1.5 rounds to the even 2
    ASSERT_EQ(second + 1, 2);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{
                              "[3,2,1,4,4]",
                              "[0,12345,5]",  // nothing drawn for b < a
                              "[0,0,12345]",
                              "[9,11]",
                              "[10,10]",
                              "[[0,0,2,0],[2,0,2,0]," + Signed(1467157059u) + "]",
                              "[[0,0,0,0],[0,0,0,0]," + Signed(2377737157u) + "]",  // four draws for the additions
                              "2",
                          }));
    // The figures of the preparation follow from the generator's formula.
    ReferenceStream empty{12345};
    // The bound given to Draw does not affect the seed, only the number of draws does. Four steps
    // from 12345 must land on the seed logged for the empty skill list.
    for (int k = 0; k < 4; ++k) empty.Draw(70);
    EXPECT_EQ(empty.seed, 2377737157u);
}

TEST_F(GeneralBuiltinsTest, RandomHexesDrawFromTheAreaStreamAndStayWhereTheyMust) {
    MakeFlatMap(20, 20);
    // An area whose box holds set bytes on its diagonal only, and one whose box holds none.
    const int32_t diagonal = world::NewArea("diagonal", 0, false, world::NoAreaShortcut, 4, 4, 6, 6);
    // The bytes are indexed from the box's corner at 4,4, so the set ones stand for the map hexes
    // 4,4 to 9,9.
    for (int32_t i = 0; i < 6; ++i) world::AreaAt(diagonal)->hexes.At(i, i) = 1;
    const int32_t blank = world::NewArea("blank", 0, false, world::NoAreaShortcut, 4, 4, 3, 3);

    // Stream 12 serves the hex draws. It is seeded again before each check so that every result
    // starts from the same state.
    core::SetRandomStreamSeed(12, 12345);
    EXPECT_EQ(RandomHexNear(10, 10, 3), (world::HexPos{11, 10}));
    ReferenceStream once{12345};
    once.Draw(1);
    core::SetRandomStreamSeed(12, 12345);
    EXPECT_EQ(RandomHexNear(10, 10, 0), (world::HexPos{10, 10}));
    EXPECT_EQ(core::RandomStreamSeed(12), once.seed);  // r = 0 draws once

    core::SetRandomStreamSeed(12, 12345);
    for (int k = 0; k < 1000; ++k) {
        const world::HexPos h = RandomHexInArea(diagonal);
        // Only 6 of the box's 36 bytes are set, so a choice that ignored them would be all but
        // certain to leave the diagonal within 1000 draws.
        ASSERT_EQ(h.x - 4, h.y - 4) << "a draw hit a 0 byte at " << h.x << "," << h.y;
        ASSERT_TRUE(h.x >= 4 && h.x < 10);
    }
    // An area with no set byte and the numbers 0 and 99 must all give -1,-1 without drawing, which
    // the unchanged seed of 777 proves.
    for (int32_t bad : {blank, 0, 99}) {
        core::SetRandomStreamSeed(12, 777);
        EXPECT_EQ(RandomHexInArea(bad), (world::HexPos{-1, -1})) << bad;
        EXPECT_EQ(core::RandomStreamSeed(12), 777u) << bad;
    }

    // Edge hexes are refused unless any hex of the map will do.
    ASSERT_TRUE(world::IsInvalidHex(0, 0));
    Compile(R"(
        starting var k; begin
          DebugLog(RandHexXYR(10, 10, 3, true));
          DebugLog([RandHexArea(99, 1), RandHexArea(0, 1), RandHexArea(blank, true)]);
          for k := 1 to 300 do DebugLog(RandHex(false));
        end;)");
    // Seeding again from 12345 makes the script's first call repeat the direct RandomHexNear call
    // above, so both must give 11,10.
    core::SetRandomStreamSeed(12, 12345);
    RunTicks(1);
    ASSERT_EQ(log.size(), 302u);
    EXPECT_EQ(log[0].text, "[11,10]");
    // Where RandomHexInArea gives -1,-1, the script gets a plain 0 instead of a pair.
    EXPECT_EQ(log[1].text, "[0,0,0]");
    std::set<std::pair<int32_t, int32_t>> seen;
    for (size_t k = 2; k < log.size(); ++k) {
        int32_t x = 0, y = 0;
        ASSERT_EQ(std::sscanf(log[k].text.c_str(), "[%d,%d]", &x, &y), 2) << log[k].text;
        EXPECT_FALSE(world::IsInvalidHex(x, y)) << log[k].text;
        seen.insert({x, y});
    }
    EXPECT_GT(seen.size(), 100u);  // spread over the map, not one hex again and again
}

TEST_F(GeneralBuiltinsTest, TheModesHoldTheScriptClockAndTheWorldAndWriteSeparators) {
    // The waits still elapse while a mode holds the clock. With hide_interface_automaticaly off,
    // InGameOn leaves the interface as it is, and an interface the script had hidden itself stays
    // hidden after InGameOff.
    Compile(R"(
        starting begin
          DialogueOn; DebugLog([tick, stop_action, stored_tick]);
          Wait(50);
          DialogueOff; DebugLog([tick, stop_action]);
          InGameOn; DebugLog([tick, ingame_video, interface_hidden, stop_action]);
          Wait(20);
          InGameOff; DebugLog([tick, ingame_video, interface_hidden]);
          hide_interface_automaticaly := false;
          InGameOn; DebugLog(interface_hidden); InGameOff;
          interface_hidden := true;
          InGameOn; InGameOff; DebugLog(interface_hidden);
        end;)");
    // The first step advances the counter to 1000, the tick that DialogueOn stores and the script
    // clock is held at.
    world::CurrentTick = 999;
    RunTicks(1);
    // The script's thread is the exclusive one while the dialogue is on; the check at the end
    // requires the last InGameOff to have released it.
    EXPECT_NE(ExclusiveThread, nullptr);
    const int32_t frozenAt = world::CurrentTick;
    RunTicks(60);
    EXPECT_EQ(world::CurrentTick, frozenAt + 10);  // frozen for the 50 ticks of the dialogue's wait
    RunTicks(30);
    // The in-game sequence let the counter run, but the script clock goes on from where it began.
    EXPECT_EQ(LogTexts(),
              (std::vector<std::string>{"[1000,1,1000]", "[1000,0]", "[1000,1,1,0]", "[1000,0,0]", "0", "1"}));
    // The counter itself passed the 20 ticks of the in-game wait, although the script still read
    // 1000 after it.
    EXPECT_GT(world::CurrentTick, frozenAt + 20);
    EXPECT_EQ(ExclusiveThread, nullptr);

    ASSERT_NE(world::MessageLog, nullptr);
    ASSERT_EQ(world::MessageLog->size(), 8u);  // two separators for each of the four modes
    for (const world::TDialogLog& entry : *world::MessageLog) {
        EXPECT_EQ(entry.text, std::u16string(46, u'-'));
        EXPECT_EQ(entry.kind, 0);
        EXPECT_EQ(entry.jumpKind, 4);
    }
}

// Counts its readings.
class CountingClock final : public platform::Clock {
public:
    explicit CountingClock(uint32_t now) : now_(now) {}
    // Gives the same reading however often it is asked, so the count is the only thing a reading
    // changes.
    uint32_t TickCount() override {
        ++readings;
        return now_;
    }
    void Sleep(uint32_t) override {}
    int readings = 0;

private:
    uint32_t now_;
};

TEST_F(GeneralBuiltinsTest, ClockSeedingAndTheQuickRestartSave) {
    Compile("starting begin Randomize; Wait(1); RandomizeAll; Wait(5); SaveForQuickRestart; end;");
    platform::FakeClock clock(1000);
    platform::SetClock(&clock);
    // A mark in a stream that Randomize must leave alone; RandomizeAll overwrites it one tick
    // later.
    core::SetRandomStreamSeed(1, 5);
    RunTicks(1);
    EXPECT_EQ(core::RandomStreamSeed(14), 1000u);
    EXPECT_EQ(core::RandomStreamSeed(12), 1000u);
    EXPECT_EQ(core::RandomStreamSeed(1), 5u);  // only the two script streams
    RunTicks(1);
    // RandomizeAll leaves each stream one step past the clock's reading: 1000 * 134775813 + 1,
    // taken modulo 2^32, is 1631826825.
    ReferenceStream advanced{1000};
    advanced.Draw(1);
    ASSERT_EQ(advanced.seed, 1631826825u);
    for (int stream = 1; stream <= core::RandomStreamCount; ++stream)
        EXPECT_EQ(core::RandomStreamSeed(stream), 1631826825u) << stream;
    // The script is still in its Wait(5) here, so the save may be requested only during the next
    // ticks.
    EXPECT_EQ(std::count(scriptHooks.calls.begin(), scriptHooks.calls.end(), "SaveQuickRestart"), 0);
    RunTicks(5);
    // The clock is a local object, so the global pointer to it is taken back before it goes out of
    // scope.
    platform::SetClock(nullptr);
    EXPECT_EQ(std::count(scriptHooks.calls.begin(), scriptHooks.calls.end(), "SaveQuickRestart"), 1);
}

TEST_F(GeneralBuiltinsTest, AMultiplayerGameSeedsFromItsSharedSeedAndNeverReadsTheClock) {
    world::MultiplayerGame = true;
    world::MultiplayerSetup.seed = 4000000000u;
    std::vector<std::vector<uint32_t>> runs;
    // The two runs differ only in what the clock would say. Equal seeds and equal logged numbers
    // show that the reading has no influence.
    for (uint32_t reading : {1000u, 987654u}) {
        CountingClock clock(reading);
        platform::SetClock(&clock);
        Compile("starting begin Randomize; DebugLog(Rand(1, 1000)); RandomizeAll; end;");
        // The seed also takes in the tick, so both runs must start from the same one; the step
        // then makes it 42.
        world::CurrentTick = 41;
        RunTicks(1);
        platform::SetClock(nullptr);
        EXPECT_EQ(clock.readings, 0);
        std::vector<uint32_t> seeds;
        for (int stream = 1; stream <= core::RandomStreamCount; ++stream)
            seeds.push_back(core::RandomStreamSeed(stream));
        runs.push_back(seeds);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // The shared seed plus the tick is 4000000042, which still fits in 32 bits. RandomizeAll
    // leaves the streams one step past it.
    ReferenceStream advanced{4000000000u + 42u};
    advanced.Draw(1);
    EXPECT_EQ(runs[0][0], advanced.seed);
    // The log is kept from one run to the next, so it holds one line from each.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, log[1].text);
    world::MultiplayerGame = false;
}

TEST_F(GeneralBuiltinsTest, BattleFlagOptionsSetFactorsRangeAndHeight) {
    struct Case {
        const char* options;
        // The flag's five parameters after decoding. Options 1 to 3 turn a percentage p into 10000
        // / (100 + p), whatever stood there before: 25 gives 80, 0 gives 100 and -50 gives 200.
        // For -100 the divisor would be 0, so that is a format error. Option 10 sets the range as
        // given, and option 20 limits the height to 0 to 100. A bad pair is reported and the pairs
        // after it still apply.
        int16_t human, vehicle, building, range, height;
        const char* fault;  // "" none
    };
    // The flag starts as a new flag does: 56, 71, 100, 17, 100.
    const Case cases[] = {
        {"[[1,25]]", 80, 71, 100, 17, 100, ""},
        {"[[2,0],[3,-50],[10,9]]", 56, 100, 200, 9, 100, ""},
        {"[[20,150]]", 56, 71, 100, 17, 100, ""},
        {"[[20,-5]]", 56, 71, 100, 17, 0, ""},
        {"[[20,40],[20,70000]]", 56, 71, 100, 17, 100, ""},  // limited before it is stored in 16 bits
        {"[[1]]", 56, 71, 100, 17, 100, "BFoptions list format error."},
        {"[[1,-100],[2,25]]", 56, 80, 100, 17, 100, "BFoptions list format error."},
        {"[5]", 56, 71, 100, 17, 100, "BFoptions list format error."},
        {"[[7,1],[20,50]]", 56, 71, 100, 17, 50, "BFoptions unknown option 7."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        world::tbattleflag flag;
        const int16_t start[] = {56, 71, 100, 17, 100};
        // The parameters are numbered from 1 and the starting values from 0, hence the shift.
        for (int32_t i = 1; i <= 5; ++i) flag.params[i] = start[i - 1];
        log.clear();
        Val options(c.options);
        // The decoder gets the first element of the list that options holds, so options has to
        // live until the call returns.
        DecodeBattleFlagOptions(flag, options.v.first, nullptr);
        EXPECT_EQ(flag.params[1], c.human);
        EXPECT_EQ(flag.params[2], c.vehicle);
        EXPECT_EQ(flag.params[3], c.building);
        EXPECT_EQ(flag.params[4], c.range);
        EXPECT_EQ(flag.params[5], c.height);
        if (*c.fault == '\0') {
            EXPECT_TRUE(log.empty());
        } else {
            // Comparing the whole log also requires that a bad entry is reported exactly once.
            EXPECT_EQ(LogTexts(), std::vector<std::string>{"Runtime error at 0: " + std::string(c.fault) + "!"});
        }
    }
}

}  // namespace
}  // namespace zorl::testing

// What the game screen reads of the multiplayer layer: the pacing's ticks under the gate and the backlog, and the
// frame and key hooks behind their switches.
#include "ingame/multiplayer_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "world/game_state.h"

namespace ingame {
namespace {

// The pacing state and the hook switches are plain globals that outlive a test, so the fixture
// puts them back after each one; otherwise a switch left on here would let the next test's hooks
// run.
class MultiplayerCellsTest : public ::testing::Test {
protected:
    void TearDown() override {
        world::MultiplayerGame = false;
        MultiLagCount = 0;
        MultiFrameHookOn = false;
        MultiKeyHookOn = false;
    }
};

TEST_F(MultiplayerCellsTest, ThePacingRunsTicksWhileTheGateAnswersAndTheBacklogIsAboveTwenty) {
    struct Case {
        const char* name;
        bool multiplayer;
        std::vector<bool> answers;      // the gate's, in turn (false once they run out)
        std::vector<int32_t> backlogs;  // the lag count each answer leaves
        int endAfter;                   // the tick after which the game has ended; 0: never
        int ticks;
        bool result;
        size_t asked;
    };
    // In the third case the gate leaves 30, 25 and 22 behind ticks one to three, and its fourth
    // answer is no. A refusal ends the run with false only when it comes before the first tick;
    // after that the result stays true. A backlog of exactly 20 asks for no extra tick.
    const Case cases[] = {
        {"the gate holds the tick back", true, {false}, {0}, 0, 0, false, 1},
        {"one tick, no backlog", true, {true}, {20}, 0, 1, true, 1},
        {"a backlog above 20: ticks until the gate says no",
         true,
         {true, true, true, false},
         {30, 25, 22, 22},
         0,
         3,
         true,
         4},
        {"a backlog above 20: ticks until it is down to 20", true, {true, true, true}, {22, 21, 20}, 0, 3, true, 3},
        {"the game ends in the extra ticks", true, {true, true, true}, {30, 30, 30}, 2, 2, false, 2},
        {"outside a multiplayer game no gate", false, {false}, {0}, 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::MultiplayerGame = c.multiplayer;
        MultiLagCount = 0;
        size_t asked = 0;
        platform::ScopedHook gate(SetTickGateHook, [&] {
            // Answers past the end of the list count as no, so pacing that asks too often stops
            // and fails on the count instead of looping forever.
            const bool answer = asked < c.answers.size() && c.answers[asked];
            if (asked < c.backlogs.size()) MultiLagCount = c.backlogs[asked];
            ++asked;
            return answer;
        });
        int ticks = 0;
        const bool result = PaceMultiplayerTicks([&] {
            ++ticks;
            // The tick reports whether the game goes on. With endAfter 2 the second tick returns
            // false, and the pacing has to stop there although the backlog is still 30.
            return c.endAfter == 0 || ticks < c.endAfter;
        });
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(MultiplayerCellsTest, TheHooksRunOnlyWhileTheirSwitchesAreOnAndNoneInstalledAreNeutral) {
    // These three calls have to come before the hooks are installed, since they check the
    // behaviour with none.
    EXPECT_TRUE(AskTickGate()) << "no gate: the tick runs";
    RunMultiFrameHook();
    PassMultiKey(32);
    std::vector<std::string> calls;
    platform::ScopedHook frame(SetMultiFrameHook, [&] { calls.push_back("frame"); });
    platform::ScopedHook key(SetMultiKeyHook, [&](int32_t k) { calls.push_back("key " + std::to_string(k)); });
    RunMultiFrameHook();
    PassMultiKey(32);
    EXPECT_TRUE(calls.empty());
    MultiFrameHookOn = true;
    RunMultiFrameHook();
    // Key 13 is dropped, because the frame switch alone does not open the key hook; only 27,
    // passed after its own switch is on, gets through.
    PassMultiKey(13);
    MultiKeyHookOn = true;
    PassMultiKey(27);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame", "key 27"}));
}

}  // namespace
}  // namespace ingame

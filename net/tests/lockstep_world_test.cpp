// The lockstep road into a small battlefield: the gate and the next-command hook feed the headless tick's
// RunTickCommands, on the fake clock, with the host's ticks handed in through Dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "net/lockstep.h"
#include "net/messages.h"
#include "net/multi.h"
#include "net/tests/lockstep_hooks.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/recording_port.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"

namespace net {
namespace {

const NetAddress WorldHost = IpAddress({192, 168, 9, 1}, 27963);
namespace tiny = fixtures::tiny;

class LockstepWorldTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeFlatMap(30, 30);
        core::LoadTextTable(core::BuildTextTable("883\tno answer\n", "texts"), "texts");
        fixtures::JoinAtOnce(multi, port, WorldHost);
        lockstep.Start();
        world::MultiplayerGame = true;
        world::PlayerTable.count = 2;
        world::PlayerTable.players[0] = {true, "one", 1};
        world::PlayerTable.players[1] = {true, "two", 2};
    }
    void TearDown() override {
        world::MultiplayerGame = false;
        SimulationTest::TearDown();
    }

    platform::FakeClock clock{100000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort port;
    TMulti multi;
    TLockstep lockstep{multi};
    LockstepHooks hooks{lockstep};
    platform::ScopedDevice<sim::SimHooks> useHooks{&sim::CurrentSimHooks, &sim::SetSimHooks, &hooks};
};

// A script dialogue holds the world still for 50 ticks: the tick counter stands, the gate goes on releasing the
// host's ticks one by one, and a command after the frozen stretch reaches its unit at its own tick.
TEST_F(LockstepWorldTest, WhileTheWorldIsFrozenTheGateGoesOnReleasingTicks) {
    world::tclovek* soldier = Human({1, 1, 5, 5, 0}, tiny::Soldier);
    ASSERT_NE(soldier, nullptr);
    const std::string move = MoveText(soldier->id, 25, 25).substr(6);
    for (int32_t first = 0; first < 100; first += 5) {
        Ticks ticks;
        ticks.firstTick = first;
        for (int32_t t = first; t < first + 5; ++t) {
            TickEntry entry;
            if (t == 80) entry.commands.push_back(TickCommand{MakeSequence(0, 1), 0, move});
            ticks.entries.push_back(entry);
        }
        multi.Dispatch(WorldHost, ticks);
    }
    for (int32_t gate = 1; gate < 100; ++gate) {
        world::WorldFrozen = gate >= 10 && gate < 60;
        ASSERT_TRUE(lockstep.WaitForTick()) << "gate " << gate << " at CurrentTick " << world::CurrentTick;
        if (gate <= 80) {
            EXPECT_EQ(soldier->orders, nullptr) << "gate " << gate;
        }
        RunTicks(1);
    }
    world::WorldFrozen = false;
    EXPECT_NE(soldier->orders, nullptr) << "the order of tick 80";
    EXPECT_EQ(world::CurrentTick, 99 - 50);
    EXPECT_EQ(lockstep.Backlog(), 0);
}

}  // namespace
}  // namespace net

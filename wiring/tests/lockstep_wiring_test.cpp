// The command road of a multiplayer game through the installed game: a posted command reaches the game's client, the
// game screen's tick gate is the lockstep's, and the tick's commands come from the lockstep's next-command hook.
#include <gtest/gtest.h>

#include <string>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/sound_system.h"
#include "ingame/multiplayer_cells.h"
#include "net/lockstep.h"
#include "net/messages.h"
#include "net/multi.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "simulation/command_queue.h"
#include "simulation/world_tick.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/recording_port.h"
#include "wiring/install_game.h"
#include "world/game_state.h"

namespace wiring {
namespace {

const net::NetAddress WiredHost = net::IpAddress({192, 168, 9, 1}, 27963);

class LockstepWiringTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        core::LoadTextTable(core::BuildTextTable("883\tno answer\n", "texts"), "texts");
        net::Multi().SetPort(&port);
    }
    void TearDown() override {
        UninstallGame();
        engine::EndSoundUnit();
        world::MultiplayerGame = false;
        Disconnect();
        net::Multi().SetPort(nullptr);
        PakTest::TearDown();
    }
    // The game's client joined to a host that accepts at once.
    void Connect() { fixtures::JoinAtOnce(net::Multi(), port, WiredHost); }
    // The host drops this machine: the game's client is back to no game.
    static void Disconnect() { net::Multi().Dispatch(WiredHost, net::Status{}); }

    platform::FakeClock clock{100000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort port;
};

TEST_F(LockstepWiringTest, InBothModesTheCommandsTakeTheLockstepRoad) {
    for (const Mode mode : {Mode::Window, Mode::Headless}) {
        SCOPED_TRACE(mode == Mode::Window ? "window" : "headless");
        Connect();
        ASSERT_TRUE(net::Multi().Connected());
        InstallGame(mode);
        world::MultiplayerGame = true;
        net::Lockstep().Start();
        sim::PostCommand("000042>S0001:0005 ");
        const std::vector<core::TickRecord> mine = net::Multi().MyCommands();
        ASSERT_FALSE(mine.empty());
        EXPECT_EQ(mine.back().Text(), ">S0001:0005 ");

        // Ticks 0 and 1 for the first gate, and one more in the backlog.
        net::Ticks ticks;
        ticks.firstTick = 0;
        ticks.entries.resize(3);
        ticks.entries[0].commands.push_back(net::TickCommand{net::MakeSequence(2, 1), 0, ">S0001:0007 "});
        net::Multi().Dispatch(WiredHost, ticks);
        EXPECT_TRUE(ingame::AskTickGate());
        EXPECT_EQ(net::Lockstep().CmdsCount(), 2) << "the gate is the lockstep's";
        EXPECT_EQ(ingame::MultiLagCount, 1);
        sim::RunTickCommands(false);
        EXPECT_EQ(net::Lockstep().CmdsCount(), 0) << "the tick took the released commands";
        UninstallGame();
        EXPECT_TRUE(ingame::AskTickGate()) << "none installed";
        EXPECT_EQ(net::Lockstep().CmdsCount(), 0);
        Disconnect();
    }
}

}  // namespace
}  // namespace wiring

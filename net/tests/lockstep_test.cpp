// The lockstep road on the client's side, driven on the test's thread with a fake clock: the send hook, the tick
// gate with its waits, and the reception of the host's ticks (message 13) handed in through Dispatch, or as
// datagrams through the client's reader where the bytes themselves are the point.
#include "net/lockstep.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "gameflow/game_tick.h"
#include "net/messages.h"
#include "net/multi.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/recording_port.h"

namespace net {
namespace {

const NetAddress GameHost = IpAddress({192, 168, 9, 1}, 27963);

// A fake clock that counts the sleeps and lets the test act at a given time while one sleeps.
class GateClock final : public platform::Clock {
public:
    uint32_t TickCount() override { return now; }
    void Sleep(uint32_t milliseconds) override {
        now += milliseconds;
        ++sleeps;
        if (onSleep) onSleep(now);
    }
    uint32_t now = 500000;
    int sleeps = 0;
    std::function<void(uint32_t)> onSleep;
};

TickCommand Command(int player, uint32_t count, const std::string& text) {
    return TickCommand{MakeSequence(player, count), static_cast<int32_t>(count) * 10, text};
}

// Ticks from `first` on; each entry lists its commands, none for an empty tick.
Ticks TicksOf(int32_t first, std::vector<std::vector<TickCommand>> entries) {
    Ticks ticks;
    ticks.firstTick = first;
    for (auto& commands : entries) ticks.entries.push_back(TickEntry{std::move(commands)});
    return ticks;
}

Ticks EmptyTicks(int32_t first, int count) {
    return TicksOf(first, std::vector<std::vector<TickCommand>>(static_cast<size_t>(count)));
}

// What the gate released, one line per command: "tick sender text" (text without the six zeros).
class LockstepTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::LoadTextTable(core::BuildTextTable("883\tno answer\n", "texts"), "texts");
        fixtures::JoinAtOnce(multi, port, GameHost);
        ASSERT_TRUE(multi.Connected());
        // This machine is player 1 of three.
        Players players;
        players.tableVersion = 1;
        players.count = 3;
        players.ownIndex = 1;
        multi.Dispatch(GameHost, players);
        lockstep.Start();
        port.Clear();
    }
    void TearDown() override { flow::GameResult = 0; }

    // One gate and the commands it released, as the game's tick takes them.
    bool Gate(std::vector<std::string>* lines = nullptr) {
        const int32_t tick = lockstep.NextTick();
        const bool released = lockstep.WaitForTick();
        while (std::optional<LockstepCommand> command = lockstep.NextCommand()) {
            if (!lines) continue;
            std::string text = command->text;
            if (!text.empty()) {
                EXPECT_EQ(text.substr(0, 6), "000000");
                text = text.substr(6);
            }
            lines->push_back(std::to_string(tick) + " " + std::to_string(command->sender) + " " + text);
        }
        return released;
    }

    GateClock clock;
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    fixtures::RecordingPort port;
    TMulti multi;
    TLockstep lockstep{multi};
};

TEST_F(LockstepTest, TheSendHookStripsTheTickDigitsAndSendsNoEmptyText) {
    const char* posted[] = {"000012M 1 2", "000013", "123456789", "000014 7 8", "000015"};
    for (const char* text : posted) lockstep.SendCommand(text);
    const std::vector<core::TickRecord> mine = multi.MyCommands();
    ASSERT_EQ(mine.size(), 2u) << "the texts of digits only are not sent";
    EXPECT_EQ(mine[0].Text(), "M 1 2");
    EXPECT_EQ(mine[1].Text(), " 7 8") << "only the leading digits go";
    EXPECT_EQ(mine[0].playerSequence, MakeSequence(1, 1));
    EXPECT_EQ(mine[1].playerSequence, MakeSequence(1, 2)) << "an empty text uses up no number";
    EXPECT_EQ(mine[0].tick, 0);
}

TEST_F(LockstepTest, TheGateReleasesEveryTickOnceWithItsCommandsInTheHostsOrder) {
    lockstep.SendCommand("000003own");
    // Tick 0 (the loading step's) and tick 1 come out together at the first lockstep tick; tick 2 holds two commands
    // and the echo of this machine's own.
    multi.Dispatch(GameHost, TicksOf(0, {{Command(0, 1, "zero")},
                                         {},
                                         {Command(2, 1, "second"), Command(0, 2, "first"), Command(1, 1, "own")},
                                         {}}));
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Gate(&lines)) << "gate " << i;
    EXPECT_EQ(lines, (std::vector<std::string>{"1 0 zero", "1 -1 ", "2 2 second", "2 0 first", "2 1 own", "3 -1 "}));
    EXPECT_TRUE(multi.MyCommands().empty()) << "the echo removed the own command";
    EXPECT_EQ(multi.EchoMismatches(), 0u);
    EXPECT_EQ(lockstep.Backlog(), 0);
    EXPECT_EQ(lockstep.QueueText(), " TickQueue: 0, CmdsToSend: 0");
    EXPECT_EQ(multi.Game().players[2].lastSequence, 1);
    EXPECT_EQ(multi.Game().players[0].lastSequence, 2);
    // The history keeps each tick whole: its first command's numbers and the whole text as it came.
    const std::vector<core::TickRecord> history = multi.CommandsHistory();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[2].tick, 2);
    EXPECT_EQ(history[2].playerSequence, MakeSequence(2, 1));
    EXPECT_EQ(history[2].Text(),
              TickText(TickEntry{{Command(2, 1, "second"), Command(0, 2, "first"), Command(1, 1, "own")}}));
    EXPECT_EQ(history[3].Text(), "");

    // Nothing more: false after the 41st sleep of 50 ms, once more than 2000 ms have passed.
    const uint32_t before = clock.now;
    EXPECT_FALSE(Gate());
    EXPECT_EQ(clock.sleeps, 41);
    EXPECT_EQ(clock.now - before, 2050u);
    EXPECT_EQ(lockstep.NextTick(), 4) << "the same tick is asked for again";
}

TEST_F(LockstepTest, TicksThatComeWhileTheGateSleepsAreReleasedUpTo2000Ms) {
    struct Case {
        uint32_t arrival;  // ms after the gate began
        bool released;
        int sleeps;
    };
    // A tick that comes during the 41st sleep is still taken by the look after it; the gate gives up only when that
    // look finds nothing.
    const Case cases[] = {{0, true, 0}, {1990, true, 40}, {2001, true, 41}, {2051, false, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrival);
        TMulti other;
        TLockstep gate(other);
        gate.Start();
        fixtures::JoinAtOnce(other, port, GameHost);
        const uint32_t start = clock.now;
        clock.sleeps = 0;
        bool sent = false;
        auto deliver = [&](uint32_t now) {
            if (!sent && now - start >= c.arrival) {
                sent = true;
                other.Dispatch(GameHost, EmptyTicks(0, 5));
            }
        };
        deliver(start);
        clock.onSleep = deliver;
        EXPECT_EQ(gate.WaitForTick(), c.released);
        EXPECT_EQ(clock.sleeps, c.sleeps);
        clock.onSleep = nullptr;
        gate.NextCommand();
        gate.NextCommand();
    }
}

TEST_F(LockstepTest, WaitingPausedOrEndedTheGateAnswersFalseWithoutWaiting) {
    struct Case {
        const char* name;
        std::function<void(TMulti&)> set;
    };
    const Case cases[] = {
        {"paused", [](TMulti& m) { m.Dispatch(GameHost, PauseState{1}); }},
        {"waiting for a player",
         [](TMulti& m) {
             WaitStatus wait;
             wait.subType = 4;
             wait.players[2] = 1;
             m.Dispatch(GameHost, wait);
         }},
        {"ended", [](TMulti&) { flow::GameResult = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        multi.Dispatch(GameHost, PauseState{0});
        flow::GameResult = 0;
        lockstep.Start();
        multi.Dispatch(GameHost, EmptyTicks(multi.LastReceivedTick() + 1, 5));
        c.set(multi);
        const uint32_t before = clock.now;
        clock.sleeps = 0;
        EXPECT_FALSE(lockstep.WaitForTick());
        EXPECT_EQ(clock.now, before) << "the fake clock unmoved";
        EXPECT_EQ(lockstep.CmdsCount(), 0);
    }
    // The pause lifted, the records wait where they were.
    multi.Dispatch(GameHost, PauseState{0});
    flow::GameResult = 0;
    lockstep.Start();
    EXPECT_TRUE(lockstep.WaitForTick());
}

TEST_F(LockstepTest, AGapAsksForTheMissingTicksAndDropsTheDatagram) {
    multi.Dispatch(GameHost, EmptyTicks(0, 5));
    multi.Dispatch(GameHost, TicksOf(10, {{Command(0, 1, "late")}, {}, {}, {}, {}}));
    ASSERT_EQ(port.All<AskTicks>().size(), 1u);
    EXPECT_EQ(port.All<AskTicks>()[0].lastTick, 4);
    EXPECT_TRUE(SameAddress(port.Sent()[0].to, GameHost));
    EXPECT_EQ(multi.LastReceivedTick(), 4) << "nothing of the datagram taken";
    // The host sends again from tick 5, overlapping what came: every tick once, complete.
    multi.Dispatch(GameHost, TicksOf(3, {{}, {}, {Command(2, 1, "five")}, {}, {}, {}, {}}));
    multi.Dispatch(GameHost, TicksOf(10, {{Command(0, 1, "late")}, {}, {}, {}, {}}));
    std::vector<std::string> lines;
    while (lockstep.NextTick() <= 14) ASSERT_TRUE(Gate(&lines));
    const std::vector<std::string> expected = {"1 -1 ",     "1 -1 ",  "2 -1 ",  "3 -1 ",  "4 -1 ",
                                               "5 2 five",  "6 -1 ",  "7 -1 ",  "8 -1 ",  "9 -1 ",
                                               "10 0 late", "11 -1 ", "12 -1 ", "13 -1 ", "14 -1 "};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(port.All<AskTicks>().size(), 1u);
}

TEST_F(LockstepTest, ForgedTicksFromTheHostAreDroppedOrCountedAndTheHonestStreamGoesOn) {
    TClient reader(multi);
    auto datagram = [](const Ticks& ticks, size_t cut) {
        core::PacketBuffer packet;
        Encode(ticks, packet);
        packet.SetWritePosition(packet.WritePosition() - static_cast<uint32_t>(cut));
        core::SealPacket(packet);
        std::span<const uint8_t> bytes = packet.Datagram();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    lockstep.SendCommand("000001mine");
    multi.Dispatch(GameHost, EmptyTicks(0, 2));

    // Player bits 13: no player 0..11.
    Ticks thirteen = TicksOf(2, {{TickCommand{(13u << 28) | 1u, 0, "who"}}});
    // The text's length byte runs one past the payload: the numbers (8 bytes) and one text byte cut off.
    Ticks shortened = TicksOf(2, {{Command(0, 1, "M 1 2")}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        DropReason reason;
    };
    const Case cases[] = {
        {"player bits 13", datagram(thirteen, 0), DropReason::BadField},
        {"an entry past the payload", datagram(shortened, 9), DropReason::BadText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = reader.Drops().Count(c.reason);
        EXPECT_NO_THROW(reader.DatagramReceived(GameHost, c.bytes.size(), c.bytes));
        EXPECT_EQ(reader.Drops().Count(c.reason), before + 1);
        EXPECT_EQ(multi.LastReceivedTick(), 1);
    }
    // The same handed in read: refused whole by the reception as well.
    multi.Dispatch(GameHost, thirteen);
    EXPECT_EQ(multi.Drops().Count(DropReason::BadField), 1u);

    // An echo of the own command with another text: the record goes, the echo is counted, the host's text runs.
    const std::vector<uint8_t> echo = datagram(TicksOf(2, {{Command(1, 1, "not mine")}, {}}), 0);
    EXPECT_NO_THROW(reader.DatagramReceived(GameHost, echo.size(), echo));
    EXPECT_TRUE(multi.MyCommands().empty());
    EXPECT_EQ(multi.EchoMismatches(), 1u);

    std::vector<std::string> lines;
    while (lockstep.NextTick() <= 3) ASSERT_TRUE(Gate(&lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"1 -1 ", "1 -1 ", "2 1 not mine", "3 -1 "}));
}

}  // namespace
}  // namespace net

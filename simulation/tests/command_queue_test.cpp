// The local command queue: when its texts are due, their order, their copies, and which game sends instead.
#include "simulation/command_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "simulation/sim_hooks.h"
#include "world/game_state.h"

namespace sim {
namespace {

// Keeps a copy of the texts handed to the network, so a test can tell a text that was sent from
// one that was queued.
class SendingSimHooks final : public SimHooks {
public:
    void NetSendCommand(std::string_view text) override { sent.emplace_back(text); }
    std::vector<std::string> sent;
};

class CommandQueueTest : public ::testing::Test {
protected:
    // The queue and the world globals outlive a test, so the queue is emptied on both sides of it,
    // and the tick and game mode are put back afterwards.
    void SetUp() override { ClearCommandQueue(); }
    void TearDown() override {
        ClearCommandQueue();
        world::CurrentTick = 0;
        world::MultiplayerGame = false;
    }

    // Every text due now, taken in order.
    static std::vector<std::string> TakeAllDue() {
        std::vector<std::string> taken;
        CommandText text;
        while (TakeDueCommand(text)) taken.emplace_back(text.View());
        return taken;
    }

    SendingSimHooks net;
    // Must come after net: members are destroyed in reverse order, so the guard that was given the
    // address of net goes first.
    platform::ScopedDevice<SimHooks> netGuard{&CurrentSimHooks, &SetSimHooks, &net};
};

TEST_F(CommandQueueTest, TextsAreDueInTheTickTheyArePostedAndComeOutInOrder) {
    world::CurrentTick = 40;
    PostCommand("000040>S0001:0001");
    PostCommand("000040>H0001:0002");
    PostLocalCommand("000040>W0001:0003");
    EXPECT_EQ(TakeAllDue(), (std::vector<std::string>{"000040>S0001:0001", "000040>H0001:0002", "000040>W0001:0003"}));
    EXPECT_TRUE(TakeAllDue().empty());

    // A text is not taken before its tick, and the ones behind it wait for it.
    world::CurrentTick = 41;
    PostCommand("000041>S0001:0004");
    // The clock goes back to 40 so that the head, posted in tick 41, holds up a text that would be
    // due by itself. At 41 both come out in posting order, not in tick order.
    world::CurrentTick = 40;
    PostCommand("000040>S0001:0005");
    // The marker text shows that a refused take leaves the caller's text alone.
    CommandText text("untouched");
    EXPECT_FALSE(TakeDueCommand(text));
    EXPECT_EQ(text.View(), "untouched");
    world::CurrentTick = 41;
    EXPECT_EQ(TakeAllDue(), (std::vector<std::string>{"000041>S0001:0004", "000040>S0001:0005"}));
    EXPECT_TRUE(net.sent.empty());
}

TEST_F(CommandQueueTest, TheQueueKeepsItsOwnCopyCutTo255) {
    std::string buffer = "000000>M0001:0007 to:0001,0002 ";
    PostCommand(buffer);
    buffer.assign("000000>S0001:0009");
    PostLocalCommand(buffer);
    // Of these 300 characters the first 255 are kept. Reusing and then clearing the one buffer
    // would garble the results if the queue held views into it.
    buffer.assign(300, 'z');
    PostCommand(buffer);
    buffer.clear();
    EXPECT_EQ(TakeAllDue(), (std::vector<std::string>{"000000>M0001:0007 to:0001,0002 ", "000000>S0001:0009",
                                                      std::string(255, 'z')}));
}

TEST_F(CommandQueueTest, ClearingFreesEveryEntryAndTheQueueStartsAfresh) {
    for (int32_t i = 0; i < 1000; ++i) PostCommand("000000>S0001:0001");
    ClearCommandQueue();
    EXPECT_TRUE(TakeAllDue().empty());
    // The tail went with the entries: a new text is the head again.
    PostCommand("000000>S0001:0002");
    PostCommand("000000>S0001:0003");
    EXPECT_EQ(TakeAllDue(), (std::vector<std::string>{"000000>S0001:0002", "000000>S0001:0003"}));
    // Taking the last entry empties the queue as well.
    PostCommand("000000>S0001:0004");
    // Had the tail stayed on the entry just taken, the next text would hang behind it and never be
    // reached from the head.
    EXPECT_EQ(TakeAllDue(), (std::vector<std::string>{"000000>S0001:0004"}));
    PostCommand("000000>S0001:0005");
    EXPECT_EQ(TakeAllDue(), (std::vector<std::string>{"000000>S0001:0005"}));
}

TEST_F(CommandQueueTest, AMultiplayerGameSendsThePlayersTextsAndQueuesOnlyTheLocalOnes) {
    world::MultiplayerGame = true;
    world::CurrentTick = 7;
    PostCommand("000007>M0001:0012 to:0040,0031 ");
    EXPECT_EQ(net.sent, (std::vector<std::string>{"000007>M0001:0012 to:0040,0031 "}));
    EXPECT_TRUE(TakeAllDue().empty());

    net.sent.clear();
    // A local text takes the queue even in a multiplayer game and leaves the network hooks
    // untouched.
    PostLocalCommand("000007>S0001:0012");
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(TakeAllDue(), (std::vector<std::string>{"000007>S0001:0012"}));
}

}  // namespace
}  // namespace sim

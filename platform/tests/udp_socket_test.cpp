// UDP sockets and socket events on loopback: binding a taken port, receiving without blocking, and what wakes a wait.
#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

const std::array<uint8_t, 4> LoopbackBytes = {127, 0, 0, 1};

TEST(UdpSocketTest, ATakenPortCannotBeBoundAgain) {
    UdpSocket first, second;
    // Port 0 lets the system choose a free port, so the test does not depend on a fixed one;
    // BoundPort tells which it was.
    ASSERT_TRUE(first.Open(0));
    EXPECT_NE(first.BoundPort(), 0);
    EXPECT_FALSE(second.Open(first.BoundPort()));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.BoundPort(), 0);
    EXPECT_FALSE(second.SendTo({LoopbackBytes, first.BoundPort()}, std::vector<uint8_t>{1}));
    // A socket that is not open reports Failed, which is distinct from Empty, the answer of an
    // open one with nothing waiting.
    EXPECT_EQ(second.ReceiveFrom({}).status, ReceiveStatus::Failed);
}

TEST(UdpSocketTest, ReceivingTakesOneDatagramAtATimeWithoutBlocking) {
    UdpSocket receiver, sender;
    ASSERT_TRUE(receiver.Open(0));
    ASSERT_TRUE(sender.Open(0));
    std::array<uint8_t, 4> buffer{};
    EXPECT_EQ(receiver.ReceiveFrom(buffer).status, ReceiveStatus::Empty);

    // Neither event is ever set, so just the datagrams or the timeout can end the waits below.
    SocketEvent none, neither;
    EXPECT_FALSE(SocketWait(&receiver, none, neither, 0).socketReady);
    // The sizes 3, 0 and 6 meet a buffer of 4: one fits, one is empty but still counts as a
    // datagram, and one is cut to its first 4 bytes.
    const std::vector<std::vector<uint8_t>> datagrams = {{1, 2, 3}, {}, {9, 8, 7, 6, 5, 4}};
    for (const auto& datagram : datagrams) ASSERT_TRUE(sender.SendTo({LoopbackBytes, receiver.BoundPort()}, datagram));
    ASSERT_TRUE(SocketWait(&receiver, none, neither, 20000).socketReady);
    for (const auto& datagram : datagrams) {
        // Cleared each time, so bytes of the datagram before cannot pass for new ones.
        buffer = {};
        ReceiveResult got = receiver.ReceiveFrom(buffer);
        ASSERT_EQ(got.status, ReceiveStatus::Datagram);
        EXPECT_EQ(got.size, datagram.size()) << "the real size, past the buffer too";
        size_t kept = std::min(datagram.size(), buffer.size());
        EXPECT_TRUE(std::equal(datagram.begin(), datagram.begin() + long(kept), buffer.begin()));
        EXPECT_EQ(got.sender, (Ipv4Endpoint{LoopbackBytes, sender.BoundPort()}));
    }
    EXPECT_EQ(receiver.ReceiveFrom(buffer).status, ReceiveStatus::Empty) << "the rest of a long one is gone";
}

TEST(UdpSocketTest, AWaitEndsOnEitherEventOrItsTimeout) {
    SocketEvent first, second;
    // Without a socket the wait watches the two events alone.
    WaitResult woke = SocketWait(nullptr, first, second, 1);
    EXPECT_FALSE(woke.first || woke.second || woke.socketReady) << "the time ran out";

    second.Set();
    second.Set();
    // A wait of -1 has no time limit, so it returns only because an event set beforehand stays
    // set.
    woke = SocketWait(nullptr, first, second, -1);
    EXPECT_FALSE(woke.first);
    EXPECT_TRUE(woke.second);
    EXPECT_TRUE(SocketWait(nullptr, first, second, 0).second) << "a wait does not take the event";
    EXPECT_TRUE(second.Take());
    EXPECT_FALSE(second.Take()) << "two sets are taken once";

    first.Set();
    EXPECT_TRUE(SocketWait(nullptr, first, second, -1).first);
}

}  // namespace
}  // namespace platform

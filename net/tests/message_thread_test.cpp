// A protocol endpoint on loopback: of a mixed burst only the datagrams that pass every check reach MessageReceived,
// and each other one is counted under its one reason.
#include "net/message_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/mp_containers.h"
#include "platform/udp_socket.h"

namespace net {
namespace {

using namespace std::chrono_literals;

class RecordingEndpoint : public TMessageThread {
public:
    ~RecordingEndpoint() override { Stop(); }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Message> messages;

protected:
    void MessageReceived(const NetAddress&, const Message& message) override {
        std::lock_guard lock(mutex);
        messages.push_back(message);
        changed.notify_all();
    }
};

std::vector<uint8_t> Datagram(const Message& message) {
    core::PacketBuffer packet;
    Encode(message, packet);
    core::SealPacket(packet);
    return std::vector<uint8_t>(packet.Datagram().begin(), packet.Datagram().end());
}

TEST(MessageThreadTest, OnlyCheckedMessagesArriveAndEveryDropIsCounted) {
    RecordingEndpoint endpoint;
    ASSERT_TRUE(endpoint.Create(false, false, 100000));
    platform::UdpSocket sender;
    ASSERT_TRUE(sender.Open(0));
    auto send = [&](const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(sender.SendTo({{127, 0, 0, 1}, endpoint.OwnPort()}, bytes));
    };

    std::vector<uint8_t> vote = Datagram(Vote{3});
    std::vector<uint8_t> damaged = vote;
    damaged[8] ^= 1;
    std::vector<uint8_t> unknown = Datagram(EmptyMessage{MultiMessageType::Leave});
    unknown[7] = 30;
    core::PacketBuffer resealed;
    std::copy(unknown.begin(), unknown.end(), resealed.bytes.begin());
    resealed.SetWritePosition(8);
    core::SealPacket(resealed);
    unknown.assign(resealed.Datagram().begin(), resealed.Datagram().end());

    send({'h', 'e', 'l', 'l', 'o'});      // too short
    send(damaged);                        // bad check value
    send(std::vector<uint8_t>(2500, 0));  // past the receive buffer: too long
    send(unknown);                        // type 30
    send(vote);
    send(Datagram(Chat{0, u"last"}));

    std::unique_lock lock(endpoint.mutex);
    ASSERT_TRUE(endpoint.changed.wait_for(lock, 20s, [&] { return endpoint.messages.size() == 2; }));
    EXPECT_TRUE(endpoint.messages[0] == Message(Vote{3}));
    EXPECT_TRUE(endpoint.messages[1] == Message(Chat{0, u"last"}));
    const DropCounts& drops = endpoint.Drops();
    EXPECT_EQ(drops.Count(DropReason::TooShort), 1u);
    EXPECT_EQ(drops.Count(DropReason::BadCheckValue), 1u);
    EXPECT_EQ(drops.Count(DropReason::TooLong), 1u);
    EXPECT_EQ(drops.Count(DropReason::UnknownType), 1u);
    EXPECT_EQ(drops.Total(), 4u);
    EXPECT_EQ(endpoint.MessagesTaken(), 2u);
    EXPECT_EQ(endpoint.PacketsReceived(), 6);
}

}  // namespace
}  // namespace net

// A socket thread that speaks the multiplayer protocol: every datagram it receives is checked and read before anyone
// looks at it. A datagram that fails a check is counted under its one reason and forgotten (never answered); the
// endpoint (the host, the client) gets only read messages, and counts under the same counters what it drops for
// reasons of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "net/drop_counts.h"
#include "net/messages.h"
#include "net/sock_thread.h"

namespace net {

class TMessageThread : public TSockThread {
public:
    // Read from any thread (the statistics overlay).
    const DropCounts& Drops() const { return drops_; }
    // Datagrams that passed every check and reached MessageReceived.
    uint32_t MessagesTaken() const { return taken_.load(std::memory_order_relaxed); }
    // The socket thread calls it for every datagram; tests call it on their own thread instead.
    void DatagramReceived(const NetAddress& sender, size_t length, std::span<const uint8_t> bytes) final;

protected:
    // On the socket thread: one message that passed every format check.
    virtual void MessageReceived(const NetAddress& sender, const Message& message) = 0;
    // The endpoint counts here what it drops after reading.
    void CountDrop(DropReason reason) { drops_.Add(reason); }

private:
    DropCounts drops_;
    std::atomic<uint32_t> taken_{0};
};

}  // namespace net

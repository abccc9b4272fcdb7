// The sending half of a socket thread: what an endpoint needs to answer. The socket thread is one; tests put a
// recording port in its place and look at what the endpoint sent.
#pragma once

#include "core/mp_containers.h"
#include "net/net_address.h"

namespace net {

class DatagramPort {
public:
    virtual ~DatagramPort() = default;
    // Seals the packet and sends its datagram to the address. Any thread.
    virtual void SendPacket(const NetAddress& address, core::PacketBuffer& packet) = 0;
};

}  // namespace net

// The network layer's addresses: the 16-byte form that datagrams and the player tables carry, and the small routines
// around it (kind, text, comparison, host name lookup, the beep).
//
// The 16 bytes, as they go on the wire:
//   family 2 (IP):  u16 family (little-endian), u16 port (network order), 4 address bytes, 8 zero bytes
//   family 6 (IPX): u16 family, 4-byte network number, 6-byte node number, u16 socket (network order), 2 zero bytes
//   family 0:       no address
// Two addresses are the same exactly when all 16 bytes are equal, so every received sender address has the bytes
// that carry nothing zeroed before anyone sees it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/udp_socket.h"

namespace net {

inline constexpr uint16_t NoFamily = 0;
inline constexpr uint16_t IpFamily = 2;
inline constexpr uint16_t IpxFamily = 6;

struct NetAddress {
    static constexpr size_t Size = 16;
    std::array<uint8_t, Size> bytes{};

    uint16_t Family() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
    // The IP port or the IPX socket number, in host order.
    uint16_t Port() const;
};

// An IP address: a.b.c.d as written, the port in host order.
NetAddress IpAddress(const std::array<uint8_t, 4>& address, uint16_t port);
// An IPX address from its network and node numbers and its socket number (host order).
NetAddress IpxAddress(const std::array<uint8_t, 4>& network, const std::array<uint8_t, 6>& node, uint16_t socket);
// The IP address of a socket endpoint (trailing bytes zero), and back; Endpoint needs an IP address.
NetAddress FromEndpoint(const platform::Ipv4Endpoint& endpoint);
platform::Ipv4Endpoint ToEndpoint(const NetAddress& address);

bool IsIpAddress(const NetAddress& address);
bool IsIpxAddress(const NetAddress& address);
// All 16 bytes equal.
bool SameAddress(const NetAddress& a, const NetAddress& b);

// "TCP/IP" for an IP address, "IPX/SPX" for an IPX address; any other address leaves the text as it was.
void ProtocolName(const NetAddress& address, std::string& text);
// An IPX address as the 12 upper-case hexadecimal digits of its node number, an IP address as a.b.c.d; with the
// port, ":" and the port (IPX socket) in decimal follow. Family 0 gives ""; any other family leaves the text as it was.
void AddressToText(const NetAddress& address, bool withPort, std::string& text);
// The text of an IP or IPX address (AddressToText into an empty text).
std::string AddressText(const NetAddress& address, bool withPort);

// An IP address with the port and the first IPv4 address the name lookup gives (address 0 when it fails); true when
// the address is not 0.
bool ResolveHost(const std::string& hostName, NetAddress& address, uint16_t port);

// The system beep: a BEL on standard error.
void SignalBeep();

}  // namespace net

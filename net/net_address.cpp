/*
 * Builds, compares and prints the 16-byte addresses by reading and writing single bytes at fixed
 * offsets, so the layout depends neither on the machine's byte order nor on struct padding. The
 * builders start from a zeroed NetAddress and write the family first. Port and the text routines
 * then branch on that family to find their fields. Apart from the name lookup and the beep, the
 * routines work on their arguments alone and keep no state.
 */
#include "net/net_address.h"

#include <cstdio>

namespace net {

namespace {

void StoreFamily(NetAddress& address, uint16_t family) {
    address.bytes[0] = static_cast<uint8_t>(family);
    address.bytes[1] = static_cast<uint8_t>(family >> 8);
}

// High byte first on any machine: port 8000 (0x1F40) is stored as 0x1F, 0x40.
void StoreNetworkOrder(NetAddress& address, size_t offset, uint16_t value) {
    address.bytes[offset] = static_cast<uint8_t>(value >> 8);
    address.bytes[offset + 1] = static_cast<uint8_t>(value);
}

uint16_t LoadNetworkOrder(const NetAddress& address, size_t offset) {
    return static_cast<uint16_t>((address.bytes[offset] << 8) | address.bytes[offset + 1]);
}

// The two layouts overlap: bytes 2 and 3 are the port in one and the start of the network number
// in the other, so an offset means nothing until the family is known.
constexpr size_t IpPortOffset = 2;
constexpr size_t IpBytesOffset = 4;
constexpr size_t IpxNetworkOffset = 2;
constexpr size_t IpxNodeOffset = 6;
constexpr size_t IpxSocketOffset = 12;

}  // namespace

uint16_t NetAddress::Port() const {
    if (IsIpxAddress(*this)) return LoadNetworkOrder(*this, IpxSocketOffset);
    return LoadNetworkOrder(*this, IpPortOffset);
}

// Bytes 8 to 15 keep the zeros of the initialiser, which SameAddress depends on.
NetAddress IpAddress(const std::array<uint8_t, 4>& address, uint16_t port) {
    NetAddress result;
    StoreFamily(result, IpFamily);
    StoreNetworkOrder(result, IpPortOffset, port);
    for (size_t i = 0; i < 4; ++i) result.bytes[IpBytesOffset + i] = address[i];
    return result;
}

NetAddress IpxAddress(const std::array<uint8_t, 4>& network, const std::array<uint8_t, 6>& node, uint16_t socket) {
    NetAddress result;
    StoreFamily(result, IpxFamily);
    for (size_t i = 0; i < 4; ++i) result.bytes[IpxNetworkOffset + i] = network[i];
    for (size_t i = 0; i < 6; ++i) result.bytes[IpxNodeOffset + i] = node[i];
    StoreNetworkOrder(result, IpxSocketOffset, socket);
    return result;
}

NetAddress FromEndpoint(const platform::Ipv4Endpoint& endpoint) {
    return IpAddress(endpoint.address, endpoint.port);
}

platform::Ipv4Endpoint ToEndpoint(const NetAddress& address) {
    platform::Ipv4Endpoint endpoint;
    for (size_t i = 0; i < 4; ++i) endpoint.address[i] = address.bytes[IpBytesOffset + i];
    endpoint.port = LoadNetworkOrder(address, IpPortOffset);
    return endpoint;
}

bool IsIpAddress(const NetAddress& address) {
    return address.Family() == IpFamily;
}

bool IsIpxAddress(const NetAddress& address) {
    return address.Family() == IpxFamily;
}

bool SameAddress(const NetAddress& a, const NetAddress& b) {
    return a.bytes == b.bytes;
}

void ProtocolName(const NetAddress& address, std::string& text) {
    if (IsIpAddress(address)) {
        text = "TCP/IP";
    } else if (IsIpxAddress(address)) {
        text = "IPX/SPX";
    }
}

void AddressToText(const NetAddress& address, bool withPort, std::string& text) {
    if (address.Family() == NoFamily) {
        text.clear();
        return;
    }
    if (!IsIpAddress(address) && !IsIpxAddress(address)) return;
    std::string out;
    if (IsIpxAddress(address)) {
        static constexpr char Digits[] = "0123456789ABCDEF";
        for (size_t i = 0; i < 6; ++i) {
            // The high half comes first: 0x3F gives "3F".
            uint8_t b = address.bytes[IpxNodeOffset + i];
            out += Digits[b >> 4];
            out += Digits[b & 15];
        }
    } else {
        for (size_t i = 0; i < 4; ++i) {
            if (i) out += '.';
            out += std::to_string(address.bytes[IpBytesOffset + i]);
        }
    }
    if (withPort) out += ':' + std::to_string(address.Port());
    text = std::move(out);
}

std::string AddressText(const NetAddress& address, bool withPort) {
    std::string text;
    AddressToText(address, withPort, text);
    return text;
}

// The address is overwritten even when the lookup fails, and then has the IP family and the port
// but address 0, so callers must test the result and not the family.
bool ResolveHost(const std::string& hostName, NetAddress& address, uint16_t port) {
    std::array<uint8_t, 4> found = platform::LookUpIpv4(hostName).value_or(std::array<uint8_t, 4>{});
    address = IpAddress(found, port);
    return found != std::array<uint8_t, 4>{};
}

void SignalBeep() {
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

}  // namespace net

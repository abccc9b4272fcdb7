// Addresses: the 16 wire bytes of both families, their text and protocol name, the comparison and the name lookup.
#include "net/net_address.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace net {
namespace {

// Port 27963 is 0x6D3B: its two bytes differ, so a swapped byte order shows up in the layout test.
const NetAddress LanHost = IpAddress({192, 168, 1, 20}, 27963);
const NetAddress IpxNode = IpxAddress({0x01, 0x02, 0x03, 0x04}, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xEF}, 0x4567);

// Replaces only the family, low byte first, and keeps LanHost's other 14 bytes. Family 23
// therefore gives 23, 0 in front of an otherwise valid IP address.
NetAddress OfFamily(uint16_t family) {
    NetAddress address = LanHost;
    address.bytes[0] = static_cast<uint8_t>(family);
    address.bytes[1] = static_cast<uint8_t>(family >> 8);
    return address;
}

// The family is stored low byte first, but the port high byte first. IP keeps its port at bytes 2
// and 3, ahead of the host; IPX keeps it at 12 and 13, after the network and node.
TEST(NetAddressTest, BothFamiliesHaveTheirWireLayout) {
    EXPECT_EQ(LanHost.bytes, (std::array<uint8_t, 16>{2, 0, 0x6D, 0x3B, 192, 168, 1, 20, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(IpxNode.bytes,
              (std::array<uint8_t, 16>{6, 0, 1, 2, 3, 4, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xEF, 0x45, 0x67, 0, 0}));
    EXPECT_EQ(LanHost.Port(), 27963);
    EXPECT_EQ(IpxNode.Port(), 0x4567);
    EXPECT_EQ(ToEndpoint(LanHost), (platform::Ipv4Endpoint{{192, 168, 1, 20}, 27963}));
    EXPECT_TRUE(SameAddress(FromEndpoint(ToEndpoint(LanHost)), LanHost));
}

TEST(NetAddressTest, TextAndProtocolNameByFamily) {
    struct Case {
        const char* what;
        NetAddress address;
        const char* text;          // from "old"
        const char* textWithPort;  // from "old"
        const char* protocol;      // from "old"
    };
    // Every text starts as "old", which tells an emptied string from an untouched one: no address
    // empties the text but leaves the protocol name alone, while family 23 changes neither.
    const std::vector<Case> cases = {
        {"ip", LanHost, "192.168.1.20", "192.168.1.20:27963", "TCP/IP"},
        {"ip, zero bytes", IpAddress({0, 0, 0, 0}, 0), "0.0.0.0", "0.0.0.0:0", "TCP/IP"},
        {"ipx: the node's digits, upper case", IpxNode, "001A2B3C4DEF", "001A2B3C4DEF:17767", "IPX/SPX"},
        {"no address", NetAddress{}, "", "", "old"},
        {"another family", OfFamily(23), "old", "old", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "old";
        AddressToText(c.address, false, text);
        EXPECT_EQ(text, c.text);
        text = "old";
        AddressToText(c.address, true, text);
        EXPECT_EQ(text, c.textWithPort);
        text = "old";
        ProtocolName(c.address, text);
        EXPECT_EQ(text, c.protocol);
    }
    EXPECT_TRUE(IsIpAddress(LanHost));
    EXPECT_FALSE(IsIpxAddress(LanHost));
    EXPECT_TRUE(IsIpxAddress(IpxNode));
    EXPECT_FALSE(IsIpAddress(IpxNode));
}

TEST(NetAddressTest, SameAddressComparesEveryByte) {
    EXPECT_TRUE(SameAddress(LanHost, IpAddress({192, 168, 1, 20}, 27963)));
    // Flipping one bit per position covers bytes 8 to 15 too, which are zero in an IP address but
    // still count in the comparison.
    for (size_t i = 0; i < NetAddress::Size; ++i) {
        NetAddress other = LanHost;
        other.bytes[i] ^= 0x80;
        EXPECT_FALSE(SameAddress(LanHost, other)) << "byte " << i;
    }
}

TEST(NetAddressTest, ResolveHostTakesTheLookupsFirstAnswer) {
    NetAddress address;
    EXPECT_TRUE(ResolveHost("127.0.0.1", address, 5000));
    EXPECT_TRUE(SameAddress(address, IpAddress({127, 0, 0, 1}, 5000)));

    // Starting from a filled address shows that the failed lookup overwrites the old host with
    // zeros.
    address = LanHost;
    EXPECT_FALSE(ResolveHost("", address, 5000));
    EXPECT_TRUE(SameAddress(address, IpAddress({0, 0, 0, 0}, 5000))) << "a failed lookup still fills the port";
}

}  // namespace
}  // namespace net

// The multiplayer client on real sockets and the real clock: a host and three clients in one process, the clients
// behind the relay that loses, repeats and holds back datagrams; and the relay itself. Every socket is on 127.0.0.1;
// every wait is bounded by a generous limit.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "net/multi.h"
#include "net/net_ports.h"
#include "net/server.h"
#include "net/tests/socket_helpers.h"
#include "platform/udp_socket.h"
#include "tests/fixtures/udp_relay.h"

namespace net {
namespace {

using namespace std::chrono_literals;

const std::array<uint8_t, 4> RelayLoopback = {127, 0, 0, 1};

// What a client shows, for a failure's message.
std::string Describe(const TMulti& multi) {
    size_t records = multi.Messages().size();
    std::string text = "connected " + std::to_string(multi.Connected()) + " lost " + std::to_string(multi.HostLost()) +
                       " queued " + std::to_string(multi.QueuedSettings().size()) + " chat acknowledged " +
                       std::to_string(multi.ChatAcknowledged()) + " records " + std::to_string(records) + " table " +
                       std::to_string(multi.HeldTableVersion()) + " local " + std::to_string(multi.Game().localIndex) +
                       " players";
    const MultiGame game = multi.Game();
    for (int32_t i = 0; i < game.playerCount && i < static_cast<int32_t>(game.players.size()); ++i) {
        const MultiPlayer& p = game.players[static_cast<size_t>(i)];
        text += " " + std::string(p.name.begin(), p.name.end()) + "/" + std::to_string(p.nation) + "/" +
                std::to_string(p.position) + "/" + std::to_string(p.colour) + "/" + std::to_string(p.sideLock) + "/" +
                std::to_string(p.ready);
    }
    return text + "\n";
}

std::vector<MessageRecord> ChatRecords(const TMulti& multi) {
    std::vector<MessageRecord> chats;
    for (const MessageRecord& record : multi.Messages()) {
        if (record.kind == static_cast<int32_t>(MessageKind::Chat)) chats.push_back(record);
    }
    return chats;
}

// One client's seeded lobby actions and the entry they must leave in the host's table.
struct Script {
    struct Action {
        bool chat = false;
        uint8_t field = 0;
        int32_t value = 0;
        std::u16string text;
    };
    std::u16string base;  // the name it joins with
    std::vector<Action> actions;
    MultiPlayer expected;  // the values the settings set
    int32_t changes = 0;   // settings that change the table

    Script(int client, uint32_t seed) {
        std::mt19937 draws(seed);
        base = u"C" + std::u16string(1, static_cast<char16_t>(u'0' + client));
        expected.name = base;
        for (int k = 0; k < 30; ++k) {
            Action a;
            static constexpr uint8_t Fields[] = {0, 1, 2, 5, 7, 8};
            a.field = Fields[draws() % 6];
            int32_t* target = nullptr;
            int32_t limit = 0;
            switch (a.field) {
                case 0: a.text = base + u"s" + std::u16string(1, static_cast<char16_t>(u'A' + k)); break;
                case 1: limit = 3, target = &expected.nation; break;
                case 2: limit = 8, target = &expected.position; break;
                case 5: limit = 8, target = &expected.colour; break;
                default: limit = 1; break;
            }
            a.value = static_cast<int32_t>(draws() % static_cast<uint32_t>(limit + 1));
            if (a.field == 0) {
                expected.name = a.text;
                ++changes;
            } else if (target) {
                changes += *target != a.value;
                *target = a.value;
            } else {
                uint8_t& flag = a.field == 7 ? expected.sideLock : expected.ready;
                changes += flag != a.value;
                flag = static_cast<uint8_t>(a.value);
            }
            actions.push_back(a);
        }
        // Ten chat texts at seeded places among the settings.
        for (int k = 0; k < 10; ++k) {
            Action chat;
            chat.chat = true;
            chat.text = base + u" says " + std::u16string(1, static_cast<char16_t>(u'0' + k));
            actions.insert(actions.begin() + static_cast<std::ptrdiff_t>(draws() % (actions.size() + 1)), chat);
        }
    }
};

bool SameEntry(const MultiPlayer& got, const MultiPlayer& want) {
    return got.name == want.name && got.nation == want.nation && got.position == want.position &&
           got.colour == want.colour && got.sideLock == want.sideLock && got.ready == want.ready;
}

TEST(MultiRelayTest, AHostAndThreeClientsBehindALossyRelayAgreeOnTheLobby) {
    core::LoadTextTable(core::BuildTextTable("883\tno answer\n", "texts"), "texts");
    const uint16_t hostPort = FreePort();
    ScopedNetPorts ports({hostPort, IpAddress(RelayLoopback, hostPort)});
    HostGuard guard;

    TMulti host;
    host.SetPlayerName(u"Host");
    host.StartClient();
    host.Host();
    ASSERT_TRUE(host.Connected());
    ASSERT_TRUE(host.IsHostConnected());

    fixtures::UdpRelayOptions options;
    options.host = {RelayLoopback, hostPort};
    options.dropChance = 0.2;
    options.doubleChance = 0.1;
    options.maxHoldMs = 300;
    options.seed = 161;
    options.printCounts = false;
    fixtures::UdpRelay relay(options);
    ASSERT_TRUE(relay.Start());
    const NetAddress face = FromEndpoint(relay.HostFace());

    constexpr int Clients = 3;
    std::vector<std::unique_ptr<TMulti>> clients;
    std::vector<Script> scripts;
    std::vector<TMulti*> all = {&host};
    for (int i = 0; i < Clients; ++i) {
        scripts.emplace_back(i, 1000 + static_cast<uint32_t>(i));
        clients.push_back(std::make_unique<TMulti>());
        TMulti& client = *clients.back();
        client.SetPlayerName(scripts.back().base);
        client.StartClient();
        client.Join(face);
        ASSERT_TRUE(client.Connected()) << "client " << i;
        all.push_back(&client);
    }
    // Every table lists the four players before anyone chats to all of them.
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (TMulti* m : all) {
                if (m->Game().playerCount != 4) return false;
            }
            return true;
        },
        60s));

    // The clients act in seeded turns, about one action each every 100 ms.
    std::mt19937 turns(7);
    std::vector<size_t> next(Clients, 0);
    for (bool busy = true; busy;) {
        busy = false;
        for (int i = 0; i < Clients; ++i) {
            if (next[i] >= scripts[i].actions.size()) continue;
            busy = true;
            if (turns() % 2) continue;
            const Script::Action& a = scripts[i].actions[next[i]++];
            if (a.chat) {
                clients[i]->SendChatToAll(a.text);
            } else {
                clients[i]->SetLobbyValue(a.field, a.value, a.text);
            }
        }
        std::this_thread::sleep_for(50ms);
    }

    // A client is seated at its first keep-alive after the join's answer, so the relay's losses and holds can seat a
    // later joiner first: each client's entry is the one its own table names.
    auto entryOf = [&](int i) { return static_cast<size_t>(clients[i]->Game().localIndex); };
    // Converged: every queue empty, every chat acknowledged, 30 chat records everywhere, and every table showing the
    // values each client's last settings set. The records take longest: a client takes only the next one in order,
    // and asks again from there at the next status, while the relay reorders every batch the host sends.
    auto converged = [&] {
        for (int i = 0; i < Clients; ++i) {
            if (!clients[i]->QueuedSettings().empty()) return false;
            if (clients[i]->ChatAcknowledged() != 10) return false;
            if (entryOf(i) < 1 || entryOf(i) > static_cast<size_t>(Clients)) return false;
        }
        for (TMulti* m : all) {
            if (ChatRecords(*m).size() != 30u) return false;
            MultiGame game = m->Game();
            for (int i = 0; i < Clients; ++i) {
                if (!SameEntry(game.players[entryOf(i)], scripts[i].expected)) return false;
            }
        }
        return true;
    };
    if (!WaitUntil(converged, 200s)) {
        std::string state;
        for (TMulti* m : all) state += Describe(*m);
        FAIL() << state << fixtures::UdpRelay::CountsText(relay.Counts());
    }

    int32_t changes = 0;
    for (const Script& script : scripts) changes += script.changes;
    const MultiGame first = host.Game();
    const std::vector<MessageRecord> firstChats = ChatRecords(host);
    for (size_t m = 0; m < all.size(); ++m) {
        SCOPED_TRACE(m);
        // One version per join and per setting that changed something: none lost, none applied twice.
        EXPECT_EQ(all[m]->HeldTableVersion(), 4 + changes);
        EXPECT_EQ(all[m]->HeldOptionsVersion(), host.HeldOptionsVersion());
        MultiGame game = all[m]->Game();
        EXPECT_EQ(game.localIndex, m == 0 ? 0 : static_cast<int32_t>(entryOf(static_cast<int>(m - 1))));
        EXPECT_EQ(game.playerCount, 4);
        EXPECT_TRUE(game.players == first.players);
        std::vector<MessageRecord> chats = ChatRecords(*all[m]);
        ASSERT_EQ(chats.size(), firstChats.size());
        for (size_t k = 0; k < chats.size(); ++k) {
            EXPECT_EQ(chats[k].text, firstChats[k].text);
            EXPECT_EQ(chats[k].sender, firstChats[k].sender);
        }
    }
    // Each client's chats arrived in the order it sent them.
    for (int i = 0; i < Clients; ++i) {
        std::vector<std::u16string> sent;
        for (const MessageRecord& record : firstChats) {
            if (record.sender == static_cast<int32_t>(entryOf(i))) sent.push_back(record.text);
        }
        std::vector<std::u16string> wanted;
        for (const Script::Action& a : scripts[i].actions) {
            if (a.chat) wanted.push_back(a.text);
        }
        EXPECT_EQ(sent, wanted) << "client " << i;
    }
    const fixtures::UdpRelayCounts counts = relay.Counts();
    EXPECT_GT(counts.dropped, 0u);
    EXPECT_GT(counts.doubled, 0u);
    EXPECT_GT(counts.delayed, 0u);
    EXPECT_EQ(counts.refused, 0u);

    for (auto& client : clients) client->StopClient();
    host.StopClient();
    EXPECT_EQ(CurrentServer(), nullptr);
    relay.Stop();
}

// Without the relay: a client finds the host by its query, asks for its names, joins, and follows the host's state
// once the host's own player is ready.
TEST(MultiSocketTest, AClientFindsTheHostJoinsAndFollowsItIntoLoading) {
    core::LoadTextTable(core::BuildTextTable("883\tno answer\n", "texts"), "texts");
    const uint16_t hostPort = FreePort();
    ScopedNetPorts ports({hostPort, IpAddress(RelayLoopback, hostPort)});
    HostGuard guard;
    TMulti host;
    host.SetPlayerName(u"Hostess");
    host.StartClient();
    host.Host();
    ASSERT_TRUE(host.IsHostConnected());

    TMulti client;
    client.SetPlayerName(u"Guest");
    client.StartClient();
    ASSERT_TRUE(WaitUntil(
        [&] {
            client.QueryServers();
            return !client.Servers().empty();
        },
        30s));
    const ServerListEntry entry = client.Servers().front();
    EXPECT_TRUE(SameAddress(entry.address, IpAddress(RelayLoopback, hostPort)));
    EXPECT_EQ(entry.players, 1);
    EXPECT_EQ(entry.maximum, 12);
    ASSERT_TRUE(WaitUntil(
        [&] {
            client.AskPlayerNames(entry.address);
            return !client.NamesText().empty();
        },
        30s));
    EXPECT_EQ(client.NamesText(), u"Hostess\r");

    client.Join(entry.address);
    ASSERT_TRUE(client.Connected());
    EXPECT_FALSE(client.IsHostConnected());
    client.SetReady(0);  // only the host's player starts the game
    ASSERT_TRUE(WaitUntil([&] { return host.Game().playerCount == 2 && client.Game().playerCount == 2; }, 30s));
    // The host starts loading once every player holds and shows the current table and options.
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (TMulti* m : {&host, &client}) m->SetShownTableVersion(m->HeldTableVersion());
            host.SetReady(0);
            return client.HostState() == static_cast<uint8_t>(ServerState::Loading);
        },
        30s));
    EXPECT_EQ(host.HostState(), static_cast<uint8_t>(ServerState::Loading));
    EXPECT_EQ(client.Game().players[0].name, u"Hostess");
    EXPECT_EQ(client.Game().localIndex, 1);

    client.StopClient();
    host.StopClient();
    EXPECT_FALSE(host.Connected());
    EXPECT_EQ(CurrentServer(), nullptr);
}

// The relay on its own: a peer and a host that only see faces, and a host outside loopback refused.
TEST(UdpRelayTest, PeersSeeOnlyFacesAndAnAddressOutsideLoopbackIsRefused) {
    fixtures::UdpRelayOptions outside;
    outside.host = {{192, 168, 1, 1}, 27963};
    fixtures::UdpRelay refused(outside);
    EXPECT_FALSE(refused.Start());

    platform::UdpSocket hostSocket, peer;
    ASSERT_TRUE(hostSocket.Open(0));
    ASSERT_TRUE(peer.Open(0));
    fixtures::UdpRelayOptions options;
    options.host = {RelayLoopback, hostSocket.BoundPort()};
    options.printCounts = false;
    fixtures::UdpRelay relay(options);
    ASSERT_TRUE(relay.Start());
    const platform::Ipv4Endpoint face = relay.HostFace();

    std::array<uint8_t, 64> buffer{};
    auto receive = [&](const platform::UdpSocket& socket) {
        platform::ReceiveResult got;
        platform::SocketEvent never, neverEither;
        WaitUntil(
            [&] {
                platform::SocketWait(&socket, never, neverEither, 20);
                got = socket.ReceiveFrom(buffer);
                return got.status == platform::ReceiveStatus::Datagram;
            },
            20s);
        return got;
    };
    const std::array<uint8_t, 3> ping = {1, 2, 3};
    ASSERT_TRUE(peer.SendTo(face, ping));
    platform::ReceiveResult atHost = receive(hostSocket);
    ASSERT_EQ(atHost.status, platform::ReceiveStatus::Datagram);
    EXPECT_EQ(atHost.size, 3u);
    EXPECT_NE(atHost.sender.port, peer.BoundPort()) << "the peer's face, not the peer";
    EXPECT_NE(atHost.sender.port, face.port);
    const std::array<uint8_t, 2> pong = {9, 9};
    ASSERT_TRUE(hostSocket.SendTo(atHost.sender, pong));
    platform::ReceiveResult atPeer = receive(peer);
    ASSERT_EQ(atPeer.status, platform::ReceiveStatus::Datagram);
    EXPECT_EQ(atPeer.size, 2u);
    EXPECT_EQ(atPeer.sender, face) << "the host's answer comes from the host's face";
    relay.Stop();
    const fixtures::UdpRelayCounts counts = relay.Counts();
    EXPECT_EQ(counts.forwarded, 2u);
    EXPECT_EQ(counts.dropped + counts.doubled + counts.delayed + counts.refused, 0u);
}

}  // namespace
}  // namespace net

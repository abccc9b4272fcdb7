// The datagram format: a golden datagram for every message type (built by message_golden.py on its own), the
// receive limits with their one counted reason each, the tick entries, the code page on the wire, and a seeded fuzz
// of mutated datagrams of every type.
#include "net/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/mp_containers.h"
#include "platform/byte_io.h"

namespace net {
namespace {

struct GoldenRow {
    const char* name;
    int type;
    const char* hex;
};

const GoldenRow GoldenRows[] = {
#include "net/tests/message_golden.inc"
};

std::vector<uint8_t> FromHex(const char* hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2) {
        uint8_t b = 0;
        std::from_chars(hex + i, hex + i + 2, b, 16);
        bytes.push_back(b);
    }
    return bytes;
}

std::vector<uint8_t> Sealed(const Message& message) {
    core::PacketBuffer packet;
    Encode(message, packet);
    EXPECT_TRUE(core::SealPacket(packet));
    return std::vector<uint8_t>(packet.Datagram().begin(), packet.Datagram().end());
}

// Sets length, marker and check value again for whatever the bytes now hold (8..608 of them).
void Reseal(std::vector<uint8_t>& datagram) {
    platform::StoreU16(datagram.data() + 4, static_cast<uint16_t>(datagram.size() - 8));
    datagram[6] = 1;
    platform::StoreU32(datagram.data(), core::MultiCrc32(datagram.data() + 4, datagram.size() - 4));
}

DecodeResult Read(const std::vector<uint8_t>& datagram) {
    return ReadDatagram(datagram.data(), datagram.size());
}

PlayerEntry Entry(NetAddress address, std::u16string name, int16_t id, std::array<int8_t, 6> values, uint8_t lock,
                  uint8_t ready, uint8_t computer) {
    PlayerEntry e;
    e.address = address;
    e.name = std::move(name);
    e.id = id;
    e.nation = values[0];
    e.team = values[1];
    e.side = values[2];
    e.position = values[3];
    e.colour = values[4];
    e.field6 = values[5];
    e.sideLock = lock;
    e.ready = ready;
    e.computer = computer;
    return e;
}

// The records of message_golden.py, in its order.
std::vector<Message> GoldenMessages() {
    Players players;
    players.tableVersion = 11;
    players.count = 2;
    players.ownIndex = 1;
    players.entries[0] = Entry(IpAddress({127, 0, 0, 1}, 27963), u"Host", 1, {2, 1, 0, 3, 4, -1}, 0, 1, 0);
    players.entries[1] = Entry(IpAddress({192, 168, 1, 20}, 40000), u"COMP0", 2, {3, 1, 1, 5, 8, 0}, 1, 0, 1);
    Options options;
    options.optionsVersion = 5;
    options.mapName = u"Desert\\Night";
    options.seed = -123456;
    options.locked = 1;
    for (int i = 0; i < 30; ++i) options.mapParams[i] = static_cast<int8_t>((i * 7) % 21 - 10);
    options.teamLocation = {0, 1, 2, 3, 4, 5, 6, 8};
    Ticks ticks;
    ticks.firstTick = 100;
    ticks.entries = {TickEntry{}, TickEntry{{{MakeSequence(0, 1), 5000, "M 12 3"}}},
                     TickEntry{{{MakeSequence(2, 257), 0x01010101, "A 1"}, {MakeSequence(2, 258), 258, "B 2"}}}};
    WaitStatus wait;
    wait.subType = 4;
    wait.players = {1, 0, 1};
    using T = MultiMessageType;
    return {
        EmptyMessage{T::ServerQuery},
        ServerInfo{3, 12, u"Anna's PC", 0x12345678},
        KeepAlive{7, 4, 6, 1, 0, 1, 52},
        Status{1, 4, 7, 4, 30, 0x0805, 9, 3, 2, 1},
        Join{19, u"Bob", IpAddress({192, 168, 1, 20}, 27963), 0},
        JoinResult{5},
        EmptyMessage{T::AskNames},
        Names{u"Bob\rMüller\r"},
        EmptyMessage{T::AskPlayers},
        players,
        EmptyMessage{T::AskOptions},
        options,
        AskTicks{1234},
        ticks,
        AskMessages{6},
        MessageRecord{4, 0, 3, 0, u"Hello all"},
        wait,
        EmptyMessage{T::ServerGone},
        EmptyMessage{T::Leave},
        Ready{0},
        DropWaited{3},
        Setting{0, 3, 2, -1, -1, u"Ève"},
        Chat{2, u"12\x01Go"},
        Commands{MakeSequence(1, 42), 987654, "M 5 6"},
        Speed{-2},
        MigrationAnswer{500, 3, 7},
        Candidate{2, 3, 505},
        Vote{1},
        EmptyMessage{T::HostLost},
        PauseState{1},
    };
}

std::vector<uint8_t> GoldenBytes(const char* name) {
    for (const GoldenRow& row : GoldenRows) {
        if (std::string(row.name) == name) return FromHex(row.hex);
    }
    ADD_FAILURE() << "no golden row " << name;
    return {};
}

TEST(MessagesTest, GoldenDatagramOfEveryType) {
    std::vector<Message> messages = GoldenMessages();
    ASSERT_EQ(messages.size(), std::size(GoldenRows));
    std::vector<int> types;
    for (size_t i = 0; i < messages.size(); ++i) {
        const GoldenRow& row = GoldenRows[i];
        SCOPED_TRACE(row.name);
        types.push_back(row.type);
        EXPECT_EQ(static_cast<int>(TypeOf(messages[i])), row.type);
        std::vector<uint8_t> golden = FromHex(row.hex);
        EXPECT_EQ(Sealed(messages[i]), golden) << "encoding the record gives the row";
        DecodeResult read = Read(golden);
        ASSERT_EQ(read.reason, DropReason::None);
        EXPECT_TRUE(read.message == messages[i]) << "the row decodes back to its record";
    }
    // Every type once, the unassigned ones never.
    for (int type = 0; type < 256; ++type) {
        bool listed = std::count(types.begin(), types.end(), type) == 1;
        EXPECT_EQ(listed, IsMessageType(static_cast<uint8_t>(type))) << type;
    }
    EXPECT_EQ(GoldenBytes("Join").size(), 50u);
    EXPECT_EQ(GoldenBytes("Players").size(), 590u);
}

TEST(MessagesTest, EncodeLeavesThePacketReadyToSeal) {
    core::PacketBuffer packet;
    packet.bytes.fill(0xEE);
    Encode(Commands{MakeSequence(0, 1), 5, "ab"}, packet);
    EXPECT_EQ(packet.MessageType(), 25);
    EXPECT_EQ(packet.WritePosition(), 8u + 4 + 4 + 1 + 2);
    // Cleared first: nothing of the old contents is left behind the payload.
    EXPECT_TRUE(std::all_of(packet.bytes.begin() + 19, packet.bytes.begin() + 609, [](uint8_t b) { return b == 0; }));
    EXPECT_THROW(Encode(EmptyMessage{MultiMessageType::Join}, packet), platform::AssertionError);
}

// A golden datagram changed by `edit`, then sealed again unless `reseal` is false.
struct LimitCase {
    const char* what;
    const char* base;
    std::function<void(std::vector<uint8_t>&)> edit;
    bool reseal;
    DropReason reason;
};

TEST(MessagesTest, ReceiveLimitsDropEachDatagramWithItsOneReason) {
    auto setLength = [](int16_t length) {
        return [length](std::vector<uint8_t>& d) { platform::StoreU16(d.data() + 4, static_cast<uint16_t>(length)); };
    };
    auto resize = [](size_t size) { return [size](std::vector<uint8_t>& d) { d.resize(size, 0); }; };
    auto setByte = [](size_t offset, uint8_t value) {
        return [offset, value](std::vector<uint8_t>& d) { d[offset] = value; };
    };
    auto none = [](std::vector<uint8_t>&) {};
    // Players: entry i begins at 8 + 6 + 48 i; its name length byte at +16.
    const size_t entry0 = 8 + 6;
    const LimitCase cases[] = {
        {"an empty type of 8 bytes is taken", "AskNames", none, false, DropReason::None},
        {"608 bytes pass the framing and fit no layout", "Names", resize(608), true, DropReason::BadPayloadSize},
        // The framing, in the order of its checks.
        {"7 bytes with length -1", "ServerQuery",
         [](std::vector<uint8_t>& d) {
             d.resize(7);
             platform::StoreU16(d.data() + 4, 0xFFFF);
         },
         false, DropReason::TooShort},
        {"613 bytes", "Names", resize(613), false, DropReason::SizeMismatch},
        {"614 bytes", "Names", resize(614), false, DropReason::TooLong},
        {"length field 601", "Names",
         [](std::vector<uint8_t>& d) {
             d.resize(609);
             platform::StoreU16(d.data() + 4, 601);
         },
         false, DropReason::LengthOutOfRange},
        {"length field -2", "ServerQuery", setLength(-2), false, DropReason::LengthOutOfRange},
        {"received size differs from the length", "Vote", resize(11), false, DropReason::SizeMismatch},
        {"a wrong marker", "Vote", setByte(6, 2), false, DropReason::BadMarker},
        {"a payload byte changed without sealing", "Vote", setByte(8, 2), false, DropReason::BadCheckValue},
        {"type 21", "ServerQuery", setByte(7, 21), true, DropReason::UnknownType},
        {"type 40", "ServerQuery", setByte(7, 40), true, DropReason::UnknownType},
        // The payloads.
        {"a Join of 41 bytes", "Join", resize(8 + 41), true, DropReason::BadPayloadSize},
        {"a Join of 43 bytes", "Join", resize(8 + 43), true, DropReason::BadPayloadSize},
        {"an empty type with a payload byte", "Leave", resize(9), true, DropReason::BadPayloadSize},
        {"a Players entry whose name length byte is 21", "Players", setByte(entry0 + 16, 21), true,
         DropReason::BadText},
        {"the Join name's length byte 21", "Join", setByte(8 + 4, 21), true, DropReason::BadText},
        {"a Players count of 13", "Players", setByte(8 + 4, 13), true, DropReason::BadField},
        {"own index at the count", "Players", setByte(8 + 5, 2), true, DropReason::BadField},
        {"an entry past the count not zero", "Players", setByte(entry0 + 2 * 48 + 40, 1), true, DropReason::BadField},
        {"JoinResult 4 (never sent)", "JoinResult", setByte(8, 4), true, DropReason::BadField},
        {"Status host state 5", "Status", setByte(9, 5), true, DropReason::BadField},
        {"Status connected bit 12", "Status", setByte(8 + 15, 0x10), true, DropReason::BadField},
        {"ServerInfo 13 players", "ServerInfo", setByte(8, 13), true, DropReason::BadField},
        {"MessageRecord kind 7", "MessageRecord", setByte(8 + 4, 7), true, DropReason::BadField},
        {"MessageRecord sender 12", "MessageRecord", setByte(8 + 8, 12), true, DropReason::BadField},
        {"WaitStatus sub-type 5", "WaitStatus", setByte(8, 5), true, DropReason::BadField},
        {"DropWaited state 1", "DropWaited", setByte(8, 1), true, DropReason::BadField},
        {"Setting field 15", "Setting", setByte(8, 15), true, DropReason::BadField},
        {"Candidate index 12", "Candidate", setByte(8, 12), true, DropReason::BadField},
        {"Candidate index -1", "Candidate", setByte(11, 0xFF), true, DropReason::BadField},
        {"Vote index 12", "Vote", setByte(8, 12), true, DropReason::BadField},
        // Texts that end the payload: exactly as long as the rest.
        {"Setting text running one byte past", "Setting", resize(28), true, DropReason::BadText},
        {"Setting without its text byte", "Setting", resize(8 + 17), true, DropReason::BadPayloadSize},
        {"Setting with a byte behind its text", "Setting", resize(30), true, DropReason::BadPayloadSize},
        {"Commands text running one byte past", "Commands", resize(21), true, DropReason::BadText},
        {"Commands with a byte behind its text", "Commands", resize(23), true, DropReason::BadPayloadSize},
        {"a Commands text of 250 characters", "Commands",
         [](std::vector<uint8_t>& d) {
             d.resize(8 + 9 + 250, 'x');
             d[8 + 8] = 250;
         },
         true, DropReason::BadText},
    };
    DropCounts counts;
    int taken = 0;
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> datagram = GoldenBytes(c.base);
        c.edit(datagram);
        if (c.reseal) Reseal(datagram);
        uint32_t before = counts.Total();
        DropReason reason = ClassifyDatagram(datagram.data(), datagram.size());
        EXPECT_EQ(reason, c.reason) << DropReasonName(reason);
        counts.Add(reason);
        if (reason == DropReason::None) ++taken;
        EXPECT_EQ(counts.Total() - before, reason == DropReason::None ? 0u : 1u);
    }
    EXPECT_EQ(taken + counts.Total(), std::size(cases));
    EXPECT_EQ(counts.Count(DropReason::TooShort), 1u);
    EXPECT_EQ(counts.Count(DropReason::UnknownType), 2u);
}

TEST(MessagesTest, DropReasonsHaveNames) {
    std::vector<std::string_view> names;
    for (size_t i = 0; i < DropReasonCount; ++i) names.push_back(DropReasonName(static_cast<DropReason>(i)));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "each reason its own name";
    EXPECT_EQ(DropReasonName(DropReason::BadCheckValue), "bad check value");
}

// A Ticks datagram of the given entry bytes.
std::vector<uint8_t> TicksDatagram(uint16_t count, const std::vector<uint8_t>& entries) {
    std::vector<uint8_t> d(8);
    d.push_back(static_cast<uint8_t>(count));
    d.push_back(static_cast<uint8_t>(count >> 8));
    // First tick 100, as in the golden row.
    for (uint8_t b : {100, 0, 0, 0}) d.push_back(b);
    d.insert(d.end(), entries.begin(), entries.end());
    d[7] = static_cast<uint8_t>(MultiMessageType::Ticks);
    Reseal(d);
    return d;
}

TEST(MessagesTest, TickEntriesSplitIntoTheirCommands) {
    platform::ByteWriter empty;
    EncodeTickEntries(empty, {TickEntry{}});
    EXPECT_EQ(empty.Data(), std::vector<uint8_t>{0}) << "an empty tick is the single byte 0";
    EXPECT_EQ(TickEntryBytes(TickEntry{}), 1u);

    // Sequences and times full of the byte 1, which the split must not take for a separator.
    TickEntry three{{{MakeSequence(0, 0x0101), 0x01010101, "M 1 1"},
                     {0x11010101u, 0x00000101, "A 2"},
                     {MakeSequence(0, 0x01000001), 1, ""}}};
    platform::ByteWriter w;
    EncodeTickEntries(w, {three, TickEntry{}});
    EXPECT_EQ(w.Size(), TickEntryBytes(three) + 1);
    platform::ByteReader r(w.Data());
    std::vector<TickEntry> back;
    ASSERT_EQ(DecodeTickEntries(r, 2, back), DropReason::None);
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], three);
    EXPECT_TRUE(back[1].commands.empty());

    // The golden Ticks row by hand: entry bytes after the 6-byte head.
    std::vector<uint8_t> golden = GoldenBytes("Ticks");
    std::vector<uint8_t> entries(golden.begin() + 14, golden.end());
    EXPECT_EQ(TicksDatagram(3, entries), golden);

    // One command: text "ab", sequence of player 0, time 7.
    const std::vector<uint8_t> one = {2, 'a', 'b', 1, 0, 0, 0x10, 7, 0, 0, 0};
    struct Case {
        const char* what;
        uint16_t count;
        std::vector<uint8_t> entries;
        DropReason reason;
    } cases[] = {
        {"one command", 1, one, DropReason::None},
        {"no ticks at all", 0, {}, DropReason::None},
        {"an entry whose text runs one byte past the payload", 1, {3, 'a', 'b'}, DropReason::BadText},
        {"an entry without its sequence and time", 1, {2, 'a', 'b', 1, 0, 0, 0x10}, DropReason::BadPayloadSize},
        {"an extra command with 7 bytes after its byte 1",
         1,
         {9, 'a', 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0x10, 7, 0, 0, 0},
         DropReason::BadText},
        {"an extra command with its 8 bytes",
         1,
         {10, 'a', 1, 1, 1, 1, 0x10, 1, 1, 1, 1, 1, 0, 0, 0x10, 7, 0, 0, 0},
         DropReason::None},
        {"a count the bytes do not hold", 2, one, DropReason::BadPayloadSize},
        {"bytes behind the counted ticks", 1, {0, 0}, DropReason::BadPayloadSize},
        {"a tick text of 255 characters", 1,
         [] {
             std::vector<uint8_t> e(1 + 255 + 8, 'x');
             e[0] = 255;
             return e;
         }(),
         DropReason::BadText},
        {"player bits 0", 1, {2, 'a', 'b', 1, 0, 0, 0x00, 7, 0, 0, 0}, DropReason::BadField},
        {"player bits 13", 1, {2, 'a', 'b', 1, 0, 0, 0xD0, 7, 0, 0, 0}, DropReason::BadField},
        {"entries over 350 bytes", 351, std::vector<uint8_t>(351, 0), DropReason::BadPayloadSize},
        {"350 empty ticks", 350, std::vector<uint8_t>(350, 0), DropReason::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClassifyDatagram(TicksDatagram(c.count, c.entries).data(), 8 + 6 + c.entries.size()), c.reason);
    }
    EXPECT_THROW(EncodeTickEntries(w, {TickEntry{{{MakeSequence(0, 1), 0, std::string(255, 'x')}}}}),
                 platform::AssertionError);
}

TEST(MessagesTest, NamesTravelInTheCodePageCutToTheirField) {
    Join join;
    join.name = u"Müller";
    std::vector<uint8_t> d = Sealed(join);
    EXPECT_EQ(std::string(d.begin() + 12, d.begin() + 19), std::string("\x06M\xFCller"));
    EXPECT_EQ(std::get<Join>(Read(d).message).name, u"Müller");

    join.name = u"Ω";
    d = Sealed(join);
    EXPECT_EQ(std::string(d.begin() + 12, d.begin() + 14), std::string("\x01?"));

    join.name = u"ABCDEFGHIJKLMNOPQRSTUVWXY";
    d = Sealed(join);
    EXPECT_EQ(d.size(), 50u);
    EXPECT_EQ(d[12], 20);
    EXPECT_EQ(std::get<Join>(Read(d).message).name, u"ABCDEFGHIJKLMNOPQRST");

    // Command texts are bytes and pass as they are.
    Commands commands{MakeSequence(3, 9), 0, "\xFC\x80"};
    EXPECT_EQ(std::get<Commands>(Read(Sealed(commands)).message).text, "\xFC\x80");

    uint32_t sequence = MakeSequence(11, (1u << 28) - 1);
    EXPECT_EQ(sequence, 0xCFFFFFFFu);
    EXPECT_EQ(SequencePlayer(sequence), 11);
    EXPECT_EQ(SequenceCount(sequence), (1u << 28) - 1);
    EXPECT_EQ(SequencePlayer(MakeSequence(0, 1)), 0);
    EXPECT_EQ(SequenceCount(MakeSequence(0, 1)), 1u);
}

// ---- Fuzz ----

bool InPlayerRange(int32_t index) {
    return index >= 0 && index < 12;
}

// The ranges every read message holds, written from the layouts and not from the reader.
bool FieldsInRange(const Message& message) {
    if (auto* m = std::get_if<ServerInfo>(&message))
        return m->players <= 12 && m->maximum <= 12 && m->gameName.size() <= 20;
    if (auto* m = std::get_if<Status>(&message)) {
        return (m->hostState <= 4 || m->hostState == 6 || m->hostState == 7) && m->connectedMask < (1u << 12);
    }
    if (auto* m = std::get_if<Join>(&message)) return m->name.size() <= 20;
    if (auto* m = std::get_if<JoinResult>(&message)) return m->result <= 3 || m->result == 5;
    if (auto* m = std::get_if<Names>(&message)) return m->names.size() <= 255;
    if (auto* m = std::get_if<Players>(&message)) {
        if (m->count > 12 || (m->count > 0 && m->ownIndex >= m->count)) return false;
        for (size_t i = 0; i < 12; ++i) {
            if (m->entries[i].name.size() > 20) return false;
            if (i >= m->count && !(m->entries[i] == PlayerEntry{})) return false;
        }
        return true;
    }
    if (auto* m = std::get_if<Options>(&message)) return m->mapName.size() <= 128;
    if (auto* m = std::get_if<Ticks>(&message)) {
        size_t bytes = 0;
        for (const TickEntry& e : m->entries) {
            bytes += TickEntryBytes(e);
            for (const TickCommand& c : e.commands) {
                if (!InPlayerRange(SequencePlayer(c.sequence)) || c.text.find('\x01') != std::string::npos) {
                    return false;
                }
            }
        }
        return bytes <= 350;
    }
    if (auto* m = std::get_if<MessageRecord>(&message)) {
        return m->kind >= 0 && m->kind <= 6 && InPlayerRange(m->sender) && m->text.size() <= 127;
    }
    if (auto* m = std::get_if<WaitStatus>(&message)) return m->subType >= 2 && m->subType <= 4;
    if (auto* m = std::get_if<DropWaited>(&message)) return m->hostState >= 2 && m->hostState <= 4;
    if (auto* m = std::get_if<Setting>(&message)) return m->field <= 14 && m->text.size() <= 255;
    if (auto* m = std::get_if<Chat>(&message)) return m->text.size() <= 127;
    if (auto* m = std::get_if<Commands>(&message)) return m->text.size() <= 249;
    if (auto* m = std::get_if<Candidate>(&message)) return InPlayerRange(m->index);
    if (auto* m = std::get_if<Vote>(&message)) return InPlayerRange(m->index);
    if (auto* m = std::get_if<EmptyMessage>(&message)) return IsMessageType(static_cast<uint8_t>(m->type));
    return true;
}

// Rounds of the fuzz: 200,000, or the number after --fuzz-rounds= on the command line (1000000 for the long run).
size_t FuzzRounds() {
    for (const std::string& arg : ::testing::internal::GetArgvs()) {
        const std::string flag = "--fuzz-rounds=";
        if (arg.rfind(flag, 0) == 0) return std::stoul(arg.substr(flag.size()));
    }
    return 200000;
}

TEST(MessagesTest, FuzzedDatagramsAreReadOrDroppedWithOneReason) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const GoldenRow& row : GoldenRows) seeds.push_back(FromHex(row.hex));
    // A Ticks datagram near its 350 bytes too, so that cuts and flips land inside long entries.
    Ticks full;
    for (int i = 0; i < 8; ++i) {
        full.entries.push_back(
            TickEntry{{{MakeSequence(i, 1), i, std::string(20, 'a' + i)}, {MakeSequence(i, 2), i, "z"}}});
    }
    seeds.push_back(Sealed(full));

    std::mt19937 random(155);
    const size_t rounds = FuzzRounds();
    DropCounts counts;
    size_t taken = 0;
    for (size_t round = 0; round < rounds; ++round) {
        std::vector<uint8_t> d = seeds[random() % seeds.size()];
        switch (random() % 4) {
            case 0:  // flip bytes
            case 1: {
                int flips = 1 + static_cast<int>(random() % 4);
                for (int i = 0; i < flips; ++i) d[random() % d.size()] ^= static_cast<uint8_t>(1 + random() % 255);
                break;
            }
            case 2:  // cut
                d.resize(random() % d.size());
                break;
            case 3:  // lengthen
                for (size_t n = 1 + random() % 24; n > 0; --n) d.push_back(static_cast<uint8_t>(random()));
                break;
        }
        if (random() % 2 == 0 && d.size() >= 8 && d.size() <= 608) Reseal(d);
        // Exactly as large as the datagram: a read past it is a sanitizer error.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[d.size() + (d.empty() ? 1 : 0)]);
        std::memcpy(exact.get(), d.data(), d.size());
        DecodeResult read = ReadDatagram(exact.get(), d.size());
        counts.Add(read.reason);
        if (read.reason != DropReason::None) continue;
        ++taken;
        ASSERT_TRUE(FieldsInRange(read.message)) << "round " << round;
        // What was read writes back to a datagram that reads as the same message.
        DecodeResult again = Read(Sealed(read.message));
        ASSERT_EQ(again.reason, DropReason::None) << "round " << round;
        ASSERT_TRUE(again.message == read.message) << "round " << round;
    }
    EXPECT_EQ(taken + counts.Total(), rounds);
    // Every reason past the framing was reached, so the payload readers were exercised.
    for (DropReason reason :
         {DropReason::TooShort, DropReason::SizeMismatch, DropReason::BadCheckValue, DropReason::UnknownType,
          DropReason::BadPayloadSize, DropReason::BadText, DropReason::BadField}) {
        EXPECT_GT(counts.Count(reason), 0u) << DropReasonName(reason);
    }
    EXPECT_GT(taken, rounds / 100);
}

}  // namespace
}  // namespace net

// The datagrams of the multiplayer protocol: the message types, one record per payload, and their reading and writing.
//
// A datagram is an 8-byte header and a payload (core/mp_containers.h has the header and the packet buffer):
//   0  u32  check value (CRC-32 of bytes 4 .. end of payload)   4  i16  payload length 0..600
//   6  u8   marker 1                                              7  u8   message type
// Integers are little-endian. A text field str[n] is a length byte 0..n and n character bytes; the characters beyond
// the length carry no meaning and are written as zeros. Texts are the game's wide texts, in the Windows ANSI page 1252
// on the wire (a character outside the page is sent as "?") and cut to n characters when written; only command texts
// are bytes and pass as they are.
//
// Nothing here trusts a received byte: a payload shorter or longer than its layout, a length byte above its field or
// running past the payload, a tick entry count that the bytes do not hold, and the field values a message does not
// allow are all refused with their DropReason, and no read leaves the datagram. No message is ever answered with an
// error; the endpoint counts the reason and forgets the datagram.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/mp_containers.h"
#include "net/drop_counts.h"
#include "net/net_address.h"
#include "platform/byte_io.h"

namespace net {

enum class MultiMessageType : uint8_t {
    ServerQuery = 0,
    ServerInfo = 1,
    KeepAlive = 2,
    Status = 3,
    Join = 4,
    JoinResult = 5,
    AskNames = 6,
    Names = 7,
    AskPlayers = 8,
    Players = 9,
    AskOptions = 10,
    Options = 11,
    AskTicks = 12,
    Ticks = 13,
    AskMessages = 14,
    MessageRecord = 15,
    WaitStatus = 16,
    ServerGone = 17,
    Leave = 18,
    Ready = 19,
    DropWaited = 20,
    Setting = 22,
    Chat = 24,
    Commands = 25,
    Speed = 26,
    MigrationAnswer = 27,
    Candidate = 28,
    Vote = 29,
    HostLost = 32,
    PauseState = 33,
};

inline constexpr int ProtocolVersion = 19;
inline constexpr size_t MaxPlayers = 12;
// Entries of one Ticks datagram take at most this many bytes, and one tick's text at most this many characters.
inline constexpr size_t MaxTickEntryBytes = 350;
inline constexpr size_t MaxTickText = 254;
// A command text is at most 255 characters with its six tick digits, which do not travel.
inline constexpr size_t MaxCommandText = 249;

// True for the types above; 21, 23, 30, 31 and everything past 33 are no message.
bool IsMessageType(uint8_t type);

// The sequence word of a command: player index + 1 in the top 4 bits, the player's command count (from 1) in the
// low 28 bits.
inline uint32_t MakeSequence(int playerIndex, uint32_t count) {
    return (static_cast<uint32_t>(playerIndex + 1) << 28) | (count & 0x0FFFFFFFu);
}
inline int SequencePlayer(uint32_t sequence) {
    return static_cast<int>(sequence >> 28) - 1;
}
inline uint32_t SequenceCount(uint32_t sequence) {
    return sequence & 0x0FFFFFFFu;
}

// ServerQuery, AskNames, AskPlayers, AskOptions, ServerGone, Leave, HostLost: the type alone.
struct EmptyMessage {
    MultiMessageType type = MultiMessageType::ServerQuery;
    bool operator==(const EmptyMessage&) const = default;
};

struct ServerInfo {
    uint8_t players = 0;      // 0..12
    uint8_t maximum = 0;      // 0..12
    std::u16string gameName;  // str[20]
    int32_t gameId = 0;
    bool operator==(const ServerInfo&) const = default;
};

struct KeepAlive {
    int32_t tableVersion = 0;
    int32_t optionsVersion = 0;
    int32_t shownTableVersion = 0;
    uint8_t loaded = 0;
    uint8_t teamDone = 0;
    uint8_t migrating = 0;
    int32_t backlog = 0;
    bool operator==(const KeepAlive&) const = default;
};

struct Status {
    uint8_t member = 0;
    uint8_t hostState = 0;  // a ServerState: 0 (not a member), 1..4, 6, 7
    int32_t tableVersion = 0;
    int32_t optionsVersion = 0;
    uint32_t msPerTick = 0;
    uint16_t connectedMask = 0;  // bits 0..11
    int32_t lastSetting = 0;
    int32_t messageCount = 0;
    int32_t nextChat = 0;
    uint8_t pause = 0;
    bool operator==(const Status&) const = default;
};

struct Join {
    int32_t version = ProtocolVersion;
    std::u16string name;  // str[20]
    NetAddress target;
    uint8_t hostFlag = 0;
    bool operator==(const Join& o) const {
        return version == o.version && name == o.name && target.bytes == o.target.bytes && hostFlag == o.hostFlag;
    }
};

struct JoinResult {
    uint8_t result = 0;  // 0 accepted, 1 full, 2 locked, 3 started, 5 version (4 is never sent)
    bool operator==(const JoinResult&) const = default;
};

struct Names {
    std::u16string names;  // str[255]: each name followed by a carriage return
    bool operator==(const Names&) const = default;
};

struct PlayerEntry {
    NetAddress address;
    std::u16string name;  // str[20]
    int16_t id = 0;
    int8_t nation = 0;
    int8_t team = 0;
    int8_t side = 0;
    int8_t position = 0;
    int8_t colour = 0;
    int8_t field6 = 0;
    uint8_t sideLock = 0;
    uint8_t ready = 0;
    uint8_t computer = 0;
    bool operator==(const PlayerEntry& o) const {
        return address.bytes == o.address.bytes && name == o.name && id == o.id && nation == o.nation &&
               team == o.team && side == o.side && position == o.position && colour == o.colour && field6 == o.field6 &&
               sideLock == o.sideLock && ready == o.ready && computer == o.computer;
    }
};

// A player's seat as every record of a player holds it under the same names (an entry of the player table, the
// host's record of a client, a machine's record of a player in the game): the name, nation, team, side, start
// position, colour, the sixth value, the side lock and the ready flag, each converted to the target's width.
template <class From, class To>
void CopySeat(const From& from, To& to) {
    to.name = from.name;
    to.nation = static_cast<decltype(To::nation)>(from.nation);
    to.team = static_cast<decltype(To::team)>(from.team);
    to.side = static_cast<decltype(To::side)>(from.side);
    to.position = static_cast<decltype(To::position)>(from.position);
    to.colour = static_cast<decltype(To::colour)>(from.colour);
    to.field6 = static_cast<decltype(To::field6)>(from.field6);
    to.sideLock = static_cast<decltype(To::sideLock)>(from.sideLock);
    to.ready = static_cast<decltype(To::ready)>(from.ready);
}

// Entries from the count on are zero on the wire; a received one that is not is refused.
struct Players {
    int32_t tableVersion = 0;
    uint8_t count = 0;     // 0..12
    uint8_t ownIndex = 0;  // below the count (0 when the count is 0)
    std::array<PlayerEntry, MaxPlayers> entries{};
    bool operator==(const Players&) const = default;
};

struct Options {
    int32_t optionsVersion = 0;
    std::u16string mapName;  // str[128]
    int32_t seed = 0;
    uint8_t locked = 0;
    std::array<int8_t, 30> mapParams{};
    std::array<uint8_t, 8> teamLocation{};
    bool operator==(const Options&) const = default;
};

struct AskTicks {
    int32_t lastTick = 0;
    bool operator==(const AskTicks&) const = default;
};

// One command of a tick.
struct TickCommand {
    uint32_t sequence = 0;  // player bits 1..12
    int32_t time = 0;
    std::string text;  // bytes, never the byte 1
    bool operator==(const TickCommand&) const = default;
};

// One tick of a Ticks message: no commands, or the commands in their order. A tick whose whole text is empty travels
// as the single byte 0 and comes back without commands.
struct TickEntry {
    std::vector<TickCommand> commands;
    bool operator==(const TickEntry&) const = default;
};

struct Ticks {
    int32_t firstTick = 0;
    std::vector<TickEntry> entries;  // the count of ticks is their number
    bool operator==(const Ticks&) const = default;
};

struct AskMessages {
    int32_t firstMissing = 0;
    bool operator==(const AskMessages&) const = default;
};

struct MessageRecord {
    int32_t index = 0;   // in the receiver's list
    int32_t kind = 0;    // a MessageKind, 0..6
    int32_t sender = 0;  // player index 0..11
    int32_t value = 0;
    std::u16string text;  // str[127]
    bool operator==(const MessageRecord&) const = default;
};

struct WaitStatus {
    uint8_t subType = 2;  // 2, 3 or 4
    std::array<uint8_t, MaxPlayers> players{};
    bool operator==(const WaitStatus&) const = default;
};

struct Ready {
    uint8_t value = 0;
    bool operator==(const Ready&) const = default;
};

struct DropWaited {
    uint8_t hostState = 2;  // 2, 3 or 4
    bool operator==(const DropWaited&) const = default;
};

struct Setting {
    uint8_t field = 0;  // a LobbyField, 0..14
    uint32_t sequence = 0;
    int32_t value = 0;
    int32_t secondValue = 0;
    int32_t targetId = 0;
    std::u16string text;  // str[n] with n its own length, at most 255
    bool operator==(const Setting&) const = default;
};

struct Chat {
    int32_t index = 0;
    std::u16string text;  // str[127]
    bool operator==(const Chat&) const = default;
};

struct Commands {
    uint32_t sequence = 0;
    int32_t time = 0;
    std::string text;  // bytes, str[n] with n its own length, at most MaxCommandText
    bool operator==(const Commands&) const = default;
};

struct Speed {
    int8_t step = 0;
    bool operator==(const Speed&) const = default;
};

struct MigrationAnswer {
    int32_t lastTick = 0;
    int32_t ackedChat = 0;
    int32_t recordCount = 0;
    bool operator==(const MigrationAnswer&) const = default;
};

struct Candidate {
    int32_t index = 0;  // player index 0..11
    int32_t answers = 0;
    int32_t nextTick = 0;
    bool operator==(const Candidate&) const = default;
};

struct Vote {
    int32_t index = 0;  // player index 0..11
    bool operator==(const Vote&) const = default;
};

struct PauseState {
    uint8_t pause = 0;
    bool operator==(const PauseState&) const = default;
};

using Message = std::variant<EmptyMessage, ServerInfo, KeepAlive, Status, Join, JoinResult, Names, Players, Options,
                             AskTicks, Ticks, AskMessages, MessageRecord, WaitStatus, Ready, DropWaited, Setting, Chat,
                             Commands, Speed, MigrationAnswer, Candidate, Vote, PauseState>;

MultiMessageType TypeOf(const Message& message);

// Clears the packet, writes the type at offset 7 and the payload from offset 8 and sets the write position behind it:
// ready for SendPacket, which seals it. Texts longer than their field are cut. A Ticks message whose entries are
// over 350 bytes or a tick text over 254 characters, or an EmptyMessage of a type that has a payload, is a fault of
// the caller and raises.
void Encode(const Message& message, core::PacketBuffer& packet);

struct DecodeResult {
    DropReason reason = DropReason::None;  // None: the message was read
    Message message;
};

// Reads the payload of a packet that passed CheckPacket, field by field.
DecodeResult Decode(const core::PacketBuffer& packet);

// A received datagram of `size` bytes (`bytes` holds at least its first min(size, 614) bytes): the header checks in
// the order of DropReason, then Decode.
DecodeResult ReadDatagram(const uint8_t* bytes, size_t size);
// The first check that the datagram fails, or None.
DropReason ClassifyDatagram(const uint8_t* bytes, size_t size);

// The tick entries of a Ticks payload. Writing raises on a tick text over 254 characters.
void EncodeTickEntries(platform::ByteWriter& writer, const std::vector<TickEntry>& entries);
// Reads `count` entries from the reader's position, never past its end: an entry's text is cut into its commands
// positionally (after a byte 1 come 8 bytes of sequence and time, then the text up to the next byte 1 or the end).
// Gives None, or the reason to drop the datagram (the reader's position is then of no use).
DropReason DecodeTickEntries(platform::ByteReader& reader, size_t count, std::vector<TickEntry>& entries);
// The text of a tick as the entry carries it: the first command's text, then for each further command the byte 1,
// its sequence and time (4 bytes each) and its text.
std::string TickText(const TickEntry& entry);
// The bytes one entry takes on the wire (the host packs at most 350 of them into a datagram).
size_t TickEntryBytes(const TickEntry& entry);

}  // namespace net

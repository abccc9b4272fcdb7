/*
 * Turns the typed multiplayer messages into packet payloads and received datagrams back into
 * messages. Encode asks TypeOf for the type, lets PayloadWriter write the fields and places them
 * after the packet header. ReadDatagram goes the other way: it checks size, length, marker and
 * check value, copies the bytes into a packet and hands it to Decode, whose PayloadReader checks
 * and reads the fields. PayloadWriter and PayloadReader describe the same layouts twice, so a
 * changed field must be changed in both, together with the size the reader expects. Bad input from
 * the network gives a DropReason; wrong use by the program itself is an assertion.
 */
#include "net/messages.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/error.h"
#include "platform/text.h"

namespace net {

namespace {

using platform::ByteReader;
using platform::ByteWriter;

// ---- Writing ----

// str[n]: the text cut to n bytes, its length, then n bytes with zeros after the text.
void WriteStr(ByteWriter& w, std::string_view text, size_t n) {
    // The length goes out as one byte, so n must not be above 255. A text longer than n is cut
    // without notice: 25 characters in a str[20] are sent as length 20 and the first 20
    // characters.
    size_t length = std::min(text.size(), n);
    w.U8(static_cast<uint8_t>(length));
    w.String(text.substr(0, length));
    w.Zeros(n - length);
}

// The cut to n counts the bytes of the converted text, not the UTF-16 units, because the
// conversion comes first.
void WriteWide(ByteWriter& w, const std::u16string& text, size_t n) {
    WriteStr(w, platform::Utf16ToAnsi(text), n);
}

// A text field as long as its text: n is the text's own length, at most `limit`.
void WriteCounted(ByteWriter& w, std::string_view text, size_t limit) {
    // With n equal to the cut length WriteStr adds no zeros: "abc" becomes the 4 bytes 3, 'a',
    // 'b', 'c'. Such a field must be the last of its payload, since the reader's Counted demands
    // that the text end there.
    WriteStr(w, text, std::min(text.size(), limit));
}

// The raw address bytes, without a length. They are 16: the size of 42 that ReadJoin expects
// leaves that many beside the version (4), the name (21) and the flag (1).
void WriteAddress(ByteWriter& w, const NetAddress& address) {
    w.Bytes(address.bytes.data(), address.bytes.size());
}

// One overload for each alternative of Message, chosen by std::visit in Encode; an alternative
// without one does not compile. The fields have no tags or names on the wire, so the order of the
// calls is the format, and it must match the Read method of the same message.
struct PayloadWriter {
    ByteWriter& w;

    // Nothing is written: the type, which Encode puts into the header, is the whole message.
    void operator()(const EmptyMessage&) {}
    void operator()(const ServerInfo& m) {
        w.U8(m.players);
        w.U8(m.maximum);
        // Four bytes without a meaning here; ReadServerInfo skips them, but they count in its
        // fixed size.
        w.Zeros(4);
        WriteWide(w, m.gameName, 20);
        w.I32(m.gameId);
    }
    void operator()(const KeepAlive& m) {
        w.I32(m.tableVersion);
        w.I32(m.optionsVersion);
        w.I32(m.shownTableVersion);
        w.U8(m.loaded);
        w.U8(m.teamDone);
        w.U8(m.migrating);
        w.I32(m.backlog);
    }
    void operator()(const Status& m) {
        w.U8(m.member);
        w.U8(m.hostState);
        w.I32(m.tableVersion);
        w.I32(m.optionsVersion);
        w.U32(m.msPerTick);
        w.U16(m.connectedMask);
        w.I32(m.lastSetting);
        w.I32(m.messageCount);
        w.I32(m.nextChat);
        w.U8(m.pause);
    }
    void operator()(const Join& m) {
        w.I32(m.version);
        WriteWide(w, m.name, 20);
        WriteAddress(w, m.target);
        w.U8(m.hostFlag);
    }
    void operator()(const JoinResult& m) { w.U8(m.result); }
    void operator()(const Names& m) { WriteWide(w, m.names, 255); }
    void operator()(const Players& m) {
        w.I32(m.tableVersion);
        w.U8(m.count);
        w.U8(m.ownIndex);
        for (size_t i = 0; i < MaxPlayers; ++i) {
            // The table has its full length whatever the count. The unused entries must be zero,
            // because ReadPlayers refuses the message when one of their bytes is not.
            if (i >= m.count) {
                w.Zeros(48);
                continue;
            }
            const PlayerEntry& e = m.entries[i];
            WriteAddress(w, e.address);
            WriteWide(w, e.name, 20);
            w.I16(e.id);
            w.I8(e.nation);
            w.I8(e.team);
            w.I8(e.side);
            w.I8(e.position);
            w.I8(e.colour);
            w.I8(e.field6);
            w.U8(e.sideLock);
            w.U8(e.ready);
            w.U8(e.computer);
        }
    }
    void operator()(const Options& m) {
        w.I32(m.optionsVersion);
        WriteWide(w, m.mapName, 128);
        w.I32(m.seed);
        // This 1, the 0 after it and the two single zero bytes further down are constants that
        // ReadOptions skips; leaving one out would shift the fields behind it and fail the size
        // check.
        w.I32(1);
        w.I32(0);
        w.U8(m.locked);
        w.U8(0);
        for (int8_t v : m.mapParams) w.I8(v);
        w.U8(0);
        w.Bytes(m.teamLocation.data(), m.teamLocation.size());
    }
    void operator()(const AskTicks& m) { w.I32(m.lastTick); }
    void operator()(const Ticks& m) {
        // The count travels in 16 bits, so 65536 entries would be sent as 0 without this check.
        // The bytes of the entries are limited separately in EncodeTickEntries.
        TREV_ASSERT(m.entries.size() <= 0xFFFF, "too many ticks for one datagram");
        w.U16(static_cast<uint16_t>(m.entries.size()));
        w.I32(m.firstTick);
        EncodeTickEntries(w, m.entries);
    }
    void operator()(const AskMessages& m) { w.I32(m.firstMissing); }
    void operator()(const MessageRecord& m) {
        w.I32(m.index);
        w.I32(m.kind);
        w.I32(m.sender);
        w.I32(m.value);
        WriteWide(w, m.text, 127);
    }
    void operator()(const WaitStatus& m) {
        w.U8(m.subType);
        w.Bytes(m.players.data(), m.players.size());
    }
    void operator()(const Ready& m) { w.U8(m.value); }
    void operator()(const DropWaited& m) { w.U8(m.hostState); }
    void operator()(const Setting& m) {
        w.U8(m.field);
        w.U32(m.sequence);
        w.I32(m.value);
        w.I32(m.secondValue);
        w.I32(m.targetId);
        // The text comes last because its length decides where the payload ends; the 17 bytes
        // before it are fixed.
        WriteCounted(w, platform::Utf16ToAnsi(m.text), 255);
    }
    void operator()(const Chat& m) {
        w.I32(m.index);
        WriteWide(w, m.text, 127);
    }
    void operator()(const Commands& m) {
        w.U32(m.sequence);
        w.I32(m.time);
        WriteCounted(w, m.text, MaxCommandText);
    }
    void operator()(const Speed& m) { w.I8(m.step); }
    void operator()(const MigrationAnswer& m) {
        w.I32(m.lastTick);
        w.I32(m.ackedChat);
        w.I32(m.recordCount);
    }
    void operator()(const Candidate& m) {
        w.I32(m.index);
        w.I32(m.answers);
        w.I32(m.nextTick);
    }
    void operator()(const Vote& m) { w.I32(m.index); }
    void operator()(const PauseState& m) { w.U8(m.pause); }
};

// The types that may travel as an EmptyMessage. The list must agree with the first group of cases
// in PayloadReader::Read: a type missing here trips the assertion in Encode, and one listed only
// here would be sent and then dropped by the receiver for its size.
bool IsEmptyType(MultiMessageType type) {
    switch (type) {
        case MultiMessageType::ServerQuery:
        case MultiMessageType::AskNames:
        case MultiMessageType::AskPlayers:
        case MultiMessageType::AskOptions:
        case MultiMessageType::ServerGone:
        case MultiMessageType::Leave:
        case MultiMessageType::HostLost: return true;
        default: return false;
    }
}

// ---- Reading ----

// Reads one payload. Every fixed layout is checked for its exact size before a field is read, and every variable
// one field by field against what is left, so the byte reader never runs out.
class PayloadReader {
public:
    // The reader holds a position in the payload, so one PayloadReader serves one call of Read.
    explicit PayloadReader(std::span<const uint8_t> payload) : r_(payload, "datagram payload") {}

    // Chooses the layout by the type. Each branch fills a local message and assigns it to out only
    // after its last check, so out is unchanged whenever a reason other than None is returned. The
    // usual order of refusal is size, then text, then field values.
    DropReason Read(MultiMessageType type, Message& out) {
        switch (type) {
            case MultiMessageType::ServerQuery:
            case MultiMessageType::AskNames:
            case MultiMessageType::AskPlayers:
            case MultiMessageType::AskOptions:
            case MultiMessageType::ServerGone:
            case MultiMessageType::Leave:
            case MultiMessageType::HostLost:
                if (!Exactly(0)) return DropReason::BadPayloadSize;
                out = EmptyMessage{type};
                return DropReason::None;
            case MultiMessageType::ServerInfo: return ReadServerInfo(out);
            case MultiMessageType::KeepAlive: return ReadKeepAlive(out);
            case MultiMessageType::Status: return ReadStatus(out);
            case MultiMessageType::Join: return ReadJoin(out);
            case MultiMessageType::JoinResult: return ReadJoinResult(out);
            case MultiMessageType::Names: return ReadNames(out);
            case MultiMessageType::Players: return ReadPlayers(out);
            case MultiMessageType::Options: return ReadOptions(out);
            case MultiMessageType::AskTicks:
                if (!Exactly(4)) return DropReason::BadPayloadSize;
                out = AskTicks{r_.I32()};
                return DropReason::None;
            case MultiMessageType::Ticks: return ReadTicks(out);
            case MultiMessageType::AskMessages:
                if (!Exactly(4)) return DropReason::BadPayloadSize;
                out = AskMessages{r_.I32()};
                return DropReason::None;
            case MultiMessageType::MessageRecord: return ReadMessageRecord(out);
            case MultiMessageType::WaitStatus: return ReadWaitStatus(out);
            case MultiMessageType::Ready:
                if (!Exactly(1)) return DropReason::BadPayloadSize;
                out = Ready{r_.U8()};
                return DropReason::None;
            case MultiMessageType::DropWaited: return ReadDropWaited(out);
            case MultiMessageType::Setting: return ReadSetting(out);
            case MultiMessageType::Chat: return ReadChat(out);
            case MultiMessageType::Commands: return ReadCommands(out);
            case MultiMessageType::Speed:
                if (!Exactly(1)) return DropReason::BadPayloadSize;
                out = Speed{r_.I8()};
                return DropReason::None;
            case MultiMessageType::MigrationAnswer: {
                if (!Exactly(12)) return DropReason::BadPayloadSize;
                MigrationAnswer m;
                m.lastTick = r_.I32();
                m.ackedChat = r_.I32();
                m.recordCount = r_.I32();
                out = m;
                return DropReason::None;
            }
            case MultiMessageType::Candidate: {
                if (!Exactly(12)) return DropReason::BadPayloadSize;
                Candidate m;
                m.index = r_.I32();
                m.answers = r_.I32();
                m.nextTick = r_.I32();
                // The index is refused here so that the receiver of the message can use it as a
                // player index without a check of its own.
                if (!IsPlayerIndex(m.index)) return DropReason::BadField;
                out = m;
                return DropReason::None;
            }
            case MultiMessageType::Vote: {
                if (!Exactly(4)) return DropReason::BadPayloadSize;
                Vote m{r_.I32()};
                if (!IsPlayerIndex(m.index)) return DropReason::BadField;
                out = m;
                return DropReason::None;
            }
            case MultiMessageType::PauseState:
                if (!Exactly(1)) return DropReason::BadPayloadSize;
                out = PauseState{r_.U8()};
                return DropReason::None;
        }
        // Reached only by a value without a case. The switch has no default, so a compiler can
        // warn when a new enumerator is not handled.
        return DropReason::UnknownType;
    }

private:
    static bool IsPlayerIndex(int32_t index) { return index >= 0 && index < static_cast<int32_t>(MaxPlayers); }

    // Compares the whole payload, so it is asked before the first field is read. Too many bytes
    // are refused just like too few.
    bool Exactly(size_t size) const { return r_.Size() == size; }

    // str[n] inside a layout whose size was checked: false when the length byte is above n.
    bool Str(size_t n, std::string& text) {
        // The n bytes are taken before the length is judged, so the position is behind the field
        // even when the text is refused. ReadPlayers relies on this to go on with the next field.
        // Bytes after the text are ignored, not checked for zero.
        uint8_t length = r_.U8();
        std::span<const uint8_t> chars = r_.Bytes(n);
        if (length > n) return false;
        text.assign(reinterpret_cast<const char*>(chars.data()), length);
        return true;
    }
    // Leaves text unchanged when the length byte is too high.
    bool Wide(size_t n, std::u16string& text) {
        std::string bytes;
        if (!Str(n, bytes)) return false;
        text = platform::AnsiToUtf16(bytes);
        return true;
    }
    NetAddress Address() {
        NetAddress address;
        r_.Copy(address.bytes.data(), address.bytes.size());
        return address;
    }
    // The last field of a variable layout: a length byte and exactly that many characters, which end the payload.
    DropReason Counted(size_t limit, std::string& text) {
        if (r_.Remaining() < 1) return DropReason::BadPayloadSize;
        uint8_t length = r_.U8();
        // The two faults have different reasons. With 5 bytes left, a length of 7 promises text
        // that is not there (BadText), a length of 3 leaves 2 bytes over (BadPayloadSize), and
        // only 5 is accepted.
        if (length > limit || length > r_.Remaining()) return DropReason::BadText;
        if (length < r_.Remaining()) return DropReason::BadPayloadSize;
        text = r_.String(length);
        return DropReason::None;
    }

    DropReason ReadServerInfo(Message& out) {
        // 1 + 1 + 4 + 21 + 4 = 31; a str[n] always takes n + 1 bytes, here 20 and its length byte.
        if (!Exactly(31)) return DropReason::BadPayloadSize;
        ServerInfo m;
        m.players = r_.U8();
        m.maximum = r_.U8();
        r_.Skip(4);
        if (!Wide(20, m.gameName)) return DropReason::BadText;
        m.gameId = r_.I32();
        // Both counts may equal MaxPlayers, as they are numbers of players and not indexes.
        if (m.players > MaxPlayers || m.maximum > MaxPlayers) return DropReason::BadField;
        out = m;
        return DropReason::None;
    }
    DropReason ReadKeepAlive(Message& out) {
        // Three versions of 4 bytes, three single bytes and the backlog of 4: 12 + 3 + 4 = 19.
        if (!Exactly(19)) return DropReason::BadPayloadSize;
        KeepAlive m;
        m.tableVersion = r_.I32();
        m.optionsVersion = r_.I32();
        m.shownTableVersion = r_.I32();
        m.loaded = r_.U8();
        m.teamDone = r_.U8();
        m.migrating = r_.U8();
        m.backlog = r_.I32();
        out = m;
        return DropReason::None;
    }
    DropReason ReadStatus(Message& out) {
        if (!Exactly(29)) return DropReason::BadPayloadSize;
        Status m;
        m.member = r_.U8();
        m.hostState = r_.U8();
        m.tableVersion = r_.I32();
        m.optionsVersion = r_.I32();
        m.msPerTick = r_.U32();
        m.connectedMask = r_.U16();
        m.lastSetting = r_.I32();
        m.messageCount = r_.I32();
        m.nextChat = r_.I32();
        m.pause = r_.U8();
        // ServerState has no 5 (the client's own "not connected") and nothing past 7.
        if (m.hostState == 5 || m.hostState > 7) return DropReason::BadField;
        // One bit for each player index, so the bits from MaxPlayers up must be clear. With 12
        // players 0x0FFF passes and 0x1000 is refused.
        if (m.connectedMask >> MaxPlayers) return DropReason::BadField;
        out = m;
        return DropReason::None;
    }
    DropReason ReadJoin(Message& out) {
        if (!Exactly(42)) return DropReason::BadPayloadSize;
        Join m;
        m.version = r_.I32();
        if (!Wide(20, m.name)) return DropReason::BadText;
        m.target = Address();
        m.hostFlag = r_.U8();
        out = m;
        return DropReason::None;
    }
    DropReason ReadJoinResult(Message& out) {
        if (!Exactly(1)) return DropReason::BadPayloadSize;
        JoinResult m{r_.U8()};
        // Allowed are 0 to 3 and 5.
        if (m.result > 5 || m.result == 4) return DropReason::BadField;
        out = m;
        return DropReason::None;
    }
    DropReason ReadNames(Message& out) {
        if (!Exactly(256)) return DropReason::BadPayloadSize;
        Names m;
        if (!Wide(255, m.names)) return DropReason::BadText;
        out = m;
        return DropReason::None;
    }
    DropReason ReadPlayers(Message& out) {
        // 4 + 1 + 1 bytes and 12 entries of 48: 6 + 576 = 582. An entry is 16 bytes of address, 21
        // of name, 2 of id and 9 single bytes. The entry size stands as a number here, in the
        // skipping below and in PayloadWriter, so a new field changes all of them.
        if (!Exactly(582)) return DropReason::BadPayloadSize;
        Players m;
        m.tableVersion = r_.I32();
        m.count = r_.U8();
        m.ownIndex = r_.U8();
        bool textsFit = true;
        bool restZero = true;
        // The loop is bounded by MaxPlayers and not by the count received, which is judged only
        // afterwards. A count of 200 reads the 12 entries that are there and is then refused,
        // without writing past the table.
        for (size_t i = 0; i < MaxPlayers; ++i) {
            if (i >= m.count) {
                std::span<const uint8_t> rest = r_.Bytes(48);
                restZero = restZero && std::all_of(rest.begin(), rest.end(), [](uint8_t b) { return b == 0; });
                continue;
            }
            PlayerEntry& e = m.entries[i];
            e.address = Address();
            // Wide stands before && so that it runs even after an earlier name has failed. In the
            // other order the name would not be read, and every field after it would come from the
            // wrong bytes.
            textsFit = Wide(20, e.name) && textsFit;
            e.id = r_.I16();
            e.nation = r_.I8();
            e.team = r_.I8();
            e.side = r_.I8();
            e.position = r_.I8();
            e.colour = r_.I8();
            e.field6 = r_.I8();
            e.sideLock = r_.U8();
            e.ready = r_.U8();
            e.computer = r_.U8();
        }
        // A text is refused before a value: the checks go in the order of the reasons.
        if (!textsFit) return DropReason::BadText;
        // The own index must name a filled entry: with a count of 3 it may be 0 to 2. An empty
        // table has no such entry, and there only 0 is accepted.
        if (m.count > MaxPlayers || (m.count > 0 && m.ownIndex >= m.count) || (m.count == 0 && m.ownIndex != 0)) {
            return DropReason::BadField;
        }
        if (!restZero) return DropReason::BadField;
        out = m;
        return DropReason::None;
    }
    DropReason ReadOptions(Message& out) {
        // 4 + 129 + 4 + 8 + 1 + 1 + 1 = 148 bytes beside the two arrays, which share the other 38.
        // Changing the size of either array changes this number.
        if (!Exactly(186)) return DropReason::BadPayloadSize;
        Options m;
        m.optionsVersion = r_.I32();
        if (!Wide(128, m.mapName)) return DropReason::BadText;
        m.seed = r_.I32();
        r_.Skip(8);  // the reserved 1 and 0
        m.locked = r_.U8();
        r_.Skip(1);
        for (int8_t& v : m.mapParams) v = r_.I8();
        r_.Skip(1);
        r_.Copy(m.teamLocation.data(), m.teamLocation.size());
        out = m;
        return DropReason::None;
    }
    DropReason ReadTicks(Message& out) {
        // Six bytes of count and first tick, then the entries. This bounds only the total; whether
        // the count fits the bytes is found while the entries are read.
        if (r_.Size() < 6 || r_.Size() > 6 + MaxTickEntryBytes) return DropReason::BadPayloadSize;
        Ticks m;
        uint16_t count = r_.U16();
        m.firstTick = r_.I32();
        DropReason reason = DecodeTickEntries(r_, count, m.entries);
        if (reason != DropReason::None) return reason;
        // Bytes left after the announced number of entries mean that count and content disagree,
        // so the message is refused as a whole.
        if (!r_.AtEnd()) return DropReason::BadPayloadSize;
        out = std::move(m);
        return DropReason::None;
    }
    DropReason ReadMessageRecord(Message& out) {
        // Four numbers of 4 bytes and a str[127] of 128: 16 + 128 = 144.
        if (!Exactly(144)) return DropReason::BadPayloadSize;
        MessageRecord m;
        m.index = r_.I32();
        m.kind = r_.I32();
        m.sender = r_.I32();
        m.value = r_.I32();
        if (!Wide(127, m.text)) return DropReason::BadText;
        if (m.kind < 0 || m.kind > 6 || !IsPlayerIndex(m.sender)) return DropReason::BadField;
        out = m;
        return DropReason::None;
    }
    DropReason ReadWaitStatus(Message& out) {
        if (!Exactly(13)) return DropReason::BadPayloadSize;
        WaitStatus m;
        m.subType = r_.U8();
        r_.Copy(m.players.data(), m.players.size());
        if (m.subType < 2 || m.subType > 4) return DropReason::BadField;
        out = m;
        return DropReason::None;
    }
    DropReason ReadDropWaited(Message& out) {
        if (!Exactly(1)) return DropReason::BadPayloadSize;
        DropWaited m{r_.U8()};
        if (m.hostState < 2 || m.hostState > 4) return DropReason::BadField;
        out = m;
        return DropReason::None;
    }
    DropReason ReadSetting(Message& out) {
        // The 17 fixed bytes and at least the length byte of the text; an empty text gives exactly
        // 18.
        if (r_.Size() < 18) return DropReason::BadPayloadSize;
        Setting m;
        m.field = r_.U8();
        m.sequence = r_.U32();
        m.value = r_.I32();
        m.secondValue = r_.I32();
        m.targetId = r_.I32();
        std::string text;
        DropReason reason = Counted(255, text);
        if (reason != DropReason::None) return reason;
        m.text = platform::AnsiToUtf16(text);
        // The fields run from 0 to 14. The value is judged after the text, in keeping with the
        // order of the reasons.
        if (m.field > 14) return DropReason::BadField;
        out = std::move(m);
        return DropReason::None;
    }
    DropReason ReadChat(Message& out) {
        if (!Exactly(132)) return DropReason::BadPayloadSize;
        Chat m;
        m.index = r_.I32();
        if (!Wide(127, m.text)) return DropReason::BadText;
        out = std::move(m);
        return DropReason::None;
    }
    DropReason ReadCommands(Message& out) {
        // Sequence and time take 8 bytes and the length byte of the text one more. The text is
        // kept as bytes and not converted to UTF-16, unlike the text of a chat or a setting.
        if (r_.Size() < 9) return DropReason::BadPayloadSize;
        Commands m;
        m.sequence = r_.U32();
        m.time = r_.I32();
        DropReason reason = Counted(MaxCommandText, m.text);
        if (reason != DropReason::None) return reason;
        out = std::move(m);
        return DropReason::None;
    }

    ByteReader r_;
};

}  // namespace

// The numbers 0 to 33 with four gaps. Decode asks this before it casts the byte to the enum; a new
// type needs its number here as well as a case in PayloadReader::Read.
bool IsMessageType(uint8_t type) {
    return type <= 33 && type != 21 && type != 23 && type != 30 && type != 31;
}

// The alternative held by the variant decides the type, except for EmptyMessage, which stands for
// several types and carries its own.
MultiMessageType TypeOf(const Message& message) {
    struct Visitor {
        MultiMessageType operator()(const EmptyMessage& m) const { return m.type; }
        MultiMessageType operator()(const ServerInfo&) const { return MultiMessageType::ServerInfo; }
        MultiMessageType operator()(const KeepAlive&) const { return MultiMessageType::KeepAlive; }
        MultiMessageType operator()(const Status&) const { return MultiMessageType::Status; }
        MultiMessageType operator()(const Join&) const { return MultiMessageType::Join; }
        MultiMessageType operator()(const JoinResult&) const { return MultiMessageType::JoinResult; }
        MultiMessageType operator()(const Names&) const { return MultiMessageType::Names; }
        MultiMessageType operator()(const Players&) const { return MultiMessageType::Players; }
        MultiMessageType operator()(const Options&) const { return MultiMessageType::Options; }
        MultiMessageType operator()(const AskTicks&) const { return MultiMessageType::AskTicks; }
        MultiMessageType operator()(const Ticks&) const { return MultiMessageType::Ticks; }
        MultiMessageType operator()(const AskMessages&) const { return MultiMessageType::AskMessages; }
        MultiMessageType operator()(const MessageRecord&) const { return MultiMessageType::MessageRecord; }
        MultiMessageType operator()(const WaitStatus&) const { return MultiMessageType::WaitStatus; }
        MultiMessageType operator()(const Ready&) const { return MultiMessageType::Ready; }
        MultiMessageType operator()(const DropWaited&) const { return MultiMessageType::DropWaited; }
        MultiMessageType operator()(const Setting&) const { return MultiMessageType::Setting; }
        MultiMessageType operator()(const Chat&) const { return MultiMessageType::Chat; }
        MultiMessageType operator()(const Commands&) const { return MultiMessageType::Commands; }
        MultiMessageType operator()(const Speed&) const { return MultiMessageType::Speed; }
        MultiMessageType operator()(const MigrationAnswer&) const { return MultiMessageType::MigrationAnswer; }
        MultiMessageType operator()(const Candidate&) const { return MultiMessageType::Candidate; }
        MultiMessageType operator()(const Vote&) const { return MultiMessageType::Vote; }
        MultiMessageType operator()(const PauseState&) const { return MultiMessageType::PauseState; }
    };
    return std::visit(Visitor{}, message);
}

// Replaces whatever the packet held. The payload is built in a writer of its own first, so a
// message that fails an assertion leaves the packet as it was.
void Encode(const Message& message, core::PacketBuffer& packet) {
    MultiMessageType type = TypeOf(message);
    if (const auto* empty = std::get_if<EmptyMessage>(&message)) {
        // An EmptyMessage with, say, the type Join would go out with 0 bytes, and the receiver
        // would drop it for its size.
        TREV_ASSERT(IsEmptyType(empty->type), "message type with a payload written without one");
    }
    ByteWriter w;
    std::visit(PayloadWriter{w}, message);
    TREV_ASSERT(w.Size() <= core::PacketBuffer::MaxPayload, "message payload past 600 bytes");
    core::ClearPacket(packet);
    packet.SetMessageType(static_cast<uint8_t>(type));
    std::copy(w.Data().begin(), w.Data().end(), packet.bytes.begin() + core::PacketBuffer::HeaderSize);
    // The position counts from the start of the packet, so the header is included.
    packet.SetWritePosition(static_cast<uint32_t>(core::PacketBuffer::HeaderSize + w.Size()));
}

// Takes only a packet whose length was already checked, as ReadDatagram does; another length is a
// fault of the caller and raises the assertion instead of giving a reason. On any drop the result
// holds a default EmptyMessage.
DecodeResult Decode(const core::PacketBuffer& packet) {
    DecodeResult result;
    int16_t length = packet.PayloadLength();
    TREV_ASSERT(length >= 0 && static_cast<size_t>(length) <= core::PacketBuffer::MaxPayload,
                "decoding a packet that was not checked");
    uint8_t type = packet.MessageType();
    if (!IsMessageType(type)) {
        result.reason = DropReason::UnknownType;
        return result;
    }
    PayloadReader reader(
        std::span<const uint8_t>(packet.bytes.data() + core::PacketBuffer::HeaderSize, static_cast<size_t>(length)));
    result.reason = reader.Read(static_cast<MultiMessageType>(type), result.message);
    if (result.reason != DropReason::None) result.message = EmptyMessage{};
    return result;
}

// The order of the checks protects the reads. The size is known to cover the header before the
// length at byte 4 and the marker at byte 6 are read, and to match the length before the check
// value is computed over that many bytes. Each datagram gets the reason of the first check it
// fails.
DecodeResult ReadDatagram(const uint8_t* bytes, size_t size) {
    DecodeResult result;
    auto drop = [&](DropReason reason) {
        result.reason = reason;
        return result;
    };
    if (size > core::PacketBuffer::Size) return drop(DropReason::TooLong);
    if (size < core::PacketBuffer::HeaderSize) return drop(DropReason::TooShort);
    // The length is signed: the bytes FF FF give -1 and are refused here, before the value is
    // turned into a size.
    int16_t length = static_cast<int16_t>(platform::LoadU16(bytes + 4));
    if (length < 0 || static_cast<size_t>(length) > core::PacketBuffer::MaxPayload) {
        return drop(DropReason::LengthOutOfRange);
    }
    if (size != static_cast<size_t>(length) + core::PacketBuffer::HeaderSize) return drop(DropReason::SizeMismatch);
    if (bytes[6] != 1) return drop(DropReason::BadMarker);
    // The check value stands in bytes 0 to 3 and covers what follows, from byte 4 on: 4 bytes of
    // the header and the payload.
    if (core::MultiCrc32(bytes + 4, static_cast<size_t>(length) + 4) != platform::LoadU32(bytes)) {
        return drop(DropReason::BadCheckValue);
    }
    core::PacketBuffer packet;
    core::ClearPacket(packet);
    // Fits because a size above that of the packet was refused at the start.
    std::memcpy(packet.bytes.data(), bytes, size);
    // The checks above exist to tell the reasons apart, while CheckPacket gives one answer. Both
    // must accept the same datagrams; a change to only one of them shows here.
    TREV_ASSERT(core::CheckPacket(packet, static_cast<int64_t>(size)), "datagram checks disagree with CheckPacket");
    return Decode(packet);
}

// Reads the datagram completely and gives up the message, so the reason also covers faults inside
// the payload.
DropReason ClassifyDatagram(const uint8_t* bytes, size_t size) {
    return ReadDatagram(bytes, size).reason;
}

// Writes each tick as a length byte, the text of all its commands, and the sequence and time of
// the first command. The number of entries is not written here: the caller sends it ahead, and
// DecodeTickEntries needs it.
void EncodeTickEntries(ByteWriter& w, const std::vector<TickEntry>& entries) {
    size_t start = w.Size();
    for (const TickEntry& entry : entries) {
        std::string text = TickText(entry);
        // A tick without commands is the single byte 0. Leaving here also keeps front() below from
        // being called on an empty list.
        if (text.empty()) {
            w.U8(0);
            continue;
        }
        TREV_ASSERT(text.size() <= MaxTickText, "tick text past 254 characters");
        w.U8(static_cast<uint8_t>(text.size()));
        w.String(text);
        w.U32(entry.commands.front().sequence);
        w.I32(entry.commands.front().time);
    }
    // Only the bytes added by this call count, since the writer may already hold other fields.
    // TickEntryBytes tells the size of an entry beforehand, so a caller can stay within the limit.
    TREV_ASSERT(w.Size() - start <= MaxTickEntryBytes, "tick entries past 350 bytes");
}

// On failure the list may hold the entries read so far, so the caller must discard it, as
// ReadTicks does. Each entry takes at least one byte, so a huge count ends at the end of the data
// and not after that many rounds.
DropReason DecodeTickEntries(ByteReader& r, size_t count, std::vector<TickEntry>& entries) {
    entries.clear();
    // A value is refused only when every text fits: the checks go in the order of the reasons.
    bool fieldsFit = true;
    for (size_t i = 0; i < count; ++i) {
        // A count the bytes do not hold.
        if (r.AtEnd()) return DropReason::BadPayloadSize;
        uint8_t length = r.U8();
        TickEntry& entry = entries.emplace_back();
        // The entry stays in the list without commands, so the following ticks keep their places.
        if (length == 0) continue;
        if (length > MaxTickText || length > r.Remaining()) return DropReason::BadText;
        std::span<const uint8_t> text = r.Bytes(length);
        // These 8 bytes lie behind the text and are not part of its length: an entry with a text
        // of 12 takes 1 + 12 + 8 = 21 bytes.
        if (r.Remaining() < 8) return DropReason::BadPayloadSize;
        TickCommand first;
        first.sequence = r.U32();
        first.time = r.I32();
        // The first command's text runs to the first byte 1; each further command is the byte 1, 8 bytes of
        // sequence and time (which may hold the byte 1 themselves), then its text to the next byte 1 or the end.
        size_t pos = 0;
        // Leaves pos on the byte 1 or at the end of the text, which is what the loop below tests.
        // An empty text is possible and gives an empty command.
        auto textTo = [&](std::string& out) {
            size_t end = pos;
            while (end < text.size() && text[end] != 1) ++end;
            out.assign(reinterpret_cast<const char*>(text.data() + pos), end - pos);
            pos = end;
        };
        textTo(first.text);
        entry.commands.push_back(std::move(first));
        // For "ab" and "c" the text has 12 bytes. The first command ends with pos 2; the byte 1 is
        // passed, 9 bytes are left, 8 of them are sequence and time, and "c" is read from pos 11
        // to the end.
        while (pos < text.size()) {
            ++pos;  // the byte 1
            if (text.size() - pos < 8) return DropReason::BadText;
            TickCommand command;
            command.sequence = platform::LoadU32(text.data() + pos);
            command.time = static_cast<int32_t>(platform::LoadU32(text.data() + pos + 4));
            pos += 8;
            textTo(command.text);
            entry.commands.push_back(std::move(command));
        }
        // The player is derived from the sequence number, and one outside the table refuses the
        // entries. The loop still goes on, so that a bad text in a later tick is reported first.
        for (const TickCommand& command : entry.commands) {
            int player = SequencePlayer(command.sequence);
            if (player < 0 || player >= static_cast<int>(MaxPlayers)) fieldsFit = false;
        }
    }
    return fieldsFit ? DropReason::None : DropReason::BadField;
}

// Joins the commands of a tick into the text that DecodeTickEntries splits. The first command's
// sequence and time are left out, as EncodeTickEntries writes them behind the text. The reader
// ends a text at the first byte 1, so a command's own text must not contain that byte to come back
// whole.
std::string TickText(const TickEntry& entry) {
    std::string text;
    for (size_t i = 0; i < entry.commands.size(); ++i) {
        const TickCommand& command = entry.commands[i];
        if (i > 0) {
            text += '\x01';
            uint8_t numbers[8];
            platform::StoreU32(numbers, command.sequence);
            platform::StoreU32(numbers + 4, static_cast<uint32_t>(command.time));
            text.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
        }
        text += command.text;
    }
    return text;
}

// Must agree with what EncodeTickEntries writes: 1 byte for a tick with an empty text, otherwise
// the length byte, the text and 8 bytes, so a text of 254 takes 263.
size_t TickEntryBytes(const TickEntry& entry) {
    std::string text = TickText(entry);
    return text.empty() ? 1 : 1 + text.size() + 8;
}

}  // namespace net

// Why a received datagram was dropped, and one counter per reason for each endpoint (the host, the client). Datagrams
// are never answered with an error; the counts are all that is left of them, for the statistics overlay and tests.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace net {

// The format reasons come in the order in which ClassifyDatagram checks them; the first that fails is the reason.
enum class DropReason : uint8_t {
    None,              // not dropped
    TooLong,           // over 613 bytes
    TooShort,          // under 8 bytes: no whole header
    LengthOutOfRange,  // payload length field outside 0..600
    SizeMismatch,      // received size is not payload length + 8
    BadMarker,         // marker byte is not 1
    BadCheckValue,     // the CRC-32 does not match
    UnknownType,       // a message type nobody sends (21, 23, 30, 31, above 33)
    BadPayloadSize,    // the payload is shorter or longer than its type's layout
    BadText,           // a text's length byte above its field, or past the payload
    BadField,          // a field outside the values its message allows
    // What an endpoint refuses in a message that was read.
    NotPermitted,          // a message or lobby field this sender may not send
    RefusedValue,          // a lobby value outside its range
    ControlByteInCommand,  // a command text with a byte below 32
    BadMessageIndex,       // a message request outside the records the host keeps
    MessageListFull,       // a message record for a player whose list is full
    NotFromHost,           // at a client: not from the host it joined (or, while not connected, from no host)
    OutOfTurn,             // at a client: a message it takes only in another phase (a host migration's candidate
                           // while not migrating; while migrating, anything but the migration's own)
    UnknownSender,         // at the host: from an address that is no player of its table
    WrongState,            // at the host: a message it takes only in another state (Ready, Setting in a game; Ticks
                           // asked for in the lobby; a message no host takes)
    OutOfSequence,         // at the host: a command, setting or chat whose number is not the next one (a repeat)
    ImplausibleTick,       // at a client: a migration candidate that claims more ticks than any machine can hold
    JoinRateLimited,       // at the host: a join from an address that joined too often just before
    Count
};

inline constexpr size_t DropReasonCount = static_cast<size_t>(DropReason::Count);

// A short English name for the statistics overlay ("too long", ...); None gives "taken".
std::string_view DropReasonName(DropReason reason);

// One counter per reason. Counted on the endpoint's socket thread, read from any thread.
class DropCounts {
public:
    // Counts a dropped datagram; None counts nothing.
    void Add(DropReason reason) {
        if (reason != DropReason::None && reason < DropReason::Count) {
            counts_[static_cast<size_t>(reason)].fetch_add(1, std::memory_order_relaxed);
        }
    }
    uint32_t Count(DropReason reason) const {
        return reason < DropReason::Count ? counts_[static_cast<size_t>(reason)].load(std::memory_order_relaxed) : 0;
    }
    // All dropped datagrams.
    uint32_t Total() const {
        uint32_t total = 0;
        for (const auto& count : counts_) total += count.load(std::memory_order_relaxed);
        return total;
    }
    void Clear() {
        for (auto& count : counts_) count.store(0, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<uint32_t>, DropReasonCount> counts_{};
};

}  // namespace net

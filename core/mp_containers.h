// The containers of the multiplayer layer: a list of fixed-size records in reusable slots, the list and the ring of
// tick records, and the packet buffer in which every datagram is assembled, sealed with a CRC-32 before it is sent
// and tested when it arrives. The containers take no lock themselves; the multiplayer layer guards them with its
// mutexes (core/tmutex.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace core {

class ContainerError : public platform::Error {
public:
    using Error::Error;
};

// The two sizes of a list have types of their own, so that a call that swaps them does not compile.
struct SlotCount {
    constexpr explicit SlotCount(uint32_t count) : value(count) {}
    uint32_t value;
};
struct RecordSize {
    constexpr explicit RecordSize(uint32_t bytes) : value(bytes) {}
    uint32_t value;
};

// Fixed-size records in slots. Records never move: a deleted item's slot is freed and the lowest free slot is taken
// by the next addition; the list order says which slot holds the item at each position.
class TStaticList {
public:
    // Capacity 0 means 16 slots; all slots start free.
    TStaticList(std::string name, SlotCount capacity, RecordSize recordSize);

    // Copies the record (exactly the record size) into the lowest free slot, growing to twice the capacity when full.
    void Add(std::span<const uint8_t> record);
    // The record at list position index (0-based); an index outside raises "<name>: Invalid index : <index> in GET".
    std::span<uint8_t> Get(int32_t index);
    std::span<const uint8_t> Get(int32_t index) const;
    // Frees the item's slot and closes the gap in the list order; an index outside raises "... in DELETE".
    void Delete(int32_t index);
    // No items, every slot free; the capacity stays.
    void Clear();
    // Reallocates to the new capacity (never less than the current one); new slots are free.
    void Grow(SlotCount capacity);

    uint32_t Capacity() const { return capacity_; }
    int32_t Count() const { return count_; }
    uint32_t RecordBytes() const { return recordSize_; }
    const std::string& Name() const { return name_; }
    // The slot that holds the item at list position index.
    uint32_t SlotOf(int32_t index) const;

private:
    void CheckIndex(int32_t index, const char* operation) const;

    uint32_t capacity_;
    std::vector<uint8_t> records_;  // capacity x record size
    std::vector<uint32_t> order_;   // for each list position, its slot
    std::vector<uint8_t> used_;     // one flag per slot
    int32_t count_ = 0;
    uint32_t recordSize_;
    std::string name_;
};

// One tick's command record of the multiplayer layer (272 bytes).
struct TickRecord {
    int32_t tick = 0;
    uint32_t playerSequence = 0;  // player index + 1 in the top 4 bits, a 28-bit sequence number below
    uint32_t time = 0;            // milliseconds
    uint8_t flag = 0;
    uint8_t textLength = 0;
    char text[255] = {};
    uint8_t reserved[3] = {};

    static constexpr size_t MaxText = 255;
    std::string Text() const { return std::string(text, textLength); }
    // Keeps the first 255 bytes of a longer text.
    void SetText(std::string_view value);
};
static_assert(sizeof(TickRecord) == 272);

class TTickList : public TStaticList {
public:
    TTickList(std::string name, SlotCount capacity)
        : TStaticList(std::move(name), capacity, RecordSize(sizeof(TickRecord))) {}
    void Add(const TickRecord& record);
    TickRecord Get(int32_t index) const;
};

// A ring of the last tick records.
class TTickHist {
public:
    // An empty ring of that many records (at least one).
    explicit TTickHist(SlotCount capacity);

    // Writes the record (flag 0) behind the newest. Returns true when the ring was full and the oldest record was
    // replaced.
    bool Add(int32_t tick, uint32_t playerSequence, uint32_t time, std::string_view text);
    // The record at index counted from the oldest (0-based); outside raises "<name>: Invalid GetItem index.".
    const TickRecord& Get(int32_t index) const;
    TickRecord& Get(int32_t index);
    void Clear();

    int32_t Count() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    const std::string& Name() const { return name_; }
    // A short string: at most 255 bytes are kept.
    void SetName(std::string_view name);

private:
    uint32_t start_ = 0;  // slot of the oldest record
    std::vector<TickRecord> records_;
    std::string name_;
    uint32_t capacity_;
    int32_t count_ = 0;
};

// The standard CRC-32 (reflected 0xEDB88320, start all ones, result complemented).
uint32_t MultiCrc32(const uint8_t* bytes, size_t length);
// The table step without the complements: the register after `length` bytes from `start`.
uint32_t MultiCrc32Update(const uint8_t* bytes, uint32_t start, size_t length);

// 609 bytes of datagram space followed by the write position (the offset in the datagram space where the next
// payload byte goes, 0 when not set), little-endian in the last 4 bytes. The datagram begins with:
//   0  u32  check value: CRC-32 of the bytes from offset 4 to the end of the payload
//   4  i16  payload length: bytes from offset 8 to the write position
//   6  u8   marker, 1
//   7  u8   the multiplayer layer's message type (covered by the check value)
//   8       payload
struct PacketBuffer {
    static constexpr size_t Size = 613;
    static constexpr size_t DatagramSpace = 609;
    static constexpr size_t HeaderSize = 8;
    static constexpr size_t MaxDatagram = 608;
    static constexpr size_t MaxPayload = MaxDatagram - HeaderSize;

    std::array<uint8_t, Size> bytes{};

    uint32_t WritePosition() const;
    void SetWritePosition(uint32_t offset);
    uint32_t CheckValue() const;
    int16_t PayloadLength() const;
    uint8_t Marker() const { return bytes[6]; }
    uint8_t MessageType() const { return bytes[7]; }
    void SetMessageType(uint8_t type) { bytes[7] = type; }
    // The datagram to send after sealing: its first payload length + 8 bytes. Raises when the payload length is
    // outside 0..600.
    std::span<const uint8_t> Datagram() const;
};
static_assert(sizeof(PacketBuffer) == PacketBuffer::Size);

// All 613 bytes zero (datagram and write position).
void ClearPacket(PacketBuffer& buffer);
// Sets the payload length from the write position, the marker to 1 and the check value; returns CheckPacket of the
// result. The write position must lie in 8..608.
bool SealPacket(PacketBuffer& buffer);
// True when the received size is in 8..608 and equals the payload length + 8, the payload length is not negative,
// the marker is 1 and the check value matches.
bool CheckPacket(const PacketBuffer& buffer, int64_t receivedSize);

// The process-wide packet buffer.
PacketBuffer& ProcessPacket();

// The start-up step of the multiplayer data: clears the process-wide packet buffer, then runs the single-instance
// test (core/core_startup.h).
void StartMultiData();
// Clears the buffer and removes the single-instance hook (tests).
void ResetMultiData();

}  // namespace core

/*
 * Stores fixed-size records in slots, keeps the latest tick records in a ring, and seals and tests
 * datagrams. Both containers separate an item's position from its storage place: TStaticList
 * through a table of slot numbers, TTickHist by counting from a moving start. A packet is cleared,
 * filled behind its header, given its write position and then sealed; SealPacket derives the
 * length from that position and finishes with the test that CheckPacket applies to a received
 * size.
 */
#include "core/mp_containers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/core_startup.h"
#include "core/pakformat/crc32.h"
#include "platform/byte_io.h"

namespace core {

// ---- TStaticList ----

namespace {

size_t BufferBytes(uint32_t capacity, uint32_t recordSize) {
    // Two 32-bit factors cannot overflow 64 bits, so the range is tested on the true product
    // before it is narrowed to size_t.
    uint64_t bytes = static_cast<uint64_t>(capacity) * recordSize;
    TREV_ASSERT(bytes <= std::numeric_limits<size_t>::max() / 2, "TStaticList too large");
    return static_cast<size_t>(bytes);
}

}  // namespace

TStaticList::TStaticList(std::string name, SlotCount capacity, RecordSize recordSize)
    : capacity_(capacity.value == 0 ? 16 : capacity.value), recordSize_(recordSize.value), name_(std::move(name)) {
    records_.assign(BufferBytes(capacity_, recordSize_), 0);
    order_.assign(capacity_, 0);
    used_.assign(capacity_, 0);
}

void TStaticList::CheckIndex(int32_t index, const char* operation) const {
    if (index < 0 || index >= count_) {
        throw ContainerError(name_ + ": Invalid index : " + std::to_string(index) + " in " + operation);
    }
}

void TStaticList::Add(std::span<const uint8_t> record) {
    TREV_ASSERT(record.size() == recordSize_, "TStaticList record of the wrong size");
    if (static_cast<uint32_t>(count_) == capacity_) {
        // Doubling from at most half the int32_t range keeps the new capacity within reach of the
        // signed count and indices.
        TREV_ASSERT(capacity_ <= std::numeric_limits<int32_t>::max() / 2, "TStaticList cannot grow further");
        Grow(SlotCount(capacity_ * 2));
    }
    // A free slot exists here because each listed item holds exactly one flag and the count is
    // below the capacity. With slots 0, 1 and 2 taken, deleting item 1 leaves the order 0, 2; the
    // next record goes into slot 1 and the order becomes 0, 2, 1.
    uint32_t slot = static_cast<uint32_t>(std::find(used_.begin(), used_.end(), 0) - used_.begin());
    TREV_ASSERT(slot < capacity_, "TStaticList free slot inside the capacity");
    used_[slot] = 1;
    order_[static_cast<size_t>(count_)] = slot;
    if (recordSize_ > 0)
        std::memcpy(records_.data() + static_cast<size_t>(slot) * recordSize_, record.data(), recordSize_);
    ++count_;
}

std::span<uint8_t> TStaticList::Get(int32_t index) {
    CheckIndex(index, "GET");
    // The span points into records_, so it must not be kept across a Grow, which Add also calls on
    // a full list.
    return std::span<uint8_t>(records_.data() + static_cast<size_t>(order_[static_cast<size_t>(index)]) * recordSize_,
                              recordSize_);
}

std::span<const uint8_t> TStaticList::Get(int32_t index) const {
    CheckIndex(index, "GET");
    return std::span<const uint8_t>(
        records_.data() + static_cast<size_t>(order_[static_cast<size_t>(index)]) * recordSize_, recordSize_);
}

uint32_t TStaticList::SlotOf(int32_t index) const {
    CheckIndex(index, "GET");
    return order_[static_cast<size_t>(index)];
}

void TStaticList::Delete(int32_t index) {
    CheckIndex(index, "DELETE");
    uint32_t slot = order_[static_cast<size_t>(index)];
    TREV_ASSERT(used_[slot] != 0, "TStaticList deleted item in a free slot");
    used_[slot] = 0;
    // Only slot numbers move, not records. Deleting index 0 from the order 4, 7, 9 gives 7, 9, 9
    // with a count of 2; the stale last number is overwritten by the next Add.
    std::copy(order_.begin() + index + 1, order_.begin() + count_, order_.begin() + index);
    --count_;
}

void TStaticList::Clear() {
    count_ = 0;
    // Record bytes and old order entries stay behind; the zero count puts them out of reach until
    // Add overwrites them.
    std::fill(used_.begin(), used_.end(), 0);
}

void TStaticList::Grow(SlotCount capacity) {
    // Shrinking would cut off slots that hold items.
    TREV_ASSERT(capacity.value >= capacity_, "TStaticList cannot shrink");
    // A slot's offset is its number times the record size, so enlarging at the end leaves each
    // slot number in order_ valid.
    records_.resize(BufferBytes(capacity.value, recordSize_), 0);
    order_.resize(capacity.value, 0);
    used_.resize(capacity.value, 0);
    capacity_ = capacity.value;
}

// ---- Tick records ----

void TickRecord::SetText(std::string_view value) {
    size_t length = std::min(value.size(), MaxText);
    std::memcpy(text, value.data(), length);
    // Ring slots are reused, so the rest of the field is cleared to leave nothing of an earlier,
    // longer text.
    std::memset(text + length, 0, MaxText - length);
    textLength = static_cast<uint8_t>(length);
}

void TTickList::Add(const TickRecord& record) {
    uint8_t bytes[sizeof(TickRecord)];
    std::memcpy(bytes, &record, sizeof bytes);
    TStaticList::Add(bytes);
}

// Returns a copy: changing it does not change the list, unlike writing through the base class's
// span.
TickRecord TTickList::Get(int32_t index) const {
    TickRecord record;
    std::memcpy(&record, TStaticList::Get(index).data(), sizeof record);
    return record;
}

TTickHist::TTickHist(SlotCount capacity) : capacity_(capacity.value) {
    // An empty ring would have nowhere to put a record.
    TREV_ASSERT(capacity_ > 0, "TTickHist of no records");
    // Twice this limit still fits uint32_t, so start_ + count_ cannot wrap before Add and Get
    // subtract the capacity.
    TREV_ASSERT(capacity_ <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max()), "TTickHist too large");
    records_.resize(capacity_);
}

bool TTickHist::Add(int32_t tick, uint32_t playerSequence, uint32_t time, std::string_view text) {
    // One subtraction is enough, as start_ is below the capacity and count_ at most equal to it.
    // In a full ring of 4 with start 3, the sum 7 becomes slot 3, the oldest record; it is
    // overwritten and start_ moves to 0.
    uint32_t slot = start_ + static_cast<uint32_t>(count_);
    if (slot >= capacity_) slot -= capacity_;
    TickRecord& record = records_[slot];
    record.tick = tick;
    record.playerSequence = playerSequence;
    record.time = time;
    record.SetText(text);
    record.flag = 0;
    if (static_cast<uint32_t>(count_) < capacity_) {
        ++count_;
        return false;
    }
    start_ = start_ + 1 == capacity_ ? 0 : start_ + 1;
    return true;
}

const TickRecord& TTickHist::Get(int32_t index) const {
    if (index < 0 || index >= count_) throw ContainerError(name_ + ": Invalid GetItem index.");
    uint32_t slot = start_ + static_cast<uint32_t>(index);
    if (slot >= capacity_) slot -= capacity_;
    return records_[slot];
}

TickRecord& TTickHist::Get(int32_t index) {
    return const_cast<TickRecord&>(std::as_const(*this).Get(index));
}

void TTickHist::Clear() {
    start_ = 0;
    count_ = 0;
}

void TTickHist::SetName(std::string_view name) {
    name_ = std::string(name.substr(0, 255));
}

// ---- Packets ----

uint32_t MultiCrc32(const uint8_t* bytes, size_t length) {
    return core::Crc32(bytes, length);
}

// The result can be passed as `start` for the following bytes, so a checksum can be carried over
// several stretches.
uint32_t MultiCrc32Update(const uint8_t* bytes, uint32_t start, size_t length) {
    // Crc32 complements on the way in and out; undo both to get the bare register.
    return ~core::Crc32(bytes, length, ~start);
}

uint32_t PacketBuffer::WritePosition() const {
    return platform::LoadU32(bytes.data() + DatagramSpace);
}

void PacketBuffer::SetWritePosition(uint32_t offset) {
    platform::StoreU32(bytes.data() + DatagramSpace, offset);
}

uint32_t PacketBuffer::CheckValue() const {
    return platform::LoadU32(bytes.data());
}

int16_t PacketBuffer::PayloadLength() const {
    // The unsigned value is reinterpreted as signed, so a stored 0xFFFF reads as -1 and fails the
    // length tests in Datagram and CheckPacket.
    return static_cast<int16_t>(platform::LoadU16(bytes.data() + 4));
}

std::span<const uint8_t> PacketBuffer::Datagram() const {
    int16_t length = PayloadLength();
    if (length < 0 || static_cast<size_t>(length) > MaxPayload) {
        throw ContainerError("Packet payload length " + std::to_string(length) + " outside 0.." +
                             std::to_string(MaxPayload));
    }
    return std::span<const uint8_t>(bytes.data(), static_cast<size_t>(length) + HeaderSize);
}

void ClearPacket(PacketBuffer& buffer) {
    buffer.bytes.fill(0);
}

bool SealPacket(PacketBuffer& buffer) {
    uint32_t position = buffer.WritePosition();
    TREV_ASSERT(position != 0, "packet write position not set");
    // The payload starts behind the header: a position inside it would give a negative length.
    TREV_ASSERT(position >= PacketBuffer::HeaderSize, "packet write position inside the header");
    // The highest position allowed is 608, which gives the largest payload, 600 bytes.
    TREV_ASSERT(position < PacketBuffer::DatagramSpace, "packet write position past the datagram space");
    uint32_t length = position - static_cast<uint32_t>(PacketBuffer::HeaderSize);
    platform::StoreU16(buffer.bytes.data() + 4, static_cast<uint16_t>(length));
    buffer.bytes[6] = 1;
    // The check value comes last because it covers the length, the marker and the message type;
    // the caller must therefore set the type before sealing. Write position 20 gives payload
    // length 12, a CRC over 16 bytes from offset 4, and a datagram of 20 bytes.
    platform::StoreU32(buffer.bytes.data(), MultiCrc32(buffer.bytes.data() + 4, length + 4));
    return CheckPacket(buffer, static_cast<int64_t>(length) + 8);
}

bool CheckPacket(const PacketBuffer& buffer, int64_t receivedSize) {
    // This test comes first: it guarantees that the header can be read and, with the length
    // comparison below, that the CRC stays inside the buffer.
    if (receivedSize < static_cast<int64_t>(PacketBuffer::HeaderSize) ||
        receivedSize > static_cast<int64_t>(PacketBuffer::MaxDatagram)) {
        return false;
    }
    platform::ByteReader header(buffer.bytes.data(), static_cast<size_t>(receivedSize), "datagram");
    uint32_t checkValue = header.U32("check value");
    int16_t payloadLength = header.I16("payload length");
    uint8_t marker = header.U8("marker");
    if (payloadLength < 0 || receivedSize != payloadLength + 8 || marker != 1) return false;
    return MultiCrc32(buffer.bytes.data() + 4, static_cast<size_t>(payloadLength) + 4) == checkValue;
}

// ---- Process-wide state ----

namespace {

struct MultiData {
    PacketBuffer packet;
    SingleInstanceHook singleInstance;
};

MultiData& TheMultiData() {
    static MultiData data;
    return data;
}

}  // namespace

PacketBuffer& ProcessPacket() {
    return TheMultiData().packet;
}

SingleInstanceHook SetSingleInstanceHook(SingleInstanceHook hook) {
    // Returns the replaced hook so that the caller can put it back.
    return std::exchange(TheMultiData().singleInstance, std::move(hook));
}

void StartMultiData() {
    MultiData& data = TheMultiData();
    // Clearing also sets the write position to 0, which SealPacket refuses until a caller sets a
    // real one.
    ClearPacket(data.packet);
    if (data.singleInstance) data.singleInstance();
}

void ResetMultiData() {
    MultiData& data = TheMultiData();
    ClearPacket(data.packet);
    data.singleInstance = nullptr;
}

}  // namespace core

/*
 * Reads and writes little-endian fields in memory, whatever the machine's own byte order. Reads
 * check the remaining length before they move the position, so a failed read throws and leaves the
 * reader where it was. The writer appends to a growing vector, and only PatchU32 changes bytes
 * already there.
 */
#include "platform/byte_io.h"

#include <bit>

namespace platform {

void ByteReader::Seek(size_t position, const char* field) {
    // The position equal to the size is allowed and means the end.
    if (position > data_.size()) {
        throw ShortReadError("Unexpected end of " + what_ + (field ? std::string(" seeking ") + field : std::string()) +
                             ": position " + std::to_string(position) + " is past its " + std::to_string(data_.size()) +
                             " bytes");
    }
    pos_ = position;
}

void ByteReader::Fail(size_t count, const char* field) const {
    // Need calls this before the read advances, so the offset is where the field starts. The
    // subtraction cannot wrap, because the position never passes the size.
    throw ShortReadError("Unexpected end of " + what_ + (field ? std::string(" reading ") + field : std::string()) +
                         ": " + std::to_string(count) + " bytes needed at offset " + std::to_string(pos_) + ", " +
                         std::to_string(data_.size() - pos_) + " left");
}

uint16_t ByteReader::U16(const char* field) {
    Need(2, field);
    uint16_t v = LoadU16(data_.data() + pos_);
    pos_ += 2;
    return v;
}

uint32_t ByteReader::U32(const char* field) {
    Need(4, field);
    uint32_t v = LoadU32(data_.data() + pos_);
    pos_ += 4;
    return v;
}

uint64_t ByteReader::U64(const char* field) {
    Need(8, field);
    uint64_t lo = LoadU32(data_.data() + pos_);
    uint64_t hi = LoadU32(data_.data() + pos_ + 4);
    pos_ += 8;
    // The low half comes first: 01 00 00 00 02 00 00 00 reads as 0x0000000200000001.
    return lo | (hi << 32);
}

float ByteReader::F32(const char* field) {
    // Reinterprets the bits without converting the value: 00 00 80 3F reads as 1.0.
    return std::bit_cast<float>(U32(field));
}
double ByteReader::F64(const char* field) {
    return std::bit_cast<double>(U64(field));
}

std::span<const uint8_t> ByteReader::Bytes(size_t count, const char* field) {
    Need(count, field);
    // The view points into the caller's data, which must outlive it.
    auto s = data_.subspan(pos_, count);
    pos_ += count;
    return s;
}

void ByteReader::Copy(void* out, size_t count, const char* field) {
    auto s = Bytes(count, field);
    // An empty read skips memcpy, which must not be given null pointers even for zero bytes.
    if (count) std::memcpy(out, s.data(), count);
}

std::string ByteReader::String(size_t count, const char* field) {
    auto s = Bytes(count, field);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

void ByteWriter::U16(uint16_t v) {
    // The cast keeps the low byte: 0x1234 is written as 34 12.
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::F32(float v) {
    U32(std::bit_cast<uint32_t>(v));
}
void ByteWriter::F64(double v) {
    U64(std::bit_cast<uint64_t>(v));
}

void ByteWriter::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    // The source must not lie in this writer's own output, since the insert may move that storage.
    out_.insert(out_.end(), p, p + size);
}

void ByteWriter::PatchU32(size_t position, uint32_t v) {
    // Comparing what is left avoids overflow in `position + 4`. With 10 bytes written, 6 is the
    // last valid position.
    if (position > out_.size() || out_.size() - position < 4) {
        throw Error("Cannot patch 4 bytes at offset " + std::to_string(position) + " of " +
                    std::to_string(out_.size()) + " written");
    }
    StoreU32(out_.data() + position, v);
}

}  // namespace platform

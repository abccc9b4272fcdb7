// Bounds-checked little-endian readers and writers for every record whose layout is a file or wire format.
// Records are read and written field by field, never by casting bytes onto structs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace platform {

// Raised when a reader runs out of bytes; the message names what was being read.
class ShortReadError : public Error {
public:
    using Error::Error;
};

class ByteReader {
public:
    // `what` names the whole record ("pack trailer"); each read may name its field too.
    ByteReader(std::span<const uint8_t> data, std::string what = "data") : data_(data), what_(std::move(what)) {}
    ByteReader(const void* data, size_t size, std::string what = "data")
        : ByteReader(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size), std::move(what)) {}

    size_t Size() const { return data_.size(); }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ == data_.size(); }
    std::span<const uint8_t> Data() const { return data_; }

    // Moves to an absolute position; a position past the end raises.
    void Seek(size_t position, const char* field = nullptr);
    void Skip(size_t count, const char* field = nullptr) {
        Need(count, field);
        pos_ += count;
    }

    uint8_t U8(const char* field = nullptr) {
        Need(1, field);
        return data_[pos_++];
    }
    int8_t I8(const char* field = nullptr) { return static_cast<int8_t>(U8(field)); }
    uint16_t U16(const char* field = nullptr);
    int16_t I16(const char* field = nullptr) { return static_cast<int16_t>(U16(field)); }
    uint32_t U32(const char* field = nullptr);
    int32_t I32(const char* field = nullptr) { return static_cast<int32_t>(U32(field)); }
    uint64_t U64(const char* field = nullptr);
    int64_t I64(const char* field = nullptr) { return static_cast<int64_t>(U64(field)); }
    float F32(const char* field = nullptr);
    double F64(const char* field = nullptr);

    // The next `count` bytes, without copying.
    std::span<const uint8_t> Bytes(size_t count, const char* field = nullptr);
    void Copy(void* out, size_t count, const char* field = nullptr);
    // `count` bytes as a string (bytes kept as they are).
    std::string String(size_t count, const char* field = nullptr);

private:
    void Need(size_t count, const char* field) const {
        if (count > data_.size() - pos_) Fail(count, field);
    }
    [[noreturn]] void Fail(size_t count, const char* field) const;

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    std::string what_;
};

class ByteWriter {
public:
    ByteWriter() = default;

    const std::vector<uint8_t>& Data() const { return out_; }
    std::vector<uint8_t> Take() { return std::move(out_); }
    size_t Size() const { return out_.size(); }

    void U8(uint8_t v) { out_.push_back(v); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v);
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void F32(float v);
    void F64(double v);
    void Bytes(const void* data, size_t size);
    void Bytes(std::span<const uint8_t> data) { Bytes(data.data(), data.size()); }
    void String(std::string_view s) { Bytes(s.data(), s.size()); }
    void Zeros(size_t count) { out_.insert(out_.end(), count, 0); }

    // Overwrites bytes already written; raises when the range is not inside what was written.
    void PatchU32(size_t position, uint32_t v);

private:
    std::vector<uint8_t> out_;
};

// Little-endian loads and stores on raw buffers whose bounds the caller has already checked.
inline uint16_t LoadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void StoreU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace platform

/*
 * Turns single values into little-endian bytes and back. The writer gathers bytes in one vector,
 * either its own pending piece, flushed to a file, or a caller's buffer, which is trimmed on
 * closing; CloseWrite must therefore end both uses. The reader holds the whole file in memory and
 * moves its position only after a value has passed its length checks.
 */
#include "gameflow/gsformat/bin_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/keyword_writer.h"
#include "gameflow/gsformat/gs_error.h"
#include "platform/byte_io.h"
#include "platform/paths.h"

namespace flow {
namespace {

// Written bytes are gathered and written out in pieces of this size.
constexpr size_t FlushSize = 64 * 1024;

}  // namespace

void BinWriter::OpenWrite(std::string_view name) {
    sink_ = nullptr;
    used_ = 0;
    file_ = platform::OutputFile::Open(platform::ResolveForCreate(name), platform::OpenMode::Create);
}

void BinWriter::OpenBuffer(std::vector<uint8_t>& sink) {
    file_ = platform::OutputFile();
    sink_ = &sink;
    used_ = 0;
}

void BinWriter::CloseWrite() {
    if (sink_ != nullptr) {
        // Put leaves spare room at the end of the buffer, so the size is cut back to the bytes
        // really written.
        sink_->resize(used_);
        sink_ = nullptr;
        used_ = 0;
        return;
    }
    Flush();
    file_.Close();
}

void BinWriter::Put(const void* data, size_t size) {
    std::vector<uint8_t>& out = sink_ != nullptr ? *sink_ : pending_;
    // used_ never exceeds the vector's size, so the subtraction cannot wrap. An empty vector asked
    // for 4 bytes grows to 65540; later growth at least doubles it, which keeps reallocations
    // rare.
    if (out.size() - used_ < size) out.resize(std::max(2 * out.size(), used_ + size + FlushSize));
    std::memcpy(out.data() + used_, data, size);
    used_ += size;
    if (sink_ == nullptr && used_ >= FlushSize) Flush();
}

void BinWriter::Flush() {
    if (used_ == 0) return;
    core::WriteBufferChecked(file_, pending_.data(), used_);
    // Only the count goes back; the vector keeps its size for the next piece.
    used_ = 0;
}

void BinWriter::WriteInt(int32_t value) {
    uint8_t bytes[4];
    platform::StoreU32(bytes, static_cast<uint32_t>(value));
    Put(bytes, sizeof bytes);
}

void BinWriter::WriteReal(double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    uint8_t bytes[8];
    // The low half goes first, which makes all eight bytes little-endian: 1.0 is stored as a zero
    // word, then 0x3FF00000.
    platform::StoreU32(bytes, static_cast<uint32_t>(bits));
    platform::StoreU32(bytes + 4, static_cast<uint32_t>(bits >> 32));
    Put(bytes, sizeof bytes);
}

void BinWriter::WriteByte(uint8_t value) {
    Put(&value, 1);
}

void BinWriter::WriteString(std::string_view text) {
    const size_t length = std::min(text.size(), BinMaxString);
    WriteByte(static_cast<uint8_t>(length));
    Put(text.data(), length);
}

void BinWriter::WriteWideString(std::u16string_view text) {
    const size_t length = std::min(text.size(), BinMaxWideString);
    uint8_t bytes[2];
    // The longest text, 32767 characters, gives 65534, which still fits the two length bytes.
    platform::StoreU16(bytes, static_cast<uint16_t>(2 * length));
    Put(bytes, sizeof bytes);
    for (size_t i = 0; i < length; ++i) {
        platform::StoreU16(bytes, text[i]);
        Put(bytes, sizeof bytes);
    }
}

void BinReader::OpenBytes(std::vector<uint8_t> bytes, std::string name) {
    bytes_ = std::move(bytes);
    name_ = std::move(name);
    position_ = 0;
    itemStart_ = 0;
}

void BinReader::CloseRead() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    position_ = 0;
    itemStart_ = 0;
}

void BinReader::Fail(const std::string& text) const {
    throw EGameStateError(text, name_, EGameStateError::Where::Byte, static_cast<int64_t>(itemStart_));
}

void BinReader::Need(size_t size) const {
    // Compares with what is left instead of adding to the position, so a huge size cannot overflow
    // past the check.
    if (size > bytes_.size() - position_) Fail("Unexpected end of file");
}

void BinReader::Begin(size_t size) {
    // Set before the check, so that a failure names the start of this value.
    itemStart_ = position_;
    Need(size);
}

int32_t BinReader::ReadInt() {
    Begin(4);
    const uint32_t value = platform::LoadU32(bytes_.data() + position_);
    position_ += 4;
    return static_cast<int32_t>(value);
}

double BinReader::ReadReal() {
    Begin(8);
    const uint64_t low = platform::LoadU32(bytes_.data() + position_);
    const uint64_t high = platform::LoadU32(bytes_.data() + position_ + 4);
    position_ += 8;
    return std::bit_cast<double>(low | (high << 32));
}

uint8_t BinReader::ReadByte() {
    Begin(1);
    return bytes_[position_++];
}

std::string BinReader::ReadString() {
    Begin(1);
    const size_t length = bytes_[position_];
    // The position still stands on the length byte, hence the extra 1: a length of 5 needs 6 bytes
    // from here. A string cut short is reported at its length byte.
    Need(1 + length);
    std::string text(reinterpret_cast<const char*>(bytes_.data() + position_ + 1), length);
    position_ += 1 + length;
    return text;
}

std::u16string BinReader::ReadWideString() {
    Begin(2);
    const size_t size = platform::LoadU16(bytes_.data() + position_);
    // The writer stores two bytes per character; an odd size comes only from a damaged file.
    if (size % 2 != 0) Fail("Bad wide string length " + std::to_string(size));
    Need(2 + size);
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = platform::LoadU16(bytes_.data() + position_ + 2 + 2 * i);
    position_ += 2 + size;
    return text;
}

}  // namespace flow

// The binary token stream under the binary form of the game-state files, also used on its own by the dialog log of
// saved games. All values are little-endian:
//   integer      4 bytes, signed 32-bit
//   real         8 bytes, IEEE 754 double
//   byte         1 byte
//   string       1 byte length n (0..255), then n bytes
//   wide string  2 bytes unsigned length in bytes (characters x 2), then the UTF-16 characters
// A damaged file must never take the reader outside its buffer: every read checks what is left, and a read that
// runs short raises EGameStateError "Unexpected end of file" at the offset where the value starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace flow {

// The longest string and wide string (in characters) the stream can carry; longer ones are cut to this length.
inline constexpr size_t BinMaxString = 255;
inline constexpr size_t BinMaxWideString = 32767;

class BinWriter {
public:
    // Creates or empties the named file: a relative name lies below the program folder. Missing folders are not
    // made, so a name in a folder that does not exist raises platform::FileError.
    void OpenWrite(std::string_view name);
    // Writes into `sink` instead of a file, from its start: what it held is replaced, its room is kept.
    void OpenBuffer(std::vector<uint8_t>& sink);
    // Writes out what is left and closes the file (no end byte); a buffer is cut to what was written. Values are
    // gathered and written out in pieces, so a failing write may show here: it raises platform::FileError "Cannot
    // write to file. Disk full ?".
    void CloseWrite();
    bool IsOpen() const { return file_.IsOpen() || sink_ != nullptr; }

    void WriteInt(int32_t value);
    void WriteReal(double value);
    void WriteByte(uint8_t value);
    // Only the first 255 bytes of a longer text are written (its length would not fit the length byte).
    void WriteString(std::string_view text);
    // Only the first 32767 characters of a longer text are written (its length in bytes would not fit 16 bits).
    void WriteWideString(std::u16string_view text);

private:
    void Put(const void* data, size_t size);
    void Flush();

    platform::OutputFile file_;
    // The bytes gathered: the pending piece of a file, or the buffer written into. Only the first `used_` bytes
    // count; the room behind them is reused.
    std::vector<uint8_t> pending_;
    std::vector<uint8_t>* sink_ = nullptr;
    size_t used_ = 0;
};

class BinReader {
public:
    // Takes the whole file; `name` is the file's name in messages.
    void OpenBytes(std::vector<uint8_t> bytes, std::string name);
    void CloseRead();

    int32_t ReadInt();
    double ReadReal();
    uint8_t ReadByte();
    std::string ReadString();
    std::u16string ReadWideString();

    size_t Position() const { return position_; }
    size_t Size() const { return bytes_.size(); }
    bool AtEnd() const { return position_ == bytes_.size(); }
    const std::string& FileName() const { return name_; }
    // Where the value read last (or being read) starts: the offset errors name.
    size_t ItemStart() const { return itemStart_; }

    // Raises EGameStateError with the text at the start of the last value.
    [[noreturn]] void Fail(const std::string& text) const;

private:
    // Starts a value of `size` bytes: raises when fewer are left.
    void Begin(size_t size);
    void Need(size_t size) const;

    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    size_t itemStart_ = 0;
    std::string name_;
};

}  // namespace flow

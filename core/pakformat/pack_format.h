// The pack file: a data area of stored entries, a zlib-packed directory of 152-byte records behind it, and a
// 20-byte trailer at the very end. This layer reads and writes those bytes; opening packs and looking names up
// is the pack reader's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_io.h"

namespace core {

inline constexpr uint32_t PackVersion = 5;
inline constexpr size_t PackTrailerSize = 20;
inline constexpr size_t PackEntrySize = 152;
inline constexpr size_t PackNameFieldOffset = 24;
inline constexpr size_t PackMaxNameLength = 127;
// Bytes 0D 0A at the front of every record written to a pack; loose disk files get records marked 0.
inline constexpr uint16_t PackEntryMarker = 0x0A0D;

enum class PackMethod : uint8_t {
    Stored = 0,      // the source bytes as they are
    Sound = 1,       // a 58-byte sound header and the sound data, raw or ADPCM-coded
    Compressed = 2,  // a sealed zlib stream of the source
    Scrambled = 3,   // the source XORed with the scramble table
};

struct PackTrailer {
    uint32_t packedSize = 0;    // bytes of the directory's zlib stream
    uint32_t unpackedSize = 0;  // entry count x 152
    uint32_t version = PackVersion;
    uint32_t count = 0;
    uint32_t reserved = 0;

    // The count the directory is read with: a trailer of another version, or with a reserved word that is not
    // 0, is taken as holding one entry.
    uint32_t EffectiveCount() const { return version == PackVersion && reserved == 0 ? count : 1; }
};

PackTrailer DecodePackTrailer(platform::ByteReader& in);
void EncodePackTrailer(const PackTrailer& trailer, platform::ByteWriter& out);

// One directory record. The run-time owner word at offset 20 and the byte after the method are 0 in the file
// and not kept here.
struct PackEntry {
    uint16_t marker = PackEntryMarker;
    PackMethod method = PackMethod::Stored;
    uint32_t dosTime = 0;     // the source file's date (high word) and time (low word), DOS form
    uint32_t storedSize = 0;  // bytes in the data area
    uint32_t sourceSize = 0;  // bytes of the source file
    uint32_t dataOffset = 0;  // from the start of the pack file
    std::string name;         // relative path with backslashes, at most 127 bytes, compared without case

    bool operator==(const PackEntry&) const = default;
};

// Reads one 152-byte record; false when its name's length byte is above 127.
bool DecodePackEntry(platform::ByteReader& in, PackEntry& entry);
// Writes one 152-byte record with the name field zero behind the name; a name over 127 bytes is a caller fault.
void EncodePackEntry(const PackEntry& entry, platform::ByteWriter& out);

struct PackDirectory {
    PackTrailer trailer;           // as read from the file
    uint64_t directoryOffset = 0;  // where the directory starts: the end of the data area, where appends write
    std::vector<PackEntry> entries;
};

// Reads `out.size()` bytes at `offset` of the pack file and returns how many arrived.
using PackFileReader = std::function<size_t(uint64_t offset, std::span<uint8_t> out)>;

// Reads the trailer and the directory of a pack file of `fileSize` bytes. Raises PackHeaderError naming `path`
// when the file is too short for a trailer, the packed size passes the file's start, the unpacked size is below
// count x 152, a read falls short, the directory does not inflate to exactly the unpacked size, or a name's
// length byte is above 127.
PackDirectory ParsePackDirectory(uint64_t fileSize, const PackFileReader& read, const std::string& path);
// The same over a whole pack file in memory.
PackDirectory ParsePackDirectory(std::span<const uint8_t> file, const std::string& path);

// The directory's zlib stream (level 9) followed by the trailer, as written behind the data area.
std::vector<uint8_t> EncodePackDirectory(std::span<const PackEntry> entries);

}  // namespace core

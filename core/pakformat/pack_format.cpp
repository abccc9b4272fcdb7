/*
 * Reads and writes the directory and trailer at the end of a pack. ParsePackDirectory works from
 * the back: the trailer gives the packed size, that gives the directory's start, and the inflated
 * records are decoded in turn. EncodePackDirectory builds the same layout from a list of entries.
 * Each decoder and its encoder must keep the same field order, since position alone tells the
 * fields apart. The in-memory overload wraps its bytes in a PackFileReader, so both forms share
 * one parser.
 */
#include "core/pakformat/pack_format.h"

#include <algorithm>
#include <cstring>

#include "core/pakformat/pack_errors.h"
#include "core/pakformat/zlib_codec.h"
#include "platform/error.h"

namespace core {

PackTrailer DecodePackTrailer(platform::ByteReader& in) {
    PackTrailer t;
    t.packedSize = in.U32("packed size");
    t.unpackedSize = in.U32("unpacked size");
    t.version = in.U32("version");
    t.count = in.U32("entry count");
    t.reserved = in.U32("reserved word");
    return t;
}

void EncodePackTrailer(const PackTrailer& trailer, platform::ByteWriter& out) {
    out.U32(trailer.packedSize);
    out.U32(trailer.unpackedSize);
    out.U32(trailer.version);
    out.U32(trailer.count);
    out.U32(trailer.reserved);
}

bool DecodePackEntry(platform::ByteReader& in, PackEntry& entry) {
    entry.marker = in.U16("entry marker");
    // Any byte is accepted here; a value outside the enum is refused only when stored bytes of the
    // entry are decoded.
    entry.method = static_cast<PackMethod>(in.U8("storage method"));
    in.Skip(1, "entry padding");
    entry.dosTime = in.U32("entry time");
    entry.storedSize = in.U32("stored size");
    entry.sourceSize = in.U32("source size");
    entry.dataOffset = in.U32("data offset");
    in.Skip(4, "entry owner");
    // Takes the full 128-byte field (152 - 24) whatever the name's length, which leaves the reader
    // at the start of the next record. The first byte is the length, the rest holds the name.
    auto field = in.Bytes(PackEntrySize - PackNameFieldOffset, "entry name");
    size_t length = field[0];
    if (length > PackMaxNameLength) return false;
    entry.name.assign(reinterpret_cast<const char*>(field.data() + 1), length);
    return true;
}

void EncodePackEntry(const PackEntry& entry, platform::ByteWriter& out) {
    TREV_ASSERT(entry.name.size() <= PackMaxNameLength, "pack entry name longer than 127 bytes");
    out.U16(entry.marker);
    out.U8(static_cast<uint8_t>(entry.method));
    out.U8(0);
    out.U32(entry.dosTime);
    out.U32(entry.storedSize);
    out.U32(entry.sourceSize);
    out.U32(entry.dataOffset);
    out.U32(0);
    out.U8(static_cast<uint8_t>(entry.name.size()));
    out.String(entry.name);
    // Pads the record to 152 bytes: a 10-byte name leaves 117 zeros, a 127-byte name none. A
    // longer name would wrap this unsigned subtraction, hence the assertion at the top.
    out.Zeros(PackEntrySize - PackNameFieldOffset - 1 - entry.name.size());
}

PackDirectory ParsePackDirectory(uint64_t fileSize, const PackFileReader& read, const std::string& path) {
    auto readExactly = [&](uint64_t offset, std::span<uint8_t> out) {
        if (read(offset, out) != out.size()) throw PackHeaderError(path);
    };
    if (fileSize < PackTrailerSize) throw PackHeaderError(path);

    PackDirectory dir;
    uint8_t trailerBytes[PackTrailerSize];
    readExactly(fileSize - PackTrailerSize, trailerBytes);
    platform::ByteReader trailerReader(trailerBytes, sizeof trailerBytes, "pack trailer");
    dir.trailer = DecodePackTrailer(trailerReader);

    const PackTrailer& t = dir.trailer;
    uint64_t count = t.EffectiveCount();
    // The file is known to hold a trailer, so this subtraction cannot wrap, and passing the test
    // keeps the one for directoryOffset from wrapping.
    if (t.packedSize > fileSize - PackTrailerSize) throw PackHeaderError(path);
    // The count is held in 64 bits because 30,000,000 x 152 no longer fits in 32. Passing this
    // test means the inflated data covers every record read below; bytes beyond them are ignored.
    if (t.unpackedSize < count * PackEntrySize) throw PackHeaderError(path);
    dir.directoryOffset = fileSize - PackTrailerSize - t.packedSize;

    std::vector<uint8_t> packed(t.packedSize);
    readExactly(dir.directoryOffset, packed);
    InflateResult records = InflateExact(packed, t.unpackedSize);
    if (records.status != InflateStatus::Ok) throw PackHeaderError(path);

    platform::ByteReader in(records.data, "pack directory");
    dir.entries.resize(count);
    for (PackEntry& entry : dir.entries) {
        if (!DecodePackEntry(in, entry)) throw PackHeaderError(path);
    }
    return dir;
}

PackDirectory ParsePackDirectory(std::span<const uint8_t> file, const std::string& path) {
    auto read = [file](uint64_t offset, std::span<uint8_t> out) -> size_t {
        // Without this test the subtraction below would wrap for an offset past the end. A short
        // count is turned into PackHeaderError by readExactly.
        if (offset >= file.size()) return 0;
        size_t count = std::min<uint64_t>(out.size(), file.size() - offset);
        if (count) std::memcpy(out.data(), file.data() + offset, count);
        return count;
    };
    return ParsePackDirectory(file.size(), read, path);
}

std::vector<uint8_t> EncodePackDirectory(std::span<const PackEntry> entries) {
    // Keeps the unpacked size within 32 bits: at most 28,256,363 entries.
    TREV_ASSERT(entries.size() <= UINT32_MAX / PackEntrySize, "too many pack entries");
    platform::ByteWriter records;
    for (const PackEntry& entry : entries) EncodePackEntry(entry, records);
    std::vector<uint8_t> packed = Deflate(records.Data(), 9);
    TREV_ASSERT(packed.size() <= UINT32_MAX, "pack directory too large");

    platform::ByteWriter out;
    out.Bytes(packed);
    // Version and reserved word keep their defaults, which EffectiveCount requires before it uses
    // the stored count.
    PackTrailer trailer;
    trailer.packedSize = static_cast<uint32_t>(packed.size());
    trailer.unpackedSize = static_cast<uint32_t>(records.Size());
    trailer.count = static_cast<uint32_t>(entries.size());
    EncodePackTrailer(trailer, out);
    return out.Take();
}

}  // namespace core

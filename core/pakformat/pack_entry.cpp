/*
 * Converts entry data between source and stored form and assembles whole pack images. Writing runs
 * from Add through EncodeEntryData to AddStored, which fixes the entry's offset, and Finish puts
 * the encoded directory behind the data. Reading runs from ReadPackEntry, which checks the bounds,
 * to DecodeEntryData, which picks the inverse step by method. The two DecodeEntryData overloads
 * differ in who owns the stored bytes: the span one makes a copy only for methods whose result is
 * the stored buffer itself.
 */
#include "core/pakformat/pack_entry.h"

#include <cstring>
#include <string>

#include "core/pakformat/crc32.h"
#include "core/pakformat/pack_errors.h"
#include "core/pakformat/scramble.h"
#include "core/pakformat/seal.h"
#include "core/pakformat/zlib_codec.h"
#include "platform/error.h"

namespace core {

std::vector<uint8_t> EncodeEntryData(PackMethod method, std::span<const uint8_t> source, const SoundEncoding& sound,
                                     int level) {
    switch (method) {
        case PackMethod::Stored: return std::vector<uint8_t>(source.begin(), source.end());
        case PackMethod::Sound: return EncodeSoundEntry(source, sound);
        case PackMethod::Compressed: {
            std::vector<uint8_t> stream = Deflate(source, level);
            // Sealing has to follow deflating, because the seal is computed over the finished
            // stream from byte 4 on.
            ToggleBlockSeal(stream);
            return stream;
        }
        case PackMethod::Scrambled: {
            std::vector<uint8_t> out(source.begin(), source.end());
            Scramble(out);
            return out;
        }
    }
    throw platform::Error("Unknown storage method " + std::to_string(static_cast<int>(method)));
}

bool EntryInDataArea(const PackEntry& entry, uint64_t directoryOffset) {
    // The offset is widened to 64 bits before adding: 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in
    // 32 bits and pass the test.
    return uint64_t{entry.dataOffset} + entry.storedSize <= directoryOffset;
}

namespace {

[[noreturn]] void UnknownMethod(const PackEntry& entry) {
    throw PackEntryError("Unknown storage method " + std::to_string(static_cast<int>(entry.method)) + " of " +
                         entry.name);
}

// Unseals the first word into a copy and inflates the rest in place, so the stored bytes are not copied.
std::vector<uint8_t> InflateSealed(const PackEntry& entry, std::span<const uint8_t> stored) {
    uint8_t head[4];
    std::span<const uint8_t> tail = stored;
    // Mirrors ToggleBlockSeal: a stream of 4 bytes or less carries no seal, so it goes to the
    // inflater whole as the tail. The head is then unset and is passed with length 0.
    if (stored.size() > 4) {
        platform::StoreU32(head, platform::LoadU32(stored.data()) ^ Crc32(stored.subspan(4)));
        tail = stored.subspan(4);
    }
    InflateResult source =
        InflateExact(std::span<const uint8_t>(head, stored.size() > 4 ? 4 : 0), tail, entry.sourceSize);
    // ZlibError derives from PackEntryError, so a caller that treats damaged streams apart must
    // catch it first.
    if (source.status == InflateStatus::Damaged) throw ZlibError(source.error);
    if (source.status == InflateStatus::WrongLength) throw PackEntryError("Error decompressing " + entry.name);
    return std::move(source.data);
}

}  // namespace

std::vector<uint8_t> DecodeEntryData(const PackEntry& entry, std::vector<uint8_t> stored) {
    TREV_ASSERT(stored.size() == entry.storedSize, "stored bytes differ from the entry's stored size");
    // An entry without stored bytes returns before the switch, so its method and source size are
    // not looked at.
    if (stored.empty()) return stored;
    switch (entry.method) {
        case PackMethod::Stored:
        case PackMethod::Sound: return stored;
        case PackMethod::Compressed: return InflateSealed(entry, stored);
        case PackMethod::Scrambled: Scramble(stored); return stored;
    }
    UnknownMethod(entry);
}

std::vector<uint8_t> DecodeEntryData(const PackEntry& entry, std::span<const uint8_t> stored) {
    TREV_ASSERT(stored.size() == entry.storedSize, "stored bytes differ from the entry's stored size");
    if (stored.empty()) return {};
    switch (entry.method) {
        case PackMethod::Stored:
        case PackMethod::Sound:
        // The temporary vector selects the owning overload, so this does not call itself; that
        // overload can then unscramble in place and hand the same buffer back.
        case PackMethod::Scrambled: return DecodeEntryData(entry, std::vector<uint8_t>(stored.begin(), stored.end()));
        case PackMethod::Compressed: return InflateSealed(entry, stored);
    }
    UnknownMethod(entry);
}

std::vector<uint8_t> ReadPackEntry(const PackEntry& entry, uint64_t directoryOffset, const PackFileReader& read) {
    // Checked before the buffer is allocated, so a damaged stored size cannot ask for more memory
    // than the data area holds.
    if (!EntryInDataArea(entry, directoryOffset)) {
        throw PackEntryError("Entry " + entry.name + " runs past the end of the pack's data area");
    }
    std::vector<uint8_t> stored(entry.storedSize);
    if (read(entry.dataOffset, stored) != stored.size()) throw PackEntryError("Cannot read " + entry.name);
    return DecodeEntryData(entry, std::move(stored));
}

std::vector<uint8_t> ReadPackEntry(const PackEntry& entry, uint64_t directoryOffset, std::span<const uint8_t> file) {
    if (!EntryInDataArea(entry, directoryOffset)) {
        throw PackEntryError("Entry " + entry.name + " runs past the end of the pack's data area");
    }
    // The offset given by the caller need not match this span, so the end is checked against the
    // span as well; subspan does no checking of its own.
    if (uint64_t{entry.dataOffset} + entry.storedSize > file.size()) throw PackEntryError("Cannot read " + entry.name);
    return DecodeEntryData(entry, file.subspan(entry.dataOffset, entry.storedSize));
}

PackEntry PackImageWriter::Add(std::string name, PackMethod method, std::span<const uint8_t> source, uint32_t dosTime,
                               const SoundEncoding& sound) {
    TREV_ASSERT(source.size() <= UINT32_MAX, "pack entry source larger than 4 GiB");
    PackEntry entry;
    entry.method = method;
    entry.dosTime = dosTime;
    entry.sourceSize = static_cast<uint32_t>(source.size());
    entry.name = std::move(name);
    return AddStored(std::move(entry), EncodeEntryData(method, source, sound));
}

// The offset is the size of the data area before the insert: entries of 100 and 50 bytes added to
// an empty writer get offsets 0 and 100. The offsets count from the start of the file because
// Finish places the data area first. Method and source size are kept as the caller set them, and a
// compressed entry needs the right source size to decode.
PackEntry PackImageWriter::AddStored(PackEntry entry, std::span<const uint8_t> stored) {
    TREV_ASSERT(data_.size() + stored.size() <= UINT32_MAX, "pack data area larger than 4 GiB");
    entry.dataOffset = static_cast<uint32_t>(data_.size());
    entry.storedSize = static_cast<uint32_t>(stored.size());
    data_.insert(data_.end(), stored.begin(), stored.end());
    entries_.push_back(std::move(entry));
    return entries_.back();
}

std::vector<uint8_t> PackImageWriter::Finish() const {
    // Works on a copy, so entries can still be added afterwards and Finish called again.
    std::vector<uint8_t> file = data_;
    std::vector<uint8_t> directory = EncodePackDirectory(entries_);
    file.insert(file.end(), directory.begin(), directory.end());
    return file;
}

}  // namespace core

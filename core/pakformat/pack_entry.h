// The stored bytes of one pack entry: making them from a source file by its storage method, and turning them
// back into the source bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/pakformat/pack_format.h"
#include "core/pakformat/sound_header.h"

namespace core {

// The stored bytes of `source` under `method`: stored and scrambled entries keep the length; compressed ones
// are deflated at `level` (9 unless a run-time pack asks for a faster one) and sealed; sound entries need a
// canonical WAV file and follow `sound`.
std::vector<uint8_t> EncodeEntryData(PackMethod method, std::span<const uint8_t> source,
                                     const SoundEncoding& sound = {}, int level = 9);

// True when the entry's stored bytes end at or before the directory start.
bool EntryInDataArea(const PackEntry& entry, uint64_t directoryOffset);

// Turns the entry's stored bytes (exactly its stored size of them) into what a reader gets: compressed entries
// are unsealed and inflated to their source size, scrambled ones unscrambled; stored and sound entries come back
// as they are (sound data is decoded by the sound reader). No stored bytes give no bytes. Raises ZlibError for a
// damaged stream, PackEntryError "Error decompressing " + name for a stream of another length, and
// PackEntryError for an unknown method.
std::vector<uint8_t> DecodeEntryData(const PackEntry& entry, std::vector<uint8_t> stored);
// The same without taking the stored bytes over (compressed entries are inflated straight from them).
std::vector<uint8_t> DecodeEntryData(const PackEntry& entry, std::span<const uint8_t> stored);

// Reads and decodes one entry of a pack whose directory starts at `directoryOffset`. An entry whose stored
// bytes pass the directory start, or whose read falls short, raises PackEntryError.
std::vector<uint8_t> ReadPackEntry(const PackEntry& entry, uint64_t directoryOffset, const PackFileReader& read);
std::vector<uint8_t> ReadPackEntry(const PackEntry& entry, uint64_t directoryOffset, std::span<const uint8_t> file);

// Builds a whole pack file in memory: entries' data in the order added, then the directory and the trailer.
class PackImageWriter {
public:
    // Encodes `source` by `method`, appends the stored bytes and returns the new record.
    PackEntry Add(std::string name, PackMethod method, std::span<const uint8_t> source, uint32_t dosTime = 0,
                  const SoundEncoding& sound = {});
    // Appends bytes already in stored form under `entry`, whose data offset and stored size are set here.
    PackEntry AddStored(PackEntry entry, std::span<const uint8_t> stored);

    const std::vector<PackEntry>& Entries() const { return entries_; }
    // The pack file: the data area, the directory and the trailer.
    std::vector<uint8_t> Finish() const;

private:
    std::vector<uint8_t> data_;
    std::vector<PackEntry> entries_;
};

}  // namespace core

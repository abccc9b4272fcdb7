#include <gtest/gtest.h>

#include <random>

#include "core/pakformat/adpcm.h"
#include "core/pakformat/pack_entry.h"
#include "core/pakformat/pack_errors.h"
#include "core/pakformat/pack_format.h"
#include "core/pakformat/sound_header.h"
#include "core/pakformat/zlib_codec.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

const std::string FuzzPackPath = "Data1.TVP";

// Reads a pack the way a reader would: the directory, every entry, and the coded data of sound entries. Every
// failure must be one of the system's own errors; anything else escapes and fails the test.
void ReadEverything(std::span<const uint8_t> file) {
    PackDirectory dir;
    try {
        dir = ParsePackDirectory(file, FuzzPackPath);
    } catch (const PackHeaderError&) {
        return;
    }
    for (const PackEntry& entry : dir.entries) {
        try {
            std::vector<uint8_t> bytes = ReadPackEntry(entry, dir.directoryOffset, file);
            if (entry.method != PackMethod::Sound) continue;
            platform::ByteReader in(bytes, "sound entry");
            SoundHeader header = DecodeSoundHeader(in);
            if (!header.coded) continue;
            size_t size = std::min<size_t>(header.storedDataSize, in.Remaining());
            DecodeAdpcmSound(in.Bytes(size), header.wav.channels == 2);
        } catch (const platform::AssertionError&) {
            throw;  // hostile input must never reach an internal check
        } catch (const platform::Error&) {
            // a clear error for this entry; the others are still read
        }
    }
}

bool Throws(const PackEntry& entry, uint64_t directoryOffset, std::span<const uint8_t> file) {
    try {
        ReadPackEntry(entry, directoryOffset, file);
        return false;
    } catch (const platform::Error&) {
        return true;
    }
}

TEST(PackFuzz, RandomByteFlipsGiveErrorsOrInBoundsReads) {
    const std::vector<uint8_t> valid = fixtures::MakeSamplePack().file;
    const PackDirectory dir = ParsePackDirectory(valid, FuzzPackPath);
    std::mt19937 random(20240611u);
    int compressedHits = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> file = valid;
        std::vector<size_t> flipped;
        for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) {
            size_t at = random() % file.size();
            file[at] ^= static_cast<uint8_t>(1 + random() % 255);
            flipped.push_back(at);
        }
        SCOPED_TRACE(::testing::Message() << "round " << round);
        ReadEverything(file);

        // With the directory intact, a compressed entry holding a flipped byte always fails.
        bool dataOnly =
            std::all_of(flipped.begin(), flipped.end(), [&](size_t at) { return at < dir.directoryOffset; });
        if (!dataOnly) continue;
        for (const PackEntry& e : dir.entries) {
            if (e.method != PackMethod::Compressed) continue;
            bool hit = std::any_of(flipped.begin(), flipped.end(),
                                   [&](size_t at) { return at >= e.dataOffset && at < e.dataOffset + e.storedSize; });
            if (!hit) continue;
            ++compressedHits;
            EXPECT_TRUE(Throws(e, dir.directoryOffset, file));
        }
    }
    EXPECT_GT(compressedHits, 100);  // the fixture's compressed entry was hit often enough to mean something
}

TEST(PackFuzz, DamagedRecordsInASoundDirectoryStreamStayInBounds) {
    const std::vector<uint8_t> valid = fixtures::MakeSamplePack().file;
    const PackDirectory dir = ParsePackDirectory(valid, FuzzPackPath);
    const std::span<const uint8_t> data(valid.data(), dir.directoryOffset);
    const std::span<const uint8_t> stream(valid.data() + dir.directoryOffset, dir.trailer.packedSize);
    const std::vector<uint8_t> records = InflateExact(stream, dir.trailer.unpackedSize).data;
    ASSERT_EQ(records.size(), dir.entries.size() * PackEntrySize);

    std::mt19937 random(7u);
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> damaged = records;
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
            // Mostly the fixed fields (method, sizes, offset), sometimes the name.
            size_t record = random() % dir.entries.size();
            size_t field = random() % 4 == 0 ? PackNameFieldOffset + random() % 128 : random() % 24;
            damaged[record * PackEntrySize + field] ^= static_cast<uint8_t>(1 + random() % 255);
        }
        std::vector<uint8_t> file(data.begin(), data.end());
        std::vector<uint8_t> directory = Deflate(damaged, 9);
        file.insert(file.end(), directory.begin(), directory.end());
        platform::ByteWriter trailer;
        EncodePackTrailer({static_cast<uint32_t>(directory.size()), static_cast<uint32_t>(damaged.size()), 5,
                           static_cast<uint32_t>(dir.entries.size()), 0},
                          trailer);
        file.insert(file.end(), trailer.Data().begin(), trailer.Data().end());
        SCOPED_TRACE(::testing::Message() << "round " << round);
        ReadEverything(file);
    }
}

}  // namespace
}  // namespace core

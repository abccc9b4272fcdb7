/*
 * Builds packs in memory and checks what ParsePackDirectory makes of them. A pack is a data area
 * from offset 0, a zlib stream of 152-byte records, and a 20-byte trailer of five words: packed
 * size, unpacked size, version, count and a reserved word. Parsing therefore runs backwards, from
 * the trailer to the stream and from there to the entries, whose data ReadPackEntry then fetches.
 * The tests change one trailer word, record or stream byte at a time, and damage to any of these
 * must end in the same PackHeaderError.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/pakformat/pack_entry.h"
#include "core/pakformat/pack_errors.h"
#include "core/pakformat/pack_format.h"
#include "core/pakformat/sound_header.h"
#include "core/pakformat/zlib_codec.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

using fixtures::Bytes;
using fixtures::MakeSamplePack;

const std::string PackPath = "C:\\Trevanor\\Data1.TVP";
const std::string CorruptText = "File C:\\Trevanor\\Data1.TVP has corrupted header.";

// Trailer words are addressed by their distance from the file's end: 20 packed size, 16 unpacked
// size, 12 version, 8 count, 4 reserved. The file must hold at least that many bytes.
uint32_t WordAt(const std::vector<uint8_t>& file, size_t fromEnd) {
    return platform::LoadU32(file.data() + file.size() - fromEnd);
}

// Inflates the records without the parser under test, so the bytes on disk can be checked by
// themselves. The stream ends where the trailer begins, hence its start at size - 20 - packed.
std::vector<uint8_t> InflatedDirectory(const std::vector<uint8_t>& file) {
    uint32_t packed = WordAt(file, 20);
    uint32_t unpacked = WordAt(file, 16);
    std::span<const uint8_t> stream(file.data() + file.size() - 20 - packed, packed);
    InflateResult records = InflateExact(stream, unpacked);
    EXPECT_EQ(records.status, InflateStatus::Ok);
    return records.data;
}

// A pack of the given data area and raw directory records, with a trailer of these words.
std::vector<uint8_t> WithDirectory(std::span<const uint8_t> data, std::span<const uint8_t> records,
                                   PackTrailer trailer) {
    std::vector<uint8_t> file(data.begin(), data.end());
    std::vector<uint8_t> packed = Deflate(records, 9);
    file.insert(file.end(), packed.begin(), packed.end());
    // The packed size comes from the stream just made, so whatever the caller put there is
    // replaced; callers pass 0. The other words go in as given, which lets a test contradict the
    // records.
    trailer.packedSize = static_cast<uint32_t>(packed.size());
    platform::ByteWriter w;
    EncodePackTrailer(trailer, w);
    file.insert(file.end(), w.Data().begin(), w.Data().end());
    return file;
}

TEST(PackDirectory, EveryMethodRoundTripsWithExactTrailerWords) {
    fixtures::SamplePack pack = MakeSamplePack();
    const std::vector<uint8_t>& file = pack.file;
    PackDirectory dir = ParsePackDirectory(file, PackPath);

    ASSERT_EQ(dir.entries.size(), 5u);
    EXPECT_EQ(WordAt(file, 20), file.size() - 20 - dir.directoryOffset);
    EXPECT_EQ(WordAt(file, 16), 5u * 152u);
    EXPECT_EQ(WordAt(file, 12), 5u);
    EXPECT_EQ(WordAt(file, 8), 5u);
    EXPECT_EQ(WordAt(file, 4), 0u);
    EXPECT_EQ(dir.trailer.packedSize, WordAt(file, 20));

    struct Expected {
        const char* name;
        PackMethod method;
        uint32_t dosTime;
        // 0 means the size is not compared, for the entry whose length depends on zlib.
        uint32_t storedSize;
    };
    const Expected expected[] = {
        {"Rules\\stored.txt", PackMethod::Stored, 0x2A214C63u, 15},
        {"Sounds\\shot.wav", PackMethod::Sound, 0x2A214C64u, 58 + 518 + 518 + 232},
        {"Texts\\texts.bin", PackMethod::Compressed, 0x2A214C65u, 0},  // whatever deflate gives
        {"Maps\\m01\\map.txt", PackMethod::Scrambled, 0x2A214C66u, 6000},
        {"Sounds\\Effects\\loop.wav", PackMethod::Sound, 0x2A214C67u, 58 + 301},
    };
    // Entries lie back to back in the order they were added, with no gap or alignment, and the
    // directory starts where the last one ends.
    uint32_t offset = 0;
    for (size_t i = 0; i < dir.entries.size(); ++i) {
        const PackEntry& e = dir.entries[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_EQ(e.marker, 0x0A0D);
        EXPECT_EQ(e.method, expected[i].method);
        EXPECT_EQ(e.dosTime, expected[i].dosTime);
        if (expected[i].storedSize != 0) {
            EXPECT_EQ(e.storedSize, expected[i].storedSize);
        }
        EXPECT_EQ(e.sourceSize, pack.sources[i].size());
        EXPECT_EQ(e.dataOffset, offset);
        offset += e.storedSize;
    }
    EXPECT_EQ(dir.directoryOffset, offset);

    // Stored, compressed and scrambled entries read back as their sources; sound entries as stored.
    for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(ReadPackEntry(dir.entries[i], dir.directoryOffset, file), pack.sources[i]);
    std::span<const uint8_t> storedText(file.data() + dir.entries[0].dataOffset, dir.entries[0].storedSize);
    EXPECT_TRUE(std::equal(storedText.begin(), storedText.end(), pack.sources[0].begin()));
    // Guards against a writer and reader that both skip the scrambling: the round trip alone would
    // still succeed.
    std::span<const uint8_t> scrambled(file.data() + dir.entries[3].dataOffset, 16);
    EXPECT_FALSE(std::equal(scrambled.begin(), scrambled.end(), pack.sources[3].begin()));

    std::vector<uint8_t> sound = ReadPackEntry(dir.entries[4], dir.directoryOffset, file);
    platform::ByteReader in(sound, "sound");
    SoundHeader header = DecodeSoundHeader(in);
    EXPECT_FALSE(header.coded);
    EXPECT_EQ(header.loopStart, 10);
    EXPECT_EQ(header.loopEnd, 200);
    EXPECT_EQ(header.storedDataSize, 301u);
    // Reading a sound entry does not rebuild the WAV file: the 58-byte header stays in front, so
    // the sound data sits at 58 in the entry and at 44 in the source.
    EXPECT_TRUE(std::equal(sound.begin() + 58, sound.end(), pack.sources[4].begin() + 44));

    // The records on disk: marker bytes 0D 0A, zero padding and owner words, the name field zero behind the name.
    std::vector<uint8_t> records = InflatedDirectory(file);
    ASSERT_EQ(records.size(), 5u * 152u);
    for (size_t i = 0; i < 5; ++i) {
        // In a record, byte 2 lies between the marker and a zero padding byte, the owner word is
        // at 20, the name's length at 24 and its characters from 25. The name field thus has 152 -
        // 25 = 127 bytes, and what the name leaves of it must be zero, not leftover memory.
        const uint8_t* r = records.data() + i * 152;
        EXPECT_EQ(r[0], 0x0D);
        EXPECT_EQ(r[1], 0x0A);
        EXPECT_EQ(r[3], 0);
        EXPECT_EQ(platform::LoadU32(r + 20), 0u);
        size_t length = r[24];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 25), length), expected[i].name);
        for (size_t k = 25 + length; k < 152; ++k) ASSERT_EQ(r[k], 0) << "record " << i << " byte " << k;
    }
}

TEST(PackDirectory, EmptyPackHoldsAZlibStreamOfNothing) {
    std::vector<uint8_t> file = PackImageWriter().Finish();
    // More than the bare trailer: a zlib stream of no bytes still has a length of its own, and the
    // packed size counts it.
    ASSERT_GT(file.size(), 20u);
    EXPECT_EQ(WordAt(file, 20), file.size() - 20);
    EXPECT_EQ(WordAt(file, 16), 0u);
    EXPECT_EQ(WordAt(file, 12), 5u);
    EXPECT_EQ(WordAt(file, 8), 0u);
    PackDirectory dir = ParsePackDirectory(file, PackPath);
    EXPECT_TRUE(dir.entries.empty());
    EXPECT_EQ(dir.directoryOffset, 0u);
}

TEST(PackDirectory, OtherVersionOrReservedWordReadsOneEntry) {
    PackImageWriter writer;
    writer.Add("a.txt", PackMethod::Stored, Bytes("first"));
    writer.Add("b.txt", PackMethod::Stored, Bytes("second"));
    writer.Add("c.txt", PackMethod::Stored, Bytes("third"));
    const std::vector<uint8_t> valid = writer.Finish();

    struct Case {
        uint32_t version, count, reserved;
    };
    // The count is trusted only with version 5 and a reserved word of 0. In any other case one
    // entry is read whatever the count says: the rows with a count of 0 give one as well as those
    // with 3.
    for (Case c : {Case{4, 3, 0}, Case{6, 3, 0}, Case{0, 0, 0}, Case{5, 3, 1}, Case{5, 0, 0xFFFFFFFF}}) {
        SCOPED_TRACE(::testing::Message() << "version " << c.version << " reserved " << c.reserved);
        std::vector<uint8_t> file = valid;
        platform::StoreU32(file.data() + file.size() - 12, c.version);
        platform::StoreU32(file.data() + file.size() - 8, c.count);
        platform::StoreU32(file.data() + file.size() - 4, c.reserved);
        PackDirectory dir = ParsePackDirectory(file, PackPath);
        ASSERT_EQ(dir.entries.size(), 1u);
        EXPECT_EQ(dir.entries[0].name, "a.txt");
        EXPECT_EQ(dir.trailer.version, c.version);
    }
}

TEST(PackDirectory, DamagedTrailerOrDirectoryIsCorruptedHeader) {
    PackImageWriter writer;
    writer.Add("a.txt", PackMethod::Stored, Bytes("first"));
    writer.Add("b.txt", PackMethod::Compressed, Bytes("second second second"));
    const std::vector<uint8_t> valid = writer.Finish();
    // The data area alone, without directory and trailer, so that WithDirectory can put altered
    // records behind the same entries.
    const std::vector<uint8_t> data(valid.begin(),
                                    valid.begin() + writer.Entries()[1].dataOffset + writer.Entries()[1].storedSize);
    platform::ByteWriter recordWriter;
    for (const PackEntry& e : writer.Entries()) EncodePackEntry(e, recordWriter);
    const std::vector<uint8_t> records = recordWriter.Data();
    auto setWord = [](std::vector<uint8_t>& f, size_t fromEnd, uint32_t v) {
        platform::StoreU32(f.data() + f.size() - fromEnd, v);
    };

    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> make;
    };
    const Case cases[] = {
        {"shorter than a trailer", [&] { return std::vector<uint8_t>(valid.end() - 19, valid.end()); }},
        {"4-byte file of a failed build", [&] { return std::vector<uint8_t>(4, 0); }},
        {"packed size passes the file start",
         [&] {
             auto f = valid;
             // One byte more than lies in front of the trailer, which would put the directory's
             // start at -1.
             setWord(f, 20, static_cast<uint32_t>(f.size() - 20 + 1));
             return f;
         }},
        {"packed size of 0xFFFFFFFF",
         [&] {
             auto f = valid;
             // Added to 20 in 32 bits this wraps to 19, so a sum of that width would pass a check
             // against the file size.
             setWord(f, 20, 0xFFFFFFFFu);
             return f;
         }},
        {"unpacked size below count x 152",
         [&] {
             auto f = valid;
             // 303 bytes hold one whole record, but the count still says 2.
             setWord(f, 16, 2 * 152 - 1);
             return f;
         }},
        {"count above what the unpacked size holds",
         [&] {
             auto f = valid;
             setWord(f, 8, 3);
             return f;
         }},
        {"count and unpacked size of 0xFFFFFFFF",
         [&] {
             auto f = valid;
             // 0xFFFFFFFF * 152 wraps to 0xFFFFFF68 in 32 bits, which is below the unpacked size
             // given here. A comparison with a 32-bit product would let this pair through, so the
             // product needs 64 bits.
             setWord(f, 16, 0xFFFFFFFFu);
             setWord(f, 8, 0xFFFFFFFFu);
             return f;
         }},
        {"another version with an unpacked size below one record",
         [&] {
             auto f = valid;
             // Version 4 means one entry whatever the count, and that one still needs 152 bytes.
             setWord(f, 12, 4);
             setWord(f, 16, 151);
             return f;
         }},
        {"unpacked size above what the stream holds",
         [&] {
             // The count of 2 fits into 456 bytes, so the words agree with each other; only
             // inflating shows that the stream ends after 304.
             return WithDirectory(data, records, PackTrailer{0, 3 * 152, 5, 2, 0});
         }},
        {"huge unpacked size over a small stream",
         [&] {
             // A count of 0 fits any unpacked size, so again the stream has to give it away. The
             // result must be PackHeaderError: a failed allocation of nearly 4 GiB would be
             // another exception and fail the test.
             return WithDirectory(data, records, PackTrailer{0, 0xFFFFFFF0u, 5, 0, 0});
         }},
        {"stream holds more than the unpacked size",
         [&] {
             return WithDirectory(data, records, PackTrailer{0, 152, 5, 1, 0});
         }},
        {"stream cut short",
         [&] {
             auto f = valid;
             // With the packed size unchanged, the stream is now taken from one byte too early, on
             // the last byte of the data area.
             f.erase(f.end() - 21);  // the directory's last byte; the packed size still counts it
             return f;
         }},
        {"stream bytes damaged",
         [&] {
             auto f = valid;
             // Hits the middle of the stream, leaving both its ends and the trailer intact.
             f[f.size() - 20 - WordAt(f, 20) / 2] ^= 0x55;
             return f;
         }},
        {"name length byte of 128",
         [&] {
             auto r = records;
             // The length byte of the second record. 128 is the first value the 127-byte name
             // field cannot hold; the altered records are deflated anew, so the stream itself is
             // sound.
             r[152 + 24] = 128;
             return WithDirectory(data, r, PackTrailer{0, 2 * 152, 5, 2, 0});
         }},
        {"name length byte of 255",
         [&] {
             auto r = records;
             r[24] = 255;
             return WithDirectory(data, r, PackTrailer{0, 2 * 152, 5, 2, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = c.make();
        try {
            ParsePackDirectory(file, PackPath);
            ADD_FAILURE() << "no error";
        } catch (const PackHeaderError& e) {
            // The text names the pack's path and no cause: a caller sees the same message for each
            // row.
            EXPECT_EQ(std::string(e.what()), CorruptText);
            EXPECT_EQ(e.Path(), PackPath);
        }
    }

    // A name of exactly 127 characters and a record count below the unpacked size are sound.
    PackEntry longest;
    longest.name = std::string(127, 'n');
    platform::ByteWriter w;
    EncodePackEntry(longest, w);
    w.Zeros(152);  // a spare record the count does not cover
    PackDirectory dir = ParsePackDirectory(WithDirectory({}, w.Data(), PackTrailer{0, 2 * 152, 5, 1, 0}), PackPath);
    ASSERT_EQ(dir.entries.size(), 1u);
    EXPECT_EQ(dir.entries[0].name, longest.name);
}

TEST(PackDirectory, ReadsThroughACallbackAndTreatsAShortReadAsDamage) {
    const std::vector<uint8_t> file = MakeSamplePack().file;
    std::vector<std::pair<uint64_t, size_t>> reads;
    size_t shortAfter = SIZE_MAX;
    // Stands in for a file and logs each request, so the test can tell which parts of the pack
    // were asked for.
    PackFileReader read = [&](uint64_t offset, std::span<uint8_t> out) -> size_t {
        reads.emplace_back(offset, out.size());
        size_t n = std::min<uint64_t>(out.size(), file.size() - offset);
        // The current read is already in the log, so shortAfter 0 shortens the first read, the
        // trailer, and 1 the second, the directory. SIZE_MAX, the starting value, shortens none.
        // One byte too few is enough to count as damage.
        if (reads.size() > shortAfter) n = out.size() - 1;
        std::memcpy(out.data(), file.data() + offset, n);
        return n;
    };
    PackDirectory viaCallback = ParsePackDirectory(file.size(), read, PackPath);
    PackDirectory inMemory = ParsePackDirectory(file, PackPath);
    EXPECT_EQ(viaCallback.entries, inMemory.entries);
    EXPECT_EQ(viaCallback.directoryOffset, inMemory.directoryOffset);
    // Only the trailer and the directory are read, nothing of the data area.
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0], std::make_pair(uint64_t{file.size() - 20}, size_t{20}));
    EXPECT_EQ(reads[1], std::make_pair(inMemory.directoryOffset, size_t{inMemory.trailer.packedSize}));

    for (size_t after : {0u, 1u}) {
        reads.clear();
        shortAfter = after;
        EXPECT_THROW(ParsePackDirectory(file.size(), read, PackPath), PackHeaderError);
    }
}

}  // namespace
}  // namespace core

/*
 * Checks how one entry's bytes are turned into stored form and back, from the helpers up to
 * ReadPackEntry. A compressed entry is deflated and then sealed, its first word XORed with the
 * CRC-32 of the rest, and reading undoes this in reverse order. A scrambled entry is XORed with a
 * repeating table made by RandomStep draws. ReadPackEntry adds the checks on place, read length
 * and method around DecodeEntryData. Errors are told apart by type and text: a broken stream gives
 * ZlibError, a wrong length, place or method a PackEntryError with its own message.
 */
#include "core/pakformat/pack_entry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/pakformat/crc32.h"
#include "core/pakformat/pack_errors.h"
#include "core/pakformat/random_step.h"
#include "core/pakformat/scramble.h"
#include "core/pakformat/seal.h"
#include "core/pakformat/zlib_codec.h"
#include "tests/fixtures/pack_builder.h"

namespace core {
namespace {

using fixtures::Bytes;

// zlib's level-9 stream of FixedText; the goldens below were computed apart from this code.
const std::string FixedText = "Texts\\texts.bin holds the localised texts of the game.";
const std::vector<uint8_t> FixedStream = {
    0x78, 0xDA, 0x0B, 0x49, 0xAD, 0x28, 0x29, 0x8E, 0x29, 0x01, 0x91, 0x7A, 0x49, 0x99, 0x79, 0x0A, 0x19, 0xF9,
    0x39, 0x29, 0xC5, 0x0A, 0x25, 0x19, 0xA9, 0x0A, 0x39, 0xF9, 0xC9, 0x89, 0x39, 0x99, 0xC5, 0xA9, 0x29, 0x0A,
    0x60, 0x59, 0x85, 0xFC, 0x34, 0xB0, 0x70, 0x7A, 0x62, 0x6E, 0xAA, 0x1E, 0x00, 0x38, 0xFC, 0x14, 0x15};
constexpr uint32_t FixedStreamSealWord = 0x887DBCA8u;  // 0x490BDA78 ^ CRC-32 of the other 49 bytes

// The data offset stays at its default, since DecodeEntryData is handed the stored bytes and does
// not look for them in a file.
PackEntry CompressedEntry(const std::vector<uint8_t>& stored, uint32_t sourceSize) {
    PackEntry e;
    e.method = PackMethod::Compressed;
    e.name = "Texts\\texts.bin";
    e.storedSize = static_cast<uint32_t>(stored.size());
    e.sourceSize = sourceSize;
    return e;
}

TEST(PackSeal, SealsTheFirstWordWithTheCrcOfTheRest) {
    std::vector<uint8_t> sealed = FixedStream;
    // The toggle is its own inverse: the CRC covers only the bytes behind the first word, which it
    // leaves alone, so a second call XORs in the same value and restores the stream. Sealing and
    // unsealing can therefore share one function.
    ToggleBlockSeal(sealed);
    EXPECT_EQ(platform::LoadU32(sealed.data()), FixedStreamSealWord);
    EXPECT_TRUE(std::equal(sealed.begin() + 4, sealed.end(), FixedStream.begin() + 4));

    std::vector<uint8_t> source = DecodeEntryData(CompressedEntry(sealed, 54), sealed);
    EXPECT_EQ(std::string(source.begin(), source.end()), FixedText);
    ToggleBlockSeal(sealed);
    EXPECT_EQ(sealed, FixedStream);

    // What the writer stores unseals to a stream zlib reads back.
    std::vector<uint8_t> stored = EncodeEntryData(PackMethod::Compressed, Bytes(FixedText));
    ToggleBlockSeal(stored);
    InflateResult back = InflateExact(stored, FixedText.size());
    ASSERT_EQ(back.status, InflateStatus::Ok);
    EXPECT_EQ(std::string(back.data.begin(), back.data.end()), FixedText);
}

TEST(PackSeal, StreamsOfFourBytesOrLessStayUnsealed) {
    const std::vector<uint8_t> bytes = {0x78, 0xDA, 0x03, 0x00, 0x5A};
    // With four bytes or fewer nothing lies behind the first word to take a CRC of, so the block
    // stays as it is; the five-byte case below is the first that changes.
    for (size_t size = 0; size <= 4; ++size) {
        std::vector<uint8_t> s(bytes.begin(), bytes.begin() + size);
        ToggleBlockSeal(s);
        EXPECT_TRUE(std::equal(s.begin(), s.end(), bytes.begin())) << size << " bytes";
    }
    std::vector<uint8_t> five = bytes;
    ToggleBlockSeal(five);
    EXPECT_EQ(platform::LoadU32(five.data()), platform::LoadU32(bytes.data()) ^ Crc32(&bytes[4], 1));
    EXPECT_EQ(five[4], 0x5A);

    // A 4-byte stored stream is read unsealed, and no four bytes make a whole zlib stream.
    std::vector<uint8_t> four(bytes.begin(), bytes.begin() + 4);
    EXPECT_THROW(DecodeEntryData(CompressedEntry(four, 0), four), ZlibError);
}

TEST(PackScramble, TableFromTheFixedSeedWrapsEvery5789Bytes) {
    const uint8_t first16[] = {0xB9, 0x0F, 0x59, 0x76, 0x44, 0x3C, 0x4A, 0x00,
                               0x0C, 0x4F, 0x26, 0xCB, 0xB4, 0x12, 0x76, 0x2B};
    const auto& table = ScrambleTable();
    EXPECT_TRUE(std::equal(std::begin(first16), std::end(first16), table.begin()));
    EXPECT_EQ(table[5788], 112);
    // A draw of range 255 gives 0 to 254, so the value 255 does not occur in the table.
    EXPECT_EQ(*std::max_element(table.begin(), table.end()), 254);  // draws of range 255

    // Scrambling zeros lays the table itself bare. The length covers two full passes and 3 bytes
    // of a third, so both wraps are seen.
    std::vector<uint8_t> zeros(2 * 5789 + 3, 0);
    Scramble(zeros);
    for (size_t i = 0; i < zeros.size(); ++i) ASSERT_EQ(zeros[i], table[i % 5789]) << "byte " << i;

    std::vector<uint8_t> text = fixtures::CompressibleText(12000);
    std::vector<uint8_t> stored = EncodeEntryData(PackMethod::Scrambled, text);
    ASSERT_EQ(stored.size(), text.size());
    // Byte 5789 is the first of the second pass and meets table entry 0 again.
    EXPECT_EQ(stored[5789] ^ text[5789], table[0]);
    PackEntry e;
    e.method = PackMethod::Scrambled;
    e.storedSize = e.sourceSize = static_cast<uint32_t>(stored.size());
    EXPECT_EQ(DecodeEntryData(e, stored), text);
}

TEST(PackScramble, GeneratorStepFollowsTheSharedFormula) {
    // Seeding draws of range 2147483647 from 12345, as the random streams make their seeds.
    RandomDraw a = RandomStep(12345, 2147483647);
    RandomDraw b = RandomStep(a.seed, 2147483647);
    EXPECT_EQ(a.seed, 12345u * 134775813u + 1u);
    // The value is the new seed times the range, shifted right by 32 bits. From 12345 the seed
    // becomes 1655067934 after wrapping to 32 bits, and 1655067934 * 2147483647 >> 32 is
    // 827533966. By the same rule a range of 1 gives 0 for every seed.
    EXPECT_EQ(a.value, 827533966u);
    EXPECT_EQ(b.value, 621383883u);
    EXPECT_EQ(RandomStep(0xFFFFFFFFu, 1).value, 0u);
}

// One deflater over a row of streams, each appended behind what the buffer holds: every stream is Deflate's at the
// level, and the bytes before it stay.
TEST(PackDeflater, EachStreamIsTheOneDeflateGivesAndWhatCameBeforeStays) {
    std::vector<uint8_t> noise(70000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    const std::vector<std::vector<uint8_t>> sources = {{}, Bytes(FixedText), fixtures::CompressibleText(4000), noise};
    for (int level : {1, 9}) {
        SCOPED_TRACE(level);
        Deflater deflater(level);
        // Three bytes already in the buffer: Append must write behind them and not clear the
        // vector.
        std::vector<uint8_t> out = {7, 7, 7};
        std::vector<uint8_t> expected = out;
        for (const std::vector<uint8_t>& source : sources) {
            const std::vector<uint8_t> stream = Deflate(source, level);
            // The return value is the length of this stream alone, not of the buffer, which keeps
            // growing over the row of sources. An empty source has a stream too.
            EXPECT_EQ(deflater.Append(source, out), stream.size());
            expected.insert(expected.end(), stream.begin(), stream.end());
            EXPECT_EQ(out, expected);
        }
    }
    EXPECT_EQ(Deflate(Bytes(FixedText), 9), FixedStream);
}

TEST(PackEntryRead, CompressedEntryOfAnotherLengthOrDamagedStreamFails) {
    const std::vector<uint8_t> source = fixtures::CompressibleText(4000);
    const std::vector<uint8_t> stored = EncodeEntryData(PackMethod::Compressed, source);
    EXPECT_EQ(DecodeEntryData(CompressedEntry(stored, 4000), stored), source);

    // The stream is whole here and only the recorded length is wrong, from 0 over one off on
    // either side to the largest value. That must give the plain PackEntryError and its text, so
    // ZlibError is caught first and counted as a failure.
    for (uint32_t sourceSize : {0u, 3999u, 4001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(sourceSize);
        try {
            DecodeEntryData(CompressedEntry(stored, sourceSize), stored);
            ADD_FAILURE() << "no error";
        } catch (const ZlibError& e) {
            ADD_FAILURE() << "zlib error " << e.what();
        } catch (const PackEntryError& e) {
            EXPECT_EQ(std::string(e.what()), "Error decompressing Texts\\texts.bin");
        }
    }
    std::vector<uint8_t> cut(stored.begin(), stored.end() - 10);
    EXPECT_THROW(DecodeEntryData(CompressedEntry(cut, 4000), cut), ZlibError);
    // Toggling the stored form yields a plain zlib stream. The reader toggles again, which seals
    // it, so zlib meets a garbled first word and fails.
    std::vector<uint8_t> unsealed = stored;
    ToggleBlockSeal(unsealed);
    EXPECT_THROW(DecodeEntryData(CompressedEntry(unsealed, 4000), unsealed), ZlibError);

    // No stored bytes give an empty result without an error, even though the entry claims 100.
    EXPECT_TRUE(DecodeEntryData(CompressedEntry({}, 100), std::vector<uint8_t>{}).empty());
}

TEST(PackEntryRead, EveryFlippedStoredByteOfACompressedEntryFails) {
    const std::vector<uint8_t> source = fixtures::CompressibleText(700);
    const std::vector<uint8_t> stored = EncodeEntryData(PackMethod::Compressed, source);
    // The seal spreads damage: a changed byte behind the first word changes the CRC, so the first
    // word, with the zlib header in it, unseals wrongly as well. A change within the first word
    // hits the header or the first deflate bytes directly.
    for (size_t i = 0; i < stored.size(); ++i) {
        for (uint8_t mask : {0x01, 0x10, 0x80, 0xFF}) {
            std::vector<uint8_t> damaged = stored;
            damaged[i] ^= mask;
            EXPECT_THROW(DecodeEntryData(CompressedEntry(damaged, 700), damaged), PackEntryError)
                << "byte " << i << " mask " << int{mask};
        }
    }
}

TEST(PackEntryRead, EntryPastTheDirectoryStartOrOfUnknownMethodIsRefused) {
    PackImageWriter writer;
    PackEntry a = writer.Add("a.txt", PackMethod::Stored, Bytes("alpha"));
    PackEntry b = writer.Add("b.txt", PackMethod::Scrambled, Bytes("bravo!"));
    const std::vector<uint8_t> file = writer.Finish();
    // The two entries take 5 + 6 bytes, so the directory would start at 11.
    const uint64_t dirOffset = 11;
    EXPECT_EQ(ReadPackEntry(b, dirOffset, file), Bytes("bravo!"));

    struct Case {
        uint32_t offset, size;
        bool inside;
    };
    // An entry may end exactly at the directory, 6 + 5 = 11, and may even be empty there, but an
    // empty one at 12 is outside. For offset 1 and size 0xFFFFFFFF a 32-bit sum wraps to 0 and
    // would look inside, so the sum has to be made in 64 bits.
    for (Case c : {Case{6, 5, true}, Case{6, 6, false}, Case{11, 0, true}, Case{12, 0, false},
                   Case{0xFFFFFFFFu, 0xFFFFFFFFu, false}, Case{1, 0xFFFFFFFFu, false}}) {
        SCOPED_TRACE(::testing::Message() << c.offset << "+" << c.size);
        PackEntry e = b;
        // Stored data is returned without decoding, so the place alone decides the result.
        e.method = PackMethod::Stored;
        e.dataOffset = c.offset;
        e.storedSize = c.size;
        EXPECT_EQ(EntryInDataArea(e, dirOffset), c.inside);
        if (c.inside) {
            EXPECT_EQ(ReadPackEntry(e, dirOffset, file).size(), c.size);
            continue;
        }
        try {
            ReadPackEntry(e, dirOffset, file);
            ADD_FAILURE() << "no error";
        } catch (const PackEntryError& err) {
            EXPECT_EQ(std::string(err.what()), "Entry b.txt runs past the end of the pack's data area");
        }
    }

    // Through a reader that delivers less than asked.
    PackFileReader shortRead = [&](uint64_t offset, std::span<uint8_t> out) -> size_t {
        // Delivers one byte less than asked and reports it. The entry read here has 5 bytes, so
        // the subtraction does not go below zero.
        std::memcpy(out.data(), file.data() + offset, out.size() - 1);
        return out.size() - 1;
    };
    try {
        ReadPackEntry(a, dirOffset, shortRead);
        ADD_FAILURE() << "no error";
    } catch (const PackEntryError& err) {
        EXPECT_EQ(std::string(err.what()), "Cannot read a.txt");
    }

    PackEntry odd = a;
    // The cast forces a value the reader knows no method for; the place stays valid, so the method
    // is what gets refused.
    odd.method = static_cast<PackMethod>(4);
    try {
        ReadPackEntry(odd, dirOffset, file);
        ADD_FAILURE() << "no error";
    } catch (const PackEntryError& err) {
        EXPECT_EQ(std::string(err.what()), "Unknown storage method 4 of a.txt");
    }
}

}  // namespace
}  // namespace core

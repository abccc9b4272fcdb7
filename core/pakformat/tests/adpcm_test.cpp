/*
 * Holds the ADPCM coder and the sound entry header to fixed bytes, sizes and errors. Expected
 * codes and samples stand as literals, so encoder and decoder are checked apart and an error
 * common to both still shows. A chunk is at most 512 code bytes, two samples to a byte, and 6
 * bytes of state: a 16-bit sample and a step index for the left channel, then for the right. The
 * entry tests send WAV files from MakeWav through EncodeSoundEntry and read the result back with
 * DecodeSoundHeader.
 */
#include "core/pakformat/adpcm.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/pakformat/pack_errors.h"
#include "core/pakformat/sound_header.h"
#include "tests/fixtures/wav_builder.h"

namespace core {
namespace {

using fixtures::MakeWav;

// Codes and PCM computed apart from this code, from the coder's description.
TEST(Adpcm, ShortSoundsCodeAndDecodeToGoldens) {
    struct Case {
        const char* what;
        bool twoChannels;
        std::vector<int16_t> input;
        std::vector<uint8_t> stored;
        std::vector<int16_t> decoded;
    };
    // The last 6 stored bytes of a row are the state the chunk ends in. The mono row ends in F6 0A
    // 40 00 00 00: 0x0AF6 is 2806, its last decoded sample, 0x40 is the step index, and the right
    // channel's half stays zero. Codes are packed high nibble first: 0x07 holds code 0 and then 7,
    // which decode to 0 and 11. In the stereo row the left channel's four code bytes stand before
    // the right's four.
    const Case cases[] = {
        {"mono",
         false,
         {0, 1000, 3000, 2500, -2000, -32768, 32767, 32767, 100, -100, 0, 12345},
         {0x07, 0x77, 0xFF, 0x77, 0xC8, 0x07, 0xF6, 0x0A, 0x40, 0x00, 0x00, 0x00},
         {0, 11, 41, 104, -32, -325, 306, 1663, -83, -317, -104, 2806}},
        {"stereo",
         true,
         {0, 0, 500, -500, 20000, -20000, 20000, 30000, -1, 1, 7000, -7000, 32767, -32768, 0, 0},
         {0x07, 0x77, 0xD7, 0x7D, 0x0F, 0xF7, 0x9F, 0xF5, 0xD3, 0xFF, 0x30, 0x1B, 0x00, 0x2B},
         {0, 0, 11, -11, 41, -41, 104, 22, 4, -5, 203, -128, 633, -394, -45, 27}},
        {"mono driven into both limits",
         false,
         [] {
             // 24 samples at each limit drive the decoded values to 32767 and then to -32768,
             // where they must stop instead of wrapping in 16 bits.
             std::vector<int16_t> v(24, 32767);
             v.insert(v.end(), 24, -32768);
             return v;
         }(),
         {0x77, 0x77, 0x77, 0x77, 0x77, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xF8, 0x80,
          0x88, 0x08, 0x80, 0x88, 0x08, 0x80, 0x88, 0x08, 0x80, 0x60, 0x82, 0x43, 0x00, 0x00, 0x00},
         {11,     41,     104,    240,    533,    1164,   2521,   5431,   11667,  25039,  32767,  32767,
          32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,  32767,
          25219,  9039,   -25648, -29743, -32768, -29383, -32460, -32768, -30225, -32537, -32768, -30857,
          -32594, -32768, -31333, -32638, -32768, -31690, -32670, -32768, -31958, -32694, -32768, -32160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> stored = EncodeAdpcmSound(c.input, c.twoChannels);
        EXPECT_EQ(stored, c.stored);
        // Decoding starts from the golden codes, not from the ones just made, so an encoder error
        // does not spread into this check.
        EXPECT_EQ(DecodeAdpcmSound(c.stored, c.twoChannels), c.decoded);
    }
}

// 1030 samples make a full chunk of 1024 and a second of 6. Sample and step index must run on
// across the border; a coder that began again from zero would give other bytes behind offset 518.
TEST(Adpcm, StateCarriesFromChunkToChunk) {
    std::vector<int16_t> input(1030);
    for (uint64_t i = 0; i < input.size(); ++i) {
        // A ramp of 64 samples with a scattered offset on top, within -11600 to 11300, so it fits
        // 16 bits. The remainder becomes signed before 2000 is taken off, as an unsigned
        // difference would wrap below zero.
        input[i] = static_cast<int16_t>(static_cast<int64_t>(((i * 2654435761u) >> 7) % 4001) - 2000 +
                                        static_cast<int64_t>(i % 64) * 300 - 9600);
    }
    std::vector<uint8_t> stored = EncodeAdpcmSound(input, false);
    ASSERT_EQ(stored.size(), 518u + 9u);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 512, stored.begin() + 518),
              (std::vector<uint8_t>{0x36, 0x25, 0x3B, 0x00, 0x00, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 518, stored.end()),
              (std::vector<uint8_t>{0xFF, 0x99, 0x81, 0xBB, 0xE1, 0x47, 0x00, 0x00, 0x00}));
    std::vector<int16_t> pcm = DecodeAdpcmSound(stored, false);
    ASSERT_EQ(pcm.size(), 1030u);
    EXPECT_EQ(std::vector<int16_t>(pcm.begin() + 1024, pcm.end()),
              (std::vector<int16_t>{5653, -2649, -6208, -9443, -10423, -7749}));

    // The second chunk decodes the same from the state stored behind the first.
    AdpcmState left{static_cast<int16_t>(0x2536), 0x3B}, right;
    int16_t out[6];
    // Decoding can begin at a chunk border when the state stored behind the previous chunk is
    // passed in. The call leaves in the same variable the state at its own end: -7749, the last
    // sample, and index 0x47.
    EXPECT_EQ(DecodeAdpcmChunk(std::span(stored).subspan(518), false, left, right, out), 6u);
    EXPECT_TRUE(std::equal(out, out + 6, pcm.begin() + 1024));
    EXPECT_EQ(left, (AdpcmState{-7749, 0x47}));
}

TEST(Adpcm, SoundEntriesCutTheDataIntoChunksOf2048PcmBytes) {
    struct Case {
        uint16_t channels;
        uint32_t dataBytes;
        uint32_t pcmBytes;
        std::vector<size_t> chunks;  // stored bytes of each chunk
    };
    // 5000 mono bytes are 2500 samples, split 1024 + 1024 + 452; the last 452 take 226 + 6 = 232
    // bytes. In stereo 2055 bytes are cut to 2048, the next multiple of 8 down, and 7 bytes hold
    // no whole group, which leaves a header with no chunk behind it.
    const Case cases[] = {
        {1, 5000, 5000, {518, 518, 232}}, {2, 4099, 4096, {518, 518}}, {1, 4099, 4096, {518, 518}},
        {2, 2055, 2048, {518}},           {1, 2050, 2048, {518}},      {2, 7, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.dataBytes << " bytes");
        std::vector<uint8_t> wav = MakeWav(c.channels, 16, c.dataBytes);
        std::vector<uint8_t> entry = EncodeSoundEntry(wav, SoundEncoding{.adpcm = true});
        platform::ByteReader in(entry, "sound entry");
        SoundHeader header = DecodeSoundHeader(in);
        EXPECT_TRUE(header.coded);
        EXPECT_EQ(header.wav.dataSize, c.pcmBytes);
        EXPECT_EQ(header.wav.riffSize, 36 + c.dataBytes);  // the source's, as it stands
        size_t total = 0;
        for (size_t n : c.chunks) total += n;
        EXPECT_EQ(header.storedDataSize, total);
        EXPECT_EQ(entry.size(), 58 + total);
        EXPECT_EQ(header.storedDataSize, AdpcmStoredSize(c.pcmBytes));

        // Decoding chunk by chunk gives back exactly the PCM size.
        std::vector<int16_t> pcm = DecodeAdpcmSound(std::span(entry).subspan(58), c.channels == 2);
        EXPECT_EQ(pcm.size() * 2, c.pcmBytes);
    }
}

TEST(Adpcm, SineSurvivesCodingWithinANoiseBound) {
    for (uint16_t channels : {1, 2}) {
        SCOPED_TRACE(channels);
        std::vector<uint8_t> wav = MakeWav(channels, 16, 44100);
        // 44096 is the largest multiple of 8 within 44100, so coding cuts no sample for either
        // channel count and the arrays compare index by index.
        std::vector<int16_t> source = fixtures::WavSamples(wav, 44096);
        std::vector<int16_t> decoded = DecodeAdpcmSound(EncodeAdpcmSound(source, channels == 2), channels == 2);
        ASSERT_EQ(decoded.size(), source.size());
        double signal = 0, noise = 0;
        for (size_t i = 0; i < source.size(); ++i) {
            double s = source[i], d = static_cast<double>(source[i]) - decoded[i];
            signal += s * s;
            noise += d * d;
        }
        // In decibels: above 25 the signal's energy is more than about 316 times that of the
        // error.
        EXPECT_GT(10 * std::log10(signal / noise), 25.0);
    }
}

TEST(Adpcm, DamagedChunksGiveErrorsAndStayInTheirTables) {
    std::vector<int16_t> out(1024);
    AdpcmState left, right;
    struct Case {
        size_t bytes;
        bool twoChannels;
    };
    // Sizes no chunk can have: 0 and 5 are below the 6 state bytes, 519 is above 518, and 7 and
    // 517 leave 1 and 511 code bytes, which two channels cannot share evenly.
    for (Case c : {Case{0, false}, Case{5, false}, Case{519, false}, Case{7, true}, Case{517, true}}) {
        SCOPED_TRACE(c.bytes);
        std::vector<uint8_t> chunk(c.bytes, 0x77);
        EXPECT_THROW(DecodeAdpcmChunk(chunk, c.twoChannels, left, right, out), PackEntryError);
    }
    // 14 code bytes give 28 samples, one more than the 27 there is room for.
    std::vector<uint8_t> chunk(20, 0x77);
    EXPECT_THROW(DecodeAdpcmChunk(chunk, false, left, right, std::span(out).first(27)), PackEntryError);

    // A stored step index outside the table is held at its last entry.
    chunk[14 + 2] = 200;
    chunk[14 + 5] = 255;
    EXPECT_EQ(DecodeAdpcmChunk(chunk, true, left, right, out), 28u);
    EXPECT_EQ(left.stepIndex, 88);
    EXPECT_EQ(right.stepIndex, 88);
    // This run starts at index 88 with codes of 7, which raise the step, so the index must be held
    // during decoding too.
    EXPECT_EQ(DecodeAdpcmChunk(chunk, true, left, right, out), 28u);

    // Stored data whose last chunk is too short for its state.
    std::vector<uint8_t> stored = EncodeAdpcmSound(std::vector<int16_t>(1100, 500), false);
    // The second chunk had 38 code bytes and 6 of state; 5 bytes of it remain.
    stored.resize(518 + 5);
    EXPECT_THROW(DecodeAdpcmSound(stored, false), PackEntryError);
}

TEST(SoundHeader, FieldsSitAtTheirOffsets) {
    SoundHeader h;
    h.wav = WavHeader{1000, 1, 2, 22050, 88200, 4, 16, 4096};
    h.coded = true;
    h.loopStart = 400;
    h.loopEnd = -1;
    h.loopToEnd = true;
    h.storedDataSize = 1036;
    platform::ByteWriter w;
    EncodeSoundHeader(h, w);
    const std::vector<uint8_t>& b = w.Data();
    ASSERT_EQ(b.size(), 58u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(platform::LoadU32(b.data() + 4), 1000u);
    EXPECT_EQ(platform::LoadU16(b.data() + 22), 2u);
    EXPECT_EQ(platform::LoadU32(b.data() + 24), 22050u);
    EXPECT_EQ(platform::LoadU32(b.data() + 40), 4096u);
    // The fields behind the WAV part are packed without padding, so the 32-bit values at 45, 49
    // and 54 are unaligned and have to be read byte-wise or through such a loader.
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(platform::LoadU32(b.data() + 45), 400u);
    EXPECT_EQ(platform::LoadU32(b.data() + 49), 0xFFFFFFFFu);
    EXPECT_EQ(b[53], 1);
    EXPECT_EQ(platform::LoadU32(b.data() + 54), 1036u);
    platform::ByteReader in(b, "sound header");
    EXPECT_EQ(DecodeSoundHeader(in), h);

    platform::ByteReader shortHeader(std::span<const uint8_t>(b).first(57), "sound header");
    EXPECT_THROW(DecodeSoundHeader(shortHeader), platform::ShortReadError);
}

TEST(SoundHeader, OnlyCanonicalWavFilesMakeSoundEntries) {
    const std::vector<uint8_t> good = MakeWav(1, 16, 100);
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Each row overwrites bytes of a valid file, so one rule is broken at a time. A data size of
    // 101 is one more than the file holds; 0xFFFFFFFF plus the 44 header bytes would wrap to 43 in
    // 32 bits and seem to fit.
    const Case cases[] = {
        {"RIFX", 0, {'R', 'I', 'F', 'X'}},
        {"not WAVE", 8, {'A', 'V', 'I', ' '}},
        {"fmt of 18 bytes", 16, {18, 0, 0, 0}},
        {"a LIST chunk first", 36, {'L', 'I', 'S', 'T'}},
        {"no data", 40, {0, 0, 0, 0}},
        {"data past the file's end", 40, {101, 0, 0, 0}},
        {"data size of 0xFFFFFFFF", 40, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    ASSERT_TRUE(ParseCanonicalWavHeader(good).has_value());
    EXPECT_EQ(ParseCanonicalWavHeader(good)->dataSize, 100u);
    EXPECT_FALSE(ParseCanonicalWavHeader(std::span(good).first(43)).has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> wav = good;
        std::copy(c.bytes.begin(), c.bytes.end(), wav.begin() + c.offset);
        EXPECT_FALSE(ParseCanonicalWavHeader(wav).has_value());
        EXPECT_THROW(EncodeSoundEntry(wav, {}), platform::Error);
    }

    // Raw data is stored as it is behind the header, with the cue points the builder found.
    std::vector<uint8_t> eightBit = MakeWav(1, 8, 33);
    eightBit.insert(eightBit.end(), {'c', 'u', 'e', ' '});  // chunks after the data are not stored
    std::vector<uint8_t> raw = EncodeSoundEntry(eightBit, SoundEncoding{.loopStart = 5, .loopToEnd = true});
    ASSERT_EQ(raw.size(), 58u + 33u);
    // All 33 bytes stay: the cut to a multiple of 4 or 8 applies to coded data.
    EXPECT_TRUE(std::equal(raw.begin() + 58, raw.end(), eightBit.begin() + 44));
    platform::ByteReader in(raw, "sound entry");
    SoundHeader h = DecodeSoundHeader(in);
    EXPECT_EQ(h.loopStart, 5);
    EXPECT_EQ(h.loopEnd, -1);
    EXPECT_TRUE(h.loopToEnd);
    EXPECT_EQ(h.storedDataSize, 33u);

    // The 8-bit file that was just stored raw is refused once coding is asked for, and so is
    // 16-bit sound of three channels.
    EXPECT_THROW(EncodeSoundEntry(eightBit, SoundEncoding{.adpcm = true}), platform::Error);
    EXPECT_THROW(EncodeSoundEntry(MakeWav(3, 16, 600), SoundEncoding{.adpcm = true}), platform::Error);
}

}  // namespace
}  // namespace core

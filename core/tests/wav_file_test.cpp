/*
 * Checks the reading of sounds as a stream of PCM bytes, from sound entries of a pack and from WAV
 * files on disk. Tests add entries to a pack image, write it with Finish and only then open it
 * through a TPak, since the entries must be there when the pack is opened. OpenWavFile gives the
 * reader, whose Read, Seek, sizes and loop points are compared with data decoded whole or written
 * by hand. Broken input shows in two ways: a null reader for some headers, a PakError for coded
 * data that ends too soon.
 */
#include "core/wav_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_vfs.h"
#include "core/pakformat/adpcm.h"
#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/wav_builder.h"

namespace core {
namespace {

using fixtures::CueChunk;
using fixtures::OtherChunk;

// Stands behind "File " and the entry's name in the error for coded data that breaks off; the
// tests compare the message to the letter.
const char* const InvalidSuffix =
    " is invalid, run MAKE_SOUND. (Napred nezapomen najit a smazat ten TVP soubor ve kterem se nachazi)";

// Brings expected samples into the byte form that Read delivers, so the two can be compared even
// when a read splits a sample.
std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples) {
    platform::ByteWriter w;
    for (int16_t s : samples) w.I16(s);
    return w.Take();
}

// A sound entry's stored bytes: the 58-byte header, then `data` as it is.
std::vector<uint8_t> SoundEntry(uint16_t channels, uint32_t pcmBytes, bool coded, const std::vector<uint8_t>& data,
                                int32_t loopStart = -1, int32_t loopEnd = -1, bool loopToEnd = false) {
    SoundHeader h;
    // The sizes follow from 16-bit samples at 22050 a second: stereo gives 22050 * 2 * 2 = 88200
    // bytes a second and blocks of 4 bytes. The size in front is that of the data plus the 36
    // header bytes that come after it and before the data.
    h.wav = WavHeader{36 + pcmBytes, 1, channels, 22050, 22050u * 2 * channels, uint16_t(2 * channels), 16, pcmBytes};
    h.coded = coded;
    h.loopStart = loopStart;
    h.loopEnd = loopEnd;
    h.loopToEnd = loopToEnd;
    // Taken from `data`, while the PCM size is whatever the caller claims. The tests of short and
    // overstated entries rest on the two being independent.
    h.storedDataSize = static_cast<uint32_t>(data.size());
    platform::ByteWriter w;
    EncodeSoundHeader(h, w);
    w.Bytes(data);
    return w.Take();
}

// Reads the whole sound in pieces of random sizes from 1 to `maxStep`; the sound must then give 0.
std::vector<uint8_t> ReadInRandomPieces(TWavFile& wav, uint32_t seed, int32_t maxStep) {
    // A fixed seed gives the same pieces on the next run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> step(1, maxStep);
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(static_cast<size_t>(maxStep));
    // Bounds the loop for a reader that does not come to its end. The longest use here, 9000 bytes
    // in steps of 1, needs 9000 reads.
    for (int guard = 0; guard < 100000; ++guard) {
        int32_t want = step(random);
        int32_t got = wav.Read(buffer.data(), want);
        EXPECT_LE(got, want);
        if (got == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    EXPECT_EQ(wav.Read(buffer.data(), maxStep), 0);
    return out;
}

// A disk WAV file: the canonical header and `data`, then the chunks given.
std::vector<uint8_t> DiskWav(uint32_t dataBytes, const std::vector<uint8_t>& after = {}) {
    // 16-bit mono, so one sample is 2 bytes, a fact the cue point cases reckon with.
    return fixtures::MakeWav(1, 16, dataBytes, fixtures::Wave::Sine, after);
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Gives the tests a pack to fill and a folder tree for disk files. AddSound calls come first, then
// Finish once, then the TPak that opens Data1; even tests that use only disk files call Finish, so
// that there is a pack to open.
class WavFileTest : public fixtures::PakTest {
protected:
    // Adds a sound entry in stored form.
    void AddSound(const std::string& name, const std::vector<uint8_t>& stored) {
        // The bytes go in ready-made, header included, with no encoding on the way. That lets a
        // test store an entry whose header and data disagree.
        PackEntry entry;
        entry.name = name;
        entry.method = PackMethod::Sound;
        entry.sourceSize = static_cast<uint32_t>(stored.size());
        writer.AddStored(entry, stored);
    }
    void Finish() { WritePack("Data1.TVP", writer.Finish()); }
    std::string DiskFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories((tree.Root() / relative).parent_path());
        platform::WriteFileAtomic(tree.Root() / relative, bytes);
        return (tree.Root() / relative).string();
    }

    PackImageWriter writer;
};

// The coder goldens of the pack format, computed apart from the code, streamed through the sound reader.
TEST_F(WavFileTest, CodedSoundsGiveTheDecoderGoldensOverAnyReadSizes) {
    struct Case {
        const char* what;
        uint16_t channels;
        std::vector<uint8_t> stored;
        std::vector<int16_t> pcm;
    };
    // A chunk is 4-bit codes followed by 6 bytes of state. The mono entry has 12 bytes, so 6 bytes
    // of codes make its 12 samples; the stereo one has 14, so 8 bytes make 16 samples, 8 for
    // either channel.
    const Case cases[] = {
        {"mono",
         1,
         {0x07, 0x77, 0xFF, 0x77, 0xC8, 0x07, 0xF6, 0x0A, 0x40, 0x00, 0x00, 0x00},
         {0, 11, 41, 104, -32, -325, 306, 1663, -83, -317, -104, 2806}},
        {"stereo",
         2,
         {0x07, 0x77, 0xD7, 0x7D, 0x0F, 0xF7, 0x9F, 0xF5, 0xD3, 0xFF, 0x30, 0x1B, 0x00, 0x2B},
         {0, 0, 11, -11, 41, -41, 104, 22, 4, -5, 203, -128, 633, -394, -45, 27}},
    };
    for (const Case& c : cases) {
        AddSound(std::string("Sounds\\") + c.what + ".wav",
                 SoundEntry(c.channels, static_cast<uint32_t>(2 * c.pcm.size()), true, c.stored));
    }
    Finish();
    TPak pak("SoundPak", "", "Data1");
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
            std::unique_ptr<TWavFile> wav = OpenWavFile(pak, std::string("Sounds\\") + c.what + ".wav", false);
            ASSERT_NE(wav, nullptr);
            EXPECT_TRUE(wav->Coded());
            EXPECT_EQ(wav->HeaderSize(), 58u);
            EXPECT_EQ(wav->Format().channels, c.channels);
            // Seed 1 reads byte by byte, so each read ends within a sample or right behind one.
            // The other seeds mix pieces of 1 to 7 bytes.
            EXPECT_EQ(ReadInRandomPieces(*wav, seed, seed == 1 ? 1 : 7), PcmBytes(c.pcm));
        }
    }
    // The readers made in the loops are gone by now, and each must have closed its entry.
    EXPECT_TRUE(pak.OpenEntries().empty());
}

TEST_F(WavFileTest, LongCodedSoundsCarryTheStateFromChunkToChunk) {
    // The pack format's two-chunk golden: 1030 samples whose last six decode to known values.
    std::vector<int16_t> twoChunks(1030);
    // `i` has 64 bits so that the product does not wrap at 32, which would give other samples and
    // not the known ones. The values stay between -11600 and 11300 and fit an int16_t.
    for (uint64_t i = 0; i < twoChunks.size(); ++i) {
        twoChunks[i] = static_cast<int16_t>(static_cast<int64_t>(((i * 2654435761u) >> 7) % 4001) - 2000 +
                                            static_cast<int64_t>(i % 64) * 300 - 9600);
    }
    AddSound("Sounds\\two.wav", SoundEntry(1, 2060, true, EncodeAdpcmSound(twoChunks, false)));
    // Three chunks of 2048, 2048 and 904 PCM bytes, and a stereo sound of five chunks.
    std::vector<uint8_t> mono = EncodeSoundEntry(fixtures::MakeWav(1, 16, 5000), SoundEncoding{.adpcm = true});
    // 9003 is no multiple of the stereo block of 4 bytes; the case below expects the 2250 whole
    // blocks, 9000 bytes.
    std::vector<uint8_t> stereo = EncodeSoundEntry(fixtures::MakeWav(2, 16, 9003), SoundEncoding{.adpcm = true});
    AddSound("Sounds\\mono.wav", mono);
    AddSound("Sounds\\stereo.wav", stereo);
    Finish();
    TPak pak("SoundPak", "", "Data1");

    std::unique_ptr<TWavFile> two = OpenWavFile(pak, "Sounds\\two.wav", false);
    ASSERT_NE(two, nullptr);
    std::vector<uint8_t> pcm = ReadInRandomPieces(*two, 9, 700);
    ASSERT_EQ(pcm.size(), 2060u);
    // The first chunk decodes to 1024 samples, so these six are the whole of the second. They come
    // out right only if the decoder enters that chunk with the proper state.
    EXPECT_EQ(std::vector<uint8_t>(pcm.end() - 12, pcm.end()), PcmBytes({5653, -2649, -6208, -9443, -10423, -7749}));

    struct Case {
        const char* name;
        const std::vector<uint8_t>* entry;
        bool twoChannels;
        size_t pcmBytes;
    };
    for (Case c : {Case{"Sounds\\mono.wav", &mono, false, 5000}, Case{"Sounds\\stereo.wav", &stereo, true, 9000}}) {
        // The reference decodes the entry's data in one go, behind the 58 header bytes, without
        // the reader under test.
        std::vector<uint8_t> whole = PcmBytes(DecodeAdpcmSound(std::span(*c.entry).subspan(58), c.twoChannels));
        ASSERT_EQ(whole.size(), c.pcmBytes);
        // A full chunk gives 2048 PCM bytes. The limits cover splitting a sample, pieces up to one
        // chunk and one byte beyond it, and pieces that may ask for more than the whole mono
        // sound.
        for (int32_t maxStep : {1, 3, 2048, 2049, 6000}) {
            SCOPED_TRACE(std::string(c.name) + " pieces up to " + std::to_string(maxStep));
            std::unique_ptr<TWavFile> wav = OpenWavFile(pak, c.name, false);
            ASSERT_NE(wav, nullptr);
            EXPECT_EQ(wav->PcmDataSize(), c.pcmBytes);
            EXPECT_EQ(ReadInRandomPieces(*wav, static_cast<uint32_t>(maxStep), maxStep), whole);
        }
    }
}

TEST_F(WavFileTest, CodedDataThatEndsEarlyIsInvalid) {
    // 1024 samples take 512 bytes of codes and 6 of state, 518 together; the other 76 take 38 + 6
    // = 44.
    std::vector<uint8_t> coded = EncodeAdpcmSound(std::vector<int16_t>(1100, 500), false);  // chunks of 518 and 44
    ASSERT_EQ(coded.size(), 562u);
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;  // whole entry
        size_t deliveredBeforeFault;
    };
    auto cut = [](std::vector<uint8_t> v, size_t n) {
        v.resize(n);
        return v;
    };
    std::vector<uint8_t> firstAndState = cut(coded, 518);
    firstAndState.insert(firstAndState.end(), coded.end() - 6, coded.end());  // a chunk of its state alone
    // The header promises 2200 PCM bytes in the first five cases, but the second chunk is cut,
    // missing or without codes, so the reader may give the 2048 bytes of the first chunk at most.
    // In the stereo case 11 bytes leave 5 bytes of codes, which two channels cannot share evenly.
    const Case cases[] = {
        {"the entry ends inside a chunk", cut(SoundEntry(1, 2200, true, coded), 58 + 540), 2048},
        {"stored size too small for the PCM size", SoundEntry(1, 2200, true, cut(coded, 518)), 2048},
        {"a chunk of its state alone", SoundEntry(1, 2200, true, firstAndState), 2048},
        {"a chunk shorter than its state", SoundEntry(1, 2200, true, cut(coded, 518 + 4)), 2048},
        {"no data at all", SoundEntry(1, 2200, true, {}), 0},
        {"stereo codes that do not split in two", SoundEntry(2, 20, true, cut(coded, 11)), 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) AddSound("Sounds\\bad" + std::to_string(i) + ".wav", cases[i].stored);
    Finish();
    TPak pak("SoundPak", "", "Data1");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        std::string name = "Sounds\\bad" + std::to_string(i) + ".wav";
        std::unique_ptr<TWavFile> wav = OpenWavFile(pak, name, false);
        ASSERT_NE(wav, nullptr);
        std::vector<uint8_t> buffer(4096);
        size_t delivered = 0;
        try {
            // Reads of 1024 end exactly at the first chunk's 2048 bytes, so no read spans good and
            // bad data. A read that throws adds nothing to `delivered`.
            for (int n = 0; n < 100; ++n) delivered += static_cast<size_t>(wav->Read(buffer.data(), 1024));
            FAIL() << "read to the end";
        } catch (const PakError& e) {
            EXPECT_EQ(std::string(e.what()), "File " + name + InvalidSuffix);
        }
        EXPECT_EQ(delivered, cases[i].deliveredBeforeFault);
    }
}

TEST_F(WavFileTest, UncodedSoundsReadAndSeekInTheirData) {
    std::vector<uint8_t> data(300);
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a read from a
    // slightly wrong position shows.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 11 + 3);
    AddSound("Sounds\\raw.wav", SoundEntry(1, 300, false, data, 40, 200, false));
    AddSound("Sounds\\coded.wav", SoundEntry(1, 2200, true, EncodeAdpcmSound(std::vector<int16_t>(1100), false)));
    Finish();
    TPak pak("SoundPak", "", "Data1");

    std::unique_ptr<TWavFile> wav = OpenWavFile(pak, "Sounds\\raw.wav", true);
    ASSERT_NE(wav, nullptr);
    EXPECT_FALSE(wav->Coded());
    // The loop ends at 200, yet all 300 bytes come: Read does not stop or turn back at the loop
    // points, so looping is up to the caller.
    EXPECT_EQ(ReadInRandomPieces(*wav, 5, 50), data);

    struct Seek {
        int32_t position;
        int32_t count;
        size_t from;  // the data index the bytes read start at
        int32_t read;
    };
    // At 290 only 10 of the 50 bytes asked for are left. 300 is the end itself and 400 lies behind
    // it; both give 0 bytes, and `from` then only has to be a valid index for a comparison of
    // nothing.
    const Seek seeks[] = {{0, 10, 0, 10}, {123, 4, 123, 4}, {290, 50, 290, 10}, {300, 5, 300, 0}, {400, 5, 0, 0}};
    uint8_t buffer[64];
    for (const Seek& s : seeks) {
        SCOPED_TRACE(s.position);
        wav->Seek(s.position);
        ASSERT_EQ(wav->Read(buffer, s.count), s.read);
        EXPECT_TRUE(std::equal(buffer, buffer + s.read, data.begin() + static_cast<std::ptrdiff_t>(s.from)));
    }
    // Having been past the end leaves no mark: after a seek to 0 the whole sound can be read
    // again.
    wav->Seek(0);
    EXPECT_EQ(ReadInRandomPieces(*wav, 6, 64), data);
}

// A looped coded sound seeks back to its loop start: the decoder restarts at the chunk that holds it.
TEST_F(WavFileTest, CodedSoundsSeekToAnyPositionAndReadOnAsTheWholeDecodeGoes) {
    struct Sound {
        const char* name;
        uint16_t channels;
        uint32_t bytes;
    };
    const Sound sounds[] = {{"Sounds\\mono.wav", 1, 5000}, {"Sounds\\stereo.wav", 2, 9000}};
    std::vector<std::vector<uint8_t>> wholes;
    for (const Sound& sound : sounds) {
        // The loop points are not used for the seeks; they only make the entry a looped one, as
        // the sounds that need seeking are.
        std::vector<uint8_t> entry =
            EncodeSoundEntry(fixtures::MakeWav(sound.channels, 16, sound.bytes, fixtures::Wave::Scatter),
                             SoundEncoding{.adpcm = true, .loopStart = 16, .loopEnd = 96});
        // Decoding from the start to the end gives the bytes that a read after any seek is
        // measured against.
        wholes.push_back(PcmBytes(DecodeAdpcmSound(std::span(entry).subspan(58), sound.channels == 2)));
        AddSound(sound.name, entry);
    }
    Finish();
    TPak pak("SoundPak", "", "Data1");
    // Positions in the first chunk, on and beside chunk boundaries, in the short last chunk, at and past the end.
    const int32_t positions[] = {16, 0, 1, 2047, 2048, 2050, 4096, 4100, 4999, 6143, 6144, 8999, 9000, 12000, -5, 16};
    for (size_t s = 0; s < std::size(sounds); ++s) {
        const std::vector<uint8_t>& whole = wholes[s];
        std::unique_ptr<TWavFile> wav = OpenWavFile(pak, sounds[s].name, true);
        ASSERT_NE(wav, nullptr);
        ASSERT_TRUE(wav->Coded());
        ASSERT_EQ(whole.size(), wav->PcmDataSize());
        // 3000 bytes are more than a chunk's 2048, so a read after a seek runs over at least one
        // chunk boundary unless the sound ends first.
        std::vector<uint8_t> buffer(3000);
        for (int32_t position : positions) {
            SCOPED_TRACE(std::string(sounds[s].name) + " at " + std::to_string(position));
            wav->Seek(position);
            // Positions outside the sound count as its nearer end. In the mono sound of 5000
            // bytes, 4100 leaves 900 bytes to read, 6144 becomes 5000 and leaves none, and -5
            // becomes 0.
            const size_t from = static_cast<size_t>(std::clamp<int32_t>(position, 0, int32_t(whole.size())));
            const size_t expected = std::min<size_t>(buffer.size(), whole.size() - from);
            ASSERT_EQ(wav->Read(buffer.data(), static_cast<int32_t>(buffer.size())), static_cast<int32_t>(expected));
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(expected),
                                   whole.begin() + static_cast<std::ptrdiff_t>(from)));
        }
        // Read to the end from a seek, and then the same again.
        for (int round = 0; round < 2; ++round) {
            // 2000 is 48 bytes before the first chunk boundary, so the reading soon goes from the
            // chunk sought into the next. The second round starts from a reader that has reached
            // its end.
            wav->Seek(2000);
            EXPECT_EQ(ReadInRandomPieces(*wav, 7, 900), std::vector<uint8_t>(whole.begin() + 2000, whole.end()));
        }
    }
    EXPECT_TRUE(pak.OpenEntries().empty());
}

// Seeking into a chunk the entry does not hold is the reader's fault, as reading it would be.
TEST_F(WavFileTest, ACodedSeekPastTheDataTheEntryHoldsIsInvalid) {
    // The header claims 8000 PCM bytes, four chunks' worth, but the 1100 samples stored make only
    // 2200 bytes in two chunks.
    AddSound("Sounds\\cut.wav",
             SoundEntry(1, 8000, true, EncodeAdpcmSound(std::vector<int16_t>(1100, 500), false)));  // 562 bytes
    Finish();
    TPak pak("SoundPak", "", "Data1");
    std::unique_ptr<TWavFile> wav = OpenWavFile(pak, "Sounds\\cut.wav", false);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->HeldPcmBytes(), 2200u);
    wav->Seek(2100);  // inside the short second chunk: the state behind the first is there
    uint8_t buffer[100];
    // 2100 + 100 is exactly the end of the held data, so the read is filled without touching a
    // chunk that is not there.
    EXPECT_EQ(wav->Read(buffer, 100), 100);
    try {
        // Chunks hold 2048 PCM bytes, so 6200 falls into the fourth, which starts at 6144. The
        // position is within the 8000 bytes claimed, so it is not brought back to the end, and the
        // error comes from Seek itself.
        wav->Seek(6200);
        FAIL() << "seeked into the fourth chunk";
    } catch (const PakError& e) {
        EXPECT_EQ(std::string(e.what()), "File Sounds\\cut.wav" + std::string(InvalidSuffix));
    }
}

// Loop points and sizes come from the header, but only what the entry holds counts: a loop outside it plays without
// the loop (one line on the pack system's channel says so), and the held PCM size never exceeds the data.
TEST_F(WavFileTest, LoopPointsOutsideTheHeldDataAreDroppedAndSizesAreCappedByIt) {
    // `held` is what the entry's data can really give, whatever `pcmBytes` claims, and `hasLoop`
    // is the answer expected when loops are asked for.
    struct Case {
        const char* what;
        uint32_t pcmBytes;
        bool coded;
        std::vector<uint8_t> data;
        int32_t loopStart, loopEnd;
        bool loopToEnd;
        uint32_t held;
        bool hasLoop;
    };
    // Two full chunks of 518 bytes and a last one of 226 + 6 = 232. They decode to 2500 samples,
    // the 5000 held bytes that the last two cases expect.
    const std::vector<uint8_t> coded = EncodeAdpcmSound(std::vector<int16_t>(2500, 300), false);  // 1268 bytes
    // A loop counts if 0 <= start < end <= held: an end of 1000 passes for 1000 bytes, 1001 does
    // not. The overflowing pair lies 3148565504 apart, more than an int32_t can hold, so end minus
    // start would come out negative; the points have to be compared, not subtracted.
    const Case cases[] = {
        {"a loop inside the data", 1000, false, std::vector<uint8_t>(1000), 0, 1000, true, 1000, true},
        {"loop points that overflow a difference", 1000, false, std::vector<uint8_t>(1000), -1144276224, 2004289280,
         false, 1000, false},
        {"a loop start below 0", 1000, false, std::vector<uint8_t>(1000), -8, 400, false, 1000, false},
        {"a loop end past the data", 1000, false, std::vector<uint8_t>(1000), 100, 1001, true, 1000, false},
        {"a loop end past what a short entry holds", 1000, false, std::vector<uint8_t>(600), 100, 800, false, 600,
         false},
        {"an empty loop", 1000, false, std::vector<uint8_t>(1000), 500, 500, false, 1000, false},
        {"64 bytes claiming 268,435,440 PCM bytes", 268435440, false, std::vector<uint8_t>(6), -1, -1, false, 6, false},
        {"coded data claiming more than it decodes to", 268435440, true, coded, 16, 96, false, 5000, true},
        {"a coded loop past what it decodes to", 268435440, true, coded, 16, 5008, false, 5000, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        AddSound("Sounds\\h" + std::to_string(i) + ".wav",
                 SoundEntry(1, c.pcmBytes, c.coded, c.data, c.loopStart, c.loopEnd, c.loopToEnd));
    }
    Finish();
    TPak pak("SoundPak", "", "Data1");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string name = "Sounds\\h" + std::to_string(i) + ".wav";
        for (bool readLoops : {false, true}) {
            // Sets the mark from which NewLogLines counts, so the lines looked at below come from
            // this one opening.
            MarkLog();
            std::unique_ptr<TWavFile> wav = OpenWavFile(pak, name, readLoops);
            ASSERT_NE(wav, nullptr);
            // The claimed size is still reported as it stands in the header; only HeldPcmBytes is
            // capped by the data.
            EXPECT_EQ(wav->PcmDataSize(), c.pcmBytes);
            EXPECT_EQ(wav->HeldPcmBytes(), c.held);
            EXPECT_EQ(wav->HasLoop(), readLoops && c.hasLoop);
            EXPECT_EQ(wav->LoopToEnd(), readLoops && c.hasLoop && c.loopToEnd);
            std::vector<std::string> dropped;
            for (const std::string& line : NewLogLines())
                if (line.find("played without its loop") != std::string::npos) dropped.push_back(line);
            // -1 and -1 is how a header says that it has no loop, so nothing is dropped and no
            // line is due.
            const bool noPoints = c.loopStart == -1 && c.loopEnd == -1;
            if (readLoops && !c.hasLoop && !noPoints) {
                ASSERT_EQ(dropped.size(), 1u);
                EXPECT_EQ(dropped[0], "Loop " + std::to_string(c.loopStart) + ".." + std::to_string(c.loopEnd) +
                                          " outside the " + std::to_string(c.held) + " bytes of " + name +
                                          ": played without its loop");
            } else {
                EXPECT_TRUE(dropped.empty());
            }
        }
    }
}

TEST_F(WavFileTest, PackHeadersGiveFormatAndLoopsWhenAskedFor) {
    struct Case {
        int32_t loopStart, loopEnd;
        bool loopToEnd;
        bool readLoops;
        bool expectToEnd, expectHasLoop;
    };
    // Without `readLoops` a sound has no loop, whatever its header says. The last case has its
    // points the wrong way round, and in a pack header they are not swapped, so it has no loop
    // either.
    const Case cases[] = {
        {100, 900, false, true, false, true}, {100, 900, false, false, false, false},
        {100, 1000, true, true, true, true},  {100, 1000, true, false, false, false},
        {-1, -1, false, true, false, false},  {900, 100, false, true, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        AddSound("Sounds\\loop" + std::to_string(i) + ".wav",
                 SoundEntry(2, 1000, false, std::vector<uint8_t>(1000), c.loopStart, c.loopEnd, c.loopToEnd));
    }
    // One byte short of the 58-byte header, so there is nothing to open.
    AddSound("Sounds\\short.wav", std::vector<uint8_t>(57, 1));
    writer.Add("Sounds\\packed.wav", PackMethod::Compressed, fixtures::MakeWav(1, 16, 100));
    Finish();
    TPak pak("SoundPak", "", "Data1");

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        std::unique_ptr<TWavFile> wav = OpenWavFile(pak, "Sounds\\loop" + std::to_string(i) + ".wav", c.readLoops);
        ASSERT_NE(wav, nullptr);
        EXPECT_EQ(wav->Format(), (WaveFormat{1, 2, 22050, 88200, 4, 16}));
        EXPECT_EQ(wav->PcmDataSize(), 1000u);
        EXPECT_EQ(wav->StoredDataSize(), 1000u);
        EXPECT_EQ(wav->LoopStart(), c.loopStart);  // the points themselves are always taken
        EXPECT_EQ(wav->LoopEnd(), c.loopEnd);
        EXPECT_EQ(wav->LoopToEnd(), c.expectToEnd);
        EXPECT_EQ(wav->HasLoop(), c.expectHasLoop);
    }

    // A missing entry and one too short for its header give null, which a caller must check for.
    // An entry packed by another method raises an error instead.
    EXPECT_EQ(OpenWavFile(pak, "Sounds\\missing.wav", true), nullptr);
    EXPECT_EQ(OpenWavFile(pak, "Sounds\\short.wav", true), nullptr);
    try {
        OpenWavFile(pak, "Sounds\\packed.wav", false);
        FAIL() << "opened a compressed entry";
    } catch (const PakError& e) {
        EXPECT_EQ(std::string(e.what()), "VFS.FileOpen not supported on compressed/crypted files (Sounds\\packed.wav)");
    }
    EXPECT_TRUE(pak.OpenEntries().empty());
}

TEST_F(WavFileTest, DiskWavFilesNeedTheCanonicalHeader) {
    Finish();
    // The chunk behind the data is there to show, further down, that reading stops at the data's
    // end.
    const std::vector<uint8_t> good = DiskWav(100, OtherChunk("LIST", 6));
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // The offsets are the fixed places in the 44-byte header: the file tag at 0, its type at 8,
    // the fmt chunk at 12 with its size at 16, the data chunk at 36 with its size at 40. The last
    // case sets the top bit of the size, which makes it negative as an int32_t.
    const Case cases[] = {
        {"RIFX", 0, {'R', 'I', 'F', 'X'}},           {"not WAVE", 8, {'A', 'V', 'I', ' '}},
        {"no fmt chunk", 12, {'f', 'a', 'c', 't'}},  {"fmt of 18 bytes", 16, {18, 0, 0, 0}},
        {"no data tag", 36, {'L', 'I', 'S', 'T'}},   {"data size 0", 40, {0, 0, 0, 0}},
        {"negative data size", 40, {0, 0, 0, 0x80}},
    };
    TPak pak("SoundPak", "", "Data1");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> wav = good;
        // Overwrites only the bytes under test, so a refusal can come from nothing else.
        std::copy(c.bytes.begin(), c.bytes.end(), wav.begin() + static_cast<std::ptrdiff_t>(c.offset));
        EXPECT_EQ(OpenWavFile(pak, DiskFile("bad" + std::to_string(i) + ".wav", wav), true), nullptr);
    }
    EXPECT_EQ(OpenWavFile(pak, DiskFile("short.wav", std::vector<uint8_t>(good.begin(), good.begin() + 43)), true),
              nullptr);
    EXPECT_EQ(pak.Vfs().OpenHandleCount(), 0u);  // every refused file was closed

    // A good one gives its data and nothing of the chunk behind it.
    std::unique_ptr<TWavFile> wav = OpenWavFile(pak, DiskFile("good.wav", good), true);
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(wav->HeaderSize(), 44u);
    EXPECT_FALSE(wav->Coded());
    EXPECT_EQ(wav->LoopStart(), -1);
    EXPECT_EQ(wav->Format(), (WaveFormat{1, 1, 22050, 44100, 2, 16}));
    EXPECT_EQ(ReadInRandomPieces(*wav, 3, 30), std::vector<uint8_t>(good.begin() + 44, good.begin() + 144));
    wav->Seek(90);
    uint8_t buffer[32];
    // The data has 100 bytes, so from 90 on there are 10, although the file goes on with the LIST
    // chunk.
    EXPECT_EQ(wav->Read(buffer, 32), 10);
    EXPECT_EQ(buffer[0], good[44 + 90]);
    wav.reset();

    // In folder mode a relative name is a disk file too.
    DiskFile("Tree/Sounds/Beep.wav", good);
    TPak folder("Tree", "Tree", "");
    // The name is found although its case and its separator differ from those of the file on disk.
    std::unique_ptr<TWavFile> loose = OpenWavFile(folder, "sounds\\beep.WAV", false);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->HeaderSize(), 44u);
    EXPECT_EQ(loose->PcmDataSize(), 100u);
}

TEST_F(WavFileTest, CuePointsOfDiskWavFilesGiveTheLoop) {
    Finish();
    // 16-bit mono: two bytes a sample; the data holds 1000 bytes.
    struct Case {
        const char* what;
        std::vector<uint8_t> chunks;  // behind the data
        int32_t loopStart, loopEnd;
        bool loopToEnd;
    };
    // Cue points count samples and loop points bytes, so point 100 becomes 200. One point loops
    // from there to the end of the data, two give start and end in either order. A point takes 24
    // bytes behind a count of 4, so a chunk of size 28 yields one point even if it claims two. A
    // chunk of size 4 + 72 with only two points in it runs past the file and is ignored as a
    // whole. The size 0xFFFFFFF8 plus the 8 header bytes wraps to 0 in 32 bits, which would leave
    // a scan standing in place.
    const Case cases[] = {
        {"no chunks", {}, -1, -1, false},
        {"a cue chunk without points", CueChunk({}), -1, -1, false},
        {"one point loops to the end", CueChunk({100}), 200, 1000, true},
        {"two points", CueChunk({100, 300}), 200, 600, false},
        {"two points reversed", CueChunk({300, 100}), 200, 600, false},
        {"a third point is ignored", CueChunk({100, 300, 50}), 200, 600, false},
        {"behind another chunk", Join({OtherChunk("LIST", 10), CueChunk({5, 6})}), 10, 12, false},
        {"a count larger than the chunk", CueChunk({100}, 1000000), 200, 1000, true},
        {"a count of two in a chunk of one point", CueChunk({100, 300}, -1, 4 + 24), 200, 1000, true},
        {"a chunk running past the file", CueChunk({100, 300}, -1, 4 + 24 * 3), -1, -1, false},
        {"a chunk size of 0xFFFFFFF8", Join({OtherChunk("junk", 0), CueChunk({1, 2}, -1, 0xFFFFFFF8u)}), -1, -1, false},
        {"a cut chunk header", {'c', 'u', 'e'}, -1, -1, false},
    };
    TPak pak("SoundPak", "", "Data1");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // A disk file's record keeps the size it had when first looked up: every case has a file of its own.
        std::string path = DiskFile("loop" + std::to_string(i) + ".wav", DiskWav(1000, c.chunks));
        std::unique_ptr<TWavFile> wav = OpenWavFile(pak, path, true);
        ASSERT_NE(wav, nullptr);
        EXPECT_EQ(wav->LoopStart(), c.loopStart);
        EXPECT_EQ(wav->LoopEnd(), c.loopEnd);
        EXPECT_EQ(wav->LoopToEnd(), c.loopToEnd);
        // Without points both are -1, which makes this false, so one comparison serves the cases
        // with and without a loop.
        EXPECT_EQ(wav->HasLoop(), c.loopStart < c.loopEnd);
        // The scan leaves the file where the data starts.
        uint8_t first[4];
        ASSERT_EQ(wav->Read(first, 4), 4);
        // The sine begins alike whatever its length, so a file with 4 bytes of data is enough for
        // the comparison.
        std::vector<uint8_t> expected = DiskWav(4);
        EXPECT_TRUE(std::equal(first, first + 4, expected.begin() + 44));

        std::unique_ptr<TWavFile> plain = OpenWavFile(pak, path, false);  // loops not asked for: not read
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->LoopStart(), -1);
        EXPECT_FALSE(plain->HasLoop());
    }
}

// The pack builder reads the cue points of its source files with the virtual files in pass-through mode.
TEST_F(WavFileTest, CueChunkReadsThroughPassThroughFiles) {
    Finish();
    // The points stand in falling order and behind another chunk, so the reader has to skip a
    // chunk and swap them: 20 * 2 = 40 and 450 * 2 = 900.
    std::string path = DiskFile("source.wav", DiskWav(1000, Join({OtherChunk("fact", 4), CueChunk({450, 20})})));
    TPak pak("GamePak", "", "Data1");
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The descriptor comes from ::open, not from the virtual files, and stands where the data
    // starts. The call has to bring it back there, which the last check confirms.
    ASSERT_EQ(::lseek(fd, 44, SEEK_SET), 44);
    SoundHeader header;
    // Takes over the data size of 1000 and the sample layout, the same as in the file opened
    // above; the points are turned into bytes by them.
    header.wav = *ParseCanonicalWavHeader(DiskWav(1000));
    // In this mode the virtual files work on the plain descriptor. It is switched off right after
    // the call, before any other use of the pack.
    pak.Vfs().SetPassThrough(true);
    ReadWavCueChunk(pak, fd, header);
    pak.Vfs().SetPassThrough(false);
    EXPECT_EQ(header.loopStart, 40);
    EXPECT_EQ(header.loopEnd, 900);
    EXPECT_FALSE(header.loopToEnd);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 44);
    ::close(fd);
}

}  // namespace
}  // namespace core

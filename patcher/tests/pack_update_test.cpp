// A pack's update read back through the game's pack and sound readers: the entries kept, replaced and added, the
// storage method of every kind of source, and the coded sound against its golden.
#include "patcher/pack_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/pak.h"
#include "core/pakformat/crc32.h"
#include "core/pakformat/pack_entry.h"
#include "core/pakformat/sound_header.h"
#include "core/wav_file.h"
#include "patcher/tests/patcher_fixture.h"
#include "platform/byte_io.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/wav_builder.h"

namespace patcher_tests {
namespace {

namespace fs = std::filesystem;
using core::PackMethod;
using fixtures::Bytes;

const core::PackEntry* Find(const core::PackDirectory& directory, const std::string& name) {
    for (const core::PackEntry& entry : directory.entries)
        if (entry.name == name) return &entry;
    return nullptr;
}
// The entry found lies in the directory: a directory that dies at the end of the statement would leave it dangling.
const core::PackEntry* Find(core::PackDirectory&&, const std::string&) = delete;

std::vector<uint8_t> StoredBytes(const std::vector<uint8_t>& file, const core::PackEntry& entry) {
    return std::vector<uint8_t>(file.begin() + entry.dataOffset, file.begin() + entry.dataOffset + entry.storedSize);
}

std::string Hex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

class PackUpdateTest : public PatcherTest {};

TEST_F(PackUpdateTest, KeepsEveryOldEntryAndReplacesByNameWithoutCase) {
    const fixtures::SamplePack sample = fixtures::MakeSamplePack();
    WritePackFile("Data1.TVP", sample.file);
    const core::PackDirectory old = Directory("Data1.TVP");
    std::vector<std::optional<std::vector<uint8_t>>> oldReads;
    for (const core::PackEntry& entry : old.entries) oldReads.push_back(GameRead("Data1", entry.name));

    WriteSource("patch/texts.bin", fixtures::CompressibleText(900, 3), fixtures::TimeB);
    WriteSource("patch/empty.dat", {});
    WriteSource("patch/New.txt", Bytes("a new entry"));
    // The names in the configuration keep their backslashes and case; the sources resolve without case.
    ASSERT_EQ(Run(" " + tree.Folder() +
                  "Data1.TVP\n"
                  "TEXTS\\Texts.bin#patch\\TEXTS.BIN\n"
                  "Misc\\empty.dat#patch\\empty.dat\n"
                  "Misc\\new.txt#Patch/new.txt\n"),
              0)
        << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"1 PakFile updated."}));
    EXPECT_EQ(boxes.back().caption, "Information");

    const std::vector<uint8_t> file = FileBytes("Data1.TVP");
    const core::PackDirectory now = Directory("Data1.TVP");
    // The old entries in their order without the replaced one, then the new ones in the order of the lines.
    std::vector<std::string> names;
    for (const core::PackEntry& entry : now.entries) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Rules\\stored.txt", "Sounds\\shot.wav", "Maps\\m01\\map.txt",
                                               "Sounds\\Effects\\loop.wav", "TEXTS\\Texts.bin", "Misc\\empty.dat",
                                               "Misc\\new.txt"}));
    for (size_t i = 0; i < old.entries.size(); ++i) {
        if (old.entries[i].name == "Texts\\texts.bin") continue;
        SCOPED_TRACE(old.entries[i].name);
        EXPECT_EQ(*Find(now, old.entries[i].name), old.entries[i]);
        EXPECT_EQ(GameRead("Data1", old.entries[i].name), oldReads[i]);
    }
    EXPECT_EQ(GameRead("Data1", "texts\\texts.bin"), fixtures::CompressibleText(900, 3));
    EXPECT_EQ(GameRead("Data1", "misc\\NEW.TXT"), Bytes("a new entry"));

    const core::PackEntry& replaced = *Find(now, "TEXTS\\Texts.bin");
    EXPECT_EQ(replaced.method, PackMethod::Compressed);
    EXPECT_EQ(replaced.dosTime, fixtures::TimeB);
    EXPECT_EQ(replaced.sourceSize, 900u);
    // An empty source gets a compressed block of its own.
    const core::PackEntry& empty = *Find(now, "Misc\\empty.dat");
    EXPECT_EQ(empty.method, PackMethod::Compressed);
    EXPECT_EQ(empty.sourceSize, 0u);
    EXPECT_GT(empty.storedSize, 0u);
    EXPECT_TRUE(core::DecodeEntryData(empty, StoredBytes(file, empty)).empty());

    // Byte for byte: the old data area (the replaced data in it, unreferenced), the new entries' data in the order of
    // the lines, the new directory and trailer.
    std::vector<uint8_t> expected(sample.file.begin(), sample.file.begin() + old.directoryOffset);
    for (const char* name : {"TEXTS\\Texts.bin", "Misc\\empty.dat", "Misc\\new.txt"}) {
        const core::PackEntry& entry = *Find(now, name);
        EXPECT_EQ(entry.dataOffset, expected.size()) << name;
        std::vector<uint8_t> stored = StoredBytes(file, entry);
        expected.insert(expected.end(), stored.begin(), stored.end());
    }
    std::vector<uint8_t> directory = core::EncodePackDirectory(now.entries);
    expected.insert(expected.end(), directory.begin(), directory.end());
    EXPECT_EQ(file, expected);
    EXPECT_FALSE(fs::exists(tree.Root() / "Data1.TVP.tmp"));
}

TEST_F(PackUpdateTest, ATrailerOfAnotherVersionReadsOneEntry) {
    core::PackImageWriter writer;
    writer.Add("first.txt", PackMethod::Stored, Bytes("first"));
    writer.Add("second.txt", PackMethod::Stored, Bytes("second"));
    std::vector<uint8_t> pack = writer.Finish();
    platform::StoreU32(pack.data() + pack.size() - 12, 4);  // the version word
    WritePackFile("Data1.TVP", pack);
    WriteSource("new.txt", Bytes("new"));

    ASSERT_EQ(Run(" " + tree.Folder() + "Data1.TVP\nnew.txt#new.txt\n"), 0);
    const core::PackDirectory now = Directory("Data1.TVP");
    ASSERT_EQ(now.entries.size(), 2u);
    EXPECT_EQ(now.entries[0].name, "first.txt");
    EXPECT_EQ(now.trailer.version, core::PackVersion);
    EXPECT_EQ(GameRead("Data1", "first.txt"), Bytes("first"));
    EXPECT_EQ(GameRead("Data1", "second.txt"), std::nullopt);
    EXPECT_EQ(GameRead("Data1", "new.txt"), Bytes("new"));
}

// The sound entry of a WAV source: its 58-byte header.
core::SoundHeader HeaderOf(const patcher::StoredSource& stored) {
    platform::ByteReader in(stored.stored, "sound entry");
    return core::DecodeSoundHeader(in);
}

TEST_F(PackUpdateTest, ACodedSoundMatchesItsGoldenAndDecodesThroughTheGamesReader) {
    // 4100 data bytes of one channel: chunks of 2048, 2048 and 4 PCM bytes.
    const std::vector<uint8_t> wav = fixtures::MakeWav(1, 16, 4100, fixtures::Wave::Scatter);
    WritePackFile("Data2.TVP", fixtures::PackOf("old.txt", Bytes("old")));
    WriteSource("patch/shot.wav", wav);
    ASSERT_EQ(Run(" " + tree.Folder() + "Data2.TVP\nSounds\\shot.wav#patch\\shot.wav\n"), 0);

    const std::vector<uint8_t> file = FileBytes("Data2.TVP");
    const core::PackDirectory directory = Directory("Data2.TVP");
    const core::PackEntry& entry = *Find(directory, "Sounds\\shot.wav");
    EXPECT_EQ(entry.method, PackMethod::Sound);
    EXPECT_EQ(entry.sourceSize, wav.size());
    ASSERT_EQ(entry.storedSize, 58u + 1043u);
    const std::vector<uint8_t> stored = StoredBytes(file, entry);
    platform::ByteReader in(stored, "sound entry");
    const core::SoundHeader header = core::DecodeSoundHeader(in);
    EXPECT_TRUE(header.coded);
    EXPECT_EQ(header.storedDataSize, 1025u + 18u);
    EXPECT_EQ(header.wav.dataSize, 4100u);
    EXPECT_EQ(header.loopStart, -1);
    EXPECT_EQ(header.loopEnd, -1);
    // The header's WAV part is the source's own.
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 44),
              std::vector<uint8_t>(wav.begin(), wav.begin() + 44));

    // patcher/tests/adpcm_golden.py: the coded data's size, CRC-32 and the state after each chunk; the chunks lie
    // 518 bytes apart.
    const std::span<const uint8_t> coded(stored.data() + 58, 1043);
    EXPECT_EQ(core::Crc32(coded), 0xef5378c2u);
    const char* states[] = {"e11d4e000000", "eedf4d000000", "a81f4b000000"};
    const size_t stateAt[] = {512, 518 + 512, 2 * 518 + 1};
    for (int chunk = 0; chunk < 3; ++chunk) {
        EXPECT_EQ(Hex(coded.subspan(stateAt[chunk], 6)), states[chunk]) << chunk;
    }

    // The game's sound reader decodes it to within the coder's error of the source.
    core::TPak pak("SoundPak", "", "|" + (tree.Root() / "Data2").string());
    std::unique_ptr<core::TWavFile> sound = core::OpenWavFile(pak, "Sounds\\shot.wav", true);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->Coded());
    std::vector<uint8_t> pcm(4100 + 16);
    ASSERT_EQ(sound->Read(pcm.data(), static_cast<int32_t>(pcm.size())), 4100);
    const std::vector<int16_t> source = fixtures::WavSamples(wav, 4100);
    int worst = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        int decoded = static_cast<int16_t>(platform::LoadU16(pcm.data() + 2 * i));
        worst = std::max(worst, std::abs(decoded - source[i]));
    }
    // The scatter wave jumps by up to 20000 a sample: the coder's step table needs a few samples to follow, so the
    // bound is that of its largest steps, not of a smooth signal.
    EXPECT_LT(worst, 16384);
    double total = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        double d = static_cast<int16_t>(platform::LoadU16(pcm.data() + 2 * i)) - source[i];
        total += d * d;
    }
    EXPECT_LT(std::sqrt(total / source.size()), 6000.0);
}

TEST_F(PackUpdateTest, TheSourceDecidesTheStorageMethod) {
    const std::vector<uint8_t> cue = fixtures::CueChunk({100, 40});
    std::vector<uint8_t> eighteenByteFormat = fixtures::MakeWav(1, 16, 400);
    platform::StoreU32(eighteenByteFormat.data() + 16, 18);
    std::vector<uint8_t> chunkBeforeData = fixtures::MakeWav(1, 16, 400);
    std::memcpy(chunkBeforeData.data() + 36, "LIST", 4);
    struct Case {
        const char* name;
        std::string path;
        std::vector<uint8_t> content;
        PackMethod method;
        bool coded;
        int32_t loopStart, loopEnd;
    };
    const Case cases[] = {
        {"16-bit mono", "patch\\a.wav", fixtures::MakeWav(1, 16, 600), PackMethod::Sound, true, -1, -1},
        {"16-bit stereo", "patch\\a.WaV", fixtures::MakeWav(2, 16, 600), PackMethod::Sound, true, -1, -1},
        {"8-bit", "patch\\a.wav", fixtures::MakeWav(1, 8, 600), PackMethod::Sound, false, -1, -1},
        // Loop points in bytes: two bytes a sample, put in order.
        {"cue points", "patch\\a.wav", fixtures::MakeWav(1, 16, 600, fixtures::Wave::Sine, cue), PackMethod::Sound,
         false, 80, 200},
        {"below Effects", "/x/Sounds\\Effects\\a.wav", fixtures::MakeWav(1, 16, 600), PackMethod::Sound, false, -1, -1},
        {"below Effects, slashes", "/x/Sounds/Effects/a.wav", fixtures::MakeWav(1, 16, 600), PackMethod::Sound, false,
         -1, -1},
        // The folder's name in exactly this case.
        {"below effects", "/x/Sounds/effects/a.wav", fixtures::MakeWav(1, 16, 600), PackMethod::Sound, true, -1, -1},
        {"format chunk of 18 bytes", "patch\\a.wav", eighteenByteFormat, PackMethod::Stored, false, -1, -1},
        {"a chunk before the data", "patch\\a.wav", chunkBeforeData, PackMethod::Stored, false, -1, -1},
        {"no data", "patch\\a.wav", fixtures::MakeWav(1, 16, 0), PackMethod::Stored, false, -1, -1},
        {"not named .wav", "patch\\a.wav.bak", fixtures::MakeWav(1, 16, 600), PackMethod::Compressed, false, -1, -1},
        {"a folder named .wav", "patch.wav\\a", Bytes("text"), PackMethod::Compressed, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const patcher::StoredSource stored = patcher::EncodeSourceFile(c.path, c.content);
        EXPECT_EQ(stored.method, c.method);
        if (c.method == PackMethod::Stored) {
            EXPECT_EQ(stored.stored, c.content);
        }
        if (c.method != PackMethod::Sound) continue;
        const core::SoundHeader header = HeaderOf(stored);
        EXPECT_EQ(header.coded, c.coded);
        EXPECT_EQ(header.loopStart, c.loopStart);
        EXPECT_EQ(header.loopEnd, c.loopEnd);
        if (!c.coded) {
            EXPECT_EQ(header.storedDataSize, 600u);
            EXPECT_EQ(std::vector<uint8_t>(stored.stored.begin() + 58, stored.stored.end()),
                      std::vector<uint8_t>(c.content.begin() + 44, c.content.begin() + 644));
        }
    }
}

// One table of chunks behind the data, read by the game's sound reader from a disk WAV file and by the patcher into
// the sound entry it makes: both take the same loop points.
TEST_F(PackUpdateTest, TheSoundReaderAndThePatcherTakeTheSameLoopPoints) {
    auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> tail;
        int32_t loopStart, loopEnd;
        bool loopToEnd;
    };
    const Case cases[] = {
        {"no chunks", {}, -1, -1, false},
        {"two points", fixtures::CueChunk({10, 90}), 20, 180, false},
        {"two points swapped", fixtures::CueChunk({90, 10}), 20, 180, false},
        {"one point loops to the end", fixtures::CueChunk({25}), 50, 800, true},
        {"three points: the first two", fixtures::CueChunk({5, 7, 1}), 10, 14, false},
        {"behind another chunk", join({fixtures::OtherChunk("LIST", 12), fixtures::CueChunk({3, 4})}), 6, 8, false},
        // The second chunk's point is a new start; the end stays the first chunk's.
        {"a second cue chunk", join({fixtures::CueChunk({3, 4}), fixtures::CueChunk({30})}), 8, 60, false},
        {"count above the chunk", fixtures::CueChunk({3, 4}, 9), 6, 8, false},
        {"count of one in a chunk of two", fixtures::CueChunk({3, 4}, 1), 6, 800, true},
        {"chunk past the file", fixtures::CueChunk({3, 4}, -1, 500), -1, -1, false},
        {"a cut chunk header", {'c', 'u', 'e'}, -1, -1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> wav = fixtures::MakeWav(1, 16, 800, fixtures::Wave::Sine, c.tail);
        const fs::path path = tree.Root() / ("w" + std::to_string(n++) + ".wav");
        platform::WriteFileAtomic(path, wav);
        core::TPak folder("GamePak", tree.Folder(), "");
        std::unique_ptr<core::TWavFile> disk = core::OpenWavFile(folder, path.string(), true);
        ASSERT_NE(disk, nullptr);
        EXPECT_EQ(disk->LoopStart(), c.loopStart);
        EXPECT_EQ(disk->LoopEnd(), c.loopEnd);
        EXPECT_EQ(disk->LoopToEnd(), c.loopToEnd);

        const core::SoundHeader header = HeaderOf(patcher::EncodeSourceFile(path.string(), wav));
        EXPECT_EQ(header.loopStart, c.loopStart);
        EXPECT_EQ(header.loopEnd, c.loopEnd);
        EXPECT_EQ(header.loopToEnd, c.loopToEnd);
        EXPECT_EQ(header.coded, c.loopStart == -1);
    }
}

}  // namespace
}  // namespace patcher_tests

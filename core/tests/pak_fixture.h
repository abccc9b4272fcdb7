// Small packs and trees made in code for the pack tests, and a look at the used-files log they write.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pakformat/pack_entry.h"
#include "core/pakformat/sound_header.h"
#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/tests/temp_tree.h"

namespace core::testing {

inline std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}
inline std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A canonical mono 16-bit WAV file with `dataBytes` bytes of a saw wave.
inline std::vector<uint8_t> MakeWav(uint32_t dataBytes) {
    platform::ByteWriter w;
    w.String("RIFF");
    w.U32(36 + dataBytes);
    w.String("WAVEfmt ");
    w.U32(16);
    w.U16(1);
    w.U16(1);
    w.U32(22050);
    w.U32(44100);
    w.U16(2);
    w.U16(16);
    w.String("data");
    w.U32(dataBytes);
    for (uint32_t i = 0; i < dataBytes / 2; ++i) w.I16(static_cast<int16_t>((i * 397) % 16000 - 8000));
    return w.Take();
}

// Fixed DOS times (date in the high word): 2001-02-03 04:05:06 and 1999-12-31 23:59:58.
inline constexpr uint32_t TimeA = (21u << 25) | (2u << 21) | (3u << 16) | (4u << 11) | (5u << 5) | 3u;
inline constexpr uint32_t TimeB = (19u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;

// A pack with an entry of every method, a name added twice (the second time in other letter case), an entry of no
// bytes, a localised text and a small mission folder.
struct FixturePack {
    std::vector<uint8_t> file;
    std::vector<uint8_t> wav;            // the source of the sound entry
    std::vector<uint8_t> soundStored;    // its stored bytes
    std::vector<uint8_t> scrambledText;  // longer than the scramble table
};

inline FixturePack MakeFixturePack() {
    FixturePack pack;
    PackImageWriter writer;
    writer.Add("Texts\\texts.bin", PackMethod::Stored, Bytes("old texts"), TimeB);
    writer.Add("Maps\\map.txt", PackMethod::Compressed, Bytes("map data map data map data map data"), TimeA);
    pack.scrambledText.resize(6000);
    for (size_t i = 0; i < pack.scrambledText.size(); ++i) pack.scrambledText[i] = static_cast<uint8_t>('a' + i % 26);
    writer.Add("Scripts\\main.zs", PackMethod::Scrambled, pack.scrambledText, TimeA);
    pack.wav = MakeWav(5000);
    SoundEncoding coded;
    coded.adpcm = true;
    PackEntry sound = writer.Add("Sounds\\beep.wav", PackMethod::Sound, pack.wav, TimeA, coded);
    pack.soundStored.assign(sound.storedSize, 0);
    writer.Add("Empty.txt", PackMethod::Stored, {}, TimeA);
    writer.Add("Texts\\#FRA\\texts.bin", PackMethod::Stored, Bytes("textes"), TimeA);
    writer.Add("Missions\\readme.txt", PackMethod::Stored, Bytes("read me"), TimeB);
    writer.Add("Missions\\m1\\map.txt", PackMethod::Stored, Bytes("m1 map"), TimeA);
    writer.Add("Missions\\_extra.txt", PackMethod::Compressed, Bytes("extra"), TimeA);
    writer.Add("Missions\\Big\\x.bin", PackMethod::Stored, Bytes("x"), TimeA);
    writer.Add("Missions\\m1\\notes.bin", PackMethod::Stored, Bytes("n"), TimeA);
    writer.Add("Missions\\notes.bin", PackMethod::Stored, Bytes("notes"), TimeA);
    // Added last under an equal key: this one is found.
    writer.Add("TEXTS\\Texts.BIN", PackMethod::Stored, Bytes("new texts"), TimeA);
    pack.file = writer.Finish();
    // The stored bytes of the sound entry, as they lie in the file.
    std::copy_n(pack.file.begin() + sound.dataOffset, sound.storedSize, pack.soundStored.begin());
    return pack;
}

// A pack of 92 bytes of data in two good entries, "a.txt" (50 bytes) and "b.txt" (42 bytes), and "Claims.bin",
// which claims `storedSize` bytes from the start of the data area: above 92 it runs past it into the directory.
inline std::vector<uint8_t> MakeOverclaimingPack(uint32_t storedSize) {
    std::vector<uint8_t> file(92);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>('A' + i % 26);
    std::vector<PackEntry> entries(3);
    entries[0].name = "a.txt";
    entries[0].storedSize = entries[0].sourceSize = 50;
    entries[1].name = "b.txt";
    entries[1].storedSize = entries[1].sourceSize = 42;
    entries[1].dataOffset = 50;
    entries[2].name = "Claims.bin";
    entries[2].storedSize = entries[2].sourceSize = storedSize;
    std::vector<uint8_t> directory = EncodePackDirectory(entries);
    file.insert(file.end(), directory.begin(), directory.end());
    return file;
}

// A test with its own program folder and log channels (the used-files channel on), and a clean pack system.
class PakTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLogChannels();
        ResetPakSystem();
        platform::ClearFileFailures();
        platform::SetProgramFolder(tree.Folder());
        InitLogChannels("TESTBOX");
        SwitchOnDebugLog();
    }
    void TearDown() override {
        ResetLogChannels();
        ResetPakSystem();
        platform::ClearFileFailures();
        platform::SetProgramFolder("");
    }

    void WritePack(const std::string& name, const std::vector<uint8_t>& file) {
        platform::WriteFileAtomic(tree.Root() / name, file);
    }

    // The lines of the used-files channel so far (it writes every line at once).
    std::vector<std::string> LogLines() const {
        std::filesystem::path path = tree.Root() / "LOG_TESTBOX_UsedFiles.txt";
        std::vector<std::string> lines;
        if (!std::filesystem::exists(path)) return lines;
        std::vector<uint8_t> bytes = platform::ReadFileBytes(path);
        std::string text(bytes.begin(), bytes.end()), line;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                lines.push_back(line);
                line.clear();
                ++i;
            } else {
                line += text[i];
            }
        }
        return lines;
    }
    // The log lines written from now on.
    void MarkLog() { logMark = LogLines().size(); }
    std::vector<std::string> NewLogLines() const {
        std::vector<std::string> all = LogLines();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(logMark, all.size())),
                                        all.end());
    }

    platform::testing::TempTree tree;
    size_t logMark = 0;
};

}  // namespace core::testing

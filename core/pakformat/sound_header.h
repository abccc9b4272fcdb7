// Sound entries: a 58-byte header (the source's canonical 44-byte WAV header, then the coding flag, the loop
// points and the size of the sound data) followed by the data of the source's data chunk, raw or ADPCM-coded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/byte_io.h"

namespace core {

inline constexpr size_t WavHeaderSize = 44;
inline constexpr size_t SoundHeaderSize = 58;

// The fields of a canonical WAV header: "RIFF", size, "WAVE", "fmt " of 16 bytes, "data", data size.
struct WavHeader {
    uint32_t riffSize = 0;
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t samplesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 16;
    uint32_t dataSize = 0;

    bool operator==(const WavHeader&) const = default;
};

// The header of a WAV file when its first 44 bytes are canonical and its data size is above 0 and within the
// file; otherwise none (such a file is stored whole, as it is).
std::optional<WavHeader> ParseCanonicalWavHeader(std::span<const uint8_t> file);

struct SoundHeader {
    WavHeader wav;                // its data size is the PCM byte count the entry decodes to
    bool coded = false;           // the data is ADPCM-coded
    int32_t loopStart = -1;       // in PCM bytes, -1 for none
    int32_t loopEnd = -1;         // in PCM bytes, -1 for none
    bool loopToEnd = false;       // only a start point was given: the loop runs to the end of the data
    uint32_t storedDataSize = 0;  // bytes of sound data behind the header

    bool operator==(const SoundHeader&) const = default;
};

// Reads the 58 bytes. The WAV part is taken by its offsets, as the sound reader does.
SoundHeader DecodeSoundHeader(platform::ByteReader& in);
void EncodeSoundHeader(const SoundHeader& header, platform::ByteWriter& out);
// The 44 bytes of a canonical WAV file's header: the first 44 bytes of a sound header.
void EncodeWavHeader(const WavHeader& header, platform::ByteWriter& out);

// How a sound entry is made from its WAV file; the pack builder decides (coding needs 16-bit samples of one or
// two channels, and the loop points come from the source's cue points).
struct SoundEncoding {
    bool adpcm = false;
    int32_t loopStart = -1;
    int32_t loopEnd = -1;
    bool loopToEnd = false;
};

// The stored bytes of a sound entry made from a canonical WAV file. Coding cuts the data to a multiple of 4
// bytes (one channel) or 8 bytes (two channels). Raises platform::Error for a file that is not canonical or a
// format that cannot be coded.
std::vector<uint8_t> EncodeSoundEntry(std::span<const uint8_t> wavFile, const SoundEncoding& encoding);

}  // namespace core

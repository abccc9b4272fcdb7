// Writing WAV files: the canonical form the packs and the sound reader take (the 44-byte header with a 16-byte
// format chunk, then the data chunk), with any further chunks behind the data, such as the "cue " chunk whose first
// two points give a sound's loop region.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace core {

struct WavCuePoint {
    uint32_t position = 0;      // in sample frames: what a loop reads
    uint32_t sampleOffset = 0;  // the frame within the data chunk; for PCM data the position again
};

// A PCM WAV file of `data` (which the caller keeps to whole sample frames), followed by `chunksAfter` as they are.
// The RIFF size counts everything behind its field. A reader steps over chunks by their sizes alone, so chunks of
// odd size (and odd data) are the caller's to avoid.
std::vector<uint8_t> MakeWavFile(uint16_t channels, uint32_t samplesPerSecond, uint16_t bitsPerSample,
                                 std::span<const uint8_t> data, std::span<const uint8_t> chunksAfter = {});

// A "cue " chunk of the points in order, each 24 bytes: its number from 1, the position, the chunk "data", two zero
// fields and the sample offset.
std::vector<uint8_t> MakeCueChunk(std::span<const WavCuePoint> points);

}  // namespace core

// The loop points of a WAV file from the "cue " chunks behind its data chunk: the sound reader takes them from a disk
// WAV file, the pack builder and the patcher from the file they store.
#pragma once

#include <cstdint>
#include <span>

#include "core/pakformat/pack_format.h"
#include "core/pakformat/sound_header.h"

namespace core {

struct WavLoopPoints {
    int32_t loopStart = -1;  // in PCM bytes, -1 for none
    int32_t loopEnd = -1;
    bool loopToEnd = false;  // only a start point was given: the loop end is the data size

    bool operator==(const WavLoopPoints&) const = default;
};

// Scans the chunks from `chunksOffset` (the end of the data chunk) to the end of a file of `fileSize` bytes. Each cue
// point is 24 bytes; the first gives the loop start and the second the loop end, as (bytes per second / samples per
// second) x its sample position (the point's second 32-bit field). Two points are put in order; a start alone loops
// to the end of the data; otherwise both are -1. The scan ends at a chunk whose header cannot be read or that runs
// past the file, and reads only the cue points inside their chunk; a format without a sample rate gives none.
WavLoopPoints ReadWaveCuePoints(const WavHeader& wav, uint64_t chunksOffset, uint64_t fileSize,
                                const PackFileReader& read);
// The same over a whole canonical WAV file in memory (its data chunk behind the 44-byte header).
WavLoopPoints ReadWaveCuePoints(const WavHeader& wav, std::span<const uint8_t> file);

}  // namespace core

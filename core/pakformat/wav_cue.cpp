/*
 * Walks the chunks that follow a WAV file's data and turns the first two points of a cue chunk
 * into loop positions in PCM bytes. The scan sees the file only through a read callback that
 * returns how many bytes it delivered, so a short count marks the end. The in-memory overload
 * wraps a span in such a callback and starts the same scan behind header and data.
 */
#include "core/pakformat/wav_cue.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_io.h"

namespace core {

namespace {

constexpr size_t CuePointBytes = 24;

// Stops at INT32_MAX, since a wrapped value could turn negative and be taken for the -1 that means
// no loop.
int32_t ClampLoopBytes(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

}  // namespace

WavLoopPoints ReadWaveCuePoints(const WavHeader& wav, uint64_t chunksOffset, uint64_t fileSize,
                                const PackFileReader& read) {
    bool haveStart = false, haveEnd = false;
    int32_t start = -1, end = -1;
    uint64_t position = chunksOffset;
    while (position < fileSize) {
        uint8_t chunkHeader[8];
        if (read(position, chunkHeader) != sizeof chunkHeader) break;
        uint32_t size = platform::LoadU32(chunkHeader + 4);
        // The sum is 64-bit, so a huge chunk size cannot wrap, and it grows by at least 8, so an
        // empty chunk still moves the scan on.
        uint64_t next = position + 8 + size;
        if (next > fileSize) break;
        // Cue points in PCM bytes need the sample rate.
        if (std::memcmp(chunkHeader, "cue ", 4) == 0 && size >= 4 && wav.samplesPerSecond != 0) {
            uint8_t countBytes[4];
            if (read(position + 8, countBytes) != sizeof countBytes) break;
            // The stored count is capped by what the chunk can hold: size 28 leaves (28 - 4) / 24
            // = 1 point, whatever the count says.
            uint32_t points = std::min<uint32_t>(platform::LoadU32(countBytes), (size - 4) / CuePointBytes);
            // At 44100 bytes and 22050 samples per second this is 2, so sample position 100
            // becomes byte 200.
            int64_t bytesPerSample = wav.bytesPerSecond / wav.samplesPerSecond;
            for (uint32_t i = 0; i < std::min<uint32_t>(points, 2); ++i) {
                uint8_t point[CuePointBytes];
                // The 12 skips the chunk header and the count. A short read leaves only this inner
                // loop, so a start already taken is kept.
                if (read(position + 12 + i * CuePointBytes, point) != CuePointBytes) break;
                int32_t bytes = ClampLoopBytes(bytesPerSample * platform::LoadU32(point + 4));
                if (i == 0) {
                    start = bytes;
                    haveStart = true;
                } else {
                    end = bytes;
                    haveEnd = true;
                }
            }
        }
        position = next;
    }

    WavLoopPoints loop;
    if (haveStart && haveEnd) {
        loop.loopStart = std::min(start, end);
        loop.loopEnd = std::max(start, end);
    } else if (haveStart) {
        loop.loopStart = start;
        loop.loopEnd = ClampLoopBytes(wav.dataSize);
        loop.loopToEnd = true;
    }
    return loop;
}

WavLoopPoints ReadWaveCuePoints(const WavHeader& wav, std::span<const uint8_t> file) {
    auto read = [file](uint64_t offset, std::span<uint8_t> out) -> size_t {
        // Checked first so that the subtraction below cannot wrap.
        if (offset >= file.size()) return 0;
        size_t n = std::min<uint64_t>(out.size(), file.size() - offset);
        std::memcpy(out.data(), file.data() + offset, n);
        return n;
    };
    return ReadWaveCuePoints(wav, uint64_t{WavHeaderSize} + wav.dataSize, file.size(), read);
}

}  // namespace core

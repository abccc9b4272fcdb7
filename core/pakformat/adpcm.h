// IMA ADPCM as packs store sound: the PCM data is cut into chunks of 2048 bytes (the last one shorter); a chunk
// of n PCM bytes becomes n / 4 bytes of 4-bit codes (two a byte, the earlier sample in the high four bits; with
// two channels first all left codes, then all right codes) followed by 6 bytes of coder state after the chunk:
// predicted sample (16 bits) and step index (8 bits) of the left or only channel, then of the right one (zero
// with one channel). The state starts at zero and carries over from chunk to chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace core {

inline constexpr size_t AdpcmChunkPcmBytes = 2048;
inline constexpr size_t AdpcmStateBytes = 6;
inline constexpr size_t AdpcmChunkStoredBytes = AdpcmChunkPcmBytes / 4 + AdpcmStateBytes;  // 518

struct AdpcmState {
    int16_t predicted = 0;
    uint8_t stepIndex = 0;  // 0..88

    bool operator==(const AdpcmState&) const = default;
};

// One channel's state from its three stored bytes; a step index past the table is taken as its last.
AdpcmState LoadAdpcmState(const uint8_t* bytes);

// Codes `count` samples taken every `stride` samples (1 for one channel, 2 for one channel of two) into
// count / 2 bytes at `out`; count must be even. Updates the state.
void EncodeAdpcmChannel(const int16_t* samples, size_t count, size_t stride, AdpcmState& state, uint8_t* out);

// Codes the samples of one chunk into samples.size() / 2 bytes of `out`: one channel in order with the left
// state, or with two channels (interleaved, an even count) the left channel into the first half and the right
// channel into the second half.
void EncodeAdpcm(std::span<const int16_t> samples, std::span<uint8_t> out, bool twoChannels, AdpcmState& left,
                 AdpcmState& right);

// The stored form of whole PCM data: every chunk's codes followed by the state after it. The sample count must
// come from a PCM size cut to a multiple of 4 bytes (one channel) or 8 bytes (two channels).
std::vector<uint8_t> EncodeAdpcmSound(std::span<const int16_t> samples, bool twoChannels);

// Stored bytes of coded PCM data of `pcmBytes` bytes.
size_t AdpcmStoredSize(size_t pcmBytes);

// Decodes one stored chunk (codes and the 6 state bytes, at most 518 bytes) into (chunk.size() - 6) * 2
// samples at the front of `out` (interleaved with two channels), starting from the given states, then loads the
// states stored behind the codes. Raises PackEntryError for a chunk too short to hold the state, codes that do
// not split into two channels, or an output too small.
size_t DecodeAdpcmChunk(std::span<const uint8_t> chunk, bool twoChannels, AdpcmState& left, AdpcmState& right,
                        std::span<int16_t> out);

// Decodes whole stored data chunk by chunk from a zero state.
std::vector<int16_t> DecodeAdpcmSound(std::span<const uint8_t> stored, bool twoChannels);

}  // namespace core

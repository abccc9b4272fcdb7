/*
 * Codes 16-bit samples as 4-bit ADPCM and back, two codes to a byte with the earlier sample in the
 * high half. A sound is cut into chunks of code bytes followed by the channel states reached at
 * their end. Coder and decoder move the state through the same function, so they predict alike as
 * long as they start from equal states and go through the chunks in order. With two channels the
 * samples are interleaved, while the codes of the left channel fill the first half of the code
 * bytes and those of the right the second.
 */
#include "core/pakformat/adpcm.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/pakformat/pack_errors.h"
#include "platform/byte_io.h"
#include "platform/error.h"

namespace core {

namespace {

constexpr std::array<int16_t, 89> StepTable = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Codes with a small magnitude (0 to 3) lower the step index by one, larger ones raise it by 2 to
// 8. Bit 8 is only the sign, so the second half repeats the first.
constexpr std::array<int8_t, 16> IndexTable = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int MaxStepIndex = 88;

int ClampSample(int v) {
    return std::clamp(v, -32768, 32767);
}

// Moves the state by one code; the decoder and the coder share it so both track the same prediction.
inline void Apply(AdpcmState& state, int code) {
    int step = StepTable[state.stepIndex];
    // Rebuilds the difference from the code bits, plus an eighth of the step to land mid-interval.
    // At index 8 the step is 16, so code 5 gives 2 + 16 + 4 = 22: a prediction of 100 becomes 122
    // and the index 12. Code 13 has the sign bit set and gives 78.
    int delta = step >> 3;
    if (code & 4) delta += step;
    if (code & 2) delta += step >> 1;
    if (code & 1) delta += step >> 2;
    int predicted = state.predicted + ((code & 8) ? -delta : delta);
    state.predicted = static_cast<int16_t>(ClampSample(predicted));
    // The clamp keeps the next table lookup within its 89 steps.
    state.stepIndex = static_cast<uint8_t>(std::clamp(state.stepIndex + IndexTable[code], 0, MaxStepIndex));
}

// Finds the code by comparing the difference with the step, its half and its quarter in turn. With
// step 16, prediction 100 and sample 121, the difference 21 sets bit 4 and leaves 5, which is
// below 8 but not below 4, so the code is 5. Differences too large for the step end at magnitude
// 7, and the growing step catches up over later samples.
inline int EncodeSample(AdpcmState& state, int sample) {
    int step = StepTable[state.stepIndex];
    int diff = sample - state.predicted;
    int code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    if (diff >= step) {
        code |= 4;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) {
        code |= 2;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) code |= 1;
    // The state follows the decoded value, not the true sample, so coding errors do not pile up
    // between coder and decoder.
    Apply(state, code);
    return code;
}

// Even samples take the high half of a byte, as EncodeAdpcmChannel packs them. A stride of 2 fills
// every other output slot, leaving room for the other channel.
void DecodeChannel(const uint8_t* codes, size_t samples, size_t stride, AdpcmState& state, int16_t* out) {
    for (size_t i = 0; i < samples; ++i) {
        int code = (i & 1) ? (codes[i >> 1] & 0x0F) : (codes[i >> 1] >> 4);
        Apply(state, code);
        out[i * stride] = state.predicted;
    }
}

void StoreState(const AdpcmState& state, uint8_t* out) {
    platform::StoreU16(out, static_cast<uint16_t>(state.predicted));
    out[2] = state.stepIndex;
}

}  // namespace

// A damaged chunk may hold any step index; a state is never allowed to point outside the step table.
AdpcmState LoadAdpcmState(const uint8_t* in) {
    AdpcmState state;
    state.predicted = static_cast<int16_t>(platform::LoadU16(in));
    state.stepIndex = std::min<uint8_t>(in[2], MaxStepIndex);
    return state;
}

void EncodeAdpcmChannel(const int16_t* samples, size_t count, size_t stride, AdpcmState& state, uint8_t* out) {
    // Samples are taken in pairs, so an odd count would read one past the end.
    TREV_ASSERT(count % 2 == 0, "ADPCM channel needs an even sample count");
    for (size_t i = 0; i < count; i += 2) {
        int high = EncodeSample(state, samples[i * stride]);
        int low = EncodeSample(state, samples[(i + 1) * stride]);
        out[i / 2] = static_cast<uint8_t>((high << 4) | low);
    }
}

void EncodeAdpcm(std::span<const int16_t> samples, std::span<uint8_t> out, bool twoChannels, AdpcmState& left,
                 AdpcmState& right) {
    size_t n = samples.size();
    TREV_ASSERT(out.size() >= n / 2, "ADPCM output too small");
    if (!twoChannels) {
        EncodeAdpcmChannel(samples.data(), n, 1, left, out.data());
        return;
    }
    TREV_ASSERT(n % 2 == 0, "two-channel ADPCM needs an even sample count");
    EncodeAdpcmChannel(samples.data(), n / 2, 2, left, out.data());
    // Half the samples belong to this channel and two share a byte: 8 samples give 2 bytes per
    // channel, and the right one starts at out + 2.
    EncodeAdpcmChannel(samples.data() + 1, n / 2, 2, right, out.data() + n / 4);
}

// Both divisions round up, so a short last chunk still pays for its full state bytes. Zero PCM
// bytes give zero.
size_t AdpcmStoredSize(size_t pcmBytes) {
    size_t chunks = (pcmBytes + AdpcmChunkPcmBytes - 1) / AdpcmChunkPcmBytes;
    return (pcmBytes + 3) / 4 + AdpcmStateBytes * chunks;
}

std::vector<uint8_t> EncodeAdpcmSound(std::span<const int16_t> samples, bool twoChannels) {
    TREV_ASSERT(samples.size() % (twoChannels ? 4 : 2) == 0, "ADPCM data not cut to whole code bytes");
    constexpr size_t chunkSamples = AdpcmChunkPcmBytes / 2;
    std::vector<uint8_t> out(AdpcmStoredSize(samples.size() * 2));
    AdpcmState left, right;
    uint8_t* p = out.data();
    for (size_t start = 0; start < samples.size(); start += chunkSamples) {
        auto chunk = samples.subspan(start, std::min(chunkSamples, samples.size() - start));
        EncodeAdpcm(chunk, std::span<uint8_t>(p, chunk.size() / 2), twoChannels, left, right);
        p += chunk.size() / 2;
        StoreState(left, p);
        // With one channel these bytes keep the zeros the vector was created with; the decoder
        // loads them into the right state all the same.
        if (twoChannels) StoreState(right, p + 3);
        p += AdpcmStateBytes;
    }
    return out;
}

size_t DecodeAdpcmChunk(std::span<const uint8_t> chunk, bool twoChannels, AdpcmState& left, AdpcmState& right,
                        std::span<int16_t> out) {
    if (chunk.size() < AdpcmStateBytes || chunk.size() > AdpcmChunkStoredBytes) {
        throw PackEntryError("Coded sound chunk of " + std::to_string(chunk.size()) + " bytes is invalid");
    }
    size_t codeBytes = chunk.size() - AdpcmStateBytes;
    if (twoChannels && codeBytes % 2 != 0) {
        throw PackEntryError("Coded sound chunk of " + std::to_string(chunk.size()) +
                             " bytes does not split into two channels");
    }
    size_t samples = codeBytes * 2;
    if (out.size() < samples) throw PackEntryError("Coded sound chunk does not fit its PCM buffer");
    if (!twoChannels) {
        DecodeChannel(chunk.data(), samples, 1, left, out.data());
    } else {
        DecodeChannel(chunk.data(), samples / 2, 2, left, out.data());
        DecodeChannel(chunk.data() + codeBytes / 2, samples / 2, 2, right, out.data() + 1);
    }
    // The stored states replace the ones decoding arrived at, so damaged codes in one chunk do not
    // spoil the next while its state bytes are intact.
    const uint8_t* state = chunk.data() + codeBytes;
    left = LoadAdpcmState(state);
    right = LoadAdpcmState(state + 3);
    return samples;
}

std::vector<int16_t> DecodeAdpcmSound(std::span<const uint8_t> stored, bool twoChannels) {
    std::vector<int16_t> out;
    AdpcmState left, right;
    int16_t pcm[AdpcmChunkPcmBytes / 2];
    for (size_t start = 0; start < stored.size(); start += AdpcmChunkStoredBytes) {
        // The last chunk may be short; one too small to hold the state bytes makes
        // DecodeAdpcmChunk throw.
        auto chunk = stored.subspan(start, std::min(AdpcmChunkStoredBytes, stored.size() - start));
        size_t samples = DecodeAdpcmChunk(chunk, twoChannels, left, right, pcm);
        out.insert(out.end(), pcm, pcm + samples);
    }
    return out;
}

}  // namespace core

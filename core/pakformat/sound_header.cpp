/*
 * Reads and writes the 44-byte WAV header and the 58-byte sound header that extends it, and builds
 * sound entries. EncodeSoundEntry checks the WAV file through ParseCanonicalWavHeader, codes the
 * samples if asked, and writes the header followed by the data. ReadWavFields serves both header
 * readers but skips the tags without comparing them, so only the WAV path verifies them.
 */
#include "core/pakformat/sound_header.h"

#include <cstring>

#include "core/pakformat/adpcm.h"
#include "platform/error.h"

namespace core {

namespace {

// Does no bounds check: the caller must already know that 4 bytes exist at the offset.
bool TagAt(std::span<const uint8_t> bytes, size_t offset, const char* tag) {
    return std::memcmp(bytes.data() + offset, tag, 4) == 0;
}

WavHeader ReadWavFields(platform::ByteReader& in) {
    WavHeader h;
    in.Skip(4, "RIFF tag");
    h.riffSize = in.U32("RIFF size");
    // Covers the WAVE tag, the fmt tag and the fmt chunk's size word, moving from offset 8 to 20.
    in.Skip(12, "WAVE and fmt tags");
    h.formatTag = in.U16("format tag");
    h.channels = in.U16("channels");
    h.samplesPerSecond = in.U32("samples per second");
    h.bytesPerSecond = in.U32("bytes per second");
    h.blockAlign = in.U16("block align");
    h.bitsPerSample = in.U16("bits per sample");
    in.Skip(4, "data tag");
    h.dataSize = in.U32("data size");
    return h;
}

}  // namespace

std::optional<WavHeader> ParseCanonicalWavHeader(std::span<const uint8_t> file) {
    if (file.size() < WavHeaderSize) return std::nullopt;
    // The layout is fixed: the fmt chunk must be 16 bytes long and the data chunk must start at
    // offset 36, so a file with another chunk between them is refused.
    if (!TagAt(file, 0, "RIFF") || !TagAt(file, 8, "WAVE") || !TagAt(file, 12, "fmt ") ||
        platform::LoadU32(file.data() + 16) != 16 || !TagAt(file, 36, "data")) {
        return std::nullopt;
    }
    platform::ByteReader in(file.first(WavHeaderSize), "WAV header");
    WavHeader h = ReadWavFields(in);
    // Bytes behind the sound data are allowed; a data size running past the file is not.
    if (h.dataSize == 0 || h.dataSize > file.size() - WavHeaderSize) return std::nullopt;
    return h;
}

SoundHeader DecodeSoundHeader(platform::ByteReader& in) {
    SoundHeader h;
    h.wav = ReadWavFields(in);
    h.coded = in.U8("coded flag") != 0;
    h.loopStart = in.I32("loop start");
    h.loopEnd = in.I32("loop end");
    h.loopToEnd = in.U8("loop-to-end flag") != 0;
    h.storedDataSize = in.U32("sound data size");
    return h;
}

void EncodeWavHeader(const WavHeader& w, platform::ByteWriter& out) {
    out.String("RIFF");
    out.U32(w.riffSize);
    out.String("WAVEfmt ");
    out.U32(16);
    out.U16(w.formatTag);
    out.U16(w.channels);
    out.U32(w.samplesPerSecond);
    out.U32(w.bytesPerSecond);
    out.U16(w.blockAlign);
    out.U16(w.bitsPerSample);
    out.String("data");
    out.U32(w.dataSize);
}

void EncodeSoundHeader(const SoundHeader& header, platform::ByteWriter& out) {
    EncodeWavHeader(header.wav, out);
    out.U8(header.coded ? 1 : 0);
    out.I32(header.loopStart);
    out.I32(header.loopEnd);
    out.U8(header.loopToEnd ? 1 : 0);
    out.U32(header.storedDataSize);
}

std::vector<uint8_t> EncodeSoundEntry(std::span<const uint8_t> wavFile, const SoundEncoding& encoding) {
    std::optional<WavHeader> wav = ParseCanonicalWavHeader(wavFile);
    if (!wav) throw platform::Error("Not a canonical WAV file");
    SoundHeader header;
    header.wav = *wav;
    header.coded = encoding.adpcm;
    header.loopStart = encoding.loopStart;
    header.loopEnd = encoding.loopEnd;
    header.loopToEnd = encoding.loopToEnd;

    std::span<const uint8_t> data = wavFile.subspan(WavHeaderSize, wav->dataSize);
    std::vector<uint8_t> coded;
    if (encoding.adpcm) {
        if (wav->bitsPerSample != 16 || (wav->channels != 1 && wav->channels != 2)) {
            throw platform::Error("Only 16-bit sounds of one or two channels can be coded");
        }
        bool twoChannels = wav->channels == 2;
        // Rounds down to two samples per channel, because one code byte holds two samples of the
        // same channel. A size of 1006 becomes 1004 with one channel and 1000 with two. The header
        // records the cut size.
        header.wav.dataSize = wav->dataSize & ~uint32_t{twoChannels ? 7u : 3u};
        std::vector<int16_t> samples(header.wav.dataSize / 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<int16_t>(platform::LoadU16(data.data() + 2 * i));
        }
        // The span points into this vector from here on, so the vector is declared outside the
        // block to live until the bytes are written.
        coded = EncodeAdpcmSound(samples, twoChannels);
        data = coded;
    }
    // Taken after coding, so it counts the bytes that follow the header: 2048 PCM bytes give 518
    // here, while the WAV data size stays 2048.
    header.storedDataSize = static_cast<uint32_t>(data.size());

    platform::ByteWriter out;
    EncodeSoundHeader(header, out);
    out.Bytes(data);
    return out.Take();
}

}  // namespace core

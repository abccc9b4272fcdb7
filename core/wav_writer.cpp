/*
 * Builds WAV data in memory: a header computed from the sample layout is encoded first, the
 * samples and further chunks are appended unchanged, and a cue chunk made here can be one of those
 * further chunks.
 */
#include "core/wav_writer.h"

#include "core/pakformat/sound_header.h"
#include "platform/byte_io.h"

namespace core {

std::vector<uint8_t> MakeWavFile(uint16_t channels, uint32_t samplesPerSecond, uint16_t bitsPerSample,
                                 std::span<const uint8_t> data, std::span<const uint8_t> chunksAfter) {
    WavHeader header;
    header.formatTag = 1;
    header.channels = channels;
    header.samplesPerSecond = samplesPerSecond;
    // Set before the byte rate, which multiplies by it: 16-bit stereo gives 2 * (16 / 8) = 4.
    header.blockAlign = static_cast<uint16_t>(channels * (bitsPerSample / 8));
    header.bytesPerSecond = samplesPerSecond * header.blockAlign;
    header.bitsPerSample = bitsPerSample;
    header.dataSize = static_cast<uint32_t>(data.size());
    // With the 44-byte header, 1000 bytes of samples and a 60-byte cue chunk this is 36 + 1000 +
    // 60 = 1096.
    header.riffSize = static_cast<uint32_t>(WavHeaderSize - 8 + data.size() + chunksAfter.size());
    platform::ByteWriter out;
    EncodeWavHeader(header, out);
    out.Bytes(data);
    out.Bytes(chunksAfter);
    return out.Take();
}

std::vector<uint8_t> MakeCueChunk(std::span<const WavCuePoint> points) {
    platform::ByteWriter out;
    out.String("cue ");
    // Leaves out the 8 bytes of tag and size: two points give 4 + 48 = 52.
    out.U32(static_cast<uint32_t>(4 + 24 * points.size()));
    out.U32(static_cast<uint32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        out.U32(static_cast<uint32_t>(i + 1));
        out.U32(points[i].position);
        out.String("data");
        out.U32(0);
        out.U32(0);
        out.U32(points[i].sampleOffset);
    }
    return out.Take();
}

}  // namespace core

// Small packs and sounds made in code for the pack format tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/pakformat/pack_entry.h"
#include "platform/byte_io.h"

namespace core::fixture {

inline std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Text that compresses well but is not one repeated byte.
inline std::vector<uint8_t> CompressibleText(size_t size, uint32_t seed = 1) {
    static const char* const words[] = {"tank ", "hex ", "base ", "crate ", "side ", "order ", "ruin ", "\r\n"};
    std::vector<uint8_t> out;
    out.reserve(size + 8);
    while (out.size() < size) {
        seed = seed * 1103515245u + 12345u;
        std::string_view w = words[(seed >> 16) % 8];
        out.insert(out.end(), w.begin(), w.end());
    }
    out.resize(size);
    return out;
}

// A canonical WAV file whose data chunk holds `dataBytes` bytes: a sine of 16-bit samples, or a byte ramp for
// other sample widths.
inline std::vector<uint8_t> MakeWav(uint16_t channels, uint16_t bits, uint32_t dataBytes, uint32_t rate = 22050) {
    platform::ByteWriter w;
    w.String("RIFF");
    w.U32(36 + dataBytes);
    w.String("WAVEfmt ");
    w.U32(16);
    w.U16(1);
    w.U16(channels);
    w.U32(rate);
    w.U32(rate * channels * bits / 8);
    w.U16(static_cast<uint16_t>(channels * bits / 8));
    w.U16(bits);
    w.String("data");
    w.U32(dataBytes);
    if (bits == 16) {
        for (uint32_t i = 0; i < dataBytes / 2; ++i) {
            double t = static_cast<double>(i / channels) / rate;
            double v = 12000.0 * std::sin(2 * 3.14159265358979 * (440.0 + 110.0 * (i % channels)) * t);
            w.I16(static_cast<int16_t>(std::lround(v)));
        }
        if (dataBytes % 2) w.U8(0x5A);
    } else {
        for (uint32_t i = 0; i < dataBytes; ++i) w.U8(static_cast<uint8_t>(i * 7));
    }
    return w.Take();
}

inline std::vector<int16_t> WavSamples(std::span<const uint8_t> wav, size_t dataBytes) {
    std::vector<int16_t> out(dataBytes / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(platform::LoadU16(wav.data() + 44 + 2 * i));
    return out;
}

struct SamplePack {
    std::vector<uint8_t> file;
    std::vector<std::vector<uint8_t>> sources;  // in entry order
};

// One entry of every method (the sound both coded and raw), a text long enough to wrap the scramble table.
inline SamplePack MakeSamplePack() {
    SamplePack pack;
    PackImageWriter writer;
    auto add = [&](std::string name, PackMethod method, std::vector<uint8_t> source, uint32_t time,
                   SoundEncoding sound = {}) {
        writer.Add(std::move(name), method, source, time, sound);
        pack.sources.push_back(std::move(source));
    };
    add("Rules\\stored.txt", PackMethod::Stored, Bytes("stored as it is"), 0x2A214C63u);
    add("Sounds\\shot.wav", PackMethod::Sound, MakeWav(1, 16, 5000), 0x2A214C64u, SoundEncoding{.adpcm = true});
    add("Texts\\texts.bin", PackMethod::Compressed, CompressibleText(3000), 0x2A214C65u);
    add("Maps\\m01\\map.txt", PackMethod::Scrambled, CompressibleText(6000, 7), 0x2A214C66u);
    add("Sounds\\Effects\\loop.wav", PackMethod::Sound, MakeWav(2, 8, 301), 0x2A214C67u,
        SoundEncoding{.loopStart = 10, .loopEnd = 200});
    pack.file = writer.Finish();
    return pack;
}

}  // namespace core::fixture

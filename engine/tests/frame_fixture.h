// Frame test helpers: random encoded frames of every letter (code sequences chosen at random, including the rare
// codes an encoder would not write), layer memory held in exactly sized blocks, and random screen pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/blit_common.h"
#include "engine/frame_formats.h"

namespace engine::testing {

using Rng = std::mt19937;

inline uint32_t Pick(Rng& rng, uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
}
inline bool Chance(Rng& rng, int percent) {
    return Pick(rng, 0, 99) < uint32_t(percent);
}

// A valid pixel of the format (5-5-5 pixels keep bit 15 clear).
inline uint16_t RandomPixel(Rng& rng, bool is565) {
    return uint16_t(Pick(rng, 0, is565 ? 0xFFFF : 0x7FFF));
}

inline std::vector<uint8_t> RandomRunStream(char letter, uint16_t width, uint16_t height, bool is565, Rng& rng) {
    std::vector<uint8_t> out;
    uint64_t total = uint64_t(width) * height;
    for (uint64_t done = 0; done < total;) {
        uint32_t rest = uint32_t(std::min<uint64_t>(total - done, 1000));
        uint32_t kind = Pick(rng, 0, 2);
        // Long runs now and then so that runs cross rows and clip edges.
        uint32_t cap = Chance(rng, 30) ? 127 : 9;
        if (letter == 'A') {
            if (kind == 0 && rest >= 128 && Chance(rng, 30)) {
                out.push_back(0);  // 128 transparent pixels
                done += 128;
            } else if (kind == 0) {
                uint32_t n = Pick(rng, 1, std::min(cap, rest));
                out.push_back(uint8_t(n));
                done += n;
            } else {
                uint16_t colour = RandomPixel(rng, is565);
                out.push_back(uint8_t(Pick(rng, 0x80, 0xFF)));  // bits 4..6 carry nothing
                out.push_back(uint8_t(colour));
                out.push_back(uint8_t(colour >> 8));
                ++done;
            }
        } else if (letter == 'X' || letter == 'C') {
            uint32_t n = Pick(rng, Chance(rng, 5) ? 0 : 1, std::min(kind == 0 ? cap : std::min(cap, 63u), rest));
            if (kind == 0) {
                out.push_back(uint8_t(n));
            } else if (kind == 1) {
                out.push_back(uint8_t(0x80 | n));
                out.push_back(uint8_t(Pick(rng, 0, 255)));
            } else {
                out.push_back(uint8_t(0xC0 | n));
                for (uint32_t i = 0; i < n; ++i) out.push_back(uint8_t(Pick(rng, 0, 255)));
            }
            done += n;
        } else {  // 'S', 'M'
            uint32_t n = Pick(rng, Chance(rng, 5) ? 0 : 1, std::min(cap, rest));
            out.push_back(uint8_t((kind ? 0x80 : 0) | n));
            done += n;
        }
    }
    return out;
}

inline std::vector<uint8_t> RandomBytes(uint16_t width, uint16_t height, Rng& rng) {
    std::vector<uint8_t> out(size_t(width) * height);
    for (uint8_t& b : out) b = Chance(rng, 30) ? 0 : uint8_t(Pick(rng, 1, 255));
    return out;
}

// A 'Z' row table whose rows cover the width, runs sometimes reaching past it.
inline std::vector<uint8_t> RandomDepthRows(uint16_t width, uint16_t height, Rng& rng) {
    std::vector<uint8_t> out(size_t(height) * 4);
    size_t table = out.size();
    for (uint32_t r = 0; r < height; ++r) {
        uint32_t at = uint32_t(out.size() - table);
        for (int i = 0; i < 4; ++i) out[4 * r + i] = uint8_t(at >> (8 * i));
        for (uint32_t c = 0; c < width;) {
            uint16_t word;
            if (Chance(rng, 35)) {
                uint32_t n = Chance(rng, 5) ? 0 : Pick(rng, 1, Chance(rng, 20) ? 255 : 12);
                word = uint16_t(n << 8);
                c += n;
            } else {
                word = uint16_t(Pick(rng, 1, 255) | (Pick(rng, 0, 255) << 8));
                ++c;
            }
            out.push_back(uint8_t(word));
            out.push_back(uint8_t(word >> 8));
        }
    }
    return out;
}

inline std::vector<uint8_t> RandomFrameData(char letter, uint16_t width, uint16_t height, bool is565, Rng& rng) {
    std::vector<uint8_t> data;
    if (letter == 'E' || letter == 'Q')
        data = RandomBytes(width, height, rng);
    else if (letter == 'Z')
        data = RandomDepthRows(width, height, rng);
    else
        data = RandomRunStream(letter, width, height, is565, rng);
    if (Chance(rng, 10)) data.push_back(uint8_t(Pick(rng, 0, 255)));  // bytes after the frame are allowed
    return data;
}

// Bytes in a block of exactly their size, so that the sanitizer sees any read past them.
struct ExactBytes {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    explicit ExactBytes(const std::vector<uint8_t>& v) : bytes(new uint8_t[v.size() ? v.size() : 1]), size(v.size()) {
        std::copy(v.begin(), v.end(), bytes.get());
    }
    const uint8_t* data() const { return bytes.get(); }
};

// Layer memory: a pixel plane and a z-plane below it in one exactly sized block.
struct TestPlanes {
    int32_t width, height, pitch, zOffset;
    std::vector<uint16_t> words;
    TestPlanes(int32_t w, int32_t h, int32_t padWords)
        : width(w), height(h), pitch((w + padWords) * 2), zOffset(pitch * h), words(size_t(w + padWords) * h * 2) {}
    uint16_t* pixels() { return words.data(); }
    uint16_t& Px(int32_t x, int32_t y) { return words[size_t(y) * (pitch / 2) + x]; }
    uint16_t& Z(int32_t x, int32_t y) { return words[size_t(zOffset / 2) + size_t(y) * (pitch / 2) + x]; }
};

// A w x h frame drawn at the top left corner of the planes, unclipped.
inline BlitPlacement Whole(const TestPlanes& t, uint16_t w, uint16_t h) {
    return {0, 0, w, h, 0, 0, 0, 0, t.width, t.height};
}

}  // namespace engine::testing

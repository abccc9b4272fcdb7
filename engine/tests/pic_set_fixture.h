// Picture-set test helpers: little-endian byte writers, set files put together from frames, and a game pack of
// files held in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_sources.h"

namespace engine::testing {

using Bytes = std::vector<uint8_t>;

inline void U16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void U32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A set file's header with no header text: type letter at 6, frame count at 7, first record at 9. Byte 2 is "."
// for the current format.
inline Bytes SetHeader(char letter, uint16_t count, bool current = true) {
    Bytes b{'x', 'x', uint8_t(current ? '.' : ','), 'x'};
    U16(b, 0);
    b.push_back(uint8_t(letter));
    U16(b, count);
    return b;
}

struct SetFrame {
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    std::vector<int16_t> hotSpots;  // the values after the offsets
    Bytes data;
};

// A whole set file; a frame gets an extra block when it has offsets or hot spots.
inline Bytes SetFile(char letter, const std::vector<SetFrame>& frames, bool current = true) {
    Bytes b = SetHeader(letter, uint16_t(frames.size()), current);
    for (const SetFrame& f : frames) {
        bool block = f.offsetX || f.offsetY || !f.hotSpots.empty();
        U16(b, uint16_t(block ? 4 + 2 * f.hotSpots.size() : 0));
        if (block) {
            U16(b, uint16_t(f.offsetX));
            U16(b, uint16_t(f.offsetY));
            for (int16_t v : f.hotSpots) U16(b, uint16_t(v));
        }
        U16(b, f.width);
        U16(b, f.height);
        U32(b, uint32_t(f.data.size()));
        b.insert(b.end(), f.data.begin(), f.data.end());
    }
    return b;
}

// The game pack while the object lives: the entries of `files`, nothing else.
class MemoryPack {
public:
    MemoryPack() {
        core::SetGamePakEntryReader([this](std::string_view name) -> core::EntryBytes {
            auto it = files.find(std::string(name));
            if (it == files.end()) return std::nullopt;
            return it->second;
        });
    }
    ~MemoryPack() { core::ResetTextSources(); }
    MemoryPack(const MemoryPack&) = delete;
    MemoryPack& operator=(const MemoryPack&) = delete;

    void Put(const std::string& name, std::string_view text) { files[name] = Bytes(text.begin(), text.end()); }

    std::map<std::string, Bytes> files;
};

}  // namespace engine::testing

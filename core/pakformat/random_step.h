// One step of the program's linear congruential generator, as a pure function: the random streams keep their
// seeds in it, and the scramble table is filled by it from a fixed seed.
#pragma once

#include <cstdint>

namespace core {

struct RandomDraw {
    uint32_t seed;   // the advanced seed
    uint32_t value;  // 0 .. range - 1 (0 for a range of 0)
};

// Advances the seed to seed * 134775813 + 1 (mod 2^32) and scales it to the range: the upper 32 bits of the
// 64-bit product of the new seed and the range.
constexpr RandomDraw RandomStep(uint32_t seed, uint32_t range) {
    uint32_t next = seed * 134775813u + 1u;
    return {next, static_cast<uint32_t>((static_cast<uint64_t>(next) * range) >> 32)};
}

}  // namespace core

/*
 * XORs data in place with a table that is generated once from a fixed seed and then shared by all
 * calls.
 */
#include "core/pakformat/scramble.h"

#include <algorithm>

#include "core/pakformat/random_step.h"

namespace core {

namespace {

std::array<uint8_t, ScrambleTableSize> MakeScrambleTable() {
    std::array<uint8_t, ScrambleTableSize> table{};
    uint32_t seed = ScrambleSeed;
    for (auto& byte : table) {
        // A range of 255 gives table bytes 0 to 254; another range would change the table and
        // spoil existing scrambled entries.
        RandomDraw draw = RandomStep(seed, 255);
        seed = draw.seed;
        byte = static_cast<uint8_t>(draw.value);
    }
    return table;
}

}  // namespace

const std::array<uint8_t, ScrambleTableSize>& ScrambleTable() {
    static const std::array<uint8_t, ScrambleTableSize> table = MakeScrambleTable();
    return table;
}

void Scramble(std::span<uint8_t> data) {
    const auto& table = ScrambleTable();
    for (size_t start = 0; start < data.size(); start += ScrambleTableSize) {
        // The last run may be shorter: 6000 bytes are handled as 5789 and 211.
        size_t count = std::min(ScrambleTableSize, data.size() - start);
        uint8_t* p = data.data() + start;
        for (size_t i = 0; i < count; ++i) p[i] ^= table[i];
    }
}

}  // namespace core

// Readers that several rules sections share: the nation word, the attack block and the hex list.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "world/rules_reader.h"
#include "world/shape.h"

namespace world {

// Nation numbers: 0 nature, 1 American, 2 Arabian, 3 Russian.
inline constexpr int32_t MaxNation = 3;

// One nation word: American 1, Arabian 2, Russian 3, Nature 0. Any other word raises "unknow nation " + the word
// (a plain error, without a line).
int32_t ReadNationWord(RulesSection& section);

// One attack of a human class, a building or a weapon.
struct AttackBlock {
    int32_t minRange = 0;
    int32_t range = 0;
    std::array<int32_t, 3> damage{};      // damage i at index i - 1
    std::array<int32_t, 3> efficiency{};  // efficiency i at index i - 1
    std::array<int32_t, 2> frequency{};   // shots in a burst, reload ticks
    // Animation bytes; the second is the attack's shot kind.
    std::array<uint8_t, 3> anim{};
};

// Reads an attack block up to END_OF_ATTACK into `block`. The minimal range, the range and the first two animation
// bytes start at 0; the other fields keep what they held. Keywords: MINMAX_RANGE min max, RANGE r, DAMAGE d1 d2 d3,
// EFF e1 e2 e3, FREQUENCY f1 f2, ANIM a1 a2 a3 (bytes). Any other raises "Unexpected identifier K in " + owner +
// " ATTACK" with the line; the owner is "PEOPLE CLASSES", "BUILDINGS" or "VEHICLES WEAPONS".
void ReadAttackBlock(RulesReader& reader, std::string_view owner, AttackBlock& block);

// A hex list: a count n, then n pairs (x, y), each -32768..32767, as a shape in the order given.
tshape ReadHexList(RulesSection& section);

}  // namespace world

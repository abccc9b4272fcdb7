// The scramble of stored pack entries: every byte XORed with a byte of a fixed table that restarts every
// ScrambleTableSize bytes. The same step scrambles and unscrambles.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

inline constexpr size_t ScrambleTableSize = 5789;

// Every pack this program writes and reads is scrambled from this seed; changing it makes existing scrambled
// entries unreadable.
inline constexpr uint32_t ScrambleSeed = 0x5EC7A11Du;

// The table: ScrambleTableSize draws of range 255 from ScrambleSeed, made on first use.
const std::array<uint8_t, ScrambleTableSize>& ScrambleTable();

// XORs byte i of `data` with table byte i mod ScrambleTableSize.
void Scramble(std::span<uint8_t> data);

}  // namespace core

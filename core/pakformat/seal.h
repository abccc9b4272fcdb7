// The seal of compressed pack entries: the first 32-bit word of the zlib stream is XORed with the CRC-32 of the
// rest of the stream. The bytes the CRC covers do not change, so the same step seals and unseals.
#pragma once

#include <cstdint>
#include <span>

namespace core {

// Seals or unseals `stream` in place; a stream of 4 bytes or less is left as it is.
void ToggleBlockSeal(std::span<uint8_t> stream);

}  // namespace core

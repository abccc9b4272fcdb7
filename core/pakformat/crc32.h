// The one CRC-32 of the program (the reflected 0xEDB88320 polynomial): pack seals, packet seals and the patcher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace core {

// CRC-32 of `data`, continuing from `crc` (0 to start). Crc32 of "123456789" is 0xCBF43926.
uint32_t Crc32(std::span<const uint8_t> data, uint32_t crc = 0);
inline uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0) {
    return Crc32(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size), crc);
}

}  // namespace core

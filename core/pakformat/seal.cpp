/*
 * Applies the seal as an XOR on the one word its CRC leaves out.
 */
#include "core/pakformat/seal.h"

#include "core/pakformat/crc32.h"
#include "platform/byte_io.h"

namespace core {

void ToggleBlockSeal(std::span<uint8_t> stream) {
    if (stream.size() <= 4) return;
    uint32_t crc = Crc32(stream.subspan(4));
    platform::StoreU32(stream.data(), platform::LoadU32(stream.data()) ^ crc);
}

}  // namespace core

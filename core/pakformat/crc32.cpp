#include "core/pakformat/crc32.h"

#include <zlib.h>

namespace core {

uint32_t Crc32(std::span<const uint8_t> data, uint32_t crc) {
    // zlib takes the length as a 32-bit count: feed it in pieces.
    const uint8_t* p = data.data();
    size_t left = data.size();
    uLong value = crc;
    while (left > 0) {
        uInt piece = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
        value = crc32(value, p, piece);
        p += piece;
        left -= piece;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace core

/*
 * Converts rows of pixels between 8-bit palette, 24-bit, 32-bit and the two 16-bit formats. Each
 * public row function picks a loop template and gives it the conversion of one pixel as a template
 * argument, so the choice is made at compile time. The loops walk byte pointers and keep no state;
 * the caller provides buffers long enough for the count.
 */
#include "engine/row_convert.h"

#include <cstring>

#include "engine/pixel_format.h"

namespace engine {

namespace {

// Copying bytes allows any address, aligned or not; the value has the machine's own byte order.
uint16_t Read16(const uint8_t* at) {
    uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

uint32_t Read32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

void Write16(uint8_t* at, uint16_t value) {
    std::memcpy(at, &value, 2);
}

void Write32(uint8_t* at, uint32_t value) {
    std::memcpy(at, &value, 4);
}

// Three bytes (blue, green, red) to 16 bits.
template <uint16_t (*Pack)(uint8_t, uint8_t, uint8_t)>
void Row24(const void* source, void* destination, int32_t count) {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    // Each pixel is read before its shorter result is written, so a row may be converted in place
    // from its start.
    for (int32_t i = 0; i < count; ++i, in += 3, out += 2) Write16(out, Pack(in[2], in[1], in[0]));
}

template <uint16_t (*Pack)(uint8_t, uint8_t, uint8_t)>
void RowPal8(const void* source, void* destination, int32_t count, const uint8_t* palette) {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i, out += 2) {
        // Palette entries are three bytes, blue first: index 2 takes bytes 6 to 8. The output is
        // longer than the input, so the rows must not overlap.
        const uint8_t* entry = palette + in[i] * 3;
        Write16(out, Pack(entry[2], entry[1], entry[0]));
    }
}

uint16_t Pixel32To565(uint32_t pixel) {
    return RGBTo565(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel));
}

uint16_t Pixel32To555(uint32_t pixel) {
    // The lowest bit of the top byte becomes bit 15: 0xFF sets it, 0x80 does not.
    return static_cast<uint16_t>(
        RGBTo555(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)) |
        ((pixel >> 24) & 1) << 15);
}

template <uint16_t (*Convert)(uint32_t)>
void Row32(const void* source, void* destination, uint8_t* alpha, int32_t count) {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i, in += 4, out += 2) {
        const uint32_t pixel = Read32(in);
        Write16(out, Convert(pixel));
        // The top byte is kept only when the caller gives an array, which needs one byte per
        // pixel.
        if (alpha) alpha[i] = static_cast<uint8_t>(pixel >> 24);
    }
}

template <uint32_t (*Convert)(uint16_t)>
void Row16To32(const void* source, void* destination, int32_t count) {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    // Two bytes become four, so writing over the source would destroy pixels not yet read.
    for (int32_t i = 0; i < count; ++i, in += 2, out += 4) Write32(out, Convert(Read16(in)));
}

uint32_t Pixel565To32(uint16_t p) {
    // The free low bits are filled with ones: red 31 becomes 255, but 0 becomes 7, so black comes
    // out as 0x070307. The top byte is 0.
    const uint32_t red = (p >> 11) << 3 | 7, green = ((p >> 5) & 63) << 2 | 3, blue = (p & 31) << 3 | 7;
    return red << 16 | green << 8 | blue;
}

uint32_t Pixel555To32(uint16_t p) {
    const uint32_t red = ((p >> 10) & 31) << 3 | 7, green = ((p >> 5) & 31) << 3 | 7, blue = (p & 31) << 3 | 7;
    return red << 16 | green << 8 | blue;
}

template <uint16_t (*Convert)(uint16_t)>
void Row16To16(const void* source, void* destination, int32_t byteCount) {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    // The length is in bytes here, not pixels: 1280 converts 640 pixels, and an odd last byte is
    // left alone.
    for (int32_t i = 0; i < byteCount / 2; ++i, in += 2, out += 2) Write16(out, Convert(Read16(in)));
}

uint16_t Pixel555To565(uint16_t p) {
    // Red and green move up one bit and green's new lowest bit is 0, so 0x7FFF becomes 0xFFDF. Bit
    // 15 is dropped.
    return static_cast<uint16_t>((p & 0x7FE0) << 1 | (p & 0x1F));
}

uint16_t Pixel565To555(uint16_t p) {
    // Green loses its lowest bit, so 0xFFFF taken to 555 and back ends as 0xFFDF.
    return static_cast<uint16_t>((p >> 1 & 0x7FE0) | (p & 0x1F));
}

}  // namespace

uint16_t RGBTo16(uint32_t colour) {
    const auto r = static_cast<uint8_t>(colour >> 16), g = static_cast<uint8_t>(colour >> 8);
    const auto b = static_cast<uint8_t>(colour);
    // The format is looked up at each call, so a colour converted earlier does not follow a change
    // of ScreenIs565.
    return ScreenIs565 ? RGBTo565(r, g, b) : RGBTo555(r, g, b);
}

void RowPal8To565(const void* source, void* destination, int32_t count, const uint8_t* palette) {
    RowPal8<RGBTo565>(source, destination, count, palette);
}
void RowPal8To555(const void* source, void* destination, int32_t count, const uint8_t* palette) {
    RowPal8<RGBTo555>(source, destination, count, palette);
}
void Row24To565(const void* source, void* destination, int32_t count) {
    Row24<RGBTo565>(source, destination, count);
}
void Row24To555(const void* source, void* destination, int32_t count) {
    Row24<RGBTo555>(source, destination, count);
}
void Row32To565(const void* source, void* destination, int32_t count) {
    Row32<Pixel32To565>(source, destination, nullptr, count);
}
void Row32To555(const void* source, void* destination, int32_t count) {
    Row32<Pixel32To555>(source, destination, nullptr, count);
}
void Row32To565Alpha(const void* source, void* destination, uint8_t* alpha, int32_t count) {
    Row32<Pixel32To565>(source, destination, alpha, count);
}
void Row32To555Alpha(const void* source, void* destination, uint8_t* alpha, int32_t count) {
    Row32<Pixel32To555>(source, destination, alpha, count);
}
void Row565To32(const void* source, void* destination, int32_t count) {
    Row16To32<Pixel565To32>(source, destination, count);
}
void Row555To32(const void* source, void* destination, int32_t count) {
    Row16To32<Pixel555To32>(source, destination, count);
}
void Row555To565(const void* source, void* destination, int32_t byteCount) {
    Row16To16<Pixel555To565>(source, destination, byteCount);
}
void Row565To555(const void* source, void* destination, int32_t byteCount) {
    Row16To16<Pixel565To555>(source, destination, byteCount);
}

}  // namespace engine

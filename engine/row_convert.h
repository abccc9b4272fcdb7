// 0xRRGGBB colours to screen pixels, and rows of pixels from one format to another, for the image loader and the
// screenshot writer. Rows are read and written as bytes in the machine's order (little-endian), so they may start at
// any byte. 32-bit pixels are 0xAARRGGBB (in bytes: blue, green, red, the fourth); 24-bit pixels and palette entries
// are three bytes: blue, green, red. A count below 1 (below 2 for the byte counts) converts nothing.
#pragma once

#include <cstdint>

namespace engine {

// 0xRRGGBB (the top byte ignored) to the screen's format of ScreenIs565, dropping the low bits of each channel.
uint16_t RGBTo16(uint32_t colour);

// Indices through a colour map of 256 three-byte entries.
void RowPal8To565(const void* source, void* destination, int32_t count, const uint8_t* palette);
void RowPal8To555(const void* source, void* destination, int32_t count, const uint8_t* palette);
void Row24To565(const void* source, void* destination, int32_t count);
void Row24To555(const void* source, void* destination, int32_t count);
void Row32To565(const void* source, void* destination, int32_t count);
// Bit 15 takes the lowest bit of the fourth byte.
void Row32To555(const void* source, void* destination, int32_t count);
// As the plain ones; the fourth byte of each pixel goes to the alpha row.
void Row32To565Alpha(const void* source, void* destination, uint8_t* alpha, int32_t count);
void Row32To555Alpha(const void* source, void* destination, uint8_t* alpha, int32_t count);
// To 0x00RRGGBB: each channel shifted to the top of its byte with the bits below set.
void Row565To32(const void* source, void* destination, int32_t count);
void Row555To32(const void* source, void* destination, int32_t count);
// Red and green move up a bit, the new low green bit 0; the count is in bytes, two a pixel.
void Row555To565(const void* source, void* destination, int32_t byteCount);
// Red and green move down a bit, dropping the low green bit; the count is in bytes.
void Row565To555(const void* source, void* destination, int32_t byteCount);

}  // namespace engine

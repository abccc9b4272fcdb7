// Bitmap pictures read from packs: uncompressed BMP files of 8 bits with a palette or of 24 bits, kept at their own
// depth. Drawing code copies their rows into layers or converts them to the screen's pixel format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace core {

class TPak;

struct BitmapColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const BitmapColor&) const = default;
};

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    int bitsPerPixel = 0;              // 8: one palette index a pixel; 24: blue, green, red bytes
    std::vector<BitmapColor> palette;  // 8 bits: the file's colours, at most 256 (indices past them have none)
    std::vector<uint8_t> pixels;       // rows from the top down, RowBytes() each, no padding

    size_t RowBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel / 8); }
    uint8_t* ScanLine(int32_t row) { return pixels.data() + static_cast<size_t>(row) * RowBytes(); }
    const uint8_t* ScanLine(int32_t row) const { return pixels.data() + static_cast<size_t>(row) * RowBytes(); }
};

// The picture of a BMP file: a 14-byte file header ("BM", pixel data offset), an information header of at least 40
// bytes with one plane, no compression and 8 or 24 bits a pixel, then for 8 bits the palette (its colour count, 0
// meaning 256), and rows padded to 4 bytes, from the bottom up unless the height is negative. None for any other
// form, or when the palette or the rows pass the end of the bytes.
std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> file);

// Reads the whole entry and loads the picture from its bytes into `bitmap`. A missing entry, one without bytes or
// bytes of any other form raise PakError "Cannot load bitmap " + name; `bitmap` is then left as it was.
void LoadBitmap(TPak& pak, Bitmap& bitmap, std::string_view name);

}  // namespace core

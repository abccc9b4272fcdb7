// The art tools' own TGA codec: pictures in and out as 8-bit RGBA.
//
// Read: uncompressed images with 8-bit indices into a colour map of 3-byte entries (image type 1), and true-colour
// images of 16 bits (5-5-5, the top bit not read), 24 bits (BGR) and 32 bits (BGRA) (image type 2). The ID field and
// the colour map's first index are honoured, and so is the top-to-bottom row order mark; images of any other kind
// are refused with the reason. Pictures without alpha read as opaque (alpha 255); 5-bit channels are widened to 8
// bits (the top bits repeated below), so white stays white.
//
// Written: image type 2 at 16 (5-5-5, top bit 0), 24 or 32 bits, ID length 0, no colour map, rows bottom-up: the
// form the game reads (pixels from byte 18, rows bottom-up).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace art {

struct RgbaPixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const RgbaPixel&, const RgbaPixel&) = default;
};

// A picture in raster order (row 0 at the top).
struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<RgbaPixel> pixels;

    RgbaImage() = default;
    RgbaImage(int32_t w, int32_t h, RgbaPixel fill = {}) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    RgbaPixel& At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const RgbaPixel& At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Raises EArtError "<name>: <reason>" for an image it does not read, one without pixels, or one shorter than its
// header says.
RgbaImage ReadTga(std::span<const uint8_t> bytes, const std::string& name);
// ReadTga of a file on disk; a file that cannot be read raises its FileError.
RgbaImage ReadTgaFile(const std::filesystem::path& path);

// Bits 16, 24 or 32; raises EArtError for other depths and for sizes a TGA cannot hold (0 or above 65535).
std::vector<uint8_t> WriteTga(const RgbaImage& image, int bitsPerPixel);
// WriteTga into a file (made whole or not at all), making its folder.
void WriteTgaFile(const std::filesystem::path& path, const RgbaImage& image, int bitsPerPixel);

}  // namespace art

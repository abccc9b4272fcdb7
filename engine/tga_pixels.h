// TGA images of the game pack as 16-bit pixels: where an interface picture's name leads, the header check, the
// conversion into rows of screen pixels, and a picture loaded into a layer of its own.
//
// Our images are uncompressed with the pixels from byte 18 (the ID length is not read), rows bottom-up unless bit
// 0x20 of byte 17 says the top row comes first, the width at byte 12, the height at byte 14 (unsigned 16-bit each)
// and the bits per pixel at byte 16: 8 (indices into a map of 256 three-byte blue, green, red entries that precedes
// the pixels), 16 (5-5-5), 24 (blue, green, red) or 32 (blue, green, red, alpha).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/layer.h"

namespace engine {

// The bytes of the header and the colour map before the pixels.
inline constexpr size_t TgaHeaderSize = 18;
inline constexpr size_t TgaColourMapSize = 768;
// The bit of the image descriptor (byte 17) of an image stored top row first.
inline constexpr uint8_t TgaTopRowFirst = 0x20;

// An image whose header has been checked against its bytes.
struct TgaImage {
    std::string name;
    std::vector<uint8_t> bytes;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    bool topRowFirst = false;  // bit 0x20 of the image descriptor
};

// Checks the header against the bytes before anything reads a pixel. Raises platform::Error with "Cannot create
// image. Invalid dimensions: " + width + "x" + height for a width or height of 0, and "Invalid TGA image " + name for
// fewer than 18 bytes, a depth other than 8, 16, 24 or 32, or fewer bytes than the header and its pixels take.
TgaImage CheckTgaImage(std::vector<uint8_t> bytes, std::string name);
// Reads the entry `path` of the game pack and checks it; a missing entry raises "Cannot load " + path.
TgaImage ReadTgaImage(const std::string& path);

// A name beginning with "|" is taken literally without it; an absolute path as it is; any other name below
// "interface\".
std::string ResolveImagePath(std::string_view name);

// Converts the image into `destination` (height rows, `pitch` bytes apart, 0 = top): each row is zeroed over the whole
// pitch, gets the source row height - 1 - i (row i for a top-row-first image) in the screen's format of ScreenIs565,
// and every pixel of it then goes
// through ApplyGamma. 16-bit words are taken as they are on a 5-5-5 screen. For a 32-bit image with `alpha` (width x
// height bytes) the alpha bytes go to its rows. The pitch must hold the width.
void TgaToPixels16(const TgaImage& image, uint16_t* destination, int32_t pitch, uint8_t* alpha);

// The image at ResolveImagePath(name) in a new 16-bit layer of its size: pitch 2 x width, no z-plane, clip all 0, not
// listed in the layer log; free_layer frees it.
TLayer* LoadImageToLayer(std::string_view name);

}  // namespace engine

/*
 * Turns TGA bytes into an RGBA picture and back. Reading goes in stages: the header fields are
 * taken in file order, a kind that cannot be decoded is refused with an EArtError, the byte counts
 * are checked against the real size, and only then is the picture allocated and filled. Writing
 * checks depth and size, then puts out the header and the rows bottom-up, in a form ReadTga takes
 * back. The two file functions add the disk access around these; no state is kept between calls.
 */
#include "tools/art/art_tga.h"

#include <string>

#include "engine/tga_pixels.h"
#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "tools/art/art_error.h"

namespace art {
namespace {

using engine::TgaHeaderSize;
constexpr uint8_t TgaColorMapped = 1;
constexpr uint8_t TgaTrueColor = 2;
constexpr uint8_t TgaTopToBottom = 0x20;
constexpr uint8_t TgaRightToLeft = 0x10;

// The top three of the five bits are repeated below them, so both ends of the range stay exact: 31
// gives 248 | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
uint8_t WidenFive(uint32_t value) {
    return uint8_t((value << 3) | (value >> 2));
}

std::string TgaKindText(uint8_t type) {
    switch (type) {
        case 0: return "an image without pixels (type 0)";
        case 3: return "a grey-scale image (type 3)";
        case 9:
        case 10:
        case 11: return "a run-length compressed image (type " + std::to_string(type) + ")";
        default: return "an image of type " + std::to_string(type);
    }
}

}  // namespace

RgbaImage ReadTga(std::span<const uint8_t> bytes, const std::string& name) {
    auto refuse = [&name](const std::string& why) -> void { throw EArtError(name + ": " + why); };
    // Comes before any field is taken, so the fixed header reads below cannot run out of bytes.
    if (bytes.size() < TgaHeaderSize) refuse("the file ends inside the TGA header");
    platform::ByteReader in(bytes, name);
    const uint8_t idLength = in.U8();
    const uint8_t mapType = in.U8();
    const uint8_t type = in.U8();
    const uint16_t mapFirst = in.U16();
    const uint16_t mapLength = in.U16();
    const uint8_t mapEntryBits = in.U8();
    in.Skip(4);  // the image's origin on a screen
    const uint16_t width = in.U16();
    const uint16_t height = in.U16();
    const uint8_t bits = in.U8();
    const uint8_t descriptor = in.U8();

    if (type != TgaColorMapped && type != TgaTrueColor)
        refuse("not read: " + TgaKindText(type) + "; only uncompressed colour-mapped and true-colour images are");
    if (type == TgaColorMapped && (bits != 8 || mapType != 1 || mapEntryBits != 24))
        refuse("not read: a colour-mapped image of " + std::to_string(bits) + "-bit pixels and " +
               std::to_string(mapEntryBits) + "-bit colours; only 8-bit pixels into 24-bit colours are");
    if (type == TgaTrueColor && bits != 16 && bits != 24 && bits != 32)
        refuse("not read: a true-colour image of " + std::to_string(bits) +
               " bits per pixel; only 16, 24 and 32 bits are");
    if (descriptor & TgaRightToLeft) refuse("not read: rows stored right to left");
    if (width == 0 || height == 0)
        refuse("the image has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");

    // A true-colour file may carry a colour map as well; its bytes count here so that the pixels
    // are found behind it. Entry bits round up to whole bytes: a 15-bit entry takes 2.
    const size_t mapBytes = mapType == 1 ? size_t(mapLength) * ((mapEntryBits + 7) / 8) : 0;
    const size_t pixelBytes = size_t(width) * height * (bits / 8);
    const size_t available = bytes.size() - TgaHeaderSize;
    const size_t needed = TgaHeaderSize + idLength + mapBytes + pixelBytes;
    // Must stay ahead of the allocation: a short file whose header claims a huge picture is
    // refused without claiming that memory. Bytes left over after the pixels are accepted.
    if (available < size_t(idLength) + mapBytes + pixelBytes)
        refuse(std::string("the file ends inside its ") + (available < idLength + mapBytes ? "colour map" : "pixels") +
               " (" + std::to_string(bytes.size()) + " bytes of " + std::to_string(needed) + ")");
    in.Skip(idLength);
    std::span<const uint8_t> map = in.Bytes(mapBytes);
    std::span<const uint8_t> data = in.Bytes(pixelBytes);

    RgbaImage image(width, height);
    const bool topDown = (descriptor & TgaTopToBottom) != 0;
    const size_t step = bits / 8;
    for (int32_t row = 0; row < height; ++row) {
        // Without the top-to-bottom mark the last picture row is stored first: at height 4,
        // picture row 0 comes from stored row 3.
        const size_t stored = topDown ? size_t(row) : size_t(height - 1 - row);
        const uint8_t* p = data.data() + stored * width * step;
        for (int32_t column = 0; column < width; ++column, p += step) {
            RgbaPixel& out = image.At(column, row);
            out.a = 255;
            switch (bits) {
                case 8: {
                    // The first entry of the map stands for index mapFirst. With mapFirst 16 and
                    // mapLength 8 the valid indices are 16 to 23, and index 18 reads entry 2.
                    if (p[0] < mapFirst || p[0] - mapFirst >= mapLength)
                        refuse("pixel " + std::to_string(column) + ", " + std::to_string(row) + " has index " +
                               std::to_string(p[0]) + ", outside the colour map");
                    const uint8_t* entry = map.data() + size_t(p[0] - mapFirst) * 3;
                    out.b = entry[0];
                    out.g = entry[1];
                    out.r = entry[2];
                    break;
                }
                case 16: {
                    const uint16_t word = platform::LoadU16(p);
                    out.r = WidenFive((word >> 10) & 31);
                    out.g = WidenFive((word >> 5) & 31);
                    out.b = WidenFive(word & 31);
                    break;
                }
                default:
                    out.b = p[0];
                    out.g = p[1];
                    out.r = p[2];
                    // The fourth byte is taken as alpha without looking at the alpha bit count in
                    // the descriptor, so zeros there read as fully transparent.
                    if (bits == 32) out.a = p[3];
                    break;
            }
        }
    }
    return image;
}

RgbaImage ReadTgaFile(const std::filesystem::path& path) {
    return ReadTga(platform::ReadFileBytes(path), path.string());
}

std::vector<uint8_t> WriteTga(const RgbaImage& image, int bitsPerPixel) {
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        throw EArtError("a TGA image of " + std::to_string(bitsPerPixel) + " bits per pixel is not written");
    if (image.width < 1 || image.height < 1 || image.width > 0xFFFF || image.height > 0xFFFF)
        throw EArtError("a TGA image cannot be " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                        " pixels");
    platform::ByteWriter out;
    out.U8(0);  // no ID field
    out.U8(0);  // no colour map
    out.U8(TgaTrueColor);
    out.Zeros(5);  // colour map fields
    out.Zeros(4);  // origin
    out.U16(uint16_t(image.width));
    out.U16(uint16_t(image.height));
    out.U8(uint8_t(bitsPerPixel));
    // The low four bits hold the number of alpha bits. The top-to-bottom bit (0x20) stays clear,
    // which has to agree with the row loop below.
    out.U8(bitsPerPixel == 32 ? 8 : 0);  // alpha bits; rows bottom-up
    for (int32_t row = image.height - 1; row >= 0; --row)
        for (int32_t column = 0; column < image.width; ++column) {
            const RgbaPixel& p = image.At(column, row);
            if (bitsPerPixel == 16) {
                // The low three bits of each channel are dropped, and alpha is lost. A colour that
                // came from WidenFive survives the round trip (132 to 16 to 132); another may
                // shift a little (100 to 12 to 99).
                out.U16(uint16_t(((p.r >> 3) << 10) | ((p.g >> 3) << 5) | (p.b >> 3)));
                continue;
            }
            out.U8(p.b);
            out.U8(p.g);
            out.U8(p.r);
            if (bitsPerPixel == 32) out.U8(p.a);
        }
    return out.Take();
}

void WriteTgaFile(const std::filesystem::path& path, const RgbaImage& image, int bitsPerPixel) {
    // Encoded before the disk is touched, so an image that is refused leaves no new folder behind.
    std::vector<uint8_t> bytes = WriteTga(image, bitsPerPixel);
    // A bare file name has no parent path, and there is then no folder to make.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    platform::WriteFileAtomic(path, bytes);
}

}  // namespace art

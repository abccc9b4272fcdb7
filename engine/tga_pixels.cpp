/*
 * Turns a TGA picture from the game pack into rows of 16-bit screen pixels, either in a buffer the
 * caller owns or in a new layer. LoadImageToLayer runs the whole path: name to pack path, pack
 * entry to checked image, checked image to pixels. The header check is what lets the conversion
 * index the bytes without bounds tests, so an image should reach TgaToPixels16 through
 * CheckTgaImage. The pixel format is that of ScreenIs565 at the time of the conversion.
 */
#include "engine/tga_pixels.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/path_services.h"
#include "core/text_sources.h"
#include "engine/gamma.h"
#include "engine/pixel_format.h"
#include "engine/row_convert.h"
#include "platform/error.h"

namespace engine {

namespace {

// Low byte first: 0x40, 0x01 gives 320. The caller must have made sure that at + 1 lies inside the
// bytes.
uint16_t TgaWord(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

TgaImage CheckTgaImage(std::vector<uint8_t> bytes, std::string name) {
    if (bytes.size() < TgaHeaderSize) throw platform::Error("Invalid TGA image " + name);
    TgaImage image;
    image.width = TgaWord(bytes, 12);
    image.height = TgaWord(bytes, 14);
    image.bitsPerPixel = bytes[16];
    image.topRowFirst = (bytes[17] & TgaTopRowFirst) != 0;
    if (image.width == 0 || image.height == 0) {
        throw platform::Error("Cannot create image. Invalid dimensions: " + std::to_string(image.width) + "x" +
                              std::to_string(image.height));
    }
    const int32_t depth = image.bitsPerPixel;
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) throw platform::Error("Invalid TGA image " + name);
    // Widened to size_t before multiplying, so the product of two 16-bit sides is not worked out
    // in int. An 8-bit image of 320 x 200 needs 18 + 768 + 64000 = 64786 bytes; spare bytes after
    // the pixels are accepted.
    const size_t pixelBytes = static_cast<size_t>(image.width) * image.height * (depth / 8);
    const size_t needed = TgaHeaderSize + (depth == 8 ? TgaColourMapSize : 0) + pixelBytes;
    if (bytes.size() < needed) throw platform::Error("Invalid TGA image " + name);
    image.bytes = std::move(bytes);
    image.name = std::move(name);
    return image;
}

TgaImage ReadTgaImage(const std::string& path) {
    core::EntryBytes bytes = core::ReadGamePakEntry(path);
    if (!bytes) throw platform::Error("Cannot load " + path);
    return CheckTgaImage(std::move(*bytes), path);
}

std::string ResolveImagePath(std::string_view name) {
    // "|art\a.tga" gives "art\a.tga", while plain "a.tga" gives "interface\a.tga".
    if (!name.empty() && name.front() == '|') return std::string(name.substr(1));
    if (core::IsAbsolutePath(name)) return std::string(name);
    return "interface\\" + std::string(name);
}

void TgaToPixels16(const TgaImage& image, uint16_t* destination, int32_t pitch, uint8_t* alpha) {
    const int32_t width = image.width, height = image.height, depth = image.bitsPerPixel;
    const uint8_t* map = image.bytes.data() + TgaHeaderSize;
    const uint8_t* pixels = map + (depth == 8 ? TgaColourMapSize : 0);
    const size_t sourcePitch = static_cast<size_t>(width) * (depth / 8);
    const bool is565 = ScreenIs565;
    for (int32_t i = 0; i < height; ++i) {
        auto* row =
            reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(destination) + static_cast<size_t>(i) * pitch);
        std::memset(row, 0, static_cast<size_t>(pitch));
        // With 200 rows stored bottom-up, row 0 of the destination takes source row 199.
        const int32_t sourceRow = image.topRowFirst ? i : height - 1 - i;
        const uint8_t* source = pixels + static_cast<size_t>(sourceRow) * sourcePitch;
        switch (depth) {
            case 8:
                if (is565)
                    RowPal8To565(source, row, width, map);
                else
                    RowPal8To555(source, row, width, map);
                break;
            case 16:
                // Row555To565 is given width * 2, where the other converters get the width in
                // pixels.
                if (is565)
                    Row555To565(source, row, width * 2);
                else
                    std::memcpy(row, source, sourcePitch);
                break;
            case 24:
                if (is565)
                    Row24To565(source, row, width);
                else
                    Row24To555(source, row, width);
                break;
            default: {
                // Alpha rows are packed width bytes apart whatever the pitch, in the same top-down
                // order as the pixels. Other depths leave the alpha buffer untouched.
                uint8_t* alphaRow = alpha ? alpha + static_cast<size_t>(i) * width : nullptr;
                if (is565)
                    Row32To565Alpha(source, row, alphaRow, width);
                else
                    Row32To555Alpha(source, row, alphaRow, width);
                break;
            }
        }
        for (int32_t x = 0; x < width; ++x) ApplyGamma(row[x]);
    }
}

TLayer* LoadImageToLayer(std::string_view name) {
    const TgaImage image = ReadTgaImage(ResolveImagePath(name));
    const size_t bytes = static_cast<size_t>(image.width) * image.height * 2;
    // Held by a unique_ptr until the end, so the throw below frees the layer object.
    auto layer = std::make_unique<TLayer>();
    layer->width = image.width;
    layer->height = image.height;
    layer->pitch = image.width * 2;
    layer->is565 = ScreenIs565;
    // Needs no clearing: the pitch is exactly the width, and the conversion writes the whole of
    // each row.
    layer->pixels = static_cast<uint16_t*>(std::malloc(bytes));
    if (!layer->pixels) throw std::bad_alloc();
    layer->memory = static_cast<int32_t>(sizeof(TLayer) + bytes);
    TgaToPixels16(image, layer->pixels, layer->pitch, nullptr);
    return layer.release();
}

}  // namespace engine

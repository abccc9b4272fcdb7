// The art tools' TGA codec: what it writes byte for byte, what it reads, and what it refuses.
#include "tools/art/art_tga.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/art/art_error.h"

namespace art {
namespace {

using TgaBytes = std::vector<uint8_t>;

// The picture of the writer's cases, top row first.
RgbaImage TwoByTwo() {
    RgbaImage image(2, 2);
    image.At(0, 0) = {0x12, 0x34, 0x56, 0xFF};
    image.At(1, 0) = {0xFF, 0x00, 0x80, 0x40};
    image.At(0, 1) = {0x00, 0xFF, 0x00, 0x00};
    image.At(1, 1) = {0xF8, 0xF8, 0xF8, 0x80};
    return image;
}

// Each depth: the bytes written by hand (header, then the bottom row first) and what reading them gives back.
TEST(ArtTga, TwoByTwoInEachDepth) {
    struct Case {
        int bits;
        TgaBytes bytes;
        std::vector<RgbaPixel> readBack;  // raster order
    };
    const std::vector<Case> cases = {
        {16,
         {0,    0,    2,    0,    0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 16, 0,  // header
          0xE0, 0x03, 0xFF, 0x7F,                                             // bottom row: 0-31-0, 31-31-31
          0xCA, 0x08, 0x10, 0x7C},                                            // top row: 2-6-10, 31-0-16
         // Five bits widened, alpha opaque.
         {{0x10, 0x31, 0x52, 255}, {0xFF, 0x00, 0x84, 255}, {0x00, 0xFF, 0x00, 255}, {0xFF, 0xFF, 0xFF, 255}}},
        {24,
         {0,    0,    2,    0,    0,    0,    0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0,  // header
          0x00, 0xFF, 0x00, 0xF8, 0xF8, 0xF8,                                       // bottom row, blue green red
          0x56, 0x34, 0x12, 0x80, 0x00, 0xFF},                                      // top row
         {{0x12, 0x34, 0x56, 255}, {0xFF, 0x00, 0x80, 255}, {0x00, 0xFF, 0x00, 255}, {0xF8, 0xF8, 0xF8, 255}}},
        {32,
         {0,    0,    2,    0,    0,    0,    0,    0,    0, 0, 0, 0, 2, 0, 2, 0, 32, 8,  // header: eight alpha bits
          0x00, 0xFF, 0x00, 0x00, 0xF8, 0xF8, 0xF8, 0x80,   // bottom row, blue green red alpha
          0x56, 0x34, 0x12, 0xFF, 0x80, 0x00, 0xFF, 0x40},  // top row
         TwoByTwo().pixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(WriteTga(TwoByTwo(), c.bits), c.bytes);
        RgbaImage read = ReadTga(c.bytes, "t.tga");
        EXPECT_EQ(read.width, 2);
        EXPECT_EQ(read.height, 2);
        EXPECT_EQ(read.pixels, c.readBack);
    }
}

// An 18-byte header: ID length, colour map type, image type, map first index, map length, map entry bits, width,
// height, bits per pixel, descriptor.
TgaBytes TgaHeaderBytes(uint8_t idLength, uint8_t mapType, uint8_t type, uint16_t mapFirst, uint16_t mapLength,
                        uint8_t mapBits, uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor) {
    return {idLength,
            mapType,
            type,
            uint8_t(mapFirst),
            uint8_t(mapFirst >> 8),
            uint8_t(mapLength),
            uint8_t(mapLength >> 8),
            mapBits,
            0,
            0,
            0,
            0,
            uint8_t(w),
            uint8_t(w >> 8),
            uint8_t(h),
            uint8_t(h >> 8),
            bits,
            descriptor};
}

TgaBytes Join(TgaBytes a, const TgaBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The map of 256 entries whose entry i is red 7, green 255 - i, blue i (stored blue, green, red).
TgaBytes RampMap() {
    TgaBytes map;
    for (int i = 0; i < 256; ++i) map.insert(map.end(), {uint8_t(i), uint8_t(255 - i), 7});
    return map;
}

// Forms other programs write: an ID field, a colour map (also one starting past index 0), rows stored top down.
TEST(ArtTga, ReadsTheUncompressedForms) {
    struct Case {
        const char* what;
        TgaBytes bytes;
        int32_t width, height;
        std::vector<RgbaPixel> pixels;
    };
    const std::vector<Case> cases = {
        {"8-bit indices after an ID field",
         Join(Join(Join(TgaHeaderBytes(3, 1, 1, 0, 256, 24, 2, 1, 8, 0), {'a', 'b', 'c'}), RampMap()), {0x05, 0xFA}),
         2,
         1,
         {{7, 250, 5, 255}, {7, 5, 250, 255}}},
        {"a colour map from index 10",
         Join(TgaHeaderBytes(0, 1, 1, 10, 2, 24, 2, 1, 8, 0), {1, 2, 3, 4, 5, 6, 0x0B, 0x0A}),
         2,
         1,
         {{6, 5, 4, 255}, {3, 2, 1, 255}}},
        {"rows stored top down",
         Join(TgaHeaderBytes(0, 0, 2, 0, 0, 0, 1, 2, 24, 0x20), {1, 2, 3, 4, 5, 6}),
         1,
         2,
         {{3, 2, 1, 255}, {6, 5, 4, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RgbaImage read = ReadTga(c.bytes, "t.tga");
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.pixels, c.pixels);
    }
}

TEST(ArtTga, RefusesWhatItCannotReadWithTheReason) {
    struct Case {
        TgaBytes bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, "t.tga: the file ends inside the TGA header"},
        {TgaHeaderBytes(0, 0, 10, 0, 0, 0, 2, 2, 24, 0),
         "t.tga: not read: a run-length compressed image (type 10); only uncompressed colour-mapped and true-colour "
         "images are"},
        {TgaHeaderBytes(0, 0, 3, 0, 0, 0, 2, 2, 8, 0),
         "t.tga: not read: a grey-scale image (type 3); only uncompressed colour-mapped and true-colour images are"},
        {TgaHeaderBytes(0, 0, 2, 0, 0, 0, 2, 2, 15, 0),
         "t.tga: not read: a true-colour image of 15 bits per pixel; only 16, 24 and 32 bits are"},
        {TgaHeaderBytes(0, 1, 1, 0, 256, 16, 2, 2, 8, 0),
         "t.tga: not read: a colour-mapped image of 8-bit pixels and 16-bit colours; only 8-bit pixels into 24-bit "
         "colours are"},
        {TgaHeaderBytes(0, 0, 2, 0, 0, 0, 2, 2, 24, 0x10), "t.tga: not read: rows stored right to left"},
        {TgaHeaderBytes(0, 0, 2, 0, 0, 0, 0, 2, 24, 0), "t.tga: the image has no pixels (0 x 2)"},
        {Join(TgaHeaderBytes(0, 0, 2, 0, 0, 0, 2, 2, 24, 0), TgaBytes(11, 0)),
         "t.tga: the file ends inside its pixels (29 bytes of 30)"},
        {Join(TgaHeaderBytes(0, 1, 1, 0, 256, 24, 1, 1, 8, 0), TgaBytes(700, 0)),
         "t.tga: the file ends inside its colour map (718 bytes of 787)"},
        {Join(TgaHeaderBytes(0, 1, 1, 10, 2, 24, 1, 1, 8, 0), {1, 2, 3, 4, 5, 6, 12}),
         "t.tga: pixel 0, 0 has index 12, outside the colour map"},
    };
    for (const Case& c : cases) {
        try {
            ReadTga(c.bytes, "t.tga");
            ADD_FAILURE() << "read: " << c.message;
        } catch (const EArtError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ArtTga, WritesOnlyTheGameForms) {
    struct Case {
        RgbaImage image;
        int bits;
        std::string message;
    };
    const std::vector<Case> cases = {
        {RgbaImage(2, 2), 8, "a TGA image of 8 bits per pixel is not written"},
        {RgbaImage(0, 3), 24, "a TGA image cannot be 0 x 3 pixels"},
        {RgbaImage(65536, 1), 24, "a TGA image cannot be 65536 x 1 pixels"},
    };
    for (const Case& c : cases) {
        try {
            WriteTga(c.image, c.bits);
            ADD_FAILURE() << "written: " << c.message;
        } catch (const EArtError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace art

/*
 * Checks the converters that turn a row of pixels from one layout into another: 5-5-5 and 5-6-5
 * words, 24-bit, 32-bit and palette bytes. A table pairs each converter with source bytes and
 * results worked out by hand, and Convert runs it on buffers of just the needed size. The later
 * tests cover counts too small for a pixel, odd addresses, the round trip from 5-5-5 to 5-6-5 and
 * back, and RGBTo16, which packs a single colour by the program-wide flag ScreenIs565.
 */
#include "engine/row_convert.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/pixel_format.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as the converters read pixels: 0xF800 becomes 00 F8.
Bytes Words16(std::initializer_list<uint16_t> words) {
    Bytes bytes;
    for (uint16_t w : words) bytes.insert(bytes.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
    return bytes;
}

// Low byte first again, so 0x00FF8040 lies in memory as blue 40, green 80, red FF and a fourth
// byte 00.
Bytes Words32(std::initializer_list<uint32_t> words) {
    Bytes bytes;
    for (uint32_t w : words) {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
                                   static_cast<uint8_t>(w >> 24)});
    }
    return bytes;
}

// A colour map whose entry 255 is 0xFF8040 and entry 1 pure red, in blue, green, red order; the rest 0.
Bytes Palette() {
    Bytes palette(768, 0);
    // Entry i starts at byte 3 x i, so 255 begins at 765; entry 1's red is byte 3 + 2 = 5.
    palette[765] = 0x40, palette[766] = 0x80, palette[767] = 0xFF;
    palette[5] = 0xFF;
    return palette;
}

// (source, destination, alpha, count) for every converter, the count as the converter takes it.
using Converter = std::function<void(const uint8_t*, uint8_t*, uint8_t*, int32_t)>;

struct RowCase {
    const char* name;
    Converter convert;
    Bytes source;
    // In pixels, except for the two converters between 5-5-5 and 5-6-5, which take bytes: 4 for
    // two pixels.
    int32_t count;
    int outBytes;  // a pixel of the destination
    std::vector<uint32_t> expected;
    Bytes alpha = {};  // expected alpha row, for the alpha converters
};

// Runs the converter on copies of exactly the row's size, so a read or write past either end is a sanitizer report.
std::vector<uint32_t> Convert(const RowCase& c, Bytes& alpha) {
    const Bytes source = c.source;
    // Sized by the expected pixels and not by count, since count may be in bytes.
    Bytes destination(c.expected.size() * c.outBytes);
    alpha.assign(c.alpha.size(), 0);
    c.convert(source.data(), destination.data(), alpha.empty() ? nullptr : alpha.data(), c.count);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < c.expected.size(); ++i) {
        uint32_t value = 0;
        // From the last byte down, which undoes the low-byte-first order: 08 FC becomes 0xFC08.
        for (int b = c.outBytes - 1; b >= 0; --b) value = value << 8 | destination[i * c.outBytes + b];
        out.push_back(value);
    }
    return out;
}

const Bytes ThePalette = Palette();

TEST(RowConvert, EveryConverterOnPixelsWorkedByHandReadingOnlyItsRow) {
    const uint8_t* palette = ThePalette.data();
    // Widening fills the low bits with ones, so black becomes 0x070307 and full red 31 x 8 + 7 =
    // 255. Narrowing drops low bits: 0xFF8040 has red 255 >> 3 = 31, green 128 >> 2 = 32 and blue
    // 64 >> 3 = 8, giving 0xF800 + 0x0400 + 0x0008 = 0xFC08. In 5-5-5 green is 128 >> 3 = 16 and
    // the sum 0x7E08. From 5-5-5 to 5-6-5 green's new low bit stays 0, hence 0xFFDF for white.
    const RowCase cases[] = {
        {"565 to 32",
         [](auto s, auto d, auto, int32_t n) { Row565To32(s, d, n); },
         Words16({0x0000, 0xFFFF, 0xF800}),
         3,
         4,
         {0x00070307, 0x00FFFFFF, 0x00FF0307}},
        {"555 to 32 ignores bit 15",
         [](auto s, auto d, auto, int32_t n) { Row555To32(s, d, n); },
         Words16({0x0000, 0x7FFF, 0x8000}),
         3,
         4,
         {0x00070707, 0x00FFFFFF, 0x00070707}},
        {"32 to 565",
         [](auto s, auto d, auto, int32_t n) { Row32To565(s, d, n); },
         Words32({0x00FF8040, 0xFF000000}),
         2,
         2,
         {0xFC08, 0x0000}},
        {"32 to 555 takes bit 15 from the fourth byte",
         [](auto s, auto d, auto, int32_t n) { Row32To555(s, d, n); },
         Words32({0x01000000, 0x00FF8040, 0xFEFFFFFF}),
         3,
         2,
         {0x8000, 0x7E08, 0x7FFF}},
        {"32 to 565 with alpha",
         [](auto s, auto d, auto a, int32_t n) { Row32To565Alpha(s, d, a, n); },
         Words32({0x80FF8040, 0x01000000}),
         2,
         2,
         {0xFC08, 0x0000},
         {0x80, 0x01}},
        {"32 to 555 with alpha",
         [](auto s, auto d, auto a, int32_t n) { Row32To555Alpha(s, d, a, n); },
         Words32({0x81FF8040, 0x00000000}),
         2,
         2,
         {0xFE08, 0x0000},
         {0x81, 0x00}},
        // Three bytes a pixel: the row ends at its last pixel's red byte.
        {"24 to 565",
         [](auto s, auto d, auto, int32_t n) { Row24To565(s, d, n); },
         {0x40, 0x80, 0xFF, 0xFF, 0, 0},
         2,
         2,
         {0xFC08, 0x001F}},
        {"24 to 555",
         [](auto s, auto d, auto, int32_t n) { Row24To555(s, d, n); },
         {0x40, 0x80, 0xFF, 0xFF, 0, 0},
         2,
         2,
         {0x7E08, 0x001F}},
        // Entry 255 is the map's last three bytes.
        {"palette to 565",
         [=](auto s, auto d, auto, int32_t n) { RowPal8To565(s, d, n, palette); },
         {255, 1},
         2,
         2,
         {0xFC08, 0xF800}},
        {"palette to 555",
         [=](auto s, auto d, auto, int32_t n) { RowPal8To555(s, d, n, palette); },
         {255, 1},
         2,
         2,
         {0x7E08, 0x7C00}},
        {"555 to 565",
         [](auto s, auto d, auto, int32_t n) { Row555To565(s, d, n); },
         Words16({0x7FFF, 0x0421}),
         4,
         2,
         {0xFFDF, 0x0841}},
        {"565 to 555 drops the low green bit",
         [](auto s, auto d, auto, int32_t n) { Row565To555(s, d, n); },
         Words16({0xFFFF, 0x0841, 0x0020}),
         6,
         2,
         {0x7FFF, 0x0421, 0x0000}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes alpha;
        EXPECT_EQ(Convert(c, alpha), c.expected);
        EXPECT_EQ(alpha, c.alpha);
    }
}

TEST(RowConvert, ShortCountsConvertNothingAndRowsMayStartAtAnyByte) {
    // Counts below 1, byte counts below 2, and the odd byte of a byte count, leave the destination as it was.
    const Bytes source = Words16({0x7FFF, 0x7FFF});
    for (int32_t count : {0, -1}) {
        Bytes out(8, 0xAA);
        Row555To32(source.data(), out.data(), count);
        Row24To565(source.data(), out.data(), count);
        RowPal8To555(source.data(), out.data(), count, ThePalette.data());
        // The alpha row is the second half of the same buffer, so the one comparison covers both
        // outputs.
        Row32To565Alpha(source.data(), out.data(), out.data() + 4, count);
        EXPECT_EQ(out, Bytes(8, 0xAA)) << count;
    }
    Bytes out(4, 0xAA);
    Row555To565(source.data(), out.data(), 1);
    EXPECT_EQ(out, Bytes(4, 0xAA));
    // Three bytes hold one whole pixel: 0x7FFF becomes 0xFFDF, stored DF FF, and the next two
    // bytes stay.
    Row555To565(source.data(), out.data(), 3);
    EXPECT_EQ(out, (Bytes{0xDF, 0xFF, 0xAA, 0xAA}));

    // A row at an odd address converts as any other.
    Bytes shifted = Words32({0, 0x00FF8040});
    Bytes target(3, 0);
    // Reads the second pixel and writes its two bytes at offset 1; the first byte must stay 0.
    Row32To565(shifted.data() + 4, target.data() + 1, 1);
    EXPECT_EQ(target, (Bytes{0, 0x08, 0xFC}));
    Bytes odd(9, 0);
    std::copy(shifted.begin() + 4, shifted.end(), odd.begin() + 1);
    Row32To565(odd.data() + 1, target.data(), 1);
    EXPECT_EQ(target[0], 0x08);
    EXPECT_EQ(target[1], 0xFC);
}

TEST(RowConvert, FiveSixFiveToFiveFiveFiveUndoesTheWidening) {
    Bytes all;
    // Stops at 0x8000 because 5-6-5 has no place for bit 15, which would be lost on the way back.
    for (uint32_t p = 0; p < 0x8000; ++p)
        all.insert(all.end(), {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8)});
    Bytes wide(all.size()), back(all.size());
    Row555To565(all.data(), wide.data(), static_cast<int32_t>(all.size()));
    Row565To555(wide.data(), back.data(), static_cast<int32_t>(wide.size()));
    EXPECT_EQ(back, all);
}

TEST(RowConvert, RGBTo16FollowsTheScreenFormatAndIgnoresTheTopByte) {
    ScreenIs565 = true;
    EXPECT_EQ(RGBTo16(0xFF8040), 0xFC08);
    EXPECT_EQ(RGBTo16(0xAAFF8040), 0xFC08);
    // 7 >> 3 and 3 >> 2 are both 0: the ones that widening puts in the low bits vanish again.
    EXPECT_EQ(RGBTo16(0x070307), 0x0000);
    ScreenIs565 = false;
    EXPECT_EQ(RGBTo16(0xFF8040), 0x7E08);
    // Bit 15 stays clear although the top byte is FF, where Row32To555 would take it from that
    // byte.
    EXPECT_EQ(RGBTo16(0xFFFFFFFF), 0x7FFF);
}

}  // namespace
}  // namespace engine

// TGA images into 16-bit pixels, the header check, image paths and hot-key letters.
#include "engine/tga_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gamma.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "tests/fixtures/memory_pack.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;

// Ignores the name and hands back the default, so the tables are built from the default settings;
// the expected pixels in TgaCases count on these leaving the colours unchanged.
int32_t TgaTestGamma(const char*, int32_t defaultValue) {
    return defaultValue;
}
// Ignores the default: 8 for "Software gamma" and 1 for every other setting, so a test sees the
// effect of that one setting.
int32_t TgaTestGammaPlus8(const char* name, int32_t) {
    return std::string(name) == "Software gamma" ? 8 : 1;
}

// The 18 header bytes of a 2 x 2 image of that depth.
Bytes TgaTestHeader(uint8_t depth) {
    // Byte 2 is the image type, 1 for colour-mapped and 2 for true colour; bytes 12 and 14 are the
    // low bytes of width and height, byte 16 the depth. Byte 17, the descriptor, is 0, which means
    // the bottom row is stored first. The colour-map fields stay 0 even at depth 8.
    return {0, 0, uint8_t(depth == 8 ? 1 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, depth, 0};
}

// The body is appended unchecked, so a caller can pair any depth with any number of bytes.
Bytes TgaTestImage(uint8_t depth, const Bytes& body) {
    Bytes b = TgaTestHeader(depth);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The four pictures show, top row first, red, green, blue and 0x844221; the bottom row is stored first.
Bytes TgaTest8() {
    // A map of 256 entries of three bytes each, in the order blue, green, red; hence + 2 is the
    // red byte of an entry.
    Bytes body(768, 0);
    body[0 * 3 + 2] = 0xFF;                                                        // 0: red
    body[1 * 3 + 1] = 0xFF;                                                        // 1: green
    body[2 * 3 + 0] = 0xFF;                                                        // 2: blue
    body[200 * 3 + 0] = 0x21, body[200 * 3 + 1] = 0x42, body[200 * 3 + 2] = 0x84;  // 200: the mixed colour
    // One index per pixel, bottom row first: 2 and 200 are blue and the mixed colour, then 0 and 1
    // are red and green for the top row.
    body.insert(body.end(), {2, 200, 0, 1});
    return TgaTestImage(8, body);
}

// One picture in one depth, with the results for both screen formats, so the same list serves both
// values of the test parameter.
struct TgaCase {
    const char* name;
    Bytes image;
    std::vector<uint16_t> pixels565, pixels555;  // top row first
    // Top row first as well, unlike the image: the 32-bit case stores 0x30, 0x40, 0x10, 0x20 and
    // expects 0x10, 0x20, 0x30, 0x40.
    std::vector<uint8_t> alpha;                  // empty: none
};

// The mixed colour 0x844221 shows how channels are cut down. In 5-6-5 it is 16 << 11 | 16 << 5 | 4
// = 0x8204, in 5-5-5 it is 16 << 10 | 8 << 5 | 4 = 0x4104.
std::vector<TgaCase> TgaCases() {
    return {
        {"8 bits through the map", TgaTest8(), {0xF800, 0x07E0, 0x001F, 0x8204}, {0x7C00, 0x03E0, 0x001F, 0x4104}, {}},
        // 5-5-5 words: the low green bit of 5-6-5 stays 0.
        {"16 bits",
         TgaTestImage(16, {0x1F, 0x00, 0x04, 0x41, 0x00, 0x7C, 0xE0, 0x03}),
         {0xF800, 0x07C0, 0x001F, 0x8204},
         {0x7C00, 0x03E0, 0x001F, 0x4104},
         {}},
        {"24 bits",
         TgaTestImage(24, {0xFF, 0, 0, 0x21, 0x42, 0x84, 0, 0, 0xFF, 0, 0xFF, 0}),
         {0xF800, 0x07E0, 0x001F, 0x8204},
         {0x7C00, 0x03E0, 0x001F, 0x4104},
         {}},
        {"32 bits with alpha",
         TgaTestImage(32, {0xFF, 0, 0, 0x30, 0x21, 0x42, 0x84, 0x40, 0, 0, 0xFF, 0x10, 0, 0xFF, 0, 0x20}),
         {0xF800, 0x07E0, 0x001F, 0x8204},
         {0x7C00, 0x03E0, 0x001F, 0x4104},
         {0x10, 0x20, 0x30, 0x40}},
    };
}

class TgaPixelsTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the format, true for 5-6-5. The reader is replaced before the tables are
    // reset, so tables made after the reset take their settings from it.
    void SetUp() override {
        ScreenIs565 = GetParam();
        SetGammaSettingReader(&TgaTestGamma);
        ResetGammaTables();
    }
    // The format, the reader and the tables are global, so they are put back here; otherwise later
    // tests in the same program would run with this test's settings.
    void TearDown() override {
        SetGammaSettingReader({});
        ResetGammaTables();
        ScreenIs565 = false;
    }
};

TEST_P(TgaPixelsTest, TwoByTwoImagesOfEveryDepth) {
    for (const TgaCase& c : TgaCases()) {
        const TgaImage image = CheckTgaImage(c.image, "t.tga");
        // Three pixels a row: the third must come out zeroed.
        std::vector<uint16_t> out(6, 0xAAAA);
        // The filler 0xEE must survive for images without alpha: the conversion writes alpha only
        // when the image has it.
        std::vector<uint8_t> alpha(4, 0xEE);
        // The third argument is the row pitch in bytes: 6 makes room for three 16-bit pixels where
        // the image has two. The alpha values have no such gap, four bytes for four pixels.
        TgaToPixels16(image, out.data(), 6, alpha.data());
        const std::vector<uint16_t>& want = GetParam() ? c.pixels565 : c.pixels555;
        EXPECT_EQ(out, (std::vector<uint16_t>{want[0], want[1], 0, want[2], want[3], 0})) << c.name;
        EXPECT_EQ(alpha, c.alpha.empty() ? std::vector<uint8_t>(4, 0xEE) : c.alpha) << c.name;
    }
}

// The same pictures stored top row first, as the descriptor's bit 0x20 says, come out the same way up.
TEST_P(TgaPixelsTest, TopRowFirstImagesAreReadTheSameWayUp) {
    for (const TgaCase& c : TgaCases()) {
        Bytes image = c.image;
        image[17] |= TgaTopRowFirst;
        // The pixels begin after the header, and at depth 8 after the colour map too; the map
        // itself must not be swapped.
        const size_t first = TgaHeaderSize + (image[16] == 8 ? TgaColourMapSize : 0);
        // Bytes in one row of two pixels: 2, 4, 6 or 8 for depths 8, 16, 24 and 32.
        const size_t rowBytes = 2 * (image[16] / 8);
        // Exchanges the two stored rows in place. Together with the descriptor bit this describes
        // the same picture, so the expected values stay as they are.
        std::swap_ranges(image.begin() + first, image.begin() + first + rowBytes, image.begin() + first + rowBytes);
        std::vector<uint16_t> out(4, 0xAAAA);
        std::vector<uint8_t> alpha(4, 0xEE);
        TgaToPixels16(CheckTgaImage(image, "t.tga"), out.data(), 4, alpha.data());
        EXPECT_EQ(out, GetParam() ? c.pixels565 : c.pixels555) << c.name;
        EXPECT_EQ(alpha, c.alpha.empty() ? std::vector<uint8_t>(4, 0xEE) : c.alpha) << c.name;
    }
}

TEST_P(TgaPixelsTest, EveryPixelTakesTheSoftwareGamma) {
    // SetUp has already installed the plain reader, so the tables must be reset again after the
    // change; TearDown removes this reader too.
    SetGammaSettingReader(&TgaTestGammaPlus8);
    ResetGammaTables();
    // 0x844221 drops to (0x80, 0x40, 0x20) in both formats; the additive gamma adds 8 to each channel.
    const uint16_t want = GetParam() ? RGBTo565(0x88, 0x48, 0x28) : RGBTo555(0x88, 0x48, 0x28);
    for (const TgaCase& c : TgaCases()) {
        std::vector<uint16_t> out(4);
        // A null alpha pointer is allowed, even for the 32-bit image that carries alpha.
        TgaToPixels16(CheckTgaImage(c.image, "t.tga"), out.data(), 4, nullptr);
        // Pixel 3 is the bottom right one, the mixed colour: 0x8A45 in 5-6-5 and 0x4525 in 5-5-5.
        EXPECT_EQ(out[3], want) << c.name;
    }
}

// Turns the outcome into text, so that an image accepted by mistake shows up as a failed
// comparison with "<accepted>".
std::string TgaMessage(const Bytes& bytes) {
    try {
        CheckTgaImage(bytes, "interface\\t.tga");
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "<accepted>";
}

TEST_P(TgaPixelsTest, DamagedHeadersAreRefusedBeforeAnyPixelIsRead) {
    // Each cut of each image, under the sanitizers: the check reads nothing past the bytes.
    for (const TgaCase& c : TgaCases()) {
        // Starts with no bytes at all and stops one short of the whole image. Each cut is copied
        // into a vector of its own, so a read past its end leaves the allocation and the sanitizer
        // reports it.
        for (size_t cut = 0; cut < c.image.size(); ++cut) {
            EXPECT_EQ(TgaMessage(Bytes(c.image.begin(), c.image.begin() + cut)), "Invalid TGA image interface\\t.tga")
                << c.name << " cut at " << cut;
        }
    }
    // Includes the neighbours of accepted depths, such as 15 and 17 around 16, which rounding to
    // whole bytes could let through.
    for (uint8_t depth : {0, 1, 4, 15, 17, 23, 31, 33, 64, 255}) {
        // Plenty of bytes, so only the depth is wrong.
        EXPECT_EQ(TgaMessage(TgaTestImage(depth, Bytes(2000, 0))), "Invalid TGA image interface\\t.tga") << int(depth);
    }
    // A zero side needs no pixel bytes, so a check of the length alone would accept these images;
    // they have their own message, which names the size.
    const struct {
        uint8_t width, height;
        const char* message;
    } sizes[] = {
        {0, 2, "Cannot create image. Invalid dimensions: 0x2"},
        {3, 0, "Cannot create image. Invalid dimensions: 3x0"},
        {0, 0, "Cannot create image. Invalid dimensions: 0x0"},
    };
    for (const auto& s : sizes) {
        Bytes b = TgaTestImage(24, Bytes(12, 0));
        // Only the low bytes are set; the high bytes 13 and 15 are 0 in the test header, so a 0
        // here makes the whole side 0.
        b[12] = s.width;
        b[14] = s.height;
        EXPECT_EQ(TgaMessage(b), s.message);
    }
}

TEST_P(TgaPixelsTest, ImageIntoALayerOfItsOwn) {
    fixtures::MemoryPack pack;
    // The pack holds the file under "interface\\", while the load below names it without that
    // folder: the path must be resolved on the way.
    pack.files["interface\\menu\\t.tga"] = TgaCases()[2].image;
    ResetLayerUnit();
    TLayer* layer = LoadImageToLayer("menu\\t.tga");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->width, 2);
    EXPECT_EQ(layer->height, 2);
    EXPECT_EQ(layer->pitch, 4);
    EXPECT_EQ(layer->zOffset, 0);
    EXPECT_EQ(layer->clipRight + layer->clipBottom + layer->clipLeft + layer->clipTop, 0);
    EXPECT_EQ(layer->is565, GetParam());
    const TgaCase picture = TgaCases()[2];
    // The four pixels can be read in one run because the pitch of 4 bytes is exactly two pixels,
    // with no gap between the rows.
    EXPECT_EQ(std::vector<uint16_t>(layer->pixels, layer->pixels + 4),
              GetParam() ? picture.pixels565 : picture.pixels555);
    EXPECT_TRUE(LayerLog()->Objects().empty());
    free_layer(layer);
    // free_layer also clears the pointer it is given.
    EXPECT_EQ(layer, nullptr);

    try {
        // The error must name the resolved path, not the name passed in. Reaching the next line
        // means nothing was thrown.
        LoadImageToLayer("none.tga");
        ADD_FAILURE();
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "Cannot load interface\\none.tga");
    }
    ResetLayerUnit();
}

INSTANTIATE_TEST_SUITE_P(Formats, TgaPixelsTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "F565" : "F555"); });

TEST(ImageNames, ResolveImagePath) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"|C:\\pics\\a.tga", "C:\\pics\\a.tga"},   {"|/srv/pics/a.tga", "/srv/pics/a.tga"},
        {"|menu\\a.tga", "menu\\a.tga"},  // taken literally, even when relative
        {"menu\\a.tga", "interface\\menu\\a.tga"}, {"a.tga", "interface\\a.tga"},
        {"C:\\pics\\a.tga", "C:\\pics\\a.tga"},    {"/srv/pics/a.tga", "/srv/pics/a.tga"},
        {"a|b.tga", "interface\\a|b.tga"},
    };
    // A bar counts only as the first character, where it is dropped and the rest is taken as it
    // stands; in "a|b.tga" it is part of the name. Names starting with a drive or a slash get no
    // folder.
    for (const auto& c : cases) EXPECT_EQ(ResolveImagePath(c.name), c.path) << c.name;
}

TEST(ImageNames, GetHotkeyChar) {
    const struct {
        const char* caption;
        char key;
    } cases[] = {
        {"E|xit", 'x'}, {"|Load", 'L'}, {"Exit", '#'}, {"a|b|c", 'b'}, {"end|", '#'}, {"", '#'},
    };
    // The key is the character after the first bar, in its own case; '#' stands for none, also
    // when the bar is the last character.
    for (const auto& c : cases) EXPECT_EQ(GetHotkeyChar(std::string_view(c.caption)), c.key) << c.caption;
    // The wide form returns a whole 16-bit character, here one that does not fit in a byte.
    EXPECT_EQ(GetHotkeyChar(std::u16string_view(u"S|\u010Dek")), u'\u010D');
    EXPECT_EQ(GetHotkeyChar(std::u16string_view(u"Save")), u'#');
}

}  // namespace
}  // namespace engine

#include "engine/pixel_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/gamma.h"

namespace engine {
namespace {

// Runs with the screen in 5-6-5 (true) or 5-5-5 (false) and puts the start state back afterwards.
class PixelFormat : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ScreenIs565 = GetParam(); }
    void TearDown() override {
        ScreenIs565 = false;
        SetGammaSettingReader({});
        ResetGammaTables();
    }
};

INSTANTIATE_TEST_SUITE_P(Formats, PixelFormat, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "F565" : "F555"; });

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << c.r << "," << c.g << "," << c.b;
}

Rgb Split(uint16_t p) {
    uint8_t r, g, b;
    PixelToRGB(p, r, g, b);
    return {r, g, b};
}

TEST_P(PixelFormat, PackAndSplit) {
    const bool f565 = GetParam();
    EXPECT_EQ(Split(0xFFFF), f565 ? (Rgb{248, 252, 248}) : (Rgb{248, 248, 248}));
    EXPECT_EQ(RGBToPixel(255, 255, 255), f565 ? 0xFFFF : 0x7FFF);
    EXPECT_EQ(ColorRefToPixel(0x0000FF), f565 ? 0xF800 : 0x7C00);    // pure red
    EXPECT_EQ(ColorRefToPixel(0xFF00FF00), f565 ? 0x07E0 : 0x03E0);  // the top byte is ignored
    EXPECT_EQ(PixelToColorRef(f565 ? 0x001F : 0x001F), 0x00F80000u);
    // Green keeps six bits in 5-6-5 and five in 5-5-5; the bits below are zeros, never copies of the top ones.
    EXPECT_EQ(Split(RGBToPixel(0x87, 0x87, 0x87)), f565 ? (Rgb{0x80, 0x84, 0x80}) : (Rgb{0x80, 0x80, 0x80}));

    // Every pixel of the format survives a split and a pack; in 5-5-5 bit 15 is not part of the pixel.
    const uint32_t end = f565 ? 0x10000 : 0x8000;
    for (uint32_t p = 0; p < end; ++p) {
        Rgb c = Split(static_cast<uint16_t>(p));
        ASSERT_EQ(RGBToPixel(c.r, c.g, c.b), p);
        ASSERT_EQ(ColorRefToPixel(PixelToColorRef(static_cast<uint16_t>(p))), p);
    }
    if (!f565) {
        EXPECT_EQ(Split(0x8000 | 0x1234), Split(0x1234));
    }
}

TEST_P(PixelFormat, NamedFormatsIgnoreTheFlag) {
    uint8_t r, g, b;
    Pixel565ToRGB(0xFFFF, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{248, 252, 248}));
    Pixel555ToRGB(0xFFFF, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{248, 248, 248}));
    EXPECT_EQ(RGBTo565(255, 0, 0), 0xF800);
    EXPECT_EQ(RGBTo555(255, 0, 0), 0x7C00);
    EXPECT_EQ(PackScreenPixel(0, 255, 0), RGBToPixel(0, 255, 0));
    EXPECT_EQ(PackColorRef(1, 2, 3), 0x030201u);
    UnpackColorRef(0xAA030201, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{1, 2, 3}));
}

TEST_P(PixelFormat, RealChannelsClampRoundAndCut) {
    const bool f565 = GetParam();
    struct Case {
        double r, g, b;
        Rgb fields;  // the packed fields: red, green, blue
    };
    const Case cases[] = {
        {-3.0, 300.0, 127.5, {0, f565 ? 63 : 31, 16}},  // 127.5 rounds to the even 128
        {126.5, 4.5, 7.5, {15, f565 ? 1 : 0, 1}},       // 126.5 -> 126, 4.5 -> 4, 7.5 -> 8
        {255.0, 0.49, 8.0, {31, 0, 1}},
        {std::nan(""), 8.0, 16.0, {0, f565 ? 2 : 1, 2}},
    };
    for (const Case& c : cases) {
        uint16_t p = RealRGBToPixel(c.r, c.g, c.b);
        Rgb fields = f565 ? Rgb{p >> 11, (p >> 5) & 63, p & 31} : Rgb{(p >> 10) & 31, (p >> 5) & 31, p & 31};
        EXPECT_EQ(fields, c.fields) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(ColourModel, RGBToHSV) {
    struct Case {
        Rgb in;
        int h, s, v;
    };
    const Case cases[] = {
        {{255, 0, 0}, 0, 100, 100},     {{0, 0, 0}, 0, 0, 0},         {{128, 128, 128}, 0, 0, 50},
        {{255, 128, 0}, 30, 100, 100},  {{0, 255, 0}, 120, 100, 100}, {{0, 255, 255}, 180, 100, 100},
        {{255, 0, 255}, 300, 100, 100}, {{10, 200, 90}, 145, 95, 78}, {{40, 30, 200}, 244, 85, 78},
        {{200, 30, 120}, 328, 85, 78},  {{100, 100, 50}, 60, 50, 39},
    };
    for (const Case& c : cases) {
        uint16_t h, s, v;
        RGBToHSV(c.in.r, c.in.g, c.in.b, h, s, v);
        EXPECT_EQ(h, c.h) << c.in;
        EXPECT_EQ(s, c.s) << c.in;
        EXPECT_EQ(v, c.v) << c.in;
    }
}

TEST(ColourModel, HSVToRGB) {
    struct Case {
        int h, s, v;
        Rgb out;
    };
    const Case cases[] = {
        {0, 100, 100, {255, 0, 0}},     {30, 100, 100, {255, 127, 0}},  {200, 50, 80, {102, 170, 204}},
        {359, 20, 60, {153, 122, 123}}, {420, 100, 100, {255, 255, 0}}, {120, 0, 100, {255, 255, 255}},
        {250, 75, 33, {32, 21, 84}},    {300, 100, 50, {128, 0, 128}},
    };
    for (const Case& c : cases) {
        uint8_t r, g, b;
        HSVToRGB(c.h, c.s, c.v, r, g, b);
        EXPECT_EQ((Rgb{r, g, b}), c.out) << c.h << " " << c.s << " " << c.v;
    }
    // Going round the model loses at most rounding: hue within 2 degrees for saturated bright colours.
    for (int h = 0; h < 360; ++h) {
        uint8_t r, g, b;
        HSVToRGB(h, 100, 100, r, g, b);
        uint16_t h2, s2, v2;
        RGBToHSV(r, g, b, h2, s2, v2);
        int diff = std::abs(h2 - h);
        EXPECT_LE(std::min(diff, 360 - diff), 2) << h;
        EXPECT_EQ(s2, 100);
        EXPECT_EQ(v2, 100);
    }
}

// The settings the gamma reader sees in a test.
int32_t gGamma = 100;
int32_t gGammaType = 0;
int gReads = 0;
int32_t ReadGammaSetting(const char* name, int32_t defaultValue) {
    ++gReads;
    if (std::strcmp(name, "Software gamma") == 0) return gGamma;
    if (std::strcmp(name, "Software gamma type") == 0) return gGammaType;
    return defaultValue;
}

uint16_t Gamma(uint16_t p) {
    ApplyGamma(p);
    return p;
}

TEST_P(PixelFormat, GammaTables) {
    const bool f565 = GetParam();
    SetGammaSettingReader(&ReadGammaSetting);
    struct Case {
        int32_t gamma, type;
        uint16_t in;
        uint16_t out565, out555;
    };
    const Case cases[] = {
        {0, 0, 0x8010, 0x8010, 0x8010},    // setting 0: pixels stay as they are
        {0, 1, 0x1234, 0x1234, 0x1234},    // whatever the type
        {100, 0, 0x8010, 0x8010, 0x0010},  // the identity table (bit 15 is not a 5-5-5 pixel bit)
        {50, 0, 0x8010, 0xB016, 0x0016},   // 128 -> 181 in each channel that has it
        {50, 0, 0x4208, 0x8410, 0x5AD0},
        // Additive: 248 + 40 is clamped to 255 and packs back to 31; 0 + 40 gives green 10 (565) or 5 and blue 5.
        {40, 1, 0xF800, (31 << 11) | (10 << 5) | 5, 0x7C00 | (5 << 5) | 5},
        {-20, 1, 0x0000, 0x0000, 0x0000},  // a negative additive setting keeps channels at 0
    };
    for (const Case& c : cases) {
        gGamma = c.gamma;
        gGammaType = c.type;
        ResetGammaTables();
        EXPECT_EQ(Gamma(c.in), f565 ? c.out565 : c.out555) << c.gamma << " type " << c.type << " pixel " << c.in;
    }

    // Built once: later settings and format changes do not count until the tables are rebuilt.
    gGamma = 50;
    gGammaType = 0;
    ResetGammaTables();
    gReads = 0;
    uint16_t first = Gamma(0x4208);
    gGamma = 0;
    ScreenIs565 = !f565;
    EXPECT_EQ(Gamma(0x4208), first);
    EXPECT_EQ(gReads, 2);
}

TEST(Gamma, DefaultsWithoutSettingsAreTheIdentity) {
    ResetGammaTables();
    for (uint32_t p = 0; p < 0x8000; p += 77) EXPECT_EQ(Gamma(static_cast<uint16_t>(p)), p);
    ResetGammaTables();
}

}  // namespace
}  // namespace engine

// Pictures of every frame type made into picture sets by tvart, loaded by the game's loader and drawn by the game's
// routine for their letter, on both screen formats. The expected pixels follow from the pictures by the formulas of
// each encoding, computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gamma.h"
#include "engine/layer.h"
#include "engine/pic_set.h"
#include "engine/picture_draw.h"
#include "engine/picture_image.h"
#include "engine/pixel_format.h"
#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "platform/rounding.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/temp_tree.h"
#include "tools/art/art_tga.h"
#include "tools/tests/art_fixture.h"

namespace art {
namespace {

using testing::MakeArtPicture;
using testing::RunTvart;

struct EncodeCase {
    const char* what;
    char letter;
    RgbaImage picture;
    RgbaImage heights;  // 'Z'
};

constexpr RgbaPixel Clear{0, 0, 0, 0};

RgbaPixel Opaque(int r, int g, int b) {
    return {uint8_t(r), uint8_t(g), uint8_t(b), 255};
}

// 70 x 3: a transparent start, literal colours, one colour for 63 pixels from column 40 of row 0 into row 1, two
// colours alternating, a transparent stretch across the end of row 1, then colours by position.
RgbaImage PaletteRuns() {
    return MakeArtPicture(70, 3, [](int32_t x, int32_t y) {
        int32_t i = y * 70 + x;
        if (i < 5 || (i >= 110 && i < 145)) return Clear;
        if (i < 40) return Opaque(i * 7, i * 13, 200);
        if (i < 103) return Opaque(10, 200, 30);
        if (i < 110) return i % 2 ? Opaque(255, 255, 0) : Opaque(0, 0, 255);
        return Opaque(x * 3, y * 80, 77);
    });
}

// 100 x 4: one pixel, exactly 128 transparent pixels across the end of row 0, one pixel, exactly 129 transparent
// pixels across the end of row 1, then every kind of alpha (0, the first level, full) in varied colours.
RgbaImage BlendRuns() {
    return MakeArtPicture(100, 4, [](int32_t x, int32_t y) {
        int32_t i = y * 100 + x;
        if (i == 0 || i == 129 || i == 259) return Opaque(250, 120, 40);
        if (i < 259) return Clear;
        static const uint8_t alphas[] = {15, 16, 255, 1, 0, 48, 96, 143, 160, 200, 223, 240};
        uint8_t alpha = alphas[i % 12];
        return RgbaPixel{uint8_t(i), uint8_t(i * 3), uint8_t(i * 5), i % 17 == 0 ? uint8_t(128) : alpha};
    });
}

// Alpha by column over the whole range, so every blend level appears, in a few colours per level.
RgbaImage BlendBands() {
    return MakeArtPicture(16, 4, [](int32_t x, int32_t y) {
        return RgbaPixel{uint8_t(40 + 50 * y), uint8_t(255 - 30 * y), uint8_t(x % 3 * 100), uint8_t(x * 17)};
    });
}

// Shadow and mask pictures: runs longer than one code holds and runs crossing rows.
RgbaImage Shade(int kind) {
    return MakeArtPicture(20, 12, [kind](int32_t x, int32_t y) {
        bool on = kind == 0 ? (y >= 5 || (x - 10) * (x - 10) + (y - 2) * (y - 2) < 9) : (x + 2 * y) % 7 < 3 || y == 6;
        return on ? RgbaPixel{0, 0, 0, uint8_t(1 + x * 12)} : Clear;
    });
}

// Small displacements, and ones far past every edge (clamped).
RgbaImage Displacements() {
    return MakeArtPicture(7, 5, [](int32_t x, int32_t y) {
        if ((x + y) % 5 == 0) return Clear;
        if (x == 6) return Opaque(255, 0, 0);
        if (y == 4) return Opaque(0, 255, 0);
        return Opaque(128 + (x % 3) - 1, 128 + (y % 3) - 1, 0);
    });
}

RgbaImage Sprite() {
    return MakeArtPicture(6, 4,
                          [](int32_t x, int32_t y) { return x == 5 && y == 0 ? Clear : Opaque(30 * x, 60 * y, 90); });
}

RgbaImage SpriteHeights() {
    return MakeArtPicture(6, 4, [](int32_t x, int32_t y) { return Opaque(x * 20 + y * 5, 0, 0); });
}

RgbaImage Simple(int32_t w, int32_t h) {
    return MakeArtPicture(
        w, h, [](int32_t x, int32_t y) { return (x * y) % 4 == 1 ? Clear : Opaque(x * 40, y * 90, 255 - x * 20); });
}

// --- the expected pixels ---

// The k/8 scaler: shifts with masks, each term rounded down per channel.
uint16_t ScaleEighths(uint16_t p, int k) {
    const bool f565 = engine::ScreenIs565;
    const uint16_t half = (p >> 1) & (f565 ? 0x7BEF : 0x3DEF);
    const uint16_t quarter = (p >> 2) & (f565 ? 0x39E7 : 0x1CE7);
    const uint16_t eighth = (p >> 3) & (f565 ? 0x18E3 : 0x0C63);
    switch (k) {
        case 0: return 0;
        case 1: return eighth;
        case 2: return quarter;
        case 3: return uint16_t(eighth + quarter);
        case 4: return half;
        case 5: return uint16_t(eighth + half);
        case 6: return uint16_t(quarter + half);
        case 7: return uint16_t(p - eighth);
        default: return p;
    }
}

uint16_t ScreenColour(const RgbaPixel& p) {
    return engine::RGBToPixel(p.r, p.g, p.b);
}

// What the layer pixel `before` becomes under the picture's pixel (x, y); `at` gives the layer pixel under frame
// pixel (column, row) before drawing ('T').
uint16_t ExpectedPixel(const EncodeCase& c, int32_t x, int32_t y, uint16_t before,
                       const std::function<uint16_t(int32_t, int32_t)>& at) {
    const RgbaPixel& p = c.picture.At(x, y);
    if (p.a == 0) return before;
    switch (c.letter) {
        case 'A': {
            int level = int(platform::RoundHalfEven(p.a * 8 / 255.0));
            if (level == 0) return before;
            uint16_t colour =
                engine::RGBToPixel(uint8_t(p.r * level / 8), uint8_t(p.g * level / 8), uint8_t(p.b * level / 8));
            return uint16_t(colour + ScaleEighths(before, 8 - level));
        }
        case 'E': {
            int t = int(platform::RoundHalfEven(p.a * 7 / 255.0));
            return uint16_t(ScaleEighths(before, 7 - t) + ScreenColour(p));
        }
        case 'C': return before == 0x001F ? ScreenColour(p) : before;
        case 'S': return uint16_t((before & (engine::ScreenIs565 ? 0xF7DE : 0x7BDE)) >> 1);
        case 'T': {
            int32_t sx = std::clamp(x + p.r - 128, 0, c.picture.width - 1);
            int32_t sy = std::clamp(y + p.g - 128, 0, c.picture.height - 1);
            return at(sx, sy);
        }
        default: return ScreenColour(p);  // 'Q', 'X', 'Z' (in front)
    }
}

class ArtEncodeTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::ScreenIs565 = false;
        engine::SetGammaSettingReader(nullptr);
        engine::ResetGammaTables();
    }
    fixtures::TempTree tree;
};

// Where the frame's top-left pixel lands on the layer, which has this margin all round: the frames are made with
// the offset (-1, 3), so the drawing point is (Margin + 1, Margin - 3).
constexpr int32_t Margin = 2;
constexpr int32_t DepthDrawn = 5;
constexpr uint16_t DepthUnder = 50;

TEST_F(ArtEncodeTest, EveryLetterComesBackAsTheGameDrawsIt) {
    const std::vector<EncodeCase> cases = {
        {"'X' literal and repeat runs, 63 pixels of one colour across the row end", 'X', PaletteRuns(), {}},
        {"'C' over the key colour only", 'C', Simple(6, 3), {}},
        {"'Q' palette bytes", 'Q', Simple(5, 3), {}},
        {"'A' transparent runs of exactly 128 and 129, every level", 'A', BlendRuns(), {}},
        {"'E' every blend level", 'E', BlendBands(), {}},
        {"'S' long shadow runs", 'S', Shade(0), {}},
        {"'M' mask runs", 'M', Shade(1), {}},
        {"'T' displacements, clamped to the frame", 'T', Displacements(), {}},
        {"'Z' heights against the depth plane", 'Z', Sprite(), SpriteHeights()},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder per case, so that no file of another case is taken for one of this case.
        const std::filesystem::path folder = tree.Root() / std::string(1, c.letter);
        const std::string set = (folder / "set.gm").string();
        WriteTgaFile(folder / "frame.tga", c.picture, 32);
        std::vector<std::string> args = {std::string(1, c.letter), set, (folder / "frame.tga").string(), "--offset",
                                         "-1,3"};
        if (c.letter == 'Z') {
            WriteTgaFile(folder / "heights.tga", c.heights, 24);
            args.insert(args.end(), {"--height", (folder / "heights.tga").string()});
        }
        args.insert(args.begin(), "encode");
        fixtures::ProgramRun run = RunTvart(args, tree.Root());
        ASSERT_EQ(run.exitCode, 0) << run.err;

        for (bool f565 : {true, false}) {
            SCOPED_TRACE(f565 ? "5-6-5" : "5-5-5");
            engine::ScreenIs565 = f565;
            engine::SetGammaSettingReader([](const char*, int32_t defaultValue) { return defaultValue; });
            engine::ResetGammaTables();
            fixtures::MemoryPack pack;
            pack.files["set.gm"] = platform::ReadFileBytes(set);
            // The palette beside the set, for the letters that index one, and nothing else.
            EXPECT_EQ(std::filesystem::exists(folder / "set.p16"),
                      c.letter != 'A' && c.letter != 'M' && c.letter != 'S' && c.letter != 'T');
            if (std::filesystem::exists(folder / "set.p16"))
                pack.files["set.p16"] = platform::ReadFileBytes(folder / "set.p16");
            engine::TPicSet pictures("set.gm");
            ASSERT_TRUE(pictures.Loaded());
            ASSERT_EQ(pictures.MaxFrame(), 1);
            EXPECT_EQ(pictures.TypeLetter(), c.letter);
            std::unique_ptr<uint16_t[]> palette(engine::LoadP16Palette("set.p16"));

            const int32_t w = c.picture.width, h = c.picture.height;
            engine::TLayer* layer = engine::create_layer_zbuffer(w + 2 * Margin, h + 2 * Margin, "art test");
            for (int32_t y = 0; y < layer->height; ++y)
                for (int32_t x = 0; x < layer->width; ++x) {
                    uint16_t pixel = uint16_t((x * 2731 + y * 40503 + 12345) & (f565 ? 0xFFFF : 0x7FFF));
                    if (c.letter == 'C' && (x + y) % 3 != 0) pixel = 0x001F;
                    engine::layer_put_pixel(layer, x, y, pixel);
                    engine::layer_zbuffer_row(layer, y)[x] = DepthUnder;
                }
            const std::vector<uint8_t> bytesBefore(
                reinterpret_cast<uint8_t*>(layer->pixels),
                reinterpret_cast<uint8_t*>(layer->pixels) + size_t(layer->pitch) * layer->height);
            auto before = [&](int32_t x, int32_t y) {
                return platform::LoadU16(&bytesBefore[size_t(y) * layer->pitch + 2 * size_t(x)]);
            };

            const engine::TPic& frame = pictures.GetFrame(1);
            const int32_t atX = Margin + 1, atY = Margin - 3;
            switch (c.letter) {
                case 'C':
                case 'M':
                case 'Q': {
                    engine::RawPictureFrame raw{frame.width, frame.height, frame.offsetX, frame.offsetY, 0, frame.data};
                    engine::RawPicture image(engine::MakeRawPictureBytes(c.letter, {&raw, 1}));
                    // A mask is placed by its top-left pixel.
                    if (c.letter == 'M')
                        engine::draw_pic(layer, Margin, Margin, &image, 1, nullptr);
                    else
                        engine::draw_pic(layer, atX, atY, &image, 1, palette.get());
                    break;
                }
                case 'T': frame.DrawDistorted(layer, atX, atY); break;
                case 'Z': pictures.DrawZ(layer, atX, atY, 1, palette.get(), DepthDrawn); break;
                default: pictures.Draw(layer, atX, atY, 1, palette.get()); break;
            }

            std::vector<uint8_t> expected = bytesBefore;
            std::vector<uint16_t> expectedDepth(size_t(layer->width) * layer->height, DepthUnder);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const int32_t lx = Margin + x, ly = Margin + y;
                    const RgbaPixel& p = c.picture.At(x, y);
                    if (c.letter == 'M') {
                        if (p.a != 0) expected[size_t(ly) * layer->pitch + size_t(lx)] = 0xFF;
                        continue;
                    }
                    if (c.letter == 'Z') {
                        const uint16_t depth = uint16_t(c.heights.At(x, y).r + DepthDrawn);
                        if (p.a == 0 || (depth & 0xFF) < (DepthUnder & 0xFF)) continue;
                        expectedDepth[size_t(ly) * layer->width + lx] = depth;
                    }
                    const uint16_t pixel = ExpectedPixel(c, x, y, before(lx, ly), [&](int32_t sx, int32_t sy) {
                        return before(Margin + sx, Margin + sy);
                    });
                    platform::StoreU16(&expected[size_t(ly) * layer->pitch + 2 * size_t(lx)], pixel);
                }
            const std::vector<uint8_t> drawn(
                reinterpret_cast<uint8_t*>(layer->pixels),
                reinterpret_cast<uint8_t*>(layer->pixels) + size_t(layer->pitch) * layer->height);
            std::vector<uint16_t> depthDrawn;
            for (int32_t y = 0; y < layer->height; ++y)
                for (int32_t x = 0; x < layer->width; ++x) depthDrawn.push_back(engine::layer_zbuffer_row(layer, y)[x]);
            const int32_t pitch = layer->pitch;
            engine::free_layer(layer);
            ASSERT_EQ(drawn.size(), expected.size());
            for (size_t i = 0; i < drawn.size(); ++i)
                if (drawn[i] != expected[i]) {
                    ADD_FAILURE() << "layer byte " << i % pitch << " of row " << i / pitch << " is " << int(drawn[i])
                                  << ", not " << int(expected[i]);
                    break;
                }
            EXPECT_EQ(depthDrawn, expectedDepth);
        }
    }
}

}  // namespace
}  // namespace art

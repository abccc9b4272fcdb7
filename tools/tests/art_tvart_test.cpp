// tvart as developers run it: what info lists, what show writes, and the errors of every command.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "platform/file_io.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/temp_tree.h"
#include "tools/art/art_set_writer.h"
#include "tools/art/art_tga.h"
#include "tools/tests/art_fixture.h"

namespace art {
namespace {

namespace fs = std::filesystem;
using fixtures::ProgramRun;
using testing::MakeArtPicture;

// The channels are narrowed to bytes, so callers keep them within 0 to 255. Alpha is fixed at 255,
// fully opaque.
RgbaPixel Solid(int r, int g, int b) {
    return {uint8_t(r), uint8_t(g), uint8_t(b), 255};
}

// The tests drive the tool with argument lists and judge it by exit code, output text and the
// files it leaves. Files are written and read through one temporary tree, so the helpers below
// take bare names.
class TvartTest : public ::testing::Test {
protected:
    ProgramRun Tvart(const std::vector<std::string>& args) { return testing::RunTvart(args, tree.Root()); }
    // The name is appended without a separator, so this has to give the same file as tree.Root() /
    // name, which the writing helpers use.
    std::string Path(const std::string& name) const { return tree.Folder() + name; }
    // Writes the image and returns its path, ready to stand as an argument. The default of 32 bits
    // keeps alpha; at 24 bits the transparent pixels of the pictures below would read back opaque.
    std::string Picture(const std::string& name, const RgbaImage& image, int bits = 32) const {
        WriteTgaFile(tree.Root() / name, image, bits);
        return Path(name);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        platform::WriteFileAtomic(tree.Root() / name, bytes);
    }
    // The frames' data sizes as the game's loader reads the set.
    std::vector<int32_t> LoadedSizes(const std::string& name) const {
        // The set is given a name and no bytes, so the pack has to hold the file before the set is
        // constructed. The frame table is not put in the pack.
        fixtures::MemoryPack pack;
        pack.files[name] = platform::ReadFileBytes(tree.Root() / name);
        engine::TPicSet set(name);
        std::vector<int32_t> sizes;
        // Frames count from 1 and MaxFrame is included, so the size of frame k lands in sizes[k -
        // 1].
        for (int32_t k = 1; k <= set.MaxFrame(); ++k) sizes.push_back(set.GetFrame(k).dataSize);
        return sizes;
    }

    fixtures::TempTree tree;
};

// Equal frames become aliases in the frame table and info says so; without the table the set still loads, the alias
// then an empty frame. Hot-spot values are listed after the offsets.
TEST_F(TvartTest, InfoListsFramesAliasesAndHotSpots) {
    const std::string red = Picture("red.tga", RgbaImage(3, 2, Solid(255, 0, 0)));
    // A chequered 3 x 2 picture: the three pixels with an odd x + y are blue, the other three have
    // alpha 0.
    const std::string mixed = Picture("mixed.tga", MakeArtPicture(3, 2, [](int32_t x, int32_t y) {
                                          return (x + y) % 2 ? Solid(0, 0, 255) : RgbaPixel{0, 0, 0, 0};
                                      }));
    // The red picture is given first and last, so frame 3 equals frame 1. The one offset applies
    // to each frame of the set.
    ProgramRun encode = Tvart({"encode", "X", Path("s.gmx"), red, mixed, red, "--offset", "4,-5", "--frame-table"});
    ASSERT_EQ(encode.exitCode, 0) << encode.err;
    // The expected sizes come from the engine's loader, so the test holds info to the loader's
    // view without fixing the encoded length.
    const std::vector<int32_t> sizes = LoadedSizes("s.gmx");
    ASSERT_EQ(sizes.size(), 3u);

    ProgramRun info = Tvart({"info", Path("s.gmx")});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.out, Path("s.gmx") + ": type 'X', 3 frames, frame table\n" +
                            "frame 1: 3 x 2, offset 4,-5, hot spots none, data " + std::to_string(sizes[0]) +
                            " bytes\n" + "frame 2: 3 x 2, offset 4,-5, hot spots none, data " +
                            std::to_string(sizes[1]) + " bytes\n" + "frame 3: alias of frame 1\n");

    // The table lies beside the set under the same stem. Removing it leaves the set itself
    // untouched.
    fs::remove(tree.Root() / "s.fst");
    info = Tvart({"info", Path("s.gmx")});
    EXPECT_EQ(info.exitCode, 0);
    // The line break straight after "frames" is the point: with the table present, ", frame table"
    // stood between them.
    EXPECT_NE(info.out.find("3 frames\n"), std::string::npos) << info.out;
    // The former alias has no size or data of its own, yet it still carries the offset given to
    // encode.
    EXPECT_NE(info.out.find("frame 3: 0 x 0, offset 4,-5, hot spots none, data 0 bytes\n"), std::string::npos)
        << info.out;

    // This frame is built by hand, because the encode call above gave no hot spots. Its two data
    // bytes are the "data 2 bytes" expected below.
    const ArtFrame spotted{1, 1, -2, 3, {7, -3, 2}, {0xC1, 0x05}, 0};
    Write("h.gmx", PicSetBytes('X', {&spotted, 1}));
    info = Tvart({"info", Path("h.gmx")});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.out,
              Path("h.gmx") + ": type 'X', 1 frames\nframe 1: 1 x 1, offset -2,3, hot spots 7 -3 2, data 2 bytes\n");
}

// show draws onto a grey picture of the frame's size with the set's palette or the one given: a 'Q' frame of red and
// blue shows them swapped through a palette that swaps them.
TEST_F(TvartTest, ShowWritesWhatTheGameDraws) {
    const uint16_t red = engine::RGBTo565(255, 0, 0), blue = engine::RGBTo565(0, 0, 255);
    // Index 0 is the transparent pixel of 'Q' frames, so the colours start at 1. Both palettes
    // hold the same two colours with indices 1 and 2 exchanged.
    Write("pal.p16", PaletteBytes(std::vector<uint16_t>{0, red, blue}));
    Write("swap.p16", PaletteBytes(std::vector<uint16_t>{0, blue, red}));
    // Columns 0 and 1 are red, 2 and 3 blue, and the diagonal 0,0 1,1 2,2 is left undrawn so the
    // grey ground shows there.
    const RgbaImage picture = MakeArtPicture(4, 3, [](int32_t x, int32_t y) {
        if (x == y) return RgbaPixel{};
        return x < 2 ? Solid(255, 0, 0) : Solid(0, 0, 255);
    });
    // The offset is far from zero on purpose of the size checks below: the shown picture must stay
    // 4 x 3 whatever the offset.
    ProgramRun encode = Tvart(
        {"encode", "Q", Path("q.gmq"), Picture("q.tga", picture), "--palette", Path("pal.p16"), "--offset", "-9,7"});
    ASSERT_EQ(encode.exitCode, 0) << encode.err;

    // Expected colours go through the engine's 16-bit form and back, as a 565 channel cannot hold
    // each 8-bit value; grey 128 need not return as 128.
    auto shown = [](uint16_t pixel) {
        RgbaPixel p{0, 0, 0, 255};
        engine::Pixel565ToRGB(pixel, p.r, p.g, p.b);
        return p;
    };
    const RgbaPixel grey = shown(engine::RGBTo565(128, 128, 128));
    struct Case {
        std::vector<std::string> palette;
        RgbaPixel left, right;
    };
    const std::vector<Case> cases = {
        {{}, shown(red), shown(blue)},
        {{"--palette", Path("swap.p16")}, shown(blue), shown(red)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"show", Path("q.gmq"), "1", Path("shown.tga")};
        args.insert(args.end(), c.palette.begin(), c.palette.end());
        ProgramRun show = Tvart(args);
        ASSERT_EQ(show.exitCode, 0) << show.err;
        const std::vector<uint8_t> bytes = platform::ReadFileBytes(tree.Root() / "shown.tga");
        // The header takes 18 bytes, and its byte 16 is the bits per pixel. The length is asserted
        // first so that the index below is valid.
        ASSERT_GT(bytes.size(), 17u);
        EXPECT_EQ(bytes[16], 24);
        const RgbaImage image = ReadTga(bytes, "shown.tga");
        ASSERT_EQ(image.width, 4);
        ASSERT_EQ(image.height, 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(image.At(x, y), x == y ? grey : x < 2 ? c.left : c.right) << x << ", " << y;
    }
}

TEST_F(TvartTest, ErrorsNameTheirCauseAndExitNonZero) {
    // 257 colours of 257 different screen colours; a 'Q' frame of 256; a blend level of 33.
    const std::string many = Picture("many.tga", MakeArtPicture(257, 1, [](int32_t x, int32_t) {
                                         return Solid((x & 31) << 3, ((x >> 5) & 63) << 2, 0);
                                     }));
    // One colour fewer than above, but still one over the 255 a 'Q' palette has room for.
    const std::string full = Picture("full.tga", MakeArtPicture(256, 1, [](int32_t x, int32_t) {
                                         return Solid((x & 31) << 3, ((x >> 5) & 63) << 2, 0);
                                     }));
    // Pixel 32 gives red 0, green 4, the 33rd colour. All are opaque, so they fall into the same
    // blend level.
    const std::string level = Picture(
        "level.tga", MakeArtPicture(33, 1, [](int32_t x, int32_t) { return Solid((x & 31) << 3, (x >> 5) << 2, 0); }));
    const std::string small = Picture("small.tga", RgbaImage(2, 2, Solid(9, 9, 9)));
    Write("damaged.tga", {0, 0, 2, 0, 0});
    Write("pal.p16", PaletteBytes(std::vector<uint16_t>{0, engine::RGBTo565(255, 0, 0)}));
    ASSERT_EQ(Tvart({"encode", "X", Path("ok.gmx"), small}).exitCode, 0);
    // Dropping the last byte leaves the header whole and makes frame 1's data end one byte early.
    std::vector<uint8_t> cut = platform::ReadFileBytes(tree.Root() / "ok.gmx");
    cut.resize(cut.size() - 1);
    Write("cut.gmx", cut);

    struct Case {
        std::vector<std::string> args;
        // 2 is for a command line that cannot be understood, such as an unknown command or an
        // offset with one number; 1 is for a command that was understood but failed.
        int exitCode;
        std::string message;  // standard error
    };
    const std::vector<Case> cases = {
        {{"encode", "X", Path("o.gmx"), many}, 1, many + ": too many colours: the palette holds 256"},
        {{"encode", "Q", Path("o.gmq"), full},
         1,
         full + ": too many colours: the palette holds 255 (index 0 is the transparent pixel)"},
        {{"encode", "E", Path("o.gme"), level}, 1, level + ": too many colours at blend level 7: a level holds 32"},
        {{"encode", "K", Path("o.gmk"), small}, 1, "unknown frame type 'K' (the types are A C E M Q S T X Z)"},
        {{"encode", "X", Path("o.gmx"), Path("none.tga")},
         1,
         "Cannot read " + Path("none.tga") + ": No such file or directory"},
        {{"encode", "X", Path("o.gmx"), Path("damaged.tga")},
         1,
         Path("damaged.tga") + ": the file ends inside the TGA header"},
        {{"encode", "Q", Path("o.gmq"), small, "--palette", Path("pal.p16")},
         1,
         small + ": the colour 090909 of pixel 0, 0 is not in the palette"},
        {{"encode", "Z", Path("o.gmz"), small},
         1,
         "'Z' frames take one height picture each (--height): 1 pictures, 0 height pictures"},
        {{"encode", "S", Path("o.gms"), small, "--palette", Path("pal.p16")}, 1, "'S' frames take no palette"},
        {{"info", Path("none.gmx")}, 1, "no picture set " + Path("none.gmx")},
        {{"info", Path("cut.gmx")}, 1, "picture set " + Path("cut.gmx") + ": frame 1: the file ends inside its data"},
        {{"show", Path("ok.gmx"), "2", Path("o.tga")}, 1, Path("ok.gmx") + " has no frame 2 (it holds frames 1 to 1)"},
        {{"show", Path("ok.gmx"), "1", Path("o.tga"), "--palette", Path("none.p16")},
         1,
         "no palette " + Path("none.p16") + " for the 'X' frames"},
        {{"encode", "X"}, 2, "encode needs a letter, an output and at least one picture"},
        {{"encode", "X", Path("o.gmx"), small, "--offset", "4"}, 2, "--offset takes X,Y: 4"},
        {{"paint"}, 2, "unknown command paint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ProgramRun run = Tvart(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Just the first line is compared, so further text may follow the message. Without a line
        // break, find gives npos and the whole text is taken.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "tvart: " + c.message);
        // A refused command must leave no output behind. The cases share one tree, so a leftover
        // file would fail the later cases as well.
        EXPECT_FALSE(fs::exists(tree.Root() / "o.gmx") || fs::exists(tree.Root() / "o.tga"));
    }
}

}  // namespace
}  // namespace art

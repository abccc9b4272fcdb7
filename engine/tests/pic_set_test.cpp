// Picture sets read from hand-written bytes, the 'T' drawing, and the palette helpers of the colour profiles.
#include "engine/pic_set.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/log_channels.h"
#include "core/text_sources.h"
#include "engine/color_profile.h"
#include "engine/pic_exception.h"
#include "engine/pixel_format.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"

namespace engine {
namespace {

using fixtures::MemoryPack;
using fixtures::SetFile;
using fixtures::SetFrame;
using fixtures::SetHeader;
using fixtures::U16;
using fixtures::U32;
using Bytes = std::vector<uint8_t>;

class PicSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPicSetUnit();
        ResetColorProfiles();
    }
    void TearDown() override {
        ResetColorProfiles();
        ResetPicSetUnit();
        ScreenIs565 = false;
    }
    MemoryPack pack_;
    std::map<std::string, Bytes>& files_ = pack_.files;
};

TEST_F(PicSetTest, HandWrittenLayoutAliasesAndFramesBeyondTheSet) {
    Bytes f = SetHeader('z', 3);
    // Frame 1: L = 0, 0 x 5, size field 0: no data; the next record starts 10 bytes later.
    U16(f, 0), U16(f, 0), U16(f, 5), U32(f, 0);
    // Frame 2: offsets (-1, 2) and one hot spot, a 1 x 1 'Z' pixel (row offset 0, word 0x0501).
    U16(f, 6), U16(f, 0xFFFF), U16(f, 2), U16(f, 7), U16(f, 1), U16(f, 1), U32(f, 6), U32(f, 0), U16(f, 0x0501);
    // Frame 3: its own hot spots and data, skipped as an alias of frame 2.
    U16(f, 4), U16(f, 9), U16(f, 9), U16(f, 1), U16(f, 1), U32(f, 6), U32(f, 0), U16(f, 0x0501);
    files_["s.gmz"] = f;
    Bytes table;
    U16(table, 0), U16(table, 0), U16(table, 0), U16(table, 2);
    files_["s.fst"] = table;

    TPicSet set("s.gmz", false, "s.fst");
    ASSERT_TRUE(set.Loaded());
    EXPECT_EQ(set.TypeLetter(), 'Z');
    EXPECT_EQ(set.MaxFrame(), 3);
    const TPic& one = set.GetFrame(1);
    EXPECT_TRUE(one.loaded);
    EXPECT_EQ(one.width, 0);
    EXPECT_EQ(one.height, 5);
    EXPECT_TRUE(one.data.empty());
    EXPECT_EQ(&set.GetFrame(3), &set.GetFrame(2));
    EXPECT_EQ(set.GetFrame(2).offsetX, -1);
    EXPECT_EQ(set.MemorySize(), 12);  // frame 2's data counted twice
    EXPECT_EQ(&set.GetFrame(4), &set.GetFrame(0));
    EXPECT_EQ(&set.GetFrame(-1), &set.GetFrame(0));

    HotSpotCursor c = set.GetFrame(2).HotSpots();
    int32_t a, b, d;
    TPic::ReadPoint3(c, a, b, d);
    EXPECT_EQ(std::vector<int32_t>({a, b, d}), std::vector<int32_t>({-1, 2, 7}));
    TPic::ReadPoint2(c, a, b);  // past the block
    EXPECT_EQ(a + b, 0);
    HotSpotCursor nil = set.GetFrame(0).HotSpots();
    TPic::ReadPoint3(nil, a, b, d);
    EXPECT_EQ(std::vector<int32_t>({a, b, d}), std::vector<int32_t>({0, 0, 0}));
    EXPECT_TRUE(nil.IsNil());
}

TEST_F(PicSetTest, DamagedFilesAreRefusedWithTheirCheck) {
    Bytes f = SetHeader('Z', 1);
    U16(f, 0), U16(f, 1), U16(f, 1), U32(f, 6), U32(f, 0), U16(f, 0x0501);
    for (size_t cut = 0; cut < f.size(); ++cut) {
        files_["c.gmz"] = Bytes(f.begin(), f.begin() + cut);
        EXPECT_THROW(TPicSet("c.gmz"), EPicException) << cut;
    }
    files_["c.gmz"] = f;
    Bytes table;
    U16(table, 0), U16(table, 1);  // frame 1 aliases itself
    files_["c.fst"] = table;
    try {
        TPicSet set("c.gmz", false, "c.fst");
        ADD_FAILURE();
    } catch (const EPicException& e) {
        EXPECT_STREQ(e.what(), "picture set c.gmz: frame 1: the frame table names frame 1, which is an alias");
    }
    EXPECT_TRUE(PicSetLog()->Objects().empty());
}

std::vector<std::pair<int, std::string>> gDevLines;
void KeepDevLine(int channel, const std::string& text) {
    gDevLines.emplace_back(channel, text);
}

TEST_F(PicSetTest, OnlyOldDepthSetsWarn) {
    struct Case {
        char letter;
        bool current;
        bool warns;
    } cases[] = {{'Z', false, true}, {'z', false, true}, {'Z', true, false}, {'A', false, false}};
    // One empty frame, so that every letter loads.
    SetFrame empty;
    empty.height = 3;
    core::SetDevLogWriter(&KeepDevLine);
    for (const Case& c : cases) {
        gDevLines.clear();
        files_["old.gmz"] = SetFile(c.letter, {empty}, c.current);
        TPicSet set("old.gmz");
        EXPECT_TRUE(set.Loaded());
        EXPECT_EQ(set.CurrentFormat(), c.current);
        std::vector<std::pair<int, std::string>> expected;
        if (c.warns) expected = {{core::LogGrError, "*** WARNING *** File \"old.gmz\" contains OLD ZBUFFER"}};
        EXPECT_EQ(gDevLines, expected) << c.letter << c.current;
    }
    core::SetDevLogWriter(nullptr);
}

// On a 5-5-5 screen the colour words are converted only once every frame has passed its check, and only once.
TEST_F(PicSetTest, ABadFrameIsRefusedBeforeAnyWordIsConverted) {
    ScreenIs565 = false;
    SetFrame good{1, 1, 0, 0, {}, {0x80, 0x1F, 0xF8}};  // one pixel of colour 0xF81F
    SetFrame cut{2, 1, 0, 0, {}, {0x80, 0x1F, 0xF8}};   // the stream ends one pixel short of the width
    files_["bad.gma"] = SetFile('A', {good, cut});
    files_["good.gma"] = SetFile('A', {good, good});

    TPicSet set("", true);
    try {
        set.LoadFile("bad.gma");
        ADD_FAILURE();
    } catch (const EPicException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("picture set bad.gma: frame 2: ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(set.Loaded());
    EXPECT_EQ(set.MaxFrame(), 0);
    EXPECT_EQ(set.FileName(), "unknow");

    // The same set loaded twice, frame 2 an alias of frame 1: the words are converted once per load.
    Bytes table;
    U16(table, 0), U16(table, 0), U16(table, 1);
    files_["good.fst"] = table;
    ASSERT_TRUE(set.LoadFrameTable("good.fst"));
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(set.LoadFile("good.gma"));
        EXPECT_EQ(set.GetFrame(1).data, Bytes({0x80, 0x1F, 0x7C})) << load;
        EXPECT_EQ(&set.GetFrame(2), &set.GetFrame(1));
    }
}

TEST_F(PicSetTest, ConvertTo555OnlyTouchesColourWords) {
    Bytes f = SetHeader('A', 1);
    // 1 x 3: a transparent pixel (0x01), then two pixels of colours 0xF81F and 0x07E0.
    U16(f, 0), U16(f, 3), U16(f, 1), U32(f, 7);
    f.insert(f.end(), {0x01, 0x88, 0x1F, 0xF8, 0x80, 0xE0, 0x07});
    files_["a.gma"] = f;
    ScreenIs565 = false;
    TPicSet set("a.gma");
    EXPECT_EQ(set.GetFrame(1).data, Bytes({0x01, 0x88, 0x1F, 0x7C, 0x80, 0xE0, 0x03}));
}

TEST_F(PicSetTest, DistortionShowsTheBackgroundDisplaced) {
    Bytes f = SetHeader('T', 1);
    // 2 x 2; row offsets from the start of the data: 8 and 12; words 3, 2 / 1, 0.
    U16(f, 0), U16(f, 2), U16(f, 2), U32(f, 16), U32(f, 8), U32(f, 12), U16(f, 3), U16(f, 2), U16(f, 1), U16(f, 0);
    files_["t.gmt"] = f;
    TPicSet set("t.gmt");
    TLayer* layer = create_layer(2, 2, "t");
    uint16_t* row0 = layer->pixels;
    uint16_t* row1 = layer->pixels + layer->pitch / 2;
    row0[0] = 'A', row0[1] = 'B', row1[0] = 'C', row1[1] = 'D';
    set.GetFrame(1).DrawDistorted(layer, 0, 0);
    EXPECT_EQ(std::vector<uint16_t>({row0[0], row0[1], row1[0], row1[1]}), std::vector<uint16_t>({'D', 'C', 'B', 'A'}));
    free_layer(layer);
}

TEST_F(PicSetTest, FogAndRedGreenGoldens) {
    ScreenIs565 = true;
    EXPECT_EQ(FogPixel(0xF800), 0x5904);
    uint16_t* palette = new uint16_t[512]();
    palette[0] = 0xFFFF;
    MakeRedGreenPalettes(palette);
    EXPECT_EQ(palette[0], 0xF800);
    EXPECT_EQ(palette[256], 0x07C0);
    ScreenIs565 = false;
    EXPECT_EQ(FogPixel(0x7C00), 0x2C84);
    UnregisterPalette(palette);
    EXPECT_EQ(palette, nullptr);
}

TEST_F(PicSetTest, ProfileRulesByKind) {
    ScreenIs565 = true;
    files_[std::string(GlobalColorProfileName)] = {};
    std::string text = "begin ? type human ! all 50 new ? not type human ! rgb 100 100 0 end";
    files_["m\\colors.txt"] = Bytes(text.begin(), text.end());
    LoadColorProfiles("m\\colors.txt");
    uint16_t* human = new uint16_t[512]();
    uint16_t* tank = new uint16_t[512]();
    human[1] = tank[1] = 0xF81F;  // red 248, blue 248
    RegisterPalette(human, PaletteHuman, 0, "man", 0);
    RegisterPalette(tank, PaletteVehicle, 0, "tank", 1);
    EXPECT_EQ(human[1], RGBTo565(124, 0, 124));
    EXPECT_EQ(tank[1], 0xF800);
    EXPECT_EQ(tank[257], FogPixel(0xF800));
    RegisterPalette(tank, PaletteHuman, 3, "tank2", 1);  // the same palette again: one registration, new keys
    EXPECT_EQ(RegisteredPalettes().size(), 2u);
    EXPECT_EQ(RegisteredPalettes()[1].subKind, 3);
    UnregisterPalette(human);
    UnregisterPalette(tank);
    EXPECT_TRUE(RegisteredPalettes().empty());
}

}  // namespace
}  // namespace engine

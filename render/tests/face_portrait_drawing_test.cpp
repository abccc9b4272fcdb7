// The portrait's picture: a kit of coloured rectangles drawn by the face type's draw order and compared with a
// painter of our own that lays the same rectangles by hand, the animation regions and the pasting of the variants.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/keyword_reader.h"
#include "core/keyword_writer.h"
#include "engine/layer_blit.h"
#include "engine/pixel_format.h"
#include "render/face_portrait.h"
#include "tests/fixtures/face_kit_builder.h"

namespace render {
namespace {

constexpr int32_t W = PortraitWorkWidth;
constexpr int32_t H = PortraitWorkHeight;

std::vector<uint8_t> Solid8(int32_t w, int32_t h, uint8_t value) {
    return fixtures::FacePartFile8(static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                                   std::vector<uint8_t>(static_cast<size_t>(w * h), value));
}

// The rectangle kit. Work picture places, worked from its numbers:
//   background 160 x 200 (16 bits), its top-left 10 x 10 the transparent key;
//   face at the background's snapping point (30, 20): 100 x 140, value 32 (channel 1 itself); it makes the mask;
//   beard at face + (-10, 100) = (20, 120), 80 x 50, cropped: drawn inside the face's mask only;
//   the face's shadow part 2 at (30, 120), 100 x 20, value 96 (channel 2 itself);
//   eyes at face + (50, 40) + shift (0, 2) = (80, 62); spread: portrait (2, 0) + the face's point (3, 1), so part 1
//     at (80 - 20 - 5, 62 - 1) = (55, 61), part 2 at (80 + 8 + 5, 62 + 1) = (93, 63), 12 x 8 each;
//   mouth at face + (30, 90) = (60, 110), 40 x 10;
//   the cheeks (not placed: at 0, 0) make an inverse mask of 60 x 40 whose left 30 columns are 1;
//   hair at (0, 10), 80 x 30, letter O: drawn where that mask is 0, so from column 30 on.
fixtures::FaceKitTexts RectKit(const std::string& dependencies = "OBLICEJE OCI") {
    fixtures::FaceKitTexts kit;
    kit.dro =
        "DRAWORDER N POZADI 1 N OBLICEJE 1 M OBLICEJE 1 C VOUSY 1 N OBLICEJE 2 N OCI 1 N OCI 2 N PUSY 1 "
        "M TVARE 1 O VLASY 1 END_OF_DRAWORDER";
    kit.dep = "DEPENDENCIES POZADI OBLICEJE " + dependencies + " OBLICEJE PUSY OBLICEJE VOUSY END_OF_DEPENDENCIES";
    kit.cmp =
        "COMPONENTS\n"
        "TYP POZADI PATH poz BITS 16 BODY 1 OBLICEJE\n"
        "  COMP bg PICFILE 1 bg.pic BODY 1 30 20 0 0 0 0 0 0 0 0 END_OF_COMP END_OF_TYP\n"
        "TYP OBLICEJE PATH obl STIN 2 BODY 3 OCI PUSY VOUSY\n"
        "  COMP face PICFILE 1 face.pic PICFILE 2 shade.pic REF 2 0 100\n"
        "    BODY 3 50 40 0 0 0 0 3 0 1 0  30 90 0 0 0 0 0 0 0 0  -10 100 0 0 0 0 0 0 0 0 END_OF_COMP END_OF_TYP\n"
        "TYP OCI PATH oci SROZESUNEM\n"
        "  COMP open PICFILE 1 eye.pic PICFILE 2 eye.pic REF 1 -20 0 REF 2 8 0 END_OF_COMP\n"
        "  COMP shut ANIMACE PICFILE 1 lid.pic PICFILE 2 lid.pic REF 1 -20 0 REF 2 8 0 END_OF_COMP END_OF_TYP\n"
        "TYP PUSY PATH pus\n"
        "  COMP closed PICFILE 1 mouth.pic END_OF_COMP\n"
        "  COMP open ANIMACE PICFILE 1 wide.pic END_OF_COMP END_OF_TYP\n"
        "TYP VOUSY PATH vou COMP beard PICFILE 1 beard.pic OREZAT 1 END_OF_COMP END_OF_TYP\n"
        "TYP TVARE PATH lic INVMSK COMP cut PICFILE 1 cut.pic END_OF_COMP END_OF_TYP\n"
        "TYP VLASY PATH vla COMP hair PICFILE 1 hair.pic REF 1 0 10 END_OF_COMP END_OF_TYP\n"
        "END_OF_COMPONENTS";
    kit.col = "COLORS END_OF_COLORS";
    kit.ani =
        "ANIMACE TYP OCI COMP open ANIM 2 shut END_OF_COMP END_OF_TYP "
        "TYP PUSY COMP closed ANIM 4 open END_OF_COMP END_OF_TYP END_OF_ANIMACE";
    return kit;
}

constexpr uint16_t Background = 0x4208;

void PutRectPictures(fixtures::MemoryPack& pack) {
    std::vector<uint16_t> bg(static_cast<size_t>(W * H), Background);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) bg[static_cast<size_t>(y * W + x)] = FacePartTransparent16;
    pack.Put("male\\poz\\bg.pic", fixtures::FacePartFile16(W, H, bg));
    pack.Put("male\\obl\\face.pic", Solid8(100, 140, 32));
    pack.Put("male\\obl\\shade.pic", Solid8(100, 20, 64 + 32));
    pack.Put("male\\oci\\eye.pic", Solid8(12, 8, 32));
    pack.Put("male\\oci\\lid.pic", Solid8(12, 8, 96));
    pack.Put("male\\pus\\mouth.pic", Solid8(40, 10, 32));
    pack.Put("male\\pus\\wide.pic", Solid8(40, 20, 96));
    pack.Put("male\\vou\\beard.pic", Solid8(80, 50, 32));
    std::vector<uint8_t> cut(60 * 40, 0);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 30; ++x) cut[static_cast<size_t>(y * 60 + x)] = 1;
    pack.Put("male\\lic\\cut.pic", fixtures::FacePartFile8(60, 40, cut));
    pack.Put("male\\vla\\hair.pic", Solid8(80, 30, 32));
}

// The colours of the portrait: channel 1 of each slot, and channel 2 of the faces (the shadow) and the eyes.
struct RectColours {
    uint32_t face = 0x3080C0;
    uint32_t shadow = 0x404040;
    uint32_t eyes = 0x00FF00;
    uint32_t mouth = 0xFF0000;
    uint32_t beard = 0x604020;
    uint32_t hair = 0xFFC040;
};

std::string RectBlock(const RectColours& c) {
    auto hex = [](uint32_t v) { return core::HexText(v, 6); };
    return "PORTRET PAK male PORT_COMPONENTS "
           "TYP OBLICEJE COMP face BARVY " +
           hex(c.face) + " 0 " + hex(c.shadow) +
           " 0 0 0 0 0 END_OF_TYP "
           "TYP OCI COMP open BARVY " +
           hex(c.eyes) + " 0 0 0 0 0 0 0 POSUN 0 2 ROZESUN 2 0 END_OF_TYP TYP PUSY COMP closed BARVY " + hex(c.mouth) +
           " 0 0 0 0 0 0 0 END_OF_TYP TYP VOUSY BARVY " + hex(c.beard) + " 0 0 0 0 0 0 0 END_OF_TYP TYP VLASY BARVY " +
           hex(c.hair) + " 0 0 0 0 0 0 0 END_OF_TYP END_OF_PORT_COMPONENTS END_OF_PORTRET";
}

uint16_t To565(uint32_t colour) {
    return engine::RGBTo565(static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour >> 16));
}

// The reference painter: the rectangles of RectKit laid by hand in the draw order's rules.
std::vector<uint16_t> PaintByHand(const RectColours& c) {
    std::vector<uint16_t> work(static_cast<size_t>(W * H), 0);
    std::vector<uint8_t> mask(static_cast<size_t>(W * H), 0);
    auto each = [](int32_t l, int32_t t, int32_t r, int32_t b, const std::function<void(size_t)>& f) {
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x) f(static_cast<size_t>(y * W + x));
    };
    each(0, 0, W, H, [&](size_t i) { work[i] = Background; });
    each(0, 0, 10, 10, [&](size_t i) { work[i] = 0; });
    each(30, 20, 130, 160, [&](size_t i) { work[i] = To565(c.face); });
    each(30, 20, 130, 160, [&](size_t i) { mask[i] = 32; });
    each(20, 120, 100, 170, [&](size_t i) {
        if (mask[i] != 0) work[i] = To565(c.beard);
    });
    // The shadow keeps the darker of each channel.
    const uint16_t shade = To565(c.shadow);
    each(30, 120, 130, 140, [&](size_t i) {
        const uint16_t p = work[i];
        work[i] = static_cast<uint16_t>(std::min(p & 0xF800, shade & 0xF800) | std::min(p & 0x07E0, shade & 0x07E0) |
                                        std::min(p & 0x1F, shade & 0x1F));
    });
    each(55, 61, 67, 69, [&](size_t i) { work[i] = To565(c.eyes); });
    each(93, 63, 105, 71, [&](size_t i) { work[i] = To565(c.eyes); });
    each(60, 110, 100, 120, [&](size_t i) { work[i] = To565(c.mouth); });
    std::fill(mask.begin(), mask.end(), 0);
    each(0, 0, 30, 40, [&](size_t i) { mask[i] = 1; });
    each(0, 10, 80, 40, [&](size_t i) {
        if (mask[i] == 0) work[i] = To565(c.hair);
    });
    // The 2 x 2 box, channel by channel.
    std::vector<uint16_t> small(static_cast<size_t>(PortraitWidth * PortraitHeight));
    for (int32_t y = 0; y < PortraitHeight; ++y) {
        for (int32_t x = 0; x < PortraitWidth; ++x) {
            int32_t r = 0, g = 0, b = 0;
            for (int32_t dy = 0; dy < 2; ++dy) {
                for (int32_t dx = 0; dx < 2; ++dx) {
                    const uint16_t p = work[static_cast<size_t>((2 * y + dy) * W + 2 * x + dx)];
                    r += p >> 11;
                    g += (p >> 5) & 63;
                    b += p & 31;
                }
            }
            small[static_cast<size_t>(y * PortraitWidth + x)] =
                static_cast<uint16_t>(((r / 4) << 11) | ((g / 4) << 5) | (b / 4));
        }
    }
    return small;
}

std::vector<uint16_t> Pixels(const engine::TLayer* layer) {
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < layer->height; ++y)
        for (int32_t x = 0; x < layer->width; ++x) out.push_back(engine::layer_get_pixel(layer, x, y));
    return out;
}

uint64_t Hash(const std::vector<uint16_t>& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint16_t p : pixels) h = (h ^ p) * 1099511628211ull;
    return h;
}

class FacePortraitDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFormat = engine::ScreenIs565;
        engine::ScreenIs565 = true;
        fixtures::PutFaceKit(pack, "male\\", RectKit(), false);
        PutRectPictures(pack);
    }
    void TearDown() override {
        portraits.clear();
        FreeFaceTypes();
        engine::ScreenIs565 = savedFormat;
    }

    TXichtPortret& Drawn(const RectColours& colours) {
        core::tsoubor file;
        const std::string block = RectBlock(colours);
        core::OpenTextData(file, {block.begin(), block.end()});
        portraits.push_back(TXichtPortret::Read(file, true));
        TXichtPortret& p = *portraits.back();
        p.AcquirePictures();
        p.AcquireAnimPictures();
        p.GenerujPortret();
        return p;
    }

    fixtures::MemoryPack pack{fixtures::MemoryPack::Of::FacePack};
    std::vector<std::unique_ptr<TXichtPortret>> portraits;
    bool savedFormat = false;
};

TEST_F(FacePortraitDrawingTest, ThePortraitEqualsTheRectanglesLaidByHand) {
    struct Case {
        const char* what;
        RectColours colours;
    };
    RectColours white;
    white.shadow = 0xFFFFFF;  // a shadow whose ramp is white leaves what lies under it
    const Case cases[] = {{"coloured", RectColours{}}, {"white shadow", white}};
    for (const Case& c : cases) {
        TXichtPortret& p = Drawn(c.colours);
        ASSERT_NE(p.picture.layer, nullptr) << c.what;
        EXPECT_EQ(p.picture.layer->width, PortraitWidth);
        EXPECT_EQ(p.picture.layer->height, PortraitHeight);
        EXPECT_EQ(p.work.layer, nullptr) << c.what << ": the work picture goes after the portrait";
        const std::vector<uint16_t> expected = PaintByHand(c.colours);
        EXPECT_EQ(Hash(Pixels(p.picture.layer)), Hash(expected)) << c.what;
        EXPECT_EQ(Pixels(p.picture.layer), expected) << c.what;
    }
    // Spot checks of the rules the painter follows, in portrait pixels: under the white shadow the face as it is;
    // the hair only right of the inverse mask's ones; the beard not left of the face.
    TXichtPortret& p = *portraits.back();
    EXPECT_EQ(engine::layer_get_pixel(p.picture.layer, 55, 65), To565(RectColours{}.face));
    EXPECT_EQ(engine::layer_get_pixel(p.picture.layer, 10, 12), Background);
    EXPECT_EQ(engine::layer_get_pixel(p.picture.layer, 20, 12), To565(RectColours{}.hair));
    EXPECT_EQ(engine::layer_get_pixel(p.picture.layer, 12, 70), Background);
}

TEST_F(FacePortraitDrawingTest, EightBitValuesPickChannelAndShade) {
    // Value 64 is channel 2 at level 0: black, whatever the channel's colour; value 0 is never drawn.
    pack.Put("male\\pus\\mouth.pic", fixtures::FacePartFile8(4, 2, {64, 0, 96, 32, 64, 0, 96, 32}));
    RectColours colours;
    TXichtPortret& p = *portraits.emplace_back(std::make_unique<TXichtPortret>(GetFaceType("male")));
    core::tsoubor file;
    const std::string block = RectBlock(colours);
    core::OpenTextData(file, {block.begin(), block.end()});
    p.Load(file, true);
    p.Color(SlotMouth, 2).color = 0x00FFFF;
    p.AcquirePictures();
    p.PlaceSlots();
    p.PripravPortret(false);
    ASSERT_NE(p.work.layer, nullptr);
    const std::vector<uint16_t> row = {
        engine::layer_get_pixel(p.work.layer, 60, 110), engine::layer_get_pixel(p.work.layer, 61, 110),
        engine::layer_get_pixel(p.work.layer, 62, 110), engine::layer_get_pixel(p.work.layer, 63, 110)};
    EXPECT_EQ(row, (std::vector<uint16_t>{0x0000, To565(colours.face), To565(0x00FFFF), To565(colours.mouth)}));
}

TEST_F(FacePortraitDrawingTest, TheAnimationRegionsAndTheVariants) {
    TXichtPortret& p = Drawn(RectColours{});
    // Upper: the eyes of every frame without their spread, (60, 62) to (100, 70). Lower: beard, cheeks, face and
    // mouth reach from the top-left corner, but the region starts at row 100.
    EXPECT_EQ(p.upperRegion, (core::Rectangle{60, 62, 100, 70}));
    EXPECT_EQ(p.lowerRegion, (core::Rectangle{0, 100, 130, 170}));
    p.GenerateVariants();
    EXPECT_EQ(p.variantsReady, 1);
    ASSERT_NE(p.lowerVariants[4].layer, nullptr);
    EXPECT_EQ(p.lowerVariants[4].layer->width, 65);
    EXPECT_EQ(p.lowerVariants[4].layer->height, 35);
    EXPECT_EQ(p.lowerVariants[4].y, 50);
    // Mouth frame 4 is the wide mouth of channel 2 (black at level 32 of colour 0); frame 0 the portrait's own.
    EXPECT_EQ(engine::layer_get_pixel(p.lowerVariants[4].layer, 35, 8), 0);
    EXPECT_EQ(Pixels(p.lowerVariants[0].layer).size(), 65u * 35u);
    const std::vector<uint16_t> portrait = Pixels(p.picture.layer);
    for (int32_t y = 0; y < 35; ++y)
        for (int32_t x = 0; x < 65; ++x)
            ASSERT_EQ(engine::layer_get_pixel(p.lowerVariants[0].layer, x, y),
                      portrait[static_cast<size_t>((50 + y) * PortraitWidth + x)])
                << x << "," << y;
    // The eye frame 2 shows the lids.
    EXPECT_NE(Pixels(p.upperVariants[0][2].layer), Pixels(p.upperVariants[0][0].layer));

    // Each variant marked with its own number: eye frame 3 after eyebrow frame 1 pastes variant (1, 3).
    for (int32_t i = 0; i < EyebrowFrames; ++i)
        for (int32_t j = 0; j < EyeFrames; ++j)
            engine::clear_layer(p.upperVariants[static_cast<size_t>(i)][static_cast<size_t>(j)].layer,
                                static_cast<uint16_t>(100 + i * 10 + j));
    engine::TLayer* target = engine::create_layer(PortraitWidth, PortraitHeight, "target");
    p.DrawTo(target);
    p.PasteEyebrowFrame(1, target);
    p.PasteEyeFrame(3, target);
    EXPECT_EQ(engine::layer_get_pixel(target, 30, 31), 113);
    EXPECT_EQ(engine::layer_get_pixel(target, 29, 31), portrait[31 * PortraitWidth + 29]);
    EXPECT_EQ(p.eyebrowFrame, 1);
    EXPECT_EQ(p.eyeFrame, 3);
    engine::free_layer(target);
}

TEST(FacePortraitSpreadTest, ASpreadSlotItsParentDoesNotListRaises) {
    fixtures::MemoryPack pack{fixtures::MemoryPack::Of::FacePack};
    fixtures::PutFaceKit(pack, "male\\", RectKit("POZADI OCI"), false);
    PutRectPictures(pack);
    {
        auto p = std::make_unique<TXichtPortret>(GetFaceType("male"));
        core::tsoubor file;
        const std::string block = RectBlock(RectColours{});
        core::OpenTextData(file, {block.begin(), block.end()});
        p->Load(file, true);
        p->AcquirePictures();
        try {
            p->GenerujPortret();
            ADD_FAILURE() << "drawn";
        } catch (const FaceError& e) {
            EXPECT_STREQ(e.what(), "TXichtPortret.PripravParametry: index=0");
        }
    }
    FreeFaceTypes();
}

}  // namespace
}  // namespace render

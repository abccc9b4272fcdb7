/*
 * Checks how the minimap control draws a small stand-alone picture on its background and how
 * presses on it become picture positions. The fixture builds a background, a one-colour layer and
 * a map grid, but the globals that the control reads stay unset until a test calls UseLayer. A
 * test then sets the view or the scale and calls Compose, which places the image, before it reads
 * pixels from the control's canvas or sends events. Presses are observed through the click hook.
 * The enlarged size is also checked by itself, with plain numbers.
 */
#include "ingame/screen/minimap_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/layer.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "ingame/dialogs/minimap.h"
#include "ingame/screen/command_panel.h"
#include "ingame/tests/dialog_fixture.h"
#include "world/game_state.h"
#include "world/map_grid.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

// The background 120 x 100; the image area (10, 10) 100 x 80; a minimap of 50 x 40 lies at (35, 30).
constexpr int32_t BackW = 120;
constexpr int32_t BackH = 100;
constexpr int32_t MapW = 50;
constexpr int32_t MapH = 40;
constexpr int32_t ImageLeft = 35;
constexpr int32_t ImageTop = 30;
constexpr uint32_t MarkRgb = 0xF8F800;
// The picture is written with five bits a channel: full blue 31 becomes 31 x 8 = 248 = 0xF8, so
// both background constants name one colour.
constexpr uint16_t Background555 = 0x001F;  // blue
constexpr uint32_t BackgroundRgb = 0x0000F8;

class MinimapFrameTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The last line is the image area: left 10, top 10, 100 wide, 80 high. Centring the 50 x
        // 40 image in it gives 10 + 50 / 2 = 35 and 10 + 40 / 2 = 30.
        pack_.Put(std::string(shell::UIParamsFileName), "Minimap\r\n1\r\n1\r\n10 10 100 80\r\n");
        shell::LoadUIParams();
        LoadColours({{"Minimap Frame", static_cast<int32_t>(MarkRgb)}});
        pack_.files[engine::ResolveImagePath(GameScreenPicture("MiniMap.tga"))] =
            fixtures::Tga16(BackW, BackH, std::vector<uint16_t>(BackW * BackH, Background555));
        grid_ = std::make_unique<world::tmapgrid>();
        grid_->pixelBounds = {0, 0, 400, 300};
        pixels_.assign(MapW * MapH, Px(0x00F800));
        layer_.width = MapW;
        layer_.height = MapH;
        layer_.pitch = MapW * 2;
        // The layer only borrows the buffer of pixels_. Tests may change its elements in place,
        // but resizing the vector would leave the layer with a dangling pointer.
        layer_.pixels = pixels_.data();
        layer_.clipRight = MapW;
        layer_.clipBottom = MapH;
        layer_.is565 = true;
        frame = shell::TDXControl::Create<TMiniMap>(form, 500, 350, BackW, BackH, "MiniMap");
    }
    // The globals point at members of this fixture and the hook may hold references to a test's
    // locals, so they are cleared before either can be used by a later test.
    void TearDown() override {
        MinimapImage = {};
        world::MapGrid = nullptr;
        world::ViewOrigin = {};
        SetMinimapClickHook(nullptr);
        DialogTest::TearDown();
    }
    // The fixture layer in the minimap's place, and the map.
    void UseLayer() {
        MinimapImage = {&layer_, 0, 0, MapW, MapH};
        world::MapGrid = grid_.get();
    }
    // Reads in the control's own coordinates, not the form's: (35, 30) is element 30 x 120 + 35 =
    // 3635.
    uint16_t At(int32_t x, int32_t y) const {
        return Pixels(*frame->canvasSurface->surface)[static_cast<size_t>(y * BackW + x)];
    }

    TMiniMap* frame = nullptr;
    std::unique_ptr<world::tmapgrid> grid_;
    std::vector<uint16_t> pixels_;
    engine::TLayer layer_;
};

TEST_P(MinimapFrameTest, WithoutAMinimapOnlyTheBackgroundIsDrawn) {
    frame->Compose();
    for (const auto& [x, y] : {std::pair{0, 0}, {ImageLeft, ImageTop}, {ImageLeft - 1, ImageTop - 1}, {119, 99}})
        EXPECT_EQ(At(x, y), Px(BackgroundRgb)) << x << "," << y;
    // The press lies where the image would be, so only the absence of a minimap makes it
    // unhandled.
    shell::TDXEvent press;
    press.kind = shell::EventLeftDown;
    press.isMouse = 1;
    press.x = ImageLeft + 3;
    press.y = ImageTop + 3;
    EXPECT_FALSE(frame->HandleEvent(press));
    // The two parts meet at row 80 and together cover the 100 rows of the background.
    EXPECT_EQ(frame->upper->height, 80);
    EXPECT_EQ(frame->lower->top, 80);
    EXPECT_EQ(frame->lower->height, BackH - 80);
}

TEST_P(MinimapFrameTest, AViewOfTheWholeMapPutsTheStrokesOnTheImagesCorners) {
    UseLayer();
    world::ViewOrigin.width2 = 400;
    world::ViewOrigin.height2 = 300;
    // The marks are inclusive: the view is as large as the 400 x 300 map, so they run from 0 to 49
    // and from 0 to 39.
    EXPECT_EQ(VisibleMinimapPart(MapW, MapH), (MinimapViewMarks{0, MapW - 1, 0, MapH - 1}));
    frame->Compose();
    EXPECT_EQ(frame->imageLeft, ImageLeft);
    EXPECT_EQ(frame->imageTop, ImageTop);
    const uint16_t mark = Px(MarkRgb), image = Px(0x00F800), border = Px(0x475702);
    // r is 84, the image's last column, while b is 68, one row above its last row 69; the case at
    // b + 1 expects plain image there.
    const int32_t r = ImageLeft + MapW - 1, b = ImageTop + MapH - 2;  // the bottom strokes end on row b - 1
    struct Case {
        int32_t x, y;
        uint16_t pixel;
    };
    // Each stroke is six pixels long: columns 35 to 40 of the top row are marked and 41 is image
    // again. The border is one pixel thick: column 34 has it, column 33 is background.
    const Case cases[] = {
        {ImageLeft - 1, ImageTop - 1, border},
        {ImageLeft + MapW, ImageTop + MapH, border},
        {ImageLeft, ImageTop, mark},
        {ImageLeft + 5, ImageTop, mark},
        {ImageLeft + 6, ImageTop, image},
        {ImageLeft, ImageTop + 5, mark},
        {ImageLeft, ImageTop + 6, image},
        {r, ImageTop, mark},
        {r - 5, ImageTop, mark},
        {r - 6, ImageTop, image},
        {r, ImageTop + 5, mark},
        {ImageLeft, b, mark},
        {ImageLeft + 5, b, mark},
        {ImageLeft, b - 5, mark},
        {ImageLeft, b - 6, image},
        {r, b, mark},
        {r - 5, b, mark},
        {r, b - 5, mark},
        {r, b + 1, image},
        {ImageLeft + 20, ImageTop + 20, image},
        {ImageLeft - 2, ImageTop, Px(BackgroundRgb)},
    };
    for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), c.pixel) << c.x << "," << c.y;
}

TEST_P(MinimapFrameTest, APressOnTheImageReachesTheMinimapWithItsLayerPosition) {
    UseLayer();
    // The shown part keeps its 50 x 40 size, so the image stays at (35, 30) and only the offset
    // added to a press changes.
    MinimapImage.left = 4;  // the image shows the layer from (4, 2)
    MinimapImage.top = 2;
    MinimapImage.right = 4 + MapW;
    MinimapImage.bottom = 2 + MapH;
    frame->Compose();
    std::vector<std::tuple<int32_t, int32_t, bool, int32_t>> clicks;
    SetMinimapClickHook(
        [&](int32_t x, int32_t y, bool left, int32_t shift) { clicks.emplace_back(x, y, left, shift); });
    struct Case {
        uint8_t kind;
        int32_t x, y;
        uint8_t shift;
        bool handled;
    };
    // The right edge is exclusive: column 84 is the last that is handled, column 85 is not. The
    // shift values differ so that a lost or swapped one shows.
    const Case cases[] = {
        {shell::EventLeftDown, ImageLeft + 3, ImageTop + 7, 1, true},
        {shell::EventRightDown, ImageLeft + MapW - 1, ImageTop + MapH - 1, 4, true},
        {shell::EventRightDown, ImageLeft + MapW, ImageTop, 0, false},
        {shell::EventLeftDown, ImageLeft - 1, ImageTop + 90, 0, false},
    };
    for (const Case& c : cases) {
        shell::TDXEvent e;
        e.kind = c.kind;
        e.isMouse = 1;
        e.x = c.x;
        e.y = c.y;
        e.shift = c.shift;
        EXPECT_EQ(frame->HandleEvent(e), c.handled) << c.x << "," << c.y;
    }
    using Click = std::tuple<int32_t, int32_t, bool, int32_t>;
    // Position in the image plus the part's corner: (3, 7) gives (7, 9) and (49, 39) gives (53,
    // 41). The two unhandled presses must leave no entry.
    EXPECT_EQ(clicks, (std::vector<Click>{{3 + 4, 7 + 2, true, 1}, {MapW - 1 + 4, MapH - 1 + 2, false, 4}}));
}

TEST(ShownMinimapSize, AtTheLargestScaleASmallPictureFillsTheAreaOneWayItsAspectKept) {
    struct Case {
        const char* what;
        int32_t w, h, mw, mh, scale;
        MinimapShownSize shown;
    };
    // The side that fills first sets the factor and the other is rounded down: 128 x 96 in 254 x
    // 194 gives 96 x 254 / 128 = 190.5, so 190; 96 x 80 gives 96 x 194 / 80 = 232.8, so 232. Empty
    // and negative sizes must come back unchanged.
    const Case cases[] = {
        {"64 x 48 hexes in the large area: as wide as the area", 254, 194, 128, 96, 8, {254, 190}},
        {"80 x 60 hexes: as wide as the area", 254, 194, 160, 120, 8, {254, 190}},
        {"48 x 40 hexes: as high as the area", 254, 194, 96, 80, 8, {232, 194}},
        {"twice the picture fits exactly", 100, 80, 50, 40, 8, {100, 80}},
        {"a smaller scale was chosen to fill the area: as drawn", 254, 194, 180, 120, 7, {180, 120}},
        {"as wide as the area already: as drawn", 254, 194, 254, 100, 8, {254, 100}},
        {"wider than the area: as drawn", 254, 194, 256, 100, 8, {256, 100}},
        {"nothing drawn yet", 254, 194, 0, 0, 8, {0, 0}},
        {"the bounds before the first pixel", 254, 194, -2000, -2000, 8, {-2000, -2000}},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownMinimapSize(c.w, c.h, c.mw, c.mh, c.scale), c.shown) << c.what;
}

// At the largest scale the 50 x 40 image fills the 100 x 80 area, every pixel of it shown two by two (black, which
// nobody has seen, too): the frame and the view marks go round the enlarged image, and a press reaches the picture's
// pixel shown there.
TEST_P(MinimapFrameTest, AtTheLargestScaleTheImageIsShownEnlargedToItsArea) {
    UseLayer();
    pixels_[0] = 0;
    // Element 39 x 50 + 49 = 1999 is the last pixel, which lands on columns 108 and 109, rows 88
    // and 89.
    pixels_[static_cast<size_t>(39 * MapW + 49)] = Px(0x0000F8);
    world::ViewOrigin.width2 = 400;
    world::ViewOrigin.height2 = 300;
    // The scale is a global that TearDown does not reset, so it is put back right after Compose;
    // the presses below must still follow the enlarged image.
    const int32_t scale = Minimap.scale;
    Minimap.scale = MinimapLargestScale;
    frame->Compose();
    Minimap.scale = scale;
    EXPECT_EQ((std::tuple{frame->imageLeft, frame->imageTop, frame->imageWidth, frame->imageHeight}),
              (std::tuple{10, 10, 100, 80}));
    const uint16_t mark = Px(MarkRgb), image = Px(0x00F800), border = Px(0x475702), back = Px(BackgroundRgb);
    struct Case {
        int32_t x, y;
        uint16_t pixel;
    };
    // The strokes are not enlarged with the picture: they stay six screen pixels long and one
    // thick, so (15, 10) is marked, (16, 10) is not, and (11, 11) still shows the black pixel.
    const Case cases[] = {
        // The frame one pixel out; the corner strokes six long; the black pixel (0, 0) as four black ones where no
        // stroke lies; the blue pixel (49, 39) as four blue ones below the bottom strokes.
        {9, 9, border},          {110, 90, border}, {10, 10, mark},   {11, 11, 0},     {15, 10, mark},
        {16, 10, image},         {10, 15, mark},    {10, 16, image},  {40, 40, image}, {109, 10, mark},
        {104, 88, mark},         {103, 88, image},  {108, 87, image}, {109, 83, mark}, {108, 89, Px(0x0000F8)},
        {109, 89, Px(0x0000F8)}, {108, 88, mark},   {8, 40, back},
    };
    for (const Case& c : cases) EXPECT_EQ(At(c.x, c.y), c.pixel) << c.x << "," << c.y;

    std::vector<std::pair<int32_t, int32_t>> clicks;
    SetMinimapClickHook([&](int32_t x, int32_t y, bool, int32_t) { clicks.emplace_back(x, y); });
    // A press is taken relative to (10, 10) and halved, rounding down: (13, 17) gives (3 / 2, 7 /
    // 2) = (1, 3), and (109, 89) gives (49, 39). Column 110 is just past the image.
    for (const auto& [x, y] : {std::pair{10, 10}, {13, 17}, {109, 89}, {110, 50}}) {
        shell::TDXEvent e;
        e.kind = shell::EventLeftDown;
        e.isMouse = 1;
        e.x = x;
        e.y = y;
        EXPECT_EQ(frame->HandleEvent(e), x < 110) << x << "," << y;
    }
    EXPECT_EQ(clicks, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 3}, {49, 39}}));
}

// The TEST_P cases run only through this instantiation, once, with true; the plain TEST of the
// shown size does not depend on it.
INSTANTIATE_TEST_SUITE_P(Screen565, MinimapFrameTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame

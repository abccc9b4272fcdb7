/*
 * Checks the layers laid over the game window: where they stand, when they show, and what they
 * paint. Each test starts with a fresh window holding a new set of layers, reached through the
 * shared OverlayLayers() record. Text layers are hidden while empty; setting a text measures them
 * with the global coded text font, which therefore has to be set beforehand. The drawing tests
 * render a layer into a small target and compare single pixels, the text test also needing an
 * object layer to darken.
 */
#include "ingame/dialogs/overlay_layers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/coded_text.h"
#include "engine/layer_blit.h"
#include "engine/meter.h"
#include "engine/tga_pixels.h"
#include "ingame/tests/dialog_fixture.h"
#include "render/object_layer.h"
#include "render/view_frame.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;
using dialog_test::LetterWidth;
using dialog_test::ScreenW;

// The game window of the layers, the width of the screen, over the form of the fixture.
class OverlayLayersTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        int32_t colour = 0;
        // The font comes from the base fixture, so it can be fetched only after the base SetUp. It
        // is global and is cleared again in TearDown, so that no later test measures with it.
        engine::CodedTextFont = engine::GetColorFont("Label text", colour);
        window = shell::TDXControl::Create<Holder>(form, 0, 0, ScreenW, 400, "GameWindow");
        CreateOverlayLayers(window);
    }
    void TearDown() override {
        engine::CodedTextFont = nullptr;
        // Runs after every test, also those that never made an object layer, and before the base
        // fixture is taken down.
        render::FreeObjectLayer();
        DialogTest::TearDown();
    }
    // Counts from 1, as the layers' own names do, so Right(15) is "RTextLayer 15" at index 14.
    // Zero is not a valid number here.
    static TTextLayer* Right(int32_t n) { return OverlayLayers().right[static_cast<size_t>(n - 1)].Get(); }
    static TTextLayer* Left(int32_t n) { return OverlayLayers().left[static_cast<size_t>(n - 1)].Get(); }

    shell::TDXControl* window = nullptr;
};

// The width coded text gives a text of plain letters: each letter and the pen's step after it.
int32_t CodedWidth(int32_t letters) {
    return letters * (LetterWidth + 1);
}

TEST_P(OverlayLayersTest, TheTwentySixLayersStandInTheirPlaces) {
    struct Place {
        const char* name;
        int32_t left, top, width, height;
        bool visible;
    };
    // The first and last of each row stand for the rest: text layers are 15 pixels apart, so the
    // seventh left one is at 165 + 6 * 15 = 255 and the fifteenth right one at 65 + 14 * 15 = 275.
    // Right layers have left 0 until a text aligns them. One face, three meters, seven left and
    // fifteen right layers make the 26.
    const Place places[] = {
        {"Xicht", 10, 65, 80, 100, true},           {"Meter cislo 1", 10, 30, 150, 50, false},
        {"Meter cislo 3", 320, 30, 150, 50, false}, {"LTextLayer 1", 10, 165, 100, 15, false},
        {"LTextLayer 7", 10, 255, 100, 15, false},  {"RTextLayer 1", 0, 65, 100, 15, false},
        {"RTextLayer 15", 0, 275, 100, 15, false},
    };
    // The hidden layers leave placeholders of their own among the children.
    size_t layers = 0;
    for (const shell::TDXControl* c : window->children) layers += dynamic_cast<const TTopLayer*>(c) != nullptr;
    EXPECT_EQ(layers, 26u);
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        const shell::TDXControl* found = nullptr;
        for (const shell::TDXControl* c : window->children)
            if (c->name == p.name) found = c;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->left, p.left);
        EXPECT_EQ(found->top, p.top);
        EXPECT_EQ(found->width, p.width);
        EXPECT_EQ(found->height, p.height);
        EXPECT_EQ(found->visible, p.visible);
    }
    EXPECT_TRUE(Right(4)->rightAligned);
    EXPECT_FALSE(Left(4)->rightAligned);
    ASSERT_NE(OverlayLayers().face.Get()->portrait, nullptr);
    EXPECT_EQ(OverlayLayers().face.Get()->portrait->width, 80);
}

TEST_P(OverlayLayersTest, SetTextMeasuresShowsAndAlignsTheLayer) {
    TTextLayer* right = Right(2);
    right->SetText(u"");
    EXPECT_FALSE(right->visible);

    right->SetText(u"abc");
    // The layer is 10 pixels wider than its text, and a right layer also keeps 10 pixels free at
    // the screen's edge.
    const int32_t w = CodedWidth(3) + 10;
    EXPECT_TRUE(right->visible);
    EXPECT_EQ(right->width, w);
    EXPECT_EQ(right->left, ScreenW - w - 10);

    TTextLayer* left = Left(1);
    left->SetText(u"^FFFFFFab");  // the colour code takes no room
    EXPECT_TRUE(left->visible);
    EXPECT_EQ(left->width, CodedWidth(2) + 10);
    EXPECT_EQ(left->left, 10);

    right->SetText(u"");
    EXPECT_FALSE(right->visible);
}

TEST_P(OverlayLayersTest, RightLayersMoveBelowThePanelAndFollowTheScreenWidth) {
    Right(1)->SetText(u"ab");
    LayoutRightTextLayers(40);
    for (int32_t n : {1, 2, 15}) {
        SCOPED_TRACE(n);
        // The panel height moves the whole column: with 40, the first layer is at 50, the second
        // at 65 and the fifteenth at 260.
        EXPECT_EQ(Right(n)->top, 15 * n + 35);
        // Laying out the column must not bring up layers that have no text.
        EXPECT_EQ(Right(n)->visible, n == 1);
    }
    const int32_t w = CodedWidth(2) + 10;
    EXPECT_EQ(Right(1)->left, ScreenW - w - 10);

    // A wider screen: the same offset, but the layers are measured and right-aligned again.
    engine::DisplayState.screenWidth = 800;
    window->SetBounds(0, 0, 800, 400);
    // The panel height is the same as before, so a layout that returned early on an unchanged
    // height would leave the first layer aligned to the old width.
    LayoutRightTextLayers(40);
    EXPECT_EQ(Right(1)->left, 800 - w - 10);
    EXPECT_EQ(Right(1)->text, u"ab");
    EXPECT_TRUE(Right(1)->visible);
    EXPECT_FALSE(Right(2)->visible);
    EXPECT_EQ(Right(2)->top, 65);
}

TEST_P(OverlayLayersTest, TextLayerDrawsItsTextOverTheDarkenedMapUnderIt) {
    render::ViewWidth = ScreenW;
    render::ViewHeight = 400;
    render::CreateObjectLayer();
    engine::TLayer* objects = render::ObjectLayer();
    // Two colours tell the places apart: only the area under the text layer gets the second one,
    // so darkening pixels from anywhere else gives a different result.
    const uint16_t elsewhere = 0x1234, under = 0xF7DE;
    engine::clear_layer(objects, elsewhere);
    TTextLayer* layer = Left(1);
    layer->SetText(u"a");
    // Has to follow SetText, which sets the width this rectangle is taken from.
    engine::fill_layer_rect({layer->left, layer->top, layer->Right(), layer->Bottom()}, objects, under);

    engine::TLayer* target = engine::create_layer(layer->width, layer->height, "target");
    engine::CodedTextColour = 0x07E0;
    layer->Render(target);
    // Halves all three colour channels at once; the mask drops the bit each channel would shift
    // into its neighbour. In 565, 0xF7DE becomes 0x7BEF; in the other format, whose green has one
    // bit less, it becomes 0x39EF.
    const uint16_t darkened = engine::ScreenIs565 ? ((under >> 1) & 0x7BEF) : ((under >> 1) & 0x3DEF);
    EXPECT_EQ(engine::layer_get_pixel(target, 0, 0), 0x07E0);  // the letter
    EXPECT_EQ(engine::layer_get_pixel(target, LetterWidth - 1, 5), 0x07E0);
    EXPECT_EQ(engine::layer_get_pixel(target, LetterWidth, 0), darkened);  // beside it
    EXPECT_EQ(engine::layer_get_pixel(target, 0, 7), darkened);            // below it
    engine::free_layer(target);
}

TEST_P(OverlayLayersTest, MeterLayerDrawsItsMeterOrNothing) {
    TMeterLayer* layer = OverlayLayers().meters[0].Get();
    engine::TLayer* target = engine::create_layer(150, 50, "target");
    // A colour of its own in the target shows that a layer without a meter leaves the pixels
    // alone.
    engine::clear_layer(target, 0x4321);
    layer->Render(target);
    EXPECT_EQ(engine::layer_get_pixel(target, 20, 20), 0x4321);

    engine::TMeter meter(150, 50, 5);
    // The layer is given the address of a local meter, so the pointer is cleared again before the
    // test ends and the meter goes away.
    layer->meter = &meter;
    layer->Render(target);
    EXPECT_EQ(engine::layer_get_pixel(target, 20, 20), engine::layer_get_pixel(meter.Picture(), 20, 20));
    engine::free_layer(target);

    // Hidden, without a meter, it keeps its place among the game window's children.
    layer->meter = nullptr;
    layer->Hide();
    // Lets pending messages run first, so that a removal carried out only then would show in the
    // parent check.
    Pump();
    EXPECT_EQ(layer->parent, window);
}

// Both pixel formats are run, because the darkening mask differs between them.
INSTANTIATE_TEST_SUITE_P(ScreenFormats, OverlayLayersTest, ::testing::Values(true, false));

}  // namespace
}  // namespace ingame

// Drawing through the controls' canvases into a small back surface: positions, the clip of a blit, the bitmap view,
// the picture control's frames and tiles, the text control, and the surfaces a control owns.
#include "shell/dx_canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/font_list.h"
#include "platform/scoped_hook.h"
#include "shell/dx_control.h"
#include "shell/dx_widgets.h"
#include "shell/screen_modes.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/surf_fixture.h"

namespace shell {
namespace {

using engine::TSurf;

constexpr int32_t BackWidth = 16;
constexpr int32_t BackHeight = 12;

// A control of the base alone.
class PlainControl : public TDXControl {};

// A desktop of the back surface's size with the form "F" shown at (2, 3), 12 x 8.
class CanvasTest : public fixtures::SurfTest {
protected:
    void SetUp() override {
        SurfTest::SetUp();
        WidgetState = {};
        ShellDisplayState = {};
        back = Blank(BackWidth, BackHeight, true, "BackSurf");
        ASSERT_TRUE(back->Activate());
        engine::DisplayState.back = back;
        engine::DisplayState.screenWidth = BackWidth;
        engine::DisplayState.screenHeight = BackHeight;
        desktop.reset(TDXControl::Create<TDXDesktop>(nullptr, 0, 0, BackWidth, BackHeight, "Desktop"));
        WidgetState.desktop = desktop.get();
        form = TDXControl::Create<TDXForm>(desktop.get(), 2, 3, 12, 8, "F");
        form->Show();
    }
    void TearDown() override {
        desktop.reset();
        WidgetState = {};
        ShellDisplayState = {};
        engine::LetterSpacing = 0;
        SurfTest::TearDown();
    }

    // The back surface that `pixel` (x, y) describes.
    static std::vector<uint16_t> Screen(const std::function<uint16_t(int32_t x, int32_t y)>& pixel) {
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < BackHeight; ++y)
            for (int32_t x = 0; x < BackWidth; ++x) out.push_back(pixel(x, y));
        return out;
    }
    std::vector<uint16_t> BackPixels() { return Pixels(*back->surface); }
    void ClearBack() { back->FillRect(0, 0, BackWidth, BackHeight, engine::RgbColor(0)); }
    // A surface of distinct pixels: (x, y) holds 0x100 + y * width + x.
    TSurf* Numbered(int32_t width, int32_t height) {
        TSurf* s = Blank(width, height);
        EXPECT_TRUE(s->Activate());
        std::vector<uint16_t> values;
        for (int32_t i = 0; i < width * height; ++i) values.push_back(static_cast<uint16_t>(0x100 + i));
        SetPixels(*s->surface, values);
        return s;
    }
    static bool Within(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return x >= left && x < right && y >= top && y < bottom;
    }

    platform::ScopedHook<engine::SurfaceRegistrationHook> registration{&engine::SetSurfaceRegistrationHook,
                                                                       &RegisterControlSurface};
    TSurf* back = nullptr;
    ControlPtr<TDXDesktop> desktop;
    TDXForm* form = nullptr;
};

TEST_P(CanvasTest, ANestedControlDrawsAtItsScreenPositionAndItsBlitsAreCutToIt) {
    // At (4, 1) in the form: (6, 4) on the screen.
    TDXControl* panel = TDXControl::Create<PlainControl>(form, 4, 1, 3, 2, "panel");
    const uint16_t red = Px(0xFF0000);
    panel->canvas->FillRect(0, 0, 0xFF0000, 3, 2);
    EXPECT_EQ(BackPixels(),
              Screen([&](int32_t x, int32_t y) -> uint16_t { return Within(x, y, 6, 4, 9, 6) ? red : 0; }));

    // A blit from (-1, -1) of an 8 x 8 picture: only the control's rectangle changes, and the picture moves with
    // the cut.
    ClearBack();
    TSurf* picture = Numbered(8, 8);
    panel->canvas->Draw(picture, -1, -1, 0, {0, 0, 8, 8});
    EXPECT_EQ(BackPixels(), Screen([&](int32_t x, int32_t y) -> uint16_t {
                  if (!Within(x, y, 6, 4, 9, 6)) return 0;
                  return static_cast<uint16_t>(0x100 + (y - 4 + 1) * 8 + (x - 6 + 1));
              }));
    // A source rectangle inside the picture, wholly inside the control.
    ClearBack();
    panel->canvas->Draw(picture, 1, 0, 0, {5, 6, 7, 8});
    EXPECT_EQ(BackPixels(), Screen([&](int32_t x, int32_t y) -> uint16_t {
                  if (!Within(x, y, 7, 4, 9, 6)) return 0;
                  return static_cast<uint16_t>(0x100 + (6 + y - 4) * 8 + (5 + x - 7));
              }));
}

TEST_P(CanvasTest, AControlWithoutParentClearsItsRectangleUnlessAChildIsShown) {
    back->FillRect(0, 0, BackWidth, BackHeight, engine::RgbColor(0xFF0000));
    const std::vector<uint16_t> red = BackPixels();
    ControlPtr<PlainControl> root(TDXControl::Create<PlainControl>(nullptr, 1, 2, 3, 4, "root"));
    TDXControl* child = TDXControl::Create<PlainControl>(root.get(), 0, 0, 1, 1, "child");
    root->Draw();
    EXPECT_EQ(BackPixels(), red);
    child->visible = false;
    root->Draw();
    EXPECT_EQ(BackPixels(), Screen([&](int32_t x, int32_t y) -> uint16_t {
                  return Within(x, y, 1, 2, 4, 6) ? 0 : red[static_cast<size_t>(y * BackWidth + x)];
              }));
}

TEST_P(CanvasTest, TheBitmapViewIsTheOwnersPartOfTheBackSurface) {
    TDXControl* inside = TDXControl::Create<PlainControl>(form, 4, 1, 3, 2, "inside");
    ASSERT_TRUE(inside->canvas->LockBitmap());
    const engine::TLayer& view = inside->canvas->bitmap;
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 2);
    EXPECT_EQ(view.pitch, back->pitch);
    EXPECT_EQ(view.pixels, back->pixels + 4 * (back->pitch / 2) + 6);
    EXPECT_EQ(view.is565, GetParam());
    EXPECT_EQ((engine::Rectangle{view.clipLeft, view.clipTop, view.clipRight, view.clipBottom}),
              (engine::Rectangle{0, 0, 3, 2}));
    inside->canvas->Unlock();

    // Partly off the surface (screen (-1, 9), 4 x 5): the clip keeps to what lies on it.
    TDXControl* off = TDXControl::Create<PlainControl>(form, -3, 6, 4, 5, "off");
    ASSERT_TRUE(off->canvas->LockBitmap());
    const engine::TLayer& cut = off->canvas->bitmap;
    EXPECT_EQ((engine::Rectangle{cut.clipLeft, cut.clipTop, cut.clipRight, cut.clipBottom}),
              (engine::Rectangle{1, 0, 4, 3}));
    off->canvas->Unlock();
    EXPECT_EQ(back->pixels, nullptr);
}

TEST_P(CanvasTest, AFormFillsItselfWithItsBackgroundColourUnlessItHasNone) {
    EXPECT_EQ(form->backgroundColor, -1);
    form->Draw();
    EXPECT_EQ(BackPixels(), Screen([](int32_t, int32_t) -> uint16_t { return 0; }));
    form->backgroundColor = 0x00FF00;
    form->Draw();
    const uint16_t green = Px(0x00FF00);
    EXPECT_EQ(BackPixels(),
              Screen([&](int32_t x, int32_t y) -> uint16_t { return Within(x, y, 2, 3, 14, 11) ? green : 0; }));
}

TEST_P(CanvasTest, AnImageShowsOneFrameOfItsStripOrTilesTheControl) {
    std::vector<uint16_t> words;
    for (uint16_t i = 0; i < 12; ++i) words.push_back(static_cast<uint16_t>(0x0421 * (i + 1)));
    pack_.files["interface\\strip.tga"] = fixtures::Tga16(6, 2, words);
    pack_.files["interface\\tile.tga"] = fixtures::Tga16(2, 2, {0x7C00, 0x03E0, 0x001F, 0x4210});

    // At (1, 1) in the form: (3, 4) on the screen.
    auto* image = TDXControl::Create<TDXImage>(form, 1, 1, 2, 2, "Pic");
    ASSERT_EQ(image->surfaces.size(), 1u);
    EXPECT_EQ(image->surfaces[0]->name, "Pic/ImSurf");
    desktop->Paint();
    EXPECT_EQ(BackPixels(), Screen([](int32_t, int32_t) -> uint16_t { return 0; })) << "nothing before a picture";

    image->LoadImage("strip.tga", -1);
    image->frameIndex = 1;
    image->Invalidate();
    desktop->Paint();
    const std::vector<uint16_t> strip = Pixels(*image->picture->surface);
    EXPECT_EQ(BackPixels(), Screen([&](int32_t x, int32_t y) -> uint16_t {
                  if (!Within(x, y, 3, 4, 5, 6)) return 0;
                  return strip[static_cast<size_t>((y - 4) * 6 + 2 + (x - 3))];
              }));

    // Tiled over 5 x 3: the last column and row are cut.
    ClearBack();
    image->SetBounds(1, 1, 5, 3);
    image->tile = true;
    image->LoadImage("tile.tga", -1);
    desktop->Paint();
    const std::vector<uint16_t> tile = Pixels(*image->picture->surface);
    EXPECT_EQ(BackPixels(), Screen([&](int32_t x, int32_t y) -> uint16_t {
                  if (!Within(x, y, 3, 4, 8, 7)) return 0;
                  return tile[static_cast<size_t>((y - 4) % 2 * 2 + (x - 3) % 2)];
              }));

    // With its colour key: the keyed pixels leave the back as it was, the others are copied as they stand.
    ClearBack();
    image->useColorKey = true;
    image->LoadImage("tile.tga", static_cast<int32_t>(0x800000FFu));  // pure blue, the third pixel, without gamma
    desktop->Paint();
    EXPECT_EQ(BackPixels(), Screen([&](int32_t x, int32_t y) -> uint16_t {
                  if (!Within(x, y, 3, 4, 8, 7)) return 0;
                  const uint16_t pixel = tile[static_cast<size_t>((y - 4) % 2 * 2 + (x - 3) % 2)];
                  return pixel == tile[2] ? 0 : pixel;
              }));
}

TEST_P(CanvasTest, TextIsDrawnAtItsPointOrCentredOnIt) {
    pack_.files["fonts\\tiny"] = fixtures::FontFile("tiny", 2, {fixtures::OwnGlyph(u'x', {"##", "##"})});
    engine::SetFontList({"tiny"});
    engine::TColorParam green;
    green.colours.fill(0x00FF00);
    green.fontNames.fill("tiny");
    platform::ScopedHook colours(&engine::SetColorLookupHook,
                                 [&](std::string_view name) -> std::optional<engine::TColorParam> {
                                     if (name != "Label") return std::nullopt;
                                     return green;
                                 });

    const struct {
        bool centre;
        bool frame;
        int32_t left, top;  // of the text on the screen
    } cases[] = {
        {false, false, 8, 7},  // (6, 4) in the control at (0, 0) of the form at (2, 3)
        {true, false, 6, 6},   // moved back by half of 4 x 2
        {true, true, 6, 6},
    };
    for (const auto& c : cases) {
        ClearBack();
        auto* text = TDXControl::Create<TText>(form, 0, 0, 12, 8, "caption");
        EXPECT_EQ(text->text, u"Text");
        text->text = u"xx";
        text->colorName = "Label";
        text->x = 6;
        text->y = 4;
        text->centre = c.centre;
        text->frame = c.frame;
        form->Invalidate();
        desktop->Paint();
        const uint16_t white = Px(0xFFFFFF), textPixel = Px(0x00FF00);
        EXPECT_EQ(BackPixels(), Screen([&](int32_t x, int32_t y) -> uint16_t {
                      if (Within(x, y, c.left, c.top, c.left + 4, c.top + 2)) return textPixel;
                      if (c.frame && Within(x, y, 2, 3, 14, 11) && !Within(x, y, 3, 4, 13, 10)) return white;
                      return 0;
                  }))
            << c.centre << c.frame;
        EXPECT_EQ(back->pixels, nullptr) << "unlocked again";
        text->Destroy();
    }
    engine::EndFontUnit();
}

TEST_P(CanvasTest, TheSurfacesOfAControl) {
    auto* image = TDXControl::Create<TDXImage>(form, 0, 0, 2, 2, "Pic");
    pack_.files["interface\\tile.tga"] = fixtures::Tga16(2, 2, {0x7C00, 0x03E0, 0x001F, 0x4210});
    image->LoadImage("tile.tga", -1);
    desktop->Paint();
    ASSERT_NE(image->picture->surface, nullptr);

    // Hiding keeps them, unless the control or one above it releases its surfaces when hidden.
    form->Hide();
    EXPECT_NE(image->picture->surface, nullptr);
    form->Show();
    form->releaseSurfaces = true;
    form->Hide();
    EXPECT_EQ(image->picture->surface, nullptr);

    // A surface that outlives its owner no longer names it.
    TDXControl* holder = TDXControl::Create<PlainControl>(form, 0, 0, 1, 1, "holder");
    auto* kept = new TSurf("kept", holder);
    EXPECT_EQ(holder->surfaces, (std::vector<TSurf*>{kept}));
    holder->Destroy();
    EXPECT_EQ(kept->ownerControl, nullptr);
    delete kept;

    // The image's own picture goes with it.
    image->Destroy();
    EXPECT_TRUE(form->children.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, CanvasTest, ::testing::Bool(), fixtures::SurfFormatName);

}  // namespace
}  // namespace shell

// The floating hint on an 800 x 600 back surface with a small font of its own: where the box goes, how big it is,
// what it draws, its delay, and its end when the pointer leaves its owner; and the animation panel on a fake clock.
#include "shell/floating_hint.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/font_list.h"
#include "engine/tga_pixels.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "shell/anim_panel.h"
#include "shell/message_loop.h"
#include "shell/screen_modes.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/surf_fixture.h"

namespace shell {
namespace {

constexpr int32_t ScreenWidth = 800;
constexpr int32_t ScreenHeight = 600;
// Painted over the back surface first, so that the hint's black shows.
constexpr uint32_t HintGround = 0x00FF00;

class HintOwner : public TDXControl {};

// A desktop of the screen's size, the form "F" at (100, 0), 400 x 300, and the font "tip" of "ToolTip text": "a" a
// block of 3 x 4, the blank 2 wide and empty, line height 4.
class FloatingHintTest : public fixtures::SurfTest {
protected:
    void SetUp() override {
        SurfTest::SetUp();
        WidgetState = {};
        ShellDisplayState = {};
        FloatingHint = {};
        engine::LetterSpacing = 1;
        back = Blank(ScreenWidth, ScreenHeight, true, "BackSurf");
        ASSERT_TRUE(back->Activate());
        back->FillRect(0, 0, ScreenWidth, ScreenHeight, engine::RgbColor(HintGround));
        engine::DisplayState.back = back;
        engine::DisplayState.screenWidth = ScreenWidth;
        engine::DisplayState.screenHeight = ScreenHeight;
        pack_.files["fonts\\tip"] = fixtures::FontFile("tip", 4,
                                                       {fixtures::OwnGlyph(u'a', {"###", "###", "###", "###"}),
                                                        fixtures::OwnGlyph(u' ', {"..", "..", "..", ".."})});
        engine::SetFontList({"tip"});
        desktop.reset(TDXControl::Create<TDXDesktop>(nullptr, 0, 0, ScreenWidth, ScreenHeight, "Desktop"));
        WidgetState.desktop = desktop.get();
    }
    void TearDown() override {
        desktop.reset();
        FloatingHint = {};
        WidgetState = {};
        ShellDisplayState = {};
        engine::EndFontUnit();
        engine::LetterSpacing = 0;
        SurfTest::TearDown();
    }

    TDXForm* ShowForm(const char* name) {
        TDXForm* form = TDXControl::Create<TDXForm>(desktop.get(), 100, 0, 400, 300, name);
        form->Show();
        return form;
    }
    // The back surface as it is now, and as `pixel` says it should be.
    std::vector<uint16_t> BackPixels() { return Pixels(*back->surface); }
    static std::vector<uint16_t> Screen(const std::function<uint16_t(int32_t x, int32_t y)>& pixel) {
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < ScreenHeight; ++y)
            for (int32_t x = 0; x < ScreenWidth; ++x) out.push_back(pixel(x, y));
        return out;
    }
    static bool Within(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height) {
        return x >= left && x < left + width && y >= top && y < top + height;
    }

    platform::ScopedHook<engine::ColorLookupHook> colours{
        &engine::SetColorLookupHook, [](std::string_view name) -> std::optional<engine::TColorParam> {
            if (name != HintColourName) return std::nullopt;
            engine::TColorParam tip;
            tip.colours.fill(0x123456);
            tip.fontNames.fill("tip");
            return tip;
        }};
    platform::FakeClock clock{1000};
    platform::ScopedDevice<platform::Clock> useClock{&platform::CurrentClock, &platform::SetClock, &clock};
    engine::TSurf* back = nullptr;
    ControlPtr<TDXDesktop> desktop;
};

TEST_P(FloatingHintTest, TheBoxStandsAboveOrBelowTheControlAndInsideTheFormsRightEdge) {
    // 23 words of five "a" (20 pixels each), a blank (3) between them: 11 words make 250 pixels, 12 would make 273,
    // past a third of the screen (266).
    std::u16string longText;
    for (int32_t n = 0; n < 23; ++n) longText += n == 0 ? u"aaaaa" : u" aaaaa";
    struct Case {
        const char* name;
        const char* form;
        int32_t x, y, width, height;  // the control in the form
        std::u16string text;
        int32_t left, top, boxWidth, boxHeight;  // the box on the screen
    };
    const Case cases[] = {
        // "aa": 2 x (3 + 1) = 8 wide, one line of 4.
        {"room above", "F", 10, 50, 30, 10, u"aa", 110, 42, 12, 8},
        {"at the top of the screen: below", "F", 10, 0, 30, 10, u"aa", 110, 10, 12, 8},
        {"just room above", "F", 10, 8, 30, 10, u"aa", 110, 0, 12, 8},
        // At 390 the box would end at 502, past the form's right edge at 500: it ends with the control at 500.
        {"at the form's right edge", "F", 390, 50, 10, 10, u"aa", 488, 42, 12, 8},
        {"just inside the right edge", "F", 387, 50, 10, 10, u"aa", 487, 42, 12, 8},
        {"right at the right edge", "F", 388, 50, 10, 10, u"aa", 486, 42, 12, 8},
        {"wrapped into three lines", "GameScreen", 10, 100, 30, 10, longText, 110, 84, 254, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDXForm* form = ShowForm(c.form);
        TDXControl* control = TDXControl::Create<HintOwner>(form, c.x, c.y, c.width, c.height, "Button");
        TDXHint* hint = ShowFloatingHint(control, c.text);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(FloatingHint.Get(), hint);
        EXPECT_EQ(hint->parent, form);
        EXPECT_EQ(hint->name, "FloatingHint of Button");
        EXPECT_EQ(hint->ScreenLeft(), c.left);
        EXPECT_EQ(hint->ScreenTop(), c.top);
        EXPECT_EQ(hint->width, c.boxWidth);
        EXPECT_EQ(hint->height, c.boxHeight);
        EXPECT_TRUE(hint->visible);
        EXPECT_TRUE(hint->freeWhenHidden);
        EXPECT_EQ(hint->placeholder, std::string(c.form) == "GameScreen");
        EXPECT_EQ(hint->owner.Get(), control);
        form->Destroy();
        EXPECT_EQ(FloatingHint.Get(), nullptr);
    }
}

TEST_P(FloatingHintTest, ABoxShownAlreadyStaysWhenAnotherIsShown) {
    TDXForm* form = ShowForm("F");
    TDXControl* control = TDXControl::Create<HintOwner>(form, 10, 50, 30, 10, "Button");
    TDXHint* first = ShowFloatingHint(control, u"a");
    TDXHint* second = ShowFloatingHint(control, u"aa");
    EXPECT_TRUE(first->visible);
    EXPECT_EQ(FloatingHint.Get(), second);
    HideFloatingHint();
    EXPECT_FALSE(second->visible);
    EXPECT_EQ(FloatingHint.Get(), nullptr);
    // Outside any form there is no hint.
    EXPECT_EQ(ShowFloatingHint(desktop.get(), u"a"), nullptr);
}

TEST_P(FloatingHintTest, TheBoxDrawsItsBorderBackAndTextWithTheHighlightedCharacter) {
    TDXForm* form = ShowForm("F");
    TDXControl* control = TDXControl::Create<HintOwner>(form, 10, 50, 30, 10, "Button");
    // "a|a" measures 4 + 1 + 4 (the "|" counts its letter space but draws nothing): the box is 13 x 8 at (110, 42).
    ShowFloatingHint(control, u"a|a");
    desktop->Paint();
    const uint16_t black = Px(0), cream = Px(HintBackColour), red = Px(HintHighlightColour), ground = Px(HintGround);
    EXPECT_EQ(BackPixels(), Screen([&](int32_t x, int32_t y) -> uint16_t {
                  if (!Within(x, y, 110, 42, 13, 8)) return ground;
                  if (Within(x, y, 113, 45, 3, 4)) return black;  // the first "a" at (3, 3)
                  if (Within(x, y, 117, 45, 3, 4)) return red;    // the one after "|", one letter space on
                  if (Within(x, y, 111, 43, 11, 6)) return cream;
                  return black;
              }));
}

TEST_P(FloatingHintTest, ADelayedHintShowsAfter700MsAndEndsWhenThePointerLeavesItsOwner) {
    TDXForm* form = ShowForm("F");
    TDXControl* control = TDXControl::Create<HintOwner>(form, 10, 50, 30, 10, "Button");
    WidgetState.hover = control;
    TDXHint* hint = ShowDelayedHint(control, u"aa");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->delay, DelayedHintSteps);
    EXPECT_EQ(hint->startTime, 1000);
    const uint16_t black = Px(0), ground = Px(HintGround);
    const size_t corner = 42 * ScreenWidth + 110;
    struct Step {
        uint32_t now;
        bool drawn;
    };
    for (const Step& s : {Step{1000, false}, Step{1700, false}, Step{1701, true}}) {
        clock.Set(s.now);
        TickForms();  // the hint redraws itself every frame
        desktop->Paint();
        EXPECT_EQ(BackPixels()[corner], s.drawn ? black : ground) << s.now;
    }
    ControlHandle<TDXHint> watch(hint);
    // The pointer leaves: the frame's tick hides the hint and its clean-up destroys it.
    WidgetState.hover = nullptr;
    TickForms();
    EXPECT_EQ(watch.Get(), nullptr);
    EXPECT_EQ(FloatingHint.Get(), nullptr);
    EXPECT_EQ(form->children, (std::vector<TDXControl*>{control}));
}

INSTANTIATE_TEST_SUITE_P(Formats, FloatingHintTest, ::testing::Values(false, true), fixtures::SurfFormatName);

// A panel of four frames at 10 frames a second, ticked on the fake clock.
class AnimPanelTest : public FloatingHintTest {
protected:
    void SetUp() override {
        FloatingHintTest::SetUp();
        form = ShowForm("F");
        panel = TDXControl::Create<TDXAnimPanel>(form, 20, 30, 0, 0, "Panel");
    }
    // The frame after each of `ticks` ticks, `ms` apart.
    std::vector<int32_t> Frames(int32_t ticks, uint32_t ms = 100) {
        std::vector<int32_t> frames;
        for (int32_t n = 0; n < ticks; ++n) {
            clock.Advance(ms);
            panel->Tick();
            frames.push_back(panel->currentFrame);
        }
        return frames;
    }

    TDXForm* form = nullptr;
    TDXAnimPanel* panel = nullptr;
};

TEST_P(AnimPanelTest, FramesStepByTheRateAndTheirMode) {
    struct Case {
        const char* name;
        bool pingPong;
        bool stopAtEnd;
        bool fromEnd;  // started with GoToEnd
        std::vector<int32_t> frames;
        bool stopped;
    };
    const Case cases[] = {
        {"looping", false, false, false, {1, 2, 3, 0, 1, 2, 3, 0}, false},
        {"stop at end", false, true, false, {1, 2, 3, 3, 3, 3}, true},
        {"ping-pong", true, false, false, {1, 2, 3, 3, 2, 1, 0, 1, 2}, false},
        {"ping-pong once", true, true, false, {1, 2, 3, 3, 3}, true},
        {"ping-pong backwards from the end", true, true, true, {2, 1, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->frameCount = 4;
        panel->frameRate = 10;
        panel->pingPong = c.pingPong;
        panel->stopAtEnd = c.stopAtEnd;
        panel->movingForward = false;
        panel->lastFrameTime = clock.TickCount();
        if (c.fromEnd) {
            panel->GoToEnd();
            EXPECT_EQ(panel->currentFrame, 3);
        } else {
            panel->Rewind();
        }
        EXPECT_EQ(Frames(static_cast<int32_t>(c.frames.size())), c.frames);
        EXPECT_EQ(panel->frameRate == 0, c.stopped);
    }
}

TEST_P(AnimPanelTest, AtMostOneFrameEvery100Ms) {
    panel->frameCount = 4;
    panel->frameRate = 10;
    panel->lastFrameTime = clock.TickCount();
    EXPECT_EQ(Frames(3, 33), (std::vector<int32_t>{0, 0, 0}));  // 99 ms
    EXPECT_EQ(Frames(1, 1), (std::vector<int32_t>{1}));
    EXPECT_EQ(Frames(2, 60), (std::vector<int32_t>{1, 2}));  // counted from the frame, not from the tick
    EXPECT_EQ(Frames(1, 250), (std::vector<int32_t>{3}));    // one frame however long it was
    panel->frameRate = 0;
    EXPECT_EQ(Frames(2, 1000), (std::vector<int32_t>{3, 3}));
}

TEST_P(AnimPanelTest, FramesAreNamedAfterThePanelAndTakeTheirSizeFromTheFirstPicture) {
    platform::ScopedHook<engine::SurfaceRegistrationHook> registration{&engine::SetSurfaceRegistrationHook,
                                                                       &RegisterControlSurface};
    const std::vector<uint16_t> picture(6 * 5, Px(0xFF0000));
    for (const char* file : {"medal\\m0000.tga", "medal\\m0001.tga", "medal\\m0002.tga"})
        pack_.files[engine::ResolveImagePath(file)] = fixtures::Tga16(6, 5, picture);
    panel->filePrefix = "medal\\m";
    panel->colourKey = 0x0000FF;
    panel->frameCount = 3;
    panel->LoadFrames();
    ASSERT_EQ(panel->frames.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(panel->frames[n]->name, "PanelImage" + std::to_string(n));
        EXPECT_EQ(panel->frames[n]->imageFileName, "medal\\m000" + std::to_string(n) + ".tga");
        EXPECT_EQ(panel->frames[n]->colorKey, 0x0000FF);
        EXPECT_EQ(panel->frames[n]->ownerControl, panel);
    }
    EXPECT_EQ(panel->surfaces.size(), 3u);
    EXPECT_EQ(panel->width, 0);
    panel->PrepareFrames();
    EXPECT_EQ(panel->width, 6);
    EXPECT_EQ(panel->height, 5);
    // The current frame is drawn at the panel's place.
    panel->currentFrame = 2;
    form->Invalidate();
    desktop->Paint();
    EXPECT_EQ(BackPixels()[32 * ScreenWidth + 122], Px(0xFF0000));
    EXPECT_EQ(BackPixels()[35 * ScreenWidth + 126], Px(HintGround));

    // Loading again frees the frames held; a count beyond 256 is cut to the frames the panel can hold.
    panel->frameCount = 1;
    panel->LoadFrames();
    EXPECT_EQ(panel->frames.size(), 1u);
    EXPECT_EQ(panel->surfaces.size(), 1u);
    panel->frameCount = 300;
    panel->LoadFrames();
    EXPECT_EQ(panel->frameCount, MaxAnimFrames);
    EXPECT_EQ(panel->frames.back()->imageFileName, "medal\\m0255.tga");
    panel->frameCount = 0;
    panel->LoadFrames();
    panel->PrepareFrames();
    EXPECT_EQ(panel->width, 0);
    EXPECT_EQ(panel->height, 0);
    EXPECT_TRUE(panel->surfaces.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, AnimPanelTest, ::testing::Values(false), fixtures::SurfFormatName);

}  // namespace
}  // namespace shell

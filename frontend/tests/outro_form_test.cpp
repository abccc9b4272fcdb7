// The outro on the headless display: the first call of the close procedure hides every form and shows the picture of
// the run (the winner's after a won game), the next call and the closing input post the close to the main window,
// other input leaves the picture on, and half a minute closes it by itself.
#include "frontend/outro_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/surf.h"
#include "frontend/tests/frontend_fixture.h"
#include "gameflow/game_end.h"
#include "shell/dx_widgets.h"
#include "shell/screen_modes.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/surf_fixture.h"

namespace frontend::test {
namespace {

constexpr uint16_t OutroWord = 0x1084, WonWord = 0x03E0;

class OutroTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // The fixture's screen is the menu mode's.
        shell::ScreenModes.sizes.fill({ingame::dialog_test::ScreenW, ingame::dialog_test::ScreenH});
        shell::ScreenModes.current = shell::ScreenModeMenu;
        pack_.files[engine::ResolveImagePath(OutroPicture)] =
            fixtures::Tga16(OutroWidth, OutroHeight, std::vector<uint16_t>(OutroWidth * OutroHeight, OutroWord));
        pack_.files[engine::ResolveImagePath(OutroWonPicture)] =
            fixtures::Tga16(OutroWidth, OutroHeight, std::vector<uint16_t>(OutroWidth * OutroHeight, WonWord));
        flow::WonFlag = false;
    }
    void TearDown() override {
        flow::WonFlag = false;
        FrontendTest::TearDown();
    }
    // Whether a close was posted to the main window since the last look; the other messages are handled.
    bool ClosePosted() {
        platform::Message m;
        bool posted = false;
        while (windows_.PeekMessage(m, true)) {
            if (m.kind == platform::MsgClose)
                posted = true;
            else
                windows_.DispatchMessage(m);
        }
        return posted;
    }
    // The outro shown by the first call, its closes not yet looked at.
    TOutroForm* ShowOutro() {
        OutroCloseHook();
        TOutroForm* outro = OutroForm();
        EXPECT_NE(outro, nullptr);
        EXPECT_FALSE(ClosePosted()) << "the first call only shows the picture";
        return outro;
    }
    // What a picture of one 16-bit TGA word shows on the screen.
    uint16_t ScreenWordOf(uint16_t word) {
        auto* probe = shell::TDXControl::Create<shell::TDXImage>(shell::WidgetState.desktop, 0, 0, 1, 1, "Probe");
        pack_.files[engine::ResolveImagePath("probe.tga")] = fixtures::Tga16(1, 1, {word});
        probe->LoadImage("probe.tga", -1);
        probe->picture->Activate();
        const uint16_t shown = Pixels(*probe->picture->surface).at(0);
        probe->Destroy();
        return shown;
    }
    uint16_t ScreenAt(int32_t x, int32_t y) const {
        return Pixels(*engine::DisplayState.back->surface)
            .at(static_cast<size_t>(y) * ingame::dialog_test::ScreenW + x);
    }

    fixtures::RecordingSoundCalls sounds_;
};

TEST_P(OutroTest, TheFirstCallHidesEveryFormAndShowsThePictureOfTheRun) {
    struct Case {
        bool won;
        const char* picture;
        uint16_t word;
    };
    for (const Case& c : {Case{false, OutroPicture, OutroWord}, Case{true, OutroWonPicture, WonWord}}) {
        SCOPED_TRACE(c.picture);
        flow::WonFlag = c.won;
        auto* other = shell::TDXControl::Create<shell::TDXForm>(shell::WidgetState.desktop, 0, 0, 100, 100, "Other");
        other->Show();
        ASSERT_TRUE(form->visible);
        sounds_.stopAlls = 0;
        TOutroForm* outro = ShowOutro();
        EXPECT_EQ(outro->name, "OutroForm");
        EXPECT_EQ(outro->GetBoundsRect(), (engine::Rectangle{0, 0, OutroWidth, OutroHeight}));
        EXPECT_EQ(outro->requiredScreenMode, shell::ScreenModeMenu);
        EXPECT_TRUE(outro->visible);
        EXPECT_FALSE(other->visible);
        EXPECT_FALSE(form->visible);
        EXPECT_EQ(sounds_.stopAlls, 1);
        EXPECT_EQ(outro->image->name, "OutroBkIm");
        EXPECT_EQ(outro->image->picture->imageFileName, c.picture);
        EXPECT_EQ(outro->image->picture->colorKey, -1);
        shell::WidgetState.desktop->Invalidate();
        shell::WidgetState.desktop->Paint();
        // The picture over the whole screen.
        const uint16_t shown = ScreenWordOf(c.word);
        ASSERT_NE(shown, ScreenWordOf(c.word == OutroWord ? WonWord : OutroWord));
        for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {400, 300}}) EXPECT_EQ(ScreenAt(x, y), shown);

        // Every later call posts the close again.
        OutroCloseHook();
        EXPECT_TRUE(ClosePosted());
        OutroCloseHook();
        EXPECT_TRUE(ClosePosted());
        EXPECT_EQ(OutroForm(), outro);
        outro->Destroy();
        other->Destroy();
        form->Show();
    }
}

TEST_P(OutroTest, ClicksAndTheClosingKeysPostTheCloseAndOtherInputLeavesThePictureOn) {
    TOutroForm* outro = ShowOutro();
    struct Case {
        const char* what;
        uint8_t kind;
        int32_t key;
        bool closes;
    };
    const Case cases[] = {
        {"left press", shell::EventLeftDown, 0, true},
        {"right press", shell::EventRightDown, 0, true},
        {"Enter", shell::EventKeyDown, platform::VkReturn, true},
        {"Esc", shell::EventKeyDown, platform::VkEscape, true},
        {"Space", shell::EventKeyDown, platform::VkSpace, true},
        {"a move", shell::EventMouseMove, 0, false},
        {"a release", shell::EventLeftUp, 0, false},
        {"A", shell::EventKeyDown, 'A', false},
        {"A typed", shell::EventChar, 'A', false},
        {"Esc released", shell::EventKeyUp, platform::VkEscape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell::TDXEvent event;
        event.kind = c.kind;
        event.isMouse = c.kind <= shell::EventMouseEnter;
        event.key = c.key;
        outro->HandleEvent(event);
        EXPECT_EQ(ClosePosted(), c.closes);
        EXPECT_TRUE(outro->visible);
    }
    // The same through the window: the picture takes no clicks from the form.
    struct Input {
        std::string script;
        bool closes;
    };
    for (const Input& input :
         {Input{"0 move 400 300\n", false}, Input{Press("A"), false}, Input{"0 click left 400 300\n", true},
          Input{"0 click right 10 10\n", true}, Input{Press("Space"), true}}) {
        SCOPED_TRACE(input.script);
        for (const platform::ScriptedEvent& e : platform::ParseEventScript(input.script, "input"))
            windows_.Feed(e.event);
        EXPECT_EQ(ClosePosted(), input.closes);
    }
    // A middle click.
    windows_.Feed(platform::ButtonEvent(2, true, 400, 300));
    windows_.Feed(platform::ButtonEvent(2, false, 400, 300));
    EXPECT_FALSE(ClosePosted());
}

TEST_P(OutroTest, HalfAMinuteAfterItWasMadeTheNextTickCloses) {
    TOutroForm* outro = ShowOutro();
    EXPECT_EQ(outro->createdAt, clock_.TickCount());
    clock_.Advance(OutroShownMs);
    outro->Tick();
    EXPECT_FALSE(ClosePosted()) << "at 30000 ms it stays";
    clock_.Advance(1);
    outro->Tick();
    EXPECT_TRUE(ClosePosted());
}

INSTANTIATE_TEST_SUITE_P(Screen565, OutroTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test

#include "ingame/dialogs/loading_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log_channels.h"
#include "engine/display_cells.h"
#include "engine/surf.h"
#include "ingame/tests/dialog_fixture.h"
#include "platform/window.h"
#include "shell/dx_widgets.h"
#include "shell/image_widgets.h"
#include "shell/screen_modes.h"
#include "tests/fixtures/recording_sound_calls.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;
using dialog_test::ScreenH;
using dialog_test::ScreenW;

constexpr int32_t BarW = 40, BarH = 6;

// The loading form over the dialogs' fixture, with the loading pictures of every width in the pack, the colours of
// the phase line and the template "1_Loading" in the test look.
class LoadingFormTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The display plays in the game's mode, which the loading form asks for.
        shell::ScreenModes.current = shell::ScreenModeGame;
        LoadColours({{"Loading Label text", 0x101010},
                     {"Loading Label text hi-light", 0x202020},
                     {"Loading Label text outline", 0x303030},
                     {"novej font 640 text", 0x000640},
                     {"novej font 800 text", 0x000800},
                     {"novej font 1024 text", 0x001024},
                     {"Mission name", 0x0000AA}});
        core::LoadTextTable(
            core::BuildTextTable("421\tReading the map\n" + std::string(dialog_test::DialogTexts), "fixture"),
            "fixture");
        for (const char* name : {"Loading.tga", "Loading1a.tga", "Loading2.tga"}) Picture(name, 8, 8);
        Picture("LoadingProgress.tga", BarW, BarH);
        for (int32_t w : {640, 800, 1024, 1152}) {
            Picture("LoadImgs\\" + std::to_string(w) + "\\Am01_cont.tga", 8, 8);
            Picture("LoadImgs\\" + std::to_string(w) + "\\Am03.tga", 8, 8);
        }
        fixtures::WidgetLook look = TestLook();
        auto text = [](const char* name, int32_t x, int32_t y, int32_t width) {
            fixtures::LookElement e;
            e.kind = "Text";
            e.name = name;
            e.x = x;
            e.y = y;
            e.width = width;
            e.height = 10;
            e.colour = "Mission name";
            return e;
        };
        look.Template("1_Loading").elements = {text("name", 30, 40, 200), text("coordinate", 30, 60, 120),
                                               text("briefing", 50, 300, 400)};
        look.PutInto(pack_);
        LoadLook(1);
        loading =
            shell::TDXControl::Create<TLoadingForm>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "LoadingForm");
        music_.emplace(shell::SetMusicModeHook, [this](bool game) { musicModes.push_back(game); });
    }
    void TearDown() override {
        music_.reset();
        DialogTest::TearDown();
    }
    void Picture(const std::string& name, uint16_t w, uint16_t h) {
        pack_.files[engine::ResolveImagePath(name)] =
            fixtures::Tga16(w, h, std::vector<uint16_t>(static_cast<size_t>(w) * h, 0x1F));
    }
    // Shows the form at a screen width (and hides it again), and gives the picture it shows then.
    std::string ShowAt(int32_t screenWidth, const std::string& pictureName) {
        engine::DisplayState.screenWidth = screenWidth;
        loading->pictureName = pictureName;
        loading->Show();
        const std::string shownPicture = loading->background->picture->imageFileName;
        loading->Hide();
        engine::DisplayState.screenWidth = ScreenW;
        return shownPicture;
    }

    TLoadingForm* loading = nullptr;
    std::vector<bool> musicModes;
    fixtures::RecordingSoundCalls sounds;
    std::optional<platform::ScopedHook<shell::MusicModeHook>> music_;
};

TEST_P(LoadingFormTest, PictureAndPhaseFontFollowTheScreenWidth) {
    struct Case {
        int32_t width;
        const char* first;
        int32_t phaseColour;
    };
    const Case cases[] = {
        {1024, "Loading.tga", 0x001024},
        {800, "Loading1a.tga", 0x000800},
        {640, "Loading2.tga", 0x000640},
        {1152, "Loading2.tga", 0x101010},  // the label's own colours stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(FirstLoadingPicture(c.width), c.first);
        TLoadingForm* fresh =
            shell::TDXControl::Create<TLoadingForm>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "LoadingForm");
        std::swap(fresh, loading);
        // A name without a picture of its own: the first picture stays.
        EXPECT_EQ(ShowAt(c.width, "Zz99"), c.first);
        EXPECT_EQ(loading->phaseLabel->textColor, c.phaseColour);
        std::swap(fresh, loading);
        fresh->Destroy();
    }
}

TEST_P(LoadingFormTest, TheMissionsPictureOrTheOneBefore) {
    EXPECT_EQ(ShowAt(640, ""), "LoadImgs\\640\\Am01_cont.tga");
    EXPECT_EQ(ShowAt(800, "Am03"), "LoadImgs\\800\\Am03.tga");
    EXPECT_EQ(ShowAt(800, "Am04"), "LoadImgs\\800\\Am03.tga");  // no picture of its own: the last load's stays

    // A multiplayer folder name that climbs out of the pack loads nothing and says so once.
    Picture("x.tga", 8, 8);
    EXPECT_EQ(ShowAt(800, "multiplayer\\..\\x"), "LoadImgs\\800\\Am03.tga");
    EXPECT_EQ(ShowAt(800, "multiplayer\\..\\..\\interface\\x"), "LoadImgs\\800\\Am03.tga");
}

TEST_P(LoadingFormTest, ShowingStopsTheSoundsAndLaysOutTheScreen) {
    loading->Show();
    EXPECT_EQ(sounds.stopAlls, 1);
    EXPECT_EQ(musicModes, std::vector<bool>{true});
    EXPECT_EQ(loading->width, ScreenW);
    EXPECT_EQ(loading->background->height, ScreenH);
    EXPECT_EQ(loading->phaseLabel->top, ScreenH - 50);
    EXPECT_EQ(loading->phaseLabel->width, ScreenW);
    const shell::TDXLoadProgress* bar = loading->progress;
    EXPECT_FALSE(bar->visible);
    EXPECT_EQ(bar->width, BarW);
    EXPECT_EQ(bar->left, (ScreenW - BarW) / 2);
    EXPECT_EQ(bar->Bottom(), ScreenH - 10);

    // Another form came over it; a loading phase brings it back to the front at once.
    auto* other = shell::TDXControl::Create<BaseForm>(shell::WidgetState.desktop, 0, 0, 100, 100, "Other");
    other->Show();
    const uint64_t frames = display_.FrameCount();
    LoadingPhase(421);
    EXPECT_EQ(loading->phaseLabel->caption, u"Reading the map");
    EXPECT_EQ(display_.FrameCount() - frames, 4u);
    EXPECT_EQ(shell::WidgetState.desktop->children.back(), loading);
}

TEST_P(LoadingFormTest, ShownFromAMenuItSwitchesToTheGamesScreenMode) {
    shell::ScreenModes.sizes[shell::ScreenModeMenu] = {ScreenW, ScreenH};
    shell::ScreenModes.sizes[shell::ScreenModeGame] = {ScreenW, ScreenH};
    shell::ScreenModes.current = shell::ScreenModeMenu;
    loading->Show();
    EXPECT_EQ(shell::ScreenModes.current, shell::ScreenModeGame);
    loading->Hide();
}

TEST_P(LoadingFormTest, MissionInfoTakesTheLookTemplateOrStays) {
    std::u16string debriefName;
    platform::ScopedHook<DebriefMissionNameHook> debrief{SetDebriefMissionNameHook,
                                                         [&](const std::u16string& n) { debriefName = n; }};
    loading->SetMissionInfo(u"Outpost", u"12.4 N", u"Hold the ridge");
    struct Placed {
        shell::TDXLabel* label;
        int32_t left, top, width;
        std::u16string text;
    };
    const Placed placed[] = {{loading->nameLabel, 30, 40, 200, u"Outpost"},
                             {loading->coordinateLabel, 30, 60, 120, u"12.4 N"},
                             {loading->briefingLabel, 50, 300, 400, u"Hold the ridge"}};
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.label->name);
        EXPECT_EQ(p.label->left, p.left);
        EXPECT_EQ(p.label->top, p.top);
        EXPECT_EQ(p.label->width, p.width);
        EXPECT_EQ(p.label->caption, p.text);
        EXPECT_EQ(p.label->textColor, 0x0000AA);
    }
    EXPECT_EQ(loading->briefingLabel->textFlags, shell::WordWrapFlag);
    EXPECT_EQ(debriefName, u"Outpost");

    // A look without its template: the labels stay where they are and still take the texts.
    LoadLook(4);
    loading->SetMissionInfo(u"Delta", u"", u"");
    EXPECT_EQ(loading->nameLabel->left, 30);
    EXPECT_EQ(loading->nameLabel->top, 40);
    EXPECT_EQ(loading->nameLabel->caption, u"Delta");
}

class PauseFormTest : public DialogTest {};

TEST_P(PauseFormTest, SpaceOnThePauseFormPausesAndRunsTheGame) {
    auto* pause = shell::TDXControl::Create<TPauseForm>(shell::WidgetState.desktop, 0, 0, 0, 0, "PauseForm");
    EXPECT_EQ(pause->width, TPauseForm::Width);
    EXPECT_EQ(pause->left, (ScreenW - TPauseForm::Width) / 2);
    EXPECT_EQ(pause->statusLabel->caption, u"Paused");
    engine::GamePaused = false;
    pause->KeyDown(platform::VkSpace, 0);
    EXPECT_TRUE(engine::GamePaused);
    EXPECT_TRUE(pause->visible);
    pause->KeyDown('P', 0);
    EXPECT_TRUE(engine::GamePaused);
    pause->KeyDown(platform::VkSpace, 0);
    EXPECT_FALSE(engine::GamePaused);
    EXPECT_FALSE(pause->visible);
}

INSTANTIATE_TEST_SUITE_P(Screen565, LoadingFormTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Screen565, PauseFormTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame

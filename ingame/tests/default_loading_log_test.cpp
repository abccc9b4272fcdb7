// The loading screen and the log window over the default looks of the built game pack: every element and picture
// they ask for is there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/surf.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/dialogs/log_form.h"
#include "ingame/tests/dialog_fixture.h"
#include "shell/dx_widgets.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "world/message_log.h"
#include "world/world_reset.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

class DefaultLoadingLogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The display plays in the game's mode, which the loading form asks for.
        shell::ScreenModes.current = shell::ScreenModeGame;
        // The default colours' fonts are not the fixture's: the colours these forms ask for, in the fixture's font.
        std::vector<fixtures::LookColour> colours;
        for (const char* name : {"CheckBox text", "Listbox text", "Listbox back", "Listbox selection", "Label back",
                                 "Loading Label text", "Loading Label text hi-light", "Loading Label text outline",
                                 "novej font 640 text", "novej font 800 text", "novej font 1024 text", "Log dialogs",
                                 "Log query", "Log queryanswer", "Log querychoosenanswer", "Log hints", "Log messages"})
            colours.push_back({name, 0x808080});
        LoadColours(colours);
        UseOnlyDefaultLooks();
        shell::LoadUIParams();
        world::ResetWorldState();
        world::ClearMessageLog();
        world::AddLogMessage(nullptr, u"Ann: a line of the log", 0, 0, 0, 0);
    }
    void TearDown() override {
        world::ResetWorldState();
        DialogTest::TearDown();
    }
};

struct Look {
    int32_t index;
    int32_t width;
};

TEST_P(DefaultLoadingLogTest, TheLoadingScreenFindsItsTemplateAndPicturesInBothLooks) {
    const Look looks[] = {{1, 1024}, {4, 800}, {7, 640}, {0, 1024}, {0, 800}, {0, 640}};
    for (const Look& look : looks) {
        SCOPED_TRACE(std::to_string(look.index) + " at " + std::to_string(look.width));
        LoadLook(look.index);
        engine::DisplayState.screenWidth = look.width;
        auto* loading = shell::TDXControl::Create<TLoadingForm>(shell::WidgetState.desktop, 0, 0, 0, 0, "LoadingForm");
        const shell::TUITemplate* found = shell::FindTemplate(std::to_string(look.index) + "_Loading");
        ASSERT_NE(found, nullptr);
        loading->SetMissionInfo(u"Name", u"Coordinate", u"Briefing");
        for (const shell::TDXLabel* label : {loading->nameLabel, loading->coordinateLabel, loading->briefingLabel}) {
            EXPECT_GT(label->left, 0) << label->name;
            EXPECT_GT(label->width, 0) << label->name;
            EXPECT_NE(label->canvas->font, nullptr) << label->name;
        }
        // Showing presents its frames: every picture it shows is read then.
        loading->Show();
        EXPECT_EQ(loading->background->picture->imageFileName, MissionLoadingPicture(look.width, ""));
        EXPECT_GT(loading->progress->width, 0);
        loading->Destroy();
    }
}

TEST_P(DefaultLoadingLogTest, TheLogWindowFindsItsTemplatesAtEachWidthAndStandsOnTheScreen) {
    // The log window is a child of the face panel, which the game screen puts at the bottom of the screen (its
    // picture is 70 high) right of the info panel (200 wide) and one frame of the command panel.
    struct PlacedLook {
        int32_t index, width, height, facePanelLeft;
    };
    const PlacedLook looks[] = {{1, 1024, 768, 400}, {2, 1024, 768, 400}, {4, 800, 600, 360},
                                {5, 800, 600, 360},  {7, 640, 480, 330},  {8, 640, 480, 330}};
    for (const PlacedLook& look : looks) {
        SCOPED_TRACE(std::to_string(look.index) + " at " + std::to_string(look.width));
        LoadLook(look.index);
        engine::DisplayState.screenWidth = look.width;
        auto* log = shell::TDXControl::Create<TLogForm>(form, 0, 0, 0, 0, "LogFrom");
        log->Hide();  // made shown, as every child
        log->Show();
        EXPECT_GT(log->width, 0);
        EXPECT_EQ(log->width, log->frame->width);
        EXPECT_EQ(log->height, log->frame->height);
        EXPECT_GT(log->okButton->width, 0);
        // The list ends above the OK button, which lies inside the window.
        EXPECT_LE(log->list->Bottom(), log->okButton->top);
        EXPECT_LE(log->okButton->Bottom(), log->height);
        // All of it on the screen, above the face panel.
        const int32_t faceTop = look.height - 70;
        EXPECT_GE(look.facePanelLeft + log->left, 0);
        EXPECT_LE(look.facePanelLeft + log->Right(), look.width);
        EXPECT_GE(faceTop + log->top, 0);
        EXPECT_LE(faceTop + log->Bottom(), faceTop);
        for (const shell::TDXImageCheckbox* box : log->boxes) EXPECT_FALSE(box->pictureName.empty()) << box->name;
        EXPECT_GT(log->list->width, 0);
        EXPECT_GT(log->list->rowCount, 0);
        EXPECT_GT(log->strings.width, 0);
        EXPECT_EQ(log->list->items.size(), 1u);
        shell::WidgetState.desktop->Invalidate();
        shell::WidgetState.desktop->Paint();
        log->Destroy();
    }
}

INSTANTIATE_TEST_SUITE_P(Screen565, DefaultLoadingLogTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame

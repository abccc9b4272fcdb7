// The command panel, the minimap frame, the resource panel and the hint panel over the default looks of the built
// game pack: their pictures, UI parameters and templates are there for the Amer and Rus looks at every width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/surf.h"
#include "ingame/screen/command_panel.h"
#include "ingame/screen/hint_panel.h"
#include "ingame/screen/minimap_frame.h"
#include "ingame/screen/resource_panel.h"
#include "ingame/tests/dialog_fixture.h"
#include "shell/icon_tables.h"
#include "shell/image_compound.h"
#include "shell/ui_templates.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;

// Fixture that runs the in-game panels over the default looks alone. For each look and screen
// width the test creates the panels afresh, loads their pictures, and compares picture sizes with
// the UI parameters that cut them up, so a sheet and its parameters can't drift apart unnoticed.
class DefaultPanelsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        std::vector<fixtures::LookColour> colours;
        // All names get the same grey, since the test checks sizes and presence, not colours.
        for (const char* name : {"Listbox text", "Listbox back", "Listbox selection", "Minimap Frame",
                                 "Resource Panel Text", "Resource Panel 800 Text", "Resource Panel 640 Text"})
            colours.push_back({name, 0x808080});
        LoadColours(colours);
        UseOnlyDefaultLooks();
        shell::LoadUIParams();
    }
    // Done here and not at the end of the test body, so that a failed ASSERT doesn't skip it.
    void TearDown() override {
        shell::ResetCommandIcons();
        DialogTest::TearDown();
    }
};

TEST_P(DefaultPanelsTest, ThePanelsFindTheirPicturesParametersAndTemplatesInBothLooksAtEachWidth) {
    struct Look {
        // The frames field is the number of equal parts the command panel's background must divide
        // into: two or three, depending on the look.
        int32_t index, width, frames;
    };
    const Look looks[] = {{1, 1024, 2}, {2, 1024, 3}, {4, 800, 2}, {5, 800, 3}, {7, 640, 2}, {8, 640, 3}};
    shell::LoadButtonLayout();
    for (const Look& look : looks) {
        SCOPED_TRACE(std::to_string(look.index) + " at " + std::to_string(look.width));
        // Look and screen width are set before any panel is created, as both decide which pictures
        // and parameters it finds.
        LoadLook(look.index);
        engine::DisplayState.screenWidth = look.width;
        auto* panel = shell::TDXControl::Create<TCommPanel>(form, 0, 0, 0, 0, "CommPanel");
        panel->BuildButtons();
        // The pictures must be loaded before their sizes are read below.
        ASSERT_TRUE(panel->background->Activate());
        ASSERT_TRUE(panel->buttonPictures->Activate());
        const shell::UIParamEntry& size = PanelParam("CommButtonsSize");
        EXPECT_GT(size.width, 0);
        // The sheet is ten button cells wide at every screen width.
        EXPECT_EQ(panel->buttonPictures->width, 10 * size.width);
        EXPECT_EQ(panel->background->width % look.frames, 0);
        // Every picture number of the layout lies on the sheet, in its left half or its right one.
        for (const TCommButton* b : panel->buttons) {
            // The layout may leave button places empty, while every combo box below must exist.
            if (!b) continue;
            // Picture n ends at (n + 1) cell heights, and the two halves together offer twice the
            // sheet height. With cells 30 high on a sheet of 300, number 19 ends at 600 and
            // passes, while 20 ends at 630 and fails. The + 1 lets an exact fit pass.
            EXPECT_LT((b->pictureNumber + 1) * size.height, 2 * panel->buttonPictures->height + 1) << b->name;
        }
        for (const shell::TDXImageComboBox* c : panel->combos) {
            ASSERT_NE(c, nullptr);
            EXPECT_GT(c->width, 0) << c->name;
            EXPECT_GT(c->height, 0) << c->name;
            EXPECT_NE(shell::FindTemplate(c->templateName), nullptr) << c->templateName;
            // Looked up by screen width, not by look number, so looks of one width share this
            // template.
            EXPECT_NE(shell::FindTemplate(std::to_string(look.width) + "_Factory listbox"), nullptr);
        }
        auto* minimap = shell::TDXControl::Create<TMiniMap>(form, 0, 0, 0, 0, "MiniMap");
        ASSERT_TRUE(minimap->background->Activate());
        const shell::UIParamEntry& area = PanelParam("Minimap");
        // The map area has to lie within the frame picture; ending exactly at its edge is allowed.
        EXPECT_LE(area.x + area.width, minimap->background->width);
        EXPECT_LE(area.y + area.height, minimap->background->height);
        EXPECT_FALSE(minimap->background->alpha.empty());
        auto* resources = shell::TDXControl::Create<TResourcePanel>(form, 0, 0, 0, 0, "ResourcePanel");
        EXPECT_GT(resources->RowHeight(), 0);
        EXPECT_EQ(resources->background->height % 5, 0);
        for (const char* name :
             {"ResourcePanelMaterial1", "ResourcePanelMaterial2", "ResourcePanelMaterial3", "ResourcePanelEnergy"})
            EXPECT_LE(PanelParam(name).x + PanelParam(name).width, resources->background->width) << name;
        auto* hints = shell::TDXControl::Create<THintPanel>(form, 0, 0, 0, 0, "HintPanel");
        // The panel is created with no size, and this call gives it its width.
        LayoutHintPanel(hints);
        EXPECT_GT(hints->width, 0);
        // Destroyed on each pass, so the next look doesn't start with the panels of the last one
        // still on the form.
        for (shell::TDXControl* c : std::vector<shell::TDXControl*>{panel, minimap, resources, hints}) c->Destroy();
    }
}

// The suite is parameterised by the base fixture, and only the value true is run here.
INSTANTIATE_TEST_SUITE_P(Screen565, DefaultPanelsTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame

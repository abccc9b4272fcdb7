// The front end's in-game forms in the installed game: where a window is, the game screen's factory makes the victory
// form and the debriefing for their rows (and nothing for the load form, which the screen makes itself), the loading
// screen's mission name reaches the debriefing, and the game flow's debriefing call runs it: outside a campaign a
// continue leaves the game as a leave does. Headless nothing of it is installed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "frontend/debrief_graphs.h"
#include "frontend/debriefing_form.h"
#include "frontend/skills_up_form.h"
#include "frontend/victory_form.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_hooks.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/screen/game_screen.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "tests/fixtures/surf_fixture.h"
#include "wiring/game_in_game_forms.h"
#include "wiring/install_game.h"
#include "wiring/tests/installed_screen_fixture.h"
#include "world/game_state.h"

namespace wiring {
namespace {

class InGameFormsWiringTest : public InstalledScreenTest {
protected:
    void SetUp() override {
        installedForms = true;
        InstalledScreenTest::SetUp();
        // The debriefing asks for the menu mode, of the display's size here.
        const shell::ScreenModeSize size{engine::DisplayState.screenWidth, engine::DisplayState.screenHeight};
        shell::ScreenModes.sizes = {{{0, 0}, size, size, size}};
        shell::ScreenModes.current = shell::ScreenModeMenu;
        LoadColours({{"Debriefing SilaLidi", 0x000010},
                     {"Debriefing SilaAut", 0x000020},
                     {"Debriefing SilaBudov", 0x000030},
                     {"Debriefing Hlavni minuty", 0x000040},
                     {"Debriefing Minuty", 0x000050},
                     {"Debriefing Pozadi", 0x000060}});
        pack_.files["interface\\Amer\\debriefing\\icons.tga"] =
            fixtures::Tga16(126, 65, std::vector<uint16_t>(126 * 65, 0x4000));
        pack_.files["interface\\Amer\\debriefing\\deb1.tga"] = fixtures::Tga16(4, 4, std::vector<uint16_t>(16, 1));
    }
    void TearDown() override {
        flow::ResetCampaigns();
        InstalledScreenTest::TearDown();
    }
};

TEST_P(InGameFormsWiringTest, TheGameScreensFactoryMakesTheFrontEndsFormsAndLeavesTheLoadFormToTheScreen) {
    EXPECT_NE(dynamic_cast<frontend::TVictoryForm*>(screen->InGameForm("VictoryForm")), nullptr);
    EXPECT_NE(dynamic_cast<frontend::TSkillsUp*>(screen->InGameForm("SkillsUpForm")), nullptr);
    auto* debrief = dynamic_cast<frontend::TDebrief*>(screen->InGameForm("Debriefing"));
    ASSERT_NE(debrief, nullptr);
    const ingame::InGameFormRow load{"TLoadForm", "LoadForm", 0, 0, true};
    const ingame::InGameFormRow other{"TNoSuchForm", "NoSuchForm", 0, 0, true};
    for (const ingame::InGameFormRow* row : {&load, &other})
        EXPECT_EQ(MakeInGameForm(*row, shell::WidgetState.desktop, 0, 0, 10, 10), nullptr) << row->className;
    // The loading screen names the mission on the debriefing's mission label.
    const ingame::DebriefMissionNameHook missionName = ingame::SetDebriefMissionNameHook({});
    ingame::SetDebriefMissionNameHook(missionName);
    ASSERT_TRUE(missionName);
    missionName(u"The Landing");
    EXPECT_EQ(debrief->missionLabel->caption, u"The Landing");
}

TEST_P(InGameFormsWiringTest, OutsideACampaignContinuingTheDebriefingLeavesTheGame) {
    world::GameRunning = false;
    flow::tcampsave node;
    node.mission = 2;
    flow::LoadedCampaign.missions[2].successorCount = 1;
    struct Case {
        const char* name;
        bool inCampaign;
        bool leave;  // the leave button, else the continue button
        int32_t answer;
    };
    const Case cases[] = {{"no node, continued", false, false, 700},
                          {"no node, left", false, true, 700},
                          {"a campaign mission, continued", true, false, 701},
                          {"a campaign mission, left", true, true, 700}};
    for (const Case& c : cases) {
        flow::CurrentCampaignNode = c.inCampaign ? &node : nullptr;
        int32_t offered = 0;
        // The button is clicked at the run's first frame.
        shell::PendingFrameCallback = [&c, &offered, frames = 0](shell::TDXForm* form) mutable {
            auto* debrief = dynamic_cast<frontend::TDebrief*>(form);
            if (frames++ != 0 || !debrief) return;
            offered = debrief->continueButton->commandId;
            (c.leave ? debrief->leaveButton : debrief->continueButton)->Click();
        };
        EXPECT_EQ(flow::CurrentGameFlowHooks().RunDebriefing(), c.answer) << c.name;
        EXPECT_EQ(offered, 701) << c.name;
        EXPECT_FALSE(screen->visible) << c.name;
        EXPECT_EQ(frontend::DebriefIcon(1, 0), nullptr) << c.name;
    }
    flow::CurrentCampaignNode = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Screen565, InGameFormsWiringTest, ::testing::Values(true));

}  // namespace
}  // namespace wiring

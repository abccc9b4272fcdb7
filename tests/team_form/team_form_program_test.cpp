// The team selection in the whole program: the third American mission asks, two seconds in, who goes on with one of
// the Drill's soldiers already in the team and another to choose. The form shows over the field in the default look
// (a shot before it and one with it); the player drags the second soldier's face onto the team and clicks OK; the
// script gets both, the one it put in first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/face_grid.h"
#include "frontend/team_form.h"
#include "shell/image_widgets.h"
#include "tests/form_mission.h"

namespace {

using form_mission::PostClickOn;
using form_mission::PostDrag;

class TeamFormProgramTest : public form_mission::FormMissionTest {};

TEST_F(TeamFormProgramTest, TheFaceDraggedOntoTheTeamGoesOnWithIt) {
    std::vector<int32_t> selected, selectable, afterDrag;
    std::string shotWithForm;
    engine::Rectangle formRect{};
    const shell::TDXForm* shownForm = nullptr;
    shell::PendingFrameCallback = [&, frame = 0](shell::TDXForm* form) mutable {
        auto* team = dynamic_cast<frontend::TTeamForm*>(form);
        if (!team) return;
        const int32_t step = frame++;
        frontend::TFacePanel& from = *team->selectablePanel;
        frontend::TFacePanel& to = *team->selectedPanel;
        if (step == 0) {
            shownForm = team;
            selected = team->PanelObjects(3);
            selectable = team->PanelObjects(4);
            formRect = team->ScreenRect();
        }
        if (step == 5) engine::SaveScreenShot(false, shotWithForm);
        if (step == 10 && !from.entries.empty()) {
            const auto& cell = from.entries[0]->cell;
            PostDrag(from.ScreenLeft() + (cell[0] + cell[2]) / 2, from.ScreenTop() + (cell[1] + cell[3]) / 2,
                     to.ScreenLeft() + to.width / 2, to.ScreenTop() + to.height / 2);
        }
        if (step == 20) {
            afterDrag = team->PanelObjects(3);
            PostClickOn(team->okButton->ScreenRect());
        }
        if (step == 400) {
            ADD_FAILURE() << "the click never closed the form";
            team->okButton->Click();
        }
    };
    const bool closed =
        Run("every 70 do begin DebugLog(CharacterSelection('t', 0, 1000, [-2, -3, 1, -1, 2], [])); end;\r\n", shownForm,
            [] {});
    EXPECT_EQ(selected, std::vector<int32_t>{2});
    EXPECT_EQ(selectable, std::vector<int32_t>{1});
    EXPECT_EQ(afterDrag, (std::vector<int32_t>{2, 1}));
    ASSERT_TRUE(closed) << "the form never came or never went";
    // The script's log: the selection it got, the team's first member first.
    const std::string log = LogFile("zorl.txt");
    EXPECT_TRUE(log.starts_with("[2,1]\r\n")) << log;
    ExpectFormDrawnOverTheField(shotWithForm, formRect);
}

}  // namespace

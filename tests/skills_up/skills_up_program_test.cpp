// The skills-up form in the whole program: the third American mission rewards two of the Drill's soldiers two seconds
// in. The form shows over the field (a shot before it and one with it) in the script's words; the player clicks each
// soldier's face, the mechanical skill's button and at last OK; each soldier then has the table's points in that
// skill and a quarter of them in the other three.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/face_grid.h"
#include "frontend/skills_up_form.h"
#include "frontend/unit_info_panel.h"
#include "platform/text.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "tests/form_mission.h"
#include "world/object_records.h"
#include "world/object_table.h"

namespace {

using form_mission::PostClick;
using form_mission::PostClickOn;

// The reward of the third mission without a medal, in thirtieths: what every rewarded character is offered.
constexpr int32_t MissionThreePoints = 18000;
// The soldiers the script rewards, and the skill the player gives them (3, mechanical).
constexpr std::array<int32_t, 2> Rewarded = {1, 2};
constexpr int32_t ChosenSkill = 3;

// Each soldier's experience in skills 1 to 4.
using SkillExperience = std::array<int32_t, 4>;
SkillExperience SkillExperienceOf(int32_t n) {
    SkillExperience e{};
    if (const auto* h = world::As<world::tclovek>(world::ObjectAt(n)))
        for (int32_t k = 1; k <= 4; ++k) e[k - 1] = h->experience[k];
    return e;
}

class SkillsUpProgramTest : public form_mission::FormMissionTest {};

TEST_F(SkillsUpProgramTest, TheRewardedSoldiersGetThePointsInTheSkillThePlayerClicks) {
    // What the form's frames saw and did: its faces, the shot and the clicks, one step every few frames.
    std::vector<int32_t> faces;
    std::string shotWithForm;
    engine::Rectangle formRect{};
    const shell::TDXForm* shownForm = nullptr;
    std::u16string explanation, hint;
    std::array<SkillExperience, 2> before{}, after{};
    shell::PendingFrameCallback = [&, frame = 0](shell::TDXForm* form) mutable {
        auto* skills = dynamic_cast<frontend::TSkillsUp*>(form);
        if (!skills) return;
        const int32_t step = frame++;
        if (step == 0) {
            shownForm = skills;
            for (const auto& entry : skills->panel->entries) faces.push_back(entry->object);
            for (size_t i = 0; i < Rewarded.size(); ++i) before[i] = SkillExperienceOf(Rewarded[i]);
            formRect = skills->ScreenRect();
            explanation = skills->explanationLabel->caption;
            hint = skills->hintLabel->caption;
        }
        if (step == 5) engine::SaveScreenShot(false, shotWithForm);
        // Face i at step 10 + 10 i, its skill button 5 frames later, OK at the end.
        const int32_t s = step - 10;
        const int32_t count = static_cast<int32_t>(skills->panel->entries.size());
        if (s >= 0 && s % 10 == 0 && s / 10 < count) {
            const auto& cell = skills->panel->entries[s / 10]->cell;
            PostClick(skills->panel->ScreenLeft() + (cell[0] + cell[2]) / 2,
                      skills->panel->ScreenTop() + (cell[1] + cell[3]) / 2);
        }
        if (s >= 0 && s % 10 == 5 && s / 10 < count)
            PostClickOn(skills->info->skillButtons[ChosenSkill - 1]->ScreenRect());
        if (s == 10 * static_cast<int32_t>(Rewarded.size()) + 5) PostClickOn(skills->okButton->ScreenRect());
        if (step == 400) {
            ADD_FAILURE() << "the clicks never closed the form";
            skills->okButton->Click();
        }
    };
    // The reward has been given once the form has gone.
    const bool closed = Run("every 70 do begin RewardPeople([1, 2]); end;\r\n", shownForm, [&] {
        for (size_t i = 0; i < Rewarded.size(); ++i) after[i] = SkillExperienceOf(Rewarded[i]);
    });
    EXPECT_EQ(faces, (std::vector<int32_t>{Rewarded.begin(), Rewarded.end()}));
    // The form speaks the script's words: the points in whole experience, then how to spend them.
    EXPECT_EQ(explanation, u"You gained 600 experience points for each of your characters.");
    EXPECT_TRUE(hint.starts_with(u"Select a character and then select skill")) << platform::Utf16ToUtf8(hint);
    EXPECT_TRUE(hint.ends_with(u"closer.\r\nWhen you go through all your characters, click OK."))
        << platform::Utf16ToUtf8(hint);
    ASSERT_TRUE(closed) << "the form never came or never went";
    for (size_t i = 0; i < Rewarded.size(); ++i) {
        for (int32_t k = 1; k <= 4; ++k) {
            EXPECT_EQ(after[i][k - 1] - before[i][k - 1],
                      k == ChosenSkill ? MissionThreePoints : MissionThreePoints / 4)
                << "soldier " << Rewarded[i] << " skill " << k;
        }
    }
    ExpectFormDrawnOverTheField(shotWithForm, formRect);
}

}  // namespace

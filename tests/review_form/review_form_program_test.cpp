// The team review in the whole program: on the Drill's field the player clicks the top bar's review button. The form
// shows over the field in the default look (a shot before it and one with it) with the player's units in it; OK
// closes it and the game goes on, paused no longer, where it stood.
#include <gtest/gtest.h>

#include <string>

#include "frontend/review_form.h"
#include "ingame/screen/game_screen.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "tests/form_mission.h"
#include "world/game_state.h"

namespace {

using form_mission::PostClickOn;

class ReviewFormProgramTest : public form_mission::FormMissionTest {};

TEST_F(ReviewFormProgramTest, TheTopBarsReviewButtonShowsTheFormOverTheFieldAndOkGoesBackToTheGame) {
    size_t people = 0, vehicles = 0, buildings = 0;
    std::string shotWithForm;
    engine::Rectangle formRect{};
    const shell::TDXForm* shownForm = nullptr;
    int32_t tickAtOpen = -1, tickAtClose = -1;
    bool clicked = false, pausedAfter = true, screenShownAfter = false;
    shell::PendingFrameCallback = [&, frame = 0](shell::TDXForm* form) mutable {
        auto* review = dynamic_cast<frontend::TReview*>(form);
        if (!review) return;
        const int32_t step = frame++;
        if (step == 0) {
            shownForm = review;
            tickAtOpen = world::CurrentTick;
            people = review->peoplePanel->entries.size();
            vehicles = review->vehiclePanel->entries.size();
            buildings = review->buildingPanel->entries.size();
            formRect = review->ScreenRect();
        }
        if (step == 5) engine::SaveScreenShot(false, shotWithForm);
        if (step == 10) PostClickOn(review->okButton->ScreenRect());
        if (step == 400) {
            ADD_FAILURE() << "the click never closed the form";
            review->modalResult = frontend::ReviewOkCommand;
        }
    };
    const bool closed = Run(
        "starting begin end;\r\n", shownForm,
        [&] {
            tickAtClose = world::CurrentTick;
            pausedAfter = shell::GamePaused;
            screenShownAfter = ingame::GameScreen()->visible;
        },
        [&](int32_t frame) {
            ingame::TGameScreen* screen = ingame::GameScreen();
            if (!clicked && frame == 40 && screen->visible) {
                clicked = true;
                PostClickOn(screen->toolButtons[1]->ScreenRect());
            }
        });
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(closed) << "the form never came or never went";
    EXPECT_GT(people + vehicles + buildings, 0U);
    EXPECT_EQ(tickAtClose, tickAtOpen) << "the game stands still while the form is open";
    EXPECT_FALSE(pausedAfter);
    EXPECT_TRUE(screenShownAfter);
    ExpectFormDrawnOverTheField(shotWithForm, formRect);
}

}  // namespace

/*
 * Turns a row of the game screen's form table into a live form: the row's class name is compared
 * with six literals, and the match is created in the desktop with the given bounds and the row's
 * own name.
 */
#include "frontend/in_game_forms.h"

#include <string_view>

#include "frontend/debriefing_form.h"
#include "frontend/multi_debriefing.h"
#include "frontend/review_form.h"
#include "frontend/skills_up_form.h"
#include "frontend/team_form.h"
#include "frontend/victory_form.h"

namespace frontend {

shell::TDXForm* MakeInGameForm(const ingame::InGameFormRow& row, shell::TDXControl* desktop, int32_t left, int32_t top,
                               int32_t width, int32_t height) {
    // The view copies no characters, so the row has to outlive the call; the comparisons are
    // exact, letter case included.
    const std::string_view className = row.className;
    if (className == "TVictoryForm")
        return shell::TDXControl::Create<TVictoryForm>(desktop, left, top, width, height, row.name);
    if (className == "TDebrief")
        return shell::TDXControl::Create<TDebrief>(desktop, left, top, width, height, row.name);
    if (className == "TMultiDebrief")
        return shell::TDXControl::Create<TMultiDebrief>(desktop, left, top, width, height, row.name);
    if (className == "TSkillsUp")
        return shell::TDXControl::Create<TSkillsUp>(desktop, left, top, width, height, row.name);
    if (className == "TReview") return shell::TDXControl::Create<TReview>(desktop, left, top, width, height, row.name);
    if (className == "TTeamForm")
        return shell::TDXControl::Create<TTeamForm>(desktop, left, top, width, height, row.name);
    // A caller has to test the result before using it.
    return nullptr;
}

}  // namespace frontend

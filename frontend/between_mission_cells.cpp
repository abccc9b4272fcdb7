/*
 * Tells whether a team form is on screen, and puts the cells shared by the between-mission forms
 * back to their start values.
 */
#include "frontend/between_mission_cells.h"

namespace frontend {

bool FormShown(const shell::ControlHandle<shell::TDXForm>& form) {
    const shell::TDXForm* shown = form.Get();
    return shown != nullptr && shown->visible;
}

void ResetBetweenMissionCells() {
    CurrentInfoPanel = {};
    SkillGainAmount = 0;
    SkillGainChoice = 0;
    BetweenMissionForms = {};
    ReviewRebuildRequest = false;
}

}  // namespace frontend

// What the between-mission team forms share: the unit info panel shown now, the experience the skills-up form is
// handing out and the skill chosen for it, the handles of the three team forms (the team selection, the skills-up
// form and the review), and the review's request to collect its lists again. Interface state of this machine, kept
// by no table of game state. Main thread only.
#pragma once

#include <cstdint>

#include "shell/dx_control.h"

namespace frontend {

class TInfo;

// The info panel of the team form shown now; each form stores its own panel when it is shown. None: no panel.
inline shell::ControlHandle<TInfo> CurrentInfoPanel;

// The experience points of the skills-up form's current entry (0 when there is none) and the skill chosen for them,
// 1..4 (any other value: none chosen). The skills-up form writes them; the info panels read them.
inline int32_t SkillGainAmount = 0;
inline int32_t SkillGainChoice = 0;

// The three team forms, each filled in by its form's FormCreate. A form not made (or freed since) reads as none.
struct TBetweenMissionForms {
    shell::ControlHandle<shell::TDXForm> teamSelection;
    shell::ControlHandle<shell::TDXForm> skillsUp;
    shell::ControlHandle<shell::TDXForm> review;
};
inline TBetweenMissionForms BetweenMissionForms;

// Whether the form is made and visible; a form that is none counts as not visible.
bool FormShown(const shell::ControlHandle<shell::TDXForm>& form);

// Set when a panel met an object that is gone; the review form's Tick serves it (empties its lists, clears its info
// panel, collects the player's units again and shows them) and clears it.
inline bool ReviewRebuildRequest = false;

// Back to the start: no panel, no amount, no choice, no forms, no request (tests).
void ResetBetweenMissionCells();

}  // namespace frontend

// The built-ins of research and production: the state and progress of each side's 72 technologies, the building
// permissions, the work progress of buildings, what a laboratory may research and a factory build, the costs of
// vehicles, buildings and weapons, the parts a factory offers and the weapons a bunker or turret may mount, the
// technology tree's requirements, the rate table, and the special research a mission starts in a laboratory.
//
// Technologies are 1..72, sides 0..8, nations 1..3, building kinds of the permission table 0..40; anything outside
// gives the neutral answer and changes nothing. A technology needs its research time x 50 points; progress is given
// in percent of that. Work totals and done are the activity's length and step counter.
#pragma once

namespace zorl {

// Puts the handlers of this family in the game's table.
void InstallResearchBuiltins();

}  // namespace zorl

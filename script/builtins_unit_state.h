// The built-ins that answer questions about units: whether a unit lives, is fit, busy or placed, where it stands and
// how far from what, who is inside it and whom it attacks, what a hex holds, the best and worst skilled of a list,
// and what a building is doing; and the few that change a unit's state directly: the attack priorities, a building's
// activity, and the selection.
//
// A number that names no object gives the neutral answer of each built-in: false, 0, the empty list, or for the
// distances 99999.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace zorl {

// What a building is doing, as the bs_ constants number it: 0 for anything but a building (and for nil); else by
// its activity: 1 under construction; producing or researching 3 working, 6 without the people, 7 without power, 8
// without an extension, 10 without an apeman; 9 waiting, 5 suspended, 4 paused; any other activity 2 idle.
int32_t BuildingStatusOf(world::tmapobject* object);

// Puts the handlers of this family in the game's table.
void InstallUnitStateBuiltins();

}  // namespace zorl

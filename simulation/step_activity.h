// The start of a step or a turn: whoever wants a unit to take one step or turn on the spot sets its `activity` to the
// code and calls BeginStepActivity, which works out the hex entered, the facing, the cost and the length of the
// step, reserves the hex entered, or, when the step cannot be made, lets the unit wait and grow nervous. The object
// tick then runs the activity until its counter reaches the length.
//
// The codes: 1..6 a step (walkers give the absolute direction + 1, which is stored back as the code relative to their
// facing, 2 straight ahead, 1 and 3 the front diagonals, 4..6 behind; vehicles give the relative code itself, 4..6
// reversing), 7 and 8 a turn left or right (33 and 34 the same while aiming), 10 the change between wheels and
// tracks. Any other code is left as it is. Main thread only.
#pragma once

#include "world/object_records.h"

namespace sim {

// Starts the activity set in the unit's `activity`. A step that cannot be made leaves activity 9 (waiting), or 0
// when the unit has no orders.
void BeginStepActivity(world::tmapobject& unit);

}  // namespace sim

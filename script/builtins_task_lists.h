// The built-ins that read and write units' order queues directly, not through command texts: the queue as a
// script list, a queue written from such a list or copied from another unit, and queues cleared.
//
// A task list holds one list for each order, in queue order: [letter, x, y, target, first parameter, second
// parameter, flag], the letter a one-character string (any byte), the target an object number (0 for none), the
// flag whether the order belongs to a repeating loop. Main thread only.
#pragma once

#include "script/values.h"
#include "world/object_records.h"

namespace zorl {

// Appends one order to the unit's queue for each element of the task list, in order, each given by the scripts
// (`planFlag` set): false at the first element that does not make a whole order. An element that is an empty list
// (or empty) ends the decoding before an order is appended for it; an element of fewer than seven values, or whose
// letter is not a one-character string, after its order was appended with the blank letter and the values read.
// A target number that names no object gives an order without a target. True when every element made an order.
bool DecodeTaskList(world::tmapobject& unit, const ListNode* tasks);

// Puts the handlers of this family in the game's table.
void InstallTaskListBuiltins();

}  // namespace zorl

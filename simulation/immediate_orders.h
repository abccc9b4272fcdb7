// The immediate orders: carried out where the object stands, in the call of order execution that finds them first
// in the queue, and then (with few exceptions) finished at once.
#pragma once

#include "world/object_records.h"

namespace sim {

// Carries out the object's first order, an immediate one. What each letter does:
// - '*' fires the human's waiting remote charge (its marker's kind byte becomes 0); '-' plays animation param1
//   (1..33; any other finishes at once); ';' raises script event 23; '9' raises event 41 for an artefact the side
//   may use; 'S' waits param1 ticks (35 below 1).
// - '2' and '3' turn a breastwork, bunker or turret into a bunker or turret, paid partly by the refund of the old
//   type; '3' within the side's computer-control limit. With occupants the first is sent out ('u') and the order
//   waits. 'b' upgrades a building to its UPGRADED_TO type.
// - '7', '8', 'd' and 'D' link and unlink remote vehicles; 'F' and 'H' free and hold a unit; 'I' camouflages a
//   human; 'K' blows an Arabian vehicle up at the next tick; 'R' turns to the target (kept while it is the last
//   order); 'U' gets out of a vehicle; 'Z'/'z' select a desert warrior's attack; 'c'/'w' lie down and stand up.
// - 'W' orders a bunker's or turret's weapon from a factory; 'i' starts research; 'j' starts production of a
//   vehicle or of a weapon alone; ']' links a building to a depot's base; 'm' drops cargo; 'u' empties a building;
//   'y' drops a building's material source; '_' and 'x' are dropped.
// Values that index the rules (an animation, a technology, the parts of a product, an artefact) are checked first:
// one outside its table finishes the order without anything paid, posted or read.
void ExecuteImmediateOrder(world::tmapobject& object);

// While there is a main selected object and the given object can no longer be commanded by the player, the main
// selected object is cleared and a new leader is picked among the selection.
void DropMainSelectionIfUncontrollable(world::tmapobject& object);

// The side is at its limit of vehicles of the control (2 remote, 3 computer): the hint on the object for the player
// (10 s) and the message line (5 s), the second text of the pair (412, 414) when the limit is at its last level.
void ReportControlLimit(world::tmapobject& object, int32_t control);

}  // namespace sim

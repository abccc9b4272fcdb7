// Order execution: an idle object carries out the first order of its queue. Each call does at most one thing: it
// drops the orders the object can no longer carry out, then carries out an immediate order, or takes one step of a
// moving order towards its place or target (searching a new plan when the old one is used up) and acts when it gets
// there, and returns; the next call comes when the activity it started has ended.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// The families of order letters: the immediate ones are carried out where the object stands, the moving ones take
// it to a place or a target; every other letter is passive (other code ends it).
bool IsImmediateLetter(uint8_t letter);
bool IsMovingLetter(uint8_t letter);

// Starts what the head order of the object asks for, or finishes it.
void ExecuteHeadOrder(world::tmapobject& object);
// Whether the object can still carry out its first order; true for an empty queue. The tests of orders '4', '>'
// and 's' keep their bookkeeping in the order (and drop a make-way request whose owner is done).
bool OrderIsApplicable(world::tmapobject& object);
// The exclamation of a human that sets out on a path just found: two draws from random stream 7 at most, made on
// every machine alike; it is only said for an order of a player or a script.
void SayMovingExclamation(world::tclovek& human);

}  // namespace sim

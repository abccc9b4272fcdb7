// Idle behaviour: what a unit without a running activity does of itself, the automatic action of the order being
// carried out, and the idle routines of the animals.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

void IdleBehaviour(world::tmapobject& unit);
// Carries out the automatic choice for the current order letter and target.
void KindOrderAction(world::tmapobject& unit);
// The idle routines of a tiger and of the class 21 creature: `a` the chance in 100 to move, `force` a move now.
// True when the routine ran.
bool TigerIdle(world::tclovek& tiger, int32_t a, bool force);
bool CreatureIdle(world::tclovek& creature, int32_t a, bool force);

}  // namespace sim

// Weapon reach and target choice: whether an armed object can hit an object or a hex from where it stands now, and
// the choice of what it fires at this tick.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// Sets the shooter's fire target (or hex), fire mode and last target number for this tick; `force` searches for the
// nearest target at once instead of on the regular ticks.
void ChooseTarget(world::tmapobject& shooter, bool force);

// The full test for an object target: visibility, turret arcs, reach and facing. False when either is nil.
bool CanFireAt(world::tmapobject* shooter, world::tmapobject* target);

// The reach test of the shooter's shot kind for a hex. False for a nil shooter or shot kind 0.
bool CanFireAtHex(world::tmapobject* shooter, int32_t x, int32_t y);

}  // namespace sim

// Weapon reach: whether an armed object's weapon can hit an object or a hex from where it stands now. The shot kind
// decides how: a direct-fire weapon needs a clear line to an object, a close-combat blow needs the target next to the
// striker, anything else fires over obstacles at a hex within its ranges. Main thread only.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// How a shot kind reaches its target.
enum class ReachClass : uint8_t {
    Never,        // kind 0: the object cannot fire
    DirectFire,   // a clear line of fire to the object (at a hex: to the object standing on it)
    CloseCombat,  // the target next to the striker (IsTargetInReach)
    Indirect,     // any hex within the ranges, no line needed
};
ReachClass ReachClassOf(uint8_t shotKind);

// The traverse width, in 36ths of a turn, of a turret vehicle's weapon on a Behemoth: 10 for weapons 56 and 57, 12 for
// weapon 58, 4 for any other. The turret fires up to half of it to either side of its rest angle.
int32_t TurretArc(int32_t weapon);

// The reach test of the shooter's shot kind for a hex: direct fire needs an occupant and a line to it. A "Limited"
// vehicle weapon must also face the hex. False for a nil shooter and for shot kind 0.
bool CanFireAtHex(world::tmapobject* shooter, int32_t x, int32_t y);

// The full test for an object target, in this order: the target must be seen by the shooter's team (buildings
// excepted) in a multiplayer game or for the player's units, unless everything is revealed; a turret vehicle keeps
// within its arc; a desert warrior riding a Mastodont within 90 degrees of the Mastodont's facing; the reach test of
// the shot kind; a "Limited" vehicle that is no turret faces the target. False when either is nil.
bool CanFireAt(world::tmapobject* shooter, world::tmapobject* target);

// Only the reach test of the shooter's shot kind, with the given ranges in place of its own. False for shot kind 0 and
// nil arguments.
bool WeaponCanReach(world::tmapobject* shooter, world::tmapobject* target, int32_t minRange, int32_t maxRange);

}  // namespace sim

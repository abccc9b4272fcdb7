// Whether an object can do its work now: operational, ready for duty, able to fight, its posture, whether it hides
// and whether the player sees it; and the tests of remote control and of base power these rest on.
//
// The simulation asks these every tick for every object, so they read the records and the tables directly: no
// allocation, and no walk over the object table but FindLinkingObject's, which only an out-of-fuel vehicle makes.
// Nil answers no (posture 0); a missing driver, container, operator, base or pool takes the branch "without".
// Main thread only.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;

// ---------------------------------------------------------------------------------------------------------------
// Readiness

// Every kind must be fit, and besides:
// - a human: outside any container, `sleepTicks` not above 0;
// - a vehicle: not out of fuel and its control works (manual: a fit driver; remote: HasRemoteLink; the others
//   always), or else something links it (FindLinkingObject);
// - a building: not under construction (activity 18);
// - a crate: nothing more.
bool IsOperational(const tmapobject* object);
// IsOperational, and a building whose type needs humans (`HUMANS` not 0) has at least one occupant.
bool IsStaffedOperational(const tmapobject* object);
// Fit, and: a human with `sleepTicks` below 1; a vehicle not out of fuel, not remote-controlled or HasRemoteLink; a
// bunker or turret not under construction whose base has power; another building not under construction; a crate.
bool IsReadyForDuty(const tmapobject* object);
// A human not inside a vehicle (inside a building will do), fit, `sleepTicks` not above 0; anything else:
// IsOperational.
bool UnitIsReady(const tmapobject* object);
// Fit, not hiding, and:
// - a human outside, inside an armoury, barracks, breastwork or fort, or riding a mastodon;
// - a vehicle not out of fuel, without a non-combat weapon, whose control works (as for IsOperational, without the
//   linking);
// - an armoury, barracks, breastwork or fort with occupants;
// - a bunker or turret with a combat turret weapon whose base's pool has power output (HasPowerSource), a bunker
//   only with occupants; no other building;
// - a crate.
bool CanFight(const tmapobject* object);
// 0, 1 or 2. An object idle for more than 30 ticks, without orders or with `[` first, and in an activity below 9:
// 1 with `unitMode`, else 2. Otherwise, while its side holds its units (SideHoldMode): 0 with `unitMode`, else 2.
// Otherwise 0; nil 0.
int32_t UnitPostureCode(const tmapobject* object);

// ---------------------------------------------------------------------------------------------------------------
// Visibility

// A human that is invisible: its side (1..8) has technology 16 and an operational lab with an opto part
// (SideSummary `labOpto`); or its first order is `I` with first parameter 1; or it is in activity 43 with first
// parameter 1.
bool IsCamouflaged(const tmapobject* object);
// IsCamouflaged and in activity 43.
bool IsHiding(const tmapobject* object);
// Whether the player sees the object: a hiding one only when it is of `PlayerSide`; another one when it is of
// `PlayerSide`, the viewing side sees it (`seenBy`), or everything is revealed (`RevealAll`).
bool IsVisibleToPlayer(const tmapobject* object);

// ---------------------------------------------------------------------------------------------------------------
// Remote control

// A mechanic (class 3) inside a control tower (kind 36) or inside a vehicle that carries the control-tower weapon
// (31).
bool IsRemoteOperator(const tmapobject* human);
// IsRemoteOperator, holding fewer vehicles (`remoteCount`) than its mechanical skill level.
bool IsRemoteOperatorWithFreeLink(const tmapobject* human);
// Whether a vehicle is under control as far as its control goes: any control but remote, yes; a remote vehicle
// while its operator is a remote operator and is not in a tower whose base is unpowered, or, failing that, while
// something pushes it (FindLinkingObject). No for anything but a vehicle.
bool HasRemoteLink(const tmapobject* vehicle);
// The object pushing an out-of-fuel vehicle: the first placed object of the table (numbers 1 to ObjectCount) in
// activity 38 whose `actionTarget` is the vehicle. Nil for anything but an out-of-fuel vehicle, without a walk.
tmapobject* FindLinkingObject(const tmapobject* vehicle);

// ---------------------------------------------------------------------------------------------------------------
// Base power

// A base number outside 1..count, or a base whose pool has power level 0 (or has no pool).
bool BaseUnpowered(int32_t baseNumber);
// Anything but a building, yes; a building whose base's pool has an output above 0. No for nil.
bool HasPowerSource(const tmapobject* object);
// Whether a building has the staff its kind needs: workshops, factories and control towers a mechanic (class type
// 3), labs (kinds 6..8) a scientist (class type 4), a bunker a turret weapon and an occupant, a turret a turret
// weapon; every other building yes. No for anything but a building.
bool IsStaffed(const tmapobject* building);

}  // namespace world

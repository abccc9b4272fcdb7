// Reach between objects and hexes: whether a viewer's sight can reach a hex (no shadows), whether a target hex is
// within a weapon's range, whether a shot has a clear line from shooter to target over the ground and the obstacles
// between, and whether a unit reaches a hex in close combat. Also who of a side is placed to see a hex (the human who
// calls out), and which environment element a vehicle runs into or may clear. Distances are in map units, 86 per
// hex, and a viewer standing higher reaches 24 units further per level. Main thread only.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;
struct tclovek;
struct tenvelement;

// An element whose set is marked as an obstacle; a building whose type is. Nil answers no.
bool IsObstacleElement(const tenvelement* element);
bool IsObstacleBuilding(const tmapobject* object);

// Whether the object's sight, widened by `extra` hexes, reaches (x, y); false more than 100 columns or rows away.
bool CanSeeHex(const tmapobject& object, int32_t x, int32_t y, int32_t extra);
// Whether (x, y) lies between minRange and maxRange hexes of the object.
bool InFireRange(const tmapobject& object, int32_t x, int32_t y, int32_t maxRange, int32_t minRange);
// Whether the shooter reaches the target within the ranges and nothing between them blocks the line: ground rising
// above the line from the target's top up to the shooter, an obstacle element more than two rings from the shooter,
// or an obstacle building other than the two (and other than one standing at the shooter's hex). Always false more
// than 100 hexes apart; true for neighbours and for a shooter on the target's hex that pass the range tests.
bool HasLineOfFire(const tmapobject& shooter, const tmapobject& target, int32_t minRange, int32_t maxRange);
// Close-combat reach of (x, y) or its occupant, only while the object is idle, waiting or in one of the few
// activities that allow a blow. A tiger reaches its four front neighbours; a target right behind its shoulder (at
// `dir` + 2) turns an idle tiger around and is not reached yet.
bool IsTargetInReach(tmapobject& object, int32_t x, int32_t y);
// The placed human of the side with sight, outside containers, under 20 hexes from (x, y) and able to see it: the
// nearest, the first in table order among equals; nil when none.
tclovek* NearestHumanOfSide(int32_t x, int32_t y, int32_t side);
// The element on the first of the three hexes before a vehicle's front hex (straight ahead, left, right) that holds
// one; nil otherwise and for anything but a vehicle.
tenvelement* EnvironmentAhead(const tmapobject* vehicle);
// The first element of a destroyable set on rings 2..n around a vehicle that wins a draw from stream 6 (above 70
// of 100; one draw per such element met); nil otherwise, for anything but a vehicle and for n <= 1.
tenvelement* PickEnvironmentInRange(const tmapobject* vehicle, int32_t n);

}  // namespace world

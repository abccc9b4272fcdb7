// What an idle unit takes up by itself: the post-keeper's return, the behaviour list of its class (attack, collect,
// help build, heal, repair), the cargo vehicle's crates and depot, the building's fire target; and the neighbours
// each behaviour looks for.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// The idle unit's own actions: a fleeing creature flees; a post-keeper is sent back to its post ('~') every 20 idle
// ticks; any other unit tries its kind's behaviours every 15. Always false.
bool AutoActions(world::tmapobject& unit);
// The behaviours by kind: humans by the class type's list, cargo vehicles, buildings with a fire target.
void KindAutoAction(world::tmapobject& unit);
void ClassAutoAction(world::tclovek& human);
void VehicleAutoAction(world::tvehicle& vehicle);
void BuildingAutoAction(world::tbuilding& building);

// The behaviour letters of a class type, in the order they are tried; empty for a type without any.
const char* ClassBehaviourLetters(int32_t classType);

// The neighbour finders: each looks at the six directions in order and answers the last object that qualifies, or
// nil. The crate and depot finders look as far as a vehicle's body reaches: 2 hexes for unitSize 3, 3 for 4, else 1.
world::tmapobject* NeighbourToHeal(world::tmapobject& unit);
world::tvehicle* NeighbourVehicleToRepair(world::tmapobject& unit);
world::tbuilding* NeighbourBuildingToRepair(world::tmapobject& unit);
world::tbuilding* NeighbourUnderConstruction(world::tmapobject& unit);
// A crate; for a human only one of the three materials that it has not reserved itself.
world::tcrate* AdjacentCrate(world::tmapobject& unit);
// A depot, warehouse or fort of the unit's own side other than its `transport`.
world::tbuilding* AdjacentDepot(world::tmapobject& unit);

}  // namespace sim

// Step costs: what one step of a walker or a vehicle costs, read from the speed tables (movement_tables.h) and the
// movement data of the hexes (movement_data.h). A cost is a positive number of cost units (25: one step on flat bare
// ground at normal speed); 0 is impassable; -1, given by the "at" forms, is passable but occupied. They run in every
// expansion of the path search, so they are look-ups and byte tests only. Every position outside the map costs 0.
//
// Directions: d is a move direction 0..5, or 6 for turning or standing in place; any other value costs 0.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;

// Walking on hex (x, y) in direction d: 0 when its walk flags keep walkers out or it is blocked; otherwise the
// walker table's entry for d, the hex's slope byte and its ground value, times the ground factor of its ground.
// Direction 6, an undecided slope direction and a slope byte above 55 (levels wrapped in the grid's bytes) cost 0.
int32_t FootStepCost(int32_t x, int32_t y, int32_t d);
// A vehicle of movement type `type` stepping from (x, y) in direction d onto T = (x, y) + offset d (T = (x, y) for
// d = 6): 0 when T is off the map, blocked or its walk flags keep vehicles out. A hover vehicle (type 7) enters water
// (ground 4, 5 or 8) at 25; otherwise the vehicle table's entry for T's move index of d, and a hover vehicle that
// finds 0 there still goes at 50 when a neighbour of T is water and none holds an object or an element.
int32_t VehicleStepCost(int32_t x, int32_t y, int32_t d, int32_t type);
// The step of a vehicle that pushes through destroyable environment elements: where T's walk flags let vehicles in,
// as VehicleStepCost; else 25 onto a destroyable element, 35 (straight ahead: d is 6 or the facing) or 50 onto a
// hex next to destroyable elements only, and 0 next to a lasting element, off the map, on the edge or on ground
// value 64.
int32_t ClearingStepCost(const tmapobject* object, int32_t x, int32_t y, int32_t type, int32_t facing, int32_t d);
// The same for a Behemoth, without the facing: 25 onto a destroyable element, 75 next to destroyable elements only.
int32_t BehemothStepCost(const tmapobject* object, int32_t x, int32_t y, int32_t type, int32_t d);

// Ticks (16-bit) a step takes: see StepTicks in movement_tables.h.

// A walker's step on (x, y): 0 off the map; d = 6 becomes the hex's own slope direction; -1 when the hex has an
// occupant, else FootStepCost.
int32_t FootCostAt(const tmapobject* object, int32_t x, int32_t y, int32_t d);
// Whether a crate may be put on the hex: on the map, no element, no occupant and, except while a game is being
// loaded, a walker could stand on it (FootStepCost in its own slope direction not 0).
bool IsFreeWalkableHex(int32_t x, int32_t y);
// A vehicle's step from (x, y) in direction d with the object's movement type, standing on (tx, ty) afterwards:
// 0 off the map; -1 when (tx, ty) has an occupant or any neighbour marks, else VehicleStepCost.
int32_t VehicleCostAt(const tmapobject* object, int32_t x, int32_t y, int32_t d, int32_t tx, int32_t ty);
int32_t VehicleStepCostAt(const tmapobject* object, int32_t x, int32_t y, int32_t d, int32_t tx, int32_t ty);
// As VehicleCostAt with BehemothStepCost.
int32_t BehemothCostAt(const tmapobject* object, int32_t x, int32_t y, int32_t d, int32_t tx, int32_t ty);
// A vehicle that covers a hex and its six neighbours: BehemothCostAt of the hex and of each neighbour (both hexes
// moved by the neighbour's offset); 0 when any is 0, else -1 when any is -1, else the largest of the seven.
int32_t LargeVehicleCostAt(const tmapobject* object, int32_t x, int32_t y, int32_t d, int32_t tx, int32_t ty);
// The step cost of an object by its `unitSize`: 1 or 2 walk (FootStepCost, d = 6 becoming the slope direction of
// (x, y)); 3, 4 and 5 drive (ClearingStepCost with the object's facing for an environment clearer,
// BehemothStepCost for a Behemoth, else VehicleStepCost); any other size, and nil, cost 0.
int32_t MoveCostFor(const tmapobject* object, int32_t x, int32_t y, int32_t d);

}  // namespace world

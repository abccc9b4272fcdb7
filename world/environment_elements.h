// Environment elements (trees, boulders and the like): making one from its creation record, freeing one, and
// destroying the destructible ones that shots, explosions and Behemoths break. The list and the grid are kept by
// world/object_table.h and world/occupancy.h; the pictures and sprites belong to the drawing, reached through the
// world hooks. Main thread only.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace world {

// A new element from a record that CanCreateEnvironment accepted, put on its hex and appended to EnvElementList.
// The record is mended first: an `elementType` of 1 becomes 2 and a `variant` above the set's COUNT becomes 1; a set
// that is not defined gives an element of set 1. Two registered pictures "prekazka(" + the set's name + ")" and
// the sprites are made. Nil, with nothing made, when the list is full.
tenvelement* NewEnvironmentElement(tenvcreate& record);

// Releases the element's pictures, removes the seeing places of every side at its hex, takes it off the grid and
// out of the list (the last element moves into its position) and frees it. Nil does nothing. The caller rebuilds
// the walk flags around it.
void FreeEnvironmentElement(tenvelement* element);

// Whether the element's set carries DESTROY; nil and a set outside the rules do not.
bool IsDestroyableElement(const tenvelement* element);

// Destroys the element on a hex inside the map when its set has DESTROY: the sight of the cameras within 15 hexes
// and of the viewers around the hex is taken away, the element freed and the sight given back (in the reverse
// order), and the movement data of the square of radius 2 around the hex rebuilt. Anything else changes nothing.
void DestroyEnvironmentAt(int32_t x, int32_t y);

// DestroyEnvironmentAt on the 18 hexes of the rings 1 and 2 around the object's hex, each ring walked from the hex
// r steps away in direction 4; the object's own hex is not touched.
void DestroyEnvironmentAround(const tmapobject& object);

}  // namespace world

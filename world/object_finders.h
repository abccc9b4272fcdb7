// Finding the one object a rule speaks of: a unit's nearest depot, a side's only teleport or Russian scientist, the
// apeman inside a building; whether a building's base holds its material; and whether the unit tending an object
// still does. The finders walk the object table from number 1 to ObjectCount, and a building's occupants in the
// order they entered. Main thread only.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;
struct tclovek;

// The depot, warehouse or fort of the object's side nearest to it (the first found of equal distance); nil when
// none.
tmapobject* NearestOwnDepot(const tmapobject* object);
// The number of the only placed teleport of the side; 0 when it has none or more than one.
int32_t FindUniqueTeleport(int32_t side);
// The number of the only placed Russian scientist of the side; 0 when it has none or more than one.
int32_t FindUniqueRussianScientist(int32_t side);
// The apeman among the building's occupants, preferring the plain apeman (12), then the apeman engineer (16), the
// apeman soldier (15) and the kamikaze (17); the first found of the best class. Nil when none.
tclovek* FindApemanInside(const tmapobject* building);
// Whether the building has `transport` set and a base whose pool holds more than 0 of its `buildingMaterial` (of
// any of the three for 5).
bool BaseHasMaterial(const tmapobject* building);
// Keeps the object's `tendedBy` only while that unit still works on it: in activity 14 with the object as its
// `actionTarget` while the object has at most 500 lives, or with a first order `l` aimed at the object. Otherwise
// `tendedBy` is cleared. True when a unit still tends the object.
bool CheckTendedBy(tmapobject* object);

}  // namespace world

// What the game asks about carrying: whether an object may carry material at all, what it carries, how much more it
// may take and whether it may take the artefact, and the recount of a vehicle's load after a change.
//
// Carriers are humans of the engineer class type (2) or apeman engineers (class 16), and vehicles with a cargo bay
// (weapons 12, 32 and 51). A human holds one material (`cargoMaterial`, at most 10 units); a vehicle holds four
// amounts (`cargo`, materials 1..4) and their sum (`cargoTotal`, at most 100). Nil and every other object answer no.
// The tests are pure and allocate nothing; the action rules ask them for every selected unit every frame.
// Main thread only.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;

// The most a human carrier holds, and the most a vehicle carrier holds in total.
inline constexpr int32_t HumanCargoLimit = 10;
inline constexpr int32_t VehicleCargoLimit = 100;

// Whether the weapon is one of the cargo bays (12, 32, 51).
bool IsCargoBayWeapon(int32_t weapon);
// Whether the object is a carrier (above).
bool CanCarryCargo(const tmapobject* object);
// A carrier that carries material m: a human whose `cargoMaterial` is m, a vehicle whose amount of m is above 0.
bool HasCargoOf(const tmapobject* object, int32_t material);
// A human carrier with a `cargoMaterial`, not the artefact unless countArtefact; a vehicle carrier with a load, and
// unless countArtefact some material besides the artefact in it.
bool IsCarrying(const tmapobject* object, bool countArtefact);
// Whether the carrier may take n units more: a human carrying nothing, n at most 10; a vehicle whose load would stay
// at most 100.
bool CanCarryMore(const tmapobject* object, int32_t amount);
// A carrier that may take the artefact: a human not carrying it, a vehicle without any of it.
bool CanPickUpMaterial(const tmapobject* object);
// A vehicle's `cargoTotal` becomes the sum of its four amounts and the info panel is asked to refresh it (not full).
// Nothing for other objects.
void RecountVehicleCargo(tmapobject* object);

}  // namespace world

// Operations on a single unit that orders, scripts and effects share: teleporting and displacing it, calling its
// friends for help, sending a carrier to unload, approaching the place of its first order and getting the driver
// out of a vehicle. Every draw comes from the unit simulation's stream. Main thread only.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// The activity of an object on its way through a teleport.
inline constexpr uint32_t TeleportingActivity = 45;

// Starts the object's teleport to (x, y), or when that hex does not take it and `spread` is not 0, to one of up to
// 100 hexes drawn around it (within spread x i / 100 on the i-th try, with a facing drawn too). Only humans and
// vehicles go. The destination is reserved and the object starts activity 45 there; it moves halfway through. False,
// with the object left as it was, for nil, an x or y of 0, no lives or no hex found.
bool TeleportObject(world::tmapobject* object, int32_t x, int32_t y, int32_t spread);

// Throws the object about `distance` hexes in the direction by teleport, trying up to 41 hexes. Nothing for nil, a
// building, a human inside something, a behemoth or an object already teleporting.
void DisplaceObject(world::tmapobject* object, int32_t distance, int32_t direction);

// Pushes an order "+" (x, y, radius) in front of the object's orders and of those of every friendly human or
// vehicle in unit mode within `radius` rings of (x, y) (the centre hex not visited); a unit whose first order is a
// move "M" or a charge "p" is left alone.
void CallForHelp(world::tmapobject& object, int32_t x, int32_t y, int32_t radius);

// Whether the object can carry cargo. When it can and it carries something to unload (a human any material but an
// artefact, a vehicle at least 100), or `force` is set, it is sent to its nearest own depot with an order "V" in
// front; false when there is no depot.
bool SendToUnload(world::tmapobject& object, bool force);

// Pushes an order "P" to the place of the first order (its target's position when it has one) when the object is
// more than two hexes from it; false when it has no orders or is close enough.
bool ApproachFirstOrder(world::tmapobject& object);

// The driver gets out of the vehicle at its exit hex; nothing when there is none.
void ExitVehicleAtBestHex(world::tvehicle& vehicle);

}  // namespace sim

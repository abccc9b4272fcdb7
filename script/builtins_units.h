// The built-ins that make units and take them away: creating humans, vehicles and buildings from the creation
// parameters, putting units on the map or into vehicles and buildings, scattering crates and resource heaps, adding
// and removing resource deposits, and taking units off the map or out of the game.
//
// Every placing and taking off goes through PutOnMap and TakeOffMap; the random placings draw their hexes from the
// scripts' area-effect stream and test at most 99 of them, the unit keeping the 100th hex drawn. The offsets of a
// human waiting to appear and a crate's facing come from random stream 15. Main thread only.
#pragma once

#include "world/object_records.h"

namespace zorl {

// Puts a unit on the map as a script does; `arrival` plays the arrival (or, for a human with human prediction on,
// lets it appear 525 ticks later at random offsets). Nothing for a placed unit or a human inside a container.
void PlaceScriptObject(world::tmapobject& unit, bool arrival);
// Takes a placed unit off the map as a script does: a driver is detached from its vehicle, an occupant taken out of
// its building, anything else taken off the map.
void UnplaceScriptObject(world::tmapobject& unit);

// Puts the handlers of this family in the game's table.
void InstallUnitBuiltins();

}  // namespace zorl

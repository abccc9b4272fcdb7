// What the unit statistics ask of the laser links and the slow-down fields once a unit's values change. Until those
// get their bodies these do nothing.
#pragma once

namespace world {

struct tmapobject;

// Re-makes the links between this double laser and the other placed double lasers of its side.
void LinkDoubleLasers(tmapobject& object);
// Ends the time lapser's slow-down field and lays it again when the object can work.
void RestartPowerLink(tmapobject& object);

}  // namespace world

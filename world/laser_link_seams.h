// What the unit statistics ask of the laser links and the slow-down fields once a unit's values change. The bodies
// are in world/laser_links.cpp and world/slowdown_fields.cpp.
#pragma once

namespace world {

struct tmapobject;

// Re-makes the links between this double laser and the other placed double lasers of its side: for each of those,
// in number order, the link between the two is freed, then made again while they are at most 35 hexes apart and
// both are staffed and operational (IsStaffedOperational); a freed link that is not made again has its beam
// removed. Nothing for an object without the double laser.
void LinkDoubleLasers(tmapobject& object);
// A placed object: its slow-down field is lifted (StopDrainingPower) and laid again (StartDrainingPower) when it is
// operational. Nothing for an object off the map.
void RestartPowerLink(tmapobject& object);

}  // namespace world

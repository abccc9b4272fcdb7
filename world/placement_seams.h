// What placing and removing objects asks of the vision, the power drains and the unit statistics. The sight calls
// have their bodies in world/sight.cpp, the power drains in world/slowdown_fields.cpp and the recomputation in
// world/unit_stats.cpp.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;

// Adds (add) or removes the object's sight around its hex.
void ApplyObjectSight(tmapobject& object, bool add);
// The same for a moving object, at both of its hexes while it is between them.
void ApplyMovingObjectSight(tmapobject& object, bool add);
// Removes (add false) or gives back the sight of the viewers within `radius` of (x, y); `except` (may be nil) is
// left out.
void RefreshViewersAround(tmapobject* except, int32_t x, int32_t y, bool add, int32_t radius);
// Lays the object's slow-down field at its hex (world/slowdown_fields.h). Nothing when the object is not staffed and
// operational, when it is a building without a base whose pool has power output, or when its field lies at its
// hex already; a field elsewhere is lifted first.
void StartDrainingPower(tmapobject& object);
// Lifts the object's slow-down field, with the range and strength of the moment; nothing without one.
void StopDrainingPower(tmapobject& object);
// Recomputes the object's values, with those its container gives.
void RecomputeStatsWithContainer(tmapobject& object);

}  // namespace world

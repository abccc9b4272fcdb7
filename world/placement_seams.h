// What placing and removing objects asks of the vision, the power drains and the unit statistics. The sight calls
// have their bodies in world/sight.cpp and the recomputation in world/unit_stats.cpp; until the power drains get
// theirs they do nothing.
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
// Starts the object's slow-down field.
void StartDrainingPower(tmapobject& object);
// Ends the object's slow-down field.
void StopDrainingPower(tmapobject& object);
// Recomputes the object's values, with those its container gives.
void RecomputeStatsWithContainer(tmapobject& object);

}  // namespace world

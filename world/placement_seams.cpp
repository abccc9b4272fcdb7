#include "world/placement_seams.h"

namespace world {

void ApplyObjectSight(tmapobject&, bool) {}
void ApplyMovingObjectSight(tmapobject&, bool) {}
void RefreshViewersAround(tmapobject*, int32_t, int32_t, bool, int32_t) {}
void StartDrainingPower(tmapobject&) {}
void StopDrainingPower(tmapobject&) {}
void RecomputeStatsWithContainer(tmapobject&) {}

}  // namespace world

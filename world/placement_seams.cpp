#include "world/placement_seams.h"

namespace world {

void StartDrainingPower(tmapobject&) {}
void RecomputeStatsWithContainer(tmapobject&) {}

}  // namespace world

// What the bases and the map markers ask of the unit statistics and the one-time hints. The refresh of remote
// vehicles has its body in world/unit_stats.cpp, the common hint in world/common_hints.cpp.
#pragma once

#include <cstdint>

namespace world {

struct tclovek;

// Brings the vehicles a remote operator holds in line with its tower's power.
void RefreshRemoteVehicles(tclovek& operatorHuman);
// Shows the common hint of a map marker kind once to the local player.
void ShowCommonHintOnce(int32_t markerKind);

}  // namespace world

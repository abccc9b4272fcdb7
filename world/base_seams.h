// What the bases and the map markers ask of the unit statistics and the one-time hints. Until those give them their
// bodies these do nothing.
#pragma once

#include <cstdint>

namespace world {

struct tclovek;

// Brings the vehicles a remote operator holds in line with its tower's power.
void RefreshRemoteVehicles(tclovek& operatorHuman);
// Shows the common hint of a map marker kind once to the local player.
void ShowCommonHintOnce(int32_t markerKind);

}  // namespace world

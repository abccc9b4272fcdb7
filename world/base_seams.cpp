#include "world/base_seams.h"

namespace world {

void RefreshRemoteVehicles(tclovek&) {}
void ShowCommonHintOnce(int32_t) {}

}  // namespace world

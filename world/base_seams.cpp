#include "world/base_seams.h"

namespace world {

void ShowCommonHintOnce(int32_t) {}

}  // namespace world

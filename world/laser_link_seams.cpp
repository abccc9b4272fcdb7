/*
 * Gives both seam functions empty bodies, so calling them changes nothing.
 */
#include "world/laser_link_seams.h"

namespace world {

void LinkDoubleLasers(tmapobject&) {}
void RestartPowerLink(tmapobject&) {}

}  // namespace world

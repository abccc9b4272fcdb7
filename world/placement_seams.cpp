/*
 * Gives both power-drain calls empty bodies, so neither changes the object.
 */
#include "world/placement_seams.h"

namespace world {

void StartDrainingPower(tmapobject&) {}
void StopDrainingPower(tmapobject&) {}

}  // namespace world

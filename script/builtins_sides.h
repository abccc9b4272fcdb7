// The built-ins of side relations and of the camera: the attitude of one side to another and the allied-victory
// flags, and the player's view gliding or jumping to a hex or to the centre of some units.
#pragma once

#include <cstdint>

#include "script/values.h"
#include "world/game_state.h"

namespace zorl {

// The centre of the listed units that exist, are placed and are not humans inside a vehicle or building: the sums
// of their columns and of their rows, each divided by their count (the fraction dropped). None when no unit counts
// or the centre lies off the map.
bool FindUnitsCentre(const ListNode* units, world::CameraHex& centre);

// The view origin at the hex's screen position less half the game window's width and height (each half rounded
// down), then kept inside the map.
void CentreViewNow(int32_t x, int32_t y);

// Puts the handlers of this family in the game's table.
void InstallSideBuiltins();

}  // namespace zorl

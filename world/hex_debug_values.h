// The values the hex debug overlay shows: one number per hex in `tmapcell::debugValue`, chosen by a mode.
#pragma once

#include <cstdint>

namespace world {

// Fills every hex's `debugValue` by mode, with d the direction the direction-dependent modes use: 0 walk flags;
// 1 ground value; 2 move index of d div 64; 3 height level; 4 the occupant's number (negative at the occupant's own
// position), else for an environment element 16 x its set + its variant, else 0; 5, 6, 14 and 15 the path search's
// values (asked of the world hooks); 7 FootStepCost in d; 8 VehicleStepCost in d for movement type 5 (0 where the
// walk flags are not 0); 9 neighbour marks; 10 ground; 11 slope byte; 12 drawing bits; 13 the viewing side's vision;
// 16 the fog state (GetHexFog); 17 border class; 18 ground spots. Mode -1 repeats the last mode; any other mode,
// and a direction outside 0..6 for modes 2, 7 and 8, gives 0. Nothing without a map.
void FillHexDebugValues(int32_t mode, int32_t d);

// The last mode FillHexDebugValues used (0 at start).
extern int32_t LastHexDebugMode;

}  // namespace world

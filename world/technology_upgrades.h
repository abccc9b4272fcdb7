// What a side's objects go through when the side gains a technology that raises upgrade values: the kinds whose
// values change are recomputed, those whose sight changes are taken off the grid and placed again around the
// recomputation, and the cameras and slow-down fields follow their upgrades. Main thread only.
#pragma once

#include <cstdint>

namespace world {

// After the side gains technology t: every level 1..3 of an upgrade entry given by t counts, except a level whose
// value equals the level below when the side has t researched already. Each counting level marks the kinds its
// entry applies to (humans, vehicles, buildings) for recomputation, and with its sight flag for re-placing. The
// side's placed humans, then its placed vehicles and buildings, of a marked kind are recomputed; those to re-place
// leave the grid with their sight first and come back with it after (a human inside a container stays off the
// grid). A counting camera entry refreshes the cameras' radii, a counting slow-down entry rebuilds the fields.
void ApplyTechnologyUpgrades(int32_t t, int32_t side);

}  // namespace world

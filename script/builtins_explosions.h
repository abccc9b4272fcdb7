// The built-ins of the violent side of missions: the aldurite rocket's spreading blast over the objects marked
// before it starts and over the terrain around it, the explosion effects, rocket strikes, mine explosions and
// contaminations scheduled as delayed effects, the mines and charges of the map marker list, teleporting units,
// the warp effect and the exits of teleports.
//
// The rocket's targets are the objects present when PrepareAlduriteRocket ran: each object number keeps a flag
// until the blast reaches it, so an object made later is never hit and none is hit twice.
#pragma once

#include <array>
#include <cstdint>

#include "world/object_table.h"

namespace zorl {

// Index n (1..2000): the object numbered n may still be hit by the rocket; index 0 is unused.
extern std::array<uint8_t, world::ObjectTableSize + 1> AlduriteRocketTargets;

// Puts the handlers of this family in the game's table.
void InstallExplosionBuiltins();

}  // namespace zorl

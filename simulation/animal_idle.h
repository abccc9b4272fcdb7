// The idle routines of the animals that are not tigers or the class 21 creature (those are in
// simulation/idle_behaviour.h): steps, turns and animations drawn from random stream 6, each leaving the animal
// standing (`state` 4).
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

void PhororhacosIdle(world::tclovek& bird);
void FrogIdle(world::tclovek& frog);
void FishIdle(world::tclovek& fish);
void ApemanIdle(world::tclovek& apeman);
void MastodontIdle(world::tvehicle& mastodont);

// The length of the idle animation in phase p (1..27) before its drawn extra; 0 outside.
int32_t IdleAnimationBase(int32_t phase);

}  // namespace sim

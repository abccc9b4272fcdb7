// Small activities of the world model that the simulation starts: turning to face a target, turning around, and
// the ridden animal lying down and getting up again.
#pragma once

#include <cstdint>

#include "world/activity_codes.h"

namespace world {

struct tmapobject;

// Whether the object faces the target already; when not and the object is idle (activity 0), a turn step of
// `duration` ticks starts towards it.
bool TurnToFace(tmapobject& object, const tmapobject& target, int32_t duration);
// Starts the step that turns the object around, off the grid and back without sight.
void TurnAround(tmapobject& object);
// The ridden animal lies down; nothing while it lies down or lies already.
void LowerMount(tmapobject& object);
// The ridden animal gets up; only while it lies down or lies.
void RaiseMount(tmapobject& object);

}  // namespace world

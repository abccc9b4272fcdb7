// The lives pass and the corpses' ageing, run by the game tick after the delayed effects: falling, bleeding, burning
// down and getting up again of every object, and the corpses growing old.
#pragma once

#include "world/object_records.h"

namespace sim {

// Every placed object of the table in number order. A human at 250 lives or less, or asleep, falls when it is idle
// and bleeds 2 lives every 2 x stamina ticks, slower under the Tau field; it is dead (dying -1) once it lay more than
// 36 ticks at 0 lives, and gets up when healed above 250, stimulated or awake again. An idle vehicle at 250 lives or
// less starts burning and loses 3 lives every DEFEND div 2 + 1 ticks; a building at 250 lives or less goes into its
// ruined activity and loses 4 lives every `defence` div 2 + 1 ticks until repaired. Wrecks and ruins count their
// dying counter down. A stamina, DEFEND or `defence` below 1 counts as 1. An object that an event handler removed is
// left alone from then on.
void LivesTick();
// Ages every corpse, newest first; the first one past 10999 ticks is deleted and ends the pass for this tick.
void CorpseTick();
// The DEFEND of the vehicle's chassis, 1 at least: the pace of its burning and of its repair.
int32_t ChassisDefend(const world::tvehicle& vehicle);
// Moves a Mastodont that has just fallen one hex backwards, or leaves it where it is when that hex does not take it.
void MastodontFallBack(world::tvehicle& mastodon);

}  // namespace sim

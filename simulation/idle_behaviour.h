// Idle behaviour: what a unit without a running activity does of itself, the automatic action of the order being
// carried out, and the idle routines of the animals. Every draw comes from random stream 6.
#pragma once

#include <array>
#include <cstdint>

#include "world/object_records.h"

namespace sim {

// The seven steps for a unit without a running activity: its own actions, making way, the '4' order, a lost make-way
// request, an order on itself, homesickness and, every fourth tick by its number, the idle animation.
void IdleBehaviour(world::tmapobject& unit);
// Carries out the automatic choice (AutoChoiceLetter on AutoChoiceObject) for the current order.
void KindOrderAction(world::tmapobject& unit);

// A post-keeper away from its post for longer than HOMESICKNESS DELAY checks is sent back to it.
void Homesickness(world::tmapobject& unit);
// The idle animation of a human by its class: the animals' routines, a wander near the post or a turn.
void IdleAnimation(world::tclovek& human);
// The wander weight of each direction: by the hex distance from the neighbour there to the post, 128 at the post
// halving with each hex, 0 from 8 hexes on.
std::array<int32_t, 6> WanderWeights(const world::tclovek& human);
// A step in a direction drawn by the wander weights, half as slow again as a plain step. No draw when all are 0.
void HumanWander(world::tclovek& human);
// The flight of a class 13 human from every foe within 10 hexes, while its `animState2` is above 0.
void FleeFromEnemies(world::tclovek& human);

// The idle routines of a tiger and of the class 21 creature: `a` the chance in 100 to move, `force` a move now.
// True when the routine ran.
bool TigerIdle(world::tclovek& tiger, int32_t a, bool force);
bool CreatureIdle(world::tclovek& creature, int32_t a, bool force);

}  // namespace sim

// The one hash of the whole battlefield state, the one every machine of a game must agree on after each tick: one
// core::StateHasher over the world's tables (world::HashWorldState), then the tables of the random streams, the
// simulation, the scripts, the engine and the game flow, in that order. Gameflow lies above every library that keeps
// a table, so only here can one function take them all; a table added below joins here and nowhere else.
//
// The game tick does not take it: the headless runner prints it, tests compare it, and the synchronisation trace
// takes it when it is on.
#pragma once

#include <cstdint>

namespace flow {

uint64_t GameStateHash();

}  // namespace flow

// The start-up of the world's state and the one call that puts all of it back.
#pragma once

#include <cstdint>

namespace world {

// The world's start-up, in this order: the random streams are seeded from `seed` (the program passes the clock);
// the object table and the environment-element list are emptied; the three icon prototypes are made, zeroed; the
// base and pool lists are emptied with multiple bases and a pool per base switched on, and the battle flags
// cleared; the side teams, technology tables, side attitudes and map markers are reset; the creation flags are
// cleared and the off-table list emptied; the game options become (1, 0, 0, 1, 0); the text table learns to ask
// for the running campaign; and the map preparation learns to end with the movement-data rebuild.
//
// The clock seed serves only until a game starts: the game start seeds the streams again with the game's own seed,
// so no clock value reaches what every machine of a game must compute alike.
void InitWorldState(uint32_t seed);

// The seed of the start-up: the clock's tick count.
uint32_t StartUpSeed();

// Everything the world keeps, back to what InitWorldState leaves (but for the random streams, which have their own
// reset): every record freed, whoever held it; the table, its lists and every cell of the game state cleared; the
// map grid freed; the rules database emptied; the hooks, world hooks and portraits of this subsystem removed (but the
// movement-data rebuild, which the map preparation keeps calling). Tests call it between cases.
void ResetWorldState();

}  // namespace world

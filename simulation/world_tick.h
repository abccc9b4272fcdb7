// The world pass of one game tick, the object tick it gives every placed object, and the commands that are due
// before it. Main thread only; every machine of a game runs the passes in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "world/object_records.h"

namespace sim {

// What each world pass adds to the path-search budget, and the most of an unspent budget it carries over first. A
// walker's search in front of a long wall floods the ground before it (some 15,000 expansions for four moves of
// its way), so at 2,000 a tick a hundred soldiers marching past one took five times as long as one soldier alone
// and two hundred eleven times, waiting for the budget; 16,000 lets them arrive within about one and a half and
// twice that time, and a tick's searches still take no more than a couple of milliseconds.
inline constexpr int32_t SearchBudgetPerTick = 16000;

// Set during the object pass to the number of the first object that could not search a path because the budget
// was spent; 0 when none. Scratch of one pass, not game state.
extern int32_t WorldPassResume;

// Executes every command that is due: from the local queue, or in a multiplayer game the network's texts of the
// tick (each with its sender) and then the local queue's, which a call from a display frame (`fromFrame`) leaves
// for the tick. Empty texts are passed over.
void RunTickCommands(bool fromFrame = false);
// The path-search budget to 0 and the object pass back to start at object 1, as a game is prepared.
void ResetWorldTick();
// The world pass; the game tick runs it only while the world is not frozen, after advancing the tick counter.
void WorldTick();
// One placed object's tick; called by the world pass.
void ObjectTick(world::tmapobject& object);
// Fuel use and refill of a vehicle; called by the weapon pass.
void VehicleFuelTick(world::tvehicle& vehicle);
// Moves the turret vehicles of a Behemoth with it (they are not taken off the map or put on it here).
void PlaceBehemothTurrets(world::tvehicle& behemoth);

// The slot the object pass visits i-th (1-based) of count slots starting at start: start, start + 1, .., count, 1,
// .., start - 1. The pass walks it one slot at a time; WorldPassOrder lists the whole order.
int32_t WorldPassSlot(int32_t i, int32_t start, int32_t count);
std::vector<int32_t> WorldPassOrder(int32_t start, int32_t count);

}  // namespace sim

// The world pass of one game tick, and the commands that are due before it.
#pragma once

namespace sim {

// Executes every command that is due: from the local queue, or from the network in a multiplayer game.
void RunTickCommands();
// The world pass; the game tick runs it only while the world is not frozen, after advancing the tick counter.
void WorldTick();

}  // namespace sim

// The world pass of one game tick, and the commands that are due before it.
#pragma once

namespace sim {

// Executes every command that is due: from the local queue, or in a multiplayer game the network's texts of the
// tick (each with its sender) and then the local queue's, which a call from a display frame (`fromFrame`) leaves
// for the tick. Empty texts are passed over.
void RunTickCommands(bool fromFrame = false);
// The world pass; the game tick runs it only while the world is not frozen, after advancing the tick counter.
void WorldTick();

}  // namespace sim

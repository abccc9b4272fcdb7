// What the game program puts in place for the mission scripts at start-up.
#pragma once

namespace zorl {

// Builds the built-in name index, installs the game's built-in table and its game variables, sends the world's
// script events to the raising of script events, and lets the compiler take the world's map area names as the
// areas' numbers. `ResetScriptHooks` takes all of it back to the neutral defaults.
void InstallScriptTables();

}  // namespace zorl

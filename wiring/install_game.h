// The one place that wires the running game: the hooks of every subsystem (the world's, the simulation's, the
// script waits'), the asset tables and the view. The game programs install it in the window mode when their units
// start; the headless runs install it without a display or a sound device. There only what draws or runs the view
// stays neutral: the tick work reaches the same functions in both modes, so a headless run computes the same game.
#pragma once

#include "wiring/game_mode.h"

namespace wiring {

// Starts the asset tables and installs every hook for the mode. Installing while installed is an assertion failure.
void InstallGame(Mode mode);
// Ends a game still running (flow::EndGameCleanup), then puts every hook back to its neutral default and frees the
// asset tables; nothing when not installed.
void UninstallGame();

// Hands the pack system's missing-pack hook to the game's own handler (ingame::MissingPackHandler); the window mode's
// display start-up calls it once the display is ready.
void InstallMissingPackHandler();

}  // namespace wiring

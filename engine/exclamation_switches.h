// The two switches of the units' voice exclamations that the mission scripts set and a saved game keeps: all
// exclamations off, and exclamations that go on during in-game videos and while the units are told to keep quiet.
// They are in the engine's table of game state (engine_cells.h).
#pragma once

namespace engine {

extern bool ExclamationsOff;
extern bool VideoExclamations;

}  // namespace engine

// The two cells of the music state that the mission scripts set: the nation whose tracks the music picks (0 any
// nation) and the music class the scripts ask for (0 none: the music follows the mood of the game). Both are 16-bit.
// The music state lives for the run: no game reset touches them, and saved games keep them with the script
// variables.
#pragma once

#include <cstdint>

namespace engine {

extern int16_t MusicNation;
extern int16_t MusicClass;

}  // namespace engine

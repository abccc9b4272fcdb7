/*
 * Holds the single definition of both cells, zero at program start.
 */
#include "engine/music_cells.h"

namespace engine {

int16_t MusicNation = 0;
int16_t MusicClass = 0;

}  // namespace engine

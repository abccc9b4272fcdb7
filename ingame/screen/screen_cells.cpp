/*
 * Stores the game screen's two panel request flags, initially unset.
 */
#include "ingame/screen/screen_cells.h"

namespace ingame {

bool CommPanelRefreshRequested = false;
bool InfoAnimate = false;

}  // namespace ingame

// The game screen's requests to its panels, set by whoever changed what a panel shows and taken by the game screen's
// next frame: the command panel's refresh and the info panel's animation. The info panel's own refresh request is the
// world's InfoRefreshPending. Interface state of this machine, main thread only.
#pragma once

namespace ingame {

// The command panel is laid out again at the next frame (a selection changed).
extern bool CommPanelRefreshRequested;
// The info panel animates its subject's values at the next frame.
extern bool InfoAnimate;

}  // namespace ingame

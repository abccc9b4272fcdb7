// The per-frame step of the display: paint the control tree into the back surface, add the frame-rate line, put the
// cursor in, blit the back surface onto the primary and show it, take the cursor out again, and mend a lost primary.
#pragma once

#include <string>

namespace shell {

// True when a frame was drawn; false while the program is inactive or the display is not ready.
bool PresentFrame();
// The frame-rate line into the back surface at (3, 3), when the back surface can be locked.
void DrawFpsLine();
// Counts this frame and gives the line: "FPS: " + frames + " SPS: " + game steps + " tck: " + CurrentTick, both
// rates per second of the window so far, rounded halves to even; the multiplayer status text behind it in a
// multiplayer game, the heap text in front with ShowMem (each after or before one blank). Empty in the millisecond
// the window starts. After 2000 ms the window starts again.
std::string NextFpsLine();

}  // namespace shell

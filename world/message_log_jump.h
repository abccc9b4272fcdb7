// A click on an entry of the message log: a hint's text is shown again, and the view jumps to the object or hex the
// entry names (selecting the object where the entry asks for it). Main thread only.
#pragma once

#include <cstdint>

namespace world {

// Nothing for an index outside MessageLog. For the entry at the index (from 0): a kind-1 entry shows the part of its
// text after the first ":" (the whole text without one) in the query box again, after a line break, with the OK
// answer. Then its jump: to an object, to the object's hex while the object of its number (1 and up) exists and is
// placed; to a hex, to that hex while it lies on the map; to an object with selection, as to an object, with the
// selection cleared and the object selected through the world hooks. The view is centred on the target's screen
// point with its first size and clamped to the map; without a target it stays where it is.
void GoToLogMessage(int32_t index);

}  // namespace world

// The ground marks of a blast: the ground cover (grass) around a map node is flattened. Called where shots hit and
// timed charges explode, on the game tick of every machine: it writes the nodes' cover levels, which are
// battlefield state. Main thread only.
#pragma once

#include <cstdint>

namespace render {

// A node on the map loses both parts of its cover level (the four bits in `cover`, the low bits of `growth`); each
// of its six neighbours that lies on the map has both halved. All seven are marked changed and their remembered
// look refreshed. Nothing without a map.
void ResetGroundMarks(int32_t nx, int32_t ny);

}  // namespace render

// The viewing side's fog state of a hex, as the drawing keeps it in `tmapcell::fog`: 1 seen, 2 explored, 4 never
// explored. A state given with bit 7 set also asks the drawing to redraw the hex and its neighbours.
#pragma once

#include <cstdint>

namespace world {

inline constexpr uint8_t FogRedrawBit = 0x80;

// When bit 7 of state is set, first asks the drawing to redraw the hex and its neighbours (MarkHexFogDirty of the
// world hooks); then stores state without bit 7 in the hex's `fog`. Nothing for a hex off the map.
void SetHexFog(int32_t x, int32_t y, uint8_t state);

// 0 when the hex's stored state is 1 (seen), 1 when it is 2 (explored), 2 for any other state (never explored);
// bit 7 of the stored byte is ignored, so a new grid's 130 reads as explored. A hex off the map answers 2.
int32_t GetHexFog(int32_t x, int32_t y);

}  // namespace world

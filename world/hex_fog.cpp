/*
 * Stores and reads the fog byte of a hex; the redraw bit only triggers the hook and is masked off,
 * so 0x81 is stored as 1 and reads as 0.
 */
#include "world/hex_fog.h"

#include "world/map_grid.h"
#include "world/world_hooks.h"

namespace world {

void SetHexFog(int32_t x, int32_t y, uint8_t state) {
    if (!IsHexOnMap(x, y)) return;
    if ((state & FogRedrawBit) != 0) CurrentWorldHooks().MarkHexFogDirty(x, y);
    MapCell(x, y).fog = static_cast<uint8_t>(state & ~FogRedrawBit);
}

int32_t GetHexFog(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return 2;
    switch (MapCell(x, y).fog & ~FogRedrawBit) {
        case 1: return 0;
        case 2: return 1;
        default: return 2;
    }
}

}  // namespace world

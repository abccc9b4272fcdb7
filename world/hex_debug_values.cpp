/*
 * Works out one overlay number for each hex of the map and writes it into the cell.
 * FillHexDebugValues settles the mode, keeps it for a later -1, then has HexDebugValue read the
 * cell, a cost function or a world hook.
 */
#include "world/hex_debug_values.h"

#include "world/game_state.h"
#include "world/hex_fog.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/step_costs.h"
#include "world/world_hooks.h"

namespace world {

int32_t LastHexDebugMode = 0;

namespace {

int32_t HexDebugValue(int32_t mode, int32_t x, int32_t y, int32_t d) {
    const tmapcell& c = MapCell(x, y);
    // Entry 6 counts as valid here; the test keeps d from indexing outside 0..6 in moveIndex.
    const bool direction = d >= 0 && d <= 6;
    switch (mode) {
        case 0: return c.walkFlags;
        case 1: return c.groundValue;
        case 2: return direction ? c.moveIndex[static_cast<size_t>(d)] / 64 : 0;
        case 3: return c.heightLevel;
        case 4:
            // An occupant hides an element on the same hex. With id 12, its own position shows -12
            // and another hex pointing to it shows 12.
            if (c.occupant != nullptr)
                return c.occupant->x == x && c.occupant->y == y ? -c.occupant->id : c.occupant->id;
            if (c.element != nullptr) return 16 * c.element->set + c.element->variant;
            return 0;
        case 5:
        case 6:
        case 14:
        case 15: return CurrentWorldHooks().PathSearchDebugValue(mode, x, y);
        case 7: return FootStepCost(x, y, d);
        case 8: return c.walkFlags != 0 ? 0 : VehicleStepCost(x, y, d, 5);
        case 9: return c.neighbourBits;
        case 10: return c.ground;
        case 11: return c.slope;
        case 12: return c.drawBits;
        case 13: return ViewingSide < SideSlots ? c.vision[ViewingSide] : 0;
        case 16: return GetHexFog(x, y);
        case 17: return c.borderClass;
        case 18: return c.spotCount;
        default: return 0;
    }
}

}  // namespace

void FillHexDebugValues(int32_t mode, int32_t d) {
    if (mode == -1) mode = LastHexDebugMode;
    // Stored before the map test, so a mode chosen without a map still counts for -1.
    LastHexDebugMode = mode;
    if (MapGrid == nullptr) return;
    ForEachHex(*MapGrid, [&](int32_t x, int32_t y) { MapCell(x, y).debugValue = HexDebugValue(mode, x, y, d); });
}

}  // namespace world

/*
 * Turns the map's outline, environment elements, node cover and slopes into values stored in each
 * hex. Data flows one way: border classes feed the walk flags, and these feed the move indexes
 * together with ground values, ground factors and slopes, so a change needs every rebuild
 * downstream of it. Walk flags and move indexes also read the six neighbours, which is why local
 * rebuilds have to reach past the changed hex.
 */
#include "world/movement_data.h"

#include "world/ground_memory.h"
#include "world/helpers.h"
#include "world/map_grid.h"
#include "world/movement_tables.h"

namespace world {
namespace {

// Calls f(x, y) for every hex of the map in row order; nothing without a map.
template <typename F>
void ForEachMovementHex(F&& f) {
    if (MapGrid != nullptr) ForEachHex(*MapGrid, f);
}

// Calls f(x, y) for the on-map hexes of the square x - r..x + r, y - r..y + r.
template <typename F>
void ForEachMovementHexOfSquare(int32_t x, int32_t y, int32_t r, F&& f) {
    for (int32_t hy = y - r; hy <= y + r; ++hy) {
        for (int32_t hx = x - r; hx <= x + r; ++hx) {
            if (IsHexOnMap(hx, hy)) f(hx, hy);
        }
    }
}

void ComputeAllMoveIndexes(int32_t x, int32_t y) {
    for (int32_t d = 0; d <= 6; ++d) ComputeMoveIndex(x, y, d);
}

// The hex and its rings 1..n, those on the map.
template <typename F>
void ForEachMovementHexWithin(int32_t x, int32_t y, int32_t n, F&& f) {
    if (IsHexOnMap(x, y)) f(x, y);
    for (int32_t r = 1; r <= n; ++r) {
        ForEachHexOfRing(x, y, r, [&](int32_t hx, int32_t hy) {
            if (IsHexOnMap(hx, hy)) f(hx, hy);
        });
    }
}

}  // namespace

void RebuildMovementData() {
    if (MapGrid == nullptr) return;
    // The order matters: walk flags start from the border class, and move indexes read both walk
    // flags and ground values.
    RebuildBorderClasses();
    RebuildWalkFlags();
    RebuildSlopeData();
    RememberAllGround();
}

void RebuildBorderClasses() {
    if (MapGrid == nullptr) return;
    const tmapgrid& g = *MapGrid;
    ForEachMovementHex([&](int32_t x, int32_t y) {
        const int32_t first = g.rowFirstColumn[y];
        const int32_t last = g.rowLastColumn[y];
        uint8_t border = 1;
        // Tested before the second-row case, so a hex in the first column of the second row gets
        // 4, not 2. The column limits are those of the hex's own row.
        if (y == g.firstRow || y == g.lastRow || x == first || x == last) {
            border = 4;
        } else if (y == g.firstRow + 1 || y == g.lastRow - 1 || x == first + 1 || x == last - 1) {
            border = 2;
        }
        MapCell(x, y).borderClass = border;
    });
}

void UpdateWalkFlags(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return;
    tmapcell& cell = MapCell(x, y);
    // For classes 1 to 5 this assigns instead of adding bits, which also drops the bits of an
    // element that has since been removed.
    switch (cell.borderClass) {
        case 1: cell.walkFlags = 0; break;
        case 2: cell.walkFlags = 2; break;
        case 3: cell.walkFlags = 1; break;
        case 4: cell.walkFlags = 10; break;
        case 5: cell.walkFlags = 5; break;
        default: break;
    }
    // 10 sets bits 1 and 3 and so stops vehicles and walkers; the 2 set below for a neighbour's
    // element stops vehicles alone.
    if (cell.element != nullptr) cell.walkFlags |= 10;
    for (int32_t d = 0; d < 6; ++d) {
        const int32_t nx = x + HexDx[d];
        const int32_t ny = y + HexDy[d];
        if (IsHexOnMap(nx, ny) && MapCell(nx, ny).element != nullptr) cell.walkFlags |= 2;
    }
}

void RebuildWalkFlags() {
    ForEachMovementHex(UpdateWalkFlags);
}

// An element also marks its neighbours, so after one changes at (x, y) a radius of 0 would leave
// their flags stale.
void RebuildWalkFlagsAround(int32_t x, int32_t y, int32_t r) {
    ForEachMovementHexOfSquare(x, y, r, UpdateWalkFlags);
}

void ComputeGroundValue(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return;
    tmapcell& cell = MapCell(x, y);
    if (GroundFactorOf(cell.ground) <= 0) {
        cell.groundValue = ImpassableGroundValue;
        return;
    }
    int32_t coverSum = 0;
    int32_t growthSum = 0;
    for (int32_t corner = 0; corner <= 6; ++corner) {
        const NodePos p = HexCornerNode(x, y, corner);
        if (!IsNodeOnMap(p.nx, p.ny)) continue;
        const tmapnode& n = MapNode(p.nx, p.ny);
        const int32_t weight = corner == 6 ? 3 : 1;
        coverSum += weight * (n.cover & 15);
        growthSum += weight * (n.growth >> 6);
    }
    // The weights add up to 9, and a skipped off-map node counts as 0 because the divisor stays 9.
    // With cover 6 at all seven nodes and growth class 2 at the centre and three corners, the sums
    // are 54 and 12, giving 6 + 16 x 1 = 22. The largest result is 15 + 48 = 63, so 64 stays free
    // to mean impassable.
    cell.groundValue = static_cast<uint8_t>(coverSum / 9 + 16 * (growthSum / 9));
}

void ComputeMoveIndex(int32_t x, int32_t y, int32_t d) {
    if (!IsHexOnMap(x, y) || d < 0 || d > 6) return;
    tmapcell& cell = MapCell(x, y);
    int16_t& index = cell.moveIndex[static_cast<size_t>(d)];
    if ((cell.walkFlags & WalkBlocksVehicles) != 0 || cell.groundValue == ImpassableGroundValue) {
        index = ImpassableMoveIndex;
        return;
    }
    int32_t factorSum = GroundFactorOf(cell.ground);
    int32_t counted = 1;
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t nx = x + HexDx[i];
        const int32_t ny = y + HexDy[i];
        if (!IsHexOnMap(nx, ny)) continue;
        const tmapcell& n = MapCell(nx, ny);
        // One impassable neighbour closes the hex to vehicles in all seven directions, while a
        // neighbour off the map is merely left out of the mean.
        if (n.groundValue == ImpassableGroundValue) {
            index = ImpassableMoveIndex;
            return;
        }
        factorSum += GroundFactorOf(n.ground);
        ++counted;
    }
    // Multiplying before dividing keeps quarter steps of the mean: four hexes of factor 2 and
    // three of factor 1 give 44 / 7 = 6. With impassable ground ruled out above, k lies between 4
    // and 12.
    const int32_t k = 4 * factorSum / counted;

    int32_t terrainClass = 0;
    if (d == 6) {
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t nx = x + HexDx[i];
            const int32_t ny = y + HexDy[i];
            if (!IsHexOnMap(nx, ny)) continue;
            const int32_t rise = SlopeRise(MapCell(nx, ny).slope);
            if (rise > 0) terrainClass = Max(terrainClass, 2 * rise - 1);
        }
        terrainClass = Min(terrainClass, 9);
    } else {
        int32_t up = 0;
        int32_t down = 0;
        for (int32_t i = 0; i <= 6; ++i) {  // entry 6 of the offsets is the hex itself
            const int32_t nx = x + HexDx[i];
            const int32_t ny = y + HexDy[i];
            if (!IsHexOnMap(nx, ny)) continue;
            const uint8_t slope = MapCell(nx, ny).slope;
            const int32_t rise = SlopeRise(slope);
            if (rise <= 0) continue;
            // The difference is 0 when the ground rises straight along the move and 3 when it
            // falls straight along it. Straight slopes give odd classes and oblique ones even:
            // rise 2 counts 3 straight up and 4 when one direction off.
            switch (PositiveMod(SlopeDirection(slope) - d, 6)) {
                case 0: up = Max(up, 2 * rise - 1); break;
                case 1:
                case 5: up = Max(up, 2 * rise); break;
                case 2:
                case 4: down = Max(down, 2 * rise); break;
                default: down = Max(down, 2 * rise - 1); break;
            }
        }
        // A tie counts as a climb, and flat surroundings give class 0. With up 2 and down 3 the
        // class is 12; an oblique descent of rise 6 would reach 21 and is capped at 18.
        terrainClass = up >= down ? Min(up, 9) : Min(down + 9, 18);
    }
    // Class 3 with k = 4 gives 196. The highest passable value is 64 x 18 + 12 = 1164, below the
    // impassable 1216.
    index = static_cast<int16_t>(64 * terrainClass + k);
}

void RebuildSlopeData() {
    ForEachMovementHex(ComputeGroundValue);
    // A separate pass, since each index reads the ground values of neighbours that a single pass
    // would not have reached yet.
    ForEachMovementHex(ComputeAllMoveIndexes);
}

void RebuildSlopeDataAround(int32_t x, int32_t y, int32_t r) {
    ForEachMovementHexOfSquare(x, y, r, ComputeGroundValue);
    ForEachMovementHexOfSquare(x, y, r, ComputeAllMoveIndexes);
}

void RebuildSlopesAround(int32_t x, int32_t y, int32_t n) {
    ForEachMovementHexWithin(x, y, n, ComputeGroundValue);
    // One ring wider than the ground values, because a hex on ring n + 1 has neighbours on ring n
    // whose ground value and slope enter its indexes.
    ForEachMovementHexWithin(x, y, n + 1, ComputeAllMoveIndexes);
}

void RebuildHexMovement(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return;
    ComputeGroundValue(x, y);
    ComputeAllMoveIndexes(x, y);
}

void RefreshGroundValuesAt(int32_t nx, int32_t ny) {
    // The node is corner d of the hex whose centre lies at the node minus offset d, when that is a centre node (a
    // node whose coordinates sum to 2 modulo 3); d = 6 is the node's own hex when it is a centre.
    for (int32_t d = 0; d <= 6; ++d) {
        const int32_t cx = nx - HexDx[static_cast<size_t>(d)];
        const int32_t cy = ny - HexDy[static_cast<size_t>(d)];
        if (PositiveMod(cx + cy, 3) != 2) continue;
        const HexPos h = NodeToHex(cx, cy);
        // Needs no map test here: ComputeGroundValue ignores a hex that lies off the map, as can
        // happen for nodes at the edge.
        ComputeGroundValue(h.x, h.y);
    }
}

}  // namespace world

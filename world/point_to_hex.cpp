/*
 * Finds the hex for a screen point in two passes: the first keeps the hex with the nearest centre,
 * the second compares the seven nodes of that hex alone.
 */
#include "world/point_to_hex.h"

#include "world/hex_geometry.h"
#include "world/map_grid.h"

namespace world {
namespace {

// Compared strictly, so an offset of (20, 20), exactly 800, misses while (20, 19), 761, hits.
constexpr int64_t CatchRadiusSquared = 800;

// Widened before subtracting, so distant points do not overflow 32-bit arithmetic.
int64_t DistanceSquared(ScreenPos a, int32_t px, int32_t py) {
    const int64_t dx = static_cast<int64_t>(a.x) - px;
    const int64_t dy = static_cast<int64_t>(a.y) - py;
    return dx * dx + dy * dy;
}

}  // namespace

PointHex PointToHex(int32_t px, int32_t py) {
    PointHex found;
    if (MapGrid == nullptr) return found;
    int64_t best = CatchRadiusSquared;
    bool hit = false;
    ForEachHex(*MapGrid, [&](int32_t x, int32_t y) {
        const int64_t d = DistanceSquared(HexToScreen(x, y), px, py);
        if (d < best) {
            best = d;
            hit = true;
            found.x = x;
            found.y = y;
        }
    });
    if (!hit) return found;
    int64_t nearest = -1;
    for (int32_t d = 0; d <= 6; ++d) {
        const NodePos n = HexCornerNode(found.x, found.y, d);
        const int64_t dist = DistanceSquared(NodeToScreen(n.nx, n.ny), px, py);
        if (nearest < 0 || dist < nearest) {
            nearest = dist;
            found.node = d;
        }
    }
    return found;
}

}  // namespace world

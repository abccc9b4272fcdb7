/*
 * Flattens the ground cover in the seven-node patch around a hit; the nodes are checked against
 * the map one by one, so a blast just past the edge still reaches the neighbours that exist.
 */
#include "render/ground_marks.h"

#include "world/ground_memory.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"

namespace render {

namespace {

constexpr uint8_t NodeCoverBits = 0x0F;   // the four bits of `cover`
constexpr uint8_t NodeGrowthBits = 0x07;  // the low bits of `growth`

// The bits outside the two masks are kept: a cover of 0x5F becomes 0x57 at a neighbour and 0x50 at
// the centre. Halving rounds down, so level 1 ends at 0.
void FlattenNode(int32_t nx, int32_t ny, bool centre) {
    world::tmapnode& n = world::MapNode(nx, ny);
    const uint8_t cover = centre ? 0 : static_cast<uint8_t>((n.cover & NodeCoverBits) / 2);
    const uint8_t low = centre ? 0 : static_cast<uint8_t>((n.growth & NodeGrowthBits) / 2);
    n.cover = static_cast<uint8_t>((n.cover & ~NodeCoverBits) | cover);
    n.growth = static_cast<uint8_t>((n.growth & ~NodeGrowthBits) | low);
    n.flags |= 1;
    world::RefreshNodeMemory(nx, ny);
}

}  // namespace

void ResetGroundMarks(int32_t nx, int32_t ny) {
    if (world::MapGrid == nullptr) return;
    if (!world::IsNodeOutOfMap(nx, ny)) FlattenNode(nx, ny, true);
    for (size_t i = 0; i < 6; ++i) {
        const int32_t x = nx + world::HexDx[i];
        const int32_t y = ny + world::HexDy[i];
        if (!world::IsNodeOutOfMap(x, y)) FlattenNode(x, y, false);
    }
}

}  // namespace render

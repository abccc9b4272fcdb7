#include "world/ground_memory.h"

#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/world_hooks.h"

namespace world {
namespace {

// Whether the viewing side's vision counter of a hex is above 0 (a viewing side outside the nine sides sees nothing).
bool GroundMemorySeesHex(const tmapcell& cell) {
    return ViewingSide < SideSlots && cell.vision[ViewingSide] > 0;
}

bool NodeLooksAsRemembered(const tmapnode& n) {
    return n.cover == n.rememberedCover && (n.growth & 0xC0) == (n.rememberedGrowth & 0xC0) &&
           (n.flags & 0xFE) == (n.rememberedFlags & 0xFE);
}

// The node refresh with the decision whether it is seen: -1 lets the node's own hex decide, 0 and 1 are the
// decision of the hex being refreshed.
void RefreshNodeMemoryDecided(int32_t nx, int32_t ny, int32_t seenDecision) {
    if (!IsNodeOnMap(nx, ny)) return;
    tmapnode& n = MapNode(nx, ny);
    n.flags = static_cast<uint8_t>(n.flags & ~1);
    if (NodeLooksAsRemembered(n)) return;
    bool seen;
    if (seenDecision >= 0) {
        seen = seenDecision != 0;
    } else {
        const HexPos hex = NodeToHexRounded(nx, ny);
        seen = !IsHexOnMap(hex.x, hex.y) || RevealAll != 0 || GroundMemorySeesHex(MapCell(hex.x, hex.y));
    }
    if (!seen) return;
    n.rememberedCover = n.cover;
    n.rememberedGrowth = n.growth;
    n.rememberedFlags = static_cast<uint8_t>(n.flags | 1);
    CurrentWorldHooks().MarkHexGroundDirty(nx, ny);
}

}  // namespace

void RefreshNodeMemory(int32_t nx, int32_t ny) {
    RefreshNodeMemoryDecided(nx, ny, -1);
}

void RefreshHexGroundMemory(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return;
    const tmapcell& cell = MapCell(x, y);
    bool seen = RevealAll != 0 || GroundMemorySeesHex(cell);
    if (!seen && cell.occupant != nullptr && ViewingSide < SideSlots) seen = cell.occupant->seenBy[ViewingSide] > 0;
    for (int32_t corner = 0; corner <= 6; ++corner) {
        const NodePos node = HexCornerNode(x, y, corner);
        RefreshNodeMemoryDecided(node.nx, node.ny, seen ? 1 : 0);
    }
}

void RememberAllGround() {
    if (MapGrid == nullptr) return;
    tmapgrid& g = *MapGrid;
    for (int32_t ny = g.firstNodeRow; ny <= g.lastNodeRow; ++ny) {
        for (int32_t nx = g.nodeRowFirst[ny]; nx <= g.nodeRowLast[ny]; ++nx) {
            if (!g.HasNode(nx, ny)) continue;
            tmapnode& n = g.Node(nx, ny);
            n.rememberedCover = n.cover;
            n.rememberedGrowth = n.growth;
            n.rememberedFlags = n.flags;
        }
    }
}

}  // namespace world

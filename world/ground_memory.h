// The viewing side's memory of the ground: every node keeps a copy of its cover, growth and flags as the viewing
// side last saw them (`rememberedCover`, `rememberedGrowth`, `rememberedFlags`), and the drawing shows that copy
// under the fog. A node's copy is brought up to date only while its hex is seen by the viewing side, or while
// everything is revealed (RevealAll).
#pragma once

#include <cstdint>

namespace world {

// Clears the node's `flags` bit 0. When its cover, the top two bits of its growth and its flags but bit 0 equal the
// remembered copies, nothing more. Otherwise the node's hex (the hex nearest to it) decides: the node counts as seen
// when that hex is off the map, when the viewing side's vision there is above 0, or when RevealAll is set. A seen
// node's copy becomes the current look (its remembered flags with bit 0 set) and the drawing is told to redraw its
// ground. Nothing for a node off the map.
void RefreshNodeMemory(int32_t nx, int32_t ny);
// For a hex on the map: decides once whether the viewing side sees it (its vision above 0, RevealAll, or its
// occupant seen by the viewing side) and refreshes its seven nodes with that decision.
void RefreshHexGroundMemory(int32_t x, int32_t y);
// Copies the current look of every node into its remembered look. Nothing without a map.
void RememberAllGround();

}  // namespace world

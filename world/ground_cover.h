// The ground cover of the map nodes (the grass): its level G (0..127, kept in the low bits of a node's cover and
// growth bytes) and its growth (0..31, the top five growth bits), and the relief offsets that craters cut. Objects
// trample the cover, explosions burn it and cut craters, and it regrows a little every fifth game tick.
//
// Every change of a node sets its `flags` bit 0 (the drawing redraws it), recomputes the ground values of the hexes
// it belongs to (RefreshGroundValuesAt, movement_data.h) and refreshes the viewing side's memory of it
// (ground_memory.h). Node operations do nothing for a node off the map.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;

// G := max(0, G - a).
void LowerNodeCover(int32_t nx, int32_t ny, int32_t a);
// Wears the node's growth w down by a (to 0 when a is above w) and then holds it below b: a result above b becomes
// b, one of b - 1 or b becomes b - 2.
void WearNodeGrowth(int32_t nx, int32_t ny, int32_t a, int32_t b);
// The ground marks of a blast at a node (where shots hit and timed charges go off, on every machine): a node on the
// map loses both parts of its cover level (the four bits in `cover`, the low three bits of `growth`); each of its six
// neighbours that lies on the map has both parts halved. Nothing without a map.
void ResetGroundMarks(int32_t nx, int32_t ny);
// LowerNodeCover by a at the hex's centre node and its corners 0 and 1.
void ReduceHexGrass(int32_t x, int32_t y, int32_t a);
// LowerNodeCover by 9 at the hex's centre node and by 3 at each of its six corners.
void TrampleGrassAt(int32_t x, int32_t y);
// Cover and growth of the hex's seven nodes to 0, then RefreshHexGroundMemory. Nothing for a hex off the map.
void ClearGrassAt(int32_t x, int32_t y);
// The mark a building leaves on the hex (x, y) next to it at (tx, ty): with d the direction from (x, y) towards
// (tx, ty), corner d loses its cover and growth; corners d + 1 and d - 1 and the centre node have G capped at 70 and
// lowered by 30 (not below 0), their growth keeping only its bits 3 and 7; then RefreshHexGroundMemory. Nothing for a
// hex (x, y) off the map.
void ScarGroundAtCorner(int32_t x, int32_t y, int32_t tx, int32_t ty);

// Relief of a node, -3..3: v hundredths of a relief step. SetNodeRelief sets v div 100 (towards zero) and one step
// more in the direction of v's sign when a draw from random stream 14 (range 100) is below |v| mod 100; the draw is
// made on every call, also when |v| mod 100 is 0, so every machine draws alike. DeepenNodeRelief adds a = v div 100
// when a is below the node's relief, else leaves it.
void SetNodeRelief(int32_t nx, int32_t ny, int32_t v);
void DeepenNodeRelief(int32_t nx, int32_t ny, int32_t v);
// For an on-map hex: SetNodeRelief or DeepenNodeRelief at its centre node and its corners 0 and 1.
void SetHexNodesRelief(int32_t x, int32_t y, int32_t v);
void AddHexNodesRelief(int32_t x, int32_t y, int32_t v);

// Wears the ground under an object standing or stepping at (x, y) facing d:
//   humans and crates wear the centre node and the corners, then RebuildSlopesAround(x, y, 1);
//   vehicles wear the node pattern of their chassis' trample type (1 trike, 2 small, 3 big, 4 Behemoth, 5 hover,
//   6 mastodont) turned to d, with the chassis' trample values: at each point with weight w (1 or 2) the cover
//   falls by 3 x value w and the growth wears by 3 x value w + 2 (held below 15); at the point's six neighbour
//   nodes by the values themselves. Then RebuildSlopesAround(x, y, 2) for unit size 3 and (x, y, 3) for 4 and 5;
//   buildings clear the grass of their footprint, scar the ground of their ring towards their position and
//   rebuild the slopes within 6 hexes of it.
void TrampleGroundUnder(const tmapobject* object, int32_t x, int32_t y, int32_t d);

// The regrowth of every fifth game tick: walks the map's hex positions row by row (columns 0 to the row's last
// column of every row from row 0), skipping a first RandomStream1(a) positions and then a positions at a time, with
// a = RandomStream1(40) + 60 drawn first; at every on-map hex RegrowAt kind 0, and kinds 1 and 2 as well below the
// first row and right of the row's first column.
void GrowGrassStep();
// One step of growth at the hex (x, y) unless it holds an occupant: kind 0 at its centre node, kind 1 at corner 5
// unless (x - 1, y - 1) or (x, y - 1) holds one, kind 2 at corner 0 unless (x - 1, y - 1) or (x - 1, y) holds one.
// Nodes without cover (low four cover bits 0) and nodes with growth above 30 are left alone. A growth reaching a
// multiple of 8 changes the hex's walking class: the node is redrawn and the movement data of the hex, its six
// neighbours and its twelve ring-2 hexes is rebuilt.
void RegrowAt(int32_t x, int32_t y, int32_t kind);

}  // namespace world

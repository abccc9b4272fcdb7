// The movement data every hex carries so that step costs are table look-ups: its border class, its walk flags
// (which movers its own and its neighbours' environment elements keep out), its ground value (the walker table's
// column for its ground cover) and its seven move indexes (the vehicle table's entry for each move direction and
// for standing). The whole map is rebuilt after loading; the local rebuilds follow every change of the map.
// Everything here works on the current grid (MapGrid) and does nothing without one.
#pragma once

#include <cstdint>

#include "world/hex_geometry.h"

namespace world {

// Walk-flag bits: bits 0 and 1 keep vehicles out, bits 2 and 3 keep walkers out.
inline constexpr uint8_t WalkBlocksVehicles = 0x03;
inline constexpr uint8_t WalkBlocksWalkers = 0x0C;

// After loading a map (the map preparation ends with it) and after large changes: RebuildBorderClasses,
// RebuildWalkFlags, RebuildSlopeData, then RememberAllGround.
void RebuildMovementData();

// Every hex of the first or last row, or the first or last column of its row, gets border class 4; every other hex
// of the second or second-to-last row or column gets 2; all others 1.
void RebuildBorderClasses();

// The walk flags of one on-map hex: from its border class (1 -> 0, 2 -> 2, 3 -> 1, 4 -> 10, 5 -> 5, any other class
// keeps them), then 10 more when the hex holds an environment element and 2 more when any on-map neighbour holds one.
void UpdateWalkFlags(int32_t x, int32_t y);
// UpdateWalkFlags for every hex of the map, or of the on-map hexes of the square x - r..x + r, y - r..y + r.
void RebuildWalkFlags();
void RebuildWalkFlagsAround(int32_t x, int32_t y, int32_t r);

// The ground value of an on-map hex: 64 (impassable) on ground whose factor is not above 0; otherwise l + 16 m,
// with l and m the cover class (low four cover bits) and growth class (top two growth bits) averaged over the
// centre node (weight 3) and the six corners (weight 1), each sum divided by 9.
void ComputeGroundValue(int32_t x, int32_t y);
// `moveIndex`[d] (d 0..6) of an on-map hex: 1216 when its walk flags keep vehicles out or it or a neighbour has
// ground value 64; otherwise 64 x class + k, with k four times the mean ground factor of the hex and its on-map
// neighbours and the class from the rises around it: for d = 6 the steepest neighbour rise (2r - 1, at most 9); for
// a move direction the steepest climb (0..9) or, when a descent is steeper, 9 + the steepest descent (10..18).
void ComputeMoveIndex(int32_t x, int32_t y, int32_t d);

// ComputeGroundValue for every hex (of the map or of the square around x, y), then ComputeMoveIndex for all seven
// directions of the same hexes.
void RebuildSlopeData();
void RebuildSlopeDataAround(int32_t x, int32_t y, int32_t r);
// ComputeGroundValue for the hex and its rings 1..n, then the seven move indexes of the hex and its rings 1..n + 1.
void RebuildSlopesAround(int32_t x, int32_t y, int32_t n);
// ComputeGroundValue and the seven move indexes of one on-map hex.
void RebuildHexMovement(int32_t x, int32_t y);
// ComputeGroundValue for every on-map hex that has the node as its centre or as one of its corners: the hexes whose
// ground value the node's cover and growth feed. Every change of a node's cover or growth ends with it, so that the
// ground values always equal those a load computes afresh from the nodes. The move indexes need no update: they
// read only whether a ground value is impassable, which the ground kind alone decides.
void RefreshGroundValuesAt(int32_t nx, int32_t ny);

// Calls f(x, y) for every hex of ring r (r >= 1) around (x, y), on the map or not: from the hex r steps away in
// direction 4, r steps in each direction 0..5, each hex after its step.
template <typename F>
void ForEachHexOfRing(int32_t x, int32_t y, int32_t r, F&& f) {
    int32_t hx = x + r * HexDx[4];
    int32_t hy = y + r * HexDy[4];
    for (int32_t d = 0; d < 6; ++d) {
        for (int32_t i = 0; i < r; ++i) {
            hx += HexDx[static_cast<size_t>(d)];
            hy += HexDy[static_cast<size_t>(d)];
            f(hx, hy);
        }
    }
}

}  // namespace world

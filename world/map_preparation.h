// The terrain analysis run once after a map has been read: node heights from the hex height levels, the slope of
// every hex (how far and in which direction the ground rises next to it), and the shading of the nodes. All of it
// is derived state of the current grid (MapGrid), rebuilt from the height levels; it feeds the simulation and
// saved games, so it is integer arithmetic throughout, with the byte widths the records have.
#pragma once

#include <functional>

namespace world {

// After a map has been read: ComputeNodeHeights and the screen bounds of every area (which follow the heights),
// ComputeHexSlopes, ResolveSlopeDirections, ComputeNodeShading, then the movement-data rebuild.
void PrepareMapTerrain();

// Node heights in pixels of the current edition: a hex centre lies at the sum of the lowest and highest level
// around it (at least twice its own level), a corner at twice the highest level of the three hexes meeting there;
// the small edition keeps two thirds. Also run alone when a saved game of the other edition is loaded.
void ComputeNodeHeights();
// The rise of every hex up to its highest neighbour, with the direction still undecided.
void ComputeHexSlopes();
// Decides the direction of every rise: first from the neighbours that make up the rise, then, for hexes left
// undecided, by votes of their decided neighbours repeated until nothing changes; finally caps rises at 6.
void ResolveSlopeDirections();
// Light of every node from the height differences to its six node neighbours.
void ComputeNodeShading();
// Sets every negative node relief to 0 (mission set-up).
void ClearNodeDepressions();

// The movement-data rebuild that ends PrepareMapTerrain. Nothing by default; the movement tables install theirs.
// An empty function restores the default. Returns the previous hook.
using RebuildMovementDataHook = std::function<void()>;
RebuildMovementDataHook SetRebuildMovementDataHook(RebuildMovementDataHook hook);

// Tests: the movement-data hook back to nothing.
void ResetMapPreparation();

}  // namespace world

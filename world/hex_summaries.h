// The hex summaries: per hex of the map grid, a compact copy of what the walks over rings of hexes read of nearly
// every hex (its height level, and whether an environment element or a building stands on it), so that a walk reads
// two bytes a hex from a small table instead of the hex's whole cell.
//
// Derived state, not battlefield state: nothing of it is hashed or saved. The table is rebuilt from the cells when a
// grid is made and when the terrain of a map is prepared (a map read, a saved game loaded), and each hex is refreshed
// from its cell wherever the cell's occupant or element is written. Code that writes a cell's height, occupant or
// element by hand (test fixtures) refreshes the hexes it wrote or rebuilds the table. Main thread only.
#pragma once

#include <cstdint>

#include "world/map_grid.h"

namespace world {

struct HexSummary {
    uint8_t heightLevel = 0;
    uint8_t flags = 0;  // HexHoldsElement, HexHoldsBuilding
};
// The hex holds an environment element (of any kind; whether it is an obstacle is the element's own).
inline constexpr uint8_t HexHoldsElement = 1;
// The hex's occupant is a building (of any kind; whether it is an obstacle is the building's type).
inline constexpr uint8_t HexHoldsBuilding = 2;

namespace detail {
extern HexSummary HexSummaryTable[MaxMapRows][CellsPerRow];
extern uint64_t HexSummaryRevision;
}  // namespace detail

// The summary of a hex of the map (tested with IsHexOnMap first).
inline const HexSummary& HexSummaryAt(int32_t x, int32_t y) {
    return detail::HexSummaryTable[y][x];
}

// A count that moves on whenever what a ring walk reads of the hexes may have changed: a summary rebuilt, a hex
// refreshed whose summary changes or that holds an element or a building (whose own values the walks read), an
// element or a building changed in place (NoteHexContentChange). Results of walks kept under one revision hold for
// as long as it stays.
inline uint64_t HexSummaryRevision() {
    return detail::HexSummaryRevision;
}
// An element's set or a building's type changed where it stands: the walks must read the hexes again.
inline void NoteHexContentChange() {
    ++detail::HexSummaryRevision;
}

// The summary of one hex of the map, again from its cell; nothing off the map.
void RefreshHexSummary(int32_t x, int32_t y);
// Every hex of the current grid's summary from its cell; the rest of the table cleared.
void RebuildHexSummaries();
// Whether every hex of the map has the summary its cell gives (true without a grid), for the tests.
bool HexSummariesMatchCells();

}  // namespace world

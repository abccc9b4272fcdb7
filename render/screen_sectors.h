// Screen sectors: the map's picture cut into small fixed rectangles (36 x 32 pixels in the small edition, 56 x 48 in
// the full one) that each know the hexes whose pictures reach into them. A hex's fog change queues the sectors over
// it for redraw; a rectangle's fog is answered per sector (the OR of its hexes' fog states: 1 seen, 2 explored,
// 4 never seen); and the hex under a screen point is found among the hexes of the point's sector.
//
// The grid is derived from the map: it is built when a map or a saved game is loaded (nothing of it is saved) and
// freed at the end of the game. Each hex remembers its home sector (the first that its picture meets, in rows) in
// `sectorLink1` (column) and `sectorLink2` (row) of its map cell, and in `sectorFlag` the other sectors it reaches,
// one bit per offset from home: 1 (-1, -1), 2 (0, -1), 4 (+1, -1), 8 (-1, 0), 16 (+1, 0), 32 (-1, +1), 64 (0, +1),
// 128 (+1, +1). Main thread only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/rect.h"
#include "platform/error.h"

namespace render {

// A hex whose picture meets a sector more than one sector away from its home sector; building the grid stops.
class SectorGridError : public platform::Error {
public:
    using Error::Error;
};

struct SectorHex {
    int16_t column = 0;
    int16_t row = 0;
    friend bool operator==(const SectorHex&, const SectorHex&) = default;
};

// The candidate window of a sector holds 559 hexes, so no list grows past this.
inline constexpr int32_t MaxSectorHexes = 1001;
inline constexpr uint8_t SectorFogChanged = 0x80;  // fog bits: the value changed at its last recomputation
inline constexpr uint8_t SectorBorderFog = 16;     // added by GetRectFog for a sector over the map's outer border

struct ScreenSector {
    core::Rectangle rect;  // map pixels, right and bottom exclusive
    // The hexes whose pictures meet the rectangle, in rows top to bottom, each row left to right.
    std::vector<SectorHex> hexes;
    uint8_t border = 0;  // one of the hexes has border class 4
    uint8_t fog = 0;     // OR of the hexes' fog states, with SectorFogChanged
    uint8_t queued = 0;  // on the dirty stack
};

struct SectorGrid {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t originX = 0;  // the top-left corner of the map's pixel bounds
    int32_t originY = 0;
    int32_t width = 0;  // of one sector, by edition
    int32_t height = 0;
    std::vector<ScreenSector> sectors;  // rows first

    ScreenSector& At(int32_t column, int32_t row) { return sectors[static_cast<size_t>(row * columns + column)]; }
};

// The grid, or nil before BuildSectorGrid and after FreeSectorGrid.
SectorGrid* Sectors();
// Whether a grid exists.
bool SectorsReady();

// Sets every hex's home sector to (-1, -1), builds the grid over the current map's pixel bounds (nothing without a
// map) with each sector's hexes and fog bits, and empties the dirty stack. Frees an older grid first. Raises
// SectorGridError "calculate_sector_hex, hex is in too many sectors!" (and leaves no grid) when a hex's picture
// reaches beyond the eight sectors around its home.
void BuildSectorGrid();
// Collects the hexes of one sector of the grid being built (see BuildSectorGrid).
void calculate_sector_hex(int32_t column, int32_t row);
// Frees the grid and the dirty stack.
void FreeSectorGrid();
// FreeSectorGrid, then BuildSectorGrid (the map loader's call when no grid exists).
void FreeSectorsAndReset();

// The OR of the fog states of the sector's hexes; SectorFogChanged is added when it differs from the stored bits.
// The result is stored.
void RecomputeSectorFog(ScreenSector& sector);

// Queues the home sector of a hex and each sector its neighbour bits name. Nothing for a hex off the map or without
// a home, or without a grid.
void MarkHexSectorsDirty(int32_t x, int32_t y);
// Queues a sector unless it is queued already or lies outside the grid.
void MarkSectorDirty(int32_t column, int32_t row);
// Takes the last queued sector: recomputes its fog bits, gives its rectangle and clears its queued flag. False when
// none is queued.
bool PopDirtySector(core::Rectangle& rect);
// The queued sectors, first queued first (tests).
int32_t DirtySectorCount();

// The sector of a map pixel: each coordinate's distance from the origin divided by the sector size, the fraction
// dropped (so a point less than one sector left of or above the origin counts as column or row 0).
void SectorOfPoint(int32_t x, int32_t y, int32_t& column, int32_t& row);
bool IsSectorInGrid(int32_t column, int32_t row);
bool SectorOnScreen(int32_t x, int32_t y);

// The fog bits of the sector under a map pixel, without SectorFogChanged; 4 (never seen) outside the grid.
int32_t GetSectorFog(int32_t x, int32_t y);
// The OR of the freshly recomputed fog bits of every sector the rectangle (map pixels) meets, with
// SectorBorderFog for each border sector, without SectorFogChanged. A part of the rectangle outside the grid adds
// 4, as GetSectorFog answers there.
int32_t GetRectFog(const core::Rectangle& rect);

// The hex of the point's sector whose centre (with its height) is nearest to the map pixel, when its squared
// distance is below 800; of equal distances the first in the sector's list. False outside the grid or when no
// centre is that near.
bool HexAtScreenPoint(int32_t x, int32_t y, int32_t& column, int32_t& row);

// The game state names a side file of the sectors, but nothing is stored or read: the grid is always rebuilt from
// the map.
void SaveSectors(std::string_view path);
void LoadSectors(std::string_view path);

// Sets the sector stage of the game view (PopDirtySector, GetRectFog), and puts it back to neutral.
void InstallSectorStage();
void UninstallSectorStage();

}  // namespace render

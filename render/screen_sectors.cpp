/*
 * Divides the map's pixel area into equal sectors and keeps track of which need repainting.
 * Building the grid gives each sector the list of hexes that touch it, and gives the map cells a
 * link back to a home sector plus bits for its neighbours. A changed hex can thus queue its
 * sectors without a search, and the view pops them one by one, with their fog refreshed. The grid
 * depends on the map's bounds and cells, so it has to be rebuilt when the map is replaced.
 */
#include "render/screen_sectors.h"

#include <algorithm>
#include <memory>

#include "core/edition.h"
#include "render/view_stages.h"
#include "world/map_grid.h"

namespace render {

namespace {

// Null means no grid. The queries below then answer with "not in grid" or never seen, so callers
// need no check of their own.
std::unique_ptr<SectorGrid> gGrid;
// Entries are pushed only while a sector is not queued, so the stack never holds more than one per sector; it is
// reserved at that size when the grid is built.
std::vector<SectorHex> gDirty;

// The neighbour bit of an offset from the home sector, by (row offset + 1) * 3 + (column offset + 1); 0 for home.
constexpr uint8_t NeighbourBits[9] = {1, 2, 4, 8, 0, 16, 32, 64, 128};
// Indexed by bit number, the reverse of NeighbourBits. Offset column +1, row 0 has index 1 * 3 + 2
// = 5 there, which gives 16, or bit 4; entry 4 here gives +1 and 0 again. The three tables must
// change together.
constexpr int32_t NeighbourDc[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int32_t NeighbourDr[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

constexpr uint8_t NeverSeen = 4;

}  // namespace

SectorGrid* Sectors() {
    return gGrid.get();
}

bool SectorsReady() {
    return gGrid != nullptr;
}

// The queue goes with the grid, since its entries are positions in it and PopDirtySector would
// look them up without a check.
void FreeSectorGrid() {
    gGrid.reset();
    gDirty.clear();
    gDirty.shrink_to_fit();
}

void BuildSectorGrid() {
    FreeSectorGrid();
    world::tmapgrid* map = world::MapGrid;
    if (map == nullptr) return;
    world::ForEachHex(*map, [map](int32_t x, int32_t y) {
        world::tmapcell& c = map->Cell(x, y);
        // -1 marks a cell without a home sector. Links left from an earlier grid would make
        // calculate_sector_hex measure offsets from a home that no longer applies.
        c.sectorLink1 = -1;
        c.sectorLink2 = -1;
        c.sectorFlag = 0;
    });
    const core::EditionConstants& e = core::CurrentEdition();
    auto grid = std::make_unique<SectorGrid>();
    SectorGrid& g = *grid;
    g.width = e.small ? 36 : 56;
    g.height = e.small ? 32 : 48;
    const core::Rectangle& b = map->pixelBounds;
    g.originX = b.left;
    g.originY = b.top;
    const int32_t w = std::max(0, b.right - b.left);
    const int32_t h = std::max(0, b.bottom - b.top);
    // Rounds up so that a partly filled sector still covers the edge: 1000 pixels at width 56 give
    // 17 full sectors and 48 pixels over, so 18 columns, the last reaching 8 pixels past the
    // bounds.
    g.columns = w / g.width + (w % g.width != 0 ? 1 : 0);
    g.rows = h / g.height + (h % g.height != 0 ? 1 : 0);
    g.sectors.resize(static_cast<size_t>(g.columns) * static_cast<size_t>(g.rows));
    // Published before the loop because calculate_sector_hex works on gGrid. The reference g stays
    // valid, as the move passes on ownership without moving the grid itself.
    gGrid = std::move(grid);
    try {
        for (int32_t r = 0; r < g.rows; ++r) {
            for (int32_t c = 0; c < g.columns; ++c) {
                ScreenSector& s = g.At(c, r);
                s.rect.left = g.originX + c * g.width;
                s.rect.top = g.originY + r * g.height;
                s.rect.right = s.rect.left + g.width;
                s.rect.bottom = s.rect.top + g.height;
                calculate_sector_hex(c, r);
                RecomputeSectorFog(s);
            }
        }
    } catch (...) {
        // A hex spread over too many sectors throws halfway through; dropping the grid keeps later
        // calls from using one with incomplete hex lists.
        FreeSectorGrid();
        throw;
    }
    gDirty.clear();
    gDirty.reserve(g.sectors.size());
}

void FreeSectorsAndReset() {
    FreeSectorGrid();
    BuildSectorGrid();
}

// Appends to the sector's list without clearing it, so it is meant to run once per sector of a
// fresh grid. The first sector to reach a hex becomes its home; with the row by row order of
// BuildSectorGrid that is the leftmost in the topmost row touching it.
void calculate_sector_hex(int32_t column, int32_t row) {
    TREV_ASSERT(gGrid != nullptr && IsSectorInGrid(column, row), "calculate_sector_hex: no such sector");
    ScreenSector& s = gGrid->At(column, row);
    const core::EditionConstants& e = core::CurrentEdition();
    const core::Rectangle& r = s.rect;
    // The row and column ranges are a rough guess with a margin; the intersection test below
    // decides. With top 480, height 48 and a row step of 12, rows 20 to 64 are tried. Too wide a
    // range costs time, too narrow a one loses hexes.
    const int32_t firstRow = r.top / e.rowStep - 20;
    const int32_t lastRow = firstRow + (r.bottom - r.top) / e.rowStep + 40;
    for (int32_t i = firstRow; i <= lastRow; ++i) {
        const int32_t firstColumn = (i + 1) / 2 + r.left / e.columnStep - 10;
        const int32_t lastColumn = firstColumn + (r.right - r.left) / e.columnStep + 10;
        for (int32_t j = firstColumn; j <= lastColumn; ++j) {
            if (!world::IsHexOnMap(j, i) || !core::RectsIntersect(world::HexScreenRect(j, i), r)) continue;
            world::tmapcell& cell = world::MapCell(j, i);
            if (cell.borderClass == 4) s.border = 1;
            TREV_ASSERT(static_cast<int32_t>(s.hexes.size()) < MaxSectorHexes, "calculate_sector_hex: list full");
            s.hexes.push_back(SectorHex{static_cast<int16_t>(j), static_cast<int16_t>(i)});
            if (cell.sectorLink1 == -1 && cell.sectorLink2 == -1) {
                cell.sectorLink1 = static_cast<int16_t>(column);
                cell.sectorLink2 = static_cast<int16_t>(row);
                cell.sectorFlag = 0;
                continue;
            }
            const int32_t dc = column - cell.sectorLink1;
            const int32_t dr = row - cell.sectorLink2;
            // The cell has bits for the eight neighbours of its home and no others, so a sector
            // two columns or rows away cannot be recorded.
            if (dc < -1 || dc > 1 || dr < -1 || dr > 1)
                throw SectorGridError("calculate_sector_hex, hex is in too many sectors!");
            cell.sectorFlag |= NeighbourBits[(dr + 1) * 3 + (dc + 1)];
        }
    }
}

// Combines the fog bits of the sector's hexes. The changed bit tells about the latest call alone:
// a second call with the same cells finds no difference and clears it.
void RecomputeSectorFog(ScreenSector& sector) {
    uint8_t fog = 0;
    for (const SectorHex& h : sector.hexes) fog |= world::MapCell(h.column, h.row).fog & ~SectorFogChanged;
    if (fog != (sector.fog & ~SectorFogChanged)) fog |= SectorFogChanged;
    sector.fog = fog;
}

void MarkSectorDirty(int32_t column, int32_t row) {
    if (!IsSectorInGrid(column, row)) return;
    ScreenSector& s = gGrid->At(column, row);
    // The queued flag keeps a sector from entering the stack twice, however many of its hexes
    // change before it is popped.
    if (s.queued != 0) return;
    s.queued = 1;
    gDirty.push_back(SectorHex{static_cast<int16_t>(column), static_cast<int16_t>(row)});
}

// With home (5, 3) and flag 80, which is bits 4 and 6, this queues (5, 3), (6, 3) and (5, 4). A
// hex that touches no sector still has links of -1 and is passed over.
void MarkHexSectorsDirty(int32_t x, int32_t y) {
    if (gGrid == nullptr || !world::IsHexOnMap(x, y)) return;
    const world::tmapcell& c = world::MapCell(x, y);
    if (c.sectorLink1 < 0 || c.sectorLink2 < 0) return;
    MarkSectorDirty(c.sectorLink1, c.sectorLink2);
    for (int32_t i = 0; i < 8; ++i) {
        if ((c.sectorFlag & (1 << i)) != 0)
            MarkSectorDirty(c.sectorLink1 + NeighbourDc[i], c.sectorLink2 + NeighbourDr[i]);
    }
}

// Takes the sector queued last. Clearing the queued flag lets later changes queue it again; if it
// stayed set, the sector would never be repainted after this. The rectangle is left untouched when
// the stack is empty.
bool PopDirtySector(core::Rectangle& rect) {
    if (gDirty.empty()) return false;
    const SectorHex top = gDirty.back();
    gDirty.pop_back();
    ScreenSector& s = gGrid->At(top.column, top.row);
    RecomputeSectorFog(s);
    rect = s.rect;
    s.queued = 0;
    return true;
}

int32_t DirtySectorCount() {
    return static_cast<int32_t>(gDirty.size());
}

void SectorOfPoint(int32_t x, int32_t y, int32_t& column, int32_t& row) {
    if (gGrid == nullptr) {
        column = row = -1;
        return;
    }
    column = (x - gGrid->originX) / gGrid->width;
    row = (y - gGrid->originY) / gGrid->height;
}

bool IsSectorInGrid(int32_t column, int32_t row) {
    return gGrid != nullptr && column >= 0 && column < gGrid->columns && row >= 0 && row < gGrid->rows;
}

bool SectorOnScreen(int32_t x, int32_t y) {
    int32_t c = 0;
    int32_t r = 0;
    SectorOfPoint(x, y, c, r);
    return IsSectorInGrid(c, r);
}

// Returns the fog stored at the last recompute, which can lag behind the cells, while GetRectFog
// recomputes the sectors it visits.
int32_t GetSectorFog(int32_t x, int32_t y) {
    int32_t c = 0;
    int32_t r = 0;
    SectorOfPoint(x, y, c, r);
    if (!IsSectorInGrid(c, r)) return NeverSeen;
    return gGrid->At(c, r).fog & ~SectorFogChanged;
}

int32_t GetRectFog(const core::Rectangle& rect) {
    if (gGrid == nullptr) return NeverSeen;
    int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    SectorOfPoint(rect.left, rect.top, c0, r0);
    // Right and bottom are exclusive, hence the -1: at origin 0 and width 56, a rectangle from 0
    // to 112 ends at pixel 111, in column 1, and does not draw in column 2.
    SectorOfPoint(rect.right - 1, rect.bottom - 1, c1, r1);
    int32_t fog = 0;
    // The view always lies inside the grid; any other rectangle is answered for its part inside, and never seen
    // beyond it.
    if (!IsSectorInGrid(c0, r0) || !IsSectorInGrid(c1, r1)) fog |= NeverSeen;
    // For a rectangle wholly beyond one side of the grid, clamping leaves the first index above
    // the last, so the loops do not run and the result is never seen.
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, gGrid->columns - 1);
    r1 = std::min(r1, gGrid->rows - 1);
    for (int32_t r = r0; r <= r1; ++r) {
        for (int32_t c = c0; c <= c1; ++c) {
            ScreenSector& s = gGrid->At(c, r);
            RecomputeSectorFog(s);
            fog |= s.fog;
            if (s.border != 0) fog |= SectorBorderFog;
        }
    }
    return fog & ~SectorFogChanged;
}

bool HexAtScreenPoint(int32_t x, int32_t y, int32_t& column, int32_t& row) {
    int32_t c = 0;
    int32_t r = 0;
    SectorOfPoint(x, y, c, r);
    if (!IsSectorInGrid(c, r)) return false;
    // A squared distance, so the hex position must lie within about 28 pixels: offsets of 20 and
    // 19 give 761 and match, 20 and 20 give 800 and do not. On a tie the hex listed first wins.
    // Without a match, column and row keep the caller's values.
    int64_t best = 800;
    bool found = false;
    for (const SectorHex& h : gGrid->At(c, r).hexes) {
        const world::ScreenPos p = world::HexToScreen(h.column, h.row);
        const int64_t dx = static_cast<int64_t>(x) - p.x;
        const int64_t dy = static_cast<int64_t>(y) - p.y;
        const int64_t d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            column = h.column;
            row = h.row;
            found = true;
        }
    }
    return found;
}

void SaveSectors(std::string_view) {}
void LoadSectors(std::string_view) {}

void InstallSectorStage() {
    ViewStageHooks& s = ViewStages();
    s.popDirtySector = [](core::Rectangle& rect) { return PopDirtySector(rect); };
    s.getRectFog = [](const core::Rectangle& rect) { return GetRectFog(rect); };
}

// Puts back just the two hooks that InstallSectorStage replaced, leaving those of other stages as
// they are.
void UninstallSectorStage() {
    const ViewStageHooks neutral = NeutralViewStages();
    ViewStageHooks& s = ViewStages();
    s.popDirtySector = neutral.popDirtySector;
    s.getRectFog = neutral.getRectFog;
}

}  // namespace render

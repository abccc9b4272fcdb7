/*
 * Builds, replaces and frees the battlefield grid and answers questions of position on it. Hex
 * rows are slanted: row y starts at column (y + 1) / 2, and hex (x, y) covers seven nodes starting
 * from (2x - y, x + y). CreateMapGrid works in passes that each need the one before: row ranges,
 * cells and node ranges, node rows with relief, node kinds, edge corners. The new grid becomes
 * MapGrid only after them. The screen and grass functions read node heights or cover from MapGrid,
 * so they need a current map and a position on it.
 */
#include "world/map_grid.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/edition.h"
#include "core/random_streams.h"
#include "world/helpers.h"
#include "world/hex_summaries.h"

namespace world {

tmapgrid* MapGrid = nullptr;

namespace {

// Read by HexScreenRect alone; NodeScreenY and HexToScreen apply the node heights whatever it
// says.
bool heightsShown = true;

// The seven nodes of hex (x, y) relative to (2x - y, x + y): the six corners and the centre.
constexpr int32_t HexNodeOffsets[7][2] = {{0, 0}, {0, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 0}, {1, 1}};

// The kinds the corners get, in the same order (the centre is NodeCentre). The two kinds alternate around every
// hex, so a corner shared by several hexes gets the same kind from each.
constexpr uint8_t CornerKinds[6] = {NodeCornerB, NodeCornerA, NodeCornerB, NodeCornerA, NodeCornerB, NodeCornerA};

// The last row, h - 1, starts at column h / 2, hence the sum. With 200 rows the width may be at
// most 161, as 161 + 100 = 261. The sum is taken in 64 bits so that a huge width from a file
// cannot wrap past the test.
void CheckMapSize(int32_t w, int32_t h) {
    // Row h - 1 ends at column w + h div 2 - 1, which must stay inside the 261 cells of a row.
    if (w < 1 || h < 1 || h > MaxMapRows || static_cast<int64_t>(w) + h / 2 > CellsPerRow) {
        throw MapSizeError("Map size out of range: " + std::to_string(w) + " x " + std::to_string(h) +
                           " (1 to 200 rows, and the width plus half the rows at most 261)");
    }
}

// Relies on the ranges starting out empty, first high and last low, so that the first node sets
// both ends. The size check keeps the indices inside the tables: the highest node row possible is
// 260 + 199 + 2 = 461 of 0..462.
void WidenNodeRanges(tmapgrid& g, int32_t nx, int32_t ny) {
    if (nx < g.nodeRowFirst[ny]) g.nodeRowFirst[ny] = static_cast<int16_t>(nx);
    if (nx > g.nodeRowLast[ny]) g.nodeRowLast[ny] = static_cast<int16_t>(nx);
    if (ny < g.nodeColumnFirstRow[nx]) g.nodeColumnFirstRow[nx] = static_cast<int16_t>(ny);
    if (ny > g.nodeColumnLastRow[nx]) g.nodeColumnLastRow[nx] = static_cast<int16_t>(ny);
    if (ny < g.firstNodeRow) g.firstNodeRow = static_cast<uint16_t>(ny);
    if (ny > g.lastNodeRow) g.lastNodeRow = static_cast<uint16_t>(ny);
    if (nx < g.firstNodeColumn) g.firstNodeColumn = static_cast<uint16_t>(nx);
    if (nx > g.lastNodeColumn) g.lastNodeColumn = static_cast<uint16_t>(nx);
}

// A corner on the map's edge: one of the three nodes it shares a hex side with lies off the map.
bool IsEdgeCorner(const tmapgrid& g, int32_t nx, int32_t ny, uint8_t kind) {
    if (kind == NodeCornerA) return !g.HasNode(nx, ny - 1) || !g.HasNode(nx - 1, ny) || !g.HasNode(nx + 1, ny + 1);
    if (kind == NodeCornerB) return !g.HasNode(nx - 1, ny - 1) || !g.HasNode(nx, ny + 1) || !g.HasNode(nx + 1, ny);
    // A corner already turned into an edge kind still answers true; a centre answers false.
    return kind == NodeEdgeCornerA || kind == NodeEdgeCornerB;
}

void SetPixelBounds(tmapgrid& g) {
    const core::EditionConstants& e = core::CurrentEdition();
    // Margins of two columns to either side and four cell heights above and below.
    const int32_t marginX = 2 * e.columnStep;
    const int32_t marginY = 4 * e.cellHeight;
    core::Rectangle r;
    // The left side is taken from the first row and the right side from the last, each shifted
    // left by half a hex width per row.
    r.left = g.rowFirstColumn[g.firstRow] * e.columnStep - g.firstRow * e.halfWidth - marginX;
    r.top = g.firstRow * e.rowStep - marginY;
    r.right = g.rowLastColumn[g.lastRow] * e.columnStep - g.lastRow * e.halfWidth + marginX;
    r.bottom = g.lastRow * e.rowStep + marginY;
    core::AlignRectEven(r);
    g.pixelBounds = r;
    // Copied after the alignment, so both rectangles share top and bottom and differ only by the
    // side margins.
    g.scrollBounds = r;
    g.scrollBounds.left += marginX;
    g.scrollBounds.right -= marginX;
}

}  // namespace

// Walks the hexes as CreateMapGrid does but keeps only the two ends of each node row, then adds up
// the spans. A 1 x 1 map has node rows of 2, 3 and 2 nodes, 7 in all.
size_t MapGridNodeCount(int32_t w, int32_t h) {
    CheckMapSize(w, h);
    std::array<int32_t, NodeRowCount> first;
    std::array<int32_t, NodeRowCount> last;
    first.fill(NodesPerRow);
    last.fill(-1);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = (y + 1) / 2; x <= w + (y + 1) / 2 - 1; ++x) {
            for (const auto& o : HexNodeOffsets) {
                const int32_t nx = 2 * x - y + o[0];
                const auto ny = static_cast<size_t>(x + y + o[1]);
                first[ny] = std::min(first[ny], nx);
                last[ny] = std::max(last[ny], nx);
            }
        }
    }
    size_t count = 0;
    for (size_t ny = 0; ny < first.size(); ++ny) {
        if (last[ny] >= first[ny]) count += static_cast<size_t>(last[ny] - first[ny] + 1);
    }
    return count;
}

tmapgrid* CreateMapGrid(int32_t w, int32_t h) {
    CheckMapSize(w, h);
    // Held by a unique_ptr until the passes are done, so an exception on the way frees the
    // half-built grid and leaves the current one in place.
    auto grid = std::make_unique<tmapgrid>();
    tmapgrid& g = *grid;

    for (int32_t y = 0; y < h; ++y) {
        // With w = 10, row 0 has columns 0..9, rows 1 and 2 have 1..10, and row 3 has 2..11.
        g.rowFirstColumn[y] = static_cast<int16_t>((y + 1) / 2);
        g.rowLastColumn[y] = static_cast<int16_t>(w + (y + 1) / 2 - 1);
    }
    g.firstRow = 0;
    g.lastRow = static_cast<uint16_t>(h - 1);

    // Empty ranges for WidenNodeRanges to grow. A node row that no hex touches keeps first 32767
    // and last 0, so no column lies within it.
    g.nodeRowFirst.fill(32767);
    g.nodeRowLast.fill(0);
    g.nodeColumnFirstRow.fill(32767);
    g.nodeColumnLastRow.fill(0);
    g.firstNodeRow = NodeRowCount;
    g.lastNodeRow = 0;
    g.firstNodeColumn = NodesPerRow;
    g.lastNodeColumn = 0;

    for (int32_t y = g.firstRow; y <= g.lastRow; ++y) {
        for (int32_t x = g.rowFirstColumn[y]; x <= g.rowLastColumn[y]; ++x) {
            if (!g.hexRows[y]) g.hexRows[y] = std::make_unique<CellRow>();
            (*g.hexRows[y])[x] = tmapcell{};
            for (const auto& o : HexNodeOffsets) WidenNodeRanges(g, 2 * x - y + o[0], x + y + o[1]);
        }
    }

    SetPixelBounds(g);

    // Starts only when every hex has widened the ranges, because they decide which nodes exist and
    // so how many random draws are made and in what order.
    for (int32_t ny = g.firstNodeRow; ny <= g.lastNodeRow; ++ny) {
        g.nodeRows[ny] = std::make_unique<NodeRow>();
        for (int32_t nx = g.nodeRowFirst[ny]; nx <= g.nodeRowLast[ny]; ++nx) {
            tmapnode& n = (*g.nodeRows[ny])[nx];
            n = tmapnode{};
            // Two draws, the first one minus the second: -1, 0 or 1.
            const int32_t raise = core::RandomStream3(2);
            const int32_t lower = core::RandomStream3(2);
            n.relief = static_cast<int8_t>(raise - lower);
        }
    }

    // A separate pass, since a hex's nodes span three node rows and all of them must be allocated
    // first.
    for (int32_t y = g.firstRow; y <= g.lastRow; ++y) {
        for (int32_t x = g.rowFirstColumn[y]; x <= g.rowLastColumn[y]; ++x) {
            const int32_t bx = 2 * x - y;
            const int32_t by = x + y;
            g.Node(bx + 1, by + 1).kind = NodeCentre;
            for (int32_t i = 0; i < 6; ++i) {
                // Shared corners are written once per hex with the same value: node (2, 1) is
                // corner 4 of hex (0, 0) and corner 0 of hex (1, 0), and both entries are
                // NodeCornerB.
                g.Node(bx + HexNodeOffsets[i][0], by + HexNodeOffsets[i][1]).kind = CornerKinds[i];
            }
        }
    }

    for (int32_t ny = g.firstNodeRow; ny <= g.lastNodeRow; ++ny) {
        for (int32_t nx = g.nodeRowFirst[ny]; nx <= g.nodeRowLast[ny]; ++nx) {
            tmapnode& n = g.Node(nx, ny);
            // The test asks only whether the neighbouring nodes exist, not what kind they have, so
            // changing kinds during the walk does not affect later nodes.
            if (!IsEdgeCorner(g, nx, ny, n.kind)) continue;
            if (n.kind == NodeCornerA) n.kind = NodeEdgeCornerA;
            if (n.kind == NodeCornerB) n.kind = NodeEdgeCornerB;
        }
    }

    // The previous grid goes only now, when nothing is left that could reject the new one; on the
    // first build MapGrid is nil, which FreeMapGrid accepts.
    FreeMapGrid(MapGrid);
    MapGrid = grid.release();
    RebuildHexSummaries();
    return MapGrid;
}

void FreeMapGrid(tmapgrid* grid) {
    // Compared before the delete, so MapGrid is not left pointing at freed memory. A grid that is
    // not the current one leaves MapGrid alone.
    if (grid == MapGrid) MapGrid = nullptr;
    delete grid;
}

bool IsOutOfMap(int32_t x, int32_t y) {
    return !IsHexOnMap(x, y);
}

bool IsInvalidHex(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return true;
    const uint8_t c = MapGrid->Cell(x, y).borderClass;
    return c < 1 || c > 3;
}

void ClampToMap(int32_t& x, int32_t& y) {
    if (MapGrid == nullptr) return;
    const tmapgrid& g = *MapGrid;
    // The row comes first because the column limits depend on it. On a map of 10 x 5, (0, 9) moves
    // to row 4 and then to column 2, the first of that row.
    if (y < g.firstRow) y = g.firstRow;
    if (y > g.lastRow) y = g.lastRow;
    if (x < g.rowFirstColumn[y]) x = g.rowFirstColumn[y];
    if (x > g.rowLastColumn[y]) x = g.rowLastColumn[y];
}

bool IsNodeOnMap(int32_t nx, int32_t ny) {
    return MapGrid != nullptr && MapGrid->HasNode(nx, ny);
}

bool IsNodeOutOfMap(int32_t nx, int32_t ny) {
    if (MapGrid == nullptr) return true;
    const tmapgrid& g = *MapGrid;
    // The row tests stand first because they guard the table lookups after them; no separate
    // column test is needed, as the row's own ends bound nx.
    return ny < g.firstNodeRow || ny > g.lastNodeRow || nx < g.nodeRowFirst[ny] || nx > g.nodeRowLast[ny];
}

bool HeightsShown() {
    return heightsShown;
}

void SetHeightsShown(bool shown) {
    heightsShown = shown;
}

int32_t NodeScreenY(int32_t nx, int32_t ny) {
    // Screen y grows downwards, so a height of 12 puts the node 12 pixels higher up.
    return NodeScreenYFlat(nx, ny) - MapNode(nx, ny).height;
}

ScreenPos NodeToScreen(int32_t nx, int32_t ny) {
    return ScreenPos{NodeScreenX(nx), NodeScreenY(nx, ny)};
}

ScreenPos HexToScreen(int32_t x, int32_t y) {
    ScreenPos p = HexToScreenFlat(x, y);
    const NodePos c = HexToNode(x, y);
    p.y -= MapNode(c.nx, c.ny).height;
    return p;
}

core::Rectangle HexScreenRect(int32_t x, int32_t y) {
    const core::EditionConstants& e = core::CurrentEdition();
    const ScreenPos c = HexToScreenFlat(x, y);
    // Stays all zero when heights are off, which makes the formulas below give the flat rectangle.
    std::array<int32_t, 6> h{};
    if (heightsShown) {
        for (int32_t d = 0; d < 6; ++d) {
            const NodePos n = HexCornerNode(x, y, d);
            h[d] = MapNode(n.nx, n.ny).height;
        }
    }
    core::Rectangle r;
    r.left = c.x - e.halfWidth;
    r.right = c.x + e.halfWidth;
    // Corners 5, 0 and 1 form the upper edge and 4, 3 and 2 the lower; the highest and the lowest
    // point win. With c.y 100, a rise of 10, a tip of 20 and heights 0, 0 and 15 for corners 5, 0
    // and 1, the candidates are 90, 80 and 75, so the top is 75. Heights do not move left and
    // right.
    r.top = Min(Min(c.y - e.cornerRise - h[5], c.y - e.cornerTip - h[0]), c.y - e.cornerRise - h[1]);
    r.bottom = Max(Max(c.y + e.cornerRise - h[4], c.y + e.cornerTip - h[3]), c.y + e.cornerRise - h[2]);
    return r;
}

core::Rectangle node2rect(int32_t nx, int32_t ny) {
    // Tested before NodeToScreen, whose node lookup would end in an assertion instead of this
    // error.
    if (!IsNodeOnMap(nx, ny)) throw BadNodeError("node2rect, bad node!");
    const ScreenPos p = NodeToScreen(nx, ny);
    return core::Rectangle{p.x - 30, p.y - 45, p.x + 30, p.y + 20};
}

int32_t HexGrassAmount(int32_t x, int32_t y) {
    int32_t sum = 0;
    for (int32_t d = 0; d < 6; ++d) {
        const NodePos n = HexCornerNode(x, y, d);
        // The mask drops the upper four bits, which belong to the terrain drawing. Six corners of
        // 4 and a centre of 10 give 24 + 3 * 10 = 54.
        sum += MapNode(n.nx, n.ny).cover & 15;
    }
    const NodePos c = HexToNode(x, y);
    return sum + 3 * (MapNode(c.nx, c.ny).cover & 15);
}

void ResetMapGrid() {
    FreeMapGrid(MapGrid);
    // The switch is not part of the grid, so freeing the grid alone would carry its last setting
    // into the next test.
    heightsShown = true;
}

}  // namespace world

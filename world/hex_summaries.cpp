/*
 * Fills and checks the table of per-hex summaries from the map cells. SummaryOfCell is the one
 * place that derives a summary, so the single-hex refresh, the full rebuild and the check cannot
 * disagree about what it holds. The refresh and the rebuild also advance the revision that
 * outdates kept walk results.
 */
#include "world/hex_summaries.h"

#include <algorithm>

#include "world/object_records.h"

namespace world {

namespace detail {
HexSummary HexSummaryTable[MaxMapRows][CellsPerRow];
uint64_t HexSummaryRevision = 0;
}  // namespace detail

namespace {

HexSummary SummaryOfCell(const tmapcell& cell) {
    HexSummary s;
    s.heightLevel = cell.heightLevel;
    if (cell.element != nullptr) s.flags |= HexHoldsElement;
    if (cell.occupant != nullptr && cell.occupant->kind == ObjectKind::Building) s.flags |= HexHoldsBuilding;
    return s;
}

}  // namespace

void RefreshHexSummary(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return;
    HexSummary& have = detail::HexSummaryTable[y][x];
    const HexSummary want = SummaryOfCell(MapCell(x, y));
    // A unit stepping over open ground changes nothing a walk reads; anything else may.
    if (have.flags != 0 || want.flags != 0 || have.heightLevel != want.heightLevel) ++detail::HexSummaryRevision;
    have = want;
}

void RebuildHexSummaries() {
    ++detail::HexSummaryRevision;
    // Cleared first, as the loop below visits only the current grid's columns and would leave
    // entries of a larger earlier grid.
    for (auto& row : detail::HexSummaryTable) std::fill(std::begin(row), std::end(row), HexSummary{});
    if (MapGrid == nullptr) return;
    for (int32_t y = MapGrid->firstRow; y <= MapGrid->lastRow; ++y) {
        for (int32_t x = MapGrid->rowFirstColumn[static_cast<size_t>(y)];
             x <= MapGrid->rowLastColumn[static_cast<size_t>(y)]; ++x)
            RefreshHexSummary(x, y);
    }
}

bool HexSummariesMatchCells() {
    if (MapGrid == nullptr) return true;
    for (int32_t y = MapGrid->firstRow; y <= MapGrid->lastRow; ++y) {
        for (int32_t x = MapGrid->rowFirstColumn[static_cast<size_t>(y)];
             x <= MapGrid->rowLastColumn[static_cast<size_t>(y)]; ++x) {
            const HexSummary want = SummaryOfCell(MapCell(x, y));
            const HexSummary& have = HexSummaryAt(x, y);
            if (have.heightLevel != want.heightLevel || have.flags != want.flags) return false;
        }
    }
    return true;
}

}  // namespace world

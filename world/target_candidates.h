// Target candidates: per team, the objects of the table that the team's target scans can choose from (placed, at a
// column of 0 or more, seen by the team), in a coarse grid of the map, so that a scan reads the candidates near its
// shooter only instead of the whole table.
//
// Derived state, not battlefield state: nothing of it is hashed or saved. A team's lists are built from the records at
// its first scan of a tick, and again at its next scan whenever something happened since that can add a candidate or
// move one (NoteCandidateChange), so a loaded game and a fresh one read the same lists. They are a superset: a scan
// still tests each candidate's record itself, and the lists only leave out objects that cannot pass those tests.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "world/map_grid.h"
#include "world/object_records.h"

namespace world {

// The grid's cells are squares of this many columns and rows of hexes, over the whole hex storage of any map.
inline constexpr int32_t CandidateCellHexes = 16;
inline constexpr int32_t CandidateGridColumns = (CellsPerRow + CandidateCellHexes - 1) / CandidateCellHexes;
inline constexpr int32_t CandidateGridRows = (MaxMapRows + CandidateCellHexes - 1) / CandidateCellHexes;

namespace detail {
extern uint64_t CandidateGeneration;
}  // namespace detail

// Something may have made an object a candidate of a team that it was not, moved one, or changed what a candidate's
// entry holds: an object was put on the map (every move of a placed object puts it on again), a team began to see an
// object, an object took a number, changed its side, or was marked 0 or more for a side. The next scan of each team
// builds its lists again.
inline void NoteCandidateChange() {
    ++detail::CandidateGeneration;
}

// One candidate: its object number, and the hex it stood on, its side and the sides it was marked 0 or more for when
// the lists were built (as they are still, each change being noted).
struct TargetCandidate {
    int32_t number = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t side = 0;
    uint16_t markedFor = 0;  // bit s: its `sideMark` for side s is 0 or more

    bool MarkedFor(int32_t s) const { return (markedFor >> s & 1) != 0; }
};

// The candidates of one team, grouped by side (sides 0..8, then any other), each side's ordered by cell (row by row of
// cells, each row of cells by column) and by object number within each cell.
class TeamCandidates {
public:
    // The groups: one per side, and one for objects of no side.
    static constexpr int32_t Groups = SideCount + 1;
    static constexpr int32_t Cells = CandidateGridColumns * CandidateGridRows;

    // Calls f(candidate) for every candidate whose hex lies within `radius` columns and rows of (x, y), side by side:
    // a side's candidates are passed over whole when passOver(side, marks) says so, with the sides its candidates are
    // marked for together (bit s: one of them is marked for side s; SideCount stands for the group of no side).
    // Within a side, the cells that the square overlaps row by row of cells, and within a cell in object-number order.
    template <class PassOver, class F>
    void ForEachNear(int32_t x, int32_t y, int32_t radius, PassOver&& passOver, F&& f) const {
        const int32_t cx0 = CellColumn(x - radius), cx1 = CellColumn(x + radius);
        const int32_t cy0 = CellRow(y - radius), cy1 = CellRow(y + radius);
        for (int32_t g = 0; g < Groups; ++g) {
            const size_t base = static_cast<size_t>(g * Cells);
            if (cellStart_[base] == cellStart_[base + Cells] || passOver(g, groupMarks_[static_cast<size_t>(g)]))
                continue;
            for (int32_t cy = cy0; cy <= cy1; ++cy) {
                // The cells of one row lie side by side in the list.
                const size_t first = cellStart_[base + static_cast<size_t>(cy * CandidateGridColumns + cx0)];
                const size_t end = cellStart_[base + static_cast<size_t>(cy * CandidateGridColumns + cx1 + 1)];
                for (size_t i = first; i < end; ++i) {
                    const TargetCandidate& c = entries_[i];
                    if (c.x - x > radius || x - c.x > radius || c.y - y > radius || y - c.y > radius) continue;
                    f(c);
                }
            }
        }
    }

    // The cell column and row of a hex; hexes beyond the storage count in the cells at its edge.
    static int32_t CellColumn(int32_t x);
    static int32_t CellRow(int32_t y);

    // Builds the lists of `team` from the object table.
    void Build(int32_t team);
    // The tick and change count the lists were built at.
    int32_t builtTick = -1;
    uint64_t builtGeneration = 0;
    bool built = false;

private:
    std::vector<TargetCandidate> entries_;
    std::array<uint32_t, Groups * Cells + 1> cellStart_{};
    std::array<uint16_t, Groups> groupMarks_{};
};

// The candidate lists of a team (0..8), built anew when they are not of this tick or something changed since.
const TeamCandidates& TargetCandidatesOf(int32_t team);

}  // namespace world

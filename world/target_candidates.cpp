#include "world/target_candidates.h"

#include <algorithm>

#include "world/game_state.h"
#include "world/object_records.h"
#include "world/object_table.h"

namespace world {

namespace detail {
uint64_t CandidateGeneration = 0;
}  // namespace detail

namespace {

// The lists of each team, kept from map to map: their storage is taken once and reused.
SideArray<TeamCandidates> teamCandidates;

// The candidates of the table walk in number order with their sides' cells, before they are sorted by them.
struct CellEntry {
    uint32_t cell = 0;
    TargetCandidate candidate;
};
std::vector<CellEntry> candidateWalk;

}  // namespace

int32_t TeamCandidates::CellColumn(int32_t x) {
    // An arithmetic shift rounds a column left of the storage down, and the clamp takes it to the first cell.
    return std::clamp(x >> 4, 0, CandidateGridColumns - 1);
}

int32_t TeamCandidates::CellRow(int32_t y) {
    return std::clamp(y >> 4, 0, CandidateGridRows - 1);
}

static_assert(CandidateCellHexes == 16, "the cell of a hex is found by a shift of 4");

void TeamCandidates::Build(int32_t team) {
    candidateWalk.clear();
    candidateWalk.reserve(ObjectTableSize);
    entries_.reserve(ObjectTableSize);
    std::array<uint32_t, Groups * Cells + 1> counts{};
    groupMarks_.fill(0);
    for (const tmapobject& o : TableObjects()) {
        if (!o.placed || o.x < 0 || o.seenBy[team] == 0) continue;
        const int32_t group = std::min<int32_t>(o.side, SideCount);
        uint16_t marked = 0;
        for (int32_t s = 0; s < SideCount; ++s) marked |= static_cast<uint16_t>(o.sideMark[s] >= 0 ? 1 << s : 0);
        groupMarks_[static_cast<size_t>(group)] |= marked;
        const auto slot = static_cast<uint32_t>(group * Cells + CellRow(o.y) * CandidateGridColumns + CellColumn(o.x));
        candidateWalk.push_back({slot, {o.id, o.x, o.y, o.side, marked}});
        ++counts[slot + 1];
    }
    for (size_t c = 0; c + 1 < counts.size(); ++c) counts[c + 1] += counts[c];
    cellStart_ = counts;
    // Placed by side and cell in walk order, so each cell keeps the number order.
    entries_.resize(candidateWalk.size());
    for (const CellEntry& e : candidateWalk) entries_[counts[e.cell]++] = e.candidate;
    builtTick = CurrentTick;
    builtGeneration = detail::CandidateGeneration;
    built = true;
}

const TeamCandidates& TargetCandidatesOf(int32_t team) {
    TeamCandidates& lists = teamCandidates[team];
    if (!lists.built || lists.builtTick != CurrentTick || lists.builtGeneration != detail::CandidateGeneration)
        lists.Build(team);
    return lists;
}

}  // namespace world

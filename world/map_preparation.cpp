#include "world/map_preparation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/edition.h"
#include "platform/error.h"
#include "world/helpers.h"
#include "world/hex_summaries.h"
#include "world/map_areas.h"
#include "world/map_grid.h"

namespace world {
namespace {

RebuildMovementDataHook rebuildMovementData;

// Light weights of the six node directions. Light falls from the left: a node above its neighbours on the left
// is lit, a node above its neighbours on the right lies in shade.
constexpr int32_t ShadeWeights[6] = {-1, -2, -1, 1, 2, 1};

constexpr int32_t UndecidedDirection = 6;
constexpr int32_t MaxRise = 6;

tmapgrid& Grid(const char* what) {
    TREV_ASSERT(MapGrid != nullptr, what);
    return *MapGrid;
}

// The level of the hex in direction d, when it is on the map.
bool NeighbourLevel(const tmapgrid& g, int32_t x, int32_t y, int32_t d, int32_t& level) {
    const int32_t nx = x + HexDx[d];
    const int32_t ny = y + HexDy[d];
    if (!g.HasHex(nx, ny)) return false;
    level = g.Cell(nx, ny).heightLevel;
    return true;
}

// The highest level among a hex and its on-map neighbours.
int32_t HighestAround(const tmapgrid& g, int32_t x, int32_t y) {
    int32_t hi = g.Cell(x, y).heightLevel;
    for (int32_t d = 0; d < 6; ++d) {
        int32_t level;
        if (NeighbourLevel(g, x, y, d, level)) hi = Max(hi, level);
    }
    return hi;
}

void SetDirection(tmapcell& c, int32_t d) {
    c.slope = static_cast<uint8_t>((c.slope & ~7) | d);
}

// The vote counters of ResolveSlopeDirections: one byte per hex and direction, wrapping as bytes do.
class SlopeVotes {
public:
    SlopeVotes() : votes_(static_cast<size_t>(Columns) * Rows * 6, 0) {}
    uint8_t& At(int32_t x, int32_t y, int32_t d) { return votes_[(static_cast<size_t>(y) * Columns + x) * 6 + d]; }

private:
    static constexpr int32_t Columns = CellsPerRow + 1;
    static constexpr int32_t Rows = MaxMapRows + 1;
    std::vector<uint8_t> votes_;
};

}  // namespace

void PrepareMapTerrain() {
    ComputeNodeHeights();
    // The areas' screen bounds follow the heights of their hexes' corners: a map's areas are read before its
    // heights are computed (a saved game's, after the heights it holds), so both come to the same bounds here.
    for (int32_t n = 1; n <= AreaCount(); ++n) ComputeAreaBounds(n);
    ComputeHexSlopes();
    ResolveSlopeDirections();
    ComputeNodeShading();
    // The heights are final here; the occupants and elements of a loaded game are on the grid already.
    RebuildHexSummaries();
    if (rebuildMovementData) rebuildMovementData();
}

void ComputeNodeHeights() {
    tmapgrid& g = Grid("node heights without a map grid");
    const bool small = core::CurrentEdition().small;
    ForEachHex(g, [&](int32_t x, int32_t y) {
        const int32_t own = g.Cell(x, y).heightLevel;
        std::array<int32_t, 6> level{};
        std::array<bool, 6> on{};
        int32_t lo = own;
        int32_t hi = own;
        for (int32_t d = 0; d < 6; ++d) {
            on[d] = NeighbourLevel(g, x, y, d, level[d]);
            if (on[d]) {
                lo = Min(lo, level[d]);
                hi = Max(hi, level[d]);
            }
        }
        const int32_t c = lo + hi < 2 * own ? 2 * own : lo + hi;
        const NodePos centre = HexToNode(x, y);
        g.Node(centre.nx, centre.ny).height = static_cast<uint8_t>(small ? 2 * c / 3 : c);

        // Corner d lies between the neighbours d - 1 and d.
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t before = PositiveMod(d - 1, 6);
            int32_t m = own;
            if (on[before]) m = Max(m, level[before]);
            if (on[d]) m = Max(m, level[d]);
            const NodePos corner = HexCornerNode(x, y, d);
            g.Node(corner.nx, corner.ny).height = static_cast<uint8_t>(small ? 4 * m / 3 : 2 * m);
        }
    });
}

void ComputeHexSlopes() {
    tmapgrid& g = Grid("hex slopes without a map grid");
    ForEachHex(g, [&](int32_t x, int32_t y) {
        tmapcell& c = g.Cell(x, y);
        const int32_t hi = HighestAround(g, x, y);
        // Kept to eight bits: a rise of 32 or more wraps.
        c.slope = hi == c.heightLevel ? 0 : static_cast<uint8_t>((hi - c.heightLevel) * 8 + UndecidedDirection);
    });
}

void ResolveSlopeDirections() {
    tmapgrid& g = Grid("slope directions without a map grid");
    SlopeVotes votes;

    // A direction gets a first vote when the neighbour there makes up the whole rise and the ground behind the hex
    // does not rise above it. A single vote decides.
    ForEachHex(g, [&](int32_t x, int32_t y) {
        tmapcell& c = g.Cell(x, y);
        const int32_t rise = SlopeRise(c.slope);
        if (rise <= 0) return;
        int32_t count = 0;
        int32_t last = 0;
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t nx = x + HexDx[d];
            const int32_t ny = y + HexDy[d];
            const int32_t ox = x + HexDx[(d + 3) % 6];
            const int32_t oy = y + HexDy[(d + 3) % 6];
            bool vote = false;
            if (g.HasHex(nx, ny) && g.Cell(nx, ny).heightLevel - c.heightLevel == rise) {
                if (!g.HasHex(ox, oy)) {
                    vote = true;
                } else {
                    const tmapcell& o = g.Cell(ox, oy);
                    vote = o.heightLevel + SlopeRise(o.slope) <= c.heightLevel;
                }
            }
            votes.At(x, y, d) = vote ? 1 : 0;
            if (vote) {
                ++count;
                last = d;
            }
        }
        if (count == 1) SetDirection(c, last);
    });

    // The undecided ones follow their decided neighbours: every pass adds one vote per decided, rising neighbour
    // to that neighbour's direction, on top of the votes so far; a direction with at least two votes wins (the
    // lowest on a tie). Directions decided early in a pass count for the hexes after them.
    bool changed = true;
    while (changed) {
        changed = false;
        ForEachHex(g, [&](int32_t x, int32_t y) {
            tmapcell& c = g.Cell(x, y);
            if (SlopeRise(c.slope) <= 0 || SlopeDirection(c.slope) != UndecidedDirection) return;
            for (int32_t d = 0; d < 6; ++d) {
                const int32_t nx = x + HexDx[d];
                const int32_t ny = y + HexDy[d];
                if (!g.HasHex(nx, ny)) continue;
                const tmapcell& n = g.Cell(nx, ny);
                if (SlopeRise(n.slope) > 0 && SlopeDirection(n.slope) < UndecidedDirection) {
                    ++votes.At(x, y, SlopeDirection(n.slope));
                }
            }
            int32_t best = 0;
            int32_t bestDirection = 0;
            for (int32_t d = 0; d < 6; ++d) {
                if (votes.At(x, y, d) > best) {
                    best = votes.At(x, y, d);
                    bestDirection = d;
                }
            }
            if (best >= 2) {
                SetDirection(c, bestDirection);
                changed = true;
            }
        });
    }

    ForEachHex(g, [&](int32_t x, int32_t y) {
        tmapcell& c = g.Cell(x, y);
        if (SlopeRise(c.slope) > MaxRise) c.slope = static_cast<uint8_t>((MaxRise << 3) | (c.slope & 7));
    });
}

void ComputeNodeShading() {
    tmapgrid& g = Grid("node shading without a map grid");
    ForEachNode(g, [&](int32_t nx, int32_t ny) {
        tmapnode& n = g.Node(nx, ny);
        int32_t sum = 0;
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t ax = nx + HexDx[d];
            const int32_t ay = ny + HexDy[d];
            if (g.HasNode(ax, ay)) sum += (n.height - g.Node(ax, ay).height) * ShadeWeights[d];
        }
        n.lightSum = static_cast<int8_t>(static_cast<uint8_t>(sum & 0xFF));
        n.shade = static_cast<int8_t>(std::clamp(sum / 2, -3, 3));
    });
}

void ClearNodeDepressions() {
    tmapgrid& g = Grid("node relief without a map grid");
    ForEachNode(g, [&](int32_t nx, int32_t ny) {
        tmapnode& n = g.Node(nx, ny);
        if (n.relief < 0) n.relief = 0;
    });
}

RebuildMovementDataHook SetRebuildMovementDataHook(RebuildMovementDataHook hook) {
    return std::exchange(rebuildMovementData, std::move(hook));
}

void ResetMapPreparation() {
    rebuildMovementData = nullptr;
}

}  // namespace world

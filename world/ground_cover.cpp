/*
 * Wears down, clears and slowly regrows the grass held in the map nodes, and shifts the nodes'
 * relief. TrampleGroundUnder picks the wear by the kind of object; for a vehicle it turns a
 * pattern of points to the facing and passes each to LowerNodeCover and WearNodeGrowth. The cover
 * level is split over two bytes, one of which also holds the growth, so partial writes mask the
 * bits they must keep. Single-node changes mostly end in CoverNodeChanged, while clearing or
 * scarring a hex refreshes its memory once at the end. GrowGrassStep samples hexes for RegrowAt,
 * which raises the growth but not the level.
 */
#include "world/ground_cover.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "core/random_streams.h"
#include "world/ground_memory.h"
#include "world/helpers.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/rules_vehicles.h"

namespace world {
namespace {

constexpr int32_t CoverMaxRelief = 3;
constexpr int32_t CoverMaxGrowth = 31;
// ScarGroundAtCorner takes the loss after the cap, so a node it lowers this way keeps a level of
// 40 at most.
constexpr int32_t ScarCoverCap = 70;
constexpr int32_t ScarCoverCapAbove = 65;
constexpr int32_t ScarCoverLoss = 30;

// Splits the level: level / 8 goes to the low four bits of cover, the remainder to the low three
// of growth. Level 70 is stored as 8 and 6. The caller must keep it within 0..127, or it would
// spill into the neighbouring bits.
void SetNodeCoverLevel(tmapnode& n, int32_t level) {
    n.cover = static_cast<uint8_t>((n.cover & 0xF0) | (level >> 3));
    n.growth = static_cast<uint8_t>((n.growth & 0xF8) | (level & 7));
}

// The end of every change of a node: redraw it, keep the ground values it feeds current and let the viewing side's
// memory follow.
void CoverNodeChanged(int32_t nx, int32_t ny, tmapnode& n) {
    n.flags |= 1;
    RefreshGroundValuesAt(nx, ny);
    RefreshNodeMemory(nx, ny);
}

// Calls f(node, v) for the named corners of the hex (6: its centre).
void ForEachCoverNodeOfHex(int32_t x, int32_t y, std::initializer_list<int32_t> corners,
                           void (*f)(int32_t, int32_t, int32_t), int32_t v) {
    // Nodes are passed on without a map check, so f has to reject those off the map itself.
    for (int32_t corner : corners) {
        const NodePos p = HexCornerNode(x, y, corner);
        f(p.nx, p.ny, v);
    }
}

constexpr int32_t CoverCentreCorner = 6;

// One point of a trample pattern: a node offset from the centre node, in multiples of the six node offsets turned
// to the facing (o(k) = node offset of direction facing + k), and its weight.
using TrampleSteps = std::array<int8_t, 6>;  // how many o(k) for k = 0..5

// Steps are counted relative to the facing, so one pattern serves all six directions. The weight
// is 1 or 2 and selects which of the chassis' trample values apply.
struct TramplePoint {
    TrampleSteps steps;
    int8_t weight;
};

// The direction wraps, so k = 6 means o(0), and a negative count steps backwards. A negative k
// gives no steps at all, which is the centre.
constexpr TrampleSteps StepsOf(int32_t k, int32_t times) {
    TrampleSteps s{};
    if (k >= 0) s[static_cast<size_t>(k % 6)] = static_cast<int8_t>(times);
    return s;
}

constexpr TrampleSteps PlusSteps(TrampleSteps a, TrampleSteps b) {
    for (size_t i = 0; i < 6; ++i) a[i] = static_cast<int8_t>(a[i] + b[i]);
    return a;
}

// The points of each trample type 1..6, in the order they are worn.
std::vector<TramplePoint> TramplePattern(int32_t trampleType) {
    const TrampleSteps c{};
    auto o = [](int32_t k) { return StepsOf(k, 1); };
    std::vector<TramplePoint> points;
    auto add = [&](TrampleSteps s, int32_t w) { points.push_back(TramplePoint{s, static_cast<int8_t>(w)}); };
    switch (trampleType) {
        case 1:  // trike
            add(o(0), 1), add(o(2), 1), add(o(4), 1), add(o(3), 2), add(c, 2);
            break;
        case 2:  // small
        case 3:  // big
            add(o(0), 2), add(o(1), 1), add(o(2), 1), add(o(3), 2), add(o(4), 1), add(o(5), 1), add(c, 2);
            if (trampleType == 3) {
                // The bigger pattern is the small one stretched to the rear: one point two steps
                // behind the centre and two flank points shifted one step back.
                add(StepsOf(0, -2), 2);
                add(PlusSteps(o(2), StepsOf(0, -1)), 1);
                add(PlusSteps(o(4), StepsOf(0, -1)), 1);
            }
            break;
        case 4:  // Behemoth
            // Five points of weight 2 lie along the facing, then rows of 4, 4, 3 and 3 points of
            // weight 1 beside them: 19 in all, a full hexagon of radius 2.
            for (int32_t i = -2; i <= 2; ++i) add(StepsOf(0, i), 2);
            for (int32_t i = -2; i <= 1; ++i) add(PlusSteps(o(1), StepsOf(0, i)), 1);
            for (int32_t i = -2; i <= 1; ++i) add(PlusSteps(o(5), StepsOf(0, i)), 1);
            for (int32_t i = 0; i <= 2; ++i) add(PlusSteps(StepsOf(1, 2), StepsOf(0, -i)), 1);
            for (int32_t i = 0; i <= 2; ++i) add(PlusSteps(StepsOf(5, 2), StepsOf(0, -i)), 1);
            break;
        case 5:  // hover
            for (int32_t k = 1; k <= 6; ++k) add(o(k), 2);
            add(c, 2);
            break;
        case 6:  // mastodont
            add(o(0), 1), add(o(1), 2), add(o(2), 2), add(o(3), 1), add(o(4), 2), add(o(5), 2), add(c, 1);
            break;
        // An unknown type yields no points, so the vehicle wears nothing, though its slopes are
        // still rebuilt.
        default: break;
    }
    return points;
}

// The node a trample point names around the centre node c for facing d.
NodePos TramplePointNode(NodePos c, const TramplePoint& point, int32_t d) {
    // Turns the pattern by adding the facing to each direction: with d = 4, the steps of o(3) use
    // direction 1. d must not be negative, because % would then give a negative index.
    for (int32_t k = 0; k < 6; ++k) {
        const size_t dir = static_cast<size_t>((d + k) % 6);
        c.nx += point.steps[static_cast<size_t>(k)] * HexDx[dir];
        c.ny += point.steps[static_cast<size_t>(k)] * HexDy[dir];
    }
    return c;
}

// The point itself takes three times the wear of its neighbours. Points of a pattern lie close
// together, so a node between several of them is worn once for each.
void WearNodeAndNeighbours(NodePos p, int32_t cover, int32_t growth) {
    LowerNodeCover(p.nx, p.ny, 3 * cover);
    WearNodeGrowth(p.nx, p.ny, 3 * growth, 15);
    for (size_t i = 0; i < 6; ++i) {
        LowerNodeCover(p.nx + HexDx[i], p.ny + HexDy[i], cover);
        WearNodeGrowth(p.nx + HexDx[i], p.ny + HexDy[i], growth, 15);
    }
}

void TrampleUnderVehicle(const tvehicle& vehicle, int32_t x, int32_t y, int32_t d) {
    const tdefchassis* chassis = ChassisRecordOf(vehicle);
    if (chassis != nullptr) {
        const NodePos centre = HexToNode(x, y);
        for (const TramplePoint& point : TramplePattern(chassis->trampleType)) {
            // The four trample values are two for cover, then two for growth. Weight 1 reads
            // entries 0 and 2, weight 2 reads entries 1 and 3.
            const size_t w = static_cast<size_t>(point.weight - 1);
            WearNodeAndNeighbours(TramplePointNode(centre, point, d), chassis->trampleValues[w],
                                  chassis->trampleValues[2 + w]);
        }
    }
    if (vehicle.unitSize == 3) {
        RebuildSlopesAround(x, y, 2);
    } else if (vehicle.unitSize == 4 || vehicle.unitSize == 5) {
        RebuildSlopesAround(x, y, 3);
    }
}

void TrampleUnderBuilding(const tbuilding& building) {
    for (const ShapeEntry& e : building.footprint.entries) {
        const int32_t hx = building.x + e.dx;
        const int32_t hy = building.y + e.dy;
        if (IsHexOnMap(hx, hy)) ClearGrassAt(hx, hy);
    }
    // Ring hexes share corners with the footprint. Those are already at 0 and stay there, since
    // scarring never raises a node.
    for (const ShapeEntry& e : building.ring.entries) {
        const int32_t hx = building.x + e.dx;
        const int32_t hy = building.y + e.dy;
        if (IsHexOnMap(hx, hy)) ScarGroundAtCorner(hx, hy, building.x, building.y);
    }
    RebuildSlopesAround(building.x, building.y, 6);
}

// A hex off the map counts as free, so the map's edge does not stop growth on the nodes beside it.
bool RegrowHexOccupied(int32_t x, int32_t y) {
    return IsHexOnMap(x, y) && MapCell(x, y).occupant != nullptr;
}

}  // namespace

void LowerNodeCover(int32_t nx, int32_t ny, int32_t a) {
    if (!IsNodeOnMap(nx, ny)) return;
    tmapnode& n = MapNode(nx, ny);
    SetNodeCoverLevel(n, Max(0, NodeCoverLevel(n) - a));
    CoverNodeChanged(nx, ny, n);
}

void WearNodeGrowth(int32_t nx, int32_t ny, int32_t a, int32_t b) {
    if (!IsNodeOnMap(nx, ny)) return;
    tmapnode& n = MapNode(nx, ny);
    const int32_t w = NodeCoverGrowth(n);
    int32_t v = a > w ? 0 : w - a;
    if (v > b) {
        v = b;
    } else if (v > b - 2) {
        // With b = 15 and a = 3, growth 20 gives 17 and is held at 15, 18 gives 15 and drops to
        // 13, and 16 gives 13 and stays.
        v = b - 2;
    }
    v = std::clamp(v, 0, CoverMaxGrowth);
    // The low three bits belong to the cover level and must survive.
    n.growth = static_cast<uint8_t>((n.growth & 7) | (v << 3));
    CoverNodeChanged(nx, ny, n);
}

void ResetGroundMarks(int32_t nx, int32_t ny) {
    if (MapGrid == nullptr) return;
    const auto flatten = [](int32_t mx, int32_t my, bool centre) {
        if (IsNodeOutOfMap(mx, my)) return;
        tmapnode& n = MapNode(mx, my);
        // The two parts are halved separately, each rounding down, so the level can fall below
        // half: 70 (8 and 6) becomes 35 (4 and 3), but 15 (1 and 7) becomes 3 (0 and 3).
        const int32_t high = centre ? 0 : (n.cover & 15) / 2;
        const int32_t low = centre ? 0 : (n.growth & 7) / 2;
        n.cover = static_cast<uint8_t>((n.cover & 0xF0) | high);
        n.growth = static_cast<uint8_t>((n.growth & 0xF8) | low);
        CoverNodeChanged(mx, my, n);
    };
    flatten(nx, ny, true);
    for (size_t i = 0; i < 6; ++i) flatten(nx + HexDx[i], ny + HexDy[i], false);
}

// Each corner is shared by three hexes, so the centre and two adjacent corners are one hex's share
// of the nodes. Applied to a block of hexes, this lowers no node twice.
void ReduceHexGrass(int32_t x, int32_t y, int32_t a) {
    ForEachCoverNodeOfHex(x, y, {CoverCentreCorner, 0, 1}, LowerNodeCover, a);
}

void TrampleGrassAt(int32_t x, int32_t y) {
    ForEachCoverNodeOfHex(x, y, {CoverCentreCorner}, LowerNodeCover, 9);
    ForEachCoverNodeOfHex(x, y, {0, 1, 2, 3, 4, 5}, LowerNodeCover, 3);
}

void ClearGrassAt(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return;
    for (int32_t corner = 0; corner <= 6; ++corner) {
        const NodePos p = HexCornerNode(x, y, corner);
        if (!IsNodeOnMap(p.nx, p.ny)) continue;
        tmapnode& n = MapNode(p.nx, p.ny);
        // Both bytes are cleared whole, including the upper four bits of cover that
        // SetNodeCoverLevel preserves.
        n.cover = 0;
        n.growth = 0;
        n.flags |= 1;
        RefreshGroundValuesAt(p.nx, p.ny);
    }
    RefreshHexGroundMemory(x, y);
}

void ScarGroundAtCorner(int32_t x, int32_t y, int32_t tx, int32_t ty) {
    if (!IsHexOnMap(x, y)) return;
    const int32_t d = HexDirection(x, y, tx, ty);
    const NodePos toward = HexCornerNode(x, y, d);
    if (IsNodeOnMap(toward.nx, toward.ny)) {
        tmapnode& n = MapNode(toward.nx, toward.ny);
        n.cover = 0;
        n.growth = 0;
        n.flags |= 1;
        RefreshGroundValuesAt(toward.nx, toward.ny);
    }
    // d + 5 stands for d - 1 without going negative.
    for (int32_t corner : {PositiveMod(d + 1, 6), PositiveMod(d + 5, 6), CoverCentreCorner}) {
        const NodePos p = HexCornerNode(x, y, corner);
        if (!IsNodeOnMap(p.nx, p.ny)) continue;
        tmapnode& n = MapNode(p.nx, p.ny);
        // The level must be read before the growth byte is masked below, as the mask also wipes
        // its low three bits; SetNodeCoverLevel then writes them back. Level 127 is capped to 70
        // and ends at 40, 68 ends at 38, and 20 ends at 0.
        int32_t level = NodeCoverLevel(n);
        if (level > ScarCoverCapAbove) level = Min(level, ScarCoverCap);
        level = Max(0, level - ScarCoverLoss);
        // Of the growth value only the 1 and the 16 survive: 31 becomes 17, and 14 becomes 0.
        n.growth &= 0x88;
        SetNodeCoverLevel(n, level);
        n.flags |= 1;
        RefreshGroundValuesAt(p.nx, p.ny);
    }
    RefreshHexGroundMemory(x, y);
}

void SetNodeRelief(int32_t nx, int32_t ny, int32_t v) {
    // Drawn before the map check, so a node off the map uses up a number too and the stream stays
    // in step.
    const int32_t draw = core::DrawRandomStream(core::RandomStreamOf::GroundCover, 100);
    if (!IsNodeOnMap(nx, ny)) return;
    int32_t relief = v / 100;
    // For v = -250 the relief starts at -2 with a fraction of 50, and a draw below 50 makes it -3.
    // The old relief is replaced, not added to.
    const int32_t fraction = v < 0 ? -(v % 100) : v % 100;
    if (draw < fraction) relief += v < 0 ? -1 : 1;
    tmapnode& n = MapNode(nx, ny);
    n.relief = static_cast<int8_t>(std::clamp(relief, -CoverMaxRelief, CoverMaxRelief));
    CoverNodeChanged(nx, ny, n);
}

void DeepenNodeRelief(int32_t nx, int32_t ny, int32_t v) {
    if (!IsNodeOnMap(nx, ny)) return;
    tmapnode& n = MapNode(nx, ny);
    // No draw here: the hundredths are dropped. With v = -200, a relief of -1 goes to -3, while
    // one already at -2 is left, so repeated craters do not keep digging.
    const int32_t a = v / 100;
    if (a >= n.relief) return;
    n.relief = static_cast<int8_t>(std::clamp(n.relief + a, -CoverMaxRelief, CoverMaxRelief));
    CoverNodeChanged(nx, ny, n);
}

// The hex check comes before any draw: an on-map hex uses three random numbers, one off the map
// none.
void SetHexNodesRelief(int32_t x, int32_t y, int32_t v) {
    if (IsHexOnMap(x, y)) ForEachCoverNodeOfHex(x, y, {CoverCentreCorner, 0, 1}, SetNodeRelief, v);
}

void AddHexNodesRelief(int32_t x, int32_t y, int32_t v) {
    if (IsHexOnMap(x, y)) ForEachCoverNodeOfHex(x, y, {CoverCentreCorner, 0, 1}, DeepenNodeRelief, v);
}

void TrampleGroundUnder(const tmapobject* object, int32_t x, int32_t y, int32_t d) {
    if (object == nullptr) return;
    if (As<tclovek>(object) != nullptr || As<tcrate>(object) != nullptr) {
        const NodePos centre = HexCornerNode(x, y, CoverCentreCorner);
        LowerNodeCover(centre.nx, centre.ny, 3);
        WearNodeGrowth(centre.nx, centre.ny, 9, 25);
        for (int32_t corner = 0; corner < 6; ++corner) {
            const NodePos p = HexCornerNode(x, y, corner);
            LowerNodeCover(p.nx, p.ny, 1);
            WearNodeGrowth(p.nx, p.ny, 3, 25);
        }
        RebuildSlopesAround(x, y, 1);
    } else if (const tvehicle* vehicle = As<tvehicle>(object)) {
        // The facing is brought into 0..5 here because TramplePointNode relies on it.
        TrampleUnderVehicle(*vehicle, x, y, PositiveMod(d, 6));
    } else if (const tbuilding* building = As<tbuilding>(object)) {
        TrampleUnderBuilding(*building);
    }
}

void GrowGrassStep() {
    if (MapGrid == nullptr) return;
    const tmapgrid& g = *MapGrid;
    // The step is drawn first because it is also the range of the starting offset, which varies
    // the hexes visited from pass to pass.
    const int32_t a = core::RandomStream1(40) + 60;
    int32_t y = 0;
    int32_t x = core::RandomStream1(a);
    for (;;) {
        // Carries x over the row ends. With 50 positions in each row, x = 100 becomes 50 one row
        // down, then 0 in the next. The test of y comes first to keep the row index in range.
        while (y <= g.lastRow && x > g.rowLastColumn[static_cast<size_t>(y)]) {
            x -= g.rowLastColumn[static_cast<size_t>(y)] + 1;
            ++y;
        }
        if (y > g.lastRow) return;
        if (IsHexOnMap(x, y)) {
            RegrowAt(x, y, 0);
            if (y > g.firstRow && x > g.rowFirstColumn[static_cast<size_t>(y)]) {
                RegrowAt(x, y, 1);
                RegrowAt(x, y, 2);
            }
        }
        x += a;
    }
}

void RegrowAt(int32_t x, int32_t y, int32_t kind) {
    if (!IsHexOnMap(x, y) || MapCell(x, y).occupant != nullptr) return;
    NodePos p;
    switch (kind) {
        case 0: p = HexCornerNode(x, y, CoverCentreCorner); break;
        case 1:
            // The node is shared with these two hexes, so an object on either one keeps it from
            // growing. The hex's own occupant was tested above.
            if (RegrowHexOccupied(x - 1, y - 1) || RegrowHexOccupied(x, y - 1)) return;
            p = HexCornerNode(x, y, 5);
            break;
        case 2:
            if (RegrowHexOccupied(x - 1, y - 1) || RegrowHexOccupied(x - 1, y)) return;
            p = HexCornerNode(x, y, 0);
            break;
        default: return;
    }
    if (!IsNodeOnMap(p.nx, p.ny)) return;
    tmapnode& n = MapNode(p.nx, p.ny);
    const int32_t growth = NodeCoverGrowth(n);
    // Only the cover bits are tested, so a level below 8 counts as bare. Stopping at growth 31
    // also keeps the addition below from overflowing the byte.
    if ((n.cover & 15) == 0 || growth > 30) return;
    // Adding 8 raises the growth by one and leaves the three cover bits beneath it alone.
    n.growth = static_cast<uint8_t>(n.growth + 8);
    RefreshNodeMemory(p.nx, p.ny);
    // Going from 7 to 8 passes on to the redraw and the rebuild of 19 hexes; going from 8 to 9
    // ends here, which keeps most growth steps cheap.
    if ((growth + 1) % 8 != 0) return;
    n.flags |= 1;
    RefreshNodeMemory(p.nx, p.ny);
    RebuildHexMovement(x, y);
    for (int32_t r = 1; r <= 2; ++r) ForEachHexOfRing(x, y, r, RebuildHexMovement);
}

}  // namespace world

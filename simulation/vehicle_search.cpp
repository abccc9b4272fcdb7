// The vehicles' half of the path search: the step costs with the penalties of occupied hexes, and the expansion of
// a vehicle state and of a state of a vehicle that changes between wheels and tracks.
#include <algorithm>

#include "simulation/path_search.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/rules_micrologic.h"
#include "world/step_costs.h"

namespace sim {
namespace {

using Entry = tpathsearch::Entry;

// ExpandMoves drops a neighbour without costing the step when its stored cost is below the popped
// cost plus this. With a popped cost of 100, a hex already reached for 124 is left alone and one
// at 125 is costed.
constexpr int32_t StepEstimate = 25;
constexpr int32_t SideMoveExtra = 10;
constexpr int32_t ModeChangeCost = 30;
constexpr int32_t ModeChangeMove = 10;
constexpr int32_t TurnLeftMove = 7;
constexpr int32_t TurnRightMove = 8;
// Also used as a direction: a turn on the spot reads HexDx and HexDy at index 6, so both tables
// need an entry there.
constexpr int32_t AnyFacing = 6;
constexpr uint8_t FootMovement = 4;
constexpr uint8_t TracksMovement = 6;

// The moves in the order they are tried, and the directions the same entries step in beyond the facing depth.
constexpr int32_t VehicleMoves[6] = {2, 1, 3, 5, 4, 6};
// Each entry equals (0 + 4 + m) % 6 for the move m at the same index of VehicleMoves, the
// directions of a vehicle at facing 0: move 5 gives 9 % 6 = 3. The two tables have to change
// together.
constexpr int32_t FixedDirections[6] = {0, 5, 1, 3, 2, 4};

int32_t Dx(int32_t d) {
    return world::HexDx[static_cast<size_t>(d)];
}
int32_t Dy(int32_t d) {
    return world::HexDy[static_cast<size_t>(d)];
}

bool IsReverse(int32_t move) {
    return move >= 4 && move <= 6;
}

// Within the facing depth such a vehicle only drives ahead, so ExpandMoves adds turns on the spot;
// without them it could not change its facing there.
bool IsStraightOnly(const world::tvehicle& vehicle) {
    return vehicle.movementType == FootMovement || vehicle.vehicleType == world::VehicleType::Behemoth;
}

// s with the penalty of the traffic on (x, y); -1 for a standing occupant that the search may not push through.
int32_t WithTrafficPenalty(const tpathsearch& search, const world::tvehicle& vehicle, int32_t s, int32_t x, int32_t y) {
    const int32_t n = vehicle.stateValue;
    OccupantCounts counts;
    int32_t state = VehicleOccupantState(x, y, counts);
    // In a mixed crowd one standing body decides for all. Without one, each moving or idle body
    // adds n and each waiting one 3n: with n = 10 and a step of 40, two moving and one waiting
    // make 40 + 20 + 30 = 90.
    if (state == -1 && counts.standing > 0) state = world::TrafficState::Standing;
    switch (state) {
        case -1: return s + n * (counts.moving + counts.idle) + 3 * n * counts.waiting;
        case world::TrafficState::Moving:
        case world::TrafficState::IdleGivingWay: return s + n;
        case world::TrafficState::BlockedWaiting: return s + 3 * n;
        case world::TrafficState::Standing: return search.pushThrough != 0 ? s + 8 * n + 3000 : -1;
        default: return s;
    }
}

void Count(OccupantCounts& counts, int32_t state) {
    switch (state) {
        case world::TrafficState::Moving: ++counts.moving; break;
        case world::TrafficState::BlockedWaiting: ++counts.waiting; break;
        case world::TrafficState::IdleGivingWay: ++counts.idle; break;
        case world::TrafficState::Standing: ++counts.standing; break;
        default: break;
    }
}

int32_t PackingLimit(bool fullFacing) {
    return fullFacing ? world::MicroLogicParams.minPlan : tpathsearch::LimitedFacingDepth;
}

// A guess equal to the threshold still passes: cost 100, weight 25 and distance 4 give 200, which
// is within a threshold of 200. Without the estimate only the cost so far counts.
bool IntoCurrent(const tpathsearch& search, int32_t cost, int32_t x, int32_t y, int32_t threshold, bool estimate) {
    const int32_t guess =
        estimate ? cost + search.heuristicWeight * world::HexDistance(x, y, search.goalX, search.goalY) : cost;
    return guess <= threshold;
}

// Sets the vehicle's movement type for the time of one expansion and puts it back.
class MovementTypeFor {
public:
    MovementTypeFor(world::tvehicle& vehicle, uint8_t type) : vehicle_(vehicle), saved_(vehicle.movementType) {
        vehicle_.movementType = type;
    }
    ~MovementTypeFor() { vehicle_.movementType = saved_; }
    MovementTypeFor(const MovementTypeFor&) = delete;
    MovementTypeFor& operator=(const MovementTypeFor&) = delete;

private:
    world::tvehicle& vehicle_;
    uint8_t saved_;
};

// The six moves of a popped vehicle state (and the turns of one that only goes straight); `twoMode` adds the mode
// of the state to the table entries and leaves the turns and the straight-only rule out.
void ExpandMoves(tpathsearch& search, world::tvehicle& vehicle, const Entry& e, int32_t threshold, bool estimate,
                 bool fullFacing, bool twoMode) {
    // Within the depth the moves are relative to the state's facing. Beyond it the new states
    // carry facing 6, and the doubled reverse cost, the turns and the straight-only rule no longer
    // apply.
    const bool inDepth = e.moves < search.facingDepthLimit;
    const int32_t limit = PackingLimit(fullFacing);
    const bool sevenMoves = !fullFacing;
    const int32_t f = e.facing;
    const int32_t mode = e.mode;
    const bool straightOnly = !twoMode && IsStraightOnly(vehicle);
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t m = VehicleMoves[i];
        if (inDepth && straightOnly && m != 2) continue;
        if (inDepth && IsReverse(m) && vehicle.outOfFuel) continue;
        const int32_t d = inDepth ? (f + 4 + m) % 6 : FixedDirections[i];
        int32_t nx = 0;
        int32_t ny = 0;
        int32_t cost = 0;
        if (inDepth && IsReverse(m) && vehicle.unitSize == 4) {
            // A vehicle of unitSize 4 backs onto the hex directly behind it for all three reverse
            // moves; d changes only the cost and the new facing.
            nx = e.x - Dx(f);
            ny = e.y - Dy(f);
            cost = LongVehicleReverseCost(search, vehicle, e.x, e.y, d, f);
        } else {
            nx = e.x + Dx(d);
            ny = e.y + Dy(d);
            const int32_t probe = inDepth ? d : AnyFacing;
            if (!fullFacing && search.Cost(nx, ny, probe, twoMode ? mode : 1) < e.cost + StepEstimate) continue;
            cost = VehicleMoveCost(search, vehicle, e.x, e.y, d);
        }
        if (cost <= 0) continue;
        int32_t facing = AnyFacing;
        if (inDepth) {
            facing = d;
            if (IsReverse(m)) {
                // The hull looks against the direction of travel: for facing 1 and move 4, d is 3
                // and the new facing 0. A cost of 40 becomes 80, then 90 with the side move's
                // extra, which is not doubled.
                cost *= 2;
                facing = (d + 3) % 6;
            }
            if (m != 2 && m != 5) cost += SideMoveExtra;
        }
        const int32_t total = e.cost + cost;
        PushSearchState(search, {nx, ny, facing, twoMode ? mode : 0},
                        IntoCurrent(search, total, nx, ny, threshold, estimate), total, m, e.moves, limit, sevenMoves);
    }
    if (inDepth && straightOnly) {
        // A turn whose cost is below 0 (a standing body on the hex) is not made: each one would be cheaper than the
        // last, and the search would circle between the facings.
        const int32_t turn = VehicleMoveCost(search, vehicle, e.x, e.y, AnyFacing);
        if (turn >= 0) {
            const int32_t total = e.cost + turn;
            const bool current = IntoCurrent(search, total, e.x, e.y, threshold, estimate);
            PushSearchState(search, {e.x, e.y, (f + 5) % 6, 0}, current, total, TurnLeftMove, e.moves, limit,
                            sevenMoves);
            PushSearchState(search, {e.x, e.y, (f + 1) % 6, 0}, current, total, TurnRightMove, e.moves, limit,
                            sevenMoves);
        }
    }
}

bool CountExpansion(tpathsearch& search) {
    // The count goes up before the pop, so a call that finds nothing to pop counts too. aborted is
    // what tells a search broken off at the limit from one that ran out of states.
    if (++search.expansions > tpathsearch::ExpansionLimit) {
        search.aborted = 1;
        return false;
    }
    return true;
}

}  // namespace

// Returns 0 for no traffic, the state itself for one body and -1 for several. counts is filled
// only in the last case; for a single body it stays zero.
int32_t VehicleOccupantState(int32_t x, int32_t y, OccupantCounts& counts) {
    counts = OccupantCounts{};
    if (!world::IsHexOnMap(x, y)) return 0;
    const world::tmapcell& cell = world::MapCell(x, y);
    int32_t state = cell.occupant != nullptr ? cell.occupant->state : 0;
    if (cell.neighbourBits == 0) return state;
    bool met = false;
    for (int32_t d = 0; d < 6; ++d) {
        if ((cell.neighbourBits & (1u << d)) == 0) continue;
        const int32_t nx = x + Dx(d);
        const int32_t ny = y + Dy(d);
        if (!world::IsHexOnMap(nx, ny)) continue;
        const world::tmapobject* other = world::MapCell(nx, ny).occupant;
        if (other == nullptr) continue;
        // State 0 means nothing found yet, so the first body met is only held in state. A second
        // one makes the code count the held state and then its own: an empty hex with one moving
        // and one waiting neighbour ends as -1 with one of each.
        if (state == 0 && !met) {
            state = other->state;
            continue;
        }
        if (!met) {
            Count(counts, state);
            met = true;
        }
        Count(counts, other->state);
    }
    return met ? -1 : state;
}

// A positive result is the step's cost with traffic; 0 means the step cannot be made, and -1 that
// a standing body bars it.
int32_t VehicleMoveCost(const tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t d) {
    if (!world::IsHexOnMap(x, y)) return 0;
    const int32_t type = vehicle.movementType;
    const int32_t tx = x + Dx(d);
    const int32_t ty = y + Dy(d);
    if (vehicle.vehicleType == world::VehicleType::Behemoth) {
        int32_t s = world::BehemothStepCost(&vehicle, x, y, type, d);
        // All seven hexes of the body must be able to take the step, and the dearest sets the
        // price: 30 in the middle and 45 on one side cost 45. A neighbour off the map, or one with
        // cost 0, ends the loop with no step.
        for (int32_t i = 0; i < 6 && s > 0; ++i) {
            const int32_t nx = x + Dx(i);
            const int32_t ny = y + Dy(i);
            const int32_t s2 = world::IsHexOnMap(nx, ny) ? world::BehemothStepCost(&vehicle, nx, ny, type, d) : 0;
            s = s2 == 0 ? 0 : std::max(s, s2);
        }
        if (s == 0) return 0;
        // The body after the step: the hex it comes to and the six around it.
        for (int32_t i = -1; i < 6; ++i) {
            const int32_t bx = i < 0 ? tx : tx + Dx(i);
            const int32_t by = i < 0 ? ty : ty + Dy(i);
            if (!world::IsHexOnMap(bx, by)) continue;
            // The penalties add up from hex to hex, so traffic reported on two of the body's hexes
            // is charged twice.
            s = WithTrafficPenalty(search, vehicle, s, bx, by);
            if (s < 0) return -1;
        }
        return s;
    }
    const int32_t s = search.clearing != 0 ? world::ClearingStepCost(&vehicle, x, y, type, vehicle.dir, d)
                                           : world::VehicleStepCost(x, y, d, type);
    if (s == 0) return 0;
    return WithTrafficPenalty(search, vehicle, s, tx, ty);
}

// Averages the step in direction d from the hex behind with the straight step back. A refused part
// is returned as it is and refuses the whole move. Parts of 40 and 25 give 32, which ExpandMoves
// then doubles to 64.
int32_t LongVehicleReverseCost(const tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y,
                               int32_t d, int32_t f) {
    const int32_t a = VehicleMoveCost(search, vehicle, x - Dx(f), y - Dy(f), d);
    if (a <= 0) return a;
    const int32_t r = VehicleMoveCost(search, vehicle, x, y, (f + 3) % 6);
    if (r <= 0) return r;
    return (a + r) / 2;
}

bool ExpandVehicleState(tpathsearch& search, world::tvehicle& vehicle, int32_t threshold, bool estimate,
                        bool fullFacing) {
    if (!CountExpansion(search)) return false;
    Entry e;
    if (!PopSearchState(search, e)) return false;
    ExpandMoves(search, vehicle, e, threshold, estimate, fullFacing, false);
    return true;
}

bool ExpandTwoModeState(tpathsearch& search, world::tvehicle& vehicle, int32_t threshold, bool estimate,
                        bool fullFacing) {
    if (!CountExpansion(search)) return false;
    Entry e;
    if (!PopSearchState(search, e)) return false;
    const bool inDepth = e.moves < search.facingDepthLimit;
    {
        // Modes 1 and 2 map to movement types 5 and 6. Beyond the facing depth, without full
        // facing, type 6 serves for both.
        const uint8_t type = !fullFacing && !inDepth ? TracksMovement : static_cast<uint8_t>(e.mode + 4);
        MovementTypeFor during(vehicle, type);
        ExpandMoves(search, vehicle, e, threshold, estimate, fullFacing, true);
    }
    if (fullFacing || inDepth) {
        const int32_t total = e.cost + ModeChangeCost;
        // 3 - mode swaps 1 and 2, so a state must hold one of these two. Hex and facing stay as
        // they are.
        PushSearchState(search, {e.x, e.y, e.facing, 3 - e.mode},
                        IntoCurrent(search, total, e.x, e.y, threshold, estimate), total, ModeChangeMove, e.moves,
                        PackingLimit(fullFacing), !fullFacing);
    }
    return true;
}

void RunVehiclePass(tpathsearch& search, world::tvehicle& vehicle, int32_t threshold, bool estimate, bool fullFacing) {
    while (ExpandVehicleState(search, vehicle, threshold, estimate, fullFacing)) {
    }
}

void RunTwoModePass(tpathsearch& search, world::tvehicle& vehicle, int32_t threshold, bool estimate, bool fullFacing) {
    while (ExpandTwoModeState(search, vehicle, threshold, estimate, fullFacing)) {
    }
}

}  // namespace sim

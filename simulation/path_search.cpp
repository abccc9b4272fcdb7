/*
 * Finds the first moves of an object's path by expanding states from two buckets split by a cost
 * threshold. An entry point sets options in the shared record, lets the goal set-up reset and
 * paint the tables, then runs passes, swapping the buckets and raising the threshold between them.
 * A pass pops states, prices their neighbours and pushes them into the current or the deferred
 * bucket, while PushSearchState tracks the best goal score and its packed moves. Set-up must
 * precede the first pass, because the reset picks the table layout that all later indexing relies
 * on.
 */
#include "simulation/path_search.h"

#include <algorithm>

#include "simulation/auto_choice.h"
#include "simulation/delayed_events.h"
#include "simulation/goal_maps.h"
#include "simulation/sim_hooks.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"
#include "world/step_costs.h"

namespace sim {
namespace {

using Entry = tpathsearch::Entry;

// Zero-initialised: no search reads it before its reset.
tpathsearch pathSearchRecord;

constexpr int32_t StepEstimate = 25;  // cost units per hex of the distance estimate and of the neighbour probe
constexpr int32_t GoalByteWeight = 5;
constexpr int32_t FlatSearchCharge = 1000;
constexpr uint8_t McMoveTaskKind = 2;
constexpr int32_t RetreatLimit = 750;
constexpr uint8_t StandingState = world::TrafficState::Standing;
constexpr uint32_t HidingActivity = 43;

// Walker directions in the order they are tried.
constexpr int32_t WalkerDirections[6] = {0, 5, 1, 3, 2, 4};

// Only the leading cells that the chosen layout uses are filled. The rest of both arrays keeps
// values from earlier searches, so a reader has to index through the layout that was reset.
void FillTables(tpathsearch& search, int32_t goalCells, int32_t costCells) {
    std::fill_n(search.goalDistance, goalCells, tpathsearch::NoGoal);
    std::fill_n(search.cost, costCells, tpathsearch::Unreached);
}

// Leaves bestMoves alone: it means something only once bestScore has dropped below NoScore. The
// options (pushThrough, clearing, facingDepthLimit) and immediateTarget are not touched either, so
// each entry point has to manage those it depends on.
void ResetSearchCommon(tpathsearch& search, SearchLayout layout) {
    // Both tops name the next free slot. The low bucket therefore holds lowTop - 1 entries and the
    // high one OpenSlots - highTop, and these two starting values mean empty.
    search.lowTop = 1;
    search.highTop = tpathsearch::OpenSlots;
    search.phase = 1;
    search.bestScore = tpathsearch::NoScore;
    search.layout = layout;
    search.aborted = 0;
    search.expansions = 0;
    search.pushes = 0;
}

// The heap of a bucket: heap place k (1 the root) of the low bucket is slot k, of the high bucket the k-th slot
// from the last one.
bool CheaperEntry(const Entry& a, const Entry& b) {
    return a.cost != b.cost ? a.cost < b.cost : a.order > b.order;
}

Entry& HeapEntry(tpathsearch& search, bool low, int32_t place) {
    return search.entries[low ? place : tpathsearch::OpenSlots + 1 - place];
}

// Moves a hole upward instead of swapping: the new entry is copied out first, since its slot is
// overwritten as soon as a dearer parent comes down. From place 5 the parents looked at are 2 and
// then 1.
void SiftUp(tpathsearch& search, bool low, int32_t place) {
    const Entry moving = HeapEntry(search, low, place);
    while (place > 1) {
        const int32_t parent = place / 2;
        const Entry& above = HeapEntry(search, low, parent);
        if (!CheaperEntry(moving, above)) break;
        HeapEntry(search, low, place) = above;
        place = parent;
    }
    HeapEntry(search, low, place) = moving;
}

// `size` is the number of entries left after the removal, with the former last entry already
// sitting at the root.
void SiftDown(tpathsearch& search, bool low, int32_t size) {
    const Entry moving = HeapEntry(search, low, 1);
    int32_t place = 1;
    for (;;) {
        int32_t child = 2 * place;
        if (child > size) break;
        // The test against `size` comes first so that a last parent with a single child never
        // compares it with a slot outside the heap.
        if (child < size && CheaperEntry(HeapEntry(search, low, child + 1), HeapEntry(search, low, child))) ++child;
        const Entry& below = HeapEntry(search, low, child);
        if (!CheaperEntry(below, moving)) break;
        HeapEntry(search, low, place) = below;
        place = child;
    }
    HeapEntry(search, low, place) = moving;
}

// The deferred entries become the current bucket. The bucket just worked through then receives
// whatever the next pass defers.
void FlipSearchPhase(tpathsearch& search) {
    search.phase = search.phase == 1 ? 0 : 1;
}

bool InGroupMoveTask(const world::tmapobject& object) {
    return object.taskHandle != 0 && CurrentSimHooks().McTaskKind(object.taskHandle) == McMoveTaskKind;
}

// Sixteen bits hold four moves, so a seven-move code loses its fifth to seventh move here. The -1
// has to bypass the mask, or "no path" would turn into the move code 0xFFFF.
int32_t CutTo16Bits(int32_t result) {
    return result == -1 ? -1 : result & 0xFFFF;
}

void ChargeBudget(const tpathsearch& search) {
    PathSearchBudget -= search.expansions + FlatSearchCharge;
}

bool IsTwoMode(const world::tvehicle& vehicle) {
    return vehicle.movementType == 5 || vehicle.movementType == 6;
}

// The goal set-up by the object's size; false for an object that does not search. A vehicle of `unitSize` 5 that
// makes way searches as the other vehicles do.
bool SetUpSearchGoals(tpathsearch& search, world::tmapobject& object) {
    // Sizes 1 and 2 are treated as walkers without looking at the type; sizes 3 to 5 must also be
    // vehicles. RunSearchPass has to pick the same family, because a pass indexes the tables in
    // the layout that this set-up chose.
    if (object.unitSize == 1 || object.unitSize == 2) {
        SetUpWalkerGoals(search, object);
        return true;
    }
    world::tvehicle* vehicle = world::As<world::tvehicle>(&object);
    if (vehicle == nullptr || object.unitSize < 3 || object.unitSize > 5) return false;
    if (IsTwoMode(*vehicle)) {
        SetUpTwoModeGoals(search, *vehicle);
    } else {
        SetUpVehicleGoals(search, *vehicle);
    }
    return true;
}

void RunSearchPass(tpathsearch& search, world::tmapobject& object, int32_t threshold, bool estimate, bool fullFacing) {
    world::tvehicle* vehicle = world::As<world::tvehicle>(&object);
    if (object.unitSize <= 2 || vehicle == nullptr) {
        RunWalkerPass(search, object, threshold, estimate);
    } else if (IsTwoMode(*vehicle)) {
        RunTwoModePass(search, *vehicle, threshold, estimate, fullFacing);
    } else {
        RunVehiclePass(search, *vehicle, threshold, estimate, fullFacing);
    }
}

// Remembers on the vehicle whether this search modelled facing all the way. WantsFullFacing reads
// it next time and then tolerates a longer distance, which keeps a vehicle near the boundary from
// switching form at every search.
void SetTreeFlag(const tpathsearch& search, world::tmapobject& object) {
    if (world::tvehicle* vehicle = world::As<world::tvehicle>(&object))
        vehicle->treeFlag = search.facingDepthLimit == tpathsearch::FullFacingDepth;
}

// Whether the occupant of an 'M' order's hex holds it: standing there, heading there itself or posted there.
bool HexIsHeld(const world::OrderNode& order) {
    if (!world::IsHexOnMap(order.x, order.y)) return false;
    const world::tmapobject* occupant = world::MapCell(order.x, order.y).occupant;
    if (occupant == nullptr) return false;
    if (occupant->state == StandingState) return true;
    const world::OrderNode* own = occupant->orders;
    if (own != nullptr && own->letter == 'M' && own->x == order.x && own->y == order.y) return true;
    return occupant->postX == order.x && occupant->postY == order.y;
}

}  // namespace

tpathsearch& PathSearch() {
    return pathSearchRecord;
}

void ResetWalkerSearch(tpathsearch& search) {
    ResetSearchCommon(search, SearchLayout::Walker);
    constexpr int32_t cells = tpathsearch::Columns * tpathsearch::Rows;
    FillTables(search, cells, cells);
    search.goalMarked = 1;
}

void ResetVehicleSearch(tpathsearch& search) {
    ResetSearchCommon(search, SearchLayout::Vehicle);
    constexpr int32_t cells = tpathsearch::Columns * tpathsearch::Rows * tpathsearch::Facings;
    FillTables(search, cells, cells);
}

// Costs are kept for each mode but goal bytes are not, so a painted goal counts in whichever mode
// the vehicle reaches it.
void ResetTwoModeSearch(tpathsearch& search) {
    ResetSearchCommon(search, SearchLayout::TwoMode);
    constexpr int32_t cells = tpathsearch::Columns * tpathsearch::Rows * tpathsearch::Facings;
    FillTables(search, cells, cells * tpathsearch::Modes);
}

// Moves must be nonzero, since a zero group reads as free. Appending 5 to 0x32 tries 0x10, then
// finds 0x32 below 0x100 and gives 0x532. With four groups, 0x1234 is below none of the tried
// values and comes back unchanged, so longer paths keep their first moves.
int32_t AppendMove(int32_t parentMoves, int32_t move, int32_t limit, bool sevenMoves) {
    if (parentMoves >= limit) return parentMoves;
    if (parentMoves == 0) return move;
    int32_t group = 0x10;
    const int32_t groups = sevenMoves ? 6 : 3;
    for (int32_t i = 0; i < groups; ++i, group <<= 4) {
        if (parentMoves < group) return parentMoves + move * group;
    }
    return parentMoves;
}

void PushSearchState(tpathsearch& search, const SearchState& state, bool current, int32_t cost, int32_t move,
                     int32_t parentMoves, int32_t limit, bool sevenMoves) {
    const int32_t moves = AppendMove(parentMoves, move, limit, sevenMoves);
    const int32_t costIndex = search.CostIndex(state.x, state.y, state.facing, state.mode);
    // Unreached cells hold 0x7FFF, so a cost of 32,767 or more is also turned away here. That
    // keeps the later cast to 16 bits lossless.
    if (cost >= search.cost[costIndex]) return;
    const uint8_t goal = search.goalDistance[search.GoalIndex(state.x, state.y, state.facing)];
    if (goal != tpathsearch::NoGoal) {
        // A state of cost 100 on goal byte 4 scores 120 and loses to an exact goal reached at 115.
        const int32_t score = cost + GoalByteWeight * goal;
        if (score < search.bestScore) {
            search.bestScore = score;
            search.bestMoves = moves;
        }
        // An exact goal ends the path, so it is neither queued nor entered in the cost table. A
        // later, cheaper arrival is still compared with bestScore.
        if (goal == 0) return;
    }
    // "Current" means the low bucket in phase 1 and the high one in phase 0. A deferred state goes
    // to the opposite bucket.
    const bool low = current == (search.phase == 1);
    // For the high bucket the free slot is turned into a heap place: when it is empty, highTop is
    // OpenSlots, which gives place 1.
    const int32_t place = low ? search.lowTop++ : tpathsearch::OpenSlots + 1 - search.highTop--;
    Entry& slot = HeapEntry(search, low, place);
    slot.x = static_cast<int16_t>(state.x);
    slot.y = static_cast<int16_t>(state.y);
    slot.facing = static_cast<uint8_t>(state.facing);
    slot.mode = static_cast<uint8_t>(state.mode);
    slot.moves = moves;
    slot.cost = cost;
    slot.order = ++search.pushes;
    SiftUp(search, low, place);
    const auto stored = static_cast<int16_t>(cost);
    search.cost[costIndex] = stored;
    // The facing-6 cell takes the cost of the latest accepted push on the hex, not the lowest:
    // after 100 at facing 2 and 120 at facing 3 it reads 120.
    if (search.layout == SearchLayout::Vehicle) {
        search.Cost(state.x, state.y, 6) = stored;
    } else if (search.layout == SearchLayout::TwoMode) {
        search.Cost(state.x, state.y, 6, 1) = stored;
        search.Cost(state.x, state.y, 6, 2) = stored;
    }
}

// The caller's entry is also overwritten by skipped entries, so its contents mean nothing when the
// answer is false.
bool PopSearchState(tpathsearch& search, Entry& entry) {
    for (;;) {
        if (CurrentBucketEmpty(search)) return false;
        const bool low = search.phase == 1;
        const int32_t size = low ? search.lowTop - 1 : tpathsearch::OpenSlots - search.highTop;
        entry = HeapEntry(search, low, 1);
        HeapEntry(search, low, 1) = HeapEntry(search, low, size);
        if (low) {
            --search.lowTop;
        } else {
            ++search.highTop;
        }
        if (size > 1) SiftDown(search, low, size - 1);
        // A cheaper push lowers the table but leaves the old entry in the heap. An entry whose
        // cost no longer matches the table is such a leftover and is dropped here.
        if (entry.cost == search.Cost(entry.x, entry.y, entry.facing, entry.mode)) return true;
    }
}

bool CurrentBucketEmpty(const tpathsearch& search) {
    return search.phase == 1 ? search.lowTop == 1 : search.highTop == tpathsearch::OpenSlots;
}

int32_t OccupantState(const world::tmapobject& object, int32_t x, int32_t y) {
    if (!world::IsHexOnMap(x, y)) return 0;
    const world::tmapobject* occupant = world::MapCell(x, y).occupant;
    if (occupant == nullptr) return 0;
    if (occupant->activity == HidingActivity && world::SideTeam[occupant->side] != world::SideTeam[object.side])
        return 0;
    return occupant->state;
}

// With a foot cost of 30 and a stateValue of 10, a moving occupant makes the step 40, a waiting
// one 60 and a standing one 3,110. Without pushThrough a standing occupant closes the hex, as 0
// means impassable to the caller.
uint16_t WalkerStepCost(const tpathsearch& search, const world::tmapobject& object, int32_t x, int32_t y, int32_t d) {
    if (!world::IsHexOnMap(x, y)) return 0;
    const auto s = static_cast<uint32_t>(world::FootStepCost(x, y, d));
    if (s == 0) return 0;
    const auto nervousness = static_cast<uint32_t>(object.stateValue);
    switch (OccupantState(object, x, y)) {
        case world::TrafficState::Moving:
        case world::TrafficState::IdleGivingWay: return static_cast<uint16_t>(s + nervousness);
        case world::TrafficState::BlockedWaiting: return static_cast<uint16_t>(s + 3 * nervousness);
        case world::TrafficState::Standing:
            return search.pushThrough != 0 ? static_cast<uint16_t>(s + 8 * nervousness + 3000) : 0;
        default: return static_cast<uint16_t>(s);
    }
}

bool ExpandWalkerState(tpathsearch& search, const world::tmapobject& object, int32_t threshold, bool estimate) {
    // Counted before the pop, so the call that finds the bucket empty counts too. Every pass thus
    // adds one to the expansions that ChargeBudget later takes off.
    if (++search.expansions > tpathsearch::ExpansionLimit) {
        search.aborted = 1;
        return false;
    }
    Entry e;
    if (!PopSearchState(search, e)) return false;
    const int32_t limit = world::MicroLogicParams.minPlan;
    for (int32_t d : WalkerDirections) {
        const int32_t nx = e.x + world::HexDx[static_cast<size_t>(d)];
        const int32_t ny = e.y + world::HexDy[static_cast<size_t>(d)];
        // A neighbour already reached within 25 of this cost could gain only from a step cheaper
        // than 25, so it is not priced: from cost 100, 125 is skipped and 126 is tried. Off-map
        // neighbours read as unreached in the padding and are refused by WalkerStepCost instead.
        if (search.cost[tpathsearch::HexIndex(nx, ny)] <= e.cost + StepEstimate) continue;
        const int32_t s = WalkerStepCost(search, object, nx, ny, d);
        if (s <= 0) continue;
        const int32_t cost = e.cost + s;
        // The estimate only decides which bucket the state enters. The stored cost stays the real
        // one, so scores and table comparisons are unaffected by it.
        const int32_t guess =
            estimate ? cost + search.heuristicWeight * world::HexDistance(nx, ny, search.goalX, search.goalY) : cost;
        // Directions start at 0, hence d + 1: a packed move of 0 would look like no move.
        PushSearchState(search, {nx, ny, 6, 0}, guess <= threshold, cost, d + 1, e.moves, limit, false);
    }
    return true;
}

void RunWalkerPass(tpathsearch& search, const world::tmapobject& object, int32_t threshold, bool estimate) {
    while (ExpandWalkerState(search, object, threshold, estimate)) {
    }
}

int32_t FindPath(world::tmapobject& object, int32_t limit) {
    tpathsearch& search = PathSearch();
    world::tvehicle* vehicle = world::As<world::tvehicle>(&object);
    search.goalMarked = 0;
    search.pushThrough = InGroupMoveTask(object) ? 1 : 0;
    search.facingDepthLimit = tpathsearch::LimitedFacingDepth;
    search.clearing = vehicle != nullptr && object.shotKind == 12 ? 1 : 0;
    if (!SetUpSearchGoals(search, object)) return -1;
    // A clearing vehicle gets full facing whatever its distance; the distance rule further down
    // applies only to objects that push through.
    if (search.clearing != 0) search.facingDepthLimit = tpathsearch::FullFacingDepth;

    const world::OrderNode* order = object.orders;
    const uint8_t letter = order != nullptr ? order->letter : ' ';
    if (order != nullptr) {
        const world::tmapobject* target = order->target.get();
        // The order's own target replaces the goal point left by the set-up. That point steers the
        // estimate and the checks below, while the painted goal bytes decide where a path may end.
        if ((letter == 'A' || letter == 'E') && target != nullptr) {
            search.goalX = target->x;
            search.goalY = target->y;
        } else if (letter == 'Q' || letter == 's' || letter == '|') {
            search.goalX = order->x;
            search.goalY = order->y;
        } else if (letter == '{') {
            limit = RetreatLimit;
            // No retreat hex: nothing to do, and the retreat, which needs a plan, drops.
            if (search.goalX == 0 && search.goalY == 0) return 0;
        }
    }
    const int32_t distance = world::HexDistance(object.x, object.y, search.goalX, search.goalY);
    if (search.pushThrough != 0 && WantsFullFacing(object, distance))
        search.facingDepthLimit = tpathsearch::FullFacingDepth;

    // These refusals come before any pass, so they leave PathSearchBudget uncharged.
    if (!world::IsHexOnMap(search.goalX, search.goalY)) return -1;
    if (world::MapCell(search.goalX, search.goalY).blocked != 0) return -1;
    if (search.goalMarked == 0 && (letter == 'C' || letter == 'N' || letter == 's')) return -1;

    const bool fullFacing = search.facingDepthLimit == tpathsearch::FullFacingDepth;
    // At distance 4 the first threshold is 125, followed by 200 and 275, unless the limit is
    // lower.
    int32_t threshold = std::min(StepEstimate * distance + StepEstimate, limit);
    for (;;) {
        RunSearchPass(search, object, threshold, true, fullFacing);
        // The flip has to precede the tests below: CurrentBucketEmpty then asks about the deferred
        // states, and an empty bucket means a higher threshold could find nothing more.
        FlipSearchPhase(search);
        if (search.bestScore <= threshold) break;
        threshold += 75;
        if (CurrentBucketEmpty(search) || threshold >= limit || search.aborted != 0) break;
        if (threshold > limit) threshold = limit;
    }
    // A goal scored above the last threshold is still accepted here, unlike in FindAutoTargetPath.
    int32_t result = search.bestScore == tpathsearch::NoScore ? -1 : search.bestMoves;
    ChargeBudget(search);
    result = CutTo16Bits(result);

    // Arrival: close to a hex that someone else holds, the move is as good as done.
    if (result != 0 && search.pushThrough == 0 && letter == 'M' &&
        (object.side == world::PlayerSide || world::PlayerSide == 0 || world::MultiplayerGame) && HexIsHeld(*order)) {
        // This also turns a failed search (-1) into 0, so an object near a held hex counts as
        // arrived even if no path to it exists. `order` cannot be null, because the letter 'M' was
        // read from it.
        const int32_t reach = object.kind == world::ObjectKind::Human ? 4 : 6;
        if (world::HexDistance(object.x, object.y, order->x, order->y) <= reach) result = 0;
    }
    SetTreeFlag(search, object);
    return result;
}

int32_t FindAutoTargetPath(world::tmapobject& object, int32_t limit) {
    tpathsearch& search = PathSearch();
    search.goalMarked = 0;
    search.clearing = 0;
    search.facingDepthLimit = tpathsearch::LimitedFacingDepth;
    search.pushThrough = 0;
    // The radii are the hexes reachable at 25 a hex: a limit of 500 gives 20. They come from the
    // limit passed in, even if it is replaced by RetreatLimit below.
    const int32_t reach = limit / StepEstimate;
    WorkRadius = reach;
    AttackRadius = object.maxRange + reach;
    if (object.maxRange > 1) {
        const int32_t level =
            world::IsHexOnMap(object.x, object.y) ? world::MapCell(object.x, object.y).heightLevel : 0;
        // Height extends the attack radius in whole hexes: level 0 adds 222 / 86 = 2 and level 10
        // adds 462 / 86 = 5.
        AttackRadius += (24 * (level + 8) + 30) / 86;
    }
    if (!SetUpSearchGoals(search, object)) return -1;
    if (search.immediateTarget != 0) {
        // No reset clears this flag, so it is lowered as it is consumed; left up, it would end the
        // next automatic search at once.
        search.immediateTarget = 0;
        return 0;
    }
    if (search.goalMarked == 0) return -1;
    if (AutoChoiceLetter == '{') limit = RetreatLimit;

    const bool fullFacing = search.facingDepthLimit == tpathsearch::FullFacingDepth;
    int32_t threshold = 0;
    for (int64_t k = 1;; ++k) {
        // Five equal steps, worked out in 64 bits so that the product cannot overflow: a limit of
        // 750 gives 150, 300, 450, 600 and 750. Finding a goal does not stop the loop, so dearer
        // states can still improve the score.
        threshold = static_cast<int32_t>(int64_t{limit} * k / 5);
        RunSearchPass(search, object, threshold, false, fullFacing);
        FlipSearchPhase(search);
        if (CurrentBucketEmpty(search) || threshold >= limit) break;
    }
    const int32_t result = CutTo16Bits(search.bestScore <= threshold ? search.bestMoves : -1);
    ChargeBudget(search);
    SetTreeFlag(search, object);
    return result;
}

int32_t FindMakeWayPath(world::tmapobject& object, int32_t limit) {
    tpathsearch& search = PathSearch();
    // Nothing of the previous search carries over: a loaded game plans as a continued one.
    search.clearing = 0;
    search.facingDepthLimit = tpathsearch::LimitedFacingDepth;
    search.pushThrough = 0;
    if (!SetUpSearchGoals(search, object)) return 0;
    for (int64_t k = 1;; ++k) {
        // Three steps: a limit of 250 gives 83, 166 and 250. This search stops at the first
        // threshold that covers its best score, and it leaves the vehicle's treeFlag as it was.
        const auto threshold = static_cast<int32_t>(int64_t{limit} * k / 3);
        RunSearchPass(search, object, threshold, false, false);
        FlipSearchPhase(search);
        if (search.bestScore <= threshold || CurrentBucketEmpty(search) || threshold >= limit) break;
    }
    const int32_t result = search.bestScore == tpathsearch::NoScore ? 0 : search.bestMoves;
    ChargeBudget(search);
    return result > 0 ? result & 0xFFFF : result;
}

bool WantsFullFacing(const world::tmapobject& object, int32_t distance) {
    const world::tvehicle* vehicle = world::As<world::tvehicle>(&object);
    if (vehicle == nullptr) return false;
    // At 20 hexes the answer is true only if the vehicle's last recorded search was a full one.
    return distance <= (vehicle->treeFlag ? 29 : 12);
}

bool WantsFullFacing(const world::tmapobject& object, const world::tmapobject& other) {
    return WantsFullFacing(object, world::ObjectDistance(object, other));
}

int32_t PathSearchDebugValue(int32_t mode, int32_t x, int32_t y) {
    if (!tpathsearch::InTable(x, y)) return 0;
    const tpathsearch& search = PathSearch();
    const int32_t hex = tpathsearch::HexIndex(x, y);
    // Computed without asking which layout is active, so a value describes the hex only while the
    // last search used the matching tables. Two-mode costs are spaced twice as wide and do not
    // line up with this index.
    const int32_t anyFacing = hex * tpathsearch::Facings + 6;
    switch (mode) {
        case 5: return search.cost[hex];
        case 6: return search.goalDistance[hex];
        case 14: return search.cost[anyFacing];
        case 15: return search.goalDistance[anyFacing];
        default: return 0;
    }
}

}  // namespace sim

// The shared path search: one search record for the whole run, which the goal painters fill and the search entry
// points run.
//
// The search is a threshold-bucketed best-first search over hexes (and, for vehicles, over hex and facing, and for
// vehicles that change between wheels and tracks also over that mode). Before each search a goal map is painted that
// gives every state a goal byte: 0 a goal (the path ends there), 1..254 an approximate goal scored at its cost plus 5
// times the byte, 255 none. The answer is not the route but the packed codes of its first moves, 4 bits a move with
// the first in the lowest bits; the object searches again once it has made them.
//
// Every order of evaluation and tie-break here is part of the game: every machine of a multiplayer game must find
// the same first moves and count the same expansions (the budget is game state). The record itself is scratch: each
// search starts from its reset and every entry point sets the settings it reads, so it is not saved. Main thread
// only; one search at a time.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// The layout the reset chose for the goal map and the cost table.
enum class SearchLayout : uint8_t { Walker, Vehicle, TwoMode };

struct tpathsearch {
    // One open entry. Walker states carry facing 6 and mode 0.
    struct Entry {
        int16_t x;
        int16_t y;
        uint8_t facing;
        uint8_t mode;
        int32_t moves;  // the first-moves code of the path that led here
        int32_t cost;   // the path cost when the entry was pushed
        int32_t order;  // the push's number in this search: of two entries of one cost the earlier is taken first
    };

    // The open list of both buckets: the low one fills upward from slot 1, the high one downward from the last slot.
    // Each bucket is a binary heap on (cost, push number) rooted at its first slot, so a bucket gives its entries
    // cheapest first and a state is expanded once at the cost at which it settles, not again at every cheaper
    // cost a less ordered walk would find later.
    // One search pushes the start and at most seven states per expansion (six moves and a mode change), so
    // 1 + 9 x 36,001 slots never run out and the buckets never meet.
    static constexpr int32_t OpenSlots = 1 + 9 * 36001;
    // Expansions of one search; the next one sets `aborted`.
    static constexpr int32_t ExpansionLimit = 36000;
    static constexpr int32_t NoScore = 0x7FFF;
    static constexpr int16_t Unreached = 0x7FFF;
    static constexpr uint8_t NoGoal = 255;
    static constexpr int32_t LimitedFacingDepth = 0x1000000;
    static constexpr int32_t FullFacingDepth = 0x7FFFFFFF;
    // The tables are indexed by column and row of the largest grid with one padding cell on each side, which keeps
    // the probe of a neighbour of an edge hex inside the table; the padding stays unreached and without goal.
    static constexpr int32_t Columns = 261 + 2;
    static constexpr int32_t Rows = 200 + 2;
    static constexpr int32_t Facings = 7;
    static constexpr int32_t Modes = 2;

    Entry entries[OpenSlots + 1];  // slot 0 unused
    int32_t lowTop;
    int32_t highTop;
    uint8_t phase;  // 1: the low bucket is the current one
    int32_t bestScore;
    int32_t bestMoves;
    int32_t goalX;
    int32_t goalY;
    int32_t heuristicWeight;
    uint8_t aborted;
    uint8_t goalMarked;
    uint8_t pushThrough;
    uint8_t immediateTarget;
    int32_t expansions;
    int32_t facingDepthLimit;
    int32_t pushes;  // the entries pushed in this search, which number them
    // A vehicle that pushes through destroyable environment (shot kind 12) steps at the clearing cost.
    uint8_t clearing;
    SearchLayout layout;
    uint8_t goalDistance[Columns * Rows * Facings];
    int16_t cost[Columns * Rows * Facings * Modes];

    // The cells of a state in the current layout; (x, y) within one cell of the grid. Facing 0..6 (6 any facing) and
    // mode 1 or 2 matter only in the layouts that have them.
    static int32_t HexIndex(int32_t x, int32_t y) { return (x + 1) * Rows + (y + 1); }
    static bool InTable(int32_t x, int32_t y) { return x >= -1 && x <= 261 && y >= -1 && y <= 200; }
    int32_t GoalIndex(int32_t x, int32_t y, int32_t facing) const {
        return layout == SearchLayout::Walker ? HexIndex(x, y) : HexIndex(x, y) * Facings + facing;
    }
    int32_t CostIndex(int32_t x, int32_t y, int32_t facing, int32_t mode) const {
        switch (layout) {
            case SearchLayout::Walker: return HexIndex(x, y);
            case SearchLayout::Vehicle: return HexIndex(x, y) * Facings + facing;
            case SearchLayout::TwoMode: return (HexIndex(x, y) * Facings + facing) * Modes + (mode - 1);
        }
        return 0;
    }
    uint8_t& Goal(int32_t x, int32_t y, int32_t facing = 6) { return goalDistance[GoalIndex(x, y, facing)]; }
    int16_t& Cost(int32_t x, int32_t y, int32_t facing = 6, int32_t mode = 1) {
        return cost[CostIndex(x, y, facing, mode)];
    }
};

// The one search record of the run.
tpathsearch& PathSearch();

// ---- Resets: the goal set-up runs the one that matches the object before painting. Each empties both buckets,
// clears the best score, the abort and the expansion count and fills its layout's tables (unreached, no goal); the
// walker reset also marks the goal map prepared.
void ResetWalkerSearch(tpathsearch& search);
void ResetVehicleSearch(tpathsearch& search);
void ResetTwoModeSearch(tpathsearch& search);

// ---- The open list
struct SearchState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t facing = 6;
    int32_t mode = 0;
};
// The first-moves code of a path that extends the parent's by one move: while the parent's code is below the limit
// the move goes into the next free 4-bit group, of four (walkers, and vehicles with facing modelled all the way) or
// of seven (`sevenMoves`, the other vehicle searches).
int32_t AppendMove(int32_t parentMoves, int32_t move, int32_t limit, bool sevenMoves);
// Pushes a state with its cost into the current bucket (`current`) or the other one, unless its cost table entry is
// not above the cost; a state on a goal byte is scored first, and one on a goal (byte 0) is not pushed. `limit` and
// `sevenMoves` are the packing of AppendMove. A vehicle state also stores its cost at facing 6 of its hex (of both
// modes for a two-mode state).
void PushSearchState(tpathsearch& search, const SearchState& state, bool current, int32_t cost, int32_t move,
                     int32_t parentMoves, int32_t limit, bool sevenMoves);
// The cheapest live entry of the current bucket (of equal costs the one pushed first), skipping those a cheaper
// push superseded; false when it is empty.
bool PopSearchState(tpathsearch& search, tpathsearch::Entry& entry);
bool CurrentBucketEmpty(const tpathsearch& search);

// ---- Walkers (`unitSize` 1 and 2)
// The traffic state of the hex's occupant as the walker sees it: 0 none, and 0 for a hiding occupant (activity 43)
// of another team; else the occupant's `state`.
int32_t OccupantState(const world::tmapobject& object, int32_t x, int32_t y);
// Stepping into hex (x, y) in direction d: 0 off the map or impassable, else the foot cost with the penalty of the
// occupant's traffic state, a 16-bit sum.
uint16_t WalkerStepCost(const tpathsearch& search, const world::tmapobject& object, int32_t x, int32_t y, int32_t d);
// Expands one state of the current bucket; false when the bucket is empty or the expansion limit is hit.
bool ExpandWalkerState(tpathsearch& search, const world::tmapobject& object, int32_t threshold, bool estimate);
void RunWalkerPass(tpathsearch& search, const world::tmapobject& object, int32_t threshold, bool estimate);

// ---- Vehicles (`unitSize` 3 to 5). A vehicle state has a facing; its moves are relative to it: 2 ahead, 1 and 3
// ahead to the left and right (+10), 5 straight back, 4 and 6 back to the side (reverse: twice the cost, the side
// ones +10), 7 and 8 turns on the spot for a vehicle that only goes straight, 10 a change between wheels and tracks.
// The facing is modelled while the state's first moves are below `facingDepthLimit`: all the way (the full form,
// four moves packed) or for the first seven moves (the limited form); beyond it the six moves step in fixed
// directions at facing 6 and plain cost.

// The counted occupants of a hex where several meet (VehicleOccupantState -1).
struct OccupantCounts {
    int32_t moving = 0;
    int32_t waiting = 0;
    int32_t idle = 0;
    int32_t standing = 0;
};
// The traffic state of a hex as a vehicle sees it: its occupant's, or that of a neighbour's occupant whose body
// reaches into it (the cell's neighbour bits); -1 when two or more meet there, with their states counted.
int32_t VehicleOccupantState(int32_t x, int32_t y, OccupantCounts& counts);
// A vehicle's step from (x, y) in direction d (6: turning on the spot) with the penalty of the hex it comes to: 0
// impassable, -1 a standing occupant in the way. A Behemoth's seven-hex body is costed and penalised hex by hex.
int32_t VehicleMoveCost(const tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t d);
// A reverse of a vehicle of `unitSize` 4 at (x, y) facing f in direction d: the mean (truncated) of the step from
// the hex behind in d and of the step straight back; 0 or -1 when either is.
int32_t LongVehicleReverseCost(const tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y,
                               int32_t d, int32_t f);
// Expand one state of the current bucket; false when it is empty or the expansion limit is hit.
bool ExpandVehicleState(tpathsearch& search, world::tvehicle& vehicle, int32_t threshold, bool estimate,
                        bool fullFacing);
bool ExpandTwoModeState(tpathsearch& search, world::tvehicle& vehicle, int32_t threshold, bool estimate,
                        bool fullFacing);
void RunVehiclePass(tpathsearch& search, world::tvehicle& vehicle, int32_t threshold, bool estimate, bool fullFacing);
void RunTwoModePass(tpathsearch& search, world::tvehicle& vehicle, int32_t threshold, bool estimate, bool fullFacing);
// The vehicles' set-ups by the head order; a vehicle that changes between wheels and tracks starts in the mode of
// its `movementType`.
void SetUpVehicleGoals(tpathsearch& search, world::tvehicle& vehicle);
void SetUpTwoModeGoals(tpathsearch& search, world::tvehicle& vehicle);

// ---- Entry points. Each answers -1 (no path), 0 (nothing to do) or the first-moves code cut to 16 bits, and
// charges PathSearchBudget with its expansions plus 1,000 when it searched.
// The search for the head order, with limit 32,000 from order execution.
int32_t FindPath(world::tmapobject& object, int32_t limit);
// The search of the automatic behaviours (head order '/', '^' or '~'), limit `MAX_JOB`: 0 when a target can be
// attacked from where the object stands.
int32_t FindAutoTargetPath(world::tmapobject& object, int32_t limit);
// The search of an object that steps out of a mover's way (head order '>'), limit 250: 0 when no goal was reached.
int32_t FindMakeWayPath(world::tmapobject& object, int32_t limit);

// Whether a vehicle's search should model its facing all the way at this distance from its goal: from 12 hexes, and
// kept up to 29 once its last search did. False for anything but a vehicle.
bool WantsFullFacing(const world::tmapobject& object, int32_t distance);
bool WantsFullFacing(const world::tmapobject& object, const world::tmapobject& other);

// The debug overlay's value of a hex: mode 5 and 6 the walker cost and goal byte, 14 and 15 the vehicle ones at
// facing 6; 0 for any other mode and off the tables.
int32_t PathSearchDebugValue(int32_t mode, int32_t x, int32_t y);

}  // namespace sim

// The move task McMove (kind 2): it leads its members along a path of waypoints (the slot's pair list, waypoint k
// the k-th pair, k from 1). Each member walks from waypoint to waypoint with a move order and leaves the task at the
// last one; optionally the group keeps together (members that run ahead wait for the slowest) and waits at every
// waypoint for all. It also clears the way: a member stuck behind something has the group move on, or attacks or
// boards what blocks it, and a unit that bumps into a member asks the task to step aside. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ai/task_table.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"

namespace ai {

// The room of a path: a loaded path holds at most this many waypoints, so a longer one is cut at creation.
inline constexpr int32_t McMovePathCapacity = 200;

// The options' numbers (mc_move_...).
enum McMoveOption : int32_t {
    McMoveWait = 1,         // keep together; the value is the waiting margin (1 means 4)
    McMoveThrough = 2,      // a waypoint counts only on its own hex
    McMoveWaitWp = 3,       // wait at each waypoint for all members
    McMoveDontShoot = 4,    // no attack on an enemy in the way
    McMoveDontCapture = 5,  // no boarding of an unmanned vehicle in the way
    McMoveAgressive = 6,    // aggressive move orders ('a') instead of plain ones ('M')
    McMoveOwnStuck = 7,     // a member stuck without a visible cause is left alone
};

// A member's state.
enum McMoveMemberState : uint8_t {
    McMoveNew = 0,
    McMoveMoving = 1,
    McMoveArrived = 2,    // at the last waypoint
    McMoveWaitGroup = 3,  // ran ahead, waits for the slowest
    McMoveWaitPoint = 4,  // waits at a waypoint
    McMoveFinished = 10,
};

// One member position's record.
struct McMoveRecord {
    int16_t waypoint = 0;  // the waypoint the member heads for
    uint8_t state = McMoveNew;
    int16_t distance = 0;  // hexes to that waypoint when last measured
    uint8_t ready = 0;
};

struct McMoveState final : McKindState {
    std::array<McMoveRecord, McListCapacity> records{};
    int32_t stuckUnit = 0;  // a member found stuck since the last step; 0 none
    int16_t furthest = 0;   // the highest waypoint any member has headed for
    int16_t margin = 0;     // hexes a member may run ahead of the slowest

    void Hash(core::StateHasher& hasher) const override;
};

// What the search around a stuck member found.
struct McMoveBlocker {
    enum class Kind : uint8_t { None, Friend, Enemy } kind = Kind::None;
    world::tmapobject* object = nullptr;
};

// The move state of the slot, or null when the slot holds no move task or has none yet.
McMoveState* McMoveStateOf(int32_t slot);

// The creation's set-up, after the members, the path and the options: a path above 200 waypoints keeps the first
// 200 (the run-time fault "McMove path longer than 200 waypoints."); the stuck unit 0; option 3 set when option 1 is
// above 0; a record per member with waypoint 1 and the ready flag; every member's orders cleared.
void McSetUpMove(int32_t slot);
// A unit joined at the member position (0-based).
void McMoveSetUpMember(int32_t slot, int32_t position);
// The task's step.
void McMoveTick(int32_t slot);
// Searches around the member: its own hex, then each direction at 1 to 3 hexes with the two side hexes one step on
// at 1 and 2. The first occupant that stands (not in the middle of a step) and is not of the member's team decides.
McMoveBlocker McMoveFindBlocker(const world::tmapobject& member);
// Every member without an order 'A' on the blocker gets one in front of its orders; the blocker's mark for the side
// of the first of them is set to 0.
void McMoveAttackBlocker(int32_t slot, world::tmapobject& blocker);
// The unit of the task of the handle found the blocker in its way: a friend is asked to step aside, an enemy
// attacked, an unmanned vehicle boarded by the first free human member (and added to the members without a link).
void McMoveAskToGiveWay(int32_t handle, world::tmapobject& unit, world::tmapobject& blocker);
// The simulation found the unit of the task blocked for long: it is kept as the stuck unit when none is.
void McNoteBlockedUnit(int32_t handle, world::tmapobject& unit);
// Frees the move records.
void McMoveRelease(int32_t slot);
// The block between SPECS and END_OF_SPECS.
void McMoveSave(int32_t slot, flow::GsWriter& out);
// Reads a block up to and including END_OF_SPECS.
void McMoveLoad(int32_t slot, flow::GsReader& in);

// Puts the move task's calls into its row of the kind table.
void InstallMcMoveRow(McKindRow& row);

}  // namespace ai

// The withdraw task McWithdraw (kind 10): it pulls wounded units out of the fight. Every 5th tick it takes the
// candidates whose lives have fallen below a low threshold and sends humans to an area for people and vehicles to
// one for vehicles, until their lives are back at a high threshold. A unit inside the collecting area keeps
// withdrawing even when it is not fit. It may work with a repair task: it takes that task's areas as its defaults and
// puts every withdrawing unit into the repair task's second targets while it heals. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "ai/task_records.h"
#include "ai/task_table.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "script/group_task_calls.h"

namespace ai {

// The task acts at every McWithdrawStepEvery-th call of its step.
inline constexpr int32_t McWithdrawStepEvery = 5;

struct McWithdrawState final : McKindState {
    int32_t handle = 0;
    int32_t repairTask = 0;  // the handle of the repair task worked with; 0 none
    int16_t tickCount = 0;   // calls of the step since it last acted
    McIntList candidates;
    McIdArray withdrawn;                // the units withdrawing now
    zorl::McWithdrawSettings settings;  // thresholds and places, which the creating built-in's options write

    void Hash(core::StateHasher& hasher) const override;
};

// The withdraw state of the slot, or null when it holds no withdraw task or has none.
McWithdrawState* McWithdrawStateOf(int32_t slot);

// A human or vehicle has healed at the high threshold of its kind and is hurt below the low one; anything else has
// always healed and is never hurt.
bool McWithdrawHealed(const McWithdrawState& state, const world::tmapobject& object);
bool McWithdrawHurt(const McWithdrawState& state, const world::tmapobject& object);

// The zero-filled state with the slot's handle, the candidates and the default thresholds. The repair task is kept
// when its handle is above 0 and names a slot below 128; when that slot holds a repair state, its areas for people,
// for vehicles and for repairing vehicles that are set become this task's areas for people and vehicles and its
// collecting area.
void McWithdrawCreate(int32_t slot, const zorl::ListNode* units, int32_t repairTask);
// Every 5th call: tidy, select, take (a vehicle with its driver), order, and hand back the units it no longer takes.
void McWithdrawTick(int32_t slot);
// Frees the candidate list and the state.
void McWithdrawRelease(int32_t slot);
// The block between SPECS and END_OF_SPECS.
void McWithdrawSave(const McWithdrawState& state, flow::GsWriter& out);
// Reads a block up to and including END_OF_SPECS into a new zero-filled state.
std::unique_ptr<McWithdrawState> McWithdrawLoad(flow::GsReader& in);

// Puts the withdraw task's calls into its row of the kind table.
void InstallMcWithdrawRow(McKindRow& row);

}  // namespace ai

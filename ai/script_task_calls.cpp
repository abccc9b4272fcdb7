/*
 * Carries the script's task calls over to the task code of this namespace, with the slot number
 * saying which task is meant. Most methods forward their arguments unchanged to a free function,
 * while those that set up a task pack them into McCreateArgs and let Create run the creator found
 * in the kind table. The header of a slot (handle, kind, priority) is written separately from the
 * state a creator builds. The registry options are looked up through that stored handle, so the
 * header must hold the right handle before they are set. The class keeps no data here: the shared
 * state is McTasks and whatever the tasks hold.
 */
#include "ai/script_task_calls.h"

#include "ai/registry_task.h"
#include "ai/repair_task.h"
#include "ai/skirmish_player.h"
#include "ai/task_table.h"
#include "ai/withdraw_task.h"

namespace ai {

namespace {

// The creator of the slot's kind, with what the built-in hands over.
void Create(int32_t slot, McKind kind, const McCreateArgs& args) {
    // The slot is tested before the table is consulted, so a number outside the slots creates
    // nothing and the caller gets no signal.
    if (!McIsSlot(slot)) return;
    // The kind is the argument, not the one stored in the slot, so the caller has to keep the two
    // in agreement. Copying the function keeps it alive through the call, whatever becomes of the
    // row.
    const std::function<void(int32_t, const McCreateArgs&)> create = McKindRowOf(kind).create;
    // A row may have no creator; calling an empty std::function would throw.
    if (create) create(slot, args);
}

}  // namespace

int32_t ScriptTaskCalls::McAllocate() {
    // The ai:: prefix is needed here and in the forwards below: without it the name would find
    // this member first, and the method would call itself or fail to compile.
    return ai::McAllocate();
}

bool ScriptTaskCalls::McExists(int32_t handle) {
    return ai::McExists(handle);
}

bool ScriptTaskCalls::McRelease(int32_t handle) {
    return ai::McRelease(handle);
}

void ScriptTaskCalls::McSetHeader(int32_t slot, int32_t handle, zorl::McKind kind, uint8_t priority) {
    // Must come before the indexing, since a negative slot cast to size_t becomes a huge index.
    if (!McIsSlot(slot)) return;
    McTaskSlot& s = McTasks.slots[static_cast<size_t>(slot)];
    s.handle = handle;
    s.kind = kind;
    // The priority is stored signed, so 127 stays 127 but 200 reads back as -56.
    s.priority = static_cast<int8_t>(priority);
}

zorl::McKind ScriptTaskCalls::McKindOf(int32_t slot) {
    // A number outside the slots gives the same answer as a slot whose kind is Free, so callers
    // cannot tell the two apart.
    return McIsSlot(slot) ? McTasks.slots[static_cast<size_t>(slot)].kind : McKind::Free;
}

void ScriptTaskCalls::McAllocUnitArray(int32_t slot) {
    ai::McAllocUnitArray(slot);
}

void ScriptTaskCalls::McSetUnits(int32_t slot, const zorl::ListNode* units, bool withCrew) {
    ai::McSetUnits(slot, units, withCrew);
}

// The selector picks the list inside the task; for a repair task 0 is the workers, 1 the patients
// and 2 the second targets.
bool ScriptTaskCalls::McAddUnit(int32_t slot, int32_t unit, int32_t selector) {
    return ai::McAddUnit(slot, unit, selector);
}

bool ScriptTaskCalls::McRemoveUnit(int32_t slot, int32_t unit, int32_t selector) {
    return ai::McRemoveUnit(slot, unit, selector);
}

std::vector<int32_t> ScriptTaskCalls::McGetUnits(int32_t slot, int32_t selector) {
    return ai::McGetUnits(slot, selector);
}

void ScriptTaskCalls::McSetOptions(int32_t slot, const zorl::ListNode* options) {
    ai::McSetOptions(slot, options);
}

void ScriptTaskCalls::McSetJobList(int32_t slot, const zorl::ListNode* jobs) {
    ai::McSetJobList(slot, jobs);
}

void ScriptTaskCalls::McSetByteList(int32_t slot, const zorl::ListNode* bytes) {
    ai::McSetByteList(slot, bytes);
}

void ScriptTaskCalls::McSetIntList(int32_t slot, const zorl::ListNode* pairs) {
    ai::McSetIntList(slot, pairs);
}

void ScriptTaskCalls::McIgnoreList(int32_t slot, const zorl::ListNode* list) {
    ai::McIgnoreList(slot, list);
}

void ScriptTaskCalls::McClearBaseJobs(int32_t slot) {
    // Runs the creator of the base kind with empty arguments, the same path as a first setup.
    Create(slot, McKind::Base, {});
}

void ScriptTaskCalls::McSetUpMove(int32_t slot) {
    Create(slot, McKind::Move, {});
}

void ScriptTaskCalls::McRegistryCreate(int32_t slot, int32_t side, const zorl::ListNode* options) {
    // The meaning of linked depends on the kind: the side here, the registry for defend, attack
    // and patrol, and the repair argument for withdraw.
    Create(slot, McKind::Registry, {.options = options, .linked = side});
}

void ScriptTaskCalls::McRegistrySetOptions(int32_t slot, const zorl::ListNode* options) {
    if (!McIsSlot(slot)) return;
    // The state is found by the handle in the slot's header, not by the slot number; when no
    // registry answers to it, the options are dropped.
    if (McRegistryState* state = McRegistryOf(McTasks.slots[static_cast<size_t>(slot)].handle))
        ai::McRegistrySetOptions(*state, options);
}

void ScriptTaskCalls::McDefendCreate(int32_t slot, const zorl::ListNode* units, int32_t registry,
                                     const zorl::ListNode* options) {
    Create(slot, McKind::Defend, {.units = units, .options = options, .linked = registry});
}

void ScriptTaskCalls::McAttackCreate(int32_t slot, const zorl::ListNode* units, int32_t registry,
                                     const zorl::ListNode* options) {
    Create(slot, McKind::Attack, {.units = units, .options = options, .linked = registry});
}

void ScriptTaskCalls::McPatrolCreate(int32_t slot, const zorl::ListNode* units, int32_t registry,
                                     const zorl::ListNode* options) {
    Create(slot, McKind::Patrol, {.units = units, .options = options, .linked = registry});
}

void ScriptTaskCalls::McSkirmishCreate(int32_t slot) {
    Create(slot, McKind::Skirmish, {});
}

void ScriptTaskCalls::McSkirmishSetPositions(int32_t slot, const zorl::ListNode* list) {
    ai::McSkirmishSetPositions(slot, list);
}

void ScriptTaskCalls::McSkirmishSetStrategy(int32_t slot, const zorl::ListNode* list) {
    ai::McSkirmishSetStrategy(slot, list);
}

int32_t ScriptTaskCalls::McSkirmishSetVehicles(int32_t slot, int32_t group, const zorl::ListNode* chassis,
                                               const zorl::ListNode* engines, const zorl::ListNode* controls,
                                               const zorl::ListNode* weapons, int32_t area) {
    return ai::McSkirmishSetVehicles(slot, group, chassis, engines, controls, weapons, area);
}

int32_t ScriptTaskCalls::McSkirmishSetFortification(int32_t slot, int32_t number, const zorl::ListNode* kinds,
                                                    const zorl::ListNode* weapons) {
    return ai::McSkirmishSetFortification(slot, number, kinds, weapons);
}

void ScriptTaskCalls::McSkirmishSetParking(int32_t slot, int32_t unit, bool add) {
    ai::McSkirmishSetParking(slot, unit, add);
}

void ScriptTaskCalls::McSkirmishSetOption(int32_t slot, int32_t value) {
    ai::McSkirmishSetOption(slot, value);
}

std::vector<int32_t> ScriptTaskCalls::McSkirmishVehicles(int32_t slot, int32_t group) {
    return ai::McSkirmishVehicles(slot, group);
}

void ScriptTaskCalls::McRepairCreate(int32_t slot, const zorl::ListNode* units, const zorl::ListNode* second) {
    Create(slot, McKind::Repair, {.units = units, .second = second});
}

void ScriptTaskCalls::McWithdrawCreate(int32_t slot, const zorl::ListNode* units, int32_t repair) {
    Create(slot, McKind::Withdraw, {.units = units, .linked = repair});
}

zorl::McRepairSettings* ScriptTaskCalls::McRepair(int32_t slot) {
    McRepairState* state = McRepairStateOf(slot);
    // Points into the task's own state, so writes take effect there directly, and the pointer must
    // not be kept past the release of the task. It is null until the slot has a repair state, so
    // the creation has to come first.
    return state != nullptr ? &state->settings : nullptr;
}

zorl::McWithdrawSettings* ScriptTaskCalls::McWithdraw(int32_t slot) {
    McWithdrawState* state = McWithdrawStateOf(slot);
    // The same borrowed access as for the repair settings, with null when no withdraw state is
    // found.
    return state != nullptr ? &state->settings : nullptr;
}

}  // namespace ai

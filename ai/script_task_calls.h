// The group tasks as the scripts' built-ins reach them (zorl::GroupTaskCalls): slots, handles, member lists and the
// lists the creating built-ins copy into a task go to the task table; each kind's set-up goes to the creator of its
// row in the kind table. The calls of kinds whose rules are not built keep the neutral answers.
#pragma once

#include "script/group_task_calls.h"

namespace ai {

// The class declares no data of its own, so what a call changes lives outside the object. Scripts
// name a task in two ways, by handle and by slot, and both are int32_t: passing one where the
// other is wanted compiles without complaint.
class ScriptTaskCalls final : public zorl::GroupTaskCalls {
public:
    int32_t McAllocate() override;
    // This call and McRelease take the handle, while the calls that work on a task's contents take
    // its slot.
    bool McExists(int32_t handle) override;
    bool McRelease(int32_t handle) override;
    // The slot comes before the handle here, and swapped arguments would still compile.
    void McSetHeader(int32_t slot, int32_t handle, zorl::McKind kind, uint8_t priority) override;
    zorl::McKind McKindOf(int32_t slot) override;

    void McAllocUnitArray(int32_t slot) override;
    void McSetUnits(int32_t slot, const zorl::ListNode* units, bool withCrew) override;
    bool McAddUnit(int32_t slot, int32_t unit, int32_t selector) override;
    bool McRemoveUnit(int32_t slot, int32_t unit, int32_t selector) override;
    // The ids come back by value, so the caller's list does not follow later changes to the task.
    std::vector<int32_t> McGetUnits(int32_t slot, int32_t selector) override;

    void McSetOptions(int32_t slot, const zorl::ListNode* options) override;
    void McSetJobList(int32_t slot, const zorl::ListNode* jobs) override;
    void McSetByteList(int32_t slot, const zorl::ListNode* bytes) override;
    void McSetIntList(int32_t slot, const zorl::ListNode* pairs) override;
    void McIgnoreList(int32_t slot, const zorl::ListNode* list) override;

    void McClearBaseJobs(int32_t slot) override;
    void McSetUpMove(int32_t slot) override;
    void McRegistryCreate(int32_t slot, int32_t side, const zorl::ListNode* options) override;
    void McRegistrySetOptions(int32_t slot, const zorl::ListNode* options) override;
    void McDefendCreate(int32_t slot, const zorl::ListNode* units, int32_t registry,
                        const zorl::ListNode* options) override;
    void McAttackCreate(int32_t slot, const zorl::ListNode* units, int32_t registry,
                        const zorl::ListNode* options) override;
    void McPatrolCreate(int32_t slot, const zorl::ListNode* units, int32_t registry,
                        const zorl::ListNode* options) override;
    // Unlike the defend, attack and patrol calls, this one takes neither units nor options.
    // Positions, strategy, vehicles, fortifications and parking arrive through the separate calls
    // below.
    void McSkirmishCreate(int32_t slot) override;
    void McSkirmishSetPositions(int32_t slot, const zorl::ListNode* list) override;
    void McSkirmishSetStrategy(int32_t slot, const zorl::ListNode* list) override;
    int32_t McSkirmishSetVehicles(int32_t slot, int32_t group, const zorl::ListNode* chassis,
                                  const zorl::ListNode* engines, const zorl::ListNode* controls,
                                  const zorl::ListNode* weapons, int32_t area) override;
    int32_t McSkirmishSetFortification(int32_t slot, int32_t number, const zorl::ListNode* kinds,
                                       const zorl::ListNode* weapons) override;
    // The flag gives the direction, so adding and removing a unit share this one call.
    void McSkirmishSetParking(int32_t slot, int32_t unit, bool add) override;
    void McSkirmishSetOption(int32_t slot, int32_t value) override;
    std::vector<int32_t> McSkirmishVehicles(int32_t slot, int32_t group) override;
    void McRepairCreate(int32_t slot, const zorl::ListNode* units, const zorl::ListNode* second) override;
    void McWithdrawCreate(int32_t slot, const zorl::ListNode* units, int32_t repair) override;
    // The pointer is not const, so a caller changes the settings in place through it, and there is
    // no separate setter for them here. McWithdraw works the same way.
    zorl::McRepairSettings* McRepair(int32_t slot) override;
    zorl::McWithdrawSettings* McWithdraw(int32_t slot) override;
};

}  // namespace ai

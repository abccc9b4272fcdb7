// What the group-task built-ins ask of the group tasks: slots taken and freed by handle, member lists, the options
// and lists copied into a task, and the creators and setters of each kind. The group tasks install theirs; the
// neutral calls take no slot (`McAllocate` gives -1), know no task and do nothing else.
//
// A handle's slot is its remainder modulo 256. The built-ins call the members that take a slot only for the slot of
// a live handle or of one `McAllocate` just gave.
#pragma once

#include <cstdint>
#include <vector>

#include "script/values.h"

namespace zorl {

constexpr int32_t McSlotCount = 128;

// The kinds of task a slot holds (0: the slot is free).
enum class McKind : uint8_t {
    Free = 0,
    Base = 1,
    Move = 2,
    Registry = 3,
    Defend = 4,
    Attack = 5,
    Patrol = 6,
    Skirmish = 7,
    Custom = 8,
    Repair = 9,
    Withdraw = 10,
};

// A place of a task: none, a map area by number, or a circle of hexes around a centre hex.
struct McPlace {
    enum class Kind : uint8_t { None = 0, Area = 1, Circle = 2 };
    Kind kind = Kind::None;
    int32_t area = 0;                  // an area number 1..50 (Area)
    int32_t x = 0, y = 0, radius = 0;  // the centre's column and row and the radius in hexes (Circle)
    friend bool operator==(const McPlace&, const McPlace&) = default;
};

// Sets a place from a script value: a list of at least three numbers is a circle (its first three values the
// centre's column and row and the radius), a shorter list no place, any other value an area by its number.
void McPlaceFromVar(McPlace& place, const tvar& value);

// The fields of a repair task that its options set (defaults those of its creation).
struct McRepairSettings {
    int16_t humanArea = -1;
    int16_t vehicleArea = -1;
    bool areaOnly = false;
    int16_t humanLimit = 600;
    int16_t vehicleLimit = 1000;
    int16_t buildingLimit = 1000;
    uint8_t safety = 7;
    int16_t repairVehicleArea = -1;
    int16_t captureVehicleArea = -1;
    int16_t repairBuildingArea = -1;
    int16_t captureBuildingArea = -1;
};

// The fields of a withdraw task that its options set.
struct McWithdrawSettings {
    McPlace humanPlace;
    McPlace vehiclePlace;
    McPlace corpsePlace;
    int16_t humanHigh = 800;
    int16_t humanLow = 400;
    int16_t vehicleHigh = 1000;
    int16_t vehicleLow = 400;
};

class GroupTaskCalls {
public:
    virtual ~GroupTaskCalls() = default;

    // Slots and handles.
    // Takes the first free slot, clears it except its last handle and gives the new handle; -1 when none is free.
    virtual int32_t McAllocate() { return -1; }
    // Whether h is a live task: positive, its slot below 128 holds exactly h, and the slot is not free.
    virtual bool McExists(int32_t /*handle*/) { return false; }
    // Ends the task of a live handle and frees its slot; true when it did.
    virtual bool McRelease(int32_t /*handle*/) { return false; }
    // The slot's handle, kind and priority, written by the creating built-in. The priority byte is signed: 128 is
    // -128.
    virtual void McSetHeader(int32_t /*slot*/, int32_t /*handle*/, McKind /*kind*/, uint8_t /*priority*/) {}
    // The kind of the task in the slot of a live handle.
    virtual McKind McKindOf(int32_t /*slot*/) { return McKind::Free; }

    // Member lists.
    virtual void McAllocUnitArray(int32_t /*slot*/) {}
    // The main member list from a script list; `filter` skips the units that cannot move.
    virtual void McSetUnits(int32_t /*slot*/, const ListNode* /*units*/, bool /*filter*/) {}
    // True when done or already so, false when refused.
    virtual bool McAddUnit(int32_t /*slot*/, int32_t /*unit*/, int32_t /*which*/) { return false; }
    virtual bool McRemoveUnit(int32_t /*slot*/, int32_t /*unit*/, int32_t /*which*/) { return false; }
    // The unit numbers of member list `which`, in order; empty when the task has no such list.
    virtual std::vector<int32_t> McGetUnits(int32_t /*slot*/, int32_t /*which*/) { return {}; }

    // Options and lists copied into the task.
    virtual void McSetOptions(int32_t /*slot*/, const ListNode* /*options*/) {}
    virtual void McSetJobList(int32_t /*slot*/, const ListNode* /*jobs*/) {}
    virtual void McSetByteList(int32_t /*slot*/, const ListNode* /*bytes*/) {}
    virtual void McSetIntList(int32_t /*slot*/, const ListNode* /*pairs*/) {}
    virtual void McIgnoreList(int32_t /*slot*/, const ListNode* /*list*/) {}

    // The set-ups of kinds that the creating built-ins start.
    virtual void McClearBaseJobs(int32_t /*slot*/) {}
    // The move task's path position, waiting options, per-member state and the members' orders.
    virtual void McSetUpMove(int32_t /*slot*/) {}

    // Kinds.
    virtual void McRegistryCreate(int32_t /*slot*/, int32_t /*side*/, const ListNode* /*options*/) {}
    virtual void McRegistrySetOptions(int32_t /*slot*/, const ListNode* /*options*/) {}
    virtual void McDefendCreate(int32_t /*slot*/, const ListNode* /*units*/, int32_t /*registry*/,
                                const ListNode* /*options*/) {}
    virtual void McAttackCreate(int32_t /*slot*/, const ListNode* /*units*/, int32_t /*registry*/,
                                const ListNode* /*options*/) {}
    virtual void McPatrolCreate(int32_t /*slot*/, const ListNode* /*units*/, int32_t /*registry*/,
                                const ListNode* /*options*/) {}
    virtual void McSkirmishCreate(int32_t /*slot*/) {}
    virtual void McSkirmishSetPositions(int32_t /*slot*/, const ListNode* /*list*/) {}
    virtual void McSkirmishSetStrategy(int32_t /*slot*/, const ListNode* /*list*/) {}
    // Group 0: the first free of 20. `area` is the area the group's vehicles gather in. Gives the group set, or 0.
    virtual int32_t McSkirmishSetVehicles(int32_t /*slot*/, int32_t /*group*/, const ListNode* /*chassis*/,
                                          const ListNode* /*engines*/, const ListNode* /*controls*/,
                                          const ListNode* /*weapons*/, int32_t /*area*/) {
        return 0;
    }
    // Entry 0: the first free of 10. Gives the entry set, or 0.
    virtual int32_t McSkirmishSetFortification(int32_t /*slot*/, int32_t /*entry*/, const ListNode* /*first*/,
                                               const ListNode* /*second*/) {
        return 0;
    }
    virtual void McSkirmishSetParking(int32_t /*slot*/, int32_t /*value*/, bool /*add*/) {}
    // Negative: the option off.
    virtual void McSkirmishSetOption(int32_t /*slot*/, int32_t /*value*/) {}
    // The object numbers of the vehicles of group 1..20, in stored order.
    virtual std::vector<int32_t> McSkirmishVehicles(int32_t /*slot*/, int32_t /*group*/) { return {}; }
    virtual void McRepairCreate(int32_t /*slot*/, const ListNode* /*units*/, const ListNode* /*second*/) {}
    virtual void McWithdrawCreate(int32_t /*slot*/, const ListNode* /*units*/, int32_t /*repair*/) {}
    // The option fields of a repair or withdraw task in the slot; none when the slot holds no such state.
    virtual McRepairSettings* McRepair(int32_t /*slot*/) { return nullptr; }
    virtual McWithdrawSettings* McWithdraw(int32_t /*slot*/) { return nullptr; }
};

GroupTaskCalls& CurrentGroupTaskCalls();
// Installs the calls (kept by the caller); null restores the neutral ones.
void SetGroupTaskCalls(GroupTaskCalls* calls);

}  // namespace zorl

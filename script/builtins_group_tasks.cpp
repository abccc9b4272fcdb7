/*
 * Lets scripts create, change, question and end group tasks, and rewrites conditional strategy
 * lists. A task is named by a handle; handlers turn it into a slot with LiveSlot or SkirmishSlot
 * and pass the slot to the engine calls behind Calls(). Creating handlers all go through NewTask,
 * which also writes the handle into the result, and then fill in the slot step by step. Option
 * lists are read element by element, so a bad element is reported and the rest still apply.
 * FilterStrategy works on lists alone and touches no task.
 */
#include "script/builtins_group_tasks.h"

#include <cstdint>
#include <set>
#include <vector>

#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "script/group_task_calls.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/threads.h"

namespace zorl {
namespace group_task_builtins {
namespace {

using world::tmapobject;

constexpr int32_t McDoneEvent = 24;
// KillMc sends this in the event's second value, where it marks a task ended by a script.
constexpr int32_t McDoneKilled = -1;
// McRegistry takes no priority argument, so its tasks get this fixed one.
constexpr uint8_t RegistryPriority = 128;
constexpr int32_t SkirmishGroups = 20;

constexpr std::string_view SkirmishConfigFault = "McSkirmish config: macro not found.";
constexpr std::string_view SkirmishOptionsFault = "McSkirmish options list format error.";
constexpr std::string_view RepairOptionsFault = "McRepair options list format error.";
constexpr std::string_view WithdrawOptionsFault = "McWithdraw options list format error.";
constexpr std::string_view NoSlotFault = "Mc error";

// The current set of calls is looked up on each use, so nothing here holds on to an outdated one.
GroupTaskCalls& Calls() {
    return CurrentGroupTaskCalls();
}

// The low part of a handle is its slot: 517 is 2 * 256 + 5, so slot 5. A negative handle would
// give a negative slot, so callers check the handle before coming here.
int32_t SlotOf(int32_t handle) {
    return handle % 256;
}

// The slot of a live task (of `kind`, unless Free), or -1.
int32_t LiveSlot(int32_t handle, McKind kind = McKind::Free) {
    // The whole handle is checked before it is cut down to a slot, because many handles share one:
    // 5 and 261 both give slot 5.
    if (!Calls().McExists(handle)) return -1;
    const int32_t slot = SlotOf(handle);
    // Free stands for any kind here, so it cannot be used to ask for a task whose kind really is
    // Free.
    if (kind != McKind::Free && Calls().McKindOf(slot) != kind) return -1;
    return slot;
}

void Fault(const BuiltinArgs& args, std::string_view message) {
    ZORL_runtime_error(&args.Caller(), message);
}

// ---------------------------------------------------------------------------------------------------------------
// Tasks in general

void BuiltinWaitForMc(tvar& /*result*/, BuiltinArgs& args) {
    // Only the wait is recorded on the calling thread; the handler itself returns at once. The
    // handle is stored as given, without a check that the task exists.
    tscriptthread& caller = args.Caller();
    caller.waitKind = WaitKind::GroupTask;
    caller.waitHandle = args.Int(0);
}

void BuiltinExistMc(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, Calls().McExists(args.Int(0)));
}

void BuiltinKillMc(tvar& result, BuiltinArgs& args) {
    const int32_t handle = args.Int(0);
    const bool ended = Calls().McRelease(handle);
    // The event goes out only when the release succeeded, so killing a task that has already gone
    // answers false and raises nothing.
    if (ended) ZORL_raise_event2(McDoneEvent, handle, McDoneKilled);
    set_var_bool(result, ended);
}

void BuiltinGetUnitMc(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgObject(args, 0);
    // The answer is 0 both for a missing unit and for a unit whose stored handle is 0.
    set_var_int(result, unit != nullptr ? unit->taskHandle : 0);
}

// The member list `which` of a live task, leaving out numbers whose object is gone.
std::vector<int32_t> MemberUnits(int32_t handle, int32_t which) {
    // The numbers are gathered in a vector of their own, so a caller may remove members while
    // walking it, as ClearUnits does. A dead handle gives an empty vector.
    std::vector<int32_t> units;
    const int32_t slot = LiveSlot(handle);
    if (slot < 0) return units;
    for (const int32_t unit : Calls().McGetUnits(slot, which))
        if (ObjectOfNumber(unit) != nullptr) units.push_back(unit);
    return units;
}

// A task that is not live gives an empty list, just like a task without members, so a script that
// must tell them apart has to call ExistMc.
void GetUnits(tvar& result, int32_t handle, int32_t which) {
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    for (const int32_t unit : MemberUnits(handle, which)) list_append_int(result, cursor, unit);
}

// Adds the placed units of the list, in order, until the first refusal.
bool AddUnits(int32_t handle, const ListNode* units, int32_t which) {
    const int32_t slot = LiveSlot(handle);
    if (slot < 0) return false;
    for (const ListNode* n = units; n != nullptr; n = n->next) {
        const tmapobject* unit = ObjectOfNumber(var_to_int(n->value));
        // A missing or unplaced unit is passed over and does not count as a failure, so a list
        // made only of such units still answers true.
        if (unit == nullptr || !unit->placed) continue;
        // A refusal ends the work but undoes nothing. If unit 4 of [3, 4, 5] is refused, 3 stays
        // in the task and 5 is not tried.
        if (!Calls().McAddUnit(slot, unit->id, which)) return false;
    }
    return true;
}

// Removes the existing units of the numbers given, in order, until the first refusal.
template <class Numbers>
bool RemoveUnits(int32_t slot, const Numbers& numbers, int32_t which) {
    for (const int32_t number : numbers) {
        const tmapobject* unit = ObjectOfNumber(number);
        // Unlike adding, removing does not ask whether the unit is placed, so a member that has
        // left the map can still be taken out.
        if (unit == nullptr) continue;
        if (!Calls().McRemoveUnit(slot, unit->id, which)) return false;
    }
    return true;
}

std::vector<int32_t> ListInts(const ListNode* list) {
    std::vector<int32_t> ints;
    for (const ListNode* n = list; n != nullptr; n = n->next) ints.push_back(var_to_int(n->value));
    return ints;
}

bool RemoveListed(int32_t handle, const ListNode* units, int32_t which) {
    const int32_t slot = LiveSlot(handle);
    // The slot is tested first, so RemoveUnits is never given -1. An empty list on a live task
    // answers true.
    return slot >= 0 && RemoveUnits(slot, ListInts(units), which);
}

bool ClearUnits(int32_t handle, int32_t which) {
    const int32_t slot = LiveSlot(handle);
    if (slot < 0) return false;
    // MemberUnits has made its copy before the first removal, so the task's own list may change
    // during the walk. The outcome of the removals is ignored: true means only that the task is
    // live.
    RemoveUnits(slot, MemberUnits(handle, which), which);
    return true;
}

// The plain handlers work on member list 0. The Spec handlers take the list number from the script
// as their last argument.
void BuiltinGetMcUnits(tvar& result, BuiltinArgs& args) {
    GetUnits(result, args.Int(0), 0);
}
void BuiltinAddMcUnits(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, AddUnits(args.Int(0), args.List(1), 0));
}
void BuiltinRemoveMcUnits(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, RemoveListed(args.Int(0), args.List(1), 0));
}
void BuiltinClearMcUnits(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, ClearUnits(args.Int(0), 0));
}
void BuiltinGetMcUnitsSpec(tvar& result, BuiltinArgs& args) {
    GetUnits(result, args.Int(0), args.Int(1));
}
void BuiltinAddMcUnitsSpec(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, AddUnits(args.Int(0), args.List(1), args.Int(2)));
}
void BuiltinRemoveMcUnitsSpec(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, RemoveListed(args.Int(0), args.List(1), args.Int(2)));
}
void BuiltinClearMcUnitsSpec(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, ClearUnits(args.Int(0), args.Int(1)));
}

// ---------------------------------------------------------------------------------------------------------------
// Creating tasks

// Takes a slot and writes its header; the slot, or -1 after the fault when every slot is in use. The result is the
// handle, or -1.
int32_t NewTask(tvar& result, const BuiltinArgs& args, McKind kind, int32_t priority) {
    const int32_t handle = Calls().McAllocate();
    // The result is settled here, so a creating handler has no need to write it again and its
    // script gets the handle.
    set_var_int(result, handle);
    if (handle < 0) {
        // No task is created; the script goes on with the neutral result.
        Fault(args, NoSlotFault);
        // Any negative number from McAllocate reaches the script as exactly -1.
        set_var_int(result, -1);
        return -1;
    }
    const int32_t slot = SlotOf(handle);
    // The priority is cut to one byte, so a script value of 300 is stored as 44.
    Calls().McSetHeader(slot, handle, kind, static_cast<uint8_t>(priority));
    return slot;
}

// Whether argument k is a live registry task; else the result is -1.
bool RegistryChecked(tvar& result, const BuiltinArgs& args, int k) {
    // This check runs before NewTask, so a wrong registry uses up no slot. The script sees only
    // -1, as no fault is reported.
    if (LiveSlot(args.Int(k), McKind::Registry) >= 0) return true;
    set_var_int(result, -1);
    return false;
}

void BuiltinMcBase(tvar& result, BuiltinArgs& args) {
    // Argument 0 is the priority, as in the other creating handlers except McRegistry. The lists
    // are stored first and the base's jobs are cleared last.
    const int32_t slot = NewTask(result, args, McKind::Base, args.Int(0));
    if (slot < 0) return;
    GroupTaskCalls& calls = Calls();
    calls.McSetUnits(slot, args.List(1), false);
    calls.McSetJobList(slot, args.List(2));
    calls.McSetByteList(slot, args.List(3));
    calls.McIgnoreList(slot, args.List(4));
    calls.McSetOptions(slot, args.List(5));
    calls.McClearBaseJobs(slot);
}

void BuiltinMcMove(tvar& result, BuiltinArgs& args) {
    const int32_t slot = NewTask(result, args, McKind::Move, args.Int(0));
    if (slot < 0) return;
    GroupTaskCalls& calls = Calls();
    // Move is the one kind that passes true here; the other handlers that call McSetUnits pass
    // false.
    calls.McSetUnits(slot, args.List(1), true);
    calls.McSetIntList(slot, args.List(2));
    calls.McSetOptions(slot, args.List(3));
    // The set-up comes last, when the slot already has its units, its number list and its options.
    calls.McSetUpMove(slot);
}

void BuiltinMcRegistry(tvar& result, BuiltinArgs& args) {
    const int32_t slot = NewTask(result, args, McKind::Registry, RegistryPriority);
    if (slot < 0) return;
    // With no priority argument, the registry's own data starts at argument 0.
    Calls().McRegistryCreate(slot, args.Int(0), args.List(1));
}

void BuiltinMcDefend(tvar& result, BuiltinArgs& args) {
    if (!RegistryChecked(result, args, 1)) return;
    const int32_t slot = NewTask(result, args, McKind::Defend, args.Int(0));
    if (slot < 0) return;
    // Defend, repair and withdraw tasks get their unit array here instead of through McSetUnits,
    // and the array is allocated before their create call.
    Calls().McAllocUnitArray(slot);
    Calls().McDefendCreate(slot, args.List(2), args.Int(1), args.List(3));
}

void BuiltinMcAttack(tvar& result, BuiltinArgs& args) {
    if (!RegistryChecked(result, args, 1)) return;
    const int32_t slot = NewTask(result, args, McKind::Attack, args.Int(0));
    if (slot < 0) return;
    // The same list is used twice: once to set the members, then again as an argument of the
    // create call. McPatrol follows the same steps.
    Calls().McSetUnits(slot, args.List(2), false);
    Calls().McAttackCreate(slot, args.List(2), args.Int(1), args.List(3));
}

void BuiltinMcPatrol(tvar& result, BuiltinArgs& args) {
    if (!RegistryChecked(result, args, 1)) return;
    const int32_t slot = NewTask(result, args, McKind::Patrol, args.Int(0));
    if (slot < 0) return;
    Calls().McSetUnits(slot, args.List(2), false);
    Calls().McPatrolCreate(slot, args.List(2), args.Int(1), args.List(3));
}

// The second element of a list element, or null.
const tvar* SecondOf(const tvar& element) {
    // Positions count from 1, so 2 picks the value of an [option, value] element.
    return element.kind == VarKind::List ? ListElement(element.first, 2) : nullptr;
}

void ReadSkirmishOptions(const BuiltinArgs& args, int32_t slot, const ListNode* options) {
    for (const ListNode* n = options; n != nullptr; n = n->next) {
        const tvar& element = n->value;
        const tvar* value = SecondOf(element);
        // Stays false for an element of the wrong shape, for an unknown code, and for a code whose
        // value has the wrong type, so one report below covers them all.
        bool read = false;
        if (element.kind == VarKind::List && element.first != nullptr && value != nullptr) {
            const int32_t code = var_to_int(element.first->value);
            const bool isList = value->kind == VarKind::List;
            // Codes 1 and 2 need a list as their value: [1, 5] is a fault, while [3, 5] sets
            // option 5.
            if (code == 1 && isList) {
                Calls().McSkirmishSetPositions(slot, value->first);
                read = true;
            } else if (code == 2 && isList) {
                Calls().McSkirmishSetStrategy(slot, value->first);
                read = true;
            } else if (code == 3) {
                Calls().McSkirmishSetOption(slot, var_to_int(*value));
                read = true;
            }
        }
        if (!read) Fault(args, SkirmishOptionsFault);
    }
}

void BuiltinMcSkirmish(tvar& result, BuiltinArgs& args) {
    const int32_t slot = NewTask(result, args, McKind::Skirmish, args.Int(0));
    if (slot < 0) return;
    Calls().McSetUnits(slot, args.List(1), false);
    // The skirmish is created before the options are read, because they are applied directly to
    // the slot.
    Calls().McSkirmishCreate(slot);
    ReadSkirmishOptions(args, slot, args.List(2));
}

// The field of the repair settings that an option code sets, or null for another code.
int16_t* RepairField(McRepairSettings& s, int32_t code) {
    // Codes 3 and 7 have no case because ReadRepairOption deals with them first; their fields are
    // not 16-bit numbers.
    switch (code) {
        case 1: return &s.humanArea;
        case 2: return &s.vehicleArea;
        case 4: return &s.humanLimit;
        case 5: return &s.vehicleLimit;
        case 6: return &s.buildingLimit;
        case 8: return &s.repairVehicleArea;
        case 9: return &s.captureVehicleArea;
        case 10: return &s.repairBuildingArea;
        case 11: return &s.captureBuildingArea;
        default: return nullptr;
    }
}

// The sign carries the setting: 3 turns areaOnly on and -3 turns it off, written bare or as a list
// such as [-3].
constexpr int32_t RepairAreaOnly = 3;
constexpr int32_t RepairSafety = 7;

// Reads one option into the settings; false for a format fault.
bool ReadRepairOption(McRepairSettings& s, const tvar& element) {
    // Only areaOnly may be given as a bare number; a bare 5 is a fault because its value is
    // missing.
    if (element.kind != VarKind::List) {
        const int32_t code = var_to_int(element);
        if (code != RepairAreaOnly && code != -RepairAreaOnly) return false;
        s.areaOnly = code > 0;
        return true;
    }
    if (element.first == nullptr) return false;
    const int32_t code = var_to_int(element.first->value);
    // This is tested before the second element is looked up, since [3] is valid with nothing after
    // it.
    if (code == RepairAreaOnly || code == -RepairAreaOnly) {
        s.areaOnly = code > 0;
        return true;
    }
    const tvar* value = SecondOf(element);
    if (value == nullptr) return false;
    if (code == RepairSafety) {
        s.safety = static_cast<uint8_t>(var_to_int(*value));
        return true;
    }
    // The remaining codes all set 16-bit fields: [4, 60] puts 60 into humanLimit. A fault leaves
    // the settings untouched.
    int16_t* field = RepairField(s, code);
    if (field == nullptr) return false;
    *field = static_cast<int16_t>(var_to_int(*value));
    return true;
}

void BuiltinMcRepair(tvar& result, BuiltinArgs& args) {
    const int32_t slot = NewTask(result, args, McKind::Repair, args.Int(0));
    if (slot < 0) return;
    Calls().McAllocUnitArray(slot);
    Calls().McRepairCreate(slot, args.List(1), args.List(2));
    // Stands in when McRepair gives no settings: the options are still read and their faults
    // reported, but the values are dropped with this local.
    McRepairSettings unkept;
    McRepairSettings* settings = Calls().McRepair(slot);
    McRepairSettings& s = settings != nullptr ? *settings : unkept;
    for (const ListNode* n = args.List(3); n != nullptr; n = n->next)
        if (!ReadRepairOption(s, n->value)) Fault(args, RepairOptionsFault);
}

// A value found by SecondOf means the element is a list with at least two elements, so reading
// element.first below needs no check of its own. Codes 1, 2 and 8 set places and 4 to 7 set limits
// cut to 16 bits; any other code, 3 included, is a fault.
bool ReadWithdrawOption(McWithdrawSettings& s, const tvar& element) {
    const tvar* value = SecondOf(element);
    if (value == nullptr) return false;
    switch (var_to_int(element.first->value)) {
        case 1: McPlaceFromVar(s.humanPlace, *value); return true;
        case 2: McPlaceFromVar(s.vehiclePlace, *value); return true;
        case 8: McPlaceFromVar(s.corpsePlace, *value); return true;
        case 4: s.humanLow = static_cast<int16_t>(var_to_int(*value)); return true;
        case 5: s.humanHigh = static_cast<int16_t>(var_to_int(*value)); return true;
        case 6: s.vehicleLow = static_cast<int16_t>(var_to_int(*value)); return true;
        case 7: s.vehicleHigh = static_cast<int16_t>(var_to_int(*value)); return true;
        default: return false;
    }
}

void BuiltinMcWithdraw(tvar& result, BuiltinArgs& args) {
    const int32_t slot = NewTask(result, args, McKind::Withdraw, args.Int(0));
    if (slot < 0) return;
    Calls().McAllocUnitArray(slot);
    Calls().McWithdrawCreate(slot, args.List(2), args.Int(1));
    // Serves the same purpose as in McRepair: the option list is checked even when there are no
    // settings to write to.
    McWithdrawSettings unkept;
    McWithdrawSettings* settings = Calls().McWithdraw(slot);
    McWithdrawSettings& s = settings != nullptr ? *settings : unkept;
    for (const ListNode* n = args.List(3); n != nullptr; n = n->next)
        if (!ReadWithdrawOption(s, n->value)) Fault(args, WithdrawOptionsFault);
}

void BuiltinMcCustom(tvar& result, BuiltinArgs& args) {
    const int32_t slot = NewTask(result, args, McKind::Custom, args.Int(0));
    if (slot < 0) return;
    // A custom task gets only its header and its members; no create call for its kind follows.
    Calls().McSetUnits(slot, args.List(1), false);
}

// ---------------------------------------------------------------------------------------------------------------
// Changing tasks

void BuiltinMcRegistryChangeOptions(tvar& result, BuiltinArgs& args) {
    const int32_t slot = LiveSlot(args.Int(0), McKind::Registry);
    // A handle that is not a live registry answers false and reports no fault, unlike the skirmish
    // handlers below.
    if (slot >= 0) Calls().McRegistrySetOptions(slot, args.List(1));
    set_var_bool(result, slot >= 0);
}

// The slot of a live skirmish task, or -1 after the fault.
int32_t SkirmishSlot(const BuiltinArgs& args) {
    // The fault is reported here, so the handlers that use this only test the sign of the slot and
    // choose their neutral answer.
    const int32_t slot = LiveSlot(args.Int(0), McKind::Skirmish);
    if (slot < 0) Fault(args, SkirmishConfigFault);
    return slot;
}

void BuiltinMcSSetPosList(tvar& result, BuiltinArgs& args) {
    const int32_t slot = SkirmishSlot(args);
    if (slot >= 0) Calls().McSkirmishSetPositions(slot, args.List(1));
    set_var_bool(result, slot >= 0);
}

void BuiltinMcSAddVehicles(tvar& result, BuiltinArgs& args) {
    const int32_t slot = SkirmishSlot(args);
    // Group 0 is passed where McSChangeVehicles passes the script's group number, and the number
    // the call returns becomes the answer. Script argument 1 goes in after arguments 2 to 4.
    set_var_int(result, slot < 0 ? 0
                                 : Calls().McSkirmishSetVehicles(slot, 0, args.List(2), args.List(3), args.List(4),
                                                                 args.List(1), args.Int(5)));
}

void BuiltinMcSChangeVehicles(tvar& result, BuiltinArgs& args) {
    const int32_t slot = SkirmishSlot(args);
    // The group number at argument 1 moves the other arguments up by one compared with
    // McSAddVehicles. The answer says only that the task is live, not what the call made of the
    // group.
    if (slot >= 0)
        Calls().McSkirmishSetVehicles(slot, args.Int(1), args.List(3), args.List(4), args.List(5), args.List(2),
                                      args.Int(6));
    set_var_bool(result, slot >= 0);
}

void BuiltinMcSAddFortification(tvar& result, BuiltinArgs& args) {
    const int32_t slot = SkirmishSlot(args);
    // As with vehicles, adding passes 0 and answers with the number returned, while
    // McSChangeFortification passes the script's own number.
    set_var_int(result, slot < 0 ? 0 : Calls().McSkirmishSetFortification(slot, 0, args.List(1), args.List(2)));
}

void BuiltinMcSChangeFortification(tvar& result, BuiltinArgs& args) {
    const int32_t slot = SkirmishSlot(args);
    if (slot >= 0) Calls().McSkirmishSetFortification(slot, args.Int(1), args.List(2), args.List(3));
    set_var_bool(result, slot >= 0);
}

void BuiltinMcSSetStrategy(tvar& result, BuiltinArgs& args) {
    const int32_t slot = SkirmishSlot(args);
    if (slot >= 0) Calls().McSkirmishSetStrategy(slot, args.List(1));
    set_var_bool(result, slot >= 0);
}

void BuiltinMcSGetVehList(tvar& result, BuiltinArgs& args) {
    // The result becomes an empty list before any check, so each early return below leaves a valid
    // answer.
    set_var_empty_list(result);
    const int32_t slot = SkirmishSlot(args);
    const int32_t group = args.Int(1);
    // Groups count from 1 to SkirmishGroups. A group outside that range gives the empty list
    // quietly, whereas a dead task has already been reported by SkirmishSlot.
    if (slot < 0 || group < 1 || group > SkirmishGroups) return;
    ListNode* cursor = nullptr;
    for (const int32_t vehicle : Calls().McSkirmishVehicles(slot, group)) list_append_int(result, cursor, vehicle);
}

void BuiltinMcSParking(tvar& result, BuiltinArgs& args) {
    const int32_t slot = SkirmishSlot(args);
    if (slot >= 0) {
        // One flag covers the whole call, so a script cannot add some values and remove others in
        // the same list.
        const bool add = args.Bool(2);
        for (const int32_t value : ListInts(args.List(1))) Calls().McSkirmishSetParking(slot, value, add);
    }
    set_var_bool(result, slot >= 0);
}

void BuiltinMcSConditionalStrategyFilter(tvar& result, BuiltinArgs& args) {
    FilterConditionalStrategy(result, args.List(0));
}

// ---------------------------------------------------------------------------------------------------------------

struct GroupTaskRow {
    int32_t id;
    BuiltinHandler handler;
};

// The ids run from 385 to 416 without a gap, one row each. A new handler has to be given a row
// here to be installed.
constexpr GroupTaskRow GroupTaskBuiltins[] = {
    {385, BuiltinWaitForMc},
    {386, BuiltinExistMc},
    {387, BuiltinKillMc},
    {388, BuiltinGetUnitMc},
    {389, BuiltinGetMcUnits},
    {390, BuiltinAddMcUnits},
    {391, BuiltinRemoveMcUnits},
    {392, BuiltinClearMcUnits},
    {393, BuiltinGetMcUnitsSpec},
    {394, BuiltinAddMcUnitsSpec},
    {395, BuiltinRemoveMcUnitsSpec},
    {396, BuiltinClearMcUnitsSpec},
    {397, BuiltinMcBase},
    {398, BuiltinMcMove},
    {399, BuiltinMcRegistry},
    {400, BuiltinMcRegistryChangeOptions},
    {401, BuiltinMcDefend},
    {402, BuiltinMcAttack},
    {403, BuiltinMcPatrol},
    {404, BuiltinMcSkirmish},
    {405, BuiltinMcSSetPosList},
    {406, BuiltinMcSAddVehicles},
    {407, BuiltinMcSChangeVehicles},
    {408, BuiltinMcSAddFortification},
    {409, BuiltinMcSChangeFortification},
    {410, BuiltinMcSSetStrategy},
    {411, BuiltinMcSGetVehList},
    {412, BuiltinMcSParking},
    {413, BuiltinMcSConditionalStrategyFilter},
    {414, BuiltinMcRepair},
    {415, BuiltinMcWithdraw},
    {416, BuiltinMcCustom},
};

// Strategy entry codes and the building kinds the rewrite knows.
constexpr int32_t StrategyBuild = 1;
// An upgrade entry names the kind that the building becomes.
constexpr int32_t StrategyUpgrade = 2;
// Kinds 0 to 5 form pairs in which the odd kind is the upgrade of the even one before it: 0 to 1,
// 2 to 3 and 4 to 5. FilterStrategy relies on these pairs.
constexpr int32_t KindDepot = 0;
constexpr int32_t KindWarehouse = 1;
constexpr int32_t KindWorkshop = 2;
constexpr int32_t KindFactory = 3;
constexpr int32_t KindArmoury = 4;
constexpr int32_t KindBarracks = 5;
constexpr int32_t KindLaboratory = 6;
constexpr int32_t FirstExtension = 16;
constexpr int32_t LastExtension = 25;
constexpr int32_t FirstSpecialisation = 9;
constexpr int32_t LastSpecialisation = 15;
// Extensions 1 to 5 belong to factory 1, 6 to 10 to factory 2, and so on.
constexpr int32_t ExtensionsPerFactory = 5;
constexpr int32_t SpecialisationsPerLaboratory = 2;

// Builds [code, kind, number] in a temporary and appends a copy of it, so the temporary has to be
// finalized afterwards to release its own list.
void AppendEntry(tvar& list, ListNode*& cursor, int32_t code, int32_t kind, int32_t number) {
    tvar entry{};
    set_var_empty_list(entry);
    ListNode* at = nullptr;
    for (const int32_t value : {code, kind, number}) list_append_int(entry, at, value);
    list_append_var(list, cursor, entry);
    finalize_var(entry);
}

// Reads a flat list of pairs, condition then entry, and keeps the entries whose condition is not
// 0. Before an entry that depends on another building it puts the steps that lead there. The added
// steps are not compared with those already in the result, so they may repeat.
void FilterStrategy(tvar& result, const ListNode* list) {
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    std::set<int32_t> specialisations;
    // The walk goes two elements at a time and needs both, so a condition left over at the end
    // without an entry is ignored.
    for (const ListNode* n = list; n != nullptr && n->next != nullptr; n = n->next->next) {
        if (var_to_int(n->value) == 0) continue;
        const tvar& entry = n->next->value;
        // Missing elements count as 0, and an entry that is not a list reads as three zeros, which
        // match no rule, so it is passed on as it is.
        int32_t values[3] = {};
        if (entry.kind == VarKind::List) {
            int count = 0;
            for (const ListNode* v = entry.first; v != nullptr && count < 3; v = v->next)
                values[count++] = var_to_int(v->value);
        }
        const int32_t code = values[0];
        const int32_t kind = values[1];
        int32_t number = values[2];
        if (code == StrategyBuild && kind >= FirstExtension && kind <= LastExtension) {
            // For [1, 18, 7] this is (7 - 1) / 5 + 1 = 2, so [1, 2, 2] and [2, 3, 2] go in ahead
            // of it: the workshop is built, then upgraded to a factory, then extended.
            const int32_t factory = (number - 1) / ExtensionsPerFactory + 1;
            AppendEntry(result, cursor, StrategyBuild, KindWorkshop, factory);
            AppendEntry(result, cursor, StrategyUpgrade, KindFactory, factory);
        } else if (code == StrategyUpgrade) {
            // Each upgrade is preceded by building its lower kind under the same number: [2, 5, 3]
            // is preceded by [1, 4, 3].
            if (kind == KindBarracks) {
                AppendEntry(result, cursor, StrategyBuild, KindArmoury, number);
            } else if (kind == KindWarehouse) {
                AppendEntry(result, cursor, StrategyBuild, KindDepot, number);
            } else if (kind == KindFactory) {
                AppendEntry(result, cursor, StrategyBuild, KindWorkshop, number);
            } else if (kind >= FirstSpecialisation && kind <= LastSpecialisation) {
                // A number of 0 leaves the choice of laboratory to this code, which shares them
                // out two specialisations at a time. Kinds 9, 10 and 11, in that order, make the
                // count 1, 2 and 3 and so get laboratories 1, 1 and 2.
                if (number == 0) {
                    // A specialisation already seen with number 0 is dropped altogether, entry
                    // included. Those with a number of their own are not entered in the set and do
                    // not affect the count.
                    if (!specialisations.insert(kind).second) continue;
                    const int32_t count = static_cast<int32_t>(specialisations.size());
                    number = (count - 1) / SpecialisationsPerLaboratory + 1;
                }
                AppendEntry(result, cursor, StrategyBuild, KindLaboratory, number);
            }
        }
        // The original entry is copied whole, with any elements past the third. A laboratory
        // number worked out above appears only in the added build step, so the entry itself keeps
        // its 0.
        list_append_var(result, cursor, entry);
    }
}

}  // namespace
}  // namespace group_task_builtins

// Gives callers outside the inner namespace access to the rewrite; McSConditionalStrategyFilter
// uses it too.
void FilterConditionalStrategy(tvar& result, const ListNode* list) {
    group_task_builtins::FilterStrategy(result, list);
}

void InstallGroupTaskBuiltins() {
    for (const group_task_builtins::GroupTaskRow& row : group_task_builtins::GroupTaskBuiltins)
        SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl

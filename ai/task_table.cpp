/*
 * Runs the table of group tasks: it hands out slots and handles, steps the live tasks by priority,
 * and decides which task commands a unit. A unit's taskHandle names its commander, while a task's
 * member list holds the units it commands and its remembered list those it would take back. Taking
 * a unit demotes it at the weaker holder, and losing it passes it through McHandOver to the
 * strongest task that remembers it. Kinds differ through the hooks in their McKindRow, which may
 * end tasks, so liveness is tested again after such calls. A step that chooses its units runs
 * McStepBegin, McStepTake and McStepEnd in that order.
 */
#include "ai/task_table.h"

#include <algorithm>
#include <span>
#include <string>

#include "ai/attack_task.h"
#include "ai/base_task.h"
#include "ai/defend_task.h"
#include "ai/move_task.h"
#include "ai/patrol_task.h"
#include "ai/registry_task.h"
#include "ai/repair_task.h"
#include "ai/skirmish_player.h"
#include "ai/withdraw_task.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "world/object_table.h"
#include "world/order_queue.h"

namespace ai {

McTaskTable McTasks;

namespace {

// Places registry tasks after priorities below 257 in McTick's ascending list, which is run from
// its end.
constexpr int32_t RegistryRank = 257;
// From this many entries on, McCompactUnits also looks up the objects instead of just dropping
// holes.
constexpr int32_t CompactCheckCount = 100;

// The kinds as the group tasks are built so far: the shape of each kind's lists and the events of its step.
std::array<McKindRow, McKindCount> BuiltRows() {
    std::array<McKindRow, McKindCount> rows{};
    auto row = [&rows](McKind kind) -> McKindRow& { return rows[static_cast<size_t>(kind)]; };
    for (McKind kind : {McKind::Base, McKind::Move, McKind::Attack, McKind::Patrol, McKind::Skirmish, McKind::Custom})
        row(kind).members = McMembers::Taken;
    row(McKind::Move).keepsHoles = true;
    struct Chosen {
        McKind kind;
        int32_t takes;
        int32_t returns;
    };
    for (const Chosen& c :
         {Chosen{McKind::Defend, 33, 34}, Chosen{McKind::Repair, 51, 52}, Chosen{McKind::Withdraw, 55, 56}}) {
        // Chosen kinds draw on a candidate list and hold units step by step; McStepTake raises
        // takesEvent for a new unit and McStepEnd raises returnsEvent for one let go.
        row(c.kind).members = McMembers::Chosen;
        row(c.kind).takesEvent = c.takes;
        row(c.kind).returnsEvent = c.returns;
    }
    // The installers run after the list shapes are set, so what they write to a row is what
    // stands.
    InstallMcRegistryRow(row(McKind::Registry));
    InstallMcMoveRow(row(McKind::Move));
    InstallMcBaseRow(row(McKind::Base));
    InstallMcDefendRow(row(McKind::Defend));
    InstallMcAttackRow(row(McKind::Attack));
    InstallMcPatrolRow(row(McKind::Patrol));
    InstallMcSkirmishRow(row(McKind::Skirmish));
    InstallMcRepairRow(row(McKind::Repair));
    InstallMcWithdrawRow(row(McKind::Withdraw));
    // McCustom only holds its units: no state, no step, nothing saved beyond its lists.
    return rows;
}

// The rows can be changed through McKindRowOf while the program runs; ResetMcKindRows builds them
// afresh.
std::array<McKindRow, McKindCount> kindRows = BuiltRows();

McTaskSlot& Slot(int32_t slot) {
    return McTasks.slots[static_cast<size_t>(slot)];
}

const McKindRow& RowOf(const McTaskSlot& slot) {
    return kindRows[static_cast<size_t>(slot.kind)];
}

// The slot a handle names by its number (no liveness test), or -1.
int32_t SlotOfHandle(int32_t handle) {
    // The remainder by McHandleStep is the slot, so the handles 5 and 5 + McHandleStep both name
    // slot 5. Zero means no task, which is why it must not be read as slot 0.
    if (handle <= 0) return -1;
    const int32_t slot = handle % McHandleStep;
    return slot < McSlotCount ? slot : -1;
}

// Whether the slot still holds the live task of the handle (an event's handler may have ended it).
bool StillLive(int32_t slot, int32_t handle) {
    const McTaskSlot& s = Slot(slot);
    return s.handle == handle && s.kind != McKind::Free;
}

// Gives null for 0, the mark of a hole in a member list, so loops over members pass holes by.
world::tmapobject* ObjectOfUnit(int32_t number) {
    if (number < 1 || number > world::ObjectTableSize) return nullptr;
    return world::ObjectAt(number);
}

void ReportRange(int32_t value) {
    zorl::ZORL_runtime_error(nullptr, "Group task value out of range: " + std::to_string(value));
}

// The used entries of a list.
std::span<int16_t> Used(const std::unique_ptr<McUnitArray>& list, int16_t count) {
    // A missing list counts as empty whatever its count says, and the clamp keeps the span inside
    // the array.
    if (list == nullptr) return {};
    return {list->data(), static_cast<size_t>(std::clamp<int32_t>(count, 0, McListCapacity))};
}

int32_t FindIn(const std::unique_ptr<McUnitArray>& list, int16_t count, int32_t unit) {
    const std::span<int16_t> used = Used(list, count);
    const auto at = std::find(used.begin(), used.end(), unit);
    return at == used.end() ? -1 : static_cast<int32_t>(at - used.begin());
}

// Removes the entry at the place, moving the later ones down.
void EraseAt(McUnitArray& list, int16_t& count, int32_t position) {
    std::copy(list.begin() + position + 1, list.begin() + count, list.begin() + position);
    --count;
}

// Members and remembered units share one capacity, so a task can take back what it remembers
// without outgrowing its lists.
bool HasRoom(const McTaskSlot& s) {
    return s.memberCount + s.rememberedCount < McListCapacity;
}

// Creates the array on first use. The count is used as the index unchecked, so the caller has to
// make sure that there is room.
void Append(std::unique_ptr<McUnitArray>& list, int16_t& count, int32_t unit) {
    if (list == nullptr) list = std::make_unique<McUnitArray>();
    (*list)[static_cast<size_t>(count++)] = static_cast<int16_t>(unit);
}

// A vehicle of manual control without a driver.
bool IsUnmannedVehicle(const world::tmapobject& object) {
    const world::tvehicle* vehicle = world::As<world::tvehicle>(&object);
    return vehicle != nullptr && vehicle->control == world::VehicleControl::Manual && vehicle->driver.get() == nullptr;
}

// The elements of a script value read as a list: a list's values, or the value alone.
std::vector<int32_t> ElementValues(const zorl::tvar& element) {
    std::vector<int32_t> values;
    if (element.kind != zorl::VarKind::List) {
        values.push_back(zorl::var_to_int(element));
        return values;
    }
    for (const zorl::ListNode* n = element.first; n != nullptr; n = n->next)
        values.push_back(zorl::var_to_int(n->value));
    return values;
}

// Whether every value fits the field; the first that does not is reported.
bool AllFit(const std::vector<int32_t>& values, size_t count, int32_t low, int32_t high) {
    // Checks at most count values: a shorter element is fine, since ValueOr fills the rest, and
    // extra values are ignored. It has to run before ValueOr, whose cast to int16_t would
    // otherwise change a large number.
    for (size_t k = 0; k < std::min(count, values.size()); ++k) {
        if (values[k] < low || values[k] > high) {
            ReportRange(values[k]);
            return false;
        }
    }
    return true;
}

int16_t ValueOr(const std::vector<int32_t>& values, size_t k, int16_t missing) {
    return k < values.size() ? static_cast<int16_t>(values[k]) : missing;
}

}  // namespace

world::tmapobject* McObjectOfUnit(int32_t number) {
    return ObjectOfUnit(number);
}

bool McIsUnmannedVehicle(const world::tmapobject& object) {
    return IsUnmannedVehicle(object);
}

void McReportRange(int32_t value) {
    ReportRange(value);
}

// The kind table --------------------------------------------------------------------------------------------------

McKindRow& McKindRowOf(McKind kind) {
    return kindRows[static_cast<size_t>(kind)];
}

void ResetMcKindRows() {
    kindRows = BuiltRows();
}

// Slots and handles -----------------------------------------------------------------------------------------------

void McClearAll() {
    for (McTaskSlot& slot : McTasks.slots) slot = McTaskSlot{};
    McTasks.highWater = 0;
    McTasks.stepSlot = -1;
}

// Finds the lowest free slot and returns a new handle for it, or -1 when the table is full. The
// slot stays free and keeps its last handle, so the caller must store the new handle and the kind
// before allocating again, or the same slot comes back.
int32_t McAllocate() {
    for (int32_t n = 0; n < McSlotCount; ++n) {
        McTaskSlot& slot = Slot(n);
        if (slot.kind != McKind::Free) continue;
        const int32_t last = slot.handle;
        slot = McTaskSlot{};
        slot.handle = last;
        McTasks.highWater = std::max(McTasks.highWater, n + 1);
        // A slot's first handle is its own number, except for slot 0, whose number would mean no
        // task. Slot 5 first gives 5; after that task ends it gives 5 + McHandleStep, so the old
        // handle no longer passes McExists.
        if (last == 0) return n == 0 ? McHandleStep : n;
        return last + McHandleStep;
    }
    return -1;
}

bool McExists(int32_t handle) {
    const int32_t slot = SlotOfHandle(handle);
    return slot >= 0 && StillLive(slot, handle);
}

McKind McTaskKind(int32_t handle) {
    const int32_t slot = SlotOfHandle(handle);
    // The slot's own handle is not compared, so an older handle gives the kind of the task now in
    // that slot; McExists tells whether the very task still lives.
    return slot < 0 ? McKind::Free : Slot(slot).kind;
}

bool McRelease(int32_t handle) {
    if (!McExists(handle)) return false;
    const int32_t n = handle % McHandleStep;
    McTaskSlot& slot = Slot(n);
    // McHandOver searches the remembered lists of live tasks, and this one is still live. Emptying
    // its list first keeps its units from being handed straight back to it.
    slot.rememberedCount = 0;
    // The members go first; their hand-over may call into other tasks' rows, which see this task with no units.
    const std::span<int16_t> used = Used(slot.members, slot.memberCount);
    // Works on a copy, because the hooks called during the hand-over may change or free the list
    // itself.
    const std::vector<int16_t> members(used.begin(), used.end());
    slot.memberCount = 0;
    for (const int16_t unit : members) {
        if (world::tmapobject* object = ObjectOfUnit(unit)) McHandOver(*object);
    }
    // A memberGained hook run by the hand-over may have released this task already; going on would
    // clear a slot that is free or has a new owner.
    if (!StillLive(n, handle)) return true;
    slot.members.reset();
    slot.remembered.reset();
    slot.jobs.clear();
    slot.bytes.clear();
    slot.pairs.clear();
    // The hook runs while the kind's state is still in the slot; the reset below destroys that
    // state.
    if (const McKindRow& row = RowOf(slot); row.release) row.release(n);
    if (!StillLive(n, handle)) return true;
    slot = McTaskSlot{};
    // The handle survives in the free slot so that McAllocate can count on from it.
    slot.handle = handle;
    if (McTasks.stepSlot == n) McTasks.stepSlot = -1;
    return true;
}

void McEndWithDone(int32_t handle, int32_t reason) {
    // Releasing first means that a handler of the event finds the task gone and its units handed
    // over.
    McRelease(handle);
    zorl::ZORL_raise_event2(McDoneEvent, handle, reason);
}

void McReleaseAll() {
    // Units freed by one release may pass to a task in a later slot, which then releases them in
    // its turn. highWater is not lowered by a release, so it bounds the used slots.
    for (int32_t n = 0; n < McTasks.highWater; ++n) {
        const McTaskSlot& slot = Slot(n);
        if (slot.kind != McKind::Free) McRelease(slot.handle);
    }
}

// Collects the tasks to run before the first step, so a task created in a slot not on the list
// waits for the next tick. Registry tasks run first, then the others from high to low priority.
void McTick() {
    struct Entry {
        int32_t slot;
        int32_t rank;
    };
    std::vector<Entry> run;
    const int32_t high = McTasks.highWater;
    for (int32_t n = 0; n < high; ++n) {
        const McTaskSlot& slot = Slot(n);
        if (slot.kind == McKind::Free || slot.kind == McKind::Custom) continue;
        if (slot.kind == McKind::Registry) {
            run.push_back({n, RegistryRank});
            continue;
        }
        const int32_t rank = slot.priority;
        // Inserting before the first higher rank keeps equal ranks in slot order, and the backward
        // run below then takes the higher slot first. With priorities 10, 50 and 10 in slots 0 to
        // 2 and a registry in slot 3, the steps run in the order 3, 1, 2, 0.
        const auto at = std::find_if(run.begin(), run.end(), [rank](const Entry& e) { return e.rank > rank; });
        run.insert(at, {n, rank});
    }
    for (auto e = run.rbegin(); e != run.rend(); ++e) {
        const McTaskSlot& slot = Slot(e->slot);
        // A step earlier in this tick may have ended the task, so the kind is read again.
        if (slot.kind == McKind::Free || slot.kind == McKind::Custom) continue;
        // A copy: the step may change the row it runs from.
        const std::function<void(int32_t)> step = RowOf(slot).step;
        if (step) step(e->slot);
    }
}

// Lists set by the creating built-ins ---------------------------------------------------------------------------

void McAllocUnitArray(int32_t slot) {
    if (!McIsSlot(slot)) return;
    McTaskSlot& s = Slot(slot);
    s.members = std::make_unique<McUnitArray>();
    s.memberCount = 0;
}

// Rebuilds both lists from a script list, taking units through McTakeUnit, so one that a task of
// at least equal priority commands is remembered instead of commanded. Earlier entries are dropped
// with no hand-over, so this fits a task that holds no units yet. A number out of range stops the
// reading, but the units taken before it stay.
void McSetUnits(int32_t slot, const zorl::ListNode* units, bool withCrew) {
    if (!McIsSlot(slot)) return;
    McTaskSlot& s = Slot(slot);
    s.memberCount = 0;
    s.rememberedCount = 0;
    s.members = std::make_unique<McUnitArray>();
    s.remembered = std::make_unique<McUnitArray>();
    auto take = [slot](world::tmapobject* unit) {
        // With crews, a driver and his vehicle may both be listed and also bring each other in;
        // the membership test keeps either from being entered twice.
        if (unit != nullptr && !McIsMember(slot, *unit)) McTakeUnit(*unit, slot);
    };
    for (const zorl::ListNode* n = units; n != nullptr; n = n->next) {
        const int32_t number = zorl::var_to_int(n->value);
        if (number < 0 || number > McLastUnit) {
            ReportRange(number);
            return;
        }
        world::tmapobject* unit = ObjectOfUnit(number);
        if (unit == nullptr) continue;
        // With crews, a manually driven vehicle without a driver is left out. One with a driver
        // brings him along, and a human at the wheel brings his vehicle, while a mere passenger
        // comes alone.
        if (!withCrew || !IsUnmannedVehicle(*unit)) take(unit);
        if (!withCrew) continue;
        if (const world::tvehicle* vehicle = world::As<world::tvehicle>(unit)) {
            if (vehicle->control == world::VehicleControl::Manual) take(vehicle->driver.get());
        } else if (const world::tclovek* human = world::As<world::tclovek>(unit)) {
            world::tvehicle* driven = world::As<world::tvehicle>(human->container.get());
            if (driven != nullptr && driven->driver.get() == human && !IsUnmannedVehicle(*driven)) take(driven);
        }
    }
}

// Reads one job of up to four numbers per element, with -1 for what is missing: a lone 7 becomes
// 7, -1, -1, -1. A value that does not fit in 16 bits ends the reading, and the jobs before it
// stay.
void McSetJobList(int32_t slot, const zorl::ListNode* list) {
    if (!McIsSlot(slot)) return;
    std::vector<McJob>& jobs = Slot(slot).jobs;
    jobs.clear();
    for (const zorl::ListNode* n = list; n != nullptr; n = n->next) {
        const std::vector<int32_t> values = ElementValues(n->value);
        if (!AllFit(values, 4, INT16_MIN, INT16_MAX)) return;
        jobs.push_back(
            {ValueOr(values, 0, -1), ValueOr(values, 1, -1), ValueOr(values, 2, -1), ValueOr(values, 3, -1)});
    }
}

void McSetByteList(int32_t slot, const zorl::ListNode* list) {
    if (!McIsSlot(slot)) return;
    std::vector<uint8_t>& bytes = Slot(slot).bytes;
    bytes.clear();
    for (const zorl::ListNode* n = list; n != nullptr; n = n->next) {
        const int32_t value = zorl::var_to_int(n->value);
        if (value < 0 || value > UINT8_MAX) {
            ReportRange(value);
            return;
        }
        bytes.push_back(static_cast<uint8_t>(value));
    }
}

void McSetIntList(int32_t slot, const zorl::ListNode* list) {
    if (!McIsSlot(slot)) return;
    std::vector<McPair>& pairs = Slot(slot).pairs;
    pairs.clear();
    for (const zorl::ListNode* n = list; n != nullptr; n = n->next) {
        const std::vector<int32_t> values = ElementValues(n->value);
        if (!AllFit(values, 2, INT16_MIN, INT16_MAX)) return;
        pairs.push_back({ValueOr(values, 0, -1), ValueOr(values, 1, -1)});
    }
}

void McIgnoreList(int32_t /*slot*/, const zorl::ListNode* /*list*/) {}

// Clears the options, then sets them by 1-based number. A lone 1 sets option 1 to the value 1, the
// list 1, 5 sets it to 5, and a later element for the same option wins. Unknown option numbers are
// skipped, while a value outside the int8_t range is reported and ends the reading.
void McSetOptions(int32_t slot, const zorl::ListNode* list) {
    if (!McIsSlot(slot)) return;
    std::array<int8_t, McOptionCount>& options = Slot(slot).options;
    options = {};
    for (const zorl::ListNode* n = list; n != nullptr; n = n->next) {
        const std::vector<int32_t> values = ElementValues(n->value);
        if (values.empty()) continue;
        const int32_t option = values[0];
        if (option < 1 || option > McOptionCount) continue;
        const int32_t value = values.size() > 1 ? values[1] : 1;
        if (value < INT8_MIN || value > INT8_MAX) {
            ReportRange(value);
            return;
        }
        options[static_cast<size_t>(option - 1)] = static_cast<int8_t>(value);
    }
}

// Units -----------------------------------------------------------------------------------------------------------

std::vector<int32_t> McGetUnits(int32_t slot, int32_t selector) {
    std::vector<int32_t> units;
    if (!McIsSlot(slot)) return units;
    const McTaskSlot& s = Slot(slot);
    const McKindRow& row = RowOf(s);
    if (row.members == McMembers::Chosen) {
        const McIntList* list = row.candidates ? row.candidates(slot, selector) : nullptr;
        if (list != nullptr)
            units.assign(list->begin(), list->begin() + std::min<size_t>(list->size(), McListCapacity));
        return units;
    }
    for (const int16_t unit : Used(s.members, s.memberCount))
        if (unit > 0) units.push_back(unit);
    for (const int16_t unit : Used(s.remembered, s.rememberedCount))
        if (unit > 0) units.push_back(unit);
    return units;
}

// Gives true if the unit is already listed, even when just remembered, and also when a taking kind
// finds no object for the number, though nothing is added then. False means a bad slot or number,
// a kind without units or a full task.
bool McAddUnit(int32_t slot, int32_t unit, int32_t selector) {
    if (!McIsSlot(slot)) return false;
    if (unit < 0 || unit > McLastUnit) {
        ReportRange(unit);
        return false;
    }
    McTaskSlot& s = Slot(slot);
    if (FindIn(s.members, s.memberCount, unit) >= 0 || FindIn(s.remembered, s.rememberedCount, unit) >= 0) return true;
    // Dropping holes first makes room that HasRoom in McTakeUnit would otherwise count as used.
    McCompactUnits(slot);
    const McKindRow& row = RowOf(s);
    switch (row.members) {
        case McMembers::None: return false;
        case McMembers::Chosen: {
            McIntList* list = row.candidates ? row.candidates(slot, selector) : nullptr;
            if (list != nullptr) {
                // Erasing before inserting moves a known candidate to the front instead of listing
                // it twice.
                std::erase(*list, unit);
                list->insert(list->begin(), unit);
            }
            return true;
        }
        case McMembers::Taken: break;
    }
    world::tmapobject* object = ObjectOfUnit(unit);
    if (object == nullptr) return true;
    const int32_t count = McTakeUnit(*object, slot);
    if (count < 0) return false;
    // McTakeUnit gives the new member count, or 0 when the unit was just remembered. A count of 4
    // therefore means the unit is at index 3, which is what the hook receives.
    if (count > 0 && row.memberGained) row.memberGained(slot, count - 1);
    return true;
}

bool McRemoveUnit(int32_t slot, int32_t unit, int32_t selector) {
    if (!McIsSlot(slot)) return false;
    world::tmapobject* object = ObjectOfUnit(unit);
    if (object == nullptr) return false;
    McTaskSlot& s = Slot(slot);
    const McKindRow& row = RowOf(s);
    if (row.members == McMembers::None) return false;
    if (row.members == McMembers::Chosen) {
        McIntList* list = row.candidates ? row.candidates(slot, selector) : nullptr;
        if (list == nullptr || std::erase(*list, unit) == 0) return false;
        if (row.candidateRemoved) row.candidateRemoved(slot, unit);
        // If this task commands the unit at the moment, it gives it up as well, and McHandOver
        // finds the next commander.
        if (object->taskHandle == s.handle) {
            const int32_t at = FindIn(s.members, s.memberCount, unit);
            if (at >= 0) EraseAt(*s.members, s.memberCount, at);
            McHandOver(*object);
        }
        return true;
    }
    if (!McIsMember(slot, *object)) return false;
    // The unit obeys another task or none, so forgetting it is enough; its orders and commander
    // stay untouched.
    if (object->taskHandle != s.handle) {
        const int32_t at = FindIn(s.remembered, s.rememberedCount, unit);
        if (at >= 0) EraseAt(*s.remembered, s.rememberedCount, at);
        return true;
    }
    const int32_t at = FindIn(s.members, s.memberCount, unit);
    if (at >= 0) {
        // Kinds that keep holes get a 0 in place of the unit, so the positions of the other
        // members do not shift until McCompactUnits runs.
        if (row.keepsHoles) {
            (*s.members)[static_cast<size_t>(at)] = 0;
        } else {
            EraseAt(*s.members, s.memberCount, at);
        }
        if (row.memberLost) row.memberLost(slot, unit);
    }
    McHandOver(*object);
    return true;
}

bool McIsMember(int32_t slot, const world::tmapobject& unit) {
    if (!McIsSlot(slot)) return false;
    const McTaskSlot& s = Slot(slot);
    return FindIn(s.members, s.memberCount, unit.id) >= 0 || FindIn(s.remembered, s.rememberedCount, unit.id) >= 0;
}

bool McCanTake(int32_t slot, const world::tmapobject& unit) {
    if (!McIsSlot(slot)) return false;
    const int32_t holder = SlotOfHandle(unit.taskHandle);
    // Taking needs a strictly higher priority: 51 can take from 50, but 50 cannot. This also
    // refuses a unit the slot itself commands, unless McStepBegin has set that unit's handle to 0.
    if (holder >= 0 && Slot(holder).priority >= Slot(slot).priority) return false;
    // The driver of a vehicle that a task as strong commands stays at the wheel: taken out, he would leave that
    // task a vehicle nobody can move.
    if (const world::tclovek* human = world::As<world::tclovek>(&unit)) {
        const world::tmapobject* vehicle = human->container.get();
        if (vehicle != nullptr && world::As<world::tvehicle>(vehicle) != nullptr) {
            const int32_t commander = SlotOfHandle(vehicle->taskHandle);
            if (commander >= 0 && commander != slot && Slot(commander).priority >= Slot(slot).priority) return false;
        }
    }
    return true;
}

// Returns -1 when the slot is bad or full, 0 when the present holder is at least as strong and the
// unit is just remembered, and otherwise the new member count. It does not look for duplicates, so
// callers test membership first.
int32_t McTakeUnit(world::tmapobject& unit, int32_t slot) {
    if (!McIsSlot(slot)) return -1;
    McTaskSlot& s = Slot(slot);
    if (!HasRoom(s)) return -1;
    const int32_t holder = SlotOfHandle(unit.taskHandle);
    if (holder >= 0) {
        if (Slot(holder).priority >= s.priority) {
            Append(s.remembered, s.rememberedCount, unit.id);
            return 0;
        }
        // The weaker holder loses the unit before the handle changes, and if its kind takes units
        // it remembers this one for a later hand-over.
        McDemoteUnit(holder, unit.id);
    }
    unit.taskHandle = s.handle;
    Append(s.members, s.memberCount, unit.id);
    world::ClearOrders(&unit);
    return s.memberCount;
}

// Moves a member out of the command list without touching its taskHandle, which the caller sets
// afterwards. Chosen kinds do not remember the unit, since they pick their units anew in each
// step.
void McDemoteUnit(int32_t slot, int32_t unit) {
    if (!McIsSlot(slot)) return;
    McTaskSlot& s = Slot(slot);
    const int32_t at = FindIn(s.members, s.memberCount, unit);
    if (at < 0) return;
    const McKindRow& row = RowOf(s);
    if (row.keepsHoles) {
        (*s.members)[static_cast<size_t>(at)] = 0;
    } else {
        EraseAt(*s.members, s.memberCount, at);
    }
    if (row.memberLost) row.memberLost(slot, unit);
    if (row.members == McMembers::Taken) Append(s.remembered, s.rememberedCount, unit);
}

// Finds the unit a new commander after its old one has dropped it from its lists. Of the live
// taking tasks that remember it, the one with the highest priority wins, and the lowest slot wins
// a tie: with priorities 30, 40 and 40 in slots 2, 5 and 7 it goes to slot 5. With no such task
// the handle becomes 0. Its orders are cleared either way, so it does not go on with those of the
// former task.
void McHandOver(world::tmapobject& unit) {
    int32_t best = -1;
    for (int32_t n = 0; n < McSlotCount; ++n) {
        const McTaskSlot& s = Slot(n);
        if (s.kind == McKind::Free || RowOf(s).members != McMembers::Taken) continue;
        if (FindIn(s.remembered, s.rememberedCount, unit.id) < 0) continue;
        if (best < 0 || s.priority > Slot(best).priority) best = n;
    }
    if (best < 0) {
        unit.taskHandle = 0;
    } else {
        McTaskSlot& s = Slot(best);
        unit.taskHandle = s.handle;
        McCompactUnits(best);
        // Out of the remembered list first, so that the task never holds more than its room.
        EraseAt(*s.remembered, s.rememberedCount, FindIn(s.remembered, s.rememberedCount, unit.id));
        Append(s.members, s.memberCount, unit.id);
        if (const McKindRow& row = RowOf(s); row.memberGained) row.memberGained(best, s.memberCount - 1);
    }
    world::ClearOrders(&unit);
}

void McCompactUnits(int32_t slot) {
    if (!McIsSlot(slot)) return;
    McTaskSlot& s = Slot(slot);
    if (s.members == nullptr) return;
    // Decided once before the loop, so the lookup stays on even if removals bring the count below
    // the limit.
    const bool checkObjects = s.memberCount >= CompactCheckCount;
    int32_t at = 0;
    while (at < s.memberCount) {
        const int16_t unit = (*s.members)[static_cast<size_t>(at)];
        if (unit > 0 && (!checkObjects || ObjectOfUnit(unit) != nullptr)) {
            ++at;
            continue;
        }
        // The index stays where it is, because the next entry has moved into this place. From 7,
        // 0, 9 the hole at index 1 goes and 9 takes its place; the hook gets that index so that a
        // kind can remove matching data of its own.
        EraseAt(*s.members, s.memberCount, at);
        if (const McKindRow& row = RowOf(s); row.entryRemoved) row.entryRemoved(slot, at);
    }
}

// Marks the members as not yet wanted by setting their handles to 0. McStepTake sets the handle
// again for those the step picks, and McStepEnd lets go of the rest.
void McStepBegin(int32_t slot) {
    if (!McIsSlot(slot) || Slot(slot).kind == McKind::Free) return;
    McTasks.stepSlot = slot;
    const McTaskSlot& s = Slot(slot);
    for (const int16_t unit : Used(s.members, s.memberCount)) {
        if (world::tmapobject* object = ObjectOfUnit(unit)) object->taskHandle = 0;
    }
}

// Keeps a member for this step or brings in a new unit. It does not compare priorities itself;
// that is the task of McCanTake.
void McStepTake(int32_t slot, world::tmapobject& unit) {
    if (!McIsSlot(slot) || Slot(slot).kind == McKind::Free) return;
    McTaskSlot& s = Slot(slot);
    const int32_t handle = s.handle;
    const int32_t number = unit.id;
    if (FindIn(s.members, s.memberCount, number) < 0) {
        // A new unit needs a free entry; without one it is left with its present holder, its
        // orders untouched.
        if (s.memberCount >= McListCapacity) return;
        const int32_t link = unit.taskHandle;
        const int32_t holder = SlotOfHandle(link);
        if (holder >= 0) McDemoteUnit(holder, number);
        world::ClearOrders(&unit);
        // While the handler runs, the unit still carries its former handle, so a different handle
        // afterwards shows that the handler has placed it elsewhere.
        if (const int32_t event = RowOf(s).takesEvent; event != 0) zorl::ZORL_raise_event2(event, handle, number);
        // The handler may have ended the task, or filled it: a unit it did not place elsewhere goes back to the
        // task that remembers it.
        if (!StillLive(slot, handle) || s.memberCount >= McListCapacity) {
            world::tmapobject* object = ObjectOfUnit(number);
            if (object != nullptr && object->taskHandle == link) McHandOver(*object);
            return;
        }
        Append(s.members, s.memberCount, number);
    }
    // The object is looked up again by number, because the handler may have removed it.
    if (world::tmapobject* object = ObjectOfUnit(number)) object->taskHandle = handle;
}

void McStepEnd(int32_t slot) {
    if (!McIsSlot(slot)) return;
    McTaskSlot& s = Slot(slot);
    const int32_t handle = s.handle;
    const int32_t event = RowOf(s).returnsEvent;
    int32_t at = 0;
    // The hand-over hooks and the event handlers may end this task, so liveness is tested before
    // each entry is read.
    while (StillLive(slot, handle) && at < s.memberCount) {
        const int16_t unit = (*s.members)[static_cast<size_t>(at)];
        world::tmapobject* object = ObjectOfUnit(unit);
        if (object != nullptr && object->taskHandle > 0) {
            ++at;
            continue;
        }
        EraseAt(*s.members, s.memberCount, at);
        // A member whose object is gone just loses its entry: there is nothing to hand over and no
        // event.
        if (object == nullptr) continue;
        // The hand-over comes before the event, so the handler sees the unit with its new
        // commander, if it has one.
        McHandOver(*object);
        if (event != 0) zorl::ZORL_raise_event2(event, handle, unit);
    }
    McTasks.stepSlot = -1;
}

// The simulation's unit events ---------------------------------------------------------------------------------

void McOnOrderDropped(world::tmapobject& unit) {
    const int32_t slot = SlotOfHandle(unit.taskHandle);
    if (slot < 0) return;
    // Copied like the step in McTick, so the hook can change its row while it runs.
    const std::function<void(int32_t, world::tmapobject&)> dropped = RowOf(Slot(slot)).orderDropped;
    if (dropped) dropped(slot, unit);
}

// Raises the event just for a capturer that a repair task commands; other kinds pass without one.
void McOnVehicleCaptured(world::tmapobject& capturer, world::tmapobject& vehicle) {
    const int32_t slot = SlotOfHandle(capturer.taskHandle);
    if (slot < 0 || Slot(slot).kind != McKind::Repair) return;
    zorl::ZORL_raise_event2(McRepairCapturedVehicleEvent, capturer.taskHandle, vehicle.id);
}

void McOnVehicleRepaired(world::tmapobject& mechanic, world::tmapobject& vehicle) {
    const int32_t slot = SlotOfHandle(mechanic.taskHandle);
    if (slot < 0 || Slot(slot).kind != McKind::Repair) return;
    const McKindRow& row = RowOf(Slot(slot));
    const McIntList* repaired = row.candidates ? row.candidates(slot, McRepairPatients) : nullptr;
    // A vehicle on the task's own patient list raises no event, so the event reports a repair
    // outside that list. With no list to ask, the event is raised.
    if (repaired != nullptr && IntListContains(vehicle.id, *repaired)) return;
    zorl::ZORL_raise_event2(McRepairSavedVehicleEvent, mechanic.taskHandle, vehicle.id);
}

// The state hash --------------------------------------------------------------------------------------------------

namespace {

void HashUnits(core::StateHasher& h, const std::unique_ptr<McUnitArray>& list, int16_t count) {
    // Just the used entries are hashed, so leftovers beyond the count cannot make two equal tables
    // differ.
    h.Add(list != nullptr, count, std::span<const int16_t>(Used(list, count)));
}

}  // namespace

void HashTaskTable(core::StateHasher& h) {
    h.Add(McTasks.highWater, McTasks.stepSlot);
    // Free slots count too, since the handle left in them decides which handle McAllocate gives
    // next.
    for (const McTaskSlot& s : McTasks.slots) {
        h.Add(s.handle, s.kind, s.priority, s.options);
        HashUnits(h, s.members, s.memberCount);
        HashUnits(h, s.remembered, s.rememberedCount);
        h.Add(s.jobs, s.bytes, s.pairs);
        h.Add(s.state != nullptr);
        if (s.state != nullptr) s.state->Hash(h);
    }
}

}  // namespace ai

// The group-task table: 128 slots of tasks that mission scripts create for sets of their units, the handles that
// name them, the member lists through which a task commands its units, the arbitration between tasks that want the
// same unit (the higher priority wins it; the others remember it and get it back in priority order), the per-tick
// run of every live task in priority order, and the unit events the simulation passes to a unit's task.
//
// Each kind of task plugs in through one row of the kind table (McKindRow): its creator, per-tick step, release,
// saved block, candidate lists and the calls that follow its member list. The table holds no kind's own rules.
//
// Re-entrancy: a task raises script events whose handlers run at once and may end, create or change any task, the
// raising one included. Every operation here reads the slot again after an event and stops where its task has gone.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ai/task_records.h"
#include "core/state_table.h"
#include "script/group_task_calls.h"
#include "script/values.h"
#include "world/object_records.h"

namespace flow {
class GsWriter;
class GsReader;
}  // namespace flow

namespace ai {

using zorl::McKind;

inline constexpr int32_t McSlotCount = zorl::McSlotCount;
inline constexpr int32_t McKindCount = 11;  // McKind::Free to McKind::Withdraw
// Room of a task for units: its members and remembered units together.
inline constexpr int32_t McListCapacity = 200;
inline constexpr int32_t McOptionCount = 10;
// The unit numbers a list may name.
inline constexpr int32_t McLastUnit = 2000;
// Handle = slot + McHandleStep x generation.
inline constexpr int32_t McHandleStep = 256;

// The working state of one task of a kind that has one, owned by its slot and hashed with the table.
class McKindState {
public:
    virtual ~McKindState() = default;
    virtual void Hash(core::StateHasher& hasher) const = 0;
};

using McUnitArray = std::array<int16_t, McListCapacity>;
// A McBase job: its four values, -1 for each one the script left out.
using McJob = std::array<int16_t, 4>;
// A McMove path point: the first value and the second (-1 when left out).
struct McPair {
    int16_t first = 0;
    int16_t second = 0;
};

// One task. A free slot (kind Free) keeps only its last handle, so that the slot's next task gets a new one.
//
// The member list holds the unit numbers of the units the task commands now (the first memberCount entries; a McMove
// task keeps 0 at the places of units that left, since its state is indexed by place), the remembered list those
// given to the task but held by a task of equal or higher priority. A McRegistry task has neither list, the kinds
// that choose their members every tick (McDefend, McRepair, McWithdraw) no remembered list.
//
// The move state, the job nodes and the seven kind-state references of the task record are one state, of the
// slot's own kind (only that one is ever set).
struct McTaskSlot {
    int32_t handle = 0;
    McKind kind = McKind::Free;
    int8_t priority = 0;  // the higher wins units
    int16_t memberCount = 0;
    std::unique_ptr<McUnitArray> members;
    int16_t rememberedCount = 0;
    std::unique_ptr<McUnitArray> remembered;
    std::array<int8_t, McOptionCount> options{};  // option n at options[n - 1]; 0 not set
    std::vector<McJob> jobs;
    std::vector<uint8_t> bytes;
    std::vector<McPair> pairs;
    std::unique_ptr<McKindState> state;
};

struct McTaskTable {
    std::array<McTaskSlot, McSlotCount> slots;
    // One more than the highest slot allocated or loaded since the last clear; every scan covers the slots below it.
    int32_t highWater = 0;
    // The slot whose take-and-return step is running, -1 at all other times.
    int32_t stepSlot = -1;
};

// The table of the running game (battlefield state: ai/ai_cells.h).
extern McTaskTable McTasks;

// Whether a number names a slot of the table.
inline bool McIsSlot(int32_t slot) {
    return slot >= 0 && slot < McSlotCount;
}

// The slot of a number that names one.
inline McTaskSlot& McSlotAt(int32_t slot) {
    return McTasks.slots[static_cast<size_t>(slot)];
}

// The object of a unit number (1..the table's size), or null.
world::tmapobject* McObjectOfUnit(int32_t number);
// A vehicle of manual control without a driver.
bool McIsUnmannedVehicle(const world::tmapobject& object);
// The run-time fault of a script value that does not fit its field: "Group task value out of range: " + the value.
void McReportRange(int32_t value);

// The kind table -------------------------------------------------------------------------------------------------

// How a kind holds its units.
enum class McMembers : uint8_t {
    None,    // no unit lists (McRegistry)
    Taken,   // a member and a remembered list: units come by priority and go back to the tasks that remember them
    Chosen,  // candidate lists from which the kind's step takes its members afresh every tick; no remembered list
};

// What a creating built-in hands to the kind's creator besides the slot.
struct McCreateArgs {
    const zorl::ListNode* units = nullptr;
    const zorl::ListNode* options = nullptr;
    const zorl::ListNode* second = nullptr;  // a kind's second list (McRepair)
    int32_t linked = 0;                      // the task watched through or worked with; McRegistry's side
};

// One kind of task. Every call is optional: an empty one does nothing (a kind without a step never runs; without
// candidate lists a selector names no list).
struct McKindRow {
    McMembers members = McMembers::None;
    bool keepsHoles = false;  // members that leave leave a 0 in their place (McMove)
    // The events of the take-and-return step (0: none), raised with the handle and the unit's number.
    int32_t takesEvent = 0;
    int32_t returnsEvent = 0;

    // Sets up the kind's state once the built-in has written the header and the lists.
    std::function<void(int32_t slot, const McCreateArgs& args)> create;
    // The task's work of one tick.
    std::function<void(int32_t slot)> step;
    // Releases what the kind holds outside its state as the task ends (the state itself is dropped after it).
    std::function<void(int32_t slot)> release;
    // The kind's block of the saved game, and its reading.
    std::function<void(int32_t slot, flow::GsWriter& out)> writeBlock;
    std::function<void(int32_t slot, flow::GsReader& in)> readBlock;
    // Whether the kind has state to write between SPECS and END_OF_SPECS; empty: when its state exists.
    std::function<bool(int32_t slot)> hasBlock;
    // A kind that watches through a McRegistry task (McDefend, McAttack, McPatrol): when the slot's task watches
    // through this registry state, the reference is cleared and the answer is true.
    std::function<bool(int32_t slot, const McKindState* registry)> dropWatch;
    // The candidate list of a selector (Chosen kinds), or null for a selector that names none.
    std::function<McIntList*(int32_t slot, int32_t selector)> candidates;
    // A unit became a member at this place of the member list (handed over, or added by a script).
    std::function<void(int32_t slot, int32_t position)> memberGained;
    // A unit left the member list by demotion or by a script's removal: the kind forgets it in its own lists.
    std::function<void(int32_t slot, int32_t unit)> memberLost;
    // The entry at this place left the member list as it was compacted; the later entries moved down one.
    std::function<void(int32_t slot, int32_t position)> entryRemoved;
    // A script removed the unit from one of the kind's candidate lists.
    std::function<void(int32_t slot, int32_t unit)> candidateRemoved;
    // The unit of the task is about to give up its current order (McOnOrderDropped).
    std::function<void(int32_t slot, world::tmapobject& unit)> orderDropped;
};

McKindRow& McKindRowOf(McKind kind);
// Puts back the rows of the built kinds.
void ResetMcKindRows();

// Slots and handles -----------------------------------------------------------------------------------------------

// Every slot blank (handles too), the high-water count 0, no step running; lists and states are freed unreleased.
void McClearAll();
// The handle for the lowest free slot, whose fields but the handle are cleared and which raises the high-water
// count; the slot's first handle is its number (256 for slot 0), every later one the last + 256. -1 when all 128
// are live. The caller stores the handle, kind and priority.
int32_t McAllocate();
// Whether the handle names a live task: above 0, its slot below 128 holds exactly it and is not free.
bool McExists(int32_t handle);
// The kind of the slot the handle names, without a test that the task lives; Free for a handle that names no slot.
McKind McTaskKind(int32_t handle);
// Ends the task of a live handle: its remembered units are forgotten, its members go to the best task that
// remembers them (or become free), its lists and state go, and the slot is freed keeping the handle. False for a
// handle that names no live task.
bool McRelease(int32_t handle);
// Ends the task of a live handle (McRelease), then raises McDone with the handle and the reason.
void McEndWithDone(int32_t handle, int32_t reason);
// McRelease of every live slot below the high-water count; units are looked up by number (a cleared world has
// none left to hand over).
void McReleaseAll();
// Runs this tick's tasks: every McRegistry first, the one in the highest slot first, then the others by falling
// priority, the higher slot first among equals. The run list is fixed first (a task created during the tick waits
// for the next), each slot's kind is read again at its turn; McCustom tasks never run.
void McTick();

// Lists set by the creating built-ins ---------------------------------------------------------------------------

// A value of a script list that does not fit its field ends the operation there, keeping what was read before it,
// with the run-time fault "Group task value out of range: " + the value.

// A new empty member list.
void McAllocUnitArray(int32_t slot);
// New empty member and remembered lists, then every listed unit whose object exists is taken (McTakeUnit) unless it
// is a member already. With the crew: an unmanned vehicle (manual control, no driver) is passed over, a manned
// manual vehicle brings its driver and a human driving a vehicle brings the vehicle.
void McSetUnits(int32_t slot, const zorl::ListNode* units, bool withCrew);
// Each element read as a list: a job of its first four values (-32768..32767), -1 for each one missing.
void McSetJobList(int32_t slot, const zorl::ListNode* list);
// Each element one byte (0..255).
void McSetByteList(int32_t slot, const zorl::ListNode* list);
// Each element read as a list: a pair of its first and second value (-32768..32767), -1 for one missing.
void McSetIntList(int32_t slot, const zorl::ListNode* list);
// Accepts a list and does nothing with it.
void McIgnoreList(int32_t slot, const zorl::ListNode* list);
// The ten options cleared, then each element read as a list (a single value is a list of one): option number,
// value (1 when missing; -128..127). Numbers outside 1..10 are passed over.
void McSetOptions(int32_t slot, const zorl::ListNode* list);

// Units -----------------------------------------------------------------------------------------------------------

// The units of the task: a Chosen kind's candidate list of the selector, in order; any other kind's members (holes
// left out), then its remembered units. At most 200.
std::vector<int32_t> McGetUnits(int32_t slot, int32_t selector);
// Adds a unit (0..2000; its object may be missing, and then is never taken): true when it is a member already;
// after the member list is compacted, a Taken kind takes it (false when the task has no room), a Chosen kind puts
// its number in front of the selector's candidate list (removing an earlier copy). False for McRegistry.
bool McAddUnit(int32_t slot, int32_t unit, int32_t selector);
// Removes a unit whose object exists; true when it was there. A Chosen kind takes it out of the selector's
// candidate list and, when it commands the unit, hands the unit over; a Taken kind forgets a remembered unit, or
// lets a member go (handed over).
bool McRemoveUnit(int32_t slot, int32_t unit, int32_t selector);

// Whether the unit stands in the task's member or remembered list.
bool McIsMember(int32_t slot, const world::tmapobject& unit);
// Whether the task may take the unit: it has no task, or one of lower priority, and it does not drive a vehicle
// that another task of the same or a higher priority commands.
bool McCanTake(int32_t slot, const world::tmapobject& unit);
// Takes the unit into the task: a unit held by a task of equal or higher priority is only remembered (0); otherwise
// it is demoted from a weaker task, linked to this one, appended to the member list with its orders cleared, and
// the new member count is given. -1, with nothing changed, when the task has room for no further unit.
int32_t McTakeUnit(world::tmapobject& unit, int32_t slot);
// A stronger task takes the unit from this one: it leaves the member list (a hole where the kind keeps them) and
// the kind's own lists, and a Taken kind remembers it.
void McDemoteUnit(int32_t slot, int32_t unit);
// The task that commands the unit lets it go: it goes to the task of highest priority that remembers it (the lowest
// slot among equals; McRegistry and the Chosen kinds remember nothing), or becomes free; its orders are cleared.
void McHandOver(world::tmapobject& unit);
// Drops the entries of 0 or below from the member list, and with 100 entries or more also those whose object is
// gone.
void McCompactUnits(int32_t slot);

// The take-and-return step of a Chosen kind: begin marks the step's slot and unlinks every member; take keeps or
// takes a unit (a new one is demoted from its task, its orders are cleared and the kind's taking event is raised
// before it is appended) and links it; end lets every member go that was not taken again (handed over, with the
// kind's returning event) and ends the mark.
void McStepBegin(int32_t slot);
void McStepTake(int32_t slot, world::tmapobject& unit);
void McStepEnd(int32_t slot);

// The simulation's unit events ---------------------------------------------------------------------------------

// The unit of a task is about to give up its current order: the kind's row hears of it.
void McOnOrderDropped(world::tmapobject& unit);
// A unit of a McRepair task captured a vehicle: McRepairCapturedVehicle(the unit's task, the vehicle).
void McOnVehicleCaptured(world::tmapobject& capturer, world::tmapobject& vehicle);
// A unit of a McRepair task repaired a vehicle that is not in the task's candidate list 1:
// McRepairSavedVehicle(the unit's task, the vehicle).
void McOnVehicleRepaired(world::tmapobject& mechanic, world::tmapobject& vehicle);

// The table's part of the state hash.
void HashTaskTable(core::StateHasher& hasher);

}  // namespace ai

// The skirmish player McSkirmish (kind 7): a task that plays a computer side's base on its own. A mission script
// hands it the side's workers and configures it with building positions, vehicle groups, fortifications and a
// strategy, an ordered list of things to have. Every 15th tick the task runs: the planning step turns the strategy
// into jobs and the assignment step hands the members to them (each in its own file). Between runs only
// the state below persists; it is saved whole.
//
// The factories' new vehicles come to the player through McOnVehicleConstructed, which puts each into the group the
// strategy wants it in; a member's given-up collecting order keeps its crate's hex out of the player's reach for good.
//
// Re-entrancy: McSVehicleAdded and McSNeedCrates run their script handlers at once, and a handler may reconfigure or
// end the task; each is raised as the last thing its caller does with the state. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ai/skirmish_orders.h"
#include "ai/skirmish_planning.h"
#include "ai/task_records.h"
#include "ai/task_table.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "script/group_task_calls.h"
#include "script/values.h"
#include "world/object_records.h"

namespace ai {

// The position lists (mcs_depot_pos 1 to mcs_behemoth_pos 12), 15 places each.
inline constexpr int32_t McSPositionLists = 12;
inline constexpr int32_t McSPositionsPerList = 15;
inline constexpr int32_t McSGroupCount = 20;
inline constexpr int32_t McSFortificationCount = 10;
// Crate lists 1 to 5 hold seen crates by their loads, 6 the expected ones, 7 the hexes given up.
inline constexpr int32_t McSCrateLists = 7;
inline constexpr int32_t McSExpectedCrates = 6;
inline constexpr int32_t McSExcludedCrates = 7;
// A crate's hex in the crate lists: x + McSCrateRow x y.
inline constexpr int32_t McSCrateRow = 1024;
// The player works once in this many calls of its tick.
inline constexpr int32_t McSkirmishRunTicks = 15;
// The distance of a task without a base depot when a vehicle looks for its task.
inline constexpr int32_t McSNoDepotDistance = 1000;
// The script events: (vehicle, task, vehicles now in the group, group) and (task, crate worker or 0).
inline constexpr int32_t McSVehicleAddedEvent = 49;
inline constexpr int32_t McSNeedCratesEvent = 50;

// The strategy's script constants (mcs_Build ...) and the option names of McSkirmish (mcs_PosList ...).
enum McSStrategyCode : int32_t {
    McSCodeBuild = 1,
    McSCodeUpgrade = 2,
    McSCodeTech = 3,
    McSCodeVeh = 4,
    McSCodeFort = 5,
    McSCodeFortUpgrade = 6,
    McSCodeMat = 7,
    McSCodeBlank = 8,
};

// A building position; all zero is an empty entry.
struct McSPosition {
    int16_t x = 0;
    int16_t y = 0;
    int16_t direction = 0;
    bool Empty() const { return x == 0 && y == 0 && direction == 0; }
    friend bool operator==(const McSPosition&, const McSPosition&) = default;
};

// A group of vehicles the player wants: the parts it may have, each list in the script's order of preference, where
// its vehicles park, and the vehicles it holds. An undefined group keeps its vehicles but takes no new one.
struct McSVehicleGroup {
    McIntList chassis;
    McIntList controls;
    McIntList engines;
    McIntList weapons;
    zorl::McPlace parking;  // none, or an area
    McIdArray vehicles;
    bool defined = false;
};

// Whether the group is defined and each of the vehicle's four parts stands in its list.
bool McSMatchesGroup(const world::tvehicle& vehicle, const McSVehicleGroup& group);

// A fortification: its building kinds (31 breastwork, 32 bunker, 33 turret) and turret weapons, in the order of
// preference. It is in use while its kinds list is not empty.
struct McSFortification {
    McIntList kinds;
    McIntList weapons;
};

enum McSItemType : uint8_t {
    McSBuild = 0,
    McSFortify = 1,
    McSImproveFortification = 2,
    McSVehicles = 3,
    McSResearch = 4,
    McSMaterials = 5,
    McSBlank = 6,
};

// One thing of the strategy. The values a type does not use stay 0.
struct McSStrategyItem {
    uint8_t type = McSBuild;
    uint8_t kind = 0;      // build: the building kind
    int16_t value = 0;     // fortify, improve: the fortification; vehicles: the group; research: the technology;
                           // blank: the script's n - 1
    int32_t count = 0;     // vehicles: the wanted number; materials: the cans wanted in stock
    int16_t position = 0;  // build, fortify, improve: the position number 1..15 in the kind's list
    friend bool operator==(const McSStrategyItem&, const McSStrategyItem&) = default;
};

struct McSkirmishState final : McKindState {
    int32_t handle = 0;
    int16_t side = 0;       // rewritten at every run from the members
    int16_t nation = 0;     // the nation whose building types the player builds; rewritten at every run
    int16_t baseDepot = 0;  // the object number of the depot, warehouse or fort that anchors the base; 0 none
    int16_t runCounter = 0;
    // Entry e (1..15) of list l (1..12) at positions[l - 1][e - 1].
    std::array<std::array<McSPosition, McSPositionsPerList>, McSPositionLists> positions{};
    std::array<McSVehicleGroup, McSGroupCount> groups{};                   // group g at groups[g - 1]
    std::array<McSFortification, McSFortificationCount> fortifications{};  // number f at fortifications[f - 1]
    std::vector<McSStrategyItem> strategy;                                 // the first item first
    McIdArray parked;                                                      // the vehicles the player keeps parked
    zorl::McPlace parking;                                                 // the default parking area: none or an area
    std::array<McIdArray, McSCrateLists> crates{};                         // list k at crates[k - 1]
    // Set while the base depot's crate list is empty (the planning step keeps it).
    bool needCrates = false;

    void Hash(core::StateHasher& hasher) const override;
};

// The state of the slot's skirmish task, or null when the slot holds none.
McSkirmishState* McSkirmishStateOf(int32_t slot);

// Configuration -----------------------------------------------------------------------------------------------

// A zero-filled state for the slot, holding its handle; gives the handle.
int32_t McSkirmishCreate(int32_t slot);
// Empties the 12 position lists, then reads the script's list: each element a list constant (1..12) followed by
// positions [x, y, direction] that fill entries 1 to 15 of that list (further ones are passed over). An element
// with no list constant ends the reading, keeping the lists read; a position that is no list or has fewer than three
// values ends it where it stands.
void McSkirmishSetPositions(int32_t slot, const zorl::ListNode* list);
// Empties the strategy, then appends one item per element (a single value is a list of one) by its constant. An
// element of no constant ends the reading with nothing appended; a missing value ends it after its item, whose
// missing values stay 0.
void McSkirmishSetStrategy(int32_t slot, const zorl::ListNode* list);
// Group 0 is the first undefined group. A group outside 1..20, or no undefined one, gives 0 and changes nothing. An
// empty list undefines the group (its vehicles stay) and gives 0; otherwise the group takes copies of the lists and
// parks in the area (a negative one: no parking place), is defined and its number given.
int32_t McSkirmishSetVehicles(int32_t slot, int32_t group, const zorl::ListNode* chassis, const zorl::ListNode* engines,
                              const zorl::ListNode* controls, const zorl::ListNode* weapons, int32_t area);
// Number 0 is the first fortification not in use; a number outside 1..10, or none free, gives 0. Otherwise both
// lists are replaced by copies and the number given.
int32_t McSkirmishSetFortification(int32_t slot, int32_t number, const zorl::ListNode* kinds,
                                   const zorl::ListNode* weapons);
// With the flag the unit number joins the parked units unless there; without, it leaves them.
void McSkirmishSetParking(int32_t slot, int32_t unit, bool flag);
// A negative value: no default parking place; otherwise the area of that number.
void McSkirmishSetOption(int32_t slot, int32_t value);
// The object numbers of group 1..20's vehicles, in stored order; none for another group.
std::vector<int32_t> McSkirmishVehicles(int32_t slot, int32_t group);

// The run ----------------------------------------------------------------------------------------------------------

// The planning step McSkirmishPlan and the run's working values McSkirmishRun: ai/skirmish_planning.h; the
// assignment step McSkirmishAssign: ai/skirmish_orders.h.

// The steps the tick runs: the built ones, or a test's stand-ins. Putting the row in the kind table
// (InstallMcSkirmishRow) puts the built ones back.
struct McSkirmishSteps {
    std::function<bool(int32_t slot, McSkirmishRun& run)> plan = McSkirmishPlan;
    std::function<void(int32_t slot, McSkirmishRun& run)> assign = McSkirmishAssign;
};
McSkirmishSteps& McSkirmishStepsInUse();

// The task's step: one more call counted; at the 15th the counter goes back to 0 and the player runs its steps. When
// the need-crates flag went from set to clear, McSNeedCrates(handle, 0) is raised; when it became set, McSNeedCrates
// with the run's first crate worker, or without one the flag is cleared again and nothing is raised (the event comes
// at a later run).
void McSkirmishTick(int32_t slot);
// Drops the state: its strategy, the groups' and fortifications' lists.
void McSkirmishRelease(int32_t slot);

// The simulation's reports -----------------------------------------------------------------------------------------

// A factory finished the vehicle: the skirmish task of its side whose base depot is nearest (1000 without one; the
// lower slot among equals) takes it into the group of the first vehicles item that wants more and that it matches,
// else into the first group it matches, and parks it; McSVehicleAdded is raised last. A vehicle matching no group of
// that task stays free.
void McOnVehicleConstructed(world::tvehicle& vehicle);
// The member is about to give up its current order. A crate pick-up ('s', or an approach 'P' given up with the 's'
// after it) puts the crate's hex into list 7 for good and takes it out of lists 1 to 6.
void McSkirmishOnOrderDropped(int32_t slot, world::tmapobject& unit);

// The saved block ---------------------------------------------------------------------------------------------------

// The block between SPECS and END_OF_SPECS.
void McSkirmishSave(const McSkirmishState& state, flow::GsWriter& out);
// Reads a block up to and including END_OF_SPECS into a new zero-filled state. A position list outside 0..11, a
// count outside 1..15, a group outside 1..20, a fortification outside 1..10, a crate list outside 1..7, an id array
// above 200 or a value past its field is "Bad number v in KEYWORD", before anything of it is stored.
std::unique_ptr<McSkirmishState> McSkirmishLoad(flow::GsReader& in);

// Puts the skirmish player's calls into its row of the kind table, and the built run steps into McSkirmishStepsInUse.
void InstallMcSkirmishRow(McKindRow& row);

}  // namespace ai
